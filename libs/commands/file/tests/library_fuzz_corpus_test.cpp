// The Object Library fuzz target's body over its smoke corpus.
#include <gtest/gtest.h>

#include "library_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::commands::test {
namespace {

TEST(FuzzCorpus, LibraryFilesReadTheSameWrittenAgainAndPlaceOrRefuse) {
  qw::testing::run_fuzz_corpus("../fuzz/corpus/library", fuzz_library_one, "{}[]\":,0123456789-eE \\nuUEsAa=+/\xff");
}

}  // namespace
}  // namespace qw::commands::test
