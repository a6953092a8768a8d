#include <string>

#include "textio/channel.h"
#include "textio/free_lexer.h"
#include "textio/io_error.h"
#include "textio/read_convert.h"

namespace batchrect::textio {

void InChannel::read_free(const Target* targets, std::size_t n) {
  struct ChannelRecords : RecordSource {
    explicit ChannelRecords(InChannel& c) : channel(c) {}
    bool next(std::string& line) override { return channel.next_record(line); }
    InChannel& channel;
  };
  ChannelRecords records(*this);
  // Every statement begins at the next record; what its list leaves of the last record
  // it reads is skipped, as the next statement starts on a record of its own.
  FreeLexer lexer(records, unit_, name_);
  std::size_t t = 0;
  while (t < n) {
    const FreeItem item = lexer.next();
    if (item.type == FreeItem::Type::Slash) return;  // the remaining variables keep their values
    for (std::size_t r = 0; r < item.repeat && t < n; ++r, ++t) {
      if (item.type == FreeItem::Type::Null) continue;  // a null value leaves the variable as it is
      switch (convert_free_value(item.text, item.quoted, targets[t])) {
        case ConvertResult::Ok: break;
        case ConvertResult::Syntax: throw IoError(IoProblem::Syntax, unit_, name_);
        case ConvertResult::Conversion: throw IoError(IoProblem::Conversion, unit_, name_);
      }
    }
  }
}

}  // namespace batchrect::textio
