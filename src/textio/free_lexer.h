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
  // The number (from 1) of the record next() returned last.
  virtual std::size_t line_number() const = 0;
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
  FreeLexer(RecordSource& source, int unit, std::string_view file);
  // Reads the first record of the statement: IoError(EndOfFile) when there is none.
  void begin() { next_line(); }
  // The next item, reading further records as needed. A record end separates values
  // like a blank. IoError(EndOfFile) or IoError(Syntax).
  FreeItem next();

  // Where the item last begun starts: its record's number and column (from 1), and its
  // characters as written (at most up to the end of its record).
  std::size_t line() const { return line_number_; }
  std::size_t column() const { return item_start_ + 1; }
  std::string_view item_text() const;

 private:
  void next_line();
  [[noreturn]] void fail_syntax() const;
  std::string_view quoted_value(char delimiter);

  RecordSource& source_;
  int unit_;
  std::string_view file_;
  std::string line_;
  std::size_t pos_ = 0;
  std::size_t item_start_ = 0;
  std::size_t line_number_ = 0;
  std::string quoted_;
  bool after_value_ = false;  // a value since the last comma: the next comma only separates
};

}  // namespace batchrect::textio
