// The fuzz targets' bodies over their smoke corpora: request lines, and the
// reply lines the connected clients read.
#include <gtest/gtest.h>

#include "mcp_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"
#include "reply_fuzz_body.hpp"

namespace qw::mcp::test {
namespace {

TEST(FuzzCorpus, RequestLinesGetOneLineOfJsonEach) { qw::testing::run_fuzz_corpus("../fuzz/corpus/mcp", fuzz_mcp_one); }

TEST(FuzzCorpus, ReplyLinesGiveAnAnswerOrAnError) {
  qw::testing::run_fuzz_corpus("../fuzz/corpus/reply", fuzz_reply_one, std::string_view("{}[]\":,0123456789.-eE\n\r\\ut$ \xff"));
}

}  // namespace
}  // namespace qw::mcp::test
