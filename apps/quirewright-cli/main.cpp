// quirewright-cli: the command-line program, shown to users as omlayout-cli.
#include <string>
#include <vector>

#include "qw/cli/cli.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  qw::cli::Console console;
  return qw::cli::run_cli(console, args);
}
