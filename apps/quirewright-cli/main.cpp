// quirewright-cli: the command-line program, shown to users as omlayout-cli.
#include <cstdio>
#include <string_view>

namespace {

constexpr const char* kUsage =
    "usage: omlayout-cli <command> [options]\n"
    "       omlayout-cli --version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--version") {
    std::printf("omlayout-cli %s\n", QW_VERSION);
    return 0;
  }
  std::fputs(kUsage, argc >= 2 ? stderr : stdout);
  return argc >= 2 ? 2 : 0;
}
