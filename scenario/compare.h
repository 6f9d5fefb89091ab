#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/engine.h"
#include "io/atomic.h"
#include "years/years.h"

namespace scenario {

// One school in both scenarios; a school that only one of them has counts as one without
// seats in the other.
struct SchoolPair {
  uint16_t school;
  std::string name;  // A's, or B's when A lacks the school; Windows-1253
  years::Figures a, b;
};

// A student whose school differs between the scenarios; 0 for not admitted.
struct StudentPair {
  int32_t student;
  std::string name;  // A's, Windows-1253
  uint16_t score;    // A's
  uint16_t schoolA, choiceA, schoolB, choiceB;
};

// Two placements of populations with the same students: A the current one, B another.
struct Comparison {
  std::string folder;  // where B came from, UTF-8
  int64_t seatsA = 0, seatsB = 0, admittedA = 0, admittedB = 0;
  std::vector<SchoolPair> schools;  // every school of either, in order
  std::vector<StudentPair> moved;   // in student order
  // moved, split: admitted in both through a better (lower) or worse choice number, or the
  // same number at another school (only when the lists differ); admitted only in B, or only in A
  int32_t better = 0, worse = 0, sameChoice = 0, gotIn = 0, fellOut = 0;
};

// a and b are placed and hold the same number of students.
Comparison Compare(const core::Engine& a, const core::Engine& b, std::string folder);

// Whether the school's seats, count or base differ.
bool Differs(const SchoolPair& s);

// The pane, Windows-1253.
std::vector<std::string> CompareLines(const Comparison& c);
// compare-schools.csv (every school) and compare-students.csv (the students moved).
std::vector<io::FilePieces> CompareFiles(const Comparison& c);

}  // namespace scenario
