// A quick run of the delimited-text fuzz target's body over its smoke
// corpus: the files, their truncations and byte flips.
#include <gtest/gtest.h>

#include <string_view>

#include "csv_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::commands::datamerge::test {
namespace {

TEST(CsvFuzzSmoke, MutatedInputsNeverCrash) {
  qw::testing::run_fuzz_corpus("../fuzz/corpus/csv", fuzz_csv_one,
                               std::string_view(",;\t\"\n\r @#'a\xEF\xBB\xBF\xFF", 16),
                               {.rounds = 500, .first_cut = 1, .cut_step = 3, .most_flips = 6});
}

}  // namespace
}  // namespace qw::commands::datamerge::test
