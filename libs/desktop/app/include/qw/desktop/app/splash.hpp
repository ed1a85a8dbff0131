#pragma once
// The start-up splash: drawn over the program's window, above the
// interface, for its first moments: fully shown for 1.4 s, then faded out
// over 0.35 s; a click or a key cuts the first phase short. OM_NO_SPLASH
// switches it off. Time comes from the caller's monotonic clock.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <imgui.h>

#include "qw/desktop/shell/brand_mark.hpp"

namespace qw::desktop {

// Draws the mark and the title; gives the rectangle the title took.
using SplashArtwork = std::function<MarkRect(ImDrawList*, const MarkTitleParams&)>;

struct SplashSettings {
  std::string product_name;
  std::string version;
  std::string release_stage;  // empty: no pill
  std::string tagline;
  std::string footnote;
  std::shared_ptr<const SplashArtwork> artwork;
  bool still = false;
};

using SplashInstant = std::chrono::steady_clock::time_point;
inline constexpr std::chrono::milliseconds kSplashHold{1400};
inline constexpr std::chrono::milliseconds kSplashFade{350};

struct Splash {
  SplashSettings settings;
  std::optional<SplashInstant> start;
  std::optional<SplashInstant> hold_end;  // set when a click or key ended the first phase
  bool finished = false;
};

// Whether a value of OM_NO_SPLASH switches the splash off: any set value
// but "" and "0" (compared as bytes, so "00" and "no" count).
bool splash_switched_off(const char* value);
// An unstarted splash; finished at once when OM_NO_SPLASH switches it off.
Splash new_splash(SplashSettings settings);
Splash new_splash(SplashSettings settings, const char* no_splash_value);
// The maker's mark and the title as the splash's artwork.
void attach_splash_artwork(Splash& splash, bool still);

// The splash's colours for the theme's brightness.
struct SplashColors {
  ImU32 background, primary, secondary, accent, on_accent;
};
SplashColors splash_colors(bool dark);

// What one frame of the splash drew.
struct SplashPaint {
  bool clicked = false;
  MarkRect title;
  std::optional<MarkRect> pill;
};
// One frame at opacity `a` into the rectangle (the whole window).
SplashPaint paint_splash(const Splash& splash, ImDrawList* painter, ImVec2 min, ImVec2 max, float a, bool dark,
                         double elapsed);

// Once a frame while not finished: times the phases, draws the splash in
// the foreground over the whole window, takes a click or key as the end of
// the first phase, and asks for the next frame. Gives whether it still
// shows.
bool show_splash(Splash& splash, SplashInstant now, bool dark, const std::function<void()>& request_repaint);

// Ends the first phase at `now`, as a click or key does: the fade starts
// at once. Nothing once the first phase is over, or before the splash
// started.
void cut_splash_hold(Splash& splash, SplashInstant now);

// The opacity the splash has at `now` (none once it is over).
std::optional<float> splash_opacity(const Splash& splash, SplashInstant now);

}  // namespace qw::desktop
