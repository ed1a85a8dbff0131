// The SVG renderer (librsvg) finds fonts through fontconfig. Its font set is
// the system's, plus the faces compiled into the program, with the generic
// CSS families pointing at them: serif at "Source Serif 4", sans-serif at
// "Source Sans 3", monospace at "JetBrains Mono"; cursive and fantasy are
// left to the system's rules. Text that names no family is set in
// "Source Sans 3" by a user stylesheet.
//
// fontconfig and the shaping code under librsvg read faces from files, so
// the compiled-in faces are copied once into a private folder (mode 0700)
// that is removed when the process ends. The font database's own folders
// are added too, so that a family the document's fonts come from, and every
// face the database's fallback chain could find, is there for SVG text even
// where the system's configuration lists other folders or none. A face can
// also be named by its PostScript name: rules turn such a name into its
// family, weight and slant.
#include "svg_fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include "qw/base/ascii.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"

namespace qw::images::detail {
namespace {

// Placed before the system's rules, so that a generic family is replaced
// by the compiled-in face before the system adds its own preferences.
constexpr std::string_view kGenericFamilies = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <match target="pattern">
    <test name="family"><string>serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>Source Serif 4</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>Source Sans 3</string></edit>
  </match>
  <match target="pattern">
    <test name="family"><string>monospace</string></test>
    <edit name="family" mode="prepend" binding="strong"><string>JetBrains Mono</string></edit>
  </match>
</fontconfig>
)";

std::string& font_folder() {
  static std::string folder;
  return folder;
}

void remove_font_folder() {
  std::error_code ec;
  if (!font_folder().empty()) std::filesystem::remove_all(font_folder(), ec);
}

// Writes every compiled-in font file into a private folder; the paths.
std::vector<std::string> write_compiled_in_faces() {
  std::vector<std::string> paths;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quirewright-svg-fonts-XXXXXX";
  if (!mkdtemp(pattern.data())) return paths;
  font_folder() = pattern;
  std::atexit(remove_font_folder);
  auto faces = fonts::font_database().loaded_faces();
  std::set<const std::uint8_t*> written;
  for (const auto& face : *faces) {
    if (!face || face->origin.kind != fonts::FontOriginKind::compiled_in) continue;
    const auto bytes = face->data.bytes();
    if (bytes.empty() || !written.insert(bytes.data()).second) continue;
    const std::string path = pattern + "/face-" + std::to_string(written.size()) + ".font";
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (out) paths.push_back(path);
  }
  return paths;
}

// ASCII letters folded to lower case and blanks dropped: how fontconfig
// compares family names.
std::string fold_family(std::string_view name) {
  std::string out;
  for (char c : name)
    if (c != ' ') out += lower_ascii(c);
  return out;
}

// A face name in the request: line ends, like every control character,
// cannot stand in it.
void append_xml_text(std::string& out, std::string_view text) {
  append_xml_escaped(out, text, {.apostrophe = true, .line_ends = XmlLineEnds::kDrop});
}

// Every PostScript-named face, loaded faces first, then catalogue entries.
template <class F>
void for_each_postscript_face(fonts::FontDatabase& db, F&& visit) {
  for (const auto& face : *db.loaded_faces())
    if (face && fonts::postscript_name(*face))
      if (!visit(PostscriptFace{*fonts::postscript_name(*face), face->family, face->style, face->weight, face->italic}))
        return;
  fonts::ensure_font_catalogue(db);
  for (const auto& entry : *db.catalogue())
    if (entry.postscript_name)
      if (!visit(PostscriptFace{*entry.postscript_name, entry.family, entry.style, fonts::style_name_weight(entry.style),
                                fonts::style_name_is_italic(entry.style)}))
        return;
}

void build_svg_font_set() {
  FcConfig* config = FcConfigCreate();
  if (!config) return;
  // Without a system configuration (a bare container) the compiled-in
  // faces still serve every request.
  bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kGenericFamilies.data()),
                                           FcFalse);
  if (ok) {
    // Without these rules faces are still found by family.
    const std::string rules = postscript_name_rules(postscript_faces(fonts::font_database()));
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()), FcFalse))
      log::warn("quirewright_render", "SVG fonts: faces cannot be named by PostScript name");
  }
  if (ok && !FcConfigParseAndLoad(config, nullptr, FcFalse))
    log::warn("quirewright_render", "SVG fonts: no system font configuration; only the built-in faces and the font folders are used");
  ok = ok && FcConfigBuildFonts(config);
  if (ok) {
    for (const std::string& path : write_compiled_in_faces())
      if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())))
        log::warn("quirewright_render", "SVG fonts: cannot add {}", path);
    for (const std::string& folder : fonts::font_database().folders()) {
      std::error_code ec;
      if (std::filesystem::is_directory(folder, ec))
        FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
    }
    ok = FcConfigSetCurrent(config);
  }
  if (!ok) log::warn("quirewright_render", "SVG fonts: the font configuration could not be built");
  FcConfigDestroy(config);  // the current configuration keeps its own reference
}

}  // namespace

std::vector<PostscriptFace> postscript_faces(fonts::FontDatabase& db) {
  std::vector<PostscriptFace> faces;
  std::set<std::string> names, families;
  for (const auto& face : *db.loaded_faces())
    if (face) families.insert(fold_family(face->family));
  fonts::ensure_font_catalogue(db);
  for (const auto& entry : *db.catalogue()) families.insert(fold_family(entry.family));
  for_each_postscript_face(db, [&](PostscriptFace face) {
    // Names from font files that are not UTF-8 cannot go into the rules.
    if (!utf8::is_valid(face.postscript_name) || !utf8::is_valid(face.family)) return true;
    std::string key = fold_family(face.postscript_name);
    if (!key.empty() && !families.contains(key) && names.insert(std::move(key)).second) faces.push_back(std::move(face));
    return true;
  });
  return faces;
}

std::optional<std::pair<std::string, std::string>> find_face_by_postscript_name(fonts::FontDatabase& db,
                                                                               std::string_view name) {
  std::optional<std::pair<std::string, std::string>> found;
  for_each_postscript_face(db, [&](PostscriptFace face) {
    if (!equal_ignoring_ascii_case(face.postscript_name, name)) return true;
    found.emplace(std::move(face.family), std::move(face.style));
    return false;
  });
  return found;
}

std::string postscript_name_rules(const std::vector<PostscriptFace>& faces) {
  std::string xml = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
  for (const PostscriptFace& face : faces) {
    xml += "  <match target=\"pattern\">\n    <test name=\"family\"><string>";
    append_xml_text(xml, face.postscript_name);
    xml += "</string></test>\n    <edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>";
    append_xml_text(xml, face.family);
    xml += "</string></edit>\n    <edit name=\"weight\" mode=\"assign\"><double>" +
           std::to_string(FcWeightFromOpenTypeDouble(face.weight)) +
           "</double></edit>\n    <edit name=\"slant\" mode=\"assign\"><int>" +
           std::to_string(face.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN) + "</int></edit>\n  </match>\n";
  }
  return xml + "</fontconfig>\n";
}

void ensure_svg_font_set() {
  static std::once_flag once;
  std::call_once(once, build_svg_font_set);
}

// Only the outermost element, and only when it names no family itself: CSS
// rules outrank presentation attributes in the renderer whatever their
// origin, and a rule on every svg element would cut inheritance into
// nested ones.
std::string_view svg_default_stylesheet() { return ":root:not([font-family]) { font-family: 'Source Sans 3' }"; }

}  // namespace qw::images::detail
