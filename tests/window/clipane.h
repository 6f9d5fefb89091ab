#pragma once

#include <QString>
#include <QtGlobal>
#include <sstream>
#include <string>
#include <vector>

#include "cli/app.h"

namespace testing_window {

// One pane of the command line after the same steps, as the window shows it.
inline QString CliPane(const std::vector<std::string>& args, const char* pane) {
  std::vector<std::string> all = args;
  all.insert(all.end(), {"--pane", pane});
  std::ostringstream out, err;
  if (cli::Run(all, out, err) != 0) qFatal("placesim-cli: %s", err.str().c_str());
  return QString::fromStdString(out.str()).chopped(1);
}

}  // namespace testing_window
