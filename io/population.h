#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine.h"
#include "core/parallel.h"
#include "core/status.h"
#include "core/tables.h"
#include "io/atomic.h"

namespace io {

inline constexpr std::string_view kSchoolsFile = "schools.csv";
inline constexpr std::string_view kStudentsFile = "students.csv";
inline constexpr std::string_view kSchoolResultsFile = "results-schools.csv";
inline constexpr std::string_view kStudentResultsFile = "results-students.csv";

// Bytes on demand: fills buf with up to n bytes and returns how many, 0 at the end, or -1 with
// errno set.
using Source = std::function<std::ptrdiff_t(char* buf, std::size_t n)>;
Source FromBytes(std::string_view bytes);

// Reads a population into t, sized to it: school names, seats, minimum scores and reserved seats
// (the categories in the order of their seats_K columns, a pool where seats are above 0), then
// students' names, scores, categories and lists, and TotSch, TotStud and TotCh (one more than the
// longest list, the slot of its end). A student's category must be one of the schools' columns.
// What t held before does not matter. On a fault the message is the first one, "NAME:LINE:COLUMN:
// what is wrong" with the name given and the cell's number in its row, and t is to be thrown away.
// The body of students.csv is read on the executor's threads.
core::Status ReadPopulation(const Source& schools, const std::string& schoolsName,
                            const Source& students, const std::string& studentsName,
                            core::Tables& t, const core::Executor& exec = {});

// The population in folder dir becomes the engine's, as an initialisation would leave it. It is
// read into tables of its own first, so that on a fault the engine keeps what it had.
core::Status LoadPopulation(const std::string& dir, core::Engine& engine);

// students.csv whole, as SavePopulation writes it.
std::string StudentsCsv(const core::Tables& t);

// The population's two files, or the placement's two, into dir, which is created when missing.
core::Status SavePopulation(const std::string& dir, const core::Tables& t,
                            const core::Executor& exec = {});
core::Status ExportResults(const std::string& dir, const core::Engine& e);
// The placement's two files and more, as one set.
core::Status ExportResults(const std::string& dir, const core::Engine& e,
                           std::vector<FilePieces> more);

}  // namespace io
