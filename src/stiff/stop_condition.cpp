// End conditions: reading them, and how far a state is from each.
#include "stiff/stop_condition.h"

#include <cerrno>
#include <cstdlib>

#include "model/components.h"
#include "model/conversions.h"

namespace batchrect {

namespace {

// The whole text has to be one finite-range number: errno catches a value strtod reports as out of
// range, the check on end catches leftovers such as "95x", and the self-comparison catches "nan",
// which would make every later comparison false. Empty text needs its own test, because strtod
// would stop at its terminator and it would pass as 0.
bool read_number(const std::string& text, double& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && *end == '\0' && value == value;
}

bool read_whole(const std::string& text, int low, int high, int& value) {
  // Digits only, so a sign, blank or decimal point is refused, and at most four of them, so atoi
  // cannot overflow; "0010" still reads as 10.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 4) {
    return false;
  }
  value = std::atoi(text.c_str());
  return value >= low && value <= high;
}

bool read_quantity(const std::string& name, StopCondition& out) {
  const auto percent = name.find('%');
  // Without a '%' the position is npos and substr returns the whole name.
  const std::string head = name.substr(0, percent);
  if (percent == std::string::npos) {
    if (head == "head") out.quantity = StopQuantity::Head;
    else if (head == "receiver") out.quantity = StopQuantity::Receiver;
    else if (head == "cube") out.quantity = StopQuantity::Cube;
    else return false;
    return true;
  }
  if (head == "receiver") out.quantity = StopQuantity::ReceiverPercent;
  else if (head == "vapour") out.quantity = StopQuantity::VapourPercent;
  else return false;
  // "receiver%3" gives component 3; "receiver%" leaves an empty number and "receiver%0" one below
  // the range, and both are refused.
  return read_whole(name.substr(percent + 1), 1, NKOMP, out.component);
}

// Mass percent of component i (from 1) of one stage's pseudo-component fractions a.
double percent_of(const double* a, int i) {
  double c[NKOMP];
  AZPCONC(a, c, AZPC, NKOMP, 1, KBASE);
  return c[i - 1];
}

}  // namespace

// Works from left to right, cutting off the calculation before looking for the comparison. Blanks
// are not trimmed from the quantity, so "head >=80" is refused. On failure out may already be
// partly filled.
bool parse_stop_condition(const std::string& text, StopCondition& out, std::string& error) {
  out = StopCondition{};
  out.text = text;
  std::string rest = text;
  const auto colon = rest.find(':');
  if (colon != std::string::npos) {
    if (!read_whole(rest.substr(0, colon), 1, 9999, out.calculation)) {
      error = "'" + text + "': the calculation before ':' is a whole number from 1";
      return false;
    }
    rest = rest.substr(colon + 1);
  }
  const auto op = rest.find_first_of("<>");
  if (op == std::string::npos) {
    error = "'" + text + "': no comparison (>=, >, <=, <)";
    return false;
  }
  out.rising = rest[op] == '>';
  // Steps over an optional '='. In "receiver%3>=95.5" the '>' is at 10 and the value starts at 12;
  // with a plain '>' it would start at 11. Both forms set the same condition.
  const std::size_t after = op + 1 + (op + 1 < rest.size() && rest[op + 1] == '=' ? 1 : 0);
  if (!read_quantity(rest.substr(0, op), out)) {
    error = "'" + text + "': the quantity is head, receiver, cube, receiver%I or vapour%I (I 1 to 10)";
    return false;
  }
  if (!read_number(rest.substr(after), out.value)) {
    error = "'" + text + "': the value after the comparison is not a number";
    return false;
  }
  return true;
}

double stop_distance(const StopCondition& c, const double& T, const double* Y, const Column& col) {
  // The receiver gains what the cube loses at this constant rate, so LD and LKUB act as the
  // amounts at T = 0 and the two quantities keep the same sum.
  const double D = col.QP - col.FL;
  const int MTAR = col.MTAR;
  double q = 0.0;
  switch (c.quantity) {
    case StopQuantity::Head:
      // Stages count from 0 at the cube, with the receiver at MTAR - 1 and the top tray just
      // before it.
      q = col.TBOIL[MTAR - 2] - static_cast<double>(273.15f);
      break;
    case StopQuantity::Receiver:
      q = col.LD + D * T;
      break;
    case StopQuantity::Cube:
      q = col.LKUB - D * T;
      break;
    case StopQuantity::ReceiverPercent:
      q = percent_of(Y + (MTAR - 1) * NKOMP, c.component);
      break;
    case StopQuantity::VapourPercent:
      q = percent_of(col.YVAP + (MTAR - 2) * NKOMP, c.component);
      break;
  }
  // The sign does not depend on rising: a rising condition is met going from negative to positive,
  // a falling one the other way.
  return q - c.value;
}

}  // namespace batchrect
