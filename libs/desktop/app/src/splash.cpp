/*
 * Shows a start-up splash that holds at full opacity, then fades out and finishes for good.
 * show_splash is called once a frame: it starts the clock on its first call, asks splash_opacity
 * how visible the splash is, paints it and lets a click or key end the hold early. The Splash
 * object carries all the state: the start time, an optional early end of the hold, and the
 * finished flag. attach_splash_artwork may add the drawn mark; without it a plain square with
 * letters is painted.
 */
#include "qw/desktop/app/splash.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>

#include <imgui_internal.h>

#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

constexpr std::chrono::duration<double> kHoldSeconds = kSplashHold;
constexpr std::chrono::duration<double> kFadeSeconds = kSplashFade;

// The huge maximum width and the zero wrap width keep the text on one line.
ImVec2 text_size(float size, const std::string& text) {
  return ImGui::GetFont()->CalcTextSizeA(size, std::numeric_limits<float>::max(), 0, text.c_str(),
                                         text.c_str() + text.size());
}

// Draws a text centred on a point; gives its rectangle.
MarkRect centred_text(ImDrawList* dl, ImVec2 centre, float size, ImU32 color, const std::string& text) {
  const ImVec2 s = text_size(size, text);
  const MarkRect r{ImVec2(centre.x - s.x / 2, centre.y - s.y / 2), ImVec2(centre.x + s.x / 2, centre.y + s.y / 2)};
  // Empty or fully transparent text is not drawn, yet its rectangle is still returned, because the
  // caller places other parts by it.
  if (!text.empty() && (color & IM_COL32_A_MASK))
    dl->AddText(ImGui::GetFont(), size, r.min, color, text.c_str(), text.c_str() + text.size());
  return r;
}

// Needs s.start to be set, as it is dereferenced whenever the hold was not cut; both callers check
// that or set it first.
SplashInstant hold_end_of(const Splash& s) {
  return s.hold_end ? *s.hold_end : *s.start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(kSplashHold);
}

bool any_key_pressed() {
  const ImGuiIO& io = ImGui::GetIO();
  // Repeats are ignored, so a key held down counts once. Typed characters are checked as well.
  for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); ++k)
    if (ImGui::IsKeyPressed(k, false)) return true;
  return !io.InputQueueCharacters.empty();
}

}  // namespace

// Unset, empty and "0" keep the splash; other values, even "false", switch it off.
bool splash_switched_off(const char* value) { return value && *value && std::strcmp(value, "0") != 0; }

Splash new_splash(SplashSettings settings, const char* no_splash_value) {
  Splash s;
  s.settings = std::move(settings);
  // Artwork passed in with the settings is discarded; it has to come through attach_splash_artwork
  // afterwards.
  s.settings.artwork.reset();
  s.finished = splash_switched_off(no_splash_value);
  return s;
}

Splash new_splash(SplashSettings settings) { return new_splash(std::move(settings), std::getenv("OM_NO_SPLASH")); }

void attach_splash_artwork(Splash& splash, bool still) {
  // The shapes are built once and owned by the closure through the shared pointer, so they live as
  // long as the artwork does.
  auto shapes = std::make_shared<const std::vector<MarkShape>>(build_brand_mark_shapes());
  splash.settings.artwork = std::make_shared<const SplashArtwork>(
      [shapes](ImDrawList* painter, const MarkTitleParams& params) {
        // The title takes the interface's text colour, dark or light.
        MarkStyle style;
        style.text = ImGui::GetColorU32(ImGuiCol_Text);
        const ImVec4 bg = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
        // Weighted brightness of the window background: white gives 1 and counts as light, black
        // gives 0 and counts as dark.
        style.dark = 0.2126f * bg.x + 0.7152f * bg.y + 0.0722f * bg.z < 0.5f;
        return paint_mark_with_title(painter, *shapes, params, style);
      });
  splash.settings.still = still;
}

// The first three colours change with the theme; the last two are the same in both sets.
SplashColors splash_colors(bool dark) {
  if (dark)
    return {IM_COL32(16, 20, 24, 255), IM_COL32(235, 235, 235, 255), IM_COL32(150, 150, 150, 255),
            IM_COL32(8, 145, 178, 255), IM_COL32(255, 255, 255, 255)};
  return {IM_COL32(244, 247, 249, 255), IM_COL32(25, 25, 25, 255), IM_COL32(95, 95, 95, 255),
          IM_COL32(8, 145, 178, 255), IM_COL32(255, 255, 255, 255)};
}

std::optional<float> splash_opacity(const Splash& s, SplashInstant now) {
  if (s.finished || !s.start) return std::nullopt;
  const SplashInstant end = hold_end_of(s);
  if (now < end) return 1.0f;
  // The share of the fade that has passed: a quarter of the way through, x is 0.25 and the opacity
  // 0.75. At 1 the result is nullopt, which show_splash takes as the end.
  const double x = std::chrono::duration<double>(now - end).count() / kFadeSeconds.count();
  if (x >= 1) return std::nullopt;
  return static_cast<float>(1 - x);
}

SplashPaint paint_splash(const Splash& splash, ImDrawList* dl, ImVec2 min, ImVec2 max, float a, bool dark,
                         double elapsed) {
  SplashPaint out;
  const SplashColors c = splash_colors(dark);
  auto fade = [a](ImU32 col) { return fade_color(col, a); };
  const SplashSettings& s = splash.settings;
  dl->AddRectFilled(min, max, fade(c.background));
  const float cx = (min.x + max.x) / 2, cy = (min.y + max.y) / 2, bottom = max.y;

  // Both the artwork pointer and the function it holds must be set, as calling an empty
  // std::function throws.
  if (s.artwork && *s.artwork) {
    MarkTitleParams params;
    params.title = s.product_name;
    params.min = min;
    params.max = max;
    params.elapsed = elapsed;
    params.duration = kHoldSeconds.count();
    params.opacity = a;
    params.still = s.still;
    out.title = (*s.artwork)(dl, params);
  } else {
    // A square of 96 units centred 70 above the middle: with cy = 200 it spans 82 to 178, and the
    // title is centred at 212.
    const ImVec2 sq_min(cx - 48, cy - 70 - 48), sq_max(cx + 48, cy - 70 + 48);
    dl->AddRectFilled(sq_min, sq_max, fade(c.accent), 22);
    centred_text(dl, ImVec2(cx, cy - 70), 46, fade(c.on_accent), "Om");
    out.title = centred_text(dl, ImVec2(cx, sq_max.y + 34), 34, fade(c.primary), s.product_name);
  }
  // The title's vertical middle anchors the pill, the tagline and the version, so they follow
  // whichever branch drew the title.
  const float m = (out.title.min.y + out.title.max.y) / 2;
  if (!s.release_stage.empty()) {
    const ImVec2 t = text_size(13, s.release_stage);
    // The text gets 8 units of padding at each side and 4 above and below, so text 30 wide makes a
    // pill 46 wide, 10 to the right of the title.
    const MarkRect pill{ImVec2(out.title.max.x + 10, m - 11), ImVec2(out.title.max.x + 10 + t.x + 16, m - 11 + t.y + 8)};
    dl->AddRectFilled(pill.min, pill.max, fade(c.accent), 11);
    dl->AddText(ImGui::GetFont(), 13, ImVec2(pill.min.x + 8, pill.min.y + 4), fade(c.on_accent),
                s.release_stage.c_str(), s.release_stage.c_str() + s.release_stage.size());
    out.pill = pill;
  }
  centred_text(dl, ImVec2(cx, m + 32), 16, fade(c.secondary), s.tagline);
  centred_text(dl, ImVec2(cx, m + 56), 13, fade(c.secondary), "Version " + s.version);
  centred_text(dl, ImVec2(cx, bottom - 46), 14, fade(c.primary), "Omvex Desktop");
  centred_text(dl, ImVec2(cx, bottom - 26), 12, fade(c.secondary), s.footnote);
  return out;
}

bool show_splash(Splash& splash, SplashInstant now, bool dark, const std::function<void()>& request_repaint) {
  if (splash.finished) return false;
  // The clock starts with the first frame shown, so slow work before it does not eat into the
  // hold.
  if (!splash.start) splash.start = now;
  const std::optional<float> a = splash_opacity(splash, now);
  if (!a) {
    splash.finished = true;
    return false;
  }
  // A window over the whole viewport claims the clicks; the drawing goes to
  // the foreground, above every window and popup of the interface.
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::SetNextWindowFocus();
  // Two style variables are pushed here and popped together after End; the counts must match.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  bool clicked = false;
  if (ImGui::Begin("om_splash", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoNav)) {
    // Named by the product it shows, pressed to let it go.
    clicked =
        uikit::invisible_button({.name = "om_splash_area"}, uikit::AccessibleName::shown(splash.settings.product_name),
                                "om_splash_area", ImVec2(std::max(vp->Size.x, 1.0f), std::max(vp->Size.y, 1.0f)));
    const double elapsed = std::chrono::duration<double>(now - *splash.start).count();
    paint_splash(splash, ImGui::GetForegroundDrawList(), vp->Pos, ImVec2(vp->Pos.x + vp->Size.x, vp->Pos.y + vp->Size.y),
                 *a, dark, elapsed);
  }
  // ImGui wants End after every Begin, even one that returned false.
  ImGui::End();
  ImGui::PopStyleVar(2);
  // Checked after painting, so this frame still has its old opacity and the fade shows from the
  // next one.
  if (clicked || any_key_pressed()) cut_splash_hold(splash, now);
  // The fade has to advance without any input, so each visible frame asks for another.
  if (request_repaint) request_repaint();
  return true;
}

void cut_splash_hold(Splash& splash, SplashInstant now) {
  // Only the first cut counts, so further clicks cannot restart the fade.
  if (!splash.start || splash.hold_end) return;
  // Once the hold has run out a cut is ignored; setting hold_end to a later moment would make a
  // half-faded splash jump back to full opacity.
  if (now < *splash.start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(kSplashHold))
    splash.hold_end = now;
}

}  // namespace qw::desktop
