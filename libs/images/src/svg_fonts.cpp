// The SVG renderer (librsvg) finds fonts through fontconfig. Its font set is
// the system's, plus the faces compiled into the program, with the generic
// CSS families pointing at them: serif at "Source Serif 4", sans-serif at
// "Source Sans 3", monospace at "JetBrains Mono"; cursive and fantasy are
// left to the system's rules. Text that names no family is set in
// "Source Sans 3" by a user stylesheet.
//
// fontconfig and the shaping code under librsvg read faces from files, so
// the compiled-in faces are copied once into a private folder (mode 0700)
// that is removed when the process ends.
#include "svg_fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>

#include "qw/base/log.hpp"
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

void build_svg_font_set() {
  FcConfig* config = FcConfigCreate();
  if (!config) return;
  // Without a system configuration (a bare container) the compiled-in
  // faces still serve every request.
  bool ok = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kGenericFamilies.data()),
                                           FcFalse);
  if (ok && !FcConfigParseAndLoad(config, nullptr, FcFalse))
    log::warn("quirewright_render", "SVG fonts: no system font configuration; only the built-in faces are used");
  ok = ok && FcConfigBuildFonts(config);
  if (ok) {
    for (const std::string& path : write_compiled_in_faces())
      if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())))
        log::warn("quirewright_render", "SVG fonts: cannot add {}", path);
    ok = FcConfigSetCurrent(config);
  }
  if (!ok) log::warn("quirewright_render", "SVG fonts: the font configuration could not be built");
  FcConfigDestroy(config);  // the current configuration keeps its own reference
}

}  // namespace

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
