// The font-file fuzz target's body over its smoke corpus.
#include <gtest/gtest.h>

#include "font_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::fonts::test {
namespace {

TEST(FuzzCorpus, FontFilesNeverCrash) { qw::testing::run_fuzz_corpus("../fuzz/corpus/font", fuzz_font_one); }

}  // namespace
}  // namespace qw::fonts::test
