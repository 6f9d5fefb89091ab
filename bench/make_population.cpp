// Writes a synthetic population of a national shape into a folder, as a save would:
//   make_population SHAPE DIR
#include <cstdio>
#include <string>

#include "bench/shapes.h"
#include "core/engine.h"
#include "io/population.h"

int main(int argc, char** argv) {
  const shapes::Shape* shape = argc == 3 ? shapes::Find(argv[1]) : nullptr;
  if (!shape) {
    std::fprintf(stderr, "usage: make_population SHAPE DIR\nshapes:\n");
    for (const shapes::Shape& s : shapes::kShapes)
      std::fprintf(stderr, "  %-12s %7d students x %3d choices, %5d schools\n",
                   std::string(s.name).c_str(), s.students, s.choices, s.schools);
    return 2;
  }
  core::Engine engine;
  const core::Tables t = shapes::Make(*shape, engine.Exec());
  if (const core::Status s = io::SavePopulation(argv[2], t, engine.Exec()); !s.ok()) {
    std::fprintf(stderr, "make_population: %s\n", s.English().c_str());
    return 1;
  }
  return 0;
}
