/*
 * Ink on paper is modelled by mixing the XYZ of eight solid overprint colours, with and without
 * black, and the way back from Lab to CMYK is found by running that forward model inside an
 * iterative least-squares solver. Lab values that come out of the forward model are relative to
 * the paper, so bare paper reads as L* 100. build_press_model has to fill the primary tables and
 * the paper white before it looks for the black point, because that search already prints trial
 * colours. Intent mapping works on Lab alone and draws on a hue and lightness table of reachable
 * chroma, which is built from the finished model on first use.
 */
#include "qw/color/press.hpp"

#include <algorithm>
#include <cmath>

namespace qw::color {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Folds atan2's -180..180 into 0..360: a = 0, b = -1 gives -90 and so 270. A tiny negative angle
// can round up to exactly 360.
float hue_degrees(float a, float b) {
  float h = std::fmod(std::atan2(b, a) * 57.29578f, 360.0f);
  if (h < 0) h += 360.0f;
  return h;
}

// Bins are 5 degrees wide, so hue 270 falls in bin 54. The negated test also catches NaN, which
// must not reach the integer cast, and the min catches a hue that rounded up to 360.
int hue_bin(float hue) {
  float v = hue / 5.0f;
  if (!(v >= 0)) return 0;
  return std::min(static_cast<int>(v), kGamutHueBins - 1);
}

// Cube root above the CIE threshold, a straight line below it. At t = 0 the line gives 16/116,
// which makes L* exactly 0.
float lab_h(float t) { return t > kLabEpsilon ? std::cbrt(t) : (kLabKappa * t + 16.0f) / 116.0f; }

// CIE Lab of an XYZ already relative to the D50 white.
Lab d50_xyz_to_lab(Xyz xyz) {
  // Y is not divided, which relies on the white having Y = 1.
  float hx = lab_h(xyz.x / kD50.x), hy = lab_h(xyz.y), hz = lab_h(xyz.z / kD50.z);
  return {116.0f * hy - 16.0f, 500.0f * (hx - hy), 200.0f * (hy - hz)};
}

// Squared, so thresholds compared with it are squared too: 0.0001 means a distance of 0.01.
float lab_sq_diff(Lab a, Lab b) {
  float dl = a.l - b.l, da = a.a - b.a, db = a.b - b.b;
  return dl * dl + da * da + db * db;
}

}  // namespace

PressModelParams generic_press_params() {
  PressModelParams p;
  p.name = std::string(kGenericCmykName);
  p.dot_gain = {0.20f, 0.20f, 0.20f, 0.22f};
  // The index is a bit mask: 1 is cyan, 2 magenta, 4 yellow. Entry 0 is bare paper and entry 3 is
  // cyan over magenta. press_cmyk_to_xyz depends on this order.
  p.primary_lab = {Lab{93, -0.5f, 2.5f}, Lab{55, -37, -50}, Lab{48, 74, -3}, Lab{24, 22, -46},
                   Lab{89, -5, 93},      Lab{50, -65, 27},  Lab{47, 68, 48}, Lab{24, 1, 0}};
  p.black_lab = {19, 0.5f, 0.5f};
  p.total_ink_limit = 3.0f;
  p.black_start = 0.1f;
  p.black_max = 0.95f;
  p.black_exponent = 1.25f;
  return p;
}

// Scales each component so that the paper lands on the D50 white. The paper's components must not
// be zero.
Xyz press_paper_relative(const PressModel& model, Xyz xyz) {
  return {xyz.x * kD50.x / model.paper_xyz.x, xyz.y * kD50.y / model.paper_xyz.y,
          xyz.z * kD50.z / model.paper_xyz.z};
}

Lab press_xyz_to_lab(const PressModel& model, Xyz xyz) {
  return d50_xyz_to_lab(press_paper_relative(model, xyz));
}

Xyz press_cmyk_to_xyz(const PressModel& model, Cmyk cmyk) {
  const auto& gain = model.params.dot_gain;
  auto effective = [&](float x, int ink) {
    x = clamp01(x);
    // Dot gain is zero at no ink and full ink and peaks at half: 0.5 with a gain of 0.20 prints as
    // 0.70.
    return clamp01(x + 4.0f * gain[ink] * x * (1.0f - x));
  };
  float c = effective(cmyk.c, 0), m = effective(cmyk.m, 1), y = effective(cmyk.y, 2),
        k = effective(cmyk.k, 3);
  Xyz sum{0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    // The share of the area covered by exactly this combination, taking the inks as overlapping
    // independently. Effective c = m = 0.5 with y = 0 gives 0.25 each to entries 0 to 3. The eight
    // shares sum to 1.
    float w = ((i & 1) ? c : 1.0f - c) * ((i & 2) ? m : 1.0f - m) * ((i & 4) ? y : 1.0f - y);
    if (w == 0.0f) continue;
    const Xyz& p = model.primary_xyz[i];
    const Xyz& pk = model.primary_black_xyz[i];
    // Black blends each primary towards its own overprint with solid black, not towards one common
    // black.
    sum.x += w * ((1.0f - k) * p.x + k * pk.x);
    sum.y += w * ((1.0f - k) * p.y + k * pk.y);
    sum.z += w * ((1.0f - k) * p.z + k * pk.z);
  }
  return sum;
}

Lab press_cmyk_to_lab(const PressModel& model, Cmyk cmyk) {
  return press_xyz_to_lab(model, press_cmyk_to_xyz(model, cmyk));
}

PressModel build_press_model(const PressModelParams& params) {
  PressModel model;
  model.params = params;
  for (int i = 0; i < 8; ++i) model.primary_xyz[i] = lab_to_xyz(params.primary_lab[i]);
  model.paper_xyz = model.primary_xyz[0];

  Xyz black = lab_to_xyz(params.black_lab);
  // Estimates one XYZ component of an ink under solid black by adding densities on a curve that
  // saturates. The factor dk / sk makes bare paper (di = 0) come out as the black itself. With dk
  // = 1.5 and di = 1, u is about 2.03 rather than 2.5.
  auto over_black = [](float vi, float vp, float vk) {
    // The floors keep the logarithms finite and the division by sk defined when black is no darker
    // than the paper.
    float rk = std::max(vk / vp, 0.000001f);
    float dk = -std::log10(rk);
    float sk = std::max(2.0f * (1.0f - std::exp(-dk / 2.0f)), 0.000001f);
    float ri = std::max(vi / vp, 0.000001f);
    float di = -std::log10(ri);
    float u = 2.0f * (1.0f - std::exp(-(di + dk) / 2.0f)) * dk / sk;
    // The overprint is never lighter than the ink alone.
    float d = std::max(u, di);
    return vp * std::pow(10.0f, -d);
  };
  const Xyz& paper = model.paper_xyz;
  for (int i = 0; i < 8; ++i) {
    const Xyz& p = model.primary_xyz[i];
    model.primary_black_xyz[i] = {over_black(p.x, paper.x, black.x),
                                  over_black(p.y, paper.y, black.y),
                                  over_black(p.z, paper.z, black.z)};
  }

  // The darkest of three rich blacks within the ink limit.
  float limit = params.total_ink_limit;
  // Cyan, magenta and yellow share equally what k leaves of the limit: at 3.0 the trials use
  // 0.733, 0.7 and 0.667. The winner has the lowest Y and is kept relative to the paper, the form
  // press_map_lab needs.
  bool first = true;
  Xyz choice{1, 1, 1};
  for (float k : {0.8f, 0.9f, 1.0f}) {
    float v = clamp01((limit - k) / 3.0f);
    Xyz candidate = press_paper_relative(model, press_cmyk_to_xyz(model, {v, v, v, k}));
    if (first) {
      if (candidate.y < 1.0f) choice = candidate;
      first = false;
    } else if (candidate.y < choice.y) {
      choice = candidate;
    }
  }
  model.black_point = choice;
  return model;
}

// Initialised once, even with concurrent first callers. Every user shares the one model, and with
// it the one gamut table.
const std::shared_ptr<const PressModel>& make_generic_press_model() {
  static const std::shared_ptr<const PressModel> model =
      std::make_shared<const PressModel>(build_press_model(generic_press_params()));
  return model;
}

// Damped Gauss-Newton search for the three inks with black held fixed. It is a local search, so
// the start matters. Only steps that lower the error are accepted, so the result is in 0..1 and no
// worse than the clamped start.
std::array<float, 3> press_solve_cmy(const PressModel& model, Lab target,
                                     std::array<float, 3> start, float black) {
  std::array<float, 3> x{clamp01(start[0]), clamp01(start[1]), clamp01(start[2])};
  auto lab_at = [&](const std::array<float, 3>& v) {
    return press_cmyk_to_lab(model, {v[0], v[1], v[2], black});
  };
  Lab lab = lab_at(x);
  float err = lab_sq_diff(lab, target);
  float lambda = 0.001f;

  for (int iteration = 0; iteration < 40; ++iteration) {
    if (err < 0.0001f) return x;

    float jac[3][3];  // jac[row: L, a, b][column: ink]
    for (int ink = 0; ink < 3; ++ink) {
      // Steps towards the middle of the range. A step past 0 or 1 would be clamped by the forward
      // model and show a false zero slope.
      float h = x[ink] <= 0.5f ? 0.001f : -0.001f;
      auto stepped = x;
      stepped[ink] += h;
      Lab l2 = lab_at(stepped);
      jac[0][ink] = (l2.l - lab.l) / h;
      jac[1][ink] = (l2.a - lab.a) / h;
      jac[2][ink] = (l2.b - lab.b) / h;
    }
    float r[3] = {lab.l - target.l, lab.a - target.a, lab.b - target.b};
    float a[3][3];
    float rhs[3];
    for (int i = 0; i < 3; ++i) {
      // Normal equations: a is the Jacobian's transpose times itself, and rhs is minus the
      // transpose times the residual.
      for (int j = 0; j < 3; ++j)
        a[i][j] = jac[0][i] * jac[0][j] + jac[1][i] * jac[1][j] + jac[2][i] * jac[2][j];
      rhs[i] = -(jac[0][i] * r[0] + jac[1][i] * r[1] + jac[2][i] * r[2]);
    }

    bool improved = false;
    std::array<float, 3> next{};
    Lab next_lab;
    float next_err = 0;
    for (int trial = 0; trial < 8; ++trial) {
      float d[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) d[i][j] = a[i][j];
      // Damping grows with the diagonal. The added 0.001 still damps an ink that has almost no
      // effect on the colour.
      for (int i = 0; i < 3; ++i) d[i][i] = a[i][i] + lambda * (a[i][i] + 0.001f);
      auto det3 = [](const float m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
               m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
               m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
      };
      float det = det3(d);
      // Written as a negation so that a NaN determinant is rejected as well. More damping moves
      // the matrix away from singular.
      if (!(std::abs(det) >= 1e-12f)) {
        lambda *= 10.0f;
        continue;
      }
      std::array<float, 3> candidate{};
      // Cramer's rule, one ink per column. Clamping comes before the error is measured, so a step
      // is judged by the inks that would be kept.
      for (int col = 0; col < 3; ++col) {
        float replaced[3][3];
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j < 3; ++j) replaced[i][j] = j == col ? rhs[i] : d[i][j];
        candidate[col] = clamp01(x[col] + det3(replaced) / det);
      }
      Lab cand_lab = lab_at(candidate);
      float cand_err = lab_sq_diff(cand_lab, target);
      if (cand_err < err) {
        improved = true;
        next = candidate;
        next_lab = cand_lab;
        next_err = cand_err;
        break;
      }
      lambda *= 10.0f;
    }
    if (!improved) return x;

    float change =
        std::max({std::abs(next[0] - x[0]), std::abs(next[1] - x[1]), std::abs(next[2] - x[2])});
    // The step is tiny but still an improvement, so next is returned rather than x.
    if (change <= 0.000001f) return next;
    x = next;
    lab = next_lab;
    err = next_err;
    // Success relaxes the damping and each failed trial multiplies it by ten. The floor keeps it
    // above zero, from where multiplying could not raise it.
    lambda = std::max(0.3f * lambda, 0.0000001f);
  }
  return x;
}

// Solves without black first, derives black from the grey those inks share, solves again around
// that black, and finally enforces the ink limit.
Cmyk press_lab_to_cmyk(const PressModel& model, Lab target) {
  if (target.l >= 99.99f && std::abs(target.a) < 0.01f && std::abs(target.b) < 0.01f)
    return {0, 0, 0, 0};
  const auto& p = model.params;
  Rgb rgb = lab_to_display_rgb(target);
  auto cmy = press_solve_cmy(model, target,
                             {clamp01(1 - rgb.r), clamp01(1 - rgb.g), clamp01(1 - rgb.b)}, 0.0f);

  // Grey-component replacement.
  float grey = std::min({cmy[0], cmy[1], cmy[2]});
  float k = 0;
  // With the generic settings a shared grey of 0.55 is halfway from 0.1 to 1, and 0.5 to the power
  // 1.25 times 0.95 gives k of about 0.40.
  if (grey > p.black_start)
    k = clamp01(p.black_max *
                std::pow(clamp01((grey - p.black_start) / (1 - p.black_start)), p.black_exponent));
  // Black floor: targets darker than the three inks reach need black.
  float light = press_cmyk_to_lab(model, {cmy[0], cmy[1], cmy[2], 0}).l;
  // If the inks stop at L* 20 and the target is 10, k is at least 0.5. Misses of up to one unit
  // are ignored.
  if (light > target.l + 1) k = std::max(k, clamp01((light - target.l) / std::max(light, 1.0f)));

  if (k != 0) {
    // The new start takes black out of the simple RGB complement: 0.7 with k = 0.4 becomes 0.5.
    // The floor avoids dividing by zero at full black.
    float keep = std::max(1 - k, 0.05f);
    cmy = press_solve_cmy(model, target,
                          {clamp01((1 - rgb.r - k) / keep), clamp01((1 - rgb.g - k) / keep),
                           clamp01((1 - rgb.b - k) / keep)},
                          k);
  }

  float limit = p.total_ink_limit;
  auto total = [&] { return cmy[0] + cmy[1] + cmy[2] + k; };
  // Half the excess goes to black, and the new solve can then use less of the other inks. A total
  // of 3.4 against 3.0 raises k by 0.2.
  for (int i = 0; i < 6 && k < 1 && total() > limit + 0.001f; ++i) {
    k = std::min(k + (total() - limit) * 0.5f, 1.0f);
    cmy = press_solve_cmy(model, target, cmy, k);
  }
  // Last resort: scales the three inks and leaves black alone, accepting a colour shift. With k =
  // 1, a sum of 2.5 and a limit of 3, the factor is 0.8.
  if (total() > limit) {
    float scale = clamp01((limit - k) / std::max(cmy[0] + cmy[1] + cmy[2], 0.000001f));
    for (float& v : cmy) v *= scale;
  }

  auto clean = [](float v) {
    if (v < 0.0001f) return 0.0f;
    return v > 1 ? 1.0f : v;
  };
  return {clean(cmy[0]), clean(cmy[1]), clean(cmy[2]), clean(k)};
}

// The colour difference left after a round trip through the inks; near zero means printable.
double press_gamut_distance(const PressModel& model, Lab lab) {
  Lab printed = press_cmyk_to_lab(model, press_lab_to_cmyk(model, lab));
  return delta_e_2000(lab, printed);
}

// ---- gamut boundary and mapping ----

const PressGamutBoundary& PressModel::gamut() const {
  // The first caller builds the table while others wait. The builder must not call gamut() itself,
  // since it would re-enter the same once flag.
  std::call_once(gamut_slot->once, [&] {
    gamut_slot->boundary = std::make_unique<PressGamutBoundary>(build_press_gamut_boundary(*this));
  });
  return *gamut_slot->boundary;
}

// Prints a grid of 17 steps per colour ink and 6 of black, and keeps the highest chroma seen in
// each lightness and hue cell, then closes gaps between samples.
PressGamutBoundary build_press_gamut_boundary(const PressModel& model) {
  PressGamutBoundary g;
  std::array<float, kGamutHueBins> cusp_chroma{};
  g.cusp_lightness.fill(50.0f);
  auto cell = [](int l, int h) { return l * kGamutHueBins + h; };

  // The slack keeps combinations that sit exactly on the limit from being lost to rounding.
  float limit = model.params.total_ink_limit + 0.001f;
  for (int ki = 0; ki <= 5; ++ki) {
    float k = static_cast<float>(ki) * 0.2f;
    for (int ci = 0; ci <= 16; ++ci)
      for (int mi = 0; mi <= 16; ++mi)
        for (int yi = 0; yi <= 16; ++yi) {
          float c = ci / 16.0f, m = mi / 16.0f, y = yi / 16.0f;
          if (c + m + y + k > limit) continue;
          Lab lab = press_cmyk_to_lab(model, {c, m, y, k});
          float lbin_f = std::round(lab.l * 0.5f);
          // Lightness bins are 2 units apart and centred, so L* 63 rounds to bin 32. NaN goes to
          // bin 0.
          int lbin = !(lbin_f > 0) ? 0 : static_cast<int>(std::min(lbin_f, 50.0f));
          int hbin = hue_bin(hue_degrees(lab.a, lab.b));
          float chroma = std::hypot(lab.a, lab.b);
          float& v = g.max_chroma[cell(lbin, hbin)];
          v = std::max(v, chroma);
          if (chroma > cusp_chroma[hbin]) {
            cusp_chroma[hbin] = chroma;
            g.cusp_lightness[hbin] = lab.l;
          }
        }
  }

  // Smooth along hue, reading the table as it was.
  auto before = g.max_chroma;
  for (int l = 0; l < kGamutLightnessBins; ++l)
    for (int h = 0; h < kGamutHueBins; ++h) {
      // Hue wraps round. Taking the maximum from the untouched copy spreads a peak by one bin
      // only, instead of carrying it along the loop.
      int prev = (h + kGamutHueBins - 1) % kGamutHueBins, next = (h + 1) % kGamutHueBins;
      g.max_chroma[cell(l, h)] =
          std::max({before[cell(l, h)], before[cell(l, prev)], before[cell(l, next)]});
    }

  // Fill empty lightness bins of each hue from their nearest filled neighbours.
  auto smoothed = g.max_chroma;
  for (int h = 0; h < kGamutHueBins; ++h)
    for (int l = 0; l < kGamutLightnessBins; ++l) {
      if (smoothed[cell(l, h)] > 0) continue;
      int lo = l - 1, hi = l + 1;
      while (lo >= 0 && !(smoothed[cell(lo, h)] > 0)) --lo;
      while (hi < kGamutLightnessBins && !(smoothed[cell(hi, h)] > 0)) ++hi;
      // No extrapolation: beyond the darkest or lightest filled bin of a hue, the chroma stays 0.
      if (lo < 0 || hi >= kGamutLightnessBins) {
        g.max_chroma[cell(l, h)] = 0;
        continue;
      }
      // Linear between the neighbours: 40 at bin 10 and 60 at bin 14 give 45 at bin 11.
      float vlo = smoothed[cell(lo, h)], vhi = smoothed[cell(hi, h)];
      g.max_chroma[cell(l, h)] =
          vlo + (vhi - vlo) * static_cast<float>(l - lo) / static_cast<float>(hi - lo);
    }
  return g;
}

// Bilinear lookup in which hue wraps and lightness stops at the last bin. L* 51 weighs bins 25 and
// 26 equally. The first call for a model pays for building its table.
float press_max_chroma(const PressModel& model, float lightness, float hue) {
  const auto& table = model.gamut().max_chroma;
  float u = std::clamp(lightness, 0.0f, 100.0f) * 0.5f;
  if (!(u >= 0)) u = 0;  // not a number
  float h = std::fmod(hue, 360.0f);
  if (h < 0) h += 360.0f;
  float v = h / 5.0f;
  if (!(v >= 0)) v = 0;
  int l0 = static_cast<int>(std::floor(u));
  int l1 = std::min(l0 + 1, kGamutLightnessBins - 1);
  float fu = u - static_cast<float>(l0);
  float vf = std::floor(v);
  int h0 = static_cast<int>(vf) % kGamutHueBins;
  int h1 = (h0 + 1) % kGamutHueBins;
  float fv = v - vf;
  auto t = [&](int l, int hb) { return table[l * kGamutHueBins + hb]; };
  return (1 - fu) * ((1 - fv) * t(l0, h0) + fv * t(l0, h1)) +
         fu * ((1 - fv) * t(l1, h0) + fv * t(l1, h1));
}

// Adapts a colour to the press before separation. The bpc flag matters for relative colorimetric
// only: absolute never compensates, while perceptual and saturation do so regardless.
Lab press_map_lab(const PressModel& model, Lab lab, RenderingIntent intent, bool bpc) {
  // Re-expresses the colour relative to the paper, so a target equal to the paper's own Lab
  // becomes L* 100 and needs no ink.
  if (intent == RenderingIntent::AbsoluteColorimetric)
    return d50_xyz_to_lab(press_paper_relative(model, lab_to_xyz(lab)));
  if (intent == RenderingIntent::RelativeColorimetric && !bpc) return lab;

  // Black-point compensation: L* 0 lands on the press's darkest black.
  const Xyz& bp = model.black_point;
  Xyz xyz = lab_to_xyz(lab);
  // A linear squeeze that keeps white fixed and lifts zero to the black point: with bp.y = 0.01, Y
  // = 0.5 becomes 0.505.
  xyz = {(1 - bp.x / kD50.x) * xyz.x + bp.x, (1 - bp.y) * xyz.y + bp.y,
         (1 - bp.z / kD50.z) * xyz.z + bp.z};
  Lab out = d50_xyz_to_lab(xyz);
  if (intent == RenderingIntent::RelativeColorimetric) return out;

  float chroma = std::hypot(out.a, out.b);
  // Near-neutral colours have no meaningful hue, so they leave here.
  if (!(chroma > 0.001f)) return out;
  float h = hue_degrees(out.a, out.b);
  float hr = h / 57.29578f;
  float cusp = model.gamut().cusp_lightness[hue_bin(h)];
  float l = out.l;
  float new_chroma;
  if (intent == RenderingIntent::Saturation) {
    float cmax = press_max_chroma(model, l, h);
    // Moves lightness towards the cusp, where the hue reaches its highest chroma. Chroma 60
    // against a limit of 45 moves L* 70 a quarter of the way to a cusp at 50, giving 65. The limit
    // is then read again at the new lightness.
    if (chroma > cmax) l += clamp01((chroma - cmax) / std::max(chroma, 1.0f)) * (cusp - l);
    float cmax2 = press_max_chroma(model, l, h);
    new_chroma = std::min(0.995f * cmax2, 1.1f * chroma);
  } else {
    float cmax = std::max(press_max_chroma(model, l, h), 1.0f);
    if (chroma > cmax) l += (cusp - l) * clamp01((chroma - cmax) / chroma) * 0.9f;
    float cmax2 = std::max(press_max_chroma(model, l, h), 1.0f);
    float r = chroma / cmax2;
    // Soft knee: up to 75% of the limit the ratio is kept, and above that it bends towards 1
    // without passing it. A ratio of 1 becomes about 0.908 and 1.5 about 0.988. The slope is 1 at
    // the knee, so no edge shows.
    if (r > 0.75f) r = 0.75f + 0.25f * (1 - std::exp(-4 * (r - 0.75f)));
    new_chroma = cmax2 * r * 0.995f;
  }
  return {l, new_chroma * std::cos(hr), new_chroma * std::sin(hr)};
}

}  // namespace qw::color
