// The XML import's fuzz target body over its smoke corpus.
#include <gtest/gtest.h>

#include "qw/base/testing/fuzz_smoke.hpp"
#include "xml_import_fuzz_body.hpp"

namespace qw::commands::test {
namespace {

TEST(FuzzCorpus, XmlImportsNeverCrash) { qw::testing::run_fuzz_corpus("../fuzz/corpus/xml_import", fuzz_xml_import_one); }

}  // namespace
}  // namespace qw::commands::test
