// The script fuzz target's body over its smoke corpus.
#include <gtest/gtest.h>

#include "qw/base/testing/fuzz_corpus.hpp"
#include "script_fuzz_body.hpp"

namespace qw::engine::test {
namespace {

TEST(FuzzCorpus, ScriptsNeverCrash) { qw::testing::run_fuzz_corpus("../fuzz/corpus/script", fuzz_script_one); }

}  // namespace
}  // namespace qw::engine::test
