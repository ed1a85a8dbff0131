// The engine's fuzz targets' bodies over their smoke corpora: DTDs with
// XML texts, command scripts and recovery entries.
#include <gtest/gtest.h>

#include <string_view>

#include "dtd_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"
#include "recovery_fuzz_body.hpp"
#include "script_fuzz_body.hpp"

namespace qw::engine::test {
namespace {

TEST(FuzzCorpus, DtdsAndTheirDocumentsNeverCrash) {
  qw::testing::run_fuzz_corpus("../fuzz/corpus/dtd", fuzz_dtd_one, std::string_view("<>!()|,?*+%;&\"' #aE\0", 20),
                               {.rounds = 400, .cut_step = 7, .most_flips = 6});
}

TEST(FuzzCorpus, ScriptsNeverCrash) { qw::testing::run_fuzz_corpus("../fuzz/corpus/script", fuzz_script_one); }

TEST(FuzzCorpus, RecoveryEntriesReopenOrAreLeft) {
  qw::testing::run_fuzz_corpus("../fuzz/corpus/recovery", fuzz_recovery_one, {}, {.rounds = 30, .cut_step = 0, .most_flips = 4});
}

}  // namespace
}  // namespace qw::engine::test
