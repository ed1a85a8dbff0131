#pragma once
// The Word reader's shared state and steps: the walk of the body, the
// styles part and the list definitions.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "office_xml.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/textimport/import.hpp"

namespace qw::textimport {

enum class LevelFormat : std::uint8_t { kNumber, kBullet, kNone };
enum class LevelSuffix : std::uint8_t { kTab, kSpace, kNothing };

struct LevelDef {
  LevelFormat kind = LevelFormat::kNumber;
  doc::NumberStyle style = doc::NumberStyle::kArabic;  // for kNumber
  std::u32string text;
  std::uint32_t start = 1;
  std::optional<std::uint32_t> restart_after;
  bool legal = false;
  LevelSuffix suffix = LevelSuffix::kTab;
  std::optional<double> indent;
  std::optional<double> first_line;
  std::optional<std::string> font;
  bool picture_bullet = false;
};

using Levels = std::array<std::optional<LevelDef>, 9>;

struct NumDef {
  std::string abstract_num_id;
  std::array<std::optional<std::uint32_t>, 9> start_overrides;
  Levels level_overrides;
  // The levels whose start override has restarted the count (at the
  // numbering's first paragraph of that level).
  std::array<bool, 9> restarted{};
};

struct NumberingDefs {
  std::map<std::string, Levels> abstract;
  std::map<std::string, NumDef> nums;
  // By abstract numbering ("a:" and its id).
  std::map<std::string, std::array<std::optional<std::uint32_t>, 9>> counters;
};

struct StyleNumbering {
  std::string num_id;
  std::optional<std::string> ilvl;
};

// A face's weight and slant as run properties give them; none where they
// say nothing of it.
struct Face {
  std::optional<bool> bold;
  std::optional<bool> italic;
};

struct DocxContext {
  std::vector<std::string> warnings;
  std::string default_paragraph_style{"[Basic Paragraph]"};
  std::map<std::string, std::string> paragraph_style_names;
  std::map<std::string, std::string> character_style_names;
  std::map<std::string, XmlElement> footnotes;
  NumberingDefs numbering;
  std::map<std::string, StyleNumbering> style_numbering;
  std::uint64_t table_count = 0;
  std::uint32_t last_list_number = 0;
  bool table_limit_warned_columns = false;
  bool table_limit_warned_rows = false;
  // What the body holds that is not placed, counted as it is met: told by
  // kind with the counts, and as the reason when the story comes in empty.
  std::uint64_t endnotes = 0;
  std::uint64_t comments = 0;
  std::uint64_t text_boxes = 0;
  std::uint64_t deletions = 0;  // tracked deletions and moves away that hold text
  std::uint64_t embedded_parts = 0;  // altChunk: another file's text kept as a part of its own
  std::uint64_t pictures = 0;
  // Pictures, drawings and objects met in runs, told by count in the
  // warning that stands where the first was met.
  std::uint64_t images = 0;
  std::optional<std::size_t> images_warning_at;
  // Each style's weight and slant, its own or its nearest ancestor's (the
  // document defaults under paragraph styles), by style id; and the
  // default paragraph style's, for paragraphs without a style.
  std::map<std::string, Face> style_faces;
  Face default_paragraph_face;
  // The targets of the document's external hyperlinks, by relationship id.
  std::map<std::string, std::string> hyperlink_targets;
  // What came in changed, told by count at the end.
  std::uint64_t nested_tables = 0;         // tables in table cells, placed as text
  std::uint64_t cell_list_paragraphs = 0;  // list paragraphs in cells, labels as text
  std::uint64_t links_as_text = 0;         // links the story could not keep
  std::uint64_t references_as_text = 0;    // REF, PAGEREF and NOTEREF fields, their text kept
  std::map<std::string, std::uint64_t> symbols_left_out;  // by font name
  void warn_once(const std::string& text, std::string_view prefix);
};

struct DocxStyles {
  std::vector<ImportedStyle> paragraph;
  std::vector<ImportedStyle> character;
  // The names of the styles that colour their text (their own run
  // properties, or the document defaults under a root paragraph style):
  // colours are not imported, which the import's warnings say when the
  // text uses one of them.
  std::set<std::string> coloured;
};

// A run-properties element that gives its text a colour: a `color` whose
// value is neither "auto" nor plain black (Word writes the value of a theme
// colour beside its name).
bool has_text_colour(const XmlElement* rpr);

doc::ParaAttrs read_paragraph_properties(const XmlElement* ppr);
doc::CharAttrs read_run_properties(const XmlElement* rpr);
// The bold and italic elements of run properties by the on-off rule.
Face read_face(const XmlElement* rpr);
// "Bold Italic", "Bold", "Italic" or "Regular".
std::string face_name(bool bold, bool italic);
// Twentieths of a point as points; nan, inf and unparseable give none.
std::optional<double> twips_length(const std::string* value);

DocxStyles read_styles(DocxContext& ctx, const XmlElement& root);
std::vector<ImportedStyle> keep_used_styles(const std::vector<ImportedStyle>& styles,
                                            const std::set<std::string>& used);

NumberingDefs read_numbering(const XmlElement& root);
LevelDef read_level(const XmlElement& lvl);
std::optional<std::pair<doc::ParaAttrs, std::uint32_t>> list_attrs_for(NumberingDefs& defs,
                                                                        const std::string& num_id,
                                                                        std::uint32_t level);
std::string map_bullet_text(std::u32string_view text, const std::optional<std::string>& font);
std::optional<std::uint32_t> parse_list_number(const std::optional<std::string>& text);


// The widest Word table kept, as wide as a placed spreadsheet; its rows
// stop at the most cells a table holds (doc::kMaxTableCells).
inline constexpr std::size_t kMaxTableColumns = 1000;

}  // namespace qw::textimport
