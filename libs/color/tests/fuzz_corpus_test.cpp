// The ICC profile and swatch exchange fuzz targets' bodies over their smoke corpora.
#include <gtest/gtest.h>

#include "ase_fuzz_body.hpp"
#include "icc_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::color::test {
namespace {

TEST(FuzzCorpus, ProfilesAndSwatchFilesNeverCrash) {
  qw::testing::run_fuzz_corpus("../fuzz/corpus/icc", fuzz_icc_one);
  qw::testing::run_fuzz_corpus("../fuzz/corpus/ase", fuzz_ase_one);
}

}  // namespace
}  // namespace qw::color::test
