// Writing records allocates nothing: every allocation of the test process is counted.
#include <gtest/gtest.h>

#include <cstdlib>

#include "allocation_count.h"
#include "temp_file.h"
#include "textio/channel.h"
#include "textio/write.h"

namespace batchrect::textio {
namespace {

class NoAllocation : public testing::TempFolder {};

TEST_F(NoAllocation, LayoutAndFreeRecordsToAFile) {
  const Layout stage("(2X,15(1X,E14.8,1X))");
  const Layout interval("(2X,F10.2,3X,F10.4,4X,F10.4,4X,F8.2,2X,I3)");
  const double conc[25] = {2.0, 3.0, 40.0, 2.0, 3.0, 2.0, 2.0, 42.0, 2.0, 2.0, 1e-120};
  OutChannel out(9);
  out.open_replace(path("rep.txt"));
  out.put_record("first");  // the stream's first write may set up its state
  const std::size_t before = batchrect::testing::allocation_count();
  for (int k = 0; k < 100; ++k) {
    write_layout(out, stage, conc, 25);
    write_layout(out, interval, {Value::R8(10.0), Value::R8(4902.0), Value::R8(50.0), Value::R8(77.17), Value::I4(1)});
    write_free(out, {Value::T(" AFTER A TIME "), Value::R8(200.0), Value::R4(-1.0f), Value::I2(7), Value::L(true)});
  }
  EXPECT_EQ(batchrect::testing::allocation_count(), before);
  out.close();
}

}  // namespace
}  // namespace batchrect::textio
