#pragma once
// The record facility's one failure: a read, open or write that cannot go on.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace batchrect::textio {

enum class IoProblem { EndOfFile, Syntax, Conversion, NotFound, OpenFailure, WriteError, RecordTooLong };

// "end-of-file during read, unit 5, file task06.txt" and its siblings.
std::string io_message(IoProblem problem, int unit, std::string_view file);

// Where a read went wrong: the line and column (from 1) in the file, and what the
// reader was doing there, e.g. `QP (real): cannot read "4x5.0"`.
struct ReadLocation {
  std::size_t line = 0;
  std::size_t column = 0;
  std::string detail;
};

class IoError : public std::runtime_error {
 public:
  IoError(IoProblem problem, int unit, std::string_view file)
      : std::runtime_error(io_message(problem, unit, file)), problem_(problem), unit_(unit), file_(file) {}
  IoError(IoProblem problem, int unit, std::string_view file, ReadLocation where)
      : IoError(problem, unit, file) {
    where_ = std::move(where);
  }
  IoProblem problem() const { return problem_; }
  int unit() const { return unit_; }
  const std::string& file() const { return file_; }
  // A failed read knows its place; opens and writes do not (line 0).
  bool located() const { return where_.line > 0; }
  const ReadLocation& where() const { return where_; }
  // "task06.txt:3:6: QP (real): cannot read "4x5.0"", or empty when not located.
  std::string located_text() const;

 private:
  IoProblem problem_;
  int unit_;
  std::string file_;
  ReadLocation where_;
};

}  // namespace batchrect::textio
