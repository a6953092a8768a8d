#pragma once
// Splits the records of a free-form read statement into values, null values and the
// slash that ends the statement early.
#include <cstddef>
#include <string>
#include <string_view>

namespace batchrect::textio {

// Where the lexer gets its records from; false at the end of the file.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual bool next(std::string& line) = 0;
};

struct FreeItem {
  enum class Type { Value, Null, Slash };
  Type type = Type::Value;
  std::size_t repeat = 1;  // r of r*value or r*
  std::string_view text;   // the value's characters, delimiters and doubled quotes removed
  bool quoted = false;
};

class FreeLexer {
 public:
  // Reads the first record of the statement: IoError(EndOfFile) when there is none.
  FreeLexer(RecordSource& source, int unit, std::string_view file);
  // The next item, reading further records as needed. A record end separates values
  // like a blank. IoError(EndOfFile) or IoError(Syntax).
  FreeItem next();

 private:
  void next_line();
  [[noreturn]] void fail_syntax() const;
  std::string_view quoted_value(char delimiter);

  RecordSource& source_;
  int unit_;
  std::string_view file_;
  std::string line_;
  std::size_t pos_ = 0;
  std::string quoted_;
  bool after_value_ = false;  // a value since the last comma: the next comma only separates
};

}  // namespace batchrect::textio
