// The request lines' fuzz target body over its smoke corpus.
#include <gtest/gtest.h>

#include "mcp_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::mcp::test {
namespace {

TEST(FuzzCorpus, RequestLinesGetOneLineOfJsonEach) { qw::testing::run_fuzz_corpus("../fuzz/corpus/mcp", fuzz_mcp_one); }

}  // namespace
}  // namespace qw::mcp::test
