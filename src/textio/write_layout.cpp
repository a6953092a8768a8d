#include <stdexcept>

#include "textio/fields.h"
#include "textio/layout_limits.h"
#include "textio/record.h"
#include "textio/write.h"

namespace batchrect::textio {

namespace {

// Copies a layout text into the record; '' inside it stands for one apostrophe.
void append_layout_text(Record& rec, std::string_view text) {
  std::size_t from = 0;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\'' && k + 1 < text.size() && text[k + 1] == '\'') {
      rec.append(text.substr(from, k + 1 - from));
      ++k;
      from = k + 1;
    }
  }
  rec.append(text.substr(from));
}

// Walks the layout over n values; put(item, index, record) formats value index under
// the data descriptor item. The list ends at the next data descriptor or at the start
// of a further repetition of a group, whichever comes first.
template <class PutValue>
void walk_layout(RecordSink& sink, const Layout& layout, std::size_t n, PutValue put) {
  const std::vector<Layout::Item>& items = layout.items();
  struct Frame {
    std::size_t open;  // index of the GroupOpen
    int left;          // repetitions still to run after the current one
  };
  Frame stack[kMaxLayoutDepth + 1];
  int depth = 0;
  int scale = 0;
  std::size_t next = 0;            // index of the next value
  std::size_t taken_at_start = 0;  // values taken before the current pass of the layout
  Record rec;

  std::size_t pos = 0;
  for (;;) {
    if (pos == items.size()) {
      // The closing parenthesis of the whole layout.
      sink.put_record(rec.view());
      if (next == n) return;
      if (next == taken_at_start) {
        throw std::invalid_argument("values left for a layout without data descriptors");
      }
      taken_at_start = next;
      rec.clear();
      pos = layout.reversion_point() < 0 ? 0 : static_cast<std::size_t>(layout.reversion_point());
      continue;
    }
    const Layout::Item& item = items[pos];
    switch (item.op) {
      case Layout::Op::Blanks:
        rec.append_blanks(static_cast<std::size_t>(item.n));
        break;
      case Layout::Op::Text:
        append_layout_text(rec, item.text);
        break;
      case Layout::Op::Scale:
        scale = item.n;
        break;
      case Layout::Op::Slash:
        sink.put_record(rec.view());
        rec.clear();
        break;
      case Layout::Op::I:
      case Layout::Op::F:
      case Layout::Op::E:
        if (next == n) {
          sink.put_record(rec.view());
          return;
        }
        put(item, scale, next, rec.extend(static_cast<std::size_t>(item.n)));
        ++next;
        break;
      case Layout::Op::GroupOpen:
        stack[depth++] = Frame{pos, item.n - 1};
        break;
      case Layout::Op::GroupClose: {
        Frame& top = stack[depth - 1];
        if (top.left > 0) {
          if (next == n) {
            sink.put_record(rec.view());
            return;
          }
          --top.left;
          pos = top.open + 1;
          continue;
        }
        --depth;
        break;
      }
    }
    ++pos;
  }
}

void put_real(const Layout::Item& item, int scale, double x, char* out) {
  if (item.op == Layout::Op::F) {
    format_F(out, item.n, item.d, scale, x);
  } else {
    format_E(out, item.n, item.d, scale, x);
  }
}

}  // namespace

void write_layout(RecordSink& sink, const Layout& layout, const Value* values, std::size_t n) {
  walk_layout(sink, layout, n, [values](const Layout::Item& item, int scale, std::size_t k, char* out) {
    const Value& v = values[k];
    const bool integer = v.kind == Kind::Int1 || v.kind == Kind::Int2 || v.kind == Kind::Int4;
    const bool real = v.kind == Kind::Real4 || v.kind == Kind::Real8;
    if (item.op == Layout::Op::I) {
      if (!integer) throw std::invalid_argument("an I field takes an integer value");
      format_I(out, item.n, v.i);
    } else {
      if (!real) throw std::invalid_argument("an F or E field takes a real value");
      put_real(item, scale, v.d, out);
    }
  });
}

void write_layout(RecordSink& sink, const Layout& layout, const double* reals, std::size_t n) {
  walk_layout(sink, layout, n, [reals](const Layout::Item& item, int scale, std::size_t k, char* out) {
    if (item.op == Layout::Op::I) throw std::invalid_argument("an I field takes an integer value");
    put_real(item, scale, reals[k], out);
  });
}

}  // namespace batchrect::textio
