#pragma once
// Where a test program's sources lie, so that it finds its fixtures from
// there wherever it is started (ctest starts it in that folder; a person
// may start it anywhere). Every test program made by qw_library has it.
//
//   auto corpus = qw::testing::tests_folder() / "../fuzz/corpus/prefs";
#include <filesystem>

namespace qw::testing {

// The tests/ folder of the library whose test program this is.
std::filesystem::path tests_folder();

}  // namespace qw::testing
