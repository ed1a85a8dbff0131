/*
 * Checks the generic CMYK profile at three levels: its raw bytes, its stability between two
 * encodings, and its behaviour when read back. The byte tests use small big-endian readers to walk
 * the tag table and reach into the lookup tables. The last test opens the profile with Little CMS,
 * compares its conversions with the press model that the tables came from, and finally passes the
 * same bytes to the library's own loader.
 */
#include "qw/color/icc_profile.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstring>

#include "qw/color/profile.hpp"

namespace qw::color {
namespace {

// ICC numbers are big-endian. Each byte is widened before the shift, since a byte promoted to int
// could overflow when moved up by 24 bits. There is no bounds check, so four bytes must exist at
// the position.
std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
         (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
}
std::uint16_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// The offset counts from the start of the profile, so it indexes the byte vector directly.
struct TagEntry {
  std::string sig;
  std::uint32_t offset, size;
};

// The tag count follows the 128-byte header, and 12-byte entries start at 132, so the second one
// is at 144.
std::vector<TagEntry> tags(const std::vector<std::uint8_t>& b) {
  std::vector<TagEntry> out;
  for (std::uint32_t i = 0; i < be32(b, 128); ++i) {
    std::size_t at = 132 + 12 * i;
    out.push_back(
        {std::string(reinterpret_cast<const char*>(&b[at]), 4), be32(b, at + 4), be32(b, at + 8)});
  }
  return out;
}

TEST(GenericCmykProfile, HeaderAndTags) {
  const auto& bytes = build_generic_cmyk_profile();
  ASSERT_GT(bytes.size(), 128u);
  // Both calls must return the same object, not just equal bytes.
  EXPECT_EQ(&bytes, &build_generic_cmyk_profile());
  EXPECT_EQ(be32(bytes, 0), bytes.size());
  EXPECT_EQ(bytes[8], 4);
  // 64 is 0x40, whose high half is the minor version; with the 4 before it this gives 4.4.
  EXPECT_EQ(bytes[9], 64);
  // Reads three adjacent four-byte fields at once: device class, colour space and connection
  // space. The trailing blank belongs to "Lab ".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[12]), 12), "prtrCMYKLab ");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[36]), 4), "acsp");
  EXPECT_EQ(be32(bytes, 64), 1u);
  // Fixed point with 16 fraction bits: 0xF6D6 is 63190, and 63190 / 65536 is about 0.9642.
  EXPECT_EQ(be32(bytes, 68), 0x0000F6D6u);  // 0.9642
  EXPECT_EQ(be32(bytes, 72), 0x00010000u);
  EXPECT_EQ(be32(bytes, 76), 0x0000D32Du);  // 0.8249

  auto t = tags(bytes);
  std::vector<std::string> names;
  for (const auto& e : t) names.push_back(e.sig);
  EXPECT_EQ(names, (std::vector<std::string>{"wtpt", "A2B0", "A2B1", "A2B2", "B2A0", "B2A1", "B2A2",
                                             "desc"}));
  // Compares contents, so the tags may share one block of data or hold separate copies.
  auto same_bytes = [&](const TagEntry& a, const TagEntry& b) {
    return a.size == b.size && std::memcmp(&bytes[a.offset], &bytes[b.offset], a.size) == 0;
  };
  EXPECT_TRUE(same_bytes(t[1], t[2]) && same_bytes(t[1], t[3]));
  EXPECT_TRUE(same_bytes(t[4], t[5]) && same_bytes(t[4], t[6]));

  // A2B grid point (0, 0, 0, 0) is unprinted paper: L* 100, a* 0, b* 0.
  std::size_t a2b = t[1].offset;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[a2b]), 4), "mft2");
  // The table has 52 bytes of header, then 4 input curves of 2 entries at 2 bytes, so the grid
  // starts 68 bytes in.
  std::size_t grid = a2b + 52 + 4 * 2 * 2;
  // In this 16-bit Lab encoding 65280 (0xFF00) is L* 100, and 32768 (0x8000) is zero for a* and
  // b*.
  EXPECT_EQ(be16(bytes, grid), 65280);
  EXPECT_EQ(be16(bytes, grid + 2), 32768);
  EXPECT_EQ(be16(bytes, grid + 4), 32768);

  // No B2A entry puts more than 300 % ink down.
  std::size_t b2a_grid = t[4].offset + 52 + 3 * 2 * 2;
  for (std::size_t n = 0; n < 17 * 17 * 17; ++n) {
    std::size_t at = b2a_grid + 8 * n;
    unsigned sum =
        be16(bytes, at) + be16(bytes, at + 2) + be16(bytes, at + 4) + be16(bytes, at + 6);
    // 65535 is 100 % of one ink, so three times that is the limit; the extra 4 leaves one unit of
    // rounding for each of the four inks.
    ASSERT_LE(sum, 3u * 65535u + 4u) << "entry " << n;
  }
}

TEST(GenericCmykProfile, OnlyTheDateDiffers) {
  std::tm a{}, b{};
  // tm_year counts from 1900 and tm_mon from 0, so this is 2 January 2026.
  a.tm_year = 126, a.tm_mon = 0, a.tm_mday = 2;
  b.tm_year = 127, b.tm_mon = 5, b.tm_mday = 7, b.tm_hour = 13;
  auto pa = encode_press_icc_profile(*make_generic_press_model(), a);
  auto pb = encode_press_icc_profile(*make_generic_press_model(), b);
  // Must hold before the comparisons below, which take their length from the first profile alone.
  ASSERT_EQ(pa.size(), pb.size());
  // Only the creation date (bytes 24 to 35) differs.
  ASSERT_GE(pa.size(), 36u);
  EXPECT_TRUE(std::equal(pa.begin(), pa.begin() + 24, pb.begin()));
  EXPECT_TRUE(std::equal(pa.begin() + 36, pa.end(), pb.begin() + 36));
  // The date is six 16-bit numbers from year to second, which puts the hour at byte 30.
  EXPECT_EQ(be16(pa, 24), 2026);
  EXPECT_EQ(be16(pb, 30), 13);
}

// The ICC library reads the profile back and maps paper and black as the
// press model does.
TEST(GenericCmykProfile, ReadBackByTheIccLibrary) {
  const auto& bytes = build_generic_cmyk_profile();
  cmsHPROFILE cmyk =
      cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmsGetColorSpace(cmyk), cmsSigCmykData);
  EXPECT_EQ(cmsGetPCS(cmyk), cmsSigLabData);
  EXPECT_EQ(cmsGetDeviceClass(cmyk), cmsSigOutputClass);
  EXPECT_NEAR(cmsGetProfileVersion(cmyk), 4.4, 1e-9);
  char desc[128] = {};
  cmsGetProfileInfoASCII(cmyk, cmsInfoDescription, "en", "US", desc, sizeof desc);
  EXPECT_STREQ(desc, "Omvex Rodove Generic CMYK (SWOP-like)");

  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM to_lab = cmsCreateTransform(cmyk, TYPE_CMYK_FLT, lab, TYPE_Lab_DBL,
                                            INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  cmsHTRANSFORM to_cmyk = cmsCreateTransform(lab, TYPE_Lab_DBL, cmyk, TYPE_CMYK_FLT,
                                             INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  ASSERT_TRUE(to_lab);
  ASSERT_TRUE(to_cmyk);
  const auto& model = *make_generic_press_model();
  const Cmyk grid_points[] = {{0, 0, 0, 0},
                              {0, 0, 0, 1},
                              {1, 0, 0, 0},
                              {0, 1, 1, 0},
                              {0.5f, 0.25f, 0.75f, 0.125f},
                              {2.0f / 3, 2.0f / 3, 2.0f / 3, 1}};
  for (const auto& p : grid_points) {
    // Little CMS takes floating-point CMYK as percentages, while Cmyk holds fractions from 0 to 1.
    float in[4] = {p.c * 100, p.m * 100, p.y * 100, p.k * 100};
    cmsCIELab got;
    cmsDoTransform(to_lab, in, &got, 1);
    Lab want = press_cmyk_to_lab(model, p);
    // Between grid points the table interpolates; at them only 16-bit rounding.
    float tol = (p.c == 2.0f / 3) ? 1.5f : 0.02f;
    EXPECT_NEAR(got.L, want.l, tol) << p.c << " " << p.m << " " << p.y << " " << p.k;
    EXPECT_NEAR(got.a, want.a, tol);
    EXPECT_NEAR(got.b, want.b, tol);
  }
  cmsCIELab white{100, 0, 0};
  float out[4];
  cmsDoTransform(to_cmyk, &white, out, 1);
  // L* 100 lies between the top two grid rows (94.1 and 100.4), so a trace
  // of the row below shows through the interpolation.
  for (float v : out) EXPECT_NEAR(v, 0.0f, 1.0f);
  cmsCIELab black{0, 0, 0};
  cmsDoTransform(to_cmyk, &black, out, 1);
  EXPECT_GT(out[3], 90.0f);
  // The ink limit is 300 %; the extra half allows for interpolation and rounding.
  EXPECT_LE(out[0] + out[1] + out[2] + out[3], 300.5f);

  cmsDeleteTransform(to_lab);
  cmsDeleteTransform(to_cmyk);
  cmsCloseProfile(lab);
  cmsCloseProfile(cmyk);

  // Our own loader takes it too, under its description.
  auto record = parse_icc_profile(bytes);
  ASSERT_TRUE(record);
  EXPECT_EQ((*record)->name(), "Omvex Rodove Generic CMYK (SWOP-like)");
  EXPECT_EQ((*record)->space(), ProfileSpace::Cmyk);
  EXPECT_TRUE(profile_has_srgb_transforms(**record));
}

}  // namespace
}  // namespace qw::color
