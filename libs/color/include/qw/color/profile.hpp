#pragma once
// ICC profiles: records made from ICC bytes or from the built-in RGB spaces,
// their lazily built transforms to and from sRGB, and the process-wide
// registry of loaded profiles.
//
// ICC bytes are outside input: the size of the profile, of colour lookup
// tables and of tone curves is checked before the bytes reach the ICC
// library.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/color/errors.hpp"
#include "qw/color/formulas.hpp"
#include "qw/color/settings.hpp"

namespace qw::color {

enum class ProfileSpace : std::uint8_t { Rgb = 0, Cmyk = 1, Gray = 2 };

// "Rgb", "Cmyk", "Gray".
std::string_view profile_space_name(ProfileSpace space);
// 3, 4 and 1.
int profile_channels(ProfileSpace space);

inline constexpr std::size_t kMaxProfileBytes = 10'485'760;
inline constexpr std::uint64_t kMaxLookupTableEntries = 10'000'000;
inline constexpr std::uint64_t kMaxToneCurveEntries = 40'000;

// A parsed profile with its partner sRGB profile and eight transforms (one
// per intent and direction), each built on first use by whichever thread
// needs it and then shared; transforms are safe to run from any thread.
class ProfileRecord {
 public:
  struct Impl;
  ProfileRecord(std::unique_ptr<Impl> impl, std::string name, ProfileSpace space);
  ~ProfileRecord();
  ProfileRecord(const ProfileRecord&) = delete;
  ProfileRecord& operator=(const ProfileRecord&) = delete;

  const std::string& name() const { return name_; }
  ProfileSpace space() const { return space_; }
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
  std::string name_;
  ProfileSpace space_;
};

using ProfileRef = std::shared_ptr<const ProfileRecord>;

// Up to four channel values of a profile's space.
struct ProfileValues {
  std::array<float, 4> v{};
  int count = 0;
  bool operator==(const ProfileValues&) const = default;
};

struct ProfileInfo {
  std::string name;
  bool builtin = false;
  ProfileSpace space = ProfileSpace::Rgb;
  bool operator==(const ProfileInfo&) const = default;
};

// One entry of a multi-localised text.
struct LocalizedText {
  std::string language;  // "en"
  std::string country;   // "US"
  std::string text;
  bool operator==(const LocalizedText&) const = default;
};

// Parses ICC bytes into a record named `name`, or by the profile's
// description, or "Untitled {Rgb|Cmyk|Gray} profile".
ColorResult<ProfileRef> parse_icc_profile(std::span<const std::uint8_t> bytes,
                                          std::optional<std::string> name = std::nullopt);

// Parses and adds a profile to the registry, replacing one of the same name.
ColorResult<ProfileInfo> register_color_profile(std::span<const std::uint8_t> bytes,
                                                std::optional<std::string> name = std::nullopt);

// The registered profile of exactly that name.
ProfileRef find_registered_profile(std::string_view name);
// The registered profiles in registry order.
std::vector<ProfileRef> registered_profiles();

bool profile_has_srgb_transforms(const ProfileRecord& record);

// A fresh record of one of the four built-in RGB spaces, or nothing.
ProfileRef builtin_rgb_profile(std::string_view name);
// The process-wide shared record of a built-in RGB space (built once).
ProfileRef cached_builtin_rgb_profile(std::string_view name);

bool is_reserved_profile_name(std::string_view name);

// Converts values of the record's space (missing values taken as 0) to
// display RGB, clamped to 0..1; nothing when the transform is missing or
// fails.
std::optional<Rgb> transform_to_srgb(const ProfileRecord& record, RenderingIntent intent,
                                     std::span<const float> values);
std::optional<ProfileValues> transform_from_srgb(const ProfileRecord& record,
                                                 RenderingIntent intent, Rgb rgb);

std::vector<LocalizedText> localized_profile_text(std::string_view text);

}  // namespace qw::color
