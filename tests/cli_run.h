#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"

// One run of the command line in this process: its status and what it printed.
struct CliResult {
  int status;
  std::string out, err;
};

inline CliResult Cli(std::vector<std::string> args) {
  std::ostringstream out, err;
  const int status = cli::Run(args, out, err);
  return {status, out.str(), err.str()};
}
