/*
 * Gathers values in one record and passes it to the sink when the next would not fit, and once
 * more at the end, so an empty list still gives one empty record.
 */
#include "textio/fields.h"
#include "textio/record.h"
#include "textio/write.h"

namespace batchrect::textio {

namespace {
// No value may carry a free-form record past this column.
constexpr std::size_t kFreeRecordWidth = 80;
}  // namespace

void write_free(RecordSink& sink, const Value* values, std::size_t n) {
  Record rec;
  char field[kFreeFieldRoom];
  for (std::size_t k = 0; k < n; ++k) {
    const Value& v = values[k];
    std::string_view text;
    if (v.kind == Kind::Text) {
      text = v.s;
    } else {
      // The next value overwrites field; append has copied it by then.
      text = std::string_view(field, format_free(field, v));
    }
    if (k == 0) {
      rec.append_blanks(1);
    } else if (rec.size() + text.size() > kFreeRecordWidth) {
      sink.put_record(rec.view());
      rec.clear();
      rec.append_blanks(1);
    }
    rec.append(text);
  }
  sink.put_record(rec.view());
}

}  // namespace batchrect::textio
