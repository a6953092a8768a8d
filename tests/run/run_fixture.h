#pragma once
// What the run tests share: the charge and component records of a plain task, a test for
// a file's presence, and the scratch folder that is removed with the test.
#include <sys/stat.h>

#include <string>

#include "scratch_folder.h"

namespace batchrect::testing {

// The charge's percentages: component 3 and the base component 8 make up most of it.
inline const std::string kMixture = "2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0";
// An input concentration file of a fresh start: 5000 g of the mixture.
inline const std::string kCharge = "5000.0\n" + kMixture + "\n";
// The ten component records of a calculation block: chart multiplier 1 and palette
// indexes 10, 20, ..., 100.
inline const std::string kComponents =
    "1.0 10\n1.0 20\n1.0 30\n1.0 40\n1.0 50\n1.0 60\n1.0 70\n1.0 80\n1.0 90\n1.0 100\n";

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace batchrect::testing
