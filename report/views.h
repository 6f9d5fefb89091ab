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
  std::string category;  // empty for a student of no category
  std::string admission;
  std::vector<std::string> choices;
};

StudentView ShowStudentLines(const core::Tables& t, int32_t s);

// The most admitted students the school view lists.
constexpr int32_t MaxList = 400;

// The lines of one school's record and its admitted students, first admitted first; beyond
// MaxList of them it closes with a count of those not listed. A minimum score and each pool,
// with its own list, follow where the school has them. students, when given, gets the student
// each line names, 0 for the others.
std::vector<std::string> ShowSchoolLines(const core::Tables& t, uint16_t c,
                                         std::vector<int32_t>* students = nullptr);

}  // namespace report
