#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// The command line over the run control: options, then actions in order, then the panes.
// Returns the exit status: 0, or 2 for a bad argument or an action on a disabled control.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
