#include <iostream>

#include "cli/app.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return cli::Run({argv + 1, argv + argc}, std::cout, std::cerr);
}
