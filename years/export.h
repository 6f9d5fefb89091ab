#pragma once

#include <string>
#include <vector>

#include "core/status.h"
#include "io/atomic.h"
#include "years/years.h"

namespace years {

// years.csv (every year and school) and years-summary.csv (every school over the years) in dir,
// which is created when missing, replaced as one set.
core::Status Export(const Results& r, const std::string& dir);
// The same two files, for a set of more; years.csv is made from r as it is written.
std::vector<io::FilePieces> Files(const Results& r);

}  // namespace years
