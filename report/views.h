#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/tables.h"

namespace report {

// The lines of one student's record; the run control shows them around the school link.
struct StudentView {
  std::string name;
  std::string score;
  std::string admission;
  std::vector<std::string> choices;
};

StudentView ShowStudentLines(const core::Tables& t, int32_t s);

// The lines of one school's record and its admitted students, first admitted first; gathers
// them in SchList, and beyond its MaxList entries closes with a count of those not listed.
std::vector<std::string> ShowSchoolLines(core::Tables& t, uint16_t c);

}  // namespace report
