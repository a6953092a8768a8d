#include "textio/io_error.h"


namespace batchrect::textio {

namespace {
const char* problem_text(IoProblem problem) {
  switch (problem) {
    case IoProblem::EndOfFile: return "end-of-file during read";
    case IoProblem::Syntax: return "list-directed I/O syntax error";
    case IoProblem::Conversion: return "input conversion error";
    case IoProblem::NotFound: return "file not found";
    case IoProblem::OpenFailure: return "open failure";
    case IoProblem::WriteError: return "error during write";
  }
  return "i/o error";
}
}  // namespace

std::string io_message(IoProblem problem, int unit, std::string_view file) {
  std::string text = problem_text(problem);
  text += ", unit ";
  text += std::to_string(unit);
  text += ", file ";
  text += file;
  return text;
}

}  // namespace batchrect::textio
