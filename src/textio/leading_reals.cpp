#include "textio/leading_reals.h"

#include <string>

#include "textio/free_lexer.h"
#include "textio/io_error.h"
#include "textio/read_convert.h"

namespace batchrect::textio {

namespace {

// The one record, then the end of the file: the lexer stops where the record does.
class OneRecord : public RecordSource {
 public:
  explicit OneRecord(std::string_view record) : record_(record) {}
  bool next(std::string& line) override {
    if (given_) return false;
    line.assign(record_.data(), record_.size());
    given_ = true;
    return true;
  }
  std::size_t line_number() const override { return 1; }

 private:
  std::string_view record_;
  bool given_ = false;
};

}  // namespace

std::size_t leading_reals(std::string_view record, double* values, std::size_t at_most) {
  OneRecord source(record);
  FreeLexer lexer(source, 0, "");
  std::size_t n = 0;
  try {
    lexer.begin();
    while (n < at_most) {
      const FreeItem item = lexer.next();
      if (item.type != FreeItem::Type::Value) break;
      double v = 0.0;
      if (convert_free_value(item.text, item.quoted, Target::R8(v)) != ConvertResult::Ok) break;
      for (std::size_t r = 0; r < item.repeat && n < at_most; ++r) {
        if (values != nullptr) values[n] = v;
        ++n;
      }
    }
  } catch (const IoError&) {
    // The record's end, or a value the reader could not separate.
  }
  return n;
}

}  // namespace batchrect::textio
