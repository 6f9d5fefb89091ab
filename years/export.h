#pragma once

#include <string>

#include "core/status.h"
#include "years/years.h"

namespace years {

// years.csv (every year and school) and years-summary.csv (every school over the years) in dir,
// which is created when missing, replaced as one set.
core::Status Export(const Results& r, const std::string& dir);

}  // namespace years
