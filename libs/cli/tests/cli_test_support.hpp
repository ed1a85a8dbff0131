/*
 * Gives run_cli temporary files as its three streams, then reads output and errors back as strings
 * beside the exit status, so that tests can compare exact text.
 */
#pragma once
// Runs sub-commands with their standard streams captured in memory.
#include <cstdio>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/cli/cli.hpp"

namespace qw::cli::testing {

struct Captured {
  int status = 0;
  std::string out;
  std::string err;
};

inline std::string read_all(std::FILE* f) {
  // Flushing and rewinding come first because the command's writes leave the position at the end
  // of the file.
  std::fflush(f);
  std::rewind(f);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  return text;
}

// The program run with `args`, standard input holding `input`.
inline Captured run_program(const std::vector<std::string>& args, const std::string& input = "") {
  Console console;
  console.in = std::tmpfile();
  console.out = std::tmpfile();
  console.err = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), console.in);
  // Without this the command would start reading after the input and find none.
  std::rewind(console.in);
  Captured c;
  c.status = run_cli(console, args);
  c.out = read_all(console.out);
  c.err = read_all(console.err);
  std::fclose(console.in);
  std::fclose(console.out);
  std::fclose(console.err);
  return c;
}

}  // namespace qw::cli::testing
