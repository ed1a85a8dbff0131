// The engine's fuzz targets' bodies over their smoke corpora: DTDs with
// XML texts, and command scripts.
#include <gtest/gtest.h>

#include <string_view>

#include "dtd_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"
#include "script_fuzz_body.hpp"

namespace qw::engine::test {
namespace {

TEST(FuzzCorpus, DtdsAndTheirDocumentsNeverCrash) {
  qw::testing::run_fuzz_corpus("../fuzz/corpus/dtd", fuzz_dtd_one, std::string_view("<>!()|,?*+%;&\"' #aE\0", 20),
                               {.rounds = 400, .cut_step = 7, .most_flips = 6});
}

TEST(FuzzCorpus, ScriptsNeverCrash) { qw::testing::run_fuzz_corpus("../fuzz/corpus/script", fuzz_script_one); }

}  // namespace
}  // namespace qw::engine::test
