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

// The most admitted students the school view lists.
constexpr int32_t MaxList = 400;

// The lines of one school's record and its admitted students, first admitted first; beyond
// MaxList of them it closes with a count of those not listed.
std::vector<std::string> ShowSchoolLines(const core::Tables& t, uint16_t c);

}  // namespace report
