/*
 * Passes on the arguments after the program name; cli::Main's result is the exit status.
 */
#include "cli/app.h"

int main(int argc, char** argv) {
  return cli::Main({argv + 1, argv + argc});
}
