#pragma once
// Ending the run early: the text (if any) goes to the console, then the process ends with status 1.
#include <stdexcept>
#include <string>

namespace batchrect {

class RunStop : public std::exception {
 public:
  RunStop() = default;
  explicit RunStop(std::string text) : text_(std::move(text)), has_text_(true) {}
  bool has_text() const { return has_text_; }
  const std::string& text() const { return text_; }
  const char* what() const noexcept override { return text_.c_str(); }

 private:
  std::string text_;
  bool has_text_ = false;
};

}  // namespace batchrect
