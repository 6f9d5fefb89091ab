#pragma once

#include <gtest/gtest.h>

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

// A command line that must be refused: status 2, nothing on standard output, this message.
struct Refusal {
  std::vector<std::string> args;
  const char* message;
};

inline void ExpectRefused(const std::vector<Refusal>& cases) {
  for (const Refusal& c : cases) {
    const CliResult r = Cli(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, c.message);
  }
}
