// quirewright: the desktop program.
#include "qw/desktop/app/startup.hpp"

int main(int argc, char** argv) { return qw::desktop::run_desktop_program(argc, argv); }
