// A quick run of the DTD fuzz target's body: seed DTDs with XML texts, their
// truncations and byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <string>

#include "dtd_fuzz_body.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"

namespace qw::engine::test {
namespace {

TEST(DtdFuzzSmoke, MutatedInputsNeverCrash) {
  using namespace std::string_literals;
  const std::string seeds[] = {
      "<!ELEMENT book (title, chapter+)> <!ELEMENT title (#PCDATA)> <!ELEMENT chapter (title, (para | note)*)>"
      "<!ELEMENT note EMPTY> <!ATTLIST chapter id ID #REQUIRED level CDATA #IMPLIED>\0"
      "<book><title>T</title><chapter id=\"1\"><title/>x<note/></chapter></book>"s,
      "<!ENTITY % m \"a | b\"><!ENTITY % n '(%m;)*'><!ELEMENT r %n;><!-- c --><!ELEMENT a ANY>\0"
      "<?xml version=\"1.0\"?><!DOCTYPE r><r><a>&amp;&#65;<![CDATA[x]]></a><b/></r>"s,
      "<!ELEMENT a ((b?, c*)+ | d)><!ATTLIST a v CDATA #FIXED \"1\" w CDATA #REQUIRED>\0<a w='1'><b/><c/><c/></a>"s,
  };
  qw::testing::run_mutations({std::begin(seeds), std::end(seeds)},
                             std::string_view("<>!()|,?*+%;&\"' #aE\0", 20), fuzz_dtd_one,
                             {.rounds = 400, .cut_step = 7, .most_flips = 6});
}

}  // namespace
}  // namespace qw::engine::test
