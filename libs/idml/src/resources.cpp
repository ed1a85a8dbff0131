// The resource parts: graphic (colours, inks, tints, gradients, colour
// groups, stroke styles), fonts and preferences.
#include <cmath>

#include <fmt/format.h>

#include "qw/fonts/font_database.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

using color::Color;

// Writes one Color element under `parent`, its components taken from whichever model `c` holds.
// RGB components are scaled by 255 and CMYK ones by 100, so `Color::cmyk(0, 0, 0, 1)` comes out as
// 0, 0, 0 and 100. `self` must be the finished ref, since it is written as it stands and other
// elements point at it.
void color_element(XmlElement parent, std::string_view self, std::string_view name, std::string_view model,
                   const Color& c, std::string_view override_, bool editable, bool removable, bool visible) {
  XmlElement e = append_element(parent, "Color");
  set_attr(e, "Self", self);
  set_attr(e, "Model", model);
  // Components are widened to double before they are scaled.
  auto scaled = [](float v, double factor) { return num(static_cast<double>(v) * factor); };
  if (const auto* rgb = c.as_rgb()) {
    set_attr(e, "Space", "RGB");
    set_attr(e, "ColorValue",
             fmt::format("{} {} {}", scaled(rgb->r, 255), scaled(rgb->g, 255), scaled(rgb->b, 255)));
  } else if (const auto* cmyk = c.as_cmyk()) {
    set_attr(e, "Space", "CMYK");
    set_attr(e, "ColorValue", fmt::format("{} {} {} {}", scaled(cmyk->c, 100), scaled(cmyk->m, 100),
                                          scaled(cmyk->y, 100), scaled(cmyk->k, 100)));
  } else {
    // Gray has no space of its own here: it becomes CMYK with black alone, so a `k` of 0.5 is
    // written as 0 0 0 50. `as_gray()` is dereferenced without a test, which holds only while RGB,
    // CMYK and gray are the whole set of models.
    set_attr(e, "Space", "CMYK");
    set_attr(e, "ColorValue", "0 0 0 " + scaled(c.as_gray()->k, 100));
  }
  set_attr(e, "ColorOverride", override_);
  set_attr(e, "AlternateSpace", "NoAlternateColor");
  set_attr(e, "AlternateColorValue", "");
  set_attr(e, "Name", name);
  set_attr(e, "ColorEditable", flag(editable));
  set_attr(e, "ColorRemovable", flag(removable));
  set_attr(e, "Visible", flag(visible));
  set_attr(e, "SwatchCreatorID", "7937");
}

// Same model and exactly equal components; NaN never matches.
bool same_color(const Color& a, const Color& b) {
  // Once the models agree, the pointer taken from `b` in each branch below is as good as the one
  // tested on `a`, so it is dereferenced without its own test.
  if (a.model() != b.model()) return false;
  if (const auto* x = a.as_rgb()) {
    const auto* y = b.as_rgb();
    return x->r == y->r && x->g == y->g && x->b == y->b;
  }
  if (const auto* x = a.as_cmyk()) {
    const auto* y = b.as_cmyk();
    return x->c == y->c && x->m == y->m && x->y == y->y && x->k == y->k;
  }
  return a.as_gray()->k == b.as_gray()->k;
}

// Colour for the fixed Paper entry. Only the first swatch named "[Paper]" counts: each `break`
// leaves the loop for the CMYK default at the end, whether that swatch is of another kind or its
// colour is pure RGB white. Another paper colour, say RGB 1, 1, 0.9, is returned unchanged.
Color paper_color(const doc::Document& d) {
  for (const auto& s : d.swatches) {
    if (s.name != "[Paper]") continue;
    if (const auto* paper = std::get_if<color::SwatchPaper>(&s.value.value)) {
      const Color& c = paper->color;
      if (const auto* rgb = c.as_rgb(); rgb && rgb->r == 1 && rgb->g == 1 && rgb->b == 1) break;
      return c;
    }
    break;
  }
  return Color::cmyk(0, 0, 0, 0);
}

// Shorthand for the children of a Properties element whose value is one of a fixed set of words;
// the type given is the same for all of them.
XmlElement enum_property(XmlElement parent, std::string_view name, std::string_view value) {
  return append_typed(parent, name, "enumeration", value);
}

// Drops the space character only; tabs and other white space stay. Working byte by byte is fine
// for UTF-8, as no byte of a multi-byte character equals a space.
std::string without_spaces(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

// The four process inks, in trap order from 1; `ink_count` is the last
// order given.
void write_process_inks(XmlElement inks, int& ink_count) {
  static constexpr struct {
    std::string_view name;
    int angle;
    std::string_view density;
  } kProcessInks[] = {{"Process Cyan", 75, "0.61"},
                      {"Process Magenta", 15, "0.76"},
                      {"Process Yellow", 0, "0.16"},
                      {"Process Black", 45, "1.7"}};
  for (const auto& ink : kProcessInks) {
    XmlElement e = append_element(inks, "Ink");
    set_attr(e, "Self", fmt::format("Ink/$ID/{}", ink.name));
    set_attr(e, "Name", fmt::format("$ID/{}", ink.name));
    set_attr(e, "Angle", std::to_string(ink.angle));
    set_attr(e, "ConvertToProcess", "false");
    set_attr(e, "Frequency", "70");
    set_attr(e, "NeutralDensity", ink.density);
    set_attr(e, "PrintInk", "true");
    // The counter is raised before it is written, so starting from 0 these inks get 1 to 4 and the
    // caller's variable is left at 4, ready for the spot inks.
    set_attr(e, "TrapOrder", std::to_string(++ink_count));
    set_attr(e, "InkType", "Normal");
  }
}

// Each colour swatch as a colour (a spot one also as an ink) and each tint,
// in the swatches' order; `written` gathers the colours and their refs.
void write_color_and_tint_swatches(ExportContext& ctx, XmlElement root, XmlElement inks, XmlElement tints,
                                   std::vector<std::pair<Color, std::string>>& written, int& ink_count) {
  const auto& d = ctx.document;
  // Swatches that are neither colours nor tints match neither branch and are passed over;
  // gradients get their own pass later, once `written` is filled.
  for (const auto& s : d.swatches) {
    // Black already stands in the part under the fixed ref Color/Black, so its swatch must not
    // give a second element.
    if (s.name == "[Black]") continue;
    if (const auto* c = std::get_if<color::SwatchColor>(&s.value.value)) {
      const std::string self = swatch_ref(ctx, s.name);
      const bool spot = c->color_type == color::ColorType::kSpot;
      color_element(root, self, s.name, spot ? "Spot" : "Process", c->color, "Normal", true, true, true);
      // Remembered so that a gradient stop with the same components can point at this swatch. The
      // fixed Black, Paper and Registration colours are not entered here, so a stop equal to one
      // of them is matched only if some colour swatch has the same components.
      written.emplace_back(c->color, self);
      // A process colour is printed with the four inks already written; only a spot colour needs
      // an ink of its own.
      if (!spot) continue;
      XmlElement e = append_element(inks, "Ink");
      // The first alias listed for this ink wins, and without one the attribute is left out
      // altogether rather than written empty.
      for (const auto& [ink, alias] : d.inks.aliases)
        if (ink == s.name) {
          set_attr(e, "AliasInkName", alias);
          break;
        }
      set_attr(e, "Self", "Ink/" + escape_idml_ref_name(s.name));
      set_attr(e, "Name", s.name);
      set_attr(e, "Angle", "45");
      // An ink is converted if the document converts all of them or if its name is in the list;
      // the flag once true stays true through the loop.
      bool to_process = d.inks.all_to_process;
      for (const auto& n : d.inks.to_process) to_process = to_process || n == s.name;
      set_attr(e, "ConvertToProcess", flag(to_process));
      set_attr(e, "Frequency", "70");
      set_attr(e, "NeutralDensity", "0.5");
      set_attr(e, "PrintInk", "true");
      // Carries on from the process inks: the first spot swatch gets 5, the next 6, in swatch
      // order.
      set_attr(e, "TrapOrder", std::to_string(++ink_count));
      set_attr(e, "InkType", "Normal");
    } else if (const auto* t = std::get_if<color::SwatchTint>(&s.value.value)) {
      XmlElement e = append_element(tints, "Tint");
      set_attr(e, "Self", swatch_ref(ctx, s.name));
      set_attr(e, "TintValue", pct(t->tint));
      // The base is given by ref, so the base swatch may come before or after the tint in the
      // document. Tints are built under their own parent and placed after the colours in the
      // finished part.
      set_attr(e, "BaseColor", swatch_ref(ctx, t->base));
      set_attr(e, "Name", s.name);
      set_attr(e, "ColorOverride", "Normal");
      set_attr(e, "AlternateSpace", "NoAlternateColor");
      set_attr(e, "AlternateColorValue", "");
      set_attr(e, "ColorEditable", "true");
      set_attr(e, "ColorRemovable", "true");
      set_attr(e, "Visible", "true");
      set_attr(e, "SwatchCreatorID", "7937");
    }
  }
}

// Each gradient swatch with its stops; a stop's colour that no swatch wrote
// is written among `stop_colors` under a new id.
void write_gradient_swatches(ExportContext& ctx, XmlElement gradients, XmlElement stop_colors,
                             std::vector<std::pair<Color, std::string>>& written) {
  const auto& d = ctx.document;
  // A second walk over the same swatches, needed because a gradient may use a colour whose swatch
  // comes after it in the list. Running it before the colour pass would leave `written` empty and
  // give such stops needless colours of their own.
  for (const auto& s : d.swatches) {
    const auto* g = std::get_if<color::SwatchGradient>(&s.value.value);
    if (!g) continue;
    const std::string self = swatch_ref(ctx, s.name);
    XmlElement e = append_element(gradients, "Gradient");
    set_attr(e, "Self", self);
    set_attr(e, "Type", g->gradient.kind == color::GradientKind::kRadial ? "Radial" : "Linear");
    set_attr(e, "Name", s.name);
    set_attr(e, "ColorEditable", "true");
    set_attr(e, "ColorRemovable", "true");
    set_attr(e, "Visible", "true");
    set_attr(e, "SwatchCreatorID", "7937");
    // The stops' ids are built from the gradient's ref with spaces and slashes turned to
    // underscores: a ref of "Gradient/Warm Red" gives "Gradient_Warm_RedGradientStop0" for its
    // first stop. The gradient's own Self keeps its original form.
    std::string stop_prefix = self;
    for (char& ch : stop_prefix)
      if (ch == ' ' || ch == '/') ch = '_';
    const auto& stops = g->gradient.stops;
    for (std::size_t i = 0; i < stops.size(); ++i) {
      std::string ref;
      // The first equal entry is taken, so of two swatches with the same components the earlier
      // one is referred to. Only the components and model are compared, not the swatch name or
      // whether it is spot or process.
      for (const auto& [c, r] : written)
        if (same_color(c, stops[i].color)) {
          ref = r;
          break;
        }
      // An empty ref means no match. An id is drawn only in this case, so matched stops use none
      // up.
      if (ref.empty()) {
        ref = "Color/" + u_ref(ctx.new_id());
        // The colour is written with Visible false, as it serves the gradient and is not a swatch
        // of the document. It goes to `stop_colors`, not to the gradient's parent, because colours
        // are placed before gradients in the part.
        color_element(stop_colors, ref, "$ID/", "Process", stops[i].color, "Normal", true, true, false);
        // Later stops, in this gradient or the next, can then reuse the new colour: stops of red,
        // blue and red with no such swatches give two colours, not three. A NaN component never
        // compares equal, so such a stop gets a new colour each time.
        written.emplace_back(stops[i].color, ref);
      }
      XmlElement stop = append_element(e, "GradientStop");
      set_attr(stop, "Self", fmt::format("{}GradientStop{}", stop_prefix, i));
      set_attr(stop, "StopColor", ref);
      set_attr(stop, "Location", pct(stops[i].offset));
      // The document keeps a midpoint on the stop that begins an interval, while the element
      // carries it on the stop that ends it. With three stops, stop 1 gets the midpoint of stop 0
      // and stop 2 that of stop 1; the first stop has no Midpoint, and the last stop's own value
      // is not written.
      if (i > 0) set_attr(stop, "Midpoint", pct(stops[i - 1].midpoint));
    }
  }
}

// The fixed entry for no colour. It depends on nothing in the document, and its Self is a constant
// that can be referred to without a lookup.
void write_none_swatch(XmlElement root) {
  XmlElement none = append_element(root, "Swatch");
  set_attr(none, "Self", "Swatch/None");
  set_attr(none, "Name", "None");
  set_attr(none, "ColorEditable", "false");
  set_attr(none, "ColorRemovable", "false");
  set_attr(none, "Visible", "true");
  set_attr(none, "SwatchCreatorID", "7937");
}

// The colour groups, each member by the ref its swatch was written under.
void write_color_groups(const ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  for (std::size_t g = 0; g < d.color_groups.size(); ++g) {
    const auto& group = d.color_groups[g];
    XmlElement e = append_element(root, "ColorGroup");
    set_attr(e, "Self", "ColorGroup/" + escape_idml_ref_name(group.name));
    set_attr(e, "Name", group.name);
    set_attr(e, "IsRootColorGroup", "false");
    for (std::size_t m = 0; m < group.swatches.size(); ++m) {
      // Only refs already in the map are used; the context is const, so none can be made here. A
      // member without a ref is left out but its index is still spent: if the middle one of three
      // is missing, the ids end in 0 and 2. The group index `g` keeps ids apart between groups
      // that share a swatch.
      auto it = ctx.swatch_refs.find(group.swatches[m]);
      if (it == ctx.swatch_refs.end()) continue;
      XmlElement member = append_element(e, "ColorGroupSwatch");
      set_attr(member, "Self", fmt::format("u{}ColorGroupSwatch{}", g, m));
      set_attr(member, "SwatchItemRef", it->second);
    }
  }
}

// The document's dashed, dotted and striped stroke styles, then the
// built-in ones.
void write_stroke_styles(const doc::Document& d, XmlElement root) {
  for (const auto& style : d.stroke_styles) {
    // Starts as an empty handle; each branch below creates the element its kind needs, and Self
    // and Name are then set once for all three.
    XmlElement e;
    if (const auto* dashed = std::get_if<doc::StrokeType::Dashed>(&style.kind.value)) {
      e = append_element(root, "DashedStrokeStyle");
      std::string dashes;
      // The separator goes before every value but the first, so a pattern of 3 and 2 becomes "3 2"
      // and an empty pattern an empty array.
      for (double v : dashed->pattern) dashes += (dashes.empty() ? "" : " ") + num(v);
      set_attr(e, "DashArray", dashes);
    } else if (style.kind.kind() == doc::StrokeKind::kDotted) {
      e = append_element(root, "DottedStrokeStyle");
      // All dotted styles get this same array; nothing in it comes from the document's style.
      set_attr(e, "DotArray", "0 200");
    } else if (const auto* stripes = std::get_if<doc::StrokeType::Stripes>(&style.kind.value)) {
      e = append_element(root, "StripedStrokeStyle");
      std::string array;
      for (const auto& band : stripes->bands) {
        if (!array.empty()) array += ' ';
        // Each band is written as its start and its end, not as start and width: an offset of 0.25
        // with a width of 0.5 gives the percentages for 0.25 and 0.75.
        array += pct(band.offset) + " " + pct(band.offset + band.width);
      }
      set_attr(e, "StripeArray", array);
    } else {
      // Other kinds have no element here. Skipping on is required, as `e` is still empty and must
      // not reach the shared attributes below.
      continue;
    }
    set_attr(e, "Self", "CustomStrokeStyle/" + style.name);
    set_attr(e, "Name", style.name);
  }

  static constexpr std::string_view kBuiltInStrokes[] = {
      "Triple_Stroke",   "ThickThinThick", "ThinThickThin",  "ThickThick",        "ThickThin",
      "ThinThick",       "ThinThin",       "Japanese Dots",  "White Diamond",     "Left Slant Hash",
      "Right Slant Hash", "Straight Hash", "Wavy",           "Canned Dotted",     "Canned Dashed 3x2",
      "Canned Dashed 4x4", "Dashed",       "Solid"};
  for (auto name : kBuiltInStrokes) {
    XmlElement e = append_element(root, "StrokeStyle");
    set_attr(e, "Self", fmt::format("StrokeStyle/$ID/{}", name));
    set_attr(e, "Name", fmt::format("$ID/{}", name));
  }
}

}  // namespace

// Builds the graphic part in two steps: colours go straight under `root`, while inks, tints,
// gradients and the stops' extra colours are gathered aside during the walks over the swatches.
// The finished order is colours, stop colours, inks, tints, None, gradients, colour groups and
// stroke styles. The colour pass must precede the gradient pass, which searches what it wrote.
void write_graphic_part(ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  // These three are written for every document under fixed refs. Paper alone takes its colour from
  // the document and is the only one of them marked editable; none is removable.
  color_element(root, "Color/Black", "Black", "Process", Color::cmyk(0, 0, 0, 1), "Specialblack", false, false, true);
  color_element(root, "Color/Paper", "Paper", "Process", paper_color(d), "Specialpaper", true, false, true);
  color_element(root, "Color/Registration", "Registration", "Registration", Color::cmyk(1, 1, 1, 1),
                "Specialregistration", false, false, true);

  // Elements of the later groups are built aside, in the same document, and
  // moved into place.
  XmlElement aside = root.root().append_child("aside");
  XmlElement stop_colors = append_element(aside, "stops");
  XmlElement inks = append_element(aside, "inks");
  XmlElement tints = append_element(aside, "tints");
  std::vector<std::pair<Color, std::string>> written;

  // Shared by the process and the spot inks so that their trap orders form one unbroken run.
  int ink_count = 0;
  write_process_inks(inks, ink_count);
  write_color_and_tint_swatches(ctx, root, inks, tints, written, ink_count);
  XmlElement gradients = append_element(aside, "gradients");
  write_gradient_swatches(ctx, gradients, stop_colors, written);

  // Moving a child takes it out of `from`, so `first_child` yields the next one and the order is
  // kept. The `break` matters: if a move failed, the same child would be found again and the loop
  // would not end.
  auto move_children = [&](XmlElement from) {
    while (XmlElement c = from.first_child())
      if (!root.append_move(c)) break;
  };
  move_children(stop_colors);
  move_children(inks);
  move_children(tints);
  write_none_swatch(root);
  move_children(gradients);
  // The holder sits beside `root` at the top of the document, where only one element may stand in
  // well-formed XML. It goes after the last move, since removing it destroys whatever is still
  // inside and leaves the handles into it unusable.
  root.root().remove_child(aside);

  // Comes after the swatches, as a group refers to them through the refs recorded in the context.
  write_color_groups(ctx, root);
  write_stroke_styles(d, root);
}

namespace {

// What the fonts part says of a face: its own PostScript name (behind the
// "$ID/" the format puts before it), whether it
// is installed here (the face of that family and style, not a fallback)
// and its outlines' kind; a face not found keeps the name made of its
// family and style.
struct FontFacts {
  std::string postscript_name;
  bool installed = false;
  // Stays as it is for a face that was not found and for one without a CFF table.
  std::string type = "OpenTypeTT";
};

FontFacts font_facts(const fonts::FontResolver& resolver, std::string_view family, std::string_view style) {
  FontFacts facts;
  // The fallback name, set first so that the early return below can hand it back: family "Some
  // Serif" and style "Bold Italic" give "$ID/SomeSerif-BoldItalic".
  facts.postscript_name = fmt::format("$ID/{}-{}", without_spaces(family), without_spaces(style));
  // A family installed but not yet used in this process is loaded first.
  // A family that cannot be loaded is looked up next as any missing one, and its text set in a substitute with a
  // warning.
  if (!fonts::has_font_family(resolver, family)) (void)fonts::load_font_family_on_demand(fonts::font_database(), family);
  const fonts::FontFaceRef face = fonts::find_font_face(resolver, family, style);
  // The lookup may answer with a substitute, so family and style are compared exactly with what
  // was asked for. Without this test a missing font would be reported as installed, under the
  // substitute's PostScript name.
  if (!face || face->family != family || face->style != style) return facts;
  facts.installed = true;
  // A face may have no PostScript name or an empty one; the made-up name then stays, though the
  // font still counts as installed.
  if (const std::optional<std::string>& name = fonts::postscript_name(*face); name && !name->empty())
    facts.postscript_name = "$ID/" + *name;
  // A CFF or CFF2 table means PostScript outlines. Table tags are four characters long, hence the
  // space at the end of the first one.
  if (!fonts::face_table(*face, fonts::make_tag('C', 'F', 'F', ' ')).empty() ||
      !fonts::face_table(*face, fonts::make_tag('C', 'F', 'F', '2')).empty())
    facts.type = "OpenTypeCFF";
  return facts;
}

}  // namespace

// Writes the composite fonts, then a FontFamily for each family in `ctx.font_usage`. Usage
// recorded after this call does not reach the part, so whatever adds fonts to the context has to
// run first.
void write_fonts_part(ExportContext& ctx, XmlElement root) {
  for (const auto& font : ctx.document.styles->composite_fonts) {
    const std::string escaped = escape_idml_ref_name(font.name);
    XmlElement e = append_element(root, "CompositeFont");
    set_attr(e, "Self", "CompositeFont/" + escaped);
    set_attr(e, "Name", font.name);
    for (std::size_t i = 0; i < font.entries.size(); ++i) {
      const auto& entry = font.entries[i];
      XmlElement x = append_element(e, "CompositeFontEntry");
      // The entry's index makes the id unique within its composite font, and the escaped name
      // keeps it apart from those of other composite fonts.
      set_attr(x, "Self", fmt::format("qwComposite{}_{}", escaped, i));
      set_attr(x, "Name", entry.name);
      set_attr(x, "CustomCharacters", entry.characters);
      set_attr(x, "FontStyle", entry.style);
      set_attr(x, "RelativeSize", pct(entry.relative_size));
      set_attr(x, "HorizontalScale", pct(entry.horizontal_scale));
      set_attr(x, "VerticalScale", pct(entry.vertical_scale));
      set_attr(x, "BaselineShift", pct(entry.baseline_shift));
      set_attr(x, "ScaleOption", flag(entry.scale_option));
      append_typed(append_element(x, "Properties"), "AppliedFont", "string", entry.family);
      // Adds the entry's font to the usage, so that the loop below also lists fonts the document
      // reaches only through a composite font. This is why the composite fonts are handled first.
      ctx.font_usage[entry.family].insert(entry.style);
    }
  }
  const fonts::FontResolver resolver = fonts::get_font_resolver(fonts::font_database(), ctx.document.scratch);
  for (const auto& [family, styles] : ctx.font_usage) {
    // The id is written in hexadecimal: 26 gives "di1a". It also begins the ids of the family's
    // fonts, so it is kept for the inner loop.
    const std::string self = fmt::format("di{:x}", ctx.new_id());
    XmlElement e = append_element(root, "FontFamily");
    set_attr(e, "Self", self);
    set_attr(e, "Name", family);
    for (const auto& style : styles) {
      const std::string full = family + " " + style;
      // May load the family on the way. A font that is not found is still listed, with the name
      // made from its family and style and the status NotAvailable, so the part names each font
      // used.
      const FontFacts facts = font_facts(resolver, family, style);
      XmlElement f = append_element(e, "Font");
      set_attr(f, "Self", fmt::format("{}Fontn{}", self, full));
      set_attr(f, "FontFamily", family);
      set_attr(f, "Name", full);
      set_attr(f, "PostScriptName", facts.postscript_name);
      set_attr(f, "Status", facts.installed ? "Installed" : "NotAvailable");
      set_attr(f, "FontStyleName", style);
      set_attr(f, "FontType", facts.type);
      set_attr(f, "WritingScript", "0");
      set_attr(f, "FullName", full);
      set_attr(f, "FullNameNative", full);
      set_attr(f, "FontStyleNameNative", style);
      set_attr(f, "PlatformName", "$ID/");
      set_attr(f, "Version", "$ID/");
      set_attr(f, "TypekitID", "$ID/");
    }
  }
}

namespace {

void write_document_preference(XmlElement root, const doc::DocSettings& settings) {
  const auto& s = settings;
  XmlElement p = append_element(root, "DocumentPreference");
  set_attr(p, "PageHeight", num(s.page_height));
  set_attr(p, "PageWidth", num(s.page_width));
  set_attr(p, "PagesPerDocument", "1");
  set_attr(p, "FacingPages", flag(s.facing_pages));
  set_attr(p, "DocumentBleedTopOffset", num(s.bleed.top));
  set_attr(p, "DocumentBleedBottomOffset", num(s.bleed.bottom));
  // The document's inside and outside stand for left and right too; one stored value serves both
  // readings of the attribute.
  set_attr(p, "DocumentBleedInsideOrLeftOffset", num(s.bleed.inside));
  set_attr(p, "DocumentBleedOutsideOrRightOffset", num(s.bleed.outside));
  // Three links in a chain are enough to show that all four sides are equal. The comparison is
  // exact, so sides that differ by a rounding error count as not uniform.
  auto uniform = [](const doc::PageInsets& i) {
    return i.top == i.bottom && i.bottom == i.inside && i.inside == i.outside;
  };
  set_attr(p, "DocumentBleedUniformSize", flag(uniform(s.bleed)));
  set_attr(p, "SlugTopOffset", num(s.slug.top));
  set_attr(p, "SlugBottomOffset", num(s.slug.bottom));
  set_attr(p, "SlugInsideOrLeftOffset", num(s.slug.inside));
  // The words in this name stand in the other order than in the bleed attribute above; the names
  // belong to the format, so they must not be made alike.
  set_attr(p, "SlugRightOrOutsideOffset", num(s.slug.outside));
  set_attr(p, "DocumentSlugUniformSize", flag(uniform(s.slug)));
  set_attr(p, "PreserveLayoutWhenShuffling", "true");
  set_attr(p, "AllowPageShuffle", "true");
  set_attr(p, "OverprintBlack", flag(s.overprint_black));
  set_attr(p, "PageBinding", s.right_to_left_binding ? "RightToLeft" : "LeftToRight");
  set_attr(p, "ColumnDirection", "Horizontal");
  static constexpr std::string_view kIntents[] = {"PrintIntent", "WebIntent", "MobileIntent"};
  // The enum's value is the index, so the names must stay in its order. Values past the end are
  // held to the last entry: 5 would give MobileIntent instead of reading outside the array. The
  // other name tables below work the same way, each with its own last index.
  set_attr(p, "Intent", kIntents[std::min<std::size_t>(static_cast<std::size_t>(s.intent), 2)]);
  set_attr(p, "CreatePrimaryTextFrame", flag(s.primary_text_frame));
  set_attr(p, "ColumnGuideLocked", "true");
  // Follows the same setting as CreatePrimaryTextFrame, so the two attributes cannot disagree.
  set_attr(p, "MasterTextFrame", flag(s.primary_text_frame));
  set_attr(p, "SnippetImportUsesOriginalLocation", "false");
}

// The page whose margins stand for the document's: the first parent page's,
// or the first page's.
const doc::Page* margin_page_of(const doc::Document& d) {
  // Stays null when no page is found, and the caller has to test for that. Otherwise the result
  // points into the document and lasts only as long as its list of pages is left unchanged.
  const doc::Page* margin_page = nullptr;
  // Only the first parent is looked at: if it has no pages, the search turns to the spreads even
  // if a second parent has some.
  if (!d.parents.empty() && !d.parents.front()->pages.empty()) {
    margin_page = &d.parents.front()->pages.front();
  } else {
    // Spreads without pages are stepped over, so the result is the first page of the first spread
    // that has one.
    for (const auto& spread : d.spreads)
      if (!spread->pages.empty()) {
        margin_page = &spread->pages.front();
        break;
      }
  }
  return margin_page;
}

void write_view_preference(XmlElement root, const doc::DocSettings& settings) {
  const auto& s = settings;
  static constexpr std::string_view kUnits[] = {"Points",      "Picas",       "Inches",  "InchesDecimal",
                                                "Millimeters", "Centimeters", "Ciceros", "Agates",
                                                "Pixels",      "U",           "Ha"};
  // The limit of 10 is the last index of the eleven names above. A unit added to the enum needs a
  // name in its place and a higher limit, or it would be written as the last one, Ha.
  auto unit = [](geom::Unit u) { return kUnits[std::min<std::size_t>(static_cast<std::size_t>(u), 10)]; };
  XmlElement view = append_element(root, "ViewPreference");
  set_attr(view, "HorizontalMeasurementUnits", unit(s.horizontal_units));
  set_attr(view, "VerticalMeasurementUnits", unit(s.vertical_units));
  set_attr(view, "RulerOrigin", "SpreadOrigin");
  set_attr(view, "CursorKeyIncrement", num(s.keyboard_increment));
  set_attr(view, "PointsPerInch", "72");
}

void write_grid_preference(XmlElement root, const doc::DocSettings& settings) {
  const auto& s = settings;
  XmlElement grid = append_element(root, "GridPreference");
  set_attr(grid, "HorizontalGridlineDivision", num(s.grid.horizontal));
  set_attr(grid, "VerticalGridlineDivision", num(s.grid.vertical));
  // The document has a single count of subdivisions, which is written for both directions; the
  // gridline divisions above are separate values.
  set_attr(grid, "HorizontalGridSubdivision", dec(s.grid.subdivisions));
  set_attr(grid, "VerticalGridSubdivision", dec(s.grid.subdivisions));
  set_attr(grid, "GridsInBack", flag(s.grid.in_back));
  set_attr(grid, "BaselineStart", num(s.baseline_grid.start));
  set_attr(grid, "BaselineDivision", num(s.baseline_grid.increment));
  set_attr(grid, "BaselineViewThreshold", pct(s.baseline_grid.view_threshold));
  // Anything other than the top of the page is written as relative to the margin.
  set_attr(grid, "BaselineGridRelativeOption", s.baseline_grid.relative_to == doc::GridRelative::kTopOfPage
                                                   ? "TopOfPageOfBaselineGridRelativeOption"
                                                   : "TopOfMarginOfBaselineGridRelativeOption");
}

void write_footnote_option(ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  const auto& f = d.footnote_options;
  XmlElement fo = append_element(root, "FootnoteOption");
  set_attr(fo, "StartAt", dec(f.start_at));
  set_attr(fo, "Prefix", f.prefix);
  set_attr(fo, "Suffix", f.suffix);
  // Styles are referred to by refs formed from their names, with the name table for their own
  // kind; the paragraph and character tables must not be swapped.
  set_attr(fo, "FootnoteTextStyle", format_idml_ref("ParagraphStyle", kParagraphStyleNames, f.para_style));
  set_attr(fo, "FootnoteMarkerStyle", format_idml_ref("CharacterStyle", kCharacterStyleNames, f.ref_char_style));
  set_attr(fo, "SeparatorText", f.separator);
  set_attr(fo, "SpaceBetween", num(f.space_between));
  set_attr(fo, "Spacer", num(f.space_before));
  static constexpr std::string_view kBaselines[] = {"AscentOffset", "CapHeight",   "LeadingOffset",
                                                    "XHeight",      "FixedHeight", "EmboxHeight"};
  set_attr(fo, "FootnoteFirstBaselineOffset",
           kBaselines[std::min<std::size_t>(static_cast<std::size_t>(f.first_baseline), 5)]);
  set_attr(fo, "FootnoteMinimumFirstBaselineOffset", num(f.first_baseline_min));
  set_attr(fo, "EnableStraddling", flag(f.span_columns));
  set_attr(fo, "RuleOn", flag(f.rule.on));
  set_attr(fo, "RuleLineWeight", num(f.rule.weight));
  set_attr(fo, "RuleTint", pct(f.rule.tint));
  set_attr(fo, "RuleLeftIndent", num(f.rule.left_indent));
  set_attr(fo, "RuleWidth", num(f.rule.width));
  set_attr(fo, "RuleOffset", num(f.rule.offset));
  // The remaining options are written as typed child elements under Properties, not as attributes
  // of the FootnoteOption element.
  XmlElement props = append_element(fo, "Properties");
  static constexpr std::string_view kStyles[] = {"Arabic",       "UpperRoman",         "LowerRoman",
                                                 "UpperLetters", "LowerLetters",       "SingleLeadingZeros",
                                                 "DoubleLeadingZeros", "TripleLeadingZeros", "Symbols"};
  enum_property(props, "FootnoteNumberingStyle", kStyles[std::min<std::size_t>(static_cast<std::size_t>(f.style), 8)]);
  static constexpr std::string_view kRestart[] = {"DontRestart", "PageRestart", "SpreadRestart", "SectionRestart"};
  enum_property(props, "RestartNumbering", kRestart[std::min<std::size_t>(static_cast<std::size_t>(f.restart), 3)]);
  static constexpr std::string_view kAffix[] = {"NoPrefixSuffix", "PrefixSuffixReference", "PrefixSuffixMarker",
                                                "PrefixSuffixBoth"};
  enum_property(props, "ShowPrefixSuffix", kAffix[std::min<std::size_t>(static_cast<std::size_t>(f.affix_in), 3)]);
  // The OpenType positions are folded into the plain ones, as the format's word makes no such
  // difference; every other position leaves the marker normal.
  std::string_view marker = "NormalMarker";
  if (f.ref_position == doc::Position::kSuperscript || f.ref_position == doc::Position::kOtSuperscript)
    marker = "SuperscriptMarker";
  else if (f.ref_position == doc::Position::kSubscript || f.ref_position == doc::Position::kOtSubscript)
    marker = "SubscriptMarker";
  enum_property(props, "MarkerPositioning", marker);
  // The colour is written as a reference to a swatch, hence the type "object"; it comes from the
  // same function that gave the swatches their Self, so the two agree.
  append_typed(props, "RuleColor", "object", swatch_ref(ctx, f.rule.color));
}

}  // namespace

void write_preferences_part(ExportContext& ctx, XmlElement root) {
  const auto& d = ctx.document;
  const auto& s = d.settings;
  write_document_preference(root, s);
  // A document without any page to take margins from gets no margin preference at all, rather than
  // one with made-up values.
  if (const doc::Page* margin_page = margin_page_of(d)) write_margin_preference(root, *margin_page);
  write_view_preference(root, s);
  write_grid_preference(root, s);
  set_attr(append_element(root, "PasteboardPreference"), "PasteboardMargins",
           format_xml_point(s.pasteboard.first, s.pasteboard.second));

  write_footnote_option(ctx, root);
  // Only two spaces are told apart: whatever is not RGB is written as CMYK.
  set_attr(append_element(root, "TransparencyPreference"), "BlendingSpace",
           d.settings.blend_space == color::BlendSpace::kRgb ? "RGB" : "CMYK");
  XmlElement text = append_element(root, "TextPreference");
  set_attr(text, "SuperscriptSize", num(s.advanced_type.superscript_size));
  set_attr(text, "SuperscriptPosition", num(s.advanced_type.superscript_position));
  set_attr(text, "SubscriptSize", num(s.advanced_type.subscript_size));
  set_attr(text, "SubscriptPosition", num(s.advanced_type.subscript_position));
}

}  // namespace qw::idml
