// A quick run of the DTD fuzz target's body: seed DTDs with XML texts, their
// truncations and byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dtd_fuzz_body.hpp"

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
  constexpr std::uint32_t kSeed = 20261218;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (const std::string& seed : seeds) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(seed.data());
    for (std::size_t cut = 0; cut <= seed.size(); cut += 7) fuzz_dtd_one(data, cut);
    for (int round = 0; round < 400; ++round) {
      std::string input = seed;
      const int flips = 1 + static_cast<int>(rng() % 6);
      for (int f = 0; f < flips; ++f) input[rng() % input.size()] = "<>!()|,?*+%;&\"' #aE\0"[rng() % 20];
      fuzz_dtd_one(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
}

}  // namespace
}  // namespace qw::engine::test
