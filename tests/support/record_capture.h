#pragma once
// A record sink that keeps every record it is handed, for tests of what a write statement,
// a chart or a report produced.
#include <string>
#include <string_view>
#include <vector>

#include "textio/channel.h"

namespace batchrect::testing {

class Capture : public textio::RecordSink {
 public:
  void put_record(std::string_view record) override { records.emplace_back(record); }
  std::vector<std::string> records;
};

}  // namespace batchrect::testing
