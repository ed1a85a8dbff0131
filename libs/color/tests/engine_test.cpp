/*
 * Exercises the colour engine that the whole process shares: parsing intents, installing settings,
 * listing profiles and reading the engine while it is being replaced. install_color_settings
 * either puts a new engine in force or returns an error, and the getters then show which settings
 * apply. That state outlives a single test, so the fixture restores the defaults afterwards.
 * Registered profiles are not taken out again, so the list test measures against the registry's
 * current size.
 */
#include "qw/color/engine.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "icc_fixtures.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/icc_profile.hpp"

namespace qw::color {
namespace {

// Every test leaves the default settings installed.
class ColorEngineTest : public ::testing::Test {
 protected:
  // Runs even when a test body stops at a failed ASSERT, so one test's Display P3 cannot become
  // the starting point of DefaultsAndLegacyName, which expects the defaults before it installs
  // anything.
  void TearDown() override { ASSERT_TRUE(install_color_settings(ColorSettings{})); }
};

ColorSettings settings(std::string rgb, std::string cmyk) {
  ColorSettings s;
  s.rgb = std::move(rgb);
  s.cmyk = std::move(cmyk);
  return s;
}

TEST(RenderingIntents, Parse) {
  struct Row {
    const char* text;
    std::optional<RenderingIntent> expected;
  };
  // Case, spaces, hyphens and underscores do not matter, and "relative" and "absolute" work as
  // short forms. "colorimetric" fits two intents and is refused, and "rel" shows that an arbitrary
  // prefix is not enough.
  const Row rows[] = {
      {"Relative Colorimetric", RenderingIntent::RelativeColorimetric},
      {"relative-colorimetric", RenderingIntent::RelativeColorimetric},
      {"relative_colorimetric", RenderingIntent::RelativeColorimetric},
      {"RELATIVECOLORIMETRIC", RenderingIntent::RelativeColorimetric},
      {"relative", RenderingIntent::RelativeColorimetric},
      {" absolute ", RenderingIntent::AbsoluteColorimetric},
      {"AbsoluteColorimetric", RenderingIntent::AbsoluteColorimetric},
      {"perceptual", RenderingIntent::Perceptual},
      {"Saturation", RenderingIntent::Saturation},
      {"colorimetric", std::nullopt},
      {"rel", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(parse_rendering_intent(row.text), row.expected) << row.text;
  EXPECT_EQ(rendering_intent_name(RenderingIntent::AbsoluteColorimetric), "absoluteColorimetric");
}

TEST_F(ColorEngineTest, DefaultsAndLegacyName) {
  EXPECT_EQ(get_color_settings(), ColorSettings{});
  EXPECT_EQ(ColorSettings{}.cmyk, "Omvex Rodove Generic CMYK (SWOP-like)");
  // The older CMYK name is accepted but stored under the current one, so the settings read back
  // differ from those passed in.
  ASSERT_TRUE(install_color_settings(
      settings("sRGB IEC61966-2.1", "Quirewright Generic CMYK (SWOP-like)")));
  EXPECT_EQ(get_color_settings().cmyk, "Omvex Rodove Generic CMYK (SWOP-like)");
  EXPECT_TRUE(std::holds_alternative<CmykEngine::Generic>(get_color_engine()->cmyk.value));
  // Comparing pointers proves that the engine shares the one generic model and holds no copy of
  // it.
  EXPECT_EQ(std::get<CmykEngine::Generic>(get_color_engine()->cmyk.value).model.get(),
            make_generic_press_model().get());
}

TEST_F(ColorEngineTest, FailedInstallsChangeNothing) {
  // Differs from the defaults in RGB space, CMYK space and intent, so both a partial update and a
  // fall back to the defaults would show up below.
  ColorSettings good = settings("Display P3", "Device CMYK (uncalibrated)");
  good.intent = RenderingIntent::Perceptual;
  ASSERT_TRUE(install_color_settings(good));
  EXPECT_FALSE(rgb_is_srgb());
  EXPECT_TRUE(cmyk_is_device());

  auto cmyk_profile = register_color_profile(build_generic_cmyk_profile(), "Engine Test Press");
  ASSERT_TRUE(cmyk_profile);
  auto rgb_profile = register_color_profile(testing::described_rgb_profile("Engine Test RGB"));
  ASSERT_TRUE(rgb_profile);

  struct Row {
    ColorSettings settings;
    std::string message;
  };
  // A built-in name in the wrong slot counts as unknown, while a loaded profile of the wrong kind
  // is found and then refused as unsupported. The lower-case sRGB row shows that names must match
  // in case.
  const Row rows[] = {
      {settings("Device CMYK (uncalibrated)", "Device CMYK (uncalibrated)"),
       "unknown colour profile: Device CMYK (uncalibrated)"},
      {settings("sRGB IEC61966-2.1", "sRGB IEC61966-2.1"),
       "unknown colour profile: sRGB IEC61966-2.1"},
      {settings("srgb iec61966-2.1", "Device CMYK (uncalibrated)"),
       "unknown colour profile: srgb iec61966-2.1"},
      {settings("Engine Test Press", "Device CMYK (uncalibrated)"),
       "unsupported: Engine Test Press is not an RGB profile"},
      {settings("sRGB IEC61966-2.1", "Engine Test RGB"),
       "unsupported: Engine Test RGB is not a CMYK profile"},
  };
  for (const auto& row : rows) {
    auto r = install_color_settings(row.settings);
    ASSERT_FALSE(r) << row.message;
    EXPECT_EQ(format_color_error(r.error()), row.message);
    EXPECT_EQ(get_color_settings(), good);
    EXPECT_FALSE(rgb_is_srgb());
    EXPECT_TRUE(cmyk_is_device());
  }

  // Loaded profiles serve as working spaces.
  ASSERT_TRUE(install_color_settings(settings("Engine Test RGB", "Engine Test Press")));
  auto engine = get_color_engine();
  ASSERT_TRUE(engine->rgb_profile);
  EXPECT_EQ(engine->rgb_profile->name(), "Engine Test RGB");
  EXPECT_TRUE(std::holds_alternative<CmykEngine::Icc>(engine->cmyk.value));
}

TEST_F(ColorEngineTest, ProfileList) {
  auto list = list_color_profiles();
  const ProfileInfo builtins[] = {
      {"sRGB IEC61966-2.1", true, ProfileSpace::Rgb},
      {"Adobe RGB (1998) compatible", true, ProfileSpace::Rgb},
      {"Display P3", true, ProfileSpace::Rgb},
      {"ProPhoto RGB", true, ProfileSpace::Rgb},
      {"Omvex Rodove Generic CMYK (SWOP-like)", true, ProfileSpace::Cmyk},
      {"Device CMYK (uncalibrated)", true, ProfileSpace::Cmyk},
  };
  // Must stop the test on a mismatch, because the loop below indexes the first six entries.
  ASSERT_EQ(list.size(), 6 + registered_profiles().size());
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(list[i], builtins[i]);
}

TEST_F(ColorEngineTest, ReadersKeepTheirEngineAcrossInstalls) {
  // Taken before the first install, so it refers to an engine that the loop below replaces 100
  // times.
  auto held = get_color_engine();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      auto e = get_color_engine();
      (void)convert_color_with_engine(*e, Color::cmyk(0.2f, 0.3f, 0.4f, 0.1f));
    }
  });
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(install_color_settings(
        settings("Adobe RGB (1998) compatible", "Device CMYK (uncalibrated)")));
    ASSERT_TRUE(install_color_settings(ColorSettings{}));
  }
  // Has to come before join, since the reader loops until it sees the flag.
  stop = true;
  reader.join();
  EXPECT_EQ(held->settings, ColorSettings{});
}

}  // namespace
}  // namespace qw::color
