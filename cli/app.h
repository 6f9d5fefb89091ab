#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// The command line over the run control: options, then actions in order, then the panes.
// Returns the exit status: 0; 1 when the tables cannot be had or out fails; 2 for a bad
// argument or an action on a disabled control.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The message a command line is refused with before any action runs, or empty when it is read.
std::string Refusal(const std::vector<std::string>& args);

// Run, writing to the file descriptors out and err; a failed write of the output is told on
// err as a write error and ends with status 1.
int Main(const std::vector<std::string>& args, int out = 1, int err = 2);

}  // namespace cli
