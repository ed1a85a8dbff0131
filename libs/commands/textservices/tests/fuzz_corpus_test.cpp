// The GREP fuzz target's body over its smoke corpus.
#include <gtest/gtest.h>

#include "grep_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::commands::test {
namespace {

TEST(FuzzCorpus, GrepFindAndChangeNeverCrash) { qw::testing::run_fuzz_corpus("../fuzz/corpus/grep", fuzz_grep_one); }

}  // namespace
}  // namespace qw::commands::test
