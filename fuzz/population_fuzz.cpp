// The population reader on any bytes: schools.csv, a NUL byte, then students.csv. Whatever it
// accepts must place within the rules.
#include <cstdlib>
#include <string_view>

#include "audit/audit.h"
#include "core/engine.h"
#include "io/population.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Made once: a fresh set of tables and threads per input would be most of the run time.
  static core::Engine engine(1);
  // An explicit count splits even a small body, so that the several-thread reader is reached.
  static core::Crew crew(3);
  const core::Executor four(4, &crew);
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = bytes.find('\0');
  const std::string_view schools = bytes.substr(0, cut);
  const std::string_view students = cut == bytes.npos ? "" : bytes.substr(cut + 1);
  core::Tables fresh;
  if (!io::ReadPopulation(io::FromBytes(schools), "schools.csv", io::FromBytes(students),
                          "students.csv", fresh, four)
           .ok())
    return 0;
  if (!engine.Adopt(std::move(fresh)).ok())
    std::abort();  // what the reader takes, the engine holds
  core::Silent silent;
  engine.Sort(silent);
  engine.Place(silent);
  if (audit::Check(engine.Tables()).total != 0) std::abort();
  return 0;
}
