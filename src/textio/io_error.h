#pragma once
// The record facility's one failure: a read, open or write that cannot go on.
#include <stdexcept>
#include <string>
#include <string_view>

namespace batchrect::textio {

enum class IoProblem { EndOfFile, Syntax, Conversion, NotFound, OpenFailure, WriteError };

// "end-of-file during read, unit 5, file task06.txt" and its five siblings.
std::string io_message(IoProblem problem, int unit, std::string_view file);

class IoError : public std::runtime_error {
 public:
  IoError(IoProblem problem, int unit, std::string_view file)
      : std::runtime_error(io_message(problem, unit, file)), problem_(problem), unit_(unit) {}
  IoProblem problem() const { return problem_; }
  int unit() const { return unit_; }

 private:
  IoProblem problem_;
  int unit_;
};

}  // namespace batchrect::textio
