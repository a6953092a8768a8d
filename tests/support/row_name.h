#pragma once
// Names for the rows of a test table, from their descriptions: "output file in a missing
// folder" becomes OutputFileInAMissingFolder.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace batchrect::testing {

struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
    std::string name;
    bool word_start = true;
    for (const char* p = info.param.what; *p != '\0'; ++p) {
      const unsigned char c = static_cast<unsigned char>(*p);
      if (std::isalnum(c)) {
        name += static_cast<char>(word_start ? std::toupper(c) : c);
        word_start = false;
      } else {
        word_start = true;
      }
    }
    return name;
  }
};

}  // namespace batchrect::testing
