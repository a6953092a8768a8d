#pragma once
// A record sink that keeps what a write statement produced.
#include <string>
#include <string_view>
#include <vector>

#include "textio/channel.h"

namespace batchrect::textio::testing {

class Capture : public RecordSink {
 public:
  void put_record(std::string_view record) override { records.emplace_back(record); }
  std::vector<std::string> records;
};

}  // namespace batchrect::textio::testing
