// batchrect: batch rectification of a ten-component mixture.
#include <memory>

#include "run/run.h"

int main(int argc, char** argv) {
  auto run = std::make_unique<batchrect::Run>();
  batchrect::run_program(*run, argc, argv);
  return 0;
}
