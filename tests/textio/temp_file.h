#pragma once
// Files for reading and writing tests, in a scratch folder of their own that goes with the
// test, so that two suites running at once never share one.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "scratch_folder.h"

namespace batchrect::textio::testing {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = std::make_unique<::batchrect::testing::ScratchFolder>("batchrect-textio"); }
  void TearDown() override { dir_.reset(); }

  std::string path(const std::string& name) const { return dir_->file(name); }
  std::string make(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
  std::string contents(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::unique_ptr<::batchrect::testing::ScratchFolder> dir_;
};

}  // namespace batchrect::textio::testing
