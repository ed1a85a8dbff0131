/*
 * Checks soft proofing: how a target is written as text, what each target does to a colour, and
 * how lookup tables are cached. A ProofSetup and the colour engine go into simulate_proof_color
 * for a single colour, or into proof_lut for a table with 17 steps per channel that
 * apply_proof_lut then reads. The tables sit in a cache that the tests share and that registering
 * a profile empties, so any registration has to come before the tables whose addresses are
 * compared.
 */
#include "qw/color/proof.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "icc_fixtures.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/icc_profile.hpp"

namespace qw::color {
namespace {

// The rendering intent keeps its default; a test that needs another one sets it on the result.
ProofSetup setup_for(ProofTarget target, bool paper = false) {
  ProofSetup s;
  s.target = std::move(target);
  s.simulatePaper = paper;
  return s;
}

TEST(ProofTargets, ParseAndKeys) {
  struct Row {
    const char* text;
    std::optional<ProofTarget> expected;
  };
  // Matching is case-sensitive with a few accepted spellings: "srgb" and "sRGB" parse, "Srgb" does
  // not. The colon separates a named CMYK profile from the working space.
  const Row rows[] = {
      {"cmyk", ProofTarget{ProofTarget::WorkingCmyk{}}},
      {"workingCmyk", ProofTarget{ProofTarget::WorkingCmyk{}}},
      {"cmyk:", ProofTarget{ProofTarget::Cmyk{""}}},
      {"cmyk:My Press", ProofTarget{ProofTarget::Cmyk{"My Press"}}},
      {"srgb", ProofTarget{ProofTarget::Srgb{}}},
      {"sRGB", ProofTarget{ProofTarget::Srgb{}}},
      {"macRgb", ProofTarget{ProofTarget::LegacyMacRgb{}}},
      {"monitor", ProofTarget{ProofTarget::MonitorRgb{}}},
      {"protanopia", ProofTarget{ProofTarget::Protanopia{}}},
      {"deuteranopia", ProofTarget{ProofTarget::Deuteranopia{}}},
      {"CMYK", std::nullopt},
      {"Srgb", std::nullopt},
      {"workingcmyk", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(parse_proof_target(row.text), row.expected) << row.text;

  // The key of each target must parse back to that target, even when a profile name contains a
  // separator-like character such as "|".
  const ProofTarget all[] = {{ProofTarget::WorkingCmyk{}},  {ProofTarget::Cmyk{"X|Y"}},
                             {ProofTarget::LegacyMacRgb{}}, {ProofTarget::Srgb{}},
                             {ProofTarget::MonitorRgb{}},   {ProofTarget::Protanopia{}},
                             {ProofTarget::Deuteranopia{}}};
  for (const auto& t : all)
    EXPECT_EQ(parse_proof_target(proof_target_key(t)), t) << proof_target_key(t);
}

TEST(ProofSimulation, DisplayTargets) {
  auto engine = get_color_engine();
  // These three targets must leave colours inside 0..1 as they are.
  for (auto target : {ProofTarget{ProofTarget::Srgb{}}, ProofTarget{ProofTarget::MonitorRgb{}},
                      ProofTarget{ProofTarget::Cmyk{""}}}) {
    auto setup = setup_for(target);
    auto lut = proof_lut(*engine, setup);
    // Entries are indexed as 289 * r + 17 * g + b. For i = 3 that is node (3, 13, 1), entry 1089,
    // holding (0.1875, 0.8125, 0.0625). Sixteenths are exact in floats, so equality can be
    // demanded.
    for (int i = 0; i < 17; ++i)
      EXPECT_EQ(lut->entries[289 * i + 17 * (16 - i) + i / 2],
                (Rgb{i * 0.0625f, (16 - i) * 0.0625f, (i / 2) * 0.0625f}));
    // Lies between nodes (0.3 * 16 = 4.8), so the result is interpolated and needs a tolerance.
    Rgb odd = apply_proof_lut(*lut, {0.3f, 0.61f, 0.97f});
    EXPECT_NEAR(odd.r, 0.3f, 1e-5f);
    EXPECT_NEAR(odd.g, 0.61f, 1e-5f);
    EXPECT_NEAR(odd.b, 0.97f, 1e-5f);
    EXPECT_EQ(simulate_proof_color(*engine, {1.5f, -1, 0.5f}, setup), (Rgb{1, 0, 0.5f}));
  }

  auto mac = setup_for({ProofTarget::LegacyMacRgb{}});
  Rgb ends = simulate_proof_color(*engine, {0, 1, 0}, mac);
  EXPECT_EQ(ends.r, 0.0f);
  EXPECT_NEAR(ends.g, 1.0f, 1e-6f);  // the sRGB encoding of 1 in 32-bit floats
  EXPECT_GT(simulate_proof_color(*engine, {0.5f, 0.5f, 0.5f}, mac).r, 0.5f);

  // Protanopes confuse red and green; both kinds see neutrals unchanged.
  for (auto t :
       {ProofTarget{ProofTarget::Protanopia{}}, ProofTarget{ProofTarget::Deuteranopia{}}}) {
    Rgb red = simulate_proof_color(*engine, {1, 0, 0}, setup_for(t));
    Rgb green = simulate_proof_color(*engine, {0, 1, 0}, setup_for(t));
    // Unchanged colours would give 0 + 1 = 1, so the sum drops below 1 only if the simulation
    // brings red and green closer.
    EXPECT_LT(std::abs(red.b - green.b) + std::abs(red.r - red.g), 1.0f);
    Rgb grey = simulate_proof_color(*engine, {0.5f, 0.5f, 0.5f}, setup_for(t));
    EXPECT_NEAR(grey.g, 0.5f, 0.01f);
  }
}

TEST(ProofSimulation, PressTargets) {
  auto engine = get_color_engine();
  auto relative = setup_for({ProofTarget::WorkingCmyk{}});
  auto paper = setup_for({ProofTarget::WorkingCmyk{}}, true);
  Rgb white_rel = simulate_proof_color(*engine, {1, 1, 1}, relative);
  Rgb white_paper = simulate_proof_color(*engine, {1, 1, 1}, paper);
  EXPECT_NEAR(white_rel.b, 1.0f, 1e-4f);
  EXPECT_LT(white_paper.b, 0.95f);  // the paper is yellowish
  // Saturated sRGB blue cannot be printed.
  Rgb blue = simulate_proof_color(*engine, {0, 0, 1}, relative);
  // The input has no red or green at all; whatever appears here comes from fitting the blue into
  // the press gamut.
  EXPECT_GT(blue.r + blue.g, 0.1f);

  // A named CMYK profile proofs like the working space when it is the same press.
  auto loaded = register_color_profile(build_generic_cmyk_profile(), "Proof Test Press");
  ASSERT_TRUE(loaded);
  Rgb via_icc = simulate_proof_color(*engine, {0.8f, 0.4f, 0.2f},
                                     setup_for({ProofTarget::Cmyk{"Proof Test Press"}}));
  Rgb via_model = simulate_proof_color(*engine, {0.8f, 0.4f, 0.2f}, relative);
  // One route uses the ICC profile and the other the working-space model, so they are compared by
  // visible difference rather than by equal values.
  EXPECT_LT(delta_e_2000(display_rgb_to_lab(via_icc), display_rgb_to_lab(via_model)), 3.0);
}

TEST(ProofLookup, CornersAndClamping) {
  auto engine = get_color_engine();
  auto lut = proof_lut(*engine, setup_for({ProofTarget::Protanopia{}}));
  // The index is 4912, the last of 17^3 = 4913 entries. Interpolation at 1.0 must not reach for a
  // node beyond 16.
  EXPECT_EQ(apply_proof_lut(*lut, {1, 1, 1}), lut->entries[289 * 16 + 17 * 16 + 16]);
  EXPECT_EQ(apply_proof_lut(*lut, {-0.2f, 0.5f, 2}), apply_proof_lut(*lut, {0, 0.5f, 1}));
  EXPECT_EQ(apply_proof_lut(*lut, {0, 0, 0}), lut->entries[0]);
}

TEST(ProofLookup, CacheKeepsEightInInsertionOrder) {
  auto engine = get_color_engine();
  std::vector<ProofSetup> setups;
  for (int i = 0; i < 9; ++i)
    setups.push_back(setup_for({ProofTarget::Cmyk{"cache " + std::to_string(i)}}));
  // Holding the tables keeps their addresses from being reused, so a different pointer later
  // proves a rebuild.
  std::vector<std::shared_ptr<const ProofLut>> first;
  for (int i = 0; i < 8; ++i) first.push_back(proof_lut(*engine, setups[i]));
  // Asking again moves nothing; all eight are still cached.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(proof_lut(*engine, setups[i]).get(), first[i].get());
  EXPECT_EQ(proof_lut(*engine, setups[0]).get(), first[0].get());
  // Setup 0 was asked for last, so a cache ordered by use would have dropped setup 1 instead.
  proof_lut(*engine, setups[8]);  // evicts the first built
  EXPECT_NE(proof_lut(*engine, setups[0]).get(), first[0].get());
  // Setup 2 is checked because rebuilding setup 0 just now pushed out setup 1.
  EXPECT_EQ(proof_lut(*engine, setups[2]).get(), first[2].get());

  // Loading a profile empties the cache.
  auto held = proof_lut(*engine, setups[3]);
  ASSERT_TRUE(register_color_profile(testing::described_rgb_profile("Proof Cache Reset")));
  // The old table is still held, so the new one cannot share its address.
  EXPECT_NE(proof_lut(*engine, setups[3]).get(), held.get());
}

TEST(ProofLookup, SharedAcrossThreads) {
  // The explicit name is required: under its embedded name this profile clashes with a built-in
  // one and is refused.
  auto loaded = register_color_profile(build_generic_cmyk_profile(), "Threaded Press");
  ASSERT_TRUE(loaded);
  auto engine = get_color_engine();
  auto setup = setup_for({ProofTarget::Cmyk{"Threaded Press"}});
  setup.intent = RenderingIntent::Perceptual;
  std::vector<std::thread> threads;
  // Raw pointers are only compared, never followed. The cache keeps the table alive after a thread
  // drops its own reference.
  std::vector<const ProofLut*> seen(6);
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&, t] {
      auto lut = proof_lut(*engine, setup);
      seen[t] = lut.get();
      for (int i = 0; i < 2000; ++i) (void)apply_proof_lut(*lut, {i / 2000.0f, 0.5f, 0.2f});
    });
  for (auto& th : threads) th.join();
  for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

}  // namespace
}  // namespace qw::color
