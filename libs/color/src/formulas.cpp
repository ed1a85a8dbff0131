/*
 * Holds colour arithmetic and small text parsers that share no mutable state. Display RGB is
 * linearised, taken by a matrix to D50 XYZ and from there to Lab; the way back inverts these steps
 * and clips to 0..1. A separate function measures the distance between two Lab colours. The
 * parsers return nullopt for text they do not recognise and ignore ASCII case.
 */
#include "qw/color/formulas.hpp"

#include <algorithm>
#include <cmath>

#include "text_util.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"

namespace qw::color {

// The straight part near black avoids the steep start of the power curve. Both functions switch at
// the same point: 0.04045 / 12.92 is about 0.0031308, the limit used by srgb_encode().
float srgb_decode(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float srgb_encode(float c) {
  return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(std::max(c, 0.0f), 0.41666666f) - 0.055f;
}

namespace {

// The linear branch gives 16/116 at t = 0, so black comes out as L = 116 * 16/116 - 16 = 0.
float lab_f(float t) { return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16.0f) / 116.0f; }

float snap01(float v) {
  if (v > 0.99999f) return 1.0f;
  if (v < 0.000001f) return 0.0f;
  return v;
}

}  // namespace

Lab display_rgb_to_lab(Rgb rgb) {
  float r = srgb_decode(rgb.r), g = srgb_decode(rgb.g), b = srgb_decode(rgb.b);
  // The rows add up to about 0.9642, 1 and 0.8252, the D50 white, so equal r, g and b give a and b
  // near 0.
  float x = 0.4360747f * r + 0.3850649f * g + 0.1430804f * b;
  float y = 0.2225045f * r + 0.7168786f * g + 0.0606169f * b;
  float z = 0.0139322f * r + 0.0971045f * g + 0.7141733f * b;
  float fx = lab_f(x / kD50.x), fy = lab_f(y / kD50.y), fz = lab_f(z / kD50.z);
  return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

Rgb xyz_to_display_rgb(Xyz xyz) {
  float r = 3.133856f * xyz.x - 1.6168667f * xyz.y - 0.4906146f * xyz.z;
  float g = -0.9787684f * xyz.x + 1.9161415f * xyz.y + 0.033454f * xyz.z;
  float b = 0.0719453f * xyz.x - 0.2289914f * xyz.y + 1.4052427f * xyz.z;
  // Clipping is done per channel on linear light, before encoding, so a colour outside the display
  // gamut may change hue as well as strength.
  auto channel = [](float v) { return snap01(srgb_encode(std::clamp(v, 0.0f, 1.0f))); };
  return {channel(r), channel(g), channel(b)};
}

Xyz lab_to_xyz(Lab lab) {
  float fy = (lab.l + 16.0f) / 116.0f;
  float fx = fy + lab.a / 500.0f;
  float fz = fy - lab.b / 200.0f;
  // Inverse of lab_f(). The y value below picks its branch from L directly instead: L = 50 gives
  // fy = 66/116, about 0.569, and y about 0.184.
  auto inv = [](float f) {
    float f3 = f * f * f;
    return f3 > kLabEpsilon ? f3 : (116.0f * f - 16.0f) / kLabKappa;
  };
  float y = lab.l > kLabKappaEpsilon ? fy * fy * fy : lab.l / kLabKappa;
  return {inv(fx) * kD50.x, y * kD50.y, inv(fz) * kD50.z};
}

Rgb lab_to_display_rgb(Lab lab) { return xyz_to_display_rgb(lab_to_xyz(lab)); }

// Computes the CIEDE2000 difference: lightness, chroma and hue differences are each divided by a
// weight that depends on the pair's mean, then combined with a blue-region correction. Equal
// colours give 0.
double delta_e_2000(Lab lab1, Lab lab2) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kPow25_7 = 6103515625.0;
  // Hues exactly opposite come out of atan2 a rounding error away from 180
  // degrees apart; they count as 180 apart.
  constexpr double kHueSlack = 1e-9;
  auto deg = [&](double rad) { return rad * 180.0 / kPi; };
  auto rad = [&](double d) { return d * kPi / 180.0; };

  double l1 = lab1.l, a1 = lab1.a, b1 = lab1.b;
  double l2 = lab2.l, a2 = lab2.a, b2 = lab2.b;
  double c1 = std::hypot(a1, b1), c2 = std::hypot(a2, b2);
  double c_mean = (c1 + c2) / 2.0;
  double c_mean7 = std::pow(c_mean, 7.0);
  // Stretches the a axis for weak colours: at zero chroma g is 0.5 and a grows by half, while at
  // high chroma g tends to 0.
  double g = 0.5 * (1.0 - std::sqrt(c_mean7 / (c_mean7 + kPow25_7)));
  double a1p = (1.0 + g) * a1, a2p = (1.0 + g) * a2;
  double c1p = std::hypot(a1p, b1), c2p = std::hypot(a2p, b2);
  auto hue = [&](double a, double b) {
    if (a == 0 && b == 0) return 0.0;
    double h = deg(std::atan2(b, a));
    return h < 0 ? h + 360.0 : h;
  };
  double h1p = hue(a1p, b1), h2p = hue(a2p, b2);

  double dl = l2 - l1;
  double dc = c2p - c1p;
  double dh = 0;
  // Takes the short way round the circle: hues 350 and 10 differ by -340, which becomes 20. If
  // either colour is grey it has no hue, and dh stays 0.
  if (c1p * c2p != 0) {
    dh = h2p - h1p;
    if (dh > 180.0 + kHueSlack)
      dh -= 360.0;
    else if (dh < -180.0 - kHueSlack)
      dh += 360.0;
  }
  // Turns the angle into a chord length, so that it can be combined with dl and dc.
  double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(rad(dh / 2.0));

  double l_mean = (l1 + l2) / 2.0;
  double cp_mean = (c1p + c2p) / 2.0;
  double hp_mean;
  // hue() returns 0 for a grey, so the sum is simply the other colour's hue.
  if (c1p * c2p == 0) {
    hp_mean = h1p + h2p;
  } else if (std::abs(h1p - h2p) <= 180.0 + kHueSlack) {
    hp_mean = (h1p + h2p) / 2.0;
  } else if (h1p + h2p < 360.0) {
    // The mean has to lie on the short arc: 300 and 20 add up to 320, so the result is 340, not
    // 160.
    hp_mean = (h1p + h2p + 360.0) / 2.0;
  } else {
    hp_mean = (h1p + h2p - 360.0) / 2.0;
  }

  double t = 1.0 - 0.17 * std::cos(rad(hp_mean - 30.0)) + 0.24 * std::cos(rad(2.0 * hp_mean)) +
             0.32 * std::cos(rad(3.0 * hp_mean + 6.0)) - 0.20 * std::cos(rad(4.0 * hp_mean - 63.0));
  double d_theta = 30.0 * std::exp(-std::pow((hp_mean - 275.0) / 25.0, 2.0));
  double cp_mean7 = std::pow(cp_mean, 7.0);
  double rc = 2.0 * std::sqrt(cp_mean7 / (cp_mean7 + kPow25_7));
  double l50 = (l_mean - 50.0) * (l_mean - 50.0);
  double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  double sc = 1.0 + 0.045 * cp_mean;
  double sh = 1.0 + 0.015 * cp_mean * t;
  // Couples chroma and hue differences, with its largest angle at a mean hue of 275 and little
  // effect far from it.
  double rt = -std::sin(rad(2.0 * d_theta)) * rc;

  double tl = dl / sl, tc = dc / sc, th = dH / sh;
  return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

std::optional<Color> parse_color_text(std::string_view text) {
  std::string_view t = utf8::trim_white_space(text);
  std::string lower = lower_ascii(t);
  if (lower == "red") return Color::rgb(1, 0, 0);
  if (lower == "green") return Color::rgb(0, 128.0f / 255.0f, 0);
  if (lower == "blue") return Color::rgb(0, 0, 1);
  if (lower == "black") return Color::rgb(0, 0, 0);
  if (lower == "white") return Color::rgb(1, 1, 1);

  // The '#' is optional. Three digits are doubled, so f80 gives 255, 136, 0; with eight digits the
  // last pair must be valid hex but does not enter the colour. Empty text passes the digit loop
  // and fails on length.
  if (!t.empty() && t.front() == '#') t.remove_prefix(1);
  for (char c : t)
    if (hex_digit_value(c) < 0) return std::nullopt;
  if (t.size() == 3) {
    auto ch = [&](std::size_t i) { return static_cast<float>(hex_digit_value(t[i]) * 17) / 255.0f; };
    return Color::rgb(ch(0), ch(1), ch(2));
  }
  if (t.size() == 6 || t.size() == 8) {
    auto ch = [&](std::size_t i) {
      return static_cast<float>(hex_digit_value(t[2 * i]) * 16 + hex_digit_value(t[2 * i + 1])) / 255.0f;
    };
    return Color::rgb(ch(0), ch(1), ch(2));
  }
  return std::nullopt;
}

// Makes names comparable whatever their spacing and case: "Color Burn", "color-burn" and
// "COLOR_BURN" all give "colorburn".
std::string normalize_name_key(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '_') continue;
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

namespace {

// The position in this table is the numeric BlendMode value, cast in both directions below, so the
// order must follow the enum.
constexpr std::array<std::string_view, 16> kBlendModeNames = {
    "Normal",      "Darken",     "Multiply",   "Color Burn", "Lighten",    "Screen",
    "Color Dodge", "Overlay",    "Soft Light", "Hard Light", "Difference", "Exclusion",
    "Hue",         "Saturation", "Color",      "Luminosity"};

}  // namespace

std::string_view blend_mode_display_name(BlendMode mode) {
  auto i = static_cast<std::size_t>(mode);
  return i < kBlendModeNames.size() ? kBlendModeNames[i] : std::string_view{};
}

std::optional<BlendMode> parse_blend_mode(std::string_view text) {
  std::string key = normalize_name_key(text);
  for (std::size_t i = 0; i < kBlendModeNames.size(); ++i)
    if (normalize_name_key(kBlendModeNames[i]) == key) return static_cast<BlendMode>(i);
  return std::nullopt;
}

}  // namespace qw::color
