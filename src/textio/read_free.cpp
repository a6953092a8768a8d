/*
 * Reads the variables of one statement from a channel in free form. A lexer draws records through
 * a small adapter over next_record() and yields items, and each item is converted into one or more
 * consecutive targets. Errors raised below this level know little about the statement, so they are
 * caught and thrown again with the place and the variable being read. The helpers ahead of the
 * read only word those messages.
 */
#include <cstdio>
#include <string>

#include "textio/channel.h"
#include "textio/free_lexer.h"
#include "textio/io_error.h"
#include "textio/read_convert.h"

namespace batchrect::textio {

namespace {

const char* kind_name(Kind kind) {
  switch (kind) {
    case Kind::Int1:
    case Kind::Int2:
    case Kind::Int4: return "integer";
    case Kind::Real4:
    case Kind::Real8: return "real";
    case Kind::Logical: return "logical";
    case Kind::Text: return "text";
  }
  return "value";
}

// "QP (real)", "COEF(3) (real)", "CONC(3) of stage 2 (real)".
std::string describe(const Target& target) {
  std::string s = target.name != nullptr ? target.name : "value";
  // Item and stage numbers count from 1; zero means the variable has none and nothing is printed
  // for it.
  if (target.item > 0) s += "(" + std::to_string(target.item) + ")";
  if (target.stage > 0) s += " of stage " + std::to_string(target.stage);
  s += " (";
  s += kind_name(target.kind);
  s += ")";
  return s;
}

// The text in quotes, control characters and bytes beyond ASCII shown as \xNN, cut
// after 40 characters.
std::string quoted(std::string_view text) {
  constexpr std::size_t kShown = 40;
  std::string s = "\"";
  // The limit counts characters of the input, not of the result: 40 control characters take 160
  // characters when shown.
  for (std::size_t k = 0; k < text.size() && k < kShown; ++k) {
    // Taken as unsigned so that bytes from 0x80 up compare as large values and are escaped, even
    // where char is signed.
    const unsigned char u = static_cast<unsigned char>(text[k]);
    if (u < 0x20 || u >= 0x7f || u == '"' || u == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      s += hex;
    } else {
      s.push_back(static_cast<char>(u));
    }
  }
  if (text.size() > kShown) s += "...";
  s += "\"";
  return s;
}

std::string found_text(ConvertResult r, std::string_view text) {
  switch (r) {
    case ConvertResult::OutOfRange: return quoted(text) + " is out of range";
    case ConvertResult::ControlCharacter: return quoted(text) + " holds a control character";
    default: return "cannot read " + quoted(text);
  }
}

}  // namespace

void InChannel::read_free(const Target* targets, std::size_t n) {
  // Being local to a member function, this adapter may read the channel's private line_number_.
  struct ChannelRecords : RecordSource {
    explicit ChannelRecords(InChannel& c) : channel(c) {}
    bool next(std::string& line) override { return channel.next_record(line); }
    std::size_t line_number() const override { return channel.line_number_; }
    InChannel& channel;
  };
  ChannelRecords records(*this);
  cut_texts_.clear();
  // A provisional value that holds if the read fails before the first item; after that the lexer's
  // own line replaces it.
  statement_line_ = line_number_ + 1;
  std::size_t t = 0;
  FreeLexer lexer(records, unit_, name_);
  bool begun = false;
  // With an empty list there is no target to index, so a general word is used.
  auto being_read = [&]() { return n > 0 ? describe(targets[t < n ? t : n - 1]) : std::string("value"); };
  try {
    // Every statement begins at the next record; what its list leaves of the last record
    // it reads is skipped, as the next statement starts on a record of its own.
    lexer.begin();
    begun = true;
    bool first = true;
    while (t < n) {
      const FreeItem item = lexer.next();
      if (first) {
        statement_line_ = lexer.line();
        first = false;
      }
      if (item.type == FreeItem::Type::Slash) return;  // the remaining variables keep their values
      // r and t advance together, so 3*1.5 fills three variables. Copies beyond the end of the
      // list are dropped: 5*0.0 with two variables left fills those two.
      for (std::size_t r = 0; r < item.repeat && t < n; ++r, ++t) {
        if (item.type == FreeItem::Type::Null) continue;  // a null value leaves the variable as it is
        const ConvertResult result = convert_free_value(item.text, item.quoted, targets[t]);
        if (result == ConvertResult::Ok) {
          // A cut text is not an error, only noted for later. The test on r notes a repeated item
          // once, not for each variable it fills.
          if (targets[t].kind == Kind::Text && item.text.size() > targets[t].len && r == 0) {
            cut_texts_.push_back({lexer.line(), lexer.column(), std::string(item.text), targets[t].name});
          }
          continue;
        }
        const IoProblem problem = result == ConvertResult::Syntax ? IoProblem::Syntax : IoProblem::Conversion;
        throw IoError(problem, unit_, name_,
                      {lexer.line(), lexer.column(), being_read() + ": " + found_text(result, lexer.item_text())});
      }
    }
  } catch (const IoError& e) {
    // Conversion errors thrown above already name place and variable and pass unchanged. A record
    // that is too long has a place too, but next_record() cannot know the variable, so that one is
    // completed below.
    if (e.located() && e.problem() != IoProblem::RecordTooLong) throw;
    ReadLocation where;
    if (e.problem() == IoProblem::RecordTooLong) {
      where = {e.where().line, e.where().column, being_read() + ": " + e.where().detail};
    } else if (e.problem() == IoProblem::EndOfFile) {
      // Just after the last character of the file.
      if (last_had_end_) {
        where = {line_number_ + 1, 1, ""};
      } else {
        where = {line_number_, last_length_ + 1, ""};
      }
      where.detail = being_read() + ": the file ends here";
    } else if (begun) {
      where = {lexer.line(), lexer.column(), being_read() + ": cannot read " + quoted(lexer.item_text())};
    } else {
      // The lexer had not begun, so it has no item or column to report.
      throw;
    }
    // IoError cannot be given a place after construction, so a new one is built; the same problem,
    // unit and name keep its message unchanged.
    throw IoError(e.problem(), unit_, name_, std::move(where));
  }
}

}  // namespace batchrect::textio
