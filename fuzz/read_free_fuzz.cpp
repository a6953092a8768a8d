// Free-form reading of arbitrary records: statements of every kind of variable, in turn,
// until the file ends or a record cannot be read. No input may do more than refuse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "memory_file.h"
#include "textio/channel.h"
#include "textio/io_error.h"

using batchrect::textio::InChannel;
using batchrect::textio::IoError;
using batchrect::textio::Name20;
using batchrect::textio::Target;

namespace {

struct Variables {
  std::int8_t i1 = 0;
  std::int16_t i2 = 0;
  std::int32_t i4 = 0;
  float r4 = 0.0f;
  double r8[10] = {};
  bool l = false;
  Name20 names[4] = {};
  char one[1] = {' '};
  char five[5] = {};
};

// The statements a file of the system is read with, and two mixed ones.
std::size_t statement(int shape, Variables& v, Target* t) {
  std::size_t n = 0;
  switch (shape) {
    case 0:  // run header
      t[n++] = Target::I4(v.i4); t[n++] = Target::R8(v.r8[0]); t[n++] = Target::I2(v.i2);
      t[n++] = Target::I1(v.i1); t[n++] = Target::L(v.l);
      break;
    case 1:  // final time, intervals, fresh start
      t[n++] = Target::R8(v.r8[0]); t[n++] = Target::I4(v.i4); t[n++] = Target::L(v.l);
      break;
    case 2:  // four file names
      for (Name20& name : v.names) t[n++] = Target::T(name);
      break;
    case 3:  // chart multiplier and palette index
      t[n++] = Target::R4(v.r4); t[n++] = Target::I2(v.i2);
      break;
    case 4:  // a stage's ten percentages
      for (double& x : v.r8) t[n++] = Target::R8(x);
      break;
    case 5:  // amounts and process time of a continuation
      t[n++] = Target::R8(v.r8[0]); t[n++] = Target::R8(v.r8[1]); t[n++] = Target::R4(v.r4);
      break;
    default:  // short texts between numbers
      t[n++] = Target::T(v.one, sizeof v.one); t[n++] = Target::I1(v.i1);
      t[n++] = Target::T(v.five, sizeof v.five); t[n++] = Target::R4(v.r4);
      break;
  }
  return n;
}

constexpr int kShapes = 7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static batchrect::fuzz::MemoryFile file("read_free");
  file.set(data, size);
  InChannel in(5);
  if (!in.try_open_existing(file.name())) std::abort();
  Variables v;
  Target t[10];
  // Each record is read by at most one statement, so the loop ends with the file.
  for (std::size_t k = 0;; ++k) {
    const std::size_t n = statement(static_cast<int>((size + k) % kShapes), v, t);
    try {
      in.read_free(t, n);
    } catch (const IoError&) {
      break;
    }
    if (k > size) std::abort();  // a statement that consumed no record
  }
  return 0;
}
