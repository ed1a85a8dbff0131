// quirewright: the desktop program.
#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]) == "--version") {
      std::printf("quirewright %s\n", QW_VERSION);
      return 0;
    }
  }
  std::fputs("quirewright: the desktop interface is not built yet\n", stderr);
  return 1;
}
