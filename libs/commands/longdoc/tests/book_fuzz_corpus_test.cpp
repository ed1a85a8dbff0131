// The book fuzz target's body over its smoke corpus.
#include <gtest/gtest.h>

#include "book_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::commands::test {
namespace {

TEST(FuzzCorpus, BookFilesReadTheSameWrittenAgainAndListTheirChapters) {
  qw::testing::run_fuzz_corpus("../fuzz/corpus/book", fuzz_book_one, "{}[]\":,0123456789-eE ./\\nch\xff");
}

}  // namespace
}  // namespace qw::commands::test
