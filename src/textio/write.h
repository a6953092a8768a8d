#pragma once
// Write statements: with a layout, and free-form.
#include <cstddef>
#include <initializer_list>

#include "textio/channel.h"
#include "textio/layout.h"
#include "textio/value.h"

namespace batchrect::textio {

// Formats the values under the layout and hands every finished record to the sink.
// Builds records in a fixed buffer: no heap allocation.
void write_layout(RecordSink& sink, const Layout& layout, const Value* values, std::size_t n);
inline void write_layout(RecordSink& sink, const Layout& layout, std::initializer_list<Value> values) {
  write_layout(sink, layout, values.begin(), values.size());
}
// The same for an array of doubles (a stage's composition, say).
void write_layout(RecordSink& sink, const Layout& layout, const double* reals, std::size_t n);

// Free-form writing: each value in its default field, one blank before the first
// value of every record, a new record before a value that would pass column 80.
void write_free(RecordSink& sink, const Value* values, std::size_t n);
inline void write_free(RecordSink& sink, std::initializer_list<Value> values) {
  write_free(sink, values.begin(), values.size());
}

}  // namespace batchrect::textio
