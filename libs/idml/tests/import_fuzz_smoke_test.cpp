// A quick run of the IDML fuzz target's body: a package exported with its
// parts stored (so that flipped bytes reach the XML), its truncations and
// byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <random>

#include "idml_fuzz_body.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/idml/export.hpp"

namespace qw::idml::test {
namespace {

Bytes stored_package() {
  doc::NewDocumentOptions options;
  options.pages = 3;
  auto parts = assemble_package_parts(doc::new_document(options), false);
  EXPECT_TRUE(parts);
  auto archive = make_zip_archive();
  EXPECT_TRUE(archive->add_entry("mimetype", kIdmlMediaType, true));
  for (const auto& p : *parts) EXPECT_TRUE(archive->add_entry(p.name, p.content, true));
  auto bytes = archive->finish();
  EXPECT_TRUE(bytes);
  return *bytes;
}

TEST(IdmlImportFuzzSmoke, MutatedPackagesNeverCrash) {
  const Bytes seed = stored_package();
  fuzz_one(seed.data(), seed.size());
  for (std::size_t cut = 0; cut <= seed.size(); cut += 97) fuzz_one(seed.data(), cut);
  constexpr std::uint32_t kSeed = 20261218;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (int round = 0; round < 400; ++round) {
    Bytes input = seed;
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int f = 0; f < flips; ++f) input[rng() % input.size()] = static_cast<std::uint8_t>(rng());
    fuzz_one(input.data(), input.size());
  }
}

}  // namespace
}  // namespace qw::idml::test
