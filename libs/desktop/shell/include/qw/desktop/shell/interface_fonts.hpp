#pragma once
// The fonts the interface draws its own texts with: three compiled-in faces
// ("ui", "ui-semibold", "mono") and, for the scripts they lack, fonts found
// on the system, tried in an order that depends on the interface language
// (which decides the regional form of Han characters).
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/fonts/font_database.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

// "Hans", "Hant", "Kore" or "Jpan": the Han form an interface language
// prefers, compared exactly ("zh-CN" is not "zh-cn").
std::string_view cjk_script_for_language(std::string_view language);

// One row of the script table: an ISO 15924 code, a character the font
// must have, and the families to try, best first.
struct ScriptCandidates {
  std::string_view script;
  char32_t probe = 0;
  std::span<const std::string_view> families;
};
std::span<const ScriptCandidates> system_font_candidates();

// A system font chosen for a script.
struct SystemFallbackFont {
  std::string family;  // as the candidate was written
  std::string script;
  fonts::FontFaceRef face;  // holds the file's bytes, read once
  float y_offset_factor = 0;
};

// Walks the script table against the fonts the resolver knows: the first
// candidate of each row that resolves to a face of that family with the
// row's probe character; a family already taken for an earlier script is
// not added again.
std::vector<SystemFallbackFont> choose_system_fallback_fonts(const fonts::FontResolver& resolver,
                                                             const fonts::FontFace& ui_face);

// The names the chosen system fonts are registered under ("system-" and
// the family), in the order they are tried after the fonts of `left_out`
// (the interface language's CJK script): the CJK scripts' fonts (Jpan,
// Hans, Hant, Kore, in that order, less `left_out`), then the others in
// list order.
std::vector<std::string> system_fallback_family_names(std::span<const SystemFallbackFont> fonts,
                                                      std::string_view left_out);

// The names not in `used` yet, each added to it; later repeats are skipped.
std::vector<std::string> unique_family_names(std::span<const std::string> names, std::set<std::string>& used);

// How far down (a fraction of the size) a fallback is moved so that its
// line box is centred on the "ui" font's; 0 when either's metrics cannot
// be read.
float vertical_offset_factor(const fonts::FontFace& ui_face, const fonts::FontFace& fallback);

// A font of the definitions: a name and its face.
struct InterfaceFont {
  std::string name;
  fonts::FontFaceRef face;
  float y_offset_factor = 0;
};

// The fonts by name and the families as lists of font names, tried in
// order for every character.
struct FontDefinitions {
  std::vector<InterfaceFont> fonts;
  std::vector<std::pair<std::string, std::vector<std::string>>> families;
  const std::vector<std::string>* family(std::string_view name) const;
  const InterfaceFont* font(std::string_view name) const;
};

// Adds a font under `name` (a face over bytes that live for the whole
// run, scale 1 and no vertical offset); an earlier font of that name is
// replaced and released.
void register_ui_font(FontDefinitions& definitions, std::string_view name, fonts::FontFaceRef face);

// The compiled-in faces of the interface.
struct EmbeddedInterfaceFaces {
  fonts::FontFaceRef ui, ui_semibold, mono;
};
EmbeddedInterfaceFaces embedded_interface_faces();

// The definitions for a language: the embedded fonts, the toolkit's own
// defaults and, when the system fonts are known, those in the language's
// order (its CJK script first, then the script table's order).
FontDefinitions build_interface_font_definitions(std::string_view language, const EmbeddedInterfaceFaces& embedded,
                                                 const std::vector<InterfaceFont>& toolkit_defaults,
                                                 const std::vector<SystemFallbackFont>* system);

// Installs the definitions into a font library: families "proportional",
// "monospace", "semibold", "arabic" and "arabic-semibold", the first the
// default.
Status install_font_definitions(uikit::FontLibrary& library, const FontDefinitions& definitions);

// The toolkit widgets' own fonts for the definitions: the text styles'
// sizes with the glyphs of the language's translations.
std::vector<uikit::WidgetFont> widget_fonts_for(const FontDefinitions& definitions, std::string_view language);

// Installs the interface fonts for the language into the window, replacing
// the ones before. Answers whether the set-up is complete: false while the
// font database is still scanning, so that no system fallback could be
// added (the caller tries again later).
bool setup_interface_fonts(uikit::Window& window, std::string_view language, fonts::FontDatabase& database);
bool setup_interface_fonts(uikit::Window& window, std::string_view language);

// What the frame update remembers of the last font set-up.
struct InterfaceFontsState {
  std::optional<std::string> language;  // the fonts were made for it; none before the first set-up
  // The last set-up found the system fonts available.
  bool fonts_complete = false;
  // The fonts were set up at least once.
  bool fonts_initialised() const { return language.has_value(); }
};

// Whether the fonts are to be set up this frame: on the first frame, when
// the interface language changed, and when the last set-up was incomplete
// and the font database has become ready since.
bool interface_fonts_due(const InterfaceFontsState& state, std::string_view language, bool database_ready);

// Sets the fonts up when they are due; while the set-up stays incomplete,
// asks for another frame 250 ms on so the scan's end is seen. Gives whether
// the set-up ran (the theme is applied again after it).
bool refresh_interface_fonts(uikit::Window& window, InterfaceFontsState& state, std::string_view language,
                             fonts::FontDatabase& database);

// The font of a size in the family "semibold", for headings and emphasised
// labels.
struct FontId {
  float size = 11;
  std::string_view family = "proportional";
  bool operator==(const FontId&) const = default;
};

}  // namespace qw::desktop
