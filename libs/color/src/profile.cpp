/*
 * ICC profiles, read from bytes or generated for the built-in RGB spaces, become shared records
 * that convert single colours to and from sRGB. Each record owns a library context, its profile
 * and a partner sRGB profile, and builds a transform the first time an intent and direction are
 * asked for. Bytes pass the size limits before the library opens them, and both sources then meet
 * in one function that settles the colour space and name. Registered records sit in a process-wide
 * list with unique names behind a reader-writer lock, apart from the cache of built-in spaces.
 * Callers see channel values in 0..1, whatever range the library uses.
 */
#include "qw/color/profile.hpp"

#include <fmt/format.h>
#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>

#include "icc_scan.hpp"
#include "proof_cache.hpp"
#include "qw/base/utf8.hpp"
#include "text_util.hpp"

namespace qw::color {

namespace {

// Collects the first error the ICC library reports in one context.
struct ErrorSink {
  // Guards first, which the error handler writes and parse_icc_profile reads.
  std::mutex mutex;
  std::string first;
};

// A plain callback, so it finds its sink through the context's user data. The sink must therefore
// outlive the context. Messages after the first are dropped.
void log_library_error(cmsContext ctx, cmsUInt32Number, const char* text) {
  auto* sink = static_cast<ErrorSink*>(cmsGetContextUserData(ctx));
  if (!sink) return;
  std::lock_guard lock(sink->mutex);
  if (sink->first.empty() && text) sink->first = text;
}

// The size is written by hand: raising it without adding a name would leave an empty entry and so
// reserve the empty name.
constexpr std::array<std::string_view, 7> kReservedNames = {
    kDisplayP3Name, kProPhotoName,          kSrgbName,        kDeviceCmykName,
    kAdobeRgbName,  kLegacyGenericCmykName, kGenericCmykName,
};

std::string library_space_name(cmsColorSpaceSignature sig) {
  switch (sig) {
    case cmsSigXYZData: return "Xyz";
    case cmsSigLabData: return "Lab";
    case cmsSigLuvData: return "Luv";
    case cmsSigYCbCrData: return "YCbCr";
    case cmsSigYxyData: return "Yxy";
    case cmsSigHsvData: return "Hsv";
    case cmsSigHlsData: return "Hls";
    case cmsSigCmyData: return "Cmy";
    default: break;
  }
  // Other spaces by their four signature characters.
  std::string name;
  // Reads the signature from its top byte down and drops spaces and unprintable bytes, so the name
  // can go into an error message. 0x32434C52 becomes "2CLR".
  for (int shift = 24; shift >= 0; shift -= 8) {
    char c = static_cast<char>((static_cast<std::uint32_t>(sig) >> shift) & 0xFF);
    if (c >= 0x21 && c <= 0x7E) name.push_back(c);
  }
  return name.empty() ? "unknown" : name;
}

// The channel count of each format has to agree with profile_channels, which decides how many
// values callers fill and read.
cmsUInt32Number pixel_format(ProfileSpace space) {
  switch (space) {
    case ProfileSpace::Rgb: return TYPE_RGB_FLT;
    case ProfileSpace::Cmyk: return TYPE_CMYK_FLT;
    case ProfileSpace::Gray: return TYPE_GRAY_FLT;
  }
  return TYPE_RGB_FLT;
}

// The ICC library takes float CMYK as 0..100; everything else as 0..1.
float library_scale(ProfileSpace space) { return space == ProfileSpace::Cmyk ? 100.0f : 1.0f; }

}  // namespace

// Owns every library handle of one record. The mutable parts are reached through a const record,
// so they carry their own synchronisation.
struct ProfileRecord::Impl {
  // Held by pointer so that its address, which the context stores, stays fixed. It is destroyed
  // after the destructor body has closed the context.
  std::unique_ptr<ErrorSink> sink = std::make_unique<ErrorSink>();
  cmsContext ctx = nullptr;
  cmsHPROFILE profile = nullptr;
  cmsHPROFILE srgb = nullptr;

  // Transforms by intent (0..3) and direction (0 to sRGB, 1 from sRGB).
  // state: 0 not built, 1 built, 2 missing. Built under build_mutex (the ICC
  // library reads a profile's tags lazily, so one profile is never used by
  // two builds at once); read afterwards without locking.
  struct Slot {
    // Set to 1 or 2 only after transform has been written, and not changed again.
    std::atomic<int> state{0};
    cmsHTRANSFORM transform = nullptr;
  };
  std::mutex build_mutex;
  std::array<Slot, 8> slots;

  Impl() {
    // If this fails ctx stays null; code that creates an Impl tests it before opening a profile.
    ctx = cmsCreateContext(nullptr, sink.get());
    cmsSetLogErrorHandlerTHR(ctx, log_library_error);
  }
  ~Impl() {
    // Transforms and profiles were allocated in the context, so they are released before it.
    for (auto& s : slots)
      if (s.transform) cmsDeleteTransform(s.transform);
    if (profile) cmsCloseProfile(profile);
    if (srgb) cmsCloseProfile(srgb);
    if (ctx) cmsDeleteContext(ctx);
  }

  // Returns the transform for one intent and direction, building it on first use, or null if the
  // library can't make it. The space must be the profile's own, as it fixes the pixel layout for
  // the life of the slot.
  cmsHTRANSFORM transform(RenderingIntent intent, bool from_srgb, ProfileSpace space) {
    // Relies on the intents being numbered 0 to 3: intent 3 from sRGB is slot 7. The same number
    // is passed to the library as the ICC intent code.
    Slot& slot = slots[static_cast<int>(intent) * 2 + (from_srgb ? 1 : 0)];
    // Pairs with the release store below: a thread that reads 1 also sees the finished transform
    // pointer.
    int state = slot.state.load(std::memory_order_acquire);
    if (state == 0) {
      std::lock_guard lock(build_mutex);
      // Another thread may have built the slot while this one waited. Relaxed order is enough
      // because the mutex already orders the two.
      state = slot.state.load(std::memory_order_relaxed);
      if (state == 0) {
        cmsUInt32Number own = pixel_format(space);
        auto code = static_cast<cmsUInt32Number>(intent);
        // The flag turns off the library's one-pixel cache, so a transform shared by many callers
        // keeps no previous colour.
        slot.transform = from_srgb ? cmsCreateTransformTHR(ctx, srgb, TYPE_RGB_FLT, profile, own,
                                                           code, cmsFLAGS_NOCACHE)
                                   : cmsCreateTransformTHR(ctx, profile, own, srgb, TYPE_RGB_FLT,
                                                           code, cmsFLAGS_NOCACHE);
        // A failure is remembered as 2, so later calls return null at once instead of trying
        // again.
        state = slot.transform ? 1 : 2;
        slot.state.store(state, std::memory_order_release);
      }
    }
    return state == 1 ? slot.transform : nullptr;
  }
};

ProfileRecord::ProfileRecord(std::unique_ptr<Impl> impl, std::string name, ProfileSpace space)
    : impl_(std::move(impl)), name_(std::move(name)), space_(space) {}

// Defined here because destroying the Impl needs its complete type.
ProfileRecord::~ProfileRecord() = default;

std::string_view profile_space_name(ProfileSpace space) {
  switch (space) {
    case ProfileSpace::Rgb: return "Rgb";
    case ProfileSpace::Cmyk: return "Cmyk";
    case ProfileSpace::Gray: return "Gray";
  }
  return "Rgb";
}

// Never more than 4, which is what the fixed input buffer of transform_to_srgb relies on.
int profile_channels(ProfileSpace space) {
  switch (space) {
    case ProfileSpace::Rgb: return 3;
    case ProfileSpace::Cmyk: return 4;
    case ProfileSpace::Gray: return 1;
  }
  return 3;
}

// An exact, case-sensitive match.
bool is_reserved_profile_name(std::string_view name) {
  for (auto reserved : kReservedNames)
    if (reserved == name) return true;
  return false;
}

namespace {

// A record from a profile opened in `impl`'s context: its space, its name
// (given, described or untitled) and the partner sRGB profile.
ColorResult<ProfileRef> make_profile_record(std::unique_ptr<ProfileRecord::Impl> impl,
                                            std::optional<std::string> name,
                                            std::optional<std::string> description) {
  ProfileSpace space;
  // The space comes from the profile header. On any error return below, impl goes out of scope and
  // frees the handles.
  cmsColorSpaceSignature sig = cmsGetColorSpace(impl->profile);
  if (sig == cmsSigRgbData)
    space = ProfileSpace::Rgb;
  else if (sig == cmsSigCmykData)
    space = ProfileSpace::Cmyk;
  else if (sig == cmsSigGrayData)
    space = ProfileSpace::Gray;
  else
    return color_error(
        ColorError::Kind::Unsupported,
        fmt::format("profile colour space {} is not RGB, CMYK or Gray", library_space_name(sig)));

  // A given name is used unchanged. A description is cleaned to valid UTF-8 and trimmed, and if
  // nothing remains the result is a name such as "Untitled Rgb profile".
  std::string final_name;
  if (name) {
    final_name = std::move(*name);
  } else {
    if (description)
      final_name = std::string(utf8::trim_white_space(detail::sanitize_utf8(*description)));
    if (final_name.empty())
      final_name = fmt::format("Untitled {} profile", profile_space_name(space));
  }

  // Made in the record's own context, so it shares the profile's error sink and lifetime.
  impl->srgb = cmsCreate_sRGBProfileTHR(impl->ctx);
  if (!impl->srgb)
    return color_error(ColorError::Kind::InvalidProfile, "cannot create the sRGB profile");
  return std::make_shared<const ProfileRecord>(std::move(impl), std::move(final_name), space);
}

}  // namespace

ColorResult<ProfileRef> parse_icc_profile(std::span<const std::uint8_t> bytes,
                                          std::optional<std::string> name) {
  // Outside input: limits are enforced before the ICC library sees the bytes.
  if (auto limit = detail::check_icc_limits(bytes))
    return color_error(ColorError::Kind::InvalidProfile, *limit);
  auto impl = std::make_unique<ProfileRecord::Impl>();
  if (!impl->ctx) return color_error(ColorError::Kind::InvalidProfile, "out of memory");
  // The library takes its own copy of the memory, so later lazy tag reads don't depend on the
  // caller's span.
  impl->profile =
      cmsOpenProfileFromMemTHR(impl->ctx, bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  if (!impl->profile) {
    std::string reason;
    {
      // The inner scope holds the lock only while the message is copied out.
      std::lock_guard lock(impl->sink->mutex);
      reason = impl->sink->first;
    }
    if (reason.empty()) reason = "corrupted or unreadable profile data";
    return color_error(ColorError::Kind::InvalidProfile, reason);
  }
  std::optional<std::string> description;
  // Decoded only when it will be used, since a given name takes precedence.
  if (!name) description = detail::icc_description(bytes);
  return make_profile_record(std::move(impl), std::move(name), std::move(description));
}

// ---- the registry of loaded profiles ----

namespace {

// The mutex guards the list, not the records, which are shared and stay usable after they leave
// it.
struct Registry {
  std::shared_mutex mutex;
  std::vector<ProfileRef> records;
};

Registry& registry() {
  // Created on first use, with thread-safe initialisation and no dependence on static order
  // between source files.
  static Registry r;
  return r;
}

// Under the caller's write lock.
void remove_registered_profile(std::vector<ProfileRef>& records, std::string_view name) {
  std::erase_if(records, [&](const ProfileRef& r) { return r->name() == name; });
}

}  // namespace

// Everything that can be refused is checked before the registry is touched, so a failed call
// leaves an earlier profile of the same name in place. Parsing and building transforms also happen
// outside the lock, where they don't hold up readers.
ColorResult<ProfileInfo> register_color_profile(std::span<const std::uint8_t> bytes,
                                                std::optional<std::string> name) {
  auto parsed = parse_icc_profile(bytes, std::move(name));
  if (!parsed) return std::unexpected(parsed.error());
  ProfileRef record = std::move(*parsed);
  if (record->space() == ProfileSpace::Gray)
    return color_error(ColorError::Kind::Unsupported,
                       "grayscale profiles can't be working spaces yet");
  // Tested after parsing because the name may have come from the profile's description.
  if (is_reserved_profile_name(record->name()))
    return color_error(ColorError::Kind::Unsupported,
                       fmt::format("{} clashes with a built-in profile name", record->name()));
  // The two transforms built by this test stay in the record for later use.
  if (!profile_has_srgb_transforms(*record))
    return color_error(ColorError::Kind::Unsupported,
                       fmt::format("{}: no usable transform to/from sRGB", record->name()));
  // Filled before the record is moved into the list.
  ProfileInfo info{record->name(), false, record->space()};
  {
    // The scope releases the lock before the proof cache is cleared. Clearing has to follow the
    // swap: done earlier, a table could be rebuilt from the old record and then stay.
    auto& reg = registry();
    std::unique_lock lock(reg.mutex);
    // The name belongs to the new record, so erasing the old one can't invalidate it during the
    // scan.
    remove_registered_profile(reg.records, record->name());
    reg.records.push_back(std::move(record));
  }
  // A cached proof table may have been built with the record just replaced.
  detail::clear_proof_cache();
  return info;
}

// Returns null for an unknown name. The shared reference keeps the record alive even if it is
// replaced straight after the lock is released.
ProfileRef find_registered_profile(std::string_view name) {
  auto& reg = registry();
  std::shared_lock lock(reg.mutex);
  for (const auto& r : reg.records)
    if (r->name() == name) return r;
  return nullptr;
}

// A snapshot in registration order. Registering a name again moves it to the end.
std::vector<ProfileRef> registered_profiles() {
  auto& reg = registry();
  std::shared_lock lock(reg.mutex);
  return reg.records;
}

// Tests relative colorimetric only, so another intent can still fail later and give an empty
// result. Both directions are built even if the first is missing.
bool profile_has_srgb_transforms(const ProfileRecord& record) {
  auto& impl = record.impl();
  bool to = impl.transform(RenderingIntent::RelativeColorimetric, false, record.space()) != nullptr;
  bool from =
      impl.transform(RenderingIntent::RelativeColorimetric, true, record.space()) != nullptr;
  return to && from;
}

// ---- built-in RGB spaces ----

namespace {

// Returns null for a name it doesn't know or when the library fails. The caller owns the profile.
cmsHPROFILE create_rgb_space(cmsContext ctx, std::string_view name) {
  if (name == kSrgbName) return cmsCreate_sRGBProfileTHR(ctx);

  cmsCIExyY white;
  cmsCIExyYTRIPLE primaries;
  cmsToneCurve* curve = nullptr;
  if (name == kDisplayP3Name) {
    // The D65 white point, in xyY.
    white = {0.3127, 0.3290, 1.0};
    primaries = {{0.680, 0.320, 1.0}, {0.265, 0.690, 1.0}, {0.150, 0.060, 1.0}};
    // The sRGB transfer function.
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    // Type 4 takes g, a, b, c, d: (aX + b)^g from d upwards and cX below. The pieces meet at
    // 0.04045, where both give about 0.0031.
    curve = cmsBuildParametricToneCurve(ctx, 4, params);
  } else if (name == kAdobeRgbName) {
    white = {0.3127, 0.3290, 1.0};
    primaries = {{0.64, 0.33, 1.0}, {0.21, 0.71, 1.0}, {0.15, 0.06, 1.0}};
    // 563/256 is 2.19921875, the exact form of the usual 2.2.
    curve = cmsBuildGamma(ctx, 563.0 / 256.0);
  } else if (name == kProPhotoName) {
    // This space has a D50 white, unlike the two above.
    white = {0.3457, 0.3585, 1.0};
    primaries = {{0.7347, 0.2653, 1.0}, {0.1596, 0.8404, 1.0}, {0.0366, 0.0001, 1.0}};
    // ROMM RGB: gamma 1.8 with a linear segment of slope 16 below 1/512.
    const cmsFloat64Number params[5] = {1.8, 1.0, 0.0, 1.0 / 16.0, 16.0 / 512.0};
    // The join is at an encoded 16/512 = 0.03125, where both the line and the 1.8 power give
    // 1/512.
    curve = cmsBuildParametricToneCurve(ctx, 4, params);
  } else {
    return nullptr;
  }
  if (!curve) return nullptr;
  // One curve serves all three channels, so it is freed once, after the profile has been made from
  // it, and also when that fails.
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE profile = cmsCreateRGBProfileTHR(ctx, &white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return profile;
}

// Must list the same names as the branches of create_rgb_space; one missing here would be turned
// away before it is tried.
bool is_builtin_rgb_name(std::string_view name) {
  return name == kDisplayP3Name || name == kProPhotoName || name == kSrgbName ||
         name == kAdobeRgbName;
}

}  // namespace

// Makes a new record with its own context on each call. Any failure, including an unknown name,
// gives null.
ProfileRef builtin_rgb_profile(std::string_view name) {
  if (!is_builtin_rgb_name(name)) return nullptr;
  auto impl = std::make_unique<ProfileRecord::Impl>();
  if (!impl->ctx) return nullptr;
  impl->profile = create_rgb_space(impl->ctx, name);
  if (!impl->profile) return nullptr;
  auto record = make_profile_record(std::move(impl), std::string(name), std::nullopt);
  return record ? *record : nullptr;
}

// The mutex is held while building, so two threads asking for the same space get one record.
// Failures are not stored and are tried again on the next call. Entries stay for the life of the
// process.
ProfileRef cached_builtin_rgb_profile(std::string_view name) {
  static std::mutex mutex;
  static std::vector<ProfileRef> cache;
  std::lock_guard lock(mutex);
  for (const auto& r : cache)
    if (r->name() == name) return r;
  ProfileRef made = builtin_rgb_profile(name);
  if (made) cache.push_back(made);
  return made;
}

// ---- transforms ----

std::optional<Rgb> transform_to_srgb(const ProfileRecord& record, RenderingIntent intent,
                                     std::span<const float> values) {
  cmsHTRANSFORM xf = record.impl().transform(intent, false, record.space());
  if (!xf) return std::nullopt;
  float scale = library_scale(record.space());
  // Missing channels stay 0 and extra ones are ignored. A CMYK value of 0.5 is passed on as 50.
  float in[4] = {0, 0, 0, 0};
  int channels = profile_channels(record.space());
  for (int i = 0; i < channels && i < static_cast<int>(values.size()); ++i)
    in[i] = values[i] * scale;
  float out[3] = {0, 0, 0};
  cmsDoTransform(xf, in, out, 1);
  // The finite test comes first: clamp would let NaN through and turn an infinity into a plausible
  // 0 or 1.
  for (float& v : out) {
    if (!std::isfinite(v)) return std::nullopt;
    v = std::clamp(v, 0.0f, 1.0f);
  }
  return Rgb{out[0], out[1], out[2]};
}

std::optional<ProfileValues> transform_from_srgb(const ProfileRecord& record,
                                                 RenderingIntent intent, Rgb rgb) {
  // The reverse of transform_to_srgb, using the separate slot for this direction.
  cmsHTRANSFORM xf = record.impl().transform(intent, true, record.space());
  if (!xf) return std::nullopt;
  float in[3] = {rgb.r, rgb.g, rgb.b};
  ProfileValues out;
  out.count = profile_channels(record.space());
  // Writes one float per channel of the profile, so out.v must have room for four.
  cmsDoTransform(xf, in, out.v.data(), 1);
  float scale = library_scale(record.space());
  for (int i = 0; i < out.count; ++i) {
    // Brings CMYK back to 0..1, so 50 becomes 0.5; other spaces are divided by 1.
    float v = out.v[i] / scale;
    if (!std::isfinite(v)) return std::nullopt;
    out.v[i] = std::clamp(v, 0.0f, 1.0f);
  }
  return out;
}

// Wraps the text as a single US English entry, whatever language it is in.
std::vector<LocalizedText> localized_profile_text(std::string_view text) {
  return {LocalizedText{"en", "US", std::string(text)}};
}

}  // namespace qw::color
