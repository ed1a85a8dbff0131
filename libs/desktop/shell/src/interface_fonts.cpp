/*
 * Picks the faces the interface is drawn with and hands them to a window, both as named fallback
 * chains for its font library and as merged fonts for its widgets. A refresh decides whether a
 * set-up is due; the set-up takes the embedded faces, adds the system fonts once the font database
 * is ready, builds one set of definitions from them and feeds both consumers from that set. The
 * choice of system fonts is shared by all windows of the process behind a lock and is made again
 * only when the database gives another catalogue. Until the database is ready a window runs on the
 * embedded faces alone and keeps asking for repaints, so that a later refresh can complete it.
 */
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/system_font_choices.hpp"

#include <hb-ot.h>
#include <hb.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>

#include "qw/base/ascii.hpp"
#include "qw/base/log.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::desktop {

namespace {

using namespace std::string_view_literals;

// In each of these lists the order is the preference: the first family that resolves and has a
// glyph for the row's probe character serves the script, and the names after it are not tried.
// Putting a name earlier therefore changes the face on every system that has both.
constexpr std::string_view kJpan[] = {"Hiragino Sans"sv,     "Hiragino Kaku Gothic ProN"sv, "Yu Gothic UI"sv,
                                      "Yu Gothic"sv,         "Meiryo"sv,                    "MS Gothic"sv,
                                      "Noto Sans CJK JP"sv,  "Noto Sans JP"sv,              "Source Han Sans JP"sv,
                                      "IPAexGothic"sv,       "Droid Sans Fallback"sv};
constexpr std::string_view kHans[] = {"PingFang SC"sv,      "Hiragino Sans GB"sv,   "Microsoft YaHei"sv,
                                      "Noto Sans CJK SC"sv, "Source Han Sans SC"sv, "WenQuanYi Micro Hei"sv};
constexpr std::string_view kHant[] = {"PingFang TC"sv, "Microsoft JhengHei"sv, "Noto Sans CJK TC"sv,
                                      "Source Han Sans TC"sv};
constexpr std::string_view kKore[] = {"Apple SD Gothic Neo"sv, "Malgun Gothic"sv,     "Noto Sans CJK KR"sv,
                                      "Noto Sans KR"sv,        "Source Han Sans K"sv, "NanumGothic"sv,
                                      "UnDotum"sv};
constexpr std::string_view kTaml[] = {"Tamil Sangam MN"sv, "Tamil MN"sv,           "Nirmala UI"sv, "Latha"sv,
                                      "Noto Sans Tamil"sv, "Noto Sans Tamil UI"sv, "Lohit Tamil"sv};
// A family may stand in several lists, as "Nirmala UI" does here and in the Tamil list. It is then
// loaded once, under the script of the earlier row in the table.
constexpr std::string_view kDeva[] = {"Kohinoor Devanagari"sv, "Devanagari Sangam MN"sv,  "Nirmala UI"sv,
                                      "Mangal"sv,              "Noto Sans Devanagari"sv, "Lohit Devanagari"sv};
constexpr std::string_view kBeng[] = {"Kohinoor Bangla"sv, "Bangla Sangam MN"sv,  "Nirmala UI"sv,
                                      "Vrinda"sv,          "Noto Sans Bengali"sv, "Lohit Bengali"sv};
constexpr std::string_view kGujr[] = {"Kohinoor Gujarati"sv, "Gujarati Sangam MN"sv, "Nirmala UI"sv,
                                      "Shruti"sv,            "Noto Sans Gujarati"sv, "Lohit Gujarati"sv};
constexpr std::string_view kGuru[] = {"Gurmukhi Sangam MN"sv, "Gurmukhi MN"sv,        "Nirmala UI"sv,
                                      "Raavi"sv,              "Noto Sans Gurmukhi"sv, "Lohit Gurmukhi"sv};
constexpr std::string_view kKnda[] = {"Kannada Sangam MN"sv, "Nirmala UI"sv, "Tunga"sv, "Noto Sans Kannada"sv,
                                      "Lohit Kannada"sv};
constexpr std::string_view kMlym[] = {"Malayalam Sangam MN"sv, "Nirmala UI"sv, "Kartika"sv, "Noto Sans Malayalam"sv,
                                      "Lohit Malayalam"sv};
constexpr std::string_view kTelu[] = {"Kohinoor Telugu"sv, "Telugu Sangam MN"sv, "Nirmala UI"sv,
                                      "Gautami"sv,         "Noto Sans Telugu"sv, "Lohit Telugu"sv};
constexpr std::string_view kOrya[] = {"Oriya Sangam MN"sv, "Nirmala UI"sv, "Kalinga"sv, "Noto Sans Oriya"sv,
                                      "Lohit Odia"sv};
constexpr std::string_view kSinh[] = {"Sinhala Sangam MN"sv, "Nirmala UI"sv, "Iskoola Pota"sv, "Noto Sans Sinhala"sv,
                                      "LKLUG"sv};
constexpr std::string_view kThai[] = {"Thonburi"sv, "Leelawadee UI"sv, "Tahoma"sv, "Noto Sans Thai"sv, "Loma"sv};
constexpr std::string_view kKhmr[] = {"Khmer Sangam MN"sv, "Leelawadee UI"sv, "Khmer UI"sv, "Noto Sans Khmer"sv,
                                      "Khmer OS"sv};
constexpr std::string_view kLaoo[] = {"Lao Sangam MN"sv, "Leelawadee UI"sv, "Lao UI"sv, "Noto Sans Lao"sv,
                                      "Phetsarath OT"sv};
constexpr std::string_view kMymr[] = {"Myanmar Sangam MN"sv, "Myanmar Text"sv, "Noto Sans Myanmar"sv, "Padauk"sv};
constexpr std::string_view kArab[] = {"Geeza Pro"sv,        "Arial"sv,             "Segoe UI"sv,   "Tahoma"sv,
                                      "Noto Sans Arabic"sv, "Noto Naskh Arabic"sv, "DejaVu Sans"sv};
constexpr std::string_view kHebr[] = {"Arial Hebrew"sv, "Segoe UI"sv, "Noto Sans Hebrew"sv, "DejaVu Sans"sv};
constexpr std::string_view kArmn[] = {"Mshtakan"sv, "Segoe UI"sv, "Sylfaen"sv, "Noto Sans Armenian"sv,
                                      "DejaVu Sans"sv};
constexpr std::string_view kGeor[] = {"Segoe UI"sv, "Sylfaen"sv, "Noto Sans Georgian"sv, "DejaVu Sans"sv};
constexpr std::string_view kEthi[] = {"Kefa"sv, "Ebrima"sv, "Nyala"sv, "Noto Sans Ethiopic"sv, "Abyssinica SIL"sv};

// The order of the rows counts twice: an earlier row claims a family that several rows share, and
// the scripts outside the Han group keep this order in the fallback chains. The Hans and Hant rows
// probe the same character, so only their family lists tell them apart. The Jpan row probes a
// hiragana letter, which a face with Han characters alone does not pass.
constexpr ScriptCandidates kScripts[] = {
    {"Jpan", U'\u3042', kJpan}, {"Hans", U'\u4E2D', kHans}, {"Hant", U'\u4E2D', kHant}, {"Kore", U'\uD55C', kKore},
    {"Taml", U'\u0BA4', kTaml}, {"Deva", U'\u0915', kDeva}, {"Beng", U'\u0995', kBeng}, {"Gujr", U'\u0A95', kGujr},
    {"Guru", U'\u0A15', kGuru}, {"Knda", U'\u0C95', kKnda}, {"Mlym", U'\u0D15', kMlym}, {"Telu", U'\u0C15', kTelu},
    {"Orya", U'\u0B15', kOrya}, {"Sinh", U'\u0D9A', kSinh}, {"Thai", U'\u0E01', kThai}, {"Khmr", U'\u1780', kKhmr},
    {"Laoo", U'\u0E81', kLaoo}, {"Mymr", U'\u1000', kMymr}, {"Arab", U'\u0639', kArab}, {"Hebr", U'\u05D0', kHebr},
    {"Armn", U'\u0531', kArmn}, {"Geor", U'\u10D0', kGeor}, {"Ethi", U'\u12A0', kEthi},
};

// Faces of symbols the interface shows (check marks, arrows) that the
// embedded faces lack: the toolkit's own defaults.
constexpr std::string_view kToolkitDefaultFamilies[] = {"Noto Sans Symbols2"sv, "Noto Sans Symbols"sv,
                                                        "Noto Sans Math"sv};

// The face of `family` ("Regular") when the database knows that family
// and gives a face of it with its bytes; nothing otherwise.
fonts::FontFaceRef resolve_family(const fonts::FontResolver& resolver, std::string_view family) {
  std::string name(family);
  // An unknown name gets a second chance without its font format suffix. When neither form is
  // known the function ends here, before a face is resolved.
  if (!fonts::has_font_family(resolver, name)) {
    auto base = fonts::strip_font_format_suffix(name);
    if (!base || !fonts::has_font_family(resolver, *base)) return nullptr;
  }
  fonts::FontFaceRef face = fonts::resolve_font_face(resolver, name, "Regular");
  // A face of another family is refused even though the resolver returned it; otherwise a
  // substitute would be registered under the candidate's name. The bytes must be there because
  // both the font library and the widget fonts are built from them.
  if (!face || !equal_ignoring_ascii_case(face->family, family) || face->data.bytes().empty()) return nullptr;
  return face;
}

// Values in the font's own units. The descender is normally negative, so the line height is
// ascender minus descender plus gap. The default of 1 unit per em keeps a division by it harmless.
struct LineMetrics {
  double ascender = 0, descender = 0, line_gap = 0, units_per_em = 1;
};

// Gives nothing when the face has no HarfBuzz font or lacks an ascender or descender, since no
// line box can be worked out then. A units-per-em value under `smallest_em` is replaced by 1,
// which also keeps a zero out of the later divisions.
std::optional<LineMetrics> line_metrics(const fonts::FontFace& face, double smallest_em) {
  hb_font_t* font = face.hb_font();
  if (!font) return std::nullopt;
  hb_position_t a = 0, d = 0, g = 0;
  if (!hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &a) ||
      !hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &d))
    return std::nullopt;
  // A font without a line gap has none.
  if (!hb_ot_metrics_get_position(font, HB_OT_METRICS_TAG_HORIZONTAL_LINE_GAP, &g)) g = 0;
  LineMetrics m{static_cast<double>(a), static_cast<double>(d), static_cast<double>(g),
                static_cast<double>(hb_face_get_upem(face.hb_face()))};
  if (m.units_per_em < smallest_em) m.units_per_em = 1;
  return m;
}

// The line box of the "ui" font and of the fallback, each in ems.
struct LineBoxes {
  // Heights include the line gap; ascents are measured from the baseline up. Being in ems, the
  // boxes of two fonts with different units per em can be compared directly.
  double ui_height, ui_ascent, fallback_height, fallback_ascent;
};

std::optional<LineBoxes> line_boxes(const fonts::FontFace& ui_face, const fonts::FontFace& fallback) {
  auto ui = line_metrics(ui_face, 1);
  auto fb = line_metrics(fallback, 2);
  if (!ui || !fb) return std::nullopt;
  // With 1000 units per em, an ascender of 1000, a descender of -300 and no gap give a height of
  // 1.3 and an ascent of 1.0.
  return LineBoxes{(ui->ascender - ui->descender + ui->line_gap) / ui->units_per_em, ui->ascender / ui->units_per_em,
                   (fb->ascender - fb->descender + fb->line_gap) / fb->units_per_em, fb->ascender / fb->units_per_em};
}

// The system fonts and the toolkit's defaults chosen from a database's
// catalogue, kept for the process: a second window, or a later set-up in
// the first (a language change), takes them without walking the script
// table again. The catalogue is held, so that its address names the scan
// it came from while the choice is kept.
struct ChosenFonts {
  // Serves as the key of the choice. Holding the pointer keeps the address from being reused by a
  // newer catalogue, which would make an old choice look current.
  std::shared_ptr<const std::vector<fonts::CatalogEntry>> catalogue;
  std::vector<SystemFallbackFont> system;
  std::vector<InterfaceFont> defaults;
};

struct ChosenFontsKept {
  // Guards both `chosen` and `choices`; each reader and writer takes it first.
  std::mutex lock;
  std::shared_ptr<const ChosenFonts> chosen;
  // Goes up once for each walk of the script table, not for each request, so it shows whether the
  // kept choice is being reused.
  std::size_t choices = 0;
};

ChosenFontsKept& chosen_fonts_kept() {
  static ChosenFontsKept kept;
  return kept;
}

// The lock is held through the whole choice, so two threads asking at once make it once and the
// second gets the first one's result. Only the catalogue is compared: the vertical offsets in a
// kept choice belong to the `ui_face` that was passed when it was made. Callers share ownership of
// the result, so it stays valid for them after a newer choice replaces it.
std::shared_ptr<const ChosenFonts> chosen_fonts(fonts::FontDatabase& database, const fonts::FontFace& ui_face) {
  ChosenFontsKept& kept = chosen_fonts_kept();
  std::shared_ptr<const std::vector<fonts::CatalogEntry>> catalogue = database.catalogue();
  const std::lock_guard<std::mutex> hold(kept.lock);
  if (kept.chosen && kept.chosen->catalogue == catalogue) return kept.chosen;
  auto c = std::make_shared<ChosenFonts>();
  c->catalogue = std::move(catalogue);
  fonts::FontResolver resolver{&database, nullptr};
  c->system = choose_system_fallback_fonts(resolver, ui_face);
  // A default family that does not resolve is left out without a message; the chains simply get
  // shorter.
  for (std::string_view family : kToolkitDefaultFamilies)
    if (auto face = resolve_family(resolver, family)) c->defaults.push_back({"default-" + std::string(family), face, 0});
  std::string families;
  for (const SystemFallbackFont& f : c->system) families += (families.empty() ? "" : ", ") + f.family;
  log::info("quirewright::shell", "interface fonts: {} system fallback fonts chosen ({})", c->system.size(), families);
  ++kept.choices;
  kept.chosen = std::move(c);
  return kept.chosen;
}

// The prefix keeps system fonts apart from the embedded names such as "ui" and from the "default-"
// ones. Definitions and chains are matched by this text, so both must be built through this
// function.
std::string registered_name(const SystemFallbackFont& f) { return "system-" + f.family; }

}  // namespace

// The tags are compared exactly and in lower case. A language that matches none of them, "en" for
// example, gets "Jpan", so there is always one preferred Han form.
std::string_view cjk_script_for_language(std::string_view language) {
  if (language == "zh" || language == "zh-cn" || language == "zh-hans") return "Hans";
  if (language == "zh-tw" || language == "zh-hk" || language == "zh-hant") return "Hant";
  if (language == "ko") return "Kore";
  return "Jpan";
}

std::span<const ScriptCandidates> system_font_candidates() { return kScripts; }

// How far, in ems, the fallback's box must go up to be centred on the ui font's box. Take a ui
// height of 1.3 with ascent 1.0, and a fallback height of 1.0 with ascent 0.8: the centred
// fallback baseline lies at 0.3 * 0.5 + 0.8 = 0.95, so the result is 1.0 - 0.95 = 0.05. Missing
// metrics give 0, which means no shift.
float vertical_offset_factor(const fonts::FontFace& ui_face, const fonts::FontFace& fallback) {
  auto boxes = line_boxes(ui_face, fallback);
  if (!boxes) return 0;
  double g = boxes->ui_ascent - ((boxes->ui_height - boxes->fallback_height) * 0.5 + boxes->fallback_ascent);
  // Clamping would let a NaN through, so it is caught first. Infinite values are brought to half
  // an em by the clamp.
  if (std::isnan(g)) return 0;
  return static_cast<float>(std::clamp(g, -0.5, 0.5));
}

// Returns at most one font for each row, in table order, and no family twice. A row without a
// usable candidate adds nothing. The offset is worked out here, once per chosen face, against the
// given ui face.
std::vector<SystemFallbackFont> choose_system_fallback_fonts(const fonts::FontResolver& resolver,
                                                             const fonts::FontFace& ui_face) {
  std::vector<SystemFallbackFont> out;
  for (const auto& row : kScripts) {
    for (std::string_view candidate : row.families) {
      fonts::FontFaceRef face = resolve_family(resolver, candidate);
      // One look-up in the face's character map: the whole coverage of
      // every face tried was 85 % of the interface fonts' set-up in the
      // first frame.
      if (!face || fonts::lookup_glyph_for_char(*face, row.probe) == 0) continue;
      // If "Nirmala UI" already serves Tamil and is also the first usable candidate for
      // Devanagari, no second entry is made and the existing one keeps the script "Taml". Code
      // that looks a font up by script sees only that first script.
      bool taken = std::any_of(out.begin(), out.end(),
                               [&](const SystemFallbackFont& f) { return equal_ignoring_ascii_case(f.family, candidate); });
      if (!taken)
        out.push_back({std::string(candidate), std::string(row.script), face, vertical_offset_factor(ui_face, *face)});
      // The row is served, by this font or by the earlier row that took it.
      break;
    }
  }
  return out;
}

// Lists the Han-group fonts first, in the fixed order of `kCjk`, then the other scripts in the
// order given. `left_out` drops one Han form, the one the caller has already placed in front; it
// has no effect on the other scripts.
std::vector<std::string> system_fallback_family_names(std::span<const SystemFallbackFont> fonts,
                                                      std::string_view left_out) {
  static constexpr std::array<std::string_view, 4> kCjk = {"Jpan", "Hans", "Hant", "Kore"};
  std::vector<std::string> names;
  for (std::string_view cjk : kCjk) {
    if (cjk == left_out) continue;
    for (const SystemFallbackFont& f : fonts)
      if (f.script == cjk) names.push_back(registered_name(f));
  }
  for (const SystemFallbackFont& f : fonts)
    if (std::find(kCjk.begin(), kCjk.end(), f.script) == kCjk.end()) names.push_back(registered_name(f));
  return names;
}

// Keeps the first occurrence of each name and the order. `used` is read and extended, so names
// already in it are dropped as well, and a caller can pass the same set on to a further list.
std::vector<std::string> unique_family_names(std::span<const std::string> names, std::set<std::string>& used) {
  std::vector<std::string> out;
  for (const std::string& name : names)
    if (used.insert(name).second) out.push_back(name);
  return out;
}

// The pointer goes into `families` and is good only until that list is changed; null means no such
// family.
const std::vector<std::string>* FontDefinitions::family(std::string_view name) const {
  for (const auto& [n, list] : families)
    if (n == name) return &list;
  return nullptr;
}

// The first font of that name wins. The pointer is invalidated by adding to `fonts`.
const InterfaceFont* FontDefinitions::font(std::string_view name) const {
  for (const auto& f : fonts)
    if (f.name == name) return &f;
  return nullptr;
}

// Only faces compiled into the program are looked at, so an installed font with the same family
// name does not take their place. The order of the fallbacks matters: `ui` must be settled before
// the semibold and the monospace face can borrow it.
EmbeddedInterfaceFaces embedded_interface_faces() {
  EmbeddedInterfaceFaces out;
  auto loaded = fonts::font_database().loaded_faces();
  auto find = [&](std::string_view family, std::string_view style) -> fonts::FontFaceRef {
    for (const auto& f : *loaded)
      if (f->origin.kind == fonts::FontOriginKind::compiled_in && f->family == family && f->style == style) return f;
    return nullptr;
  };
  out.ui = find("Source Sans 3", "Regular");
  out.ui_semibold = find("Source Sans 3", "Semibold");
  out.mono = find("JetBrains Mono", "Regular");
  if (!out.ui) out.ui = fonts::last_resort_face();
  if (!out.ui_semibold) out.ui_semibold = out.ui;
  if (!out.mono) out.mono = out.ui;
  return out;
}

// Replaces a font of the same name in place, keeping its position, instead of adding a second one
// that look-ups by name would not reach. The offset is 0 because these faces set the baseline the
// fallbacks are fitted to.
void register_ui_font(FontDefinitions& definitions, std::string_view name, fonts::FontFaceRef face) {
  for (InterfaceFont& f : definitions.fonts)
    if (f.name == name) {
      f = InterfaceFont{std::string(name), std::move(face), 0};
      return;
    }
  definitions.fonts.push_back({std::string(name), std::move(face), 0});
}

// A null `system` means the system fonts are not known yet and gives chains of embedded faces and
// toolkit defaults only. Within a chain the order is the order of fallback, so the embedded face
// stays first except in the two arabic families.
FontDefinitions build_interface_font_definitions(std::string_view language, const EmbeddedInterfaceFaces& embedded,
                                                 const std::vector<InterfaceFont>& toolkit_defaults,
                                                 const std::vector<SystemFallbackFont>* system) {
  FontDefinitions d;
  register_ui_font(d, "ui", embedded.ui);
  register_ui_font(d, "ui-semibold", embedded.ui_semibold);
  register_ui_font(d, "mono", embedded.mono);
  std::vector<std::string> defaults;
  for (const auto& f : toolkit_defaults) {
    d.fonts.push_back(f);
    defaults.push_back(f.name);
  }
  d.families = {
      {"proportional", {"ui"}},
      {"monospace", {"mono"}},
      {"semibold", {"ui-semibold", "ui"}},
      {"arabic", {"ui"}},
      {"arabic-semibold", {"ui-semibold", "ui"}},
  };
  // The indices rely on the order of the list just above: 0 is "proportional" and 1 is
  // "monospace". The other families get no toolkit defaults.
  d.families[0].second.insert(d.families[0].second.end(), defaults.begin(), defaults.end());
  d.families[1].second.insert(d.families[1].second.end(), defaults.begin(), defaults.end());
  if (!system) return d;

  // The language's Han form first, then the rest in the table's order.
  const std::string_view preferred = cjk_script_for_language(language);
  // `ordered` may name a font twice, so it goes through `unique_family_names` before it is used.
  // For "zh-tw" the Han forms come out as Hant, Jpan, Hans, Kore, followed by the other scripts.
  std::vector<std::string> ordered, arabic_names;
  for (const auto& f : *system) {
    d.fonts.push_back({registered_name(f), f.face, f.y_offset_factor});
    if (f.script == preferred) ordered.push_back(registered_name(f));
    if (f.script == "Arab") arabic_names.push_back(registered_name(f));
  }
  const std::vector<std::string> rest = system_fallback_family_names(*system, preferred);
  ordered.insert(ordered.end(), rest.begin(), rest.end());
  std::set<std::string> used;
  const std::vector<std::string> names = unique_family_names(ordered, used);

  for (auto& [family, list] : d.families) {
    list.insert(list.end(), names.begin(), names.end());
    if (!family.starts_with("arabic")) continue;
    // The Arabic fonts were just appended with all the others. They are taken out and put in
    // front, so each appears once and Arabic text meets them before the embedded face: "ui, A, B"
    // with B Arabic becomes "B, ui, A".
    std::erase_if(list, [&](const std::string& n) {
      return std::find(arabic_names.begin(), arabic_names.end(), n) != arabic_names.end();
    });
    list.insert(list.begin(), arabic_names.begin(), arabic_names.end());
  }
  return d;
}

namespace {

// The offset factor says how far a fallback's line box is moved up to centre
// it on the "ui" font's; the text layout and the widgets' fonts keep one
// baseline per line and move the fallback's glyphs down from it by as much
// the other way.
float baseline_shift(const InterfaceFont& f) { return -f.y_offset_factor; }

}  // namespace

// Faces are added first because the chains are passed on as the ids the library gives them. A font
// that has no face or fails to load is skipped, and its name then drops out of every chain, so one
// bad system font does not cost the interface the others.
Status install_font_definitions(uikit::FontLibrary& library, const FontDefinitions& d) {
  std::vector<std::pair<std::string, int>> ids;
  for (const auto& f : d.fonts) {
    if (!f.face) continue;
    const float shift = baseline_shift(f);
    auto bytes = f.face->data.bytes();
    auto id = library.add_face_data(bytes, static_cast<int>(f.face->face_index), f.face, uikit::FaceTweak{shift});
    if (!id) {
      log::warn("quirewright::shell", "the interface font \"{}\" cannot be loaded: {}", f.name, id.error().message);
      continue;
    }
    ids.emplace_back(f.name, *id);
  }
  std::vector<std::pair<std::string, std::vector<int>>> families;
  for (const auto& [family, names] : d.families) {
    std::vector<int> chain;
    for (const auto& n : names)
      for (const auto& [name, id] : ids)
        if (name == n) chain.push_back(id);
    // A family with no loaded face is left out altogether, so the library is not given an empty
    // chain.
    if (!chain.empty()) families.emplace_back(family, std::move(chain));
  }
  return library.replace_families(families, "proportional");
}

// Builds one widget font per text size from the same definitions as the chains. The first font of
// a family is the base and the rest are merged into it in chain order, each with its own baseline
// shift. The glyphs asked for come from the language's translations, so the result has to be
// rebuilt when the language changes.
std::vector<uikit::WidgetFont> widget_fonts_for(const FontDefinitions& d, std::string_view language) {
  std::vector<uikit::WidgetFont> out;
  const std::u32string characters = translation_characters(language);
  const auto& styles = interface_text_styles();
  auto make = [&](std::string name, std::string_view family, float size) {
    const std::vector<std::string>* names = d.family(family);
    // A style whose family is unknown, or whose first font has no face, is silently left out. The
    // returned list can therefore be shorter than the calls below suggest, and must be searched by
    // name.
    if (!names || names->empty()) return;
    const InterfaceFont* first = d.font(names->front());
    if (!first || !first->face) return;
    uikit::WidgetFont w;
    w.name = std::move(name);
    w.bytes = first->face->data.bytes();
    w.index = static_cast<int>(first->face->face_index);
    w.size_points = size;
    w.characters = characters;
    for (std::size_t i = 1; i < names->size(); ++i)
      if (const InterfaceFont* f = d.font((*names)[i]); f && f->face)
        w.merged.push_back({f->face->data.bytes(), static_cast<int>(f->face->face_index), baseline_shift(*f)});
    out.push_back(std::move(w));
  };
  // The body style first: the widgets' default font, so that fields,
  // combo boxes, check boxes and buttons read at the labels' size.
  make("body", styles[static_cast<std::size_t>(TextStyle::Body)].family,
       styles[static_cast<std::size_t>(TextStyle::Body)].size);
  make("small", styles[static_cast<std::size_t>(TextStyle::Small)].family,
       styles[static_cast<std::size_t>(TextStyle::Small)].size);
  // The headings of dialog sections, and the dialogs' titles.
  make("heading", styles[static_cast<std::size_t>(TextStyle::Heading)].family, 12);
  make("title", styles[static_cast<std::size_t>(TextStyle::Heading)].family, 16);
  make("semibold", "semibold", styles[static_cast<std::size_t>(TextStyle::Body)].size);
  make("monospace", styles[static_cast<std::size_t>(TextStyle::Monospace)].family,
       styles[static_cast<std::size_t>(TextStyle::Monospace)].size);
  // The letters some icons draw, large enough to stay sharp on big icons.
  make("icon-text", "semibold", 24);
  // The canvas rulers' numbers, drawn at their own 9-point line.
  make("ruler", styles[static_cast<std::size_t>(TextStyle::Small)].family, 9);
  // The name is checked because `make` may have added nothing, and the last entry would then be
  // another style. The rulers draw only digits, a minus and a point, so the translation characters
  // and the merged fallbacks are dropped from this font.
  if (!out.empty() && out.back().name == "ruler") {
    out.back().line_points = 9;
    out.back().characters = U"0123456789-.";
    out.back().merged.clear();
  }
  return out;
}

// Returns whether the system fonts could be included, not whether the installation worked; a
// failed installation is logged and the widget fonts are still set. A caller that gets false has
// to come back once the database is ready.
bool setup_interface_fonts(uikit::Window& window, std::string_view language, fonts::FontDatabase& database) {
  const EmbeddedInterfaceFaces embedded = embedded_interface_faces();
  // The catalogue is used only when the state reads 2. The acquire load makes visible what a
  // thread wrote before it released that state.
  const bool ready = database.walk_state.load(std::memory_order_acquire) == 2;
  const std::shared_ptr<const ChosenFonts> chosen = ready ? chosen_fonts(database, *embedded.ui) : nullptr;
  // An empty list with a lasting address lets the call below bind a reference in both cases,
  // without copying the defaults.
  static const std::vector<InterfaceFont> kNone;
  FontDefinitions d = build_interface_font_definitions(language, embedded, chosen ? chosen->defaults : kNone,
                                                       chosen ? &chosen->system : nullptr);
  if (auto s = install_font_definitions(window.fonts(), d); !s)
    log::warn("quirewright::shell", "the interface fonts cannot be installed: {}", s.error().message);
  window.set_widget_fonts(widget_fonts_for(d, language));
  return ready;
}

std::size_t system_font_choices() {
  ChosenFontsKept& kept = chosen_fonts_kept();
  const std::lock_guard<std::mutex> hold(kept.lock);
  return kept.choices;
}

bool setup_interface_fonts(uikit::Window& window, std::string_view language) {
  return setup_interface_fonts(window, language, fonts::font_database());
}

// True for the first set-up, for a change of language, and once more when the database becomes
// ready after a set-up without system fonts. The initialised test must come first, because the
// language is dereferenced right after it.
bool interface_fonts_due(const InterfaceFontsState& state, std::string_view language, bool database_ready) {
  if (!state.fonts_initialised() || *state.language != language) return true;
  return !state.fonts_complete && database_ready;
}

// Meant to be called in every frame; it costs little when nothing is due. The state takes the
// language and the completeness reported by the set-up itself, which reads the database state
// again.
bool refresh_interface_fonts(uikit::Window& window, InterfaceFontsState& state, std::string_view language,
                             fonts::FontDatabase& database) {
  const bool ready = database.walk_state.load(std::memory_order_acquire) == 2;
  const bool due = interface_fonts_due(state, language, ready);
  if (due) state = {std::string(language), setup_interface_fonts(window, language, database)};
  // An idle window may draw no further frame, and then nobody would notice that the database has
  // become ready. Asking for a repaint every 250 ms keeps the check going, and it stops once the
  // fonts are complete.
  if (!state.fonts_complete) window.request_repaint_after(std::chrono::milliseconds(250));
  return due;
}

}  // namespace qw::desktop
