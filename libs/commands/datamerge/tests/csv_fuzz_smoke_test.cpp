// A quick run of the delimited-text fuzz target's body: seed files, their
// truncations and byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <string>

#include "csv_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::commands::datamerge::test {
namespace {

TEST(CsvFuzzSmoke, MutatedInputsNeverCrash) {
  const std::string seeds[] = {
      std::string("\x00", 1) + "name,@photo,#code\n\"a \"\"q\"\"\",x.png,1\r\n\"multi\nline\",,\n",
      "\x05\xEF\xBB\xBF\xEF\xBB\xBF" "a;b\tc\r\r1;2;3;4\n\"open",
      "\x0A'@x,'y, '#z\n1,2,3,4,5\n,,\n  \n",
  };
  qw::testing::run_mutations({std::begin(seeds), std::end(seeds)},
                             std::string_view(",;\t\"\n\r @#'a\xEF\xBB\xBF\xFF", 16), fuzz_csv_one,
                             {.rounds = 500, .first_cut = 1, .cut_step = 3, .most_flips = 6});
}

}  // namespace
}  // namespace qw::commands::datamerge::test
