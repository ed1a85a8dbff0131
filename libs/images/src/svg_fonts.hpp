#pragma once
// The font set that SVG text is drawn with.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qw::fonts {
class FontDatabase;
}

namespace qw::images::detail {

// Makes the compiled-in faces available to the SVG renderer and points the
// generic families at them, once per process, before the first SVG is
// parsed.
void ensure_svg_font_set();

// A face as SVG text can name it by its PostScript name.
struct PostscriptFace {
  std::string postscript_name;
  std::string family;
  std::string style;
  float weight = 400;
  bool italic = false;
};

// Every face of the database with a PostScript name, the loaded faces first,
// then the catalogue's entries, each name once (ASCII case-insensitively;
// the first face wins). Names that are also a family name are left out:
// a family name takes precedence over a PostScript name.
std::vector<PostscriptFace> postscript_faces(fonts::FontDatabase& db);

// The (family, style) of the first face whose PostScript name equals
// `name` ASCII case-insensitively: loaded faces, then catalogue entries.
std::optional<std::pair<std::string, std::string>> find_face_by_postscript_name(fonts::FontDatabase& db,
                                                                               std::string_view name);

// The fontconfig rules that turn a PostScript name asked for as a family
// into its family, weight and slant.
std::string postscript_name_rules(const std::vector<PostscriptFace>& faces);

// The user stylesheet every SVG is read with: text that names no family is
// set in the default family.
std::string_view svg_default_stylesheet();

}  // namespace qw::images::detail
