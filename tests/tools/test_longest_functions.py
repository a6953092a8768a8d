"""tools/longest_functions.py: every function at namespace scope, whatever its signature's shape."""

import importlib.util
from pathlib import Path

SOURCE = Path(__file__).resolve().parents[2]
module_spec = importlib.util.spec_from_file_location("longest_functions", SOURCE / "tools" / "longest_functions.py")
longest_functions = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(longest_functions)

CODE = """\
#include "x.h"

namespace batchrect {

const double kTable[3] = {
    f(1.0), 2.0, 3.0};

struct Column {
  int MTAR;
};

int declared(int a,
             int b);

int one_line(int a) {
  return a;
}

std::vector<Finding> wrapped(const Run& run, std::string_view file,
                             int stages) {  // the signature goes on
  std::vector<Finding> out;
  if (stages > 0) {
    out.clear();
  }
  return out;
}

template <class T>
T twice(T x) {
  return x + x;
}

void Channel::put(std::string_view record) const {
  write(record);
}

}  // namespace batchrect
"""


def test_every_function_is_found_from_its_first_line_to_its_closing_brace(tmp_path):
    path = tmp_path / "x.cpp"
    path.write_text(CODE)
    found = sorted((where, name, length) for length, where, name in longest_functions.functions(str(path)))
    assert found == sorted([(f"{path}:15", "one_line", 3), (f"{path}:19", "wrapped", 8),
                            (f"{path}:28", "twice", 4), (f"{path}:33", "Channel::put", 3)])
