#pragma once

#include <string>

#include "years/years.h"

namespace years {

// years.csv (every year and school) and years-summary.csv (every school over the years) in dir,
// which is created when missing; each file is replaced whole or not at all. Empty on success,
// else what went wrong.
std::string Export(const Results& r, const std::string& dir);

}  // namespace years
