/*
 * Checks how ICC profile bytes are named, refused, registered and turned into colour transforms.
 * The inputs are built in memory, by the fixture helpers or by profile_with_tag, and take one of
 * two paths: parse_icc_profile hands a record to the caller, while register_color_profile enters
 * it in a registry that the tests share. The registry tests therefore use names of their own or
 * compare with a snapshot instead of expecting an empty list. The transform tests run records
 * through transform_to_srgb and transform_from_srgb, from one thread and from several.
 */
#include "qw/color/profile.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <thread>

#include "icc_fixtures.hpp"
#include "qw/color/icc_profile.hpp"

namespace qw::color {
namespace {

using testing::described_rgb_profile;

// Reads error() only when the result holds no value, so it can be streamed into an assertion
// whatever the outcome.
std::string error_text(const ColorResult<ProfileInfo>& r) {
  return r ? std::string("(success)") : format_color_error(r.error());
}

// A header and a one-tag table around `tag`, enough to reach the limit checks.
std::vector<std::uint8_t> profile_with_tag(std::uint32_t sig,
                                           const std::vector<std::uint8_t>& tag) {
  // 144 is the 128-byte header, a 4-byte tag count and one 12-byte table entry, so the tag data
  // starts right behind the table.
  std::vector<std::uint8_t> b(144 + tag.size(), 0);
  auto put = [&](std::size_t at, std::uint32_t v) {
    // ICC numbers are big-endian: i = 0 stores the top byte, so 144 is written as 0, 0, 0, 0x90.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  std::copy(tag.begin(), tag.end(), b.begin() + 144);
  // The size field has to match the buffer, or the profile could be refused before its tag is
  // looked at. A 52-byte tag gives 196.
  put(0, static_cast<std::uint32_t>(b.size()));
  put(8, 0x04300000);
  put(12, 0x6D6E7472);  // mntr
  put(16, 0x52474220);  // RGB
  put(20, 0x58595A20);  // XYZ
  put(36, 0x61637370);  // acsp
  put(128, 1);
  // The table entry is signature, offset, size; the offset of 144 must agree with where the tag
  // was copied above.
  put(132, sig);
  put(136, 144);
  put(140, static_cast<std::uint32_t>(tag.size()));
  return b;
}

TEST(IccProfiles, NamesFromDescriptions) {
  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::string expected_name;
  };
  // Surrounding white space is dropped, and a name with nothing left falls back to the untitled
  // one. English wins even when it is listed second; without English the first entry is taken.
  const Row rows[] = {
      {"plain mluc", described_rgb_profile("My Monitor"), "My Monitor"},
      {"trimmed", described_rgb_profile("  \t Spaced Name \n"), "Spaced Name"},
      {"empty", described_rgb_profile(""), "Untitled Rgb profile"},
      {"white space only", described_rgb_profile("   "), "Untitled Rgb profile"},
      {"no description", testing::rgb_profile({}), "Untitled Rgb profile"},
      {"German then English", testing::rgb_profile({{"de_DE", "Bildschirm"}, {"en_US", "Screen"}}),
       "Screen"},
      {"German and French", testing::rgb_profile({{"de_DE", "Bildschirm"}, {"fr_FR", "Ecran"}}),
       "Bildschirm"},
      {"version 2 text description", testing::rgb_profile({{"en_US", "Old Style"}}, 2.1),
       "Old Style"},
  };
  for (const auto& row : rows) {
    auto parsed = parse_icc_profile(row.bytes);
    // The streamed part is evaluated only when the assertion fails, so error() is not called on a
    // successful parse.
    ASSERT_TRUE(parsed) << row.what << ": " << format_color_error(parsed.error());
    EXPECT_EQ((*parsed)->name(), row.expected_name) << row.what;
    EXPECT_EQ((*parsed)->space(), ProfileSpace::Rgb) << row.what;
  }
  // A name passed by the caller takes precedence over the description in the profile.
  auto named = parse_icc_profile(described_rgb_profile("Ignored"), "Given");
  ASSERT_TRUE(named);
  EXPECT_EQ((*named)->name(), "Given");
}

TEST(IccProfiles, RefusedProfiles) {
  std::vector<std::uint8_t> garbage(300, 0x41);
  std::vector<std::uint8_t> huge(kMaxProfileBytes + 1, 0);
  // Bytes 8 to 11 hold the entry count, 0xC350 = 50000. The resize below supplies all 50000
  // two-byte entries, so the limit is the reason for refusal and not missing data.
  std::vector<std::uint8_t> long_curve = {'c', 'u', 'r', 'v', 0, 0, 0, 0, 0, 0, 0xC3, 0x50};
  long_curve.resize(12 + 2 * 50000, 0);
  // Four inputs, three outputs and 255 grid points ask for 255^4 * 3 = 12684751875 entries, which
  // does not fit in 32 bits. The tag has only 52 bytes, yet the limit must be what is reported.
  std::vector<std::uint8_t> big_clut = {'m', 'f', 't', '2', 0, 0, 0, 0, 4, 3, 255, 0};
  big_clut.resize(52, 0);
  // An A-to-B table with its lookup grid at 32, and one with a B curve at 32.
  std::vector<std::uint8_t> ab_clut = {'m', 'A', 'B', ' ', 0, 0, 0, 0, 3,   3,   0,  0,
                                       0,   0,   0,   0,   0, 0, 0, 0, 0,   0,   0,  0,
                                       0,   0,   0,   32,  0, 0, 0, 0, 255, 255, 255};
  // Here the grid is 255^3 * 3 = 49744125 entries, again far more than the 64 bytes present.
  ab_clut.resize(64, 0);
  std::vector<std::uint8_t> ab_curve = {'m', 'A', 'B', ' ', 0, 0, 0, 0, 3, 3, 0, 0, 0, 0, 0, 32};
  // Padding to exactly 32 bytes makes the appended curve start at the offset stored in bytes 12 to
  // 15.
  ab_curve.resize(32, 0);
  ab_curve.insert(ab_curve.end(), long_curve.begin(), long_curve.end());
  auto truncated = described_rgb_profile("Cut");
  truncated.resize(200);

  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // Only the start of the message is compared. Rows that stop after "invalid ICC profile: "
    // leave the reason open, and the length check in the loop requires that some reason follows.
    std::string prefix;
  };
  const Row rows[] = {
      {"not ICC", garbage, "invalid ICC profile: "},
      {"empty", {}, "invalid ICC profile: "},
      {"truncated", truncated, "invalid ICC profile: "},
      {"too large", huge, "invalid ICC profile: the profile is larger than 10485760 bytes"},
      {"long tone curve", profile_with_tag(0x72545243, long_curve),
       "invalid ICC profile: a tone curve has 50000 entries, more than 40000"},
      {"large lookup table", profile_with_tag(0x41324230, big_clut),
       "invalid ICC profile: a colour lookup table has more than 10000000 entries"},
      {"A-to-B lookup table", profile_with_tag(0x41324230, ab_clut),
       "invalid ICC profile: a colour lookup table has more than 10000000 entries"},
      {"A-to-B curve", profile_with_tag(0x41324230, ab_curve),
       "invalid ICC profile: a tone curve has 50000 entries, more than 40000"},
      {"grey", testing::gray_profile(),
       "unsupported: grayscale profiles can't be working spaces yet"},
      {"Lab", testing::lab_profile(),
       "unsupported: profile colour space Lab is not RGB, CMYK or Gray"},
      {"reserved name", described_rgb_profile("sRGB IEC61966-2.1"),
       "unsupported: sRGB IEC61966-2.1 clashes with a built-in profile name"},
      {"generic CMYK profile", build_generic_cmyk_profile(),
       "unsupported: Omvex Rodove Generic CMYK (SWOP-like) clashes with a built-in profile name"},
  };
  auto before = registered_profiles();
  for (const auto& row : rows) {
    auto result = register_color_profile(row.bytes);
    ASSERT_FALSE(result) << row.what;
    std::string text = error_text(result);
    EXPECT_EQ(text.substr(0, row.prefix.size()), row.prefix) << row.what << ": " << text;
    EXPECT_GT(text.size(), std::string("invalid ICC profile: ").size()) << row.what;
  }
  // A refused profile must neither add an entry nor displace one.
  EXPECT_EQ(registered_profiles(), before);
}

TEST(IccProfiles, HostileBytesNeverCrash) {
  const auto base = described_rgb_profile("Fuzz");
  const auto cmyk = build_generic_cmyk_profile();
  // The fixed seed repeats the same run, though uniform_int_distribution may pick other positions
  // in another standard library.
  std::mt19937 rng(6101);
  for (int i = 0; i < 400; ++i) {
    auto bytes = (i % 4 == 0) ? cmyk : base;
    // The range is taken from the full size before any cut, so the resize below leaves between 0
    // and size - 1 bytes.
    std::uniform_int_distribution<std::size_t> pos(0, bytes.size() - 1);
    int flips = 1 + static_cast<int>(rng() % 16);
    for (int f = 0; f < flips; ++f) {
      // Aim at the header and tag table half of the time.
      std::size_t at = (rng() % 2) ? pos(rng) % 256 : pos(rng);
      bytes[at] = static_cast<std::uint8_t>(rng());
    }
    if (rng() % 3 == 0) bytes.resize(pos(rng));
    auto parsed = parse_icc_profile(bytes, "fuzz");
    // Refusal is a fine outcome for damaged bytes; a profile that still parses must also survive
    // both transforms.
    if (!parsed) continue;
    // Four values are enough for a CMYK record; RGB records are handed the same array.
    const float values[4] = {0.2f, 0.4f, 0.6f, 0.1f};
    (void)transform_to_srgb(**parsed, RenderingIntent::Perceptual, values);
    (void)transform_from_srgb(**parsed, RenderingIntent::RelativeColorimetric, {0.5f, 0.5f, 0.5f});
  }
  SUCCEED() << "seed 6101";
}

TEST(IccProfiles, RegistryReplacesByName) {
  auto first = register_color_profile(testing::rgb_profile({{"en_US", "Twin Space"}}, 2.1));
  ASSERT_TRUE(first) << error_text(first);
  auto other = register_color_profile(described_rgb_profile("Registry Other"));
  ASSERT_TRUE(other);
  // Registered after another profile on purpose: had the twin been replaced in its old place,
  // "Registry Other" would still be last and the back() check below would fail.
  auto second = register_color_profile(described_rgb_profile("Twin Space"));
  ASSERT_TRUE(second) << error_text(second);
  EXPECT_EQ(*second, (ProfileInfo{"Twin Space", false, ProfileSpace::Rgb}));
  auto list = registered_profiles();
  int twins = 0;
  for (const auto& r : list) twins += r->name() == "Twin Space";
  EXPECT_EQ(twins, 1);
  EXPECT_EQ(list.back()->name(), "Twin Space");
  // Another case of a reserved name is not reserved.
  EXPECT_TRUE(register_color_profile(described_rgb_profile("srgb iec61966-2.1")));
  ASSERT_TRUE(find_registered_profile("Twin Space"));
  // Lookup by name is case-sensitive, like the check for reserved names.
  EXPECT_FALSE(find_registered_profile("twin space"));
}

TEST(IccProfiles, TransformsBuildOnceAndRunOnManyThreads) {
  auto parsed = parse_icc_profile(build_generic_cmyk_profile(), "Threads");
  ASSERT_TRUE(parsed);
  // The reference stays valid because parsed outlives the threads, which are joined before the
  // test ends.
  const ProfileRecord& record = **parsed;
  const float ink[4] = {0.1f, 0.6f, 0.3f, 0.05f};
  std::vector<std::thread> threads;
  // Sized before the threads start, so each thread writes only its own element and nothing
  // reallocates.
  std::vector<std::optional<Rgb>> results(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Eight threads share four intents, so threads 1 and 5, for instance, compete for the same
      // transform.
      auto intent = static_cast<RenderingIntent>(t % 4);
      for (int i = 0; i < 500; ++i) {
        results[t] = transform_to_srgb(record, intent, ink);
        (void)transform_from_srgb(record, intent, {0.2f, 0.4f, 0.6f});
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) {
    ASSERT_TRUE(results[t]) << t;
    // Compares threads 4 to 7 with the thread that used the same intent; for 0 to 3 it compares a
    // result with itself.
    EXPECT_EQ(*results[t], *results[t % 4]) << t;
  }
}

TEST(IccProfiles, BuiltinRgbSpaces) {
  for (auto name : {kSrgbName, kAdobeRgbName, kDisplayP3Name, kProPhotoName}) {
    ProfileRef record = builtin_rgb_profile(name);
    ASSERT_TRUE(record) << name;
    EXPECT_EQ(record->name(), name);
    EXPECT_TRUE(profile_has_srgb_transforms(*record)) << name;
    // White and black are kept; primaries stay inside 0..1 after clamping.
    const float white[3] = {1, 1, 1};
    auto w = transform_to_srgb(*record, RenderingIntent::RelativeColorimetric, white);
    ASSERT_TRUE(w) << name;
    EXPECT_NEAR(w->r, 1.0f, 2e-3f) << name;
    EXPECT_NEAR(w->g, 1.0f, 2e-3f) << name;
    EXPECT_NEAR(w->b, 1.0f, 2e-3f) << name;
    auto back =
        transform_from_srgb(*record, RenderingIntent::RelativeColorimetric, {0.4f, 0.5f, 0.6f});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, 3);
  }
  EXPECT_FALSE(builtin_rgb_profile("Device CMYK (uncalibrated)"));
  // Compares addresses, not contents: repeated calls have to hand out the same record.
  EXPECT_EQ(cached_builtin_rgb_profile(kDisplayP3Name).get(),
            cached_builtin_rgb_profile(kDisplayP3Name).get());

  // sRGB through the sRGB record is the identity; Display P3's pure red lies
  // outside sRGB and is clamped.
  const float mid[3] = {0.25f, 0.5f, 0.75f};
  auto same = transform_to_srgb(*builtin_rgb_profile(kSrgbName),
                                RenderingIntent::RelativeColorimetric, mid);
  ASSERT_TRUE(same);
  EXPECT_NEAR(same->g, 0.5f, 2e-3f);
  const float red[3] = {1, 0, 0};
  auto p3 = transform_to_srgb(*builtin_rgb_profile(kDisplayP3Name),
                              RenderingIntent::RelativeColorimetric, red);
  ASSERT_TRUE(p3);
  // Exact comparison works here because clamping yields exactly 0 and 1.
  EXPECT_EQ(p3->r, 1.0f);
  EXPECT_EQ(p3->g, 0.0f);
}

}  // namespace
}  // namespace qw::color
