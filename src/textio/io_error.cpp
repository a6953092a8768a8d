/*
 * Builds the two texts an IoError offers: the fixed one-line message handed to its runtime_error
 * base, and a separate file:line:column text for errors that carry a place.
 */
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
    case IoProblem::RecordTooLong: return "input record too long";
  }
  // Each enumerator returns inside the switch, so only a value cast from outside the enumeration
  // gets here.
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

std::string IoError::located_text() const {
  if (!located()) return std::string();
  return file_ + ":" + std::to_string(where_.line) + ":" + std::to_string(where_.column) + ": " + where_.detail;
}

}  // namespace batchrect::textio
