#include "qw/pdf/writer.hpp"

#include <lcms2.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <ctime>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "deflate.hpp"
#include "font_embed.hpp"
#include "pdfa.hpp"
#include "qw/pdf/pdfx.hpp"
#include "qw/base/fnv.hpp"
#include "qw/base/channel.hpp"
#include "qw/base/utf16.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"
#include "qw/fonts/glyphs.hpp"
#include "srgb.hpp"

namespace qw::pdf {

const std::string& srgb_profile() {
  static const std::string profile = [] {
    std::string out;
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    if (p == nullptr) return out;
    cmsUInt32Number size = 0;
    if (cmsSaveProfileToMem(p, nullptr, &size) && size > 0) {
      out.resize(size);
      if (!cmsSaveProfileToMem(p, out.data(), &size)) out.clear();
    }
    cmsCloseProfile(p);
    return out;
  }();
  return profile;
}

std::string version_label(PdfVersion v) { return fmt::format("PDF {}.{}", v.major, v.minor); }

std::string pdf_number(double v) {
  if (!std::isfinite(v)) return "0";
  if (std::abs(v) < 5e-5) return "0";
  if (std::abs(v) > 1e9) v = v > 0 ? 1e9 : -1e9;
  // Four decimals, rounded exactly as printf rounds them, written into a
  // buffer of the stack: a page of text writes a number for most glyphs.
  char digits[32];
  const char* end = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 4).ptr;
  while (end > digits && end[-1] == '0') --end;
  if (end > digits && end[-1] == '.') --end;
  const std::string_view s(digits, static_cast<std::size_t>(end - digits));
  return s == "-0" ? std::string("0") : std::string(s);
}

std::string pdf_literal(std::string_view bytes) {
  std::string out = "(";
  for (char ch : bytes) {
    if (ch == '(' || ch == ')' || ch == '\\') out += '\\';
    if (ch == '\r') {
      out += "\\r";
      continue;
    }
    out += ch;
  }
  out += ')';
  return out;
}

std::string utf16be_hex(std::string_view text) {
  std::string out;
  // Malformed bytes (overlong forms and surrogates written as UTF-8 among
  // them) read as U+FFFD, one a byte.
  for (char16_t unit : utf16::from_utf8(text)) out += fmt::format("{:04X}", static_cast<unsigned>(unit));
  return out;
}

std::string pdf_text_string(std::string_view utf8) {
  // Tab and line feed read back as themselves from a literal. A carriage
  // return would read as a line feed, and the other control characters
  // mean other things in the encoding a literal is read in (or nothing):
  // those texts keep the unambiguous hexadecimal form.
  const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 0x20 && u < 0x7F) || c == '\t' || c == '\n';
  });
  if (plain) return pdf_literal(utf8);
  return "<FEFF" + utf16be_hex(utf8) + ">";
}

std::string pdf_name(std::string_view name) {
  std::string out = "/";
  for (char ch : name) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u < 0x21 || u > 0x7E || std::string_view("#()<>[]{}/%").find(ch) != std::string_view::npos)
      out += fmt::format("#{:02X}", u);
    else
      out += ch;
  }
  return out;
}

namespace {

// A matrix's scale and rotation factor: as pdf_number writes it, but one
// below 0.01 keeps four significant digits instead of four decimals. A
// drawing of ten million pixels placed in a frame of a few hundred points is
// scaled by some 0.00005, which four decimals wrote as 0: a matrix of no
// size, which draws nothing.
std::string matrix_factor(double v) {
  const double size = std::abs(v);
  if (!std::isfinite(v) || size >= 0.01 || size < 1e-12) return pdf_number(v);
  const int decimals = 3 - static_cast<int>(std::floor(std::log10(size)));
  std::string s = fmt::format("{:.{}f}", v, decimals);
  while (s.back() == '0') s.pop_back();
  return s;
}

std::string matrix_text(const Transform& t) {
  return fmt::format("{} {} {} {} {} {}", matrix_factor(t.a), matrix_factor(t.b), matrix_factor(t.c),
                     matrix_factor(t.d), pdf_number(t.e), pdf_number(t.f));
}

void append_path(std::string& out, const geom::CurvePath& path) {
  Point current, start;
  for (const geom::PathCommand& c : path.commands) {
    switch (c.verb) {
      case geom::PathCommand::Verb::kMoveTo:
        out += fmt::format("{} {} m\n", pdf_number(c.p.x), pdf_number(c.p.y));
        current = start = c.p;
        break;
      case geom::PathCommand::Verb::kLineTo:
        out += fmt::format("{} {} l\n", pdf_number(c.p.x), pdf_number(c.p.y));
        current = c.p;
        break;
      case geom::PathCommand::Verb::kQuadTo: {
        const Point c1 = current + (c.c1 - current) * (2.0 / 3.0);
        const Point c2 = c.p + (c.c1 - c.p) * (2.0 / 3.0);
        out += fmt::format("{} {} {} {} {} {} c\n", pdf_number(c1.x), pdf_number(c1.y), pdf_number(c2.x),
                           pdf_number(c2.y), pdf_number(c.p.x), pdf_number(c.p.y));
        current = c.p;
        break;
      }
      case geom::PathCommand::Verb::kCurveTo:
        out += fmt::format("{} {} {} {} {} {} c\n", pdf_number(c.c1.x), pdf_number(c.c1.y), pdf_number(c.c2.x),
                           pdf_number(c.c2.y), pdf_number(c.p.x), pdf_number(c.p.y));
        current = c.p;
        break;
      case geom::PathCommand::Verb::kClosePath:
        out += "h\n";
        current = start;
        break;
    }
  }
}

bool has_segment(const geom::CurvePath& path) {
  return std::any_of(path.commands.begin(), path.commands.end(), [](const geom::PathCommand& c) {
    return c.verb != geom::PathCommand::Verb::kMoveTo && c.verb != geom::PathCommand::Verb::kClosePath;
  });
}

std::string color_components(const DeviceColor& c) {
  const int n = c.space == DeviceColor::Space::kRgb ? 3 : c.space == DeviceColor::Space::kCmyk ? 4 : 1;
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i) out += ' ';
    out += pdf_number(c.c[i] / 255.0);
  }
  return out;
}

std::string_view device_space_name(DeviceColor::Space s) {
  return s == DeviceColor::Space::kRgb ? "/DeviceRGB" : s == DeviceColor::Space::kCmyk ? "/DeviceCMYK" : "/DeviceGray";
}

constexpr std::string_view kBigBox = "[-100000 -100000 100000 100000]";

}  // namespace

// ---- surfaces ----

struct Surface::Impl {
  PdfWriter& writer;
  std::string ops;
  // Category → (resource name → reference text).
  std::map<std::string, std::map<std::string, std::string>> res;
  std::map<std::string, std::string> by_key;  // resource key → name
  Transform ctm;                               // from the stream's own space
  std::uint32_t next_mcid = 0;
  int mask_depth = 0;  // inside the recording of a soft mask
  std::uint64_t painted = 0;  // fills, strokes, images, forms and glyph shows so far

  // Marked content open on this stream, innermost last. For tagged content
  // (a tag), the MCIDs it holds and what show_glyphs needs to set spans of
  // their own beside it: where its opening operator stands in `ops`, the
  // groups open when it began, the paint count then, and whether a span
  // beside it ended its sequence (to be opened again before more glyphs).
  struct OpenMark {
    std::string tag;  // empty for an artifact
    std::vector<TaggedMark> marks;
    std::size_t at = 0, opening = 0;
    std::size_t groups = 0;
    std::uint64_t painted = 0;
    bool suspended = false;
  };
  std::vector<OpenMark> marks;

  struct Frame {
    enum class Kind : std::uint8_t { kState, kGroup } kind = Kind::kState;
    std::string ops;
    std::map<std::string, std::map<std::string, std::string>> res;
    std::map<std::string, std::string> by_key;
    Transform ctm;
    float opacity = 1;
    std::string blend;
    std::uint32_t form = 0;        // a group's form object, reserved when it opens
    std::uint32_t saved_mcid = 0;  // the enclosing stream's next MCID
  };
  std::vector<Frame> stack;

  explicit Impl(PdfWriter& w) : writer(w) {}

  // The glyphs of one show_glyphs call as they are written.
  struct GlyphRun;

  // The tagged text content open on this stream that glyphs shown now
  // belong to, if any: spans of their own are set beside it.
  OpenMark* open_text_mark() {
    if (!marks.empty() && !marks.back().tag.empty() && marks.back().groups == group_frames()) return &marks.back();
    return nullptr;
  }

  std::size_t group_frames() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(stack, [](const Frame& f) { return f.kind == Frame::Kind::kGroup; }));
  }

  std::string resource(const std::string& category, const std::string& prefix, const std::string& key,
                       const std::string& ref) {
    const std::string full = category + "\x1f" + key;
    if (auto it = by_key.find(full); it != by_key.end()) return it->second;
    std::string name = fmt::format("{}{}", prefix, res[category].size() + 1);
    res[category][name] = ref;
    by_key.emplace(full, name);
    return name;
  }

  // A resource object written once per file for equal bodies, named in
  // this stream's resources.
  std::string shared_resource(std::map<std::string, std::uint32_t>& cache, const std::string& category,
                              const std::string& prefix, const std::string& body) {
    auto it = cache.find(body);
    if (it == cache.end()) it = cache.emplace(body, writer.add(body)).first;
    return resource(category, prefix, body, fmt::format("{} 0 R", it->second));
  }

  std::string ext_gstate(const std::string& entries) {
    return shared_resource(writer.gstates_, "ExtGState", "GS", "<</Type/ExtGState" + entries + ">>");
  }

  std::string separation_space(const SolidPaint& p) {
    const std::string ink = p.kind == SolidPaint::Kind::kRegistration ? "All" : p.ink;
    const DeviceColor& fb = p.color;
    const int n = fb.space == DeviceColor::Space::kRgb ? 3 : fb.space == DeviceColor::Space::kCmyk ? 4 : 1;
    std::string c0;
    for (int i = 0; i < n; ++i) c0 += fb.space == DeviceColor::Space::kCmyk ? "0 " : "1 ";
    c0.pop_back();
    const std::string body =
        fmt::format("[/Separation{}{}<</FunctionType 2/Domain[0 1]/C0[{}]/C1[{}]/N 1>>]", pdf_name(ink),
                    device_space_name(fb.space), c0, color_components(fb));
    return shared_resource(writer.spaces_, "ColorSpace", "CS", body);
  }

  // The shading dictionary of a gradient's stops along the function domain.
  std::string stops_function(const std::vector<GradientStopPaint>& stops, std::string& space) {
    space = std::string(device_space_name(stops.front().color.space));
    auto pair_fn = [](const DeviceColor& a, const DeviceColor& b) {
      return fmt::format("<</FunctionType 2/Domain[0 1]/C0[{}]/C1[{}]/N 1>>", color_components(a), color_components(b));
    };
    if (stops.size() == 1) return pair_fn(stops[0].color, stops[0].color);
    if (stops.size() == 2 && stops[0].offset <= 0 && stops[1].offset >= 1) return pair_fn(stops[0].color, stops[1].color);
    // Stitched from the pieces between neighbouring stops, padded at the ends.
    std::vector<GradientStopPaint> s = stops;
    if (s.front().offset > 0) s.insert(s.begin(), GradientStopPaint{0, s.front().color, s.front().opacity});
    if (s.back().offset < 1) s.push_back(GradientStopPaint{1, s.back().color, s.back().opacity});
    std::string fns, bounds, encode;
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
      fns += pair_fn(s[i].color, s[i + 1].color);
      encode += "0 1 ";
      if (i + 2 < s.size()) bounds += pdf_number(s[i + 1].offset) + " ";
    }
    if (!bounds.empty()) bounds.pop_back();
    encode.pop_back();
    return fmt::format("<</FunctionType 3/Domain[0 1]/Functions[{}]/Bounds[{}]/Encode[{}]>>", fns, bounds, encode);
  }

  std::string pattern(const Paint& paint) {
    std::string space, shading;
    Transform m;
    if (paint.kind == Paint::Kind::kLinear) {
      const LinearGradientPaint& g = paint.linear;
      const std::string fn = stops_function(g.stops, space);
      shading = fmt::format("<</ShadingType 2/ColorSpace{}/Coords[{} {} {} {}]/Function{}/Extend[true true]>>", space,
                            pdf_number(g.start.x), pdf_number(g.start.y), pdf_number(g.end.x), pdf_number(g.end.y), fn);
      m = ctm * g.xf;
    } else {
      const RadialGradientPaint& g = paint.radial;
      const std::string fn = stops_function(g.stops, space);
      shading = fmt::format("<</ShadingType 3/ColorSpace{}/Coords[{} {} 0 {} {} {}]/Function{}/Extend[true true]>>",
                            space, pdf_number(g.focal.x), pdf_number(g.focal.y), pdf_number(g.center.x),
                            pdf_number(g.center.y), pdf_number(std::max(g.radius, 0.001)), fn);
      m = ctm * g.xf;
    }
    const std::string body = fmt::format("<</Type/Pattern/PatternType 2/Matrix[{}]/Shading{}>>", matrix_text(m), shading);
    return shared_resource(writer.patterns_, "Pattern", "P", body);
  }

  void set_paint(const Paint& paint, bool stroke) {
    if (paint.kind != Paint::Kind::kSolid) {
      const std::string name = pattern(paint);
      ops += (stroke ? "/Pattern CS /" : "/Pattern cs /") + name + (stroke ? " SCN\n" : " scn\n");
      return;
    }
    const SolidPaint& s = paint.solid;
    if (s.kind == SolidPaint::Kind::kProcess) {
      const DeviceColor& c = s.color;
      const char* op = c.space == DeviceColor::Space::kRgb ? (stroke ? "RG" : "rg")
                       : c.space == DeviceColor::Space::kCmyk ? (stroke ? "K" : "k")
                                                              : (stroke ? "G" : "g");
      ops += color_components(c) + " " + op + "\n";
      return;
    }
    const std::string name = separation_space(s);
    ops += "/" + name + (stroke ? " CS " : " cs ") + pdf_number(s.tint / 255.0) + (stroke ? " SCN\n" : " scn\n");
  }

  void set_stroke_style(const StrokeStyle& st) {
    ops += fmt::format("{} w {} J {} j {} M [", pdf_number(st.width), std::clamp(st.cap, 0, 2),
                       std::clamp(st.join, 0, 2), pdf_number(std::max(st.miter_limit, 1.0)));
    for (std::size_t i = 0; i < st.dash.size(); ++i) {
      if (i) ops += ' ';
      ops += pdf_number(st.dash[i]);
    }
    ops += "] 0 d\n";
  }

  bool opacity_gs(float fill_opacity, float stroke_opacity) {
    const float fo = std::isnan(fill_opacity) ? 1.0f : std::clamp(fill_opacity, 0.0f, 1.0f);
    const float so = std::isnan(stroke_opacity) ? 1.0f : std::clamp(stroke_opacity, 0.0f, 1.0f);
    if (fo >= 1 && so >= 1) return false;
    ops += "q /" + ext_gstate(fmt::format("/ca {}/CA {}", pdf_number(fo), pdf_number(so))) + " gs\n";
    return true;
  }

  // A text object of the font resource `font` at `size`, in a graphics
  // state of its own with the paints given (a fill, a stroke or both).
  void begin_text(const std::string& font, double size, const Paint* fill, const Paint* stroke,
                  const StrokeStyle& stroke_style) {
    ops += "q\n";
    if (fill) set_paint(*fill, false);
    if (stroke) {
      set_paint(*stroke, true);
      set_stroke_style(stroke_style);
    }
    const int mode = fill && stroke ? 2 : fill ? 0 : 1;
    ops += fmt::format("BT /{} {} Tf {} Tr 1 0 0 -1 0 0 Tm\n", font, pdf_number(size), mode);
  }

  // A span with text of its own beside the tagged content `mark`: while
  // the content has shown nothing (`unused`), its own opening becomes the
  // span's. Whether the span began a text object afresh.
  bool open_cluster_span(OpenMark& mark, bool unused, std::string_view own) {
    const std::string props = "<</MCID {}/ActualText " + pdf_text_string(own) + ">>BDC";
    if (unused) {
      ops.replace(mark.at, mark.opening, fmt::format(fmt::runtime("/Span" + props + "\n"), mark.marks.back().mcid));
      return false;
    }
    if (!mark.suspended) ops += " ET EMC ";
    mark.marks.push_back({next_mcid++, mark.marks.front().stream});
    ops += fmt::format(fmt::runtime("/Span" + props + " BT 1 0 0 -1 0 0 Tm "), mark.marks.back().mcid);
    return true;
  }

  // The tagged content `mark`, set aside by a span, opened again with a
  // text object of its own.
  void resume_mark(OpenMark& mark) {
    mark.marks.push_back({next_mcid++, mark.marks.front().stream});
    ops += fmt::format("{}<</MCID {}>>BDC BT 1 0 0 -1 0 0 Tm ", pdf_name(mark.tag), mark.marks.back().mcid);
    mark.suspended = false;
  }
};

Surface::Surface(PdfWriter& writer, Transform base) : impl_(std::make_unique<Impl>(writer)) {
  if (!base.is_identity()) {
    impl_->ops += matrix_text(base) + " cm\n";
    impl_->ctm = base;
  }
}

Surface::~Surface() = default;

std::size_t Surface::depth() const { return impl_->stack.size(); }

void Surface::push_transform(const Transform& t) {
  Impl::Frame f;
  f.ctm = impl_->ctm;
  impl_->stack.push_back(std::move(f));
  impl_->ops += "q " + matrix_text(t) + " cm\n";
  impl_->ctm = impl_->ctm * t;
}

bool Surface::push_clip(const geom::CurvePath& path, FillRule rule) {
  if (!has_segment(path)) return false;
  Impl::Frame f;
  f.ctm = impl_->ctm;
  impl_->stack.push_back(std::move(f));
  impl_->ops += "q\n";
  append_path(impl_->ops, path);
  impl_->ops += rule == FillRule::kEvenOdd ? "W* n\n" : "W n\n";
  return true;
}

void Surface::push_group(float opacity, std::string_view blend) {
  Impl::Frame f;
  f.kind = Impl::Frame::Kind::kGroup;
  f.ops = std::move(impl_->ops);
  f.res = std::move(impl_->res);
  f.by_key = std::move(impl_->by_key);
  f.ctm = impl_->ctm;
  f.opacity = std::isnan(opacity) ? 1.0f : std::clamp(opacity, 0.0f, 1.0f);
  f.blend = std::string(blend);
  f.form = impl_->writer.reserve();
  f.saved_mcid = impl_->next_mcid;
  impl_->next_mcid = 0;  // MCIDs count within each stream
  impl_->stack.push_back(std::move(f));
  impl_->ops.clear();
  impl_->res.clear();
  impl_->by_key.clear();
  impl_->ctm = Transform{};
}

void Surface::push_soft_mask(const std::function<void(Surface&)>& mask) {
  // The mask's content is recorded as a group of its own first.
  std::string saved_ops = std::move(impl_->ops);
  auto saved_res = std::move(impl_->res);
  auto saved_keys = std::move(impl_->by_key);
  const Transform saved_ctm = impl_->ctm;
  const std::size_t saved_depth = impl_->stack.size();
  impl_->ops.clear();
  impl_->res.clear();
  impl_->by_key.clear();
  impl_->ctm = Transform{};
  ++impl_->mask_depth;
  mask(*this);
  --impl_->mask_depth;
  while (impl_->stack.size() > saved_depth) pop();
  const std::string content = std::move(impl_->ops);
  const std::string resources = this->resources();
  impl_->ops = std::move(saved_ops);
  impl_->res = std::move(saved_res);
  impl_->by_key = std::move(saved_keys);
  impl_->ctm = saved_ctm;
  const PdfFormRef form = impl_->writer.add_form(content, resources, Box{-100000, -100000, 100000, 100000},
                                                 "/Group<</S/Transparency/CS/DeviceGray/I true>>");
  Impl::Frame f;
  f.ctm = impl_->ctm;
  impl_->stack.push_back(std::move(f));
  impl_->ops += "q /" + impl_->ext_gstate(fmt::format("/SMask<</Type/Mask/S/Luminosity/G {} 0 R>>", form->object)) +
                " gs\n";
}

void Surface::pop() {
  if (impl_->stack.empty()) return;
  Impl::Frame f = std::move(impl_->stack.back());
  impl_->stack.pop_back();
  if (f.kind == Impl::Frame::Kind::kState) {
    impl_->ops += "Q\n";
    impl_->ctm = f.ctm;
    return;
  }
  const std::string content = std::move(impl_->ops);
  const std::string resources = this->resources();
  impl_->ops = std::move(f.ops);
  impl_->res = std::move(f.res);
  impl_->by_key = std::move(f.by_key);
  impl_->ctm = f.ctm;
  const bool marked = impl_->next_mcid > 0;
  impl_->next_mcid = f.saved_mcid;
  std::string extra = "/Group<</Type/Group/S/Transparency/I true/CS/DeviceRGB>>";
  if (marked) extra += fmt::format("/StructParents {}", impl_->writer.struct_parent_key(f.form));
  const PdfFormRef form =
      impl_->writer.add_form(content, resources, Box{-100000, -100000, 100000, 100000}, extra, f.form);
  std::string gs;
  if (f.opacity < 1) gs += fmt::format("/ca {}/CA {}", pdf_number(f.opacity), pdf_number(f.opacity));
  if (!f.blend.empty() && f.blend != "Normal") gs += "/BM" + pdf_name(f.blend);
  const std::string xname =
      impl_->resource("XObject", "X", fmt::format("form{}", form->object), fmt::format("{} 0 R", form->object));
  impl_->ops += "q ";
  if (!gs.empty()) impl_->ops += "/" + impl_->ext_gstate(gs) + " gs ";
  impl_->ops += "/" + xname + " Do Q\n";
}

namespace {

const std::vector<GradientStopPaint>* gradient_stops(const Paint& p) {
  if (p.kind == Paint::Kind::kLinear) return &p.linear.stops;
  if (p.kind == Paint::Kind::kRadial) return &p.radial.stops;
  return nullptr;
}

// Whether a gradient has stops that are not fully opaque.
bool translucent(const Paint& p) {
  const auto* stops = gradient_stops(p);
  return stops && std::any_of(stops->begin(), stops->end(), [](const GradientStopPaint& s) { return s.opacity < 1; });
}

// The same gradient in grey levels of its stops' opacities: the luminosity
// mask that gives the stops their transparency.
Paint opacity_paint(const Paint& p) {
  Paint out = p;
  auto& stops = out.kind == Paint::Kind::kLinear ? out.linear.stops : out.radial.stops;
  for (GradientStopPaint& s : stops) {
    const float o = std::isnan(s.opacity) ? 1.0f : std::clamp(s.opacity, 0.0f, 1.0f);
    s.color = DeviceColor::gray(static_cast<std::uint8_t>(std::round(o * 255.0f)));
    s.opacity = 1;
  }
  return out;
}

// Glyph codes and pen adjustments in TJ arrays, one after another while
// nothing comes between them.
class TjArrays {
 public:
  explicit TjArrays(std::string& ops) : ops_(ops) {}
  void code(std::uint32_t cid) {
    if (!in_array_) ops_ += "[";
    if (!in_hex_) ops_ += "<";
    in_array_ = in_hex_ = true;
    if (cid > 0xFFFF) {
      ops_ += fmt::format("{:04X}", cid);
      return;
    }
    // Four hexadecimal digits by hand: one code a glyph.
    static constexpr char kHex[] = "0123456789ABCDEF";
    const char code[4] = {kHex[(cid >> 12) & 15], kHex[(cid >> 8) & 15], kHex[(cid >> 4) & 15], kHex[cid & 15]};
    ops_.append(code, 4);
  }
  void adjustment(double adjust) {
    if (!in_array_) ops_ += "[";
    if (in_hex_) ops_ += ">";
    in_array_ = true;
    in_hex_ = false;
    ops_ += pdf_number(adjust);
  }
  void close() {
    if (!in_array_) return;
    ops_ += in_hex_ ? ">]TJ" : "]TJ";
    in_array_ = in_hex_ = false;
  }

 private:
  std::string& ops_;
  bool in_array_ = false, in_hex_ = false;
};

// A cluster: the glyphs [begin, end) that share one piece of text, and the
// text it carries of its own.
struct GlyphCluster {
  std::size_t begin = 0, end = 0;
  std::optional<std::string> own;
};

std::string_view glyph_text(const PdfGlyph& g, std::string_view text) {
  return g.text_start <= g.text_end && g.text_end <= text.size() ? text.substr(g.text_start, g.text_end - g.text_start)
                                                                 : std::string_view{};
}

// The clusters of `glyphs`, and each glyph's width in `widths` as the font
// (which learns the glyphs it shows) has it.
bool has_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (utf8::is_white_space(utf8::decode(text, at))) return true;
  return false;
}

// The cluster's text shared out among its glyphs [begin, end) in the order
// shown, one character each and the rest to the last, where some glyph of
// it would read nothing: readers that take each glyph's Unicode text in
// content order (and no ActualText) read the cluster's text whole, where a
// glyph of no text reads as U+FFFD ("कि" drawn as the vowel sign and its
// consonant). Where the glyphs outnumber the characters (a tone mark over
// a vowel drawn in two pieces), marks between the first glyph and the
// last that are too many carry none (`apart`): they are drawn as outlines,
// which no reader reads, and take no room a reader would read as a space.
// Empty where every glyph has text of its own, where that leaves a glyph
// that takes room without text (the two halves of "கொ" about its
// consonant), and in a CFF font, whose glyphs keep the text they were
// first shown with.
struct ClusterShares {
  std::vector<std::string> text;
  std::vector<bool> apart;
};
ClusterShares cluster_shares(const PdfFont& font, const std::vector<PdfGlyph>& glyphs, std::size_t begin,
                             std::size_t end, std::string_view text, std::string_view cluster_text) {
  const std::size_t count = end - begin;
  if (count < 2 || font.cff || cluster_text.empty()) return {};
  bool silent = false;
  for (std::size_t k = begin; k < end; ++k)
    silent = silent || glyph_text(glyphs[k], text).empty() ||
             (k > begin && glyphs[k].text_start == glyphs[k - 1].text_start &&
              glyphs[k].text_end == glyphs[k - 1].text_end);
  if (!silent) return {};
  std::u32string chars;
  for (std::size_t at = 0; at < cluster_text.size();) chars.push_back(utf8::decode(cluster_text, at));
  if (chars.size() < 2 && chars.size() < count) return {};
  ClusterShares out{std::vector<std::string>(count), std::vector<bool>(count, false)};
  std::size_t surplus = chars.size() < count ? count - chars.size() : 0;
  for (std::size_t j = 1; j + 1 < count && surplus > 0; ++j)
    if (!(fonts::get_glyph_advance(*font.face, glyphs[begin + j].id & 0xFFFF) > 0)) {
      out.apart[j] = true;
      --surplus;
    }
  if (surplus > 0) return {};
  std::size_t c = 0;
  for (std::size_t j = 0; j < count && c < chars.size(); ++j) {
    if (out.apart[j]) continue;
    const std::size_t upto = j + 1 == count ? chars.size() : c + 1;
    for (; c < upto; ++c) utf8::append(out.text[j], chars[c]);
  }
  return out;
}

// How much wider than the run's glyphs a glyph is drawn.
double horizontal_scale(const PdfGlyph& g) { return std::isfinite(g.x_scale) && g.x_scale > 0 ? g.x_scale : 1.0; }

bool same_text(const PdfGlyph& a, const PdfGlyph& b) {
  return a.text_start == b.text_start && a.text_end == b.text_end;
}

// The end of the cluster that starts at glyph `i`.
std::size_t cluster_end(const std::vector<PdfGlyph>& glyphs, std::size_t i) {
  std::size_t end = i + 1;
  while (end < glyphs.size() && (glyphs[end].continues || same_text(glyphs[end], glyphs[i]))) ++end;
  return end;
}

// The cluster's text: its glyphs' pieces, which follow one another (or
// are one range that all of them share).
std::string_view cluster_text_of(const std::vector<PdfGlyph>& glyphs, std::size_t i, std::size_t end,
                                 std::string_view text, std::size_t* start = nullptr) {
  std::size_t from = glyphs[i].text_start, to = glyphs[i].text_end;
  if (glyphs[i].cluster_end > glyphs[i].cluster_start) {
    from = glyphs[i].cluster_start;
    to = glyphs[i].cluster_end;
  } else {
    for (std::size_t k = i + 1; k < end; ++k)
      if (glyphs[k].text_start == to && glyphs[k].text_end >= to) to = glyphs[k].text_end;
  }
  if (start) *start = from;
  return from <= to && to <= text.size() ? text.substr(from, to - from) : std::string_view{};
}

// The glyphs with each cluster that would leave a glyph reading nothing
// (a glyph that takes room with no character of the cluster's text left
// for it: the halves of "கொ" about its consonant, a Nastaliq letter's
// dots) shown as one composite glyph of them that reads the whole
// cluster, so that readers that take each glyph's Unicode text in content
// order read it as typed; in `made`, the CID of each such glyph, and in
// `lead` how far right of the run's origin its first glyph now stands
// (in units of the size). Not in a
// CFF font, and not for a glyph drawn wider than the others (a kashida),
// nor for a drop cap's silent letters.
std::vector<PdfGlyph> join_unread_clusters(PdfFont& font, const std::vector<PdfGlyph>& glyphs, std::string_view text,
                                           std::vector<std::optional<PdfFont::Use>>& made, double& lead) {
  std::vector<PdfGlyph> out;
  out.reserve(glyphs.size());
  made.clear();
  const double upem = font.face->units_per_em > 0 ? font.face->units_per_em : 1000;
  for (std::size_t i = 0; i < glyphs.size();) {
    const std::size_t end = cluster_end(glyphs, i);
    std::size_t from = 0;
    const std::string_view cluster_text = cluster_text_of(glyphs, i, end, text, &from);
    bool unread = false, joinable = !font.cff && end - i > 1 && !cluster_text.empty();
    for (std::size_t k = i; k < end && joinable; ++k) {
      unread = unread || glyph_text(glyphs[k], text).empty() || (k > i && same_text(glyphs[k], glyphs[k - 1]));
      joinable = !glyphs[k].silent && std::abs(horizontal_scale(glyphs[k]) - 1) < 1e-6 && (glyphs[k].id & 0xFFFF) != 0;
    }
    std::optional<PdfFont::Use> use;
    if (joinable && unread && cluster_shares(font, glyphs, i, end, text, cluster_text).text.empty()) {
      PdfFont::Composite c;
      double pen = 0, advance = 0;
      // The composite stands on the baseline of its widest glyph (the
      // letter, not a dot the font set below it), where readers that lay
      // text out by position look for the letter.
      std::size_t letter = i;
      for (std::size_t k = i + 1; k < end; ++k)
        if (fonts::get_glyph_advance(*font.face, glyphs[k].id & 0xFFFF) >
            fonts::get_glyph_advance(*font.face, glyphs[letter].id & 0xFFFF))
          letter = k;
      const double y0 = glyphs[letter].y_offset;
      double at_letter = 0;
      for (std::size_t k = i; k < letter; ++k) at_letter += static_cast<double>(glyphs[k].x_advance);
      for (std::size_t k = i; k < end; ++k) {
        const std::uint32_t id = glyphs[k].id & 0xFFFF;
        auto units = [&](double em) { return static_cast<std::int16_t>(std::clamp(std::round(em * upem), -32768.0, 32767.0)); };
        c.parts.push_back({id, units(pen - at_letter), units(y0 - glyphs[k].y_offset)});
        pen += static_cast<double>(glyphs[k].x_advance);
        advance += std::max(0.0, fonts::get_glyph_advance(*font.face, id));
      }
      c.advance = static_cast<std::uint16_t>(std::clamp(std::round(advance), 0.0, 65535.0));
      use = font.use_composite(c, cluster_text);
      if (use) {
        PdfGlyph joined = glyphs[i];
        joined.id = use->cid;
        joined.text_start = from;
        joined.text_end = from + cluster_text.size();
        joined.cluster_start = joined.cluster_end = 0;
        // It stands where its letter does (a mark drawn first may stand
        // off it): the pen goes there.
        joined.x_advance = static_cast<float>(pen - at_letter);
        joined.y_offset = static_cast<float>(y0);
        if (out.empty())
          lead += at_letter;
        else
          out.back().x_advance += static_cast<float>(at_letter);
        out.push_back(joined);
        made.push_back(use);
        i = end;
        continue;
      }
    }
    for (std::size_t k = i; k < end; ++k) {
      out.push_back(glyphs[k]);
      made.emplace_back();
    }
    i = end;
  }
  return out;
}

std::vector<GlyphCluster> glyph_clusters(PdfFont& font, const std::vector<PdfGlyph>& glyphs, std::string_view text,
                                         const std::vector<std::optional<PdfFont::Use>>& made,
                                         std::vector<double>& widths, std::vector<std::uint32_t>& cids,
                                         std::vector<bool>& apart) {
  std::vector<GlyphCluster> clusters;
  for (std::size_t i = 0; i < glyphs.size();) {
    const std::size_t end = cluster_end(glyphs, i);
    const std::string_view cluster_text = cluster_text_of(glyphs, i, end, text);
    const ClusterShares shares = cluster_shares(font, glyphs, i, end, text, cluster_text);
    std::string mapped;
    for (std::size_t k = i; k < end; ++k) {
      if (!shares.text.empty()) apart[k] = shares.apart[k - i];
      const PdfFont::Use used =
          made[k] ? *made[k]
          : shares.text.empty()
              ? font.use(glyphs[k].id & 0xFFFF, glyph_text(glyphs[k], text), k > i && same_text(glyphs[k], glyphs[k - 1]))
              : font.use(glyphs[k].id & 0xFFFF, shares.text[k - i], false);
      widths[k] = used.width;
      cids[k] = used.cid;
      if (auto it = font.unicode.find(used.cid); it != font.unicode.end()) mapped += it->second;
    }
    // Where the Unicode map cannot give the cluster's text from its glyphs
    // (a CFF glyph keeps the text it was first shown with, so a capital
    // shown for a lower-case letter reads as the capital; a ligature's
    // letters come before the marks set on it) the cluster carries its own
    // text, so that extraction and search find what was typed. So does a
    // right-to-left cluster of several characters, in the order they
    // stand (see the header).
    GlyphCluster c{i, end, std::nullopt};
    // A glyph of no text in a cluster that has some (a kashida) has its
    // ink read with the cluster's text.
    const bool textless = std::any_of(glyphs.begin() + static_cast<std::ptrdiff_t>(i),
                                      glyphs.begin() + static_cast<std::ptrdiff_t>(end),
                                      [](const PdfGlyph& g) { return g.text_start == g.text_end; });
    // So does a cluster whose text one glyph carries for the others (a
    // conjunct and the vowel sign drawn before it, a Nastaliq letter
    // drawn in pieces): the text then stands over the whole cluster, not
    // over the first glyph alone, which would leave a gap where a word
    // space is read; and a left-to-right cluster of several glyphs, so
    // that a mark set over its letter with no advance of its own (a Thai
    // tone mark) is read with the letter, not with the letter after it.
    // Spaces are no such cluster: a span over them is read inside one
    // word ("frame.  Body" where a space and an anchored object's marker
    // stand between two words).
    const bool carried = !shares.text.empty() || std::any_of(glyphs.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                     glyphs.begin() + static_cast<std::ptrdiff_t>(end),
                                     [&](const PdfGlyph& g) { return same_text(g, glyphs[i]); }) ||
                         (!glyphs[i].rtl && end - i > 1 && utf8::count_chars(cluster_text) > 1 &&
                          !has_white_space(cluster_text));
    if (glyphs[i].rtl && utf8::count_chars(cluster_text) > 1) {
      std::u32string chars;
      for (std::size_t at = 0; at < cluster_text.size();) chars.push_back(utf8::decode(cluster_text, at));
      c.own.emplace();
      for (auto ch = chars.rbegin(); ch != chars.rend(); ++ch) utf8::append(*c.own, *ch);
    } else if (!cluster_text.empty() && (mapped != cluster_text || textless || carried)) {
      c.own = std::string(cluster_text);
    }
    if (glyphs[i].silent) c.own = std::string();
    clusters.push_back(std::move(c));
    i = end;
  }
  return clusters;
}

// The clusters cut where a cluster of several glyphs carries text of its
// own: readers that lay text out by position place a span's text from its
// first glyph's origin to the end of its last glyph, which for a letter
// and its marks (set over the letter, shown after it) covers only a part
// of the letter. So the cluster's text goes with its widest glyph alone,
// and its other glyphs stand in spans of no text: the text covers the
// letter, and the marks, which the Unicode map still names for readers
// that read in content order, add nothing to it.
std::vector<GlyphCluster> glyph_pieces(std::vector<GlyphCluster> clusters, const std::vector<PdfGlyph>& glyphs,
                                       const std::vector<double>& widths) {
  std::vector<GlyphCluster> out;
  out.reserve(clusters.size());
  auto has_text = [&](std::size_t k) { return glyphs[k].text_start != glyphs[k].text_end; };
  for (GlyphCluster& c : clusters) {
    // Left-to-right glyphs stand in the order of their positions: the
    // span reaches over all of them.
    if (!c.own || c.end - c.begin < 2 || !glyphs[c.begin].rtl) {
      out.push_back(std::move(c));
      continue;
    }
    std::optional<std::size_t> carrier;
    for (std::size_t k = c.begin; k < c.end; ++k)
      if (has_text(k) && (!carrier || widths[k] > widths[*carrier])) carrier = k;
    if (!carrier) carrier = c.begin;
    // A kashida before its letter (on its left) starts the letter's span,
    // which so reaches over the gap the kashida fills.
    std::size_t from = *carrier;
    while (from > c.begin && !has_text(from - 1)) --from;
    if (from > c.begin) out.push_back({c.begin, from, std::string()});
    out.push_back({from, *carrier + 1, std::move(c.own)});
    if (*carrier + 1 < c.end) out.push_back({*carrier + 1, c.end, std::string()});
  }
  return out;
}


// Words whose glyphs leave gaps between the letters they read as (a
// letter that joins none after it in a Nastaliq cascade, set apart by the
// font's cursive attachment; letters spaced out by tracking): readers that
// lay text out by position take such a gap for a word space ("ز بان",
// "F e at u r e"), so the word carries its text as one span over all its
// glyphs, a right-to-left one in the order it stands on the page (see the
// header). Words whose letters abut keep their clusters.
std::vector<GlyphCluster> gapped_words(std::vector<GlyphCluster> clusters, const std::vector<PdfGlyph>& glyphs,
                                       std::string_view text, const std::vector<double>& widths, const PdfFont& font,
                                       const std::vector<std::uint32_t>& cids) {
  // A gap narrower than this (in thousandths of the size) is never read
  // as a space.
  constexpr double kGap = 10;
  std::vector<double> pen(glyphs.size() + 1, 0);
  for (std::size_t k = 0; k < glyphs.size(); ++k) pen[k + 1] = pen[k] + static_cast<double>(glyphs[k].x_advance) * 1000;
  auto scale = [&](std::size_t k) { return horizontal_scale(glyphs[k]); };
  auto reads = [&](std::size_t k) {
    const auto it = font.unicode.find(cids[k]);
    return it != font.unicode.end() && !it->second.empty();
  };
  // The text of glyphs [begin, end): a piece of the run's text.
  auto text_range = [&](std::size_t begin, std::size_t end) {
    std::size_t from = std::string_view::npos, to = 0;
    for (std::size_t k = begin; k < end; ++k) {
      const PdfGlyph& g = glyphs[k];
      for (const auto& [a, b] : {std::pair{g.text_start, g.text_end}, std::pair{g.cluster_start, g.cluster_end}})
        if (a < b) {
          from = std::min(from, a);
          to = std::max(to, b);
        }
    }
    return std::pair{from, to};
  };
  std::vector<GlyphCluster> out;
  out.reserve(clusters.size());
  // The boxes of one word at a time, in one list kept for the run.
  std::vector<std::pair<double, double>> boxes;
  for (std::size_t i = 0; i < clusters.size();) {
    const bool rtl = glyphs[clusters[i].begin].rtl;
    auto in_word = [&](std::size_t c) {
      if (glyphs[clusters[c].begin].rtl != rtl) return false;
      const auto [from, to] = text_range(clusters[c].begin, clusters[c].end);
      return from >= to || (to <= text.size() && !has_white_space(text.substr(from, to - from)));
    };
    std::size_t end = i;
    while (end < clusters.size() && in_word(end)) ++end;
    if (end - i < 2) {
      for (end = std::max(end, i + 1); i < end; ++i) out.push_back(std::move(clusters[i]));
      continue;
    }
    // The boxes readers give the word's text: a span's from its first
    // glyph to its last, a glyph's own, none for a span of no text.
    boxes.clear();
    for (std::size_t c = i; c < end; ++c) {
      const GlyphCluster& cl = clusters[c];
      auto box = [&](std::size_t k) { return std::pair{pen[k], pen[k] + widths[k] * scale(k)}; };
      if (cl.own) {
        if (cl.own->empty()) continue;
        std::pair<double, double> b = box(cl.begin);
        for (std::size_t k = cl.begin + 1; k < cl.end; ++k)
          b = {std::min(b.first, box(k).first), std::max(b.second, box(k).second)};
        boxes.push_back(b);
      } else {
        for (std::size_t k = cl.begin; k < cl.end; ++k)
          if (reads(k)) boxes.push_back(box(k));
      }
    }
    std::ranges::sort(boxes);
    bool gapped = false;
    for (std::size_t b = 1; b < boxes.size(); ++b) {
      gapped = gapped || boxes[b].first - boxes[b - 1].second > kGap;
      boxes[b].second = std::max(boxes[b].second, boxes[b - 1].second);
    }
    const auto [from, to] = text_range(clusters[i].begin, clusters[end - 1].end);
    if (!gapped || from >= to || to > text.size()) {
      for (; i < end; ++i) out.push_back(std::move(clusters[i]));
      continue;
    }
    const std::string_view word = text.substr(from, to - from);
    std::u32string chars;
    for (std::size_t at = 0; at < word.size();) chars.push_back(utf8::decode(word, at));
    GlyphCluster merged{clusters[i].begin, clusters[end - 1].end, std::string()};
    if (rtl)
      for (auto ch = chars.rbegin(); ch != chars.rend(); ++ch) utf8::append(*merged.own, *ch);
    else
      merged.own = std::string(word);
    out.push_back(std::move(merged));
    i = end;
  }
  return out;
}

}  // namespace

void Surface::fill_path(const geom::CurvePath& path, const Paint& paint, float opacity, FillRule rule) {
  if (!has_segment(path)) return;
  ++impl_->painted;
  if (translucent(paint)) {
    const Paint mask = opacity_paint(paint);
    push_soft_mask([&](Surface& s) { s.fill_path(path, mask, 1, rule); });
    Paint opaque = paint;
    for (GradientStopPaint& st : opaque.kind == Paint::Kind::kLinear ? opaque.linear.stops : opaque.radial.stops)
      st.opacity = 1;
    fill_path(path, opaque, opacity, rule);
    pop();
    return;
  }
  const bool gs = impl_->opacity_gs(opacity, 1);
  impl_->set_paint(paint, false);
  append_path(impl_->ops, path);
  impl_->ops += rule == FillRule::kEvenOdd ? "f*\n" : "f\n";
  if (gs) impl_->ops += "Q\n";
}

void Surface::stroke_path(const geom::CurvePath& path, const Paint& paint, const StrokeStyle& style) {
  if (!has_segment(path)) return;
  ++impl_->painted;
  if (translucent(paint)) {
    const Paint mask = opacity_paint(paint);
    push_soft_mask([&](Surface& s) { s.stroke_path(path, mask, style); });
    Paint opaque = paint;
    for (GradientStopPaint& st : opaque.kind == Paint::Kind::kLinear ? opaque.linear.stops : opaque.radial.stops)
      st.opacity = 1;
    stroke_path(path, opaque, style);
    pop();
    return;
  }
  const bool gs = impl_->opacity_gs(1, style.opacity);
  if (!gs) impl_->ops += "q\n";
  impl_->set_paint(paint, true);
  impl_->set_stroke_style(style);
  append_path(impl_->ops, path);
  impl_->ops += "S\nQ\n";
}

void Surface::draw_image(const PdfImageRef& image, double width, double height, bool) {
  if (!image) return;
  ++impl_->painted;
  const std::string name =
      impl_->resource("XObject", "Im", fmt::format("img{}", image->object), fmt::format("{} 0 R", image->object));
  impl_->ops += fmt::format("q {} 0 0 {} 0 {} cm /{} Do Q\n", pdf_number(width), pdf_number(-height),
                            pdf_number(height), name);
}

void Surface::draw_form(const PdfFormRef& form, double width, double height) {
  if (!form) return;
  ++impl_->painted;
  const double bw = form->bbox.width(), bh = form->bbox.height();
  if (!(bw > 0) || !(bh > 0)) return;
  const std::string name =
      impl_->resource("XObject", "X", fmt::format("form{}", form->object), fmt::format("{} 0 R", form->object));
  // The form's box (y up) onto (0, 0)-(width, height) with y down.
  const double sx = width / bw, sy = height / bh;
  const Transform t{sx, 0, 0, -sy, -form->bbox.x0 * sx, height + form->bbox.y0 * sy};
  impl_->ops += fmt::format("q {} cm /{} Do Q\n", matrix_text(t), name);
}

// A glyph's outline as a path at `x` on the run's baseline raised by
// `rise`, `size` points to the em and `scale` times as wide.
void append_glyph_outline(std::string& ops, const PdfFont& font, std::uint32_t glyph, double x, double size,
                          double scale, double rise) {
  const fonts::GlyphOutline outline = fonts::get_cached_glyph_outline(fonts::font_database(), *font.face, glyph);
  if (!outline) return;
  const double upem = font.face->units_per_em > 0 ? font.face->units_per_em : 1000;
  const double k = size / upem;
  geom::CurvePath path;
  auto at = [&](Point p) { return Point{x + p.x * k * scale, p.y * k - rise}; };
  for (const fonts::PathElement& e : *outline) {
    switch (e.verb) {
      case fonts::PathVerb::move_to: path.move_to(at(e.points[0])); break;
      case fonts::PathVerb::line_to: path.line_to(at(e.points[0])); break;
      case fonts::PathVerb::quad_to: path.quad_to(at(e.points[0]), at(e.points[1])); break;
      case fonts::PathVerb::cubic_to: path.curve_to(at(e.points[0]), at(e.points[1]), at(e.points[2])); break;
      case fonts::PathVerb::close: path.close_path(); break;
    }
  }
  append_path(ops, path);
}

// One run of glyphs written into the text object show_glyphs opened: the
// pen's rise and horizontal scale as the operators last set them, and the
// steps that write a cluster at a time.
struct Surface::Impl::GlyphRun {
  Impl& impl;
  const PdfFont& font;
  double size = 0;
  const std::vector<PdfGlyph>& glyphs;
  double lead = 0;           // the pen's move before the first glyph, in ems
  const char* paint_op = "f";  // how a glyph drawn as an outline is painted
  OpenMark* mark = nullptr;  // the tagged content the glyphs belong to
  bool mark_unused = false;  // that content has shown nothing yet
  std::vector<double> widths;
  std::vector<std::uint32_t> cids;
  std::vector<bool> apart;
  TjArrays tj;
  double current_rise = 0, current_scale = 1;

  GlyphRun(Impl& owner, const PdfFont& run_font, double run_size, const std::vector<PdfGlyph>& run_glyphs,
           double run_lead, const char* op)
      : impl(owner), font(run_font), size(run_size), glyphs(run_glyphs), lead(run_lead), paint_op(op),
        widths(run_glyphs.size()), cids(run_glyphs.size()), apart(run_glyphs.size(), false), tj(owner.ops) {}

  double scale_of(std::size_t k) const { return horizontal_scale(glyphs[k]); }

  // A glyph drawn wider than the others (a kashida) is scaled by the
  // horizontal scaling, which also scales the pen's moves until it ends.
  void set_scale(double h) {
    if (std::abs(h - current_scale) < 1e-6) return;
    tj.close();
    impl.ops += " " + pdf_number(h * 100) + " Tz ";
    current_scale = h;
  }

  // A glyph off the run's baseline (a mark the font placed above or below
  // its letter) is raised by the text rise.
  void set_rise_for(std::size_t k) {
    const double rise = -static_cast<double>(glyphs[k].y_offset) * size;
    if (std::abs(rise - current_rise) < 0.0005) return;
    tj.close();
    impl.ops += " " + pdf_number(rise) + " Ts ";
    current_rise = rise;
  }

  // The move after glyph k to the next one, at its scale.
  double adjust_after(std::size_t k) const {
    return widths[k] - static_cast<double>(glyphs[k].x_advance) * 1000.0 / scale_of(k);
  }

  // The pen's place at glyph k in text space units (points at the size).
  double pen_at(std::size_t to) const {
    double at = lead;
    for (std::size_t k = 0; k < to; ++k) at += static_cast<double>(glyphs[k].x_advance);
    return at * size;
  }

  // A text object begun again starts at the origin: the pen goes to the
  // glyph by the advances before it.
  void move_from_origin(std::size_t to) {
    double at = lead * 1000.0;
    for (std::size_t k = 0; k < to; ++k) at += static_cast<double>(glyphs[k].x_advance) * 1000.0;
    set_scale(1);
    if (std::abs(at) >= 0.0005) tj.adjustment(-at);
  }

  // The span of a cluster with text of its own, or the tagged content a
  // span set aside opened again; whether the text object began afresh.
  bool open_cluster(const GlyphCluster& cl) {
    bool from_origin = false;
    if (cl.own) {
      tj.close();
      if (mark)
        from_origin = impl.open_cluster_span(*mark, mark_unused, *cl.own);
      else
        impl.ops += "/Span<</ActualText " + pdf_text_string(*cl.own) + ">>BDC ";
    } else if (mark && mark->suspended) {
      impl.resume_mark(*mark);
      from_origin = true;
    }
    mark_unused = false;
    return from_origin;
  }

  // Glyph k as an outline out of the text object, at the pen, then back in
  // it at the glyph after it.
  void draw_apart(std::size_t k) {
    tj.close();
    impl.ops += " ET\n";
    append_glyph_outline(impl.ops, font, glyphs[k].id & 0xFFFF, pen_at(k), size, scale_of(k), current_rise);
    impl.ops += paint_op;
    impl.ops += "\nBT 1 0 0 -1 0 0 Tm ";
    move_from_origin(k + 1);
  }

  // The glyphs of cluster c, then the pen's move to the next cluster.
  void write_cluster(const std::vector<GlyphCluster>& clusters, std::size_t c) {
    const GlyphCluster& cl = clusters[c];
    if (open_cluster(cl))
      move_from_origin(cl.begin);
    else if (c == 0 && std::abs(lead) >= 0.0000005)
      tj.adjustment(-lead * 1000.0);
    for (std::size_t k = cl.begin; k < cl.end; ++k) {
      set_rise_for(k);
      set_scale(scale_of(k));
      if (apart[k]) {
        draw_apart(k);
        continue;
      }
      tj.code(cids[k]);
      const double adjust = adjust_after(k);
      if (k + 1 < cl.end && std::abs(adjust) >= 0.0005) tj.adjustment(adjust);
    }
    if (cl.own) {
      tj.close();
      impl.ops += mark ? " ET EMC " : " EMC ";
      if (mark) mark->suspended = true;
    }
    // The pen goes on to the next glyph, unless a span beside tagged
    // content comes between (its text object starts afresh).
    const bool fresh = mark && (mark->suspended || (c + 1 < clusters.size() && clusters[c + 1].own));
    const double adjust = adjust_after(cl.end - 1);
    if (cl.end < glyphs.size() && !fresh && std::abs(adjust) >= 0.0005) tj.adjustment(adjust);
  }

  // The text object and the graphics state show_glyphs opened, closed.
  void finish() {
    tj.close();
    impl.ops += mark && mark->suspended ? "\nQ\n" : " ET\nQ\n";
  }
};

void Surface::show_glyphs(const PdfFontRef& font, double size, const std::vector<PdfGlyph>& given,
                          std::string_view text, const Paint* fill, const Paint* stroke, const StrokeStyle& stroke_style) {
  if (!font || given.empty() || (!fill && !stroke)) return;
  std::vector<std::optional<PdfFont::Use>> made;
  double lead = 0;
  const std::vector<PdfGlyph> glyphs = join_unread_clusters(*font, given, text, made, lead);
  const std::string fname = impl_->resource("Font", "F", fmt::format("font{}", font->object),
                                            fmt::format("{} 0 R", font->object));
  Impl::GlyphRun run(*impl_, *font, size, glyphs, lead, fill && stroke ? "B" : fill ? "f" : "S");
  run.mark = impl_->open_text_mark();
  run.mark_unused = run.mark && run.mark->painted == impl_->painted && !run.mark->suspended;
  ++impl_->painted;
  impl_->begin_text(fname, size, fill, stroke, stroke_style);
  // One span a cluster: readers that lay text out by position spread a
  // span's text evenly over its glyphs, which tracked letters would break
  // into words.
  const std::vector<GlyphCluster> clusters = gapped_words(
      glyph_pieces(glyph_clusters(*font, glyphs, text, made, run.widths, run.cids, run.apart), glyphs, run.widths),
      glyphs, text, run.widths, *font, run.cids);
  for (std::size_t c = 0; c < clusters.size(); ++c) run.write_cluster(clusters, c);
  run.finish();
}

void Surface::begin_artifact(std::string_view type) {
  impl_->marks.push_back({});
  impl_->ops += type.empty() ? std::string("/Artifact BMC\n") : fmt::format("/Artifact<</Type{}>>BDC\n", pdf_name(type));
}

std::optional<Surface::TaggedMark> Surface::begin_tagged(std::string_view tag) {
  if (impl_->mask_depth > 0) return std::nullopt;
  TaggedMark mark;
  for (auto it = impl_->stack.rbegin(); it != impl_->stack.rend(); ++it)
    if (it->kind == Impl::Frame::Kind::kGroup) {
      mark.stream = it->form;
      break;
    }
  mark.mcid = impl_->next_mcid++;
  Impl::OpenMark open{std::string(tag), {mark}, impl_->ops.size(), 0, impl_->group_frames(), impl_->painted, false};
  impl_->ops += fmt::format("{}<</MCID {}>>BDC\n", pdf_name(tag), mark.mcid);
  open.opening = impl_->ops.size() - open.at;
  impl_->marks.push_back(std::move(open));
  return mark;
}

std::vector<Surface::TaggedMark> Surface::end_marked_content() {
  if (impl_->marks.empty()) {
    impl_->ops += "EMC\n";
    return {};
  }
  Impl::OpenMark open = std::move(impl_->marks.back());
  impl_->marks.pop_back();
  // A span beside it has ended its sequence already.
  if (!open.suspended) impl_->ops += "EMC\n";
  return std::move(open.marks);
}

std::string Surface::take_content() {
  while (!impl_->stack.empty()) pop();
  return std::move(impl_->ops);
}

std::string Surface::resources() const {
  std::string out = "<<";
  auto res = impl_->res;
  // Under PDF/X-4 device RGB is sRGB wherever it is used.
  if (impl_->writer.conformance() == Conformance::kPdfX4)
    res["ColorSpace"]["DefaultRGB"] = fmt::format("{} 0 R", impl_->writer.srgb_space());
  for (const auto& [category, entries] : res) {
    out += "/" + category + "<<";
    for (const auto& [name, ref] : entries) out += "/" + name + " " + ref;
    out += ">>";
  }
  return out + ">>";
}

bool Surface::empty() const { return impl_->ops.empty(); }

// ---- the writer ----

// Page content streams deflated in the order their pages ended on a thread
// of its own, while the pages after them are drawn. A page's stream waits
// for it only while little is waiting: past that the page deflates its own
// (a thread starved on a busy machine would otherwise hold every page's
// stream in full until it caught up).
class PdfWriter::ContentDeflater {
 public:
  struct Stream {
    std::uint32_t object = 0;
    std::string data;
    bool deflated = false;
  };

  ContentDeflater() {
    auto [sender, receiver] = make_channel<Stream>();
    sender_ = std::move(sender);
    thread_ = std::thread([this, receiver = std::move(receiver)]() mutable {
      while (std::optional<Stream> stream = receiver.receive()) {
        const std::size_t size = stream->data.size();
        try {
          std::string z = deflate_whole(stream->data);
          // As put_stream does: the data as it is when it could not be deflated.
          if (!z.empty() || stream->data.empty()) {
            stream->data = std::move(z);
            stream->deflated = true;
          }
          const std::lock_guard lock(mutex_);
          made_.push_back(std::move(*stream));
        } catch (const std::bad_alloc&) {
          lost_ = true;
        }
        waiting_ -= size;
      }
    });
  }
  // The writer finishes its deflater itself and tells a loss; a deflater
  // dropped without that (a write given up) only has its thread joined.
  ~ContentDeflater() { (void)finish(); }
  ContentDeflater(const ContentDeflater&) = delete;
  ContentDeflater& operator=(const ContentDeflater&) = delete;

  // Hands the stream over, or leaves it and answers false when too much is
  // waiting already.
  bool add(std::uint32_t object, std::string& data) {
    const std::size_t size = data.size();
    if (waiting_ + size > kMostWaiting) return false;
    waiting_ += size;
    // The thread takes streams until the sender goes (in finish), so the
    // send is never refused.
    (void)sender_.send(Stream{object, std::move(data), false});
    return true;
  }
  // The streams made so far, in the order they were handed over.
  std::vector<Stream> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(made_, {});
  }
  // Waits for the thread; the streams it made, or none when memory ran out
  // for one of them.
  std::optional<std::vector<Stream>> finish() {
    sender_ = ChannelSender<Stream>();
    if (thread_.joinable()) thread_.join();
    if (lost_) return std::nullopt;
    const std::lock_guard lock(mutex_);
    return std::exchange(made_, {});
  }

 private:
  static constexpr std::size_t kMostWaiting = std::size_t{4} << 20;
  ChannelSender<Stream> sender_;
  std::atomic<std::size_t> waiting_{0};
  std::atomic<bool> lost_{false};
  std::mutex mutex_;
  std::vector<Stream> made_;
  std::thread thread_;
};

namespace {

// The file made in memory: pieces of 1 MiB, joined into one buffer of the
// file's size at the end (a growing buffer held up to twice the file).
class MemorySink final : public PdfSink {
 public:
  bool write(std::string_view bytes) override {
    if (chunks_.empty() || chunks_.back().capacity() - chunks_.back().size() < bytes.size()) {
      chunks_.emplace_back();
      chunks_.back().reserve(std::max(kChunk, bytes.size()));
    }
    chunks_.back().append(bytes);
    size_ += bytes.size();
    return true;
  }
  std::optional<ByteVec> read_back() override { return joined(false); }
  bool replace(std::string_view bytes) override {
    chunks_.clear();
    size_ = 0;
    return write(bytes);
  }
  std::string failure() const override { return {}; }
  // The file, each piece let go of once it is copied (`take`).
  ByteVec joined(bool take) {
    ByteVec out;
    out.reserve(size_);
    for (std::string& chunk : chunks_) {
      out.insert(out.end(), chunk.begin(), chunk.end());
      if (take) std::string().swap(chunk);
    }
    if (take) {
      chunks_.clear();
      size_ = 0;
    }
    return out;
  }

 private:
  static constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::vector<std::string> chunks_;
  std::size_t size_ = 0;
};

constexpr std::uint64_t kSecondHashSeed = 0x84222325cbf29ce4ull;

}  // namespace

ByteVec* FinishedFile::bytes() {
  if (!sink_ || read_) return &bytes_;
  std::optional<ByteVec> back = sink_->read_back();
  if (!back) return nullptr;
  bytes_ = std::move(*back);
  read_ = true;
  return &bytes_;
}

Status FinishedFile::store() {
  if (!sink_ || !read_) return {};
  const bool wrote = !changed_ ||
                     sink_->replace(std::string_view(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()));
  ByteVec().swap(bytes_);
  read_ = false;
  changed_ = false;
  if (!wrote) return error(sink_->failure());
  return {};
}

bool PdfWriter::take_deflated_contents(bool finish) {
  if (!deflater_) return true;
  std::vector<ContentDeflater::Stream> made;
  if (finish) {
    std::optional<std::vector<ContentDeflater::Stream>> all = deflater_->finish();
    deflater_.reset();
    if (!all) return false;
    made = std::move(*all);
  } else {
    made = deflater_->take();
  }
  // The thread makes the streams in the order they wait in.
  auto it = waiting_.begin();
  for (ContentDeflater::Stream& stream : made) {
    while (it != waiting_.end() && (it->ready || it->object != stream.object)) ++it;
    if (it == waiting_.end()) break;
    it->body = fmt::format("<<{}/Length {}>>\nstream\n", stream.deflated ? "/Filter/FlateDecode" : "",
                           stream.data.size());
    it->body.reserve(it->body.size() + stream.data.size() + 10);
    it->body.append(stream.data);
    it->body.append("\nendstream");
    it->ready = true;
  }
  flush_waiting();
  return true;
}

void PdfWriter::flush_waiting() {
  while (!waiting_.empty() && waiting_.front().ready) {
    emit(waiting_.front().object, waiting_.front().body);
    waiting_.pop_front();
  }
}

void PdfWriter::write_out(std::string_view text, std::optional<std::string_view> hashed) {
  if (text.empty()) return;
  hash1_ = fnv1a_64(hashed.value_or(text), hash1_);
  hash2_ = fnv1a_64(hashed.value_or(text), hash2_);
  written_ += text.size();
  (void)sink_->write(text);  // a failure is the sink's to tell at the end
}

void PdfWriter::emit(std::uint32_t num, std::string_view a, std::string_view b, std::string_view c) {
  if (offsets_.size() <= num) offsets_.resize(std::max<std::size_t>(num + 1, offsets_.size() * 2), 0);
  offsets_[num] = written_;
  write_out(fmt::format("{} 0 obj\n", num));
  // The object's dictionary: up to its stream's data or its end.
  const std::size_t dict = std::min(a.find("stream"), a.find("endobj"));
  if (cmyk_groups_ && a.substr(0, dict).find("/Group<<") != std::string_view::npos) {
    std::string cmyk(a);
    cmyk_group_dictionaries(std::span(cmyk.data(), std::min(dict, cmyk.size())));
    write_out(cmyk, a);
  } else {
    write_out(a);
  }
  write_out(b);
  write_out(c);
  write_out("\nendobj\n");
}

PdfWriter::PdfWriter(PdfVersion version, bool compress, PdfSink* sink)
    : version_(version), compress_(compress), sink_(sink), hash1_(fnv1a_64({})), hash2_(kSecondHashSeed) {
  if (!sink_) {
    memory_ = std::make_unique<MemorySink>();
    sink_ = memory_.get();
  }
  write_out(fmt::format("%PDF-{}.{}\n%\xE2\xE3\xCF\xD3\n", version_.major, version_.minor));
  catalog_ = reserve();
  pages_root_ = reserve();
}

PdfWriter::~PdfWriter() = default;

std::uint32_t PdfWriter::reserve() { return next_++; }

void PdfWriter::put(std::uint32_t num, std::string body) {
  if (waiting_.empty())
    emit(num, body);
  else
    waiting_.push_back({num, std::move(body), true});
}

std::uint32_t PdfWriter::add(std::string body) {
  const std::uint32_t n = reserve();
  put(n, std::move(body));
  return n;
}

std::string PdfWriter::compress_data(std::string_view data) const { return deflate_whole(data); }

void PdfWriter::put_stream(std::uint32_t num, std::string_view dict, std::string_view data, bool compress) {
  if (compress) {
    const std::string z = compress_data(data);
    if (!z.empty() || data.empty()) {
      put_raw_stream(num, std::string(dict) + "/Filter/FlateDecode", z);
      return;
    }
  }
  put_raw_stream(num, dict, data);
}

void PdfWriter::put_raw_stream(std::uint32_t num, std::string_view dict, std::string_view data) {
  constexpr std::string_view kEnd = "\nendstream";
  std::string head = fmt::format("<<{}/Length {}>>\nstream\n", dict, data.size());
  if (waiting_.empty()) {
    emit(num, head, data, kEnd);
    return;
  }
  // Held behind a stream being deflated: made at its size.
  head.reserve(head.size() + data.size() + kEnd.size());
  head.append(data);
  head.append(kEnd);
  waiting_.push_back({num, std::move(head), true});
}

PdfFormRef PdfWriter::add_form(std::string_view content, std::string_view resources, const Box& bbox,
                               std::string_view extra, std::uint32_t number) {
  auto form = std::make_shared<PdfForm>();
  form->object = number ? number : reserve();
  form->bbox = bbox;
  put_stream(form->object,
             fmt::format("/Type/XObject/Subtype/Form/BBox[{} {} {} {}]/Resources{}{}", pdf_number(bbox.x0),
                         pdf_number(bbox.y0), pdf_number(bbox.x1), pdf_number(bbox.y1), resources, extra),
             content, compress_);
  return form;
}

namespace {

// The decoding of predictor-filtered rows of `colors` samples of `bits`.
std::string png_rows_filter(int colors, int bits, std::uint32_t columns) {
  return fmt::format("/Filter/FlateDecode/DecodeParms<</Predictor 15/Colors {}/BitsPerComponent {}/Columns {}>>", colors,
                     bits, columns);
}

}  // namespace

PdfImageRef PdfWriter::add_encoded_image(const EncodedImage& encoded, bool interpolate, std::string_view icc) {
  if (encoded.width == 0 || encoded.height == 0 || encoded.data.empty()) return nullptr;
  const int components = encoded.components;
  auto image = std::make_shared<PdfImage>();
  image->object = reserve();
  image->width = encoded.width;
  image->height = encoded.height;
  std::string dict = fmt::format("/Type/XObject/Subtype/Image/Width {}/Height {}/BitsPerComponent {}", encoded.width,
                                 encoded.height, encoded.bits);
  if (!encoded.palette.empty()) {
    std::string hex;
    hex.reserve(encoded.palette.size() * 2);
    for (unsigned char c : encoded.palette) hex += fmt::format("{:02X}", c);
    dict += fmt::format("/ColorSpace[/Indexed/DeviceRGB {}<{}>]", encoded.palette.size() / 3 - 1, hex);
  } else if (!icc.empty()) {
    const std::uint32_t profile = reserve();
    put_stream(profile, fmt::format("/N {}", components), icc, true);
    dict += fmt::format("/ColorSpace[/ICCBased {} 0 R]", profile);
  } else {
    dict += components == 4 ? "/ColorSpace/DeviceCMYK" : components == 1 ? "/ColorSpace/DeviceGray" : "/ColorSpace/DeviceRGB";
  }
  if (interpolate) dict += "/Interpolate true";
  if (!encoded.color_key.empty()) {
    dict += "/Mask[";
    for (std::size_t i = 0; i < encoded.color_key.size(); ++i)
      dict += fmt::format("{}{}", i ? " " : "", encoded.color_key[i]);
    dict += "]";
  }
  if (!encoded.alpha.empty()) {
    const std::uint32_t mask = reserve();
    put_raw_stream(mask,
                   fmt::format("/Type/XObject/Subtype/Image/Width {}/Height {}/BitsPerComponent 8/ColorSpace/DeviceGray{}",
                               encoded.width, encoded.height, png_rows_filter(1, 8, encoded.width)),
                   encoded.alpha);
    dict += fmt::format("/SMask {} 0 R", mask);
  }
  const int colors = encoded.palette.empty() ? components : 1;
  put_raw_stream(image->object, dict + png_rows_filter(colors, encoded.bits, encoded.width), encoded.data);
  return image;
}

PdfImageRef PdfWriter::add_jpeg(std::string_view bytes, bool interpolate, std::string_view icc) {
  // The frame header gives the size and the component count.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return nullptr;
  std::size_t i = 2;
  bool adobe = false;
  while (i + 4 <= n) {
    if (p[i] != 0xFF) return nullptr;
    const unsigned char marker = p[i + 1];
    if (marker == 0xFF) {
      ++i;
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      i += 2;
      continue;
    }
    const std::size_t len = (std::size_t{p[i + 2]} << 8) | p[i + 3];
    if (len < 2 || i + 2 + len > n) return nullptr;
    if (marker == 0xEE && len >= 7 && std::string_view(bytes.data() + i + 4, 5) == "Adobe") adobe = true;
    const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (sof) {
      if (len < 8) return nullptr;
      const std::uint32_t height = (std::uint32_t{p[i + 5]} << 8) | p[i + 6];
      const std::uint32_t width = (std::uint32_t{p[i + 7]} << 8) | p[i + 8];
      const int comps = p[i + 9];
      if (width == 0 || height == 0 || (comps != 1 && comps != 3 && comps != 4)) return nullptr;
      auto image = std::make_shared<PdfImage>();
      image->object = reserve();
      image->width = width;
      image->height = height;
      std::string dict =
          fmt::format("/Type/XObject/Subtype/Image/Width {}/Height {}/BitsPerComponent 8", width, height);
      if (!icc.empty() && comps == 3) {
        const std::uint32_t profile = reserve();
        put_stream(profile, "/N 3", icc, true);
        dict += fmt::format("/ColorSpace[/ICCBased {} 0 R]", profile);
      } else {
        dict += comps == 4 ? "/ColorSpace/DeviceCMYK" : comps == 1 ? "/ColorSpace/DeviceGray" : "/ColorSpace/DeviceRGB";
      }
      if (comps == 4 && adobe) dict += "/Decode[1 0 1 0 1 0 1 0]";
      if (interpolate) dict += "/Interpolate true";
      dict += "/Filter/DCTDecode";
      put_raw_stream(image->object, dict, bytes);
      return image;
    }
    if (marker == 0xDA || marker == 0xD9) return nullptr;
    i += 2 + len;
  }
  return nullptr;
}

std::unique_ptr<Surface> PdfWriter::begin_page(const PageSetup& setup) {
  pages_.push_back({reserve(), setup.height});
  begun_setup_ = setup;
  // The pages before it take no more links: written unless one of them
  // links to a page not begun yet.
  write_open_pages(false);
  open_pages_.push_back({pages_.size() - 1, {}, {}});
  return std::make_unique<Surface>(*this, Transform{1, 0, 0, -1, 0, setup.height});
}

namespace {

std::string box_text(const Box& b, double height) {
  return fmt::format("[{} {} {} {}]", pdf_number(b.x0), pdf_number(height - b.y1), pdf_number(b.x1),
                     pdf_number(height - b.y0));
}

}  // namespace

void PdfWriter::end_page(std::unique_ptr<Surface> surface) {
  if (open_pages_.empty() || !surface) return;
  OpenPage& page = open_pages_.back();
  std::string content = surface->take_content();
  const std::string resources = surface->resources();
  const std::uint32_t content_object = reserve();
  if (compress_ && threads_ > 1 && !deflater_) {
    try {
      deflater_ = std::make_unique<ContentDeflater>();
    } catch (const std::system_error&) {
      threads_ = 1;  // no thread to be had: each page deflates its own
    }
  }
  if (deflater_ && deflater_->add(content_object, content))
    waiting_.push_back({content_object, {}, false});
  else
    put_stream(content_object, "", content, compress_);
  const PageSetup& s = begun_setup_;
  std::string dict = fmt::format("<</Type/Page/Parent {} 0 R/MediaBox[0 0 {} {}]", pages_root_, pdf_number(s.width),
                                 pdf_number(s.height));
  if (s.trim_box) dict += "/TrimBox" + box_text(*s.trim_box, s.height);
  if (s.bleed_box) dict += "/BleedBox" + box_text(*s.bleed_box, s.height);
  dict += fmt::format("/Resources{}/Contents {} 0 R", resources, content_object);
  page.dict = std::move(dict);
  (void)take_deflated_contents(false);  // running out of memory is told by finish()
}

void PdfWriter::add_link(LinkAnnotation link) {
  if (!open_pages_.empty() && open_pages_.back().index + 1 == pages_.size())
    open_pages_.back().links.push_back(std::move(link));
}

std::string PdfWriter::link_object(const LinkAnnotation& link, double height) const {
  std::string out = fmt::format("<</Type/Annot/Subtype/Link/Rect{}/Border[0 0 0]/F 4", box_text(link.rect, height));
  if (!link.alt.empty()) out += "/Contents" + pdf_text_string(link.alt);
  if (link.uri) {
    out += "/A<</S/URI/URI" + pdf_literal(*link.uri) + ">>";
  } else if (link.page < pages_.size()) {
    out += fmt::format("/Dest[{} 0 R/XYZ 0 {} null]", pages_[link.page].object, pdf_number(pages_[link.page].height));
  }
  return out + ">>";
}

// Writes the items under `parent` and returns the first one's number and,
// in `last`, the last one's; adds the number of items written to `total`.
std::uint32_t PdfWriter::write_outline(const std::vector<OutlineItem>& items, std::uint32_t parent, std::uint32_t& total,
                                       std::uint32_t& last) {
  std::vector<std::uint32_t> numbers;
  for (std::size_t i = 0; i < items.size(); ++i) numbers.push_back(reserve());
  for (std::size_t i = 0; i < items.size(); ++i) {
    const OutlineItem& item = items[i];
    std::uint32_t below = 0, last_child = 0;
    const std::uint32_t first_child =
        item.children.empty() ? 0 : write_outline(item.children, numbers[i], below, last_child);
    std::string dict = fmt::format("<</Title{}/Parent {} 0 R", pdf_text_string(item.title), parent);
    if (i > 0) dict += fmt::format("/Prev {} 0 R", numbers[i - 1]);
    if (i + 1 < items.size()) dict += fmt::format("/Next {} 0 R", numbers[i + 1]);
    if (first_child) {
      dict += fmt::format("/First {} 0 R/Last {} 0 R/Count {}", first_child, last_child, below);
    }
    if (item.page < pages_.size())
      dict += fmt::format("/Dest[{} 0 R/XYZ 0 {} null]", pages_[item.page].object, pdf_number(pages_[item.page].height));
    put(numbers[i], dict + ">>");
    total += 1 + below;
  }
  last = numbers.empty() ? 0 : numbers.back();
  return numbers.empty() ? 0 : numbers.front();
}

std::size_t PdfWriter::page_count() const { return pages_.size(); }

void PdfWriter::set_metadata(PdfMetadata metadata) { metadata_ = std::move(metadata); }

namespace {

// The creation date as "2026-03-07T09:05:00Z".
std::string xmp_date(std::int64_t seconds) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", std::clamp(tm.tm_year + 1900, 0, 9999), tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// The XMP packet that mirrors the information dictionary, with the
// PDF/A identification when the file claims it. Written uncompressed so
// that the PDF/X update can add its own identification.
std::string xmp_packet(const PdfMetadata& m, Conformance conformance) {
  std::string x =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"";
  if (conformance == Conformance::kPdfA2b) x += " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\"";
  x += "><dc:format>application/pdf</dc:format>";
  x += "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">" + xml_escaped(m.title) + "</rdf:li></rdf:Alt></dc:title>";
  if (!m.authors.empty()) {
    std::string joined;
    for (const std::string& a : m.authors) joined += (joined.empty() ? "" : ", ") + a;
    x += "<dc:creator><rdf:Seq><rdf:li>" + xml_escaped(joined) + "</rdf:li></rdf:Seq></dc:creator>";
  }
  if (!m.creator.empty()) x += "<xmp:CreatorTool>" + xml_escaped(m.creator) + "</xmp:CreatorTool>";
  if (m.created) x += "<xmp:CreateDate>" + xmp_date(*m.created) + "</xmp:CreateDate>";
  if (!m.producer.empty()) x += "<pdf:Producer>" + xml_escaped(m.producer) + "</pdf:Producer>";
  if (conformance == Conformance::kPdfA2b) x += "<pdfaid:part>2</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>";
  x += "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return x;
}

}  // namespace

// Pages take the keys from 0; forms take theirs above every page's.
constexpr std::uint32_t kFormKeyBase = 1u << 24;

std::uint32_t PdfWriter::struct_parent_key(std::uint32_t form) {
  return form_keys_.emplace(form, kFormKeyBase + static_cast<std::uint32_t>(form_keys_.size())).first->second;
}

std::uint32_t PdfWriter::srgb_space() {
  if (srgb_space_ == 0) {
    const std::uint32_t profile = reserve();
    put_stream(profile, "/N 3", srgb_profile(), true);
    srgb_space_ = add(fmt::format("[/ICCBased {} 0 R]", profile));
  }
  return srgb_space_;
}

std::string PdfWriter::write_structure_tree() {
  // The structure tree: one element per entry, its marked content on the
  // pages, and the parent tree from each page's MCIDs to their elements.
  std::string catalog_extra;
  std::vector<std::vector<std::uint32_t>> parents(pages_.size());
  if (struct_parents_) {
    // The elements hang below one Document element, the root's only kid.
    const std::uint32_t tree_root = reserve();
    const std::uint32_t root = reserve();
    std::string kids;
    std::map<std::uint32_t, std::vector<std::uint32_t>> form_parents;  // by parent-tree key
    for (const StructElem& e : struct_tree_) {
      const std::uint32_t n = reserve();
      kids += fmt::format("{}{} 0 R", kids.empty() ? "" : " ", n);
      std::string k;
      for (const McRef& m : e.content) {
        if (m.page >= pages_.size()) continue;
        const auto form_key = m.stream ? form_keys_.find(m.stream) : form_keys_.end();
        if (m.stream && form_key == form_keys_.end()) continue;
        k += fmt::format("<</Type/MCR/Pg {} 0 R{}/MCID {}>>", pages_[m.page].object,
                         m.stream ? fmt::format("/Stm {} 0 R", m.stream) : std::string(), m.mcid);
        auto& slots = m.stream ? form_parents[form_key->second] : parents[m.page];
        if (slots.size() <= m.mcid) slots.resize(m.mcid + 1, 0);
        slots[m.mcid] = n;
      }
      std::string dict = fmt::format("<</Type/StructElem/S{}/P {} 0 R/K[{}]", pdf_name(e.type), root, k);
      if (!e.title.empty()) dict += "/T" + pdf_text_string(e.title);
      if (!e.alt.empty()) dict += "/Alt" + pdf_text_string(e.alt);
      put(n, dict + ">>");
    }
    std::string nums;
    auto add_entry = [&](std::uint64_t key, const std::vector<std::uint32_t>& slots) {
      std::string refs;
      for (std::uint32_t n : slots) refs += fmt::format("{}{}", refs.empty() ? "" : " ", n ? fmt::format("{} 0 R", n) : "null");
      nums += fmt::format("{}{} [{}]", nums.empty() ? "" : " ", key, refs);
    };
    for (std::size_t i = 0; i < pages_.size(); ++i) add_entry(i, parents[i]);
    std::uint64_t next_key = pages_.size();
    for (const auto& [form, key] : form_keys_) next_key = std::max<std::uint64_t>(next_key, key + 1);
    // Forms whose marks no element took still get their (empty) entries.
    for (const auto& [form, key] : form_keys_) form_parents.try_emplace(key);
    for (const auto& [key, slots] : form_parents) add_entry(key, slots);
    const std::uint32_t parent_tree = add(fmt::format("<</Nums[{}]>>", nums));
    put(root, fmt::format("<</Type/StructElem/S/Document/P {} 0 R/K[{}]>>", tree_root, kids));
    put(tree_root, fmt::format("<</Type/StructTreeRoot/K[{} 0 R]/ParentTree {} 0 R/ParentTreeNextKey {}>>", root,
                               parent_tree, next_key));
    catalog_extra += fmt::format("/MarkInfo<</Marked true>>/StructTreeRoot {} 0 R", tree_root);
  }
  return catalog_extra;
}

// The held page dictionaries whose links all lead to pages begun (or
// every one), each page with its links and parent-tree key.
void PdfWriter::write_open_pages(bool all) {
  if (hold_pages_ && !all) return;
  const auto writable = [&](const OpenPage& page) {
    return all || std::ranges::all_of(page.links, [&](const LinkAnnotation& l) { return l.uri || l.page < pages_.size(); });
  };
  std::vector<OpenPage> kept;
  for (OpenPage& page : open_pages_) {
    if (!writable(page)) {
      kept.push_back(std::move(page));
      continue;
    }
    std::string dict = std::move(page.dict);
    if (struct_parents_) dict += fmt::format("/StructParents {}", page.index);
    if (!page.links.empty()) {
      std::string annots;
      for (const LinkAnnotation& link : page.links)
        annots += fmt::format("{}{} 0 R", annots.empty() ? "" : " ",
                              add(link_object(link, pages_[page.index].height)));
      dict += "/Annots[" + annots + "]";
    }
    put(pages_[page.index].object, dict + ">>");
  }
  open_pages_ = std::move(kept);
}

std::uint32_t PdfWriter::write_info() {
  std::string info = "<<";
  info += "/Title" + pdf_text_string(metadata_.title);
  if (!metadata_.authors.empty()) {
    std::string joined;
    for (const std::string& a : metadata_.authors) joined += (joined.empty() ? "" : ", ") + a;
    info += "/Author" + pdf_text_string(joined);
  }
  if (!metadata_.creator.empty()) info += "/Creator" + pdf_text_string(metadata_.creator);
  if (!metadata_.producer.empty()) info += "/Producer" + pdf_text_string(metadata_.producer);
  if (metadata_.created) {
    std::time_t t = static_cast<std::time_t>(*metadata_.created);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const int year = std::clamp(tm.tm_year + 1900, 0, 9999);
    info += fmt::format("/CreationDate(D:{:04}{:02}{:02}{:02}{:02}{:02}Z)", year, tm.tm_mon + 1, tm.tm_mday,
                        tm.tm_hour, tm.tm_min, tm.tm_sec);
  }
  info += ">>";
  return add(std::move(info));
}

Res<ByteVec> PdfWriter::write_file(std::uint32_t info_obj) {
  flush_waiting();
  // Numbers reserved and never put are written as null objects.
  offsets_.resize(next_, 0);
  for (std::uint32_t n = 1; n < next_; ++n)
    if (offsets_[n] == 0) emit(n, "null");
  const std::uint64_t h1 = hash1_, h2 = hash2_;
  const std::uint64_t xref = written_;
  std::string table = fmt::format("xref\n0 {}\n0000000000 65535 f \n", next_);
  for (std::uint32_t n = 1; n < next_; ++n) {
    fmt::format_to(std::back_inserter(table), "{:010} 00000 n \n", offsets_[n]);
    if (table.size() >= (std::size_t{1} << 16)) write_out(std::exchange(table, {}));
  }
  write_out(table);
  write_out(fmt::format("trailer\n<</Size {}/Root {} 0 R/Info {} 0 R/ID[<{:016x}{:016x}><{:016x}{:016x}>]>>\n", next_,
                        catalog_, info_obj, h1, h2, h1, h2));
  write_out(fmt::format("startxref\n{}\n%%EOF\n", xref));
  std::vector<std::uint64_t>().swap(offsets_);
  if (const std::string failed = sink_->failure(); !failed.empty()) return error(failed);
  ByteVec out;
  std::optional<ByteVec> whole;
  if (memory_) out = static_cast<MemorySink&>(*memory_).joined(true);
  // A file that claims PDF/A-2b is checked before it is handed out.
  if (conformance_ == Conformance::kPdfA2b) {
    if (!memory_) whole = sink_->read_back();
    if (!memory_ && !whole) return error(sink_->failure().empty() ? "the written file couldn't be read back" : sink_->failure());
    const ByteVec& file = memory_ ? out : *whole;
    const std::vector<std::string> findings =
        pdfa2b_findings(std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    if (!findings.empty()) return error("PDF/A-2b: " + findings.front());
  }
  return out;
}

Res<ByteVec> PdfWriter::finish() {
  if (!take_deflated_contents(true)) return error("out of memory while deflating the pages' contents");
  for (const PdfFontRef& font : fonts_) {
    if (Status s = font->write(*this); !s) return fail(s.error());
  }
  std::string catalog_extra = write_structure_tree();
  if (!outline_.empty()) {
    const std::uint32_t outlines = reserve();
    std::uint32_t total = 0, last = 0;
    const std::uint32_t first = write_outline(outline_, outlines, total, last);
    put(outlines, fmt::format("<</Type/Outlines/First {} 0 R/Last {} 0 R/Count {}>>", first, last, total));
    catalog_extra += fmt::format("/Outlines {} 0 R", outlines);
  }
  write_open_pages(true);
  std::string kids;
  for (const Page& p : pages_) kids += fmt::format("{}{} 0 R", kids.empty() ? "" : " ", p.object);
  put(pages_root_, fmt::format("<</Type/Pages/Kids[{}]/Count {}>>", kids, pages_.size()));
  const std::uint32_t metadata = reserve();
  put_raw_stream(metadata, "/Type/Metadata/Subtype/XML", xmp_packet(metadata_, conformance_));
  std::string catalog = fmt::format("<</Type/Catalog/Pages {} 0 R/Metadata {} 0 R{}", pages_root_, metadata, catalog_extra);
  if (conformance_ == Conformance::kPdfA2b) {
    const std::uint32_t profile = reserve();
    put_stream(profile, "/N 3", srgb_profile(), true);
    catalog += fmt::format(
        "/OutputIntents[<</Type/OutputIntent/S/GTS_PDFA1/OutputConditionIdentifier(sRGB IEC61966-2.1)"
        "/Info(sRGB IEC61966-2.1)/DestOutputProfile {} 0 R>>]",
        profile);
  }
  put(catalog_, catalog + ">>");

  const std::uint32_t info_obj = write_info();
  return write_file(info_obj);
}

Res<PdfFontRef> PdfWriter::create_font(std::shared_ptr<const fonts::FontFace> face) {
  Res<PdfFontRef> font = PdfFont::create(*this, std::move(face), ++next_font_);
  if (font) fonts_.push_back(*font);
  return font;
}

}  // namespace qw::pdf
