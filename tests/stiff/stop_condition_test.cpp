// Reading end conditions, and their distance from being met.
#include <gtest/gtest.h>

#include <string>

#include "stiff/stop_condition.h"

namespace batchrect::testing {
namespace {

// Component numbers are stored as written, counted from 1, with 0 for a quantity that takes none.
// Without a "2:" style prefix the calculation is 0. Both > and >= give rising = true, so
// strictness leaves no trace in the fields compared here.
TEST(StopCondition, ReadsEachQuantityAndComparison) {
  struct Case {
    std::string text;
    int calculation;
    StopQuantity quantity;
    int component;
    bool rising;
    double value;
  };
  const Case cases[] = {
      {"head>=78.5", 0, StopQuantity::Head, 0, true, 78.5},
      {"receiver>1500", 0, StopQuantity::Receiver, 0, true, 1500.0},
      {"cube<=2000", 0, StopQuantity::Cube, 0, false, 2000.0},
      {"receiver%3<80", 0, StopQuantity::ReceiverPercent, 3, false, 80.0},
      {"2:vapour%10>1e-2", 2, StopQuantity::VapourPercent, 10, true, 0.01},
  };
  for (const Case& c : cases) {
    StopCondition s;
    std::string error;
    ASSERT_TRUE(parse_stop_condition(c.text, s, error)) << c.text << ": " << error;
    EXPECT_EQ(s.calculation, c.calculation) << c.text;
    EXPECT_EQ(s.quantity, c.quantity) << c.text;
    EXPECT_EQ(s.component, c.component) << c.text;
    EXPECT_EQ(s.rising, c.rising) << c.text;
    EXPECT_EQ(s.value, c.value) << c.text;
  }
}

TEST(StopCondition, RefusesWhatIsNotOne) {
  // The component bounds are tried just outside: 0 and 11 fail, while 10 is read above. "head>=8O"
  // ends in a letter O, so a number with trailing text is refused. A written "0:" is refused too,
  // although 0 is what a missing prefix stores.
  for (const char* text : {"", "head", "head=80", "top>=80", "receiver%0<5", "receiver%11<5", "vapour<5",
                           "head>=", "head>=8O", "0:head>=80", "x:head>=80", "head>=nan"}) {
    StopCondition s;
    std::string error;
    EXPECT_FALSE(parse_stop_condition(text, s, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// The amounts are the interval records' own: the receiver LD + D t, the cube LKUB - D t.
TEST(StopCondition, AmountsMoveWithTheDistillate) {
  Column col;
  col.MTAR = 6;
  col.QP = 50.0;
  col.FL = 45.0;
  col.LKUB = 4952.0;
  col.LD = 1e-5;
  static double Y[MAXY] = {};
  StopCondition receiver, cube;
  std::string error;
  ASSERT_TRUE(parse_stop_condition("receiver>=1500", receiver, error));
  ASSERT_TRUE(parse_stop_condition("cube<=2000", cube, error));
  // D = QP - FL = 5, so 1500 has distilled by t = 300. Both distances are amount minus value,
  // whichever way the condition points: the receiver's 1e-5 means just met, the cube's 1452 means
  // still to fall.
  EXPECT_DOUBLE_EQ(stop_distance(receiver, 300.0, Y, col), 1e-5 + 1500.0 - 1500.0);
  EXPECT_DOUBLE_EQ(stop_distance(cube, 300.0, Y, col), 4952.0 - 1500.0 - 2000.0);
}

}  // namespace
}  // namespace batchrect::testing
