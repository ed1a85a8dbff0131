#pragma once
// The state of one IDML import: the document under construction and the
// maps from IDML self references to the ids and names given to them.
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "attr_names.hpp"
#include "qw/base/memory_budget.hpp"
#include "qw/base/record_pool.hpp"
#include "qw/doc/document.hpp"
#include "qw/idml/import.hpp"
#include "qw/idml/names.hpp"
#include "qw/idml/xml_tree.hpp"

namespace qw::idml {

enum class RulerOrigin : std::uint8_t { kSpread, kPage, kSpine };

// One text frame (or text on a path) as the page item import met it; the
// frame threading step orders each story's frames from these.
struct ThreadRecord {
  std::string story;     // ParentStory as written, "n" when missing
  std::string previous;  // PreviousTextFrame
  std::string next;      // NextTextFrame
  std::uint64_t item = 0;
};

// Where a record of a nested story lives: the host story, then for each
// level a footnote (its index in the notes of the level above) or a table
// cell (the table id and the cell index).
struct NestedStep {
  enum class Kind : std::uint8_t { kNote, kCell };
  Kind kind = Kind::kNote;
  std::uint64_t table = 0;
  std::size_t index = 0;
};
struct StoryPlace {
  std::uint64_t story = 0;
  std::vector<NestedStep> path;
};

// A cross-reference source: the story (and nested place) that holds it and
// the index of its record among that story's cross-references.
struct XrefSourcePlace {
  StoryPlace place;
  std::size_t index = 0;
};

// An anchored object relative to the spine (the item's id in the story at
// `place`) and its box: where the file laid it out, in IDML spread
// coordinates (the spine at x 0), when `laid_out`; else only its size
// counts.
struct AuthoredAnchor {
  StoryPlace place;
  std::uint64_t item = 0;
  Box box;
  bool laid_out = false;
};

struct IdmlImportContext {
  doc::DocSettings settings;
  std::vector<color::Swatch> swatches;
  std::vector<color::ColorGroup> color_groups;
  std::vector<doc::Condition> conditions;
  doc::InkManager inks;
  std::vector<doc::StrokeStyleDef> stroke_styles;
  doc::Styles styles;
  std::vector<doc::NumberedList> lists;
  std::vector<doc::Layer> layers;
  std::vector<doc::Spread> spreads;
  std::vector<doc::Spread> parents;
  std::vector<doc::Section> sections;
  doc::FootnoteOptions footnote_options;
  std::vector<doc::XrefFormat> xref_formats;
  std::optional<doc::Toc> toc;
  std::map<StoryId, doc::StoryRef> stories;
  std::map<doc::AssetId, doc::AssetRef> assets;

  // Self reference -> what it became.
  std::unordered_map<std::string, std::string> swatch_names;
  std::unordered_map<std::string, color::Color> unnamed_colors;
  std::unordered_map<std::string, color::Swatch> pending_gradients;
  std::unordered_map<std::string, LayerId> layer_ids;
  std::unordered_map<std::string, std::uint64_t> story_ids;
  // The Self of every story of the package.
  std::set<std::string> package_stories;
  std::unordered_map<std::string, std::uint64_t> item_ids;
  std::unordered_map<std::string, std::uint64_t> parent_ids;
  std::unordered_map<std::string, std::uint64_t> page_indices;
  std::unordered_map<std::string, doc::Kinsoku> kinsoku_tables;
  std::unordered_map<std::string, std::string> condition_names;
  std::unordered_map<std::string, std::string> paragraph_styles;
  std::unordered_map<std::string, std::string> character_styles;
  std::unordered_map<std::string, std::string> object_styles;
  std::unordered_map<std::string, std::string> cell_styles;
  std::unordered_map<std::string, std::string> table_styles;
  std::unordered_map<std::string, IdmlElement> object_style_elements;
  std::unordered_map<std::string, std::string> xref_format_names;
  std::unordered_map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> topics;
  // Hyperlink destination Self -> text anchor id; source Self -> place.
  std::unordered_map<std::string, std::uint64_t> destinations;
  // The same anchors by their kind and name ("HyperlinkTextDestination/Name")
  // and by their DestinationUniqueKey, the other ways a hyperlink names its
  // destination.
  std::unordered_map<std::string, std::uint64_t> destination_names;
  std::unordered_map<std::string, std::uint64_t> destination_keys;
  std::unordered_map<std::string, XrefSourcePlace> xref_sources;
  std::vector<ThreadRecord> threads;
  // Index see / see also entries waiting for the stories.
  std::vector<doc::IndexRef> pending_index_refs;
  // (link path, page) -> the asset made for it, so a linked file is read once.
  std::map<std::pair<std::string, std::uint32_t>, doc::AssetId> asset_cache;
  // Linked files that could not be read, each warned of once however many
  // frames show it.
  std::set<std::string> missing_links;
  std::vector<std::string> warnings;
  // What was brought over only in part, each text with the number of
  // objects it concerns; one warning each when the import ends.
  std::map<std::string, std::size_t> partial_notes;
  // The story being imported and the nested level inside it, so records of
  // notes and cells know their host.
  StoryPlace current_place;
  // The anchored objects placed relative to the spine, with the place their
  // authoring program laid them out at where the file gives one, read once
  // the pages are (settle_spine_relative_anchors).
  std::vector<AuthoredAnchor> authored_anchors;
  // Each spread's IDML x of its model space's origin (by spread id), so
  // that places the file gives in spread coordinates find their page.
  std::unordered_map<std::uint64_t, double> spread_origin_x;
  // How many groups (or frames holding items) enclose the page item being
  // read.
  int group_depth = 0;

  // Equal paragraph and run formats of all stories as one record, and the
  // memory the stories may take: the import entry sets it in proportion to
  // the text of the package's parts.
  std::shared_ptr<RecordPools> pools = std::make_shared<RecordPools>();
  std::shared_ptr<MemoryBudget> budget =
      std::make_shared<MemoryBudget>("the IDML package", 0, std::numeric_limits<std::uint64_t>::max());

  // The last id handed out; take_id() increments it first.
  std::uint64_t next_id = 0;
  bool japanese_composer = false;
  RulerOrigin ruler_origin = RulerOrigin::kSpread;
  // Margins and columns of pages without their own margin preference.
  std::optional<std::pair<doc::Margins, doc::Columns>> default_margins;
  LinkReader links;

  std::uint64_t take_id() { return ++next_id; }
  void note_effect_fallback(std::string text) { ++partial_notes[std::move(text)]; }
};

IdmlImportContext new_import_context(LinkReader links);

// The designmap's content elements read into the context, step by step.
// Never fails: unusable elements and values are skipped or defaulted.
void import_designmap_contents(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);

// The context turned into the document; fails when it holds no spread.
Result<doc::Document, IdmlError> finish_document(
    IdmlImportContext& ctx, const std::vector<std::pair<std::string, std::string>>& root_attributes);

// ---- the context's maps ----

// Stores key -> value in one of the context's name maps (IDML Self to the
// model's name); a later pair replaces an earlier one.
void insert_name_mapping(std::unordered_map<std::string, std::string>& map, std::string key, std::string value);
// The name stored under exactly that reference in one of those maps, or
// none.
std::optional<std::string> lookup_ref_name(const std::unordered_map<std::string, std::string>& map,
                                           std::string_view ref);
// Stores a topic's levels and sort keys under its Self; a later entry
// replaces an earlier one.
void register_topic(IdmlImportContext& ctx, std::string self,
                    std::pair<std::vector<std::string>, std::vector<std::string>> levels);
// Stores Self -> id in one of the context's id maps (layers, stories,
// parent spreads, page items); a later id replaces an earlier one.
template <typename Id>
void insert_id_mapping(std::unordered_map<std::string, Id>& map, std::string self, Id id) {
  map.insert_or_assign(std::move(self), id);
}
// Stores the story under its id, replacing a story stored there.
void insert_story(IdmlImportContext& ctx, std::uint64_t id, doc::Story story);
// Stores a kinsoku table under its Self, replacing one stored there.
void insert_kinsoku_table(IdmlImportContext& ctx, std::string self, doc::Kinsoku table);
// The text with every leading repetition of the prefix removed
// ("ObjectStyle/ObjectStyle/Frame" with "ObjectStyle/" gives "Frame").
std::string_view strip_leading_repeated(std::string_view text, std::string_view prefix);

// ---- readers shared by the steps ----

// The element children of that local name, in document order.
std::vector<const IdmlElement*> collect_named_children(const IdmlElement& e, std::string_view name);
// White-space separated numbers, tokens that are no number skipped.
std::vector<double> parse_number_list(std::string_view text);
// The same list as the reader takes it: one holding a value that is not
// finite is malformed (nothing).
std::optional<std::vector<double>> read_finite_number_list(std::string_view text);
// A raw attribute or an empty view.
std::string_view raw_attr(const IdmlElement& e, std::string_view name);
// An integer clamped to lo..hi with its fraction dropped.
std::uint32_t clamp_u32(double v, double lo, double hi);

std::pair<doc::Margins, doc::Columns> read_margin_preference(const IdmlElement& e);
std::vector<doc::MojikumiAki> read_mojikumi_overrides(const IdmlElement& list);
std::vector<doc::CompositeFontEntry> read_composite_font_entries(const IdmlElement& font);
void import_swatches(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);
std::string resolve_swatch_ref(IdmlImportContext& ctx, std::string_view text);
void import_layers(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);
void import_sections(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);
doc::Spread import_spread(IdmlImportContext& ctx, const IdmlElement& e, std::uint64_t id, bool is_parent);

// ---- text formatting ----

// An IDML tint (percent) as a fraction: capped at 1, a negative tint full.
float idml_tint(double v);
// An unsigned 32-bit decimal: an optional "+", digits only, no overflow.
std::optional<std::uint32_t> parse_u32(std::string_view text);
// The text split at runs of Unicode white space.
std::vector<std::string> split_white_space(std::string_view text);
std::vector<std::string> read_condition_names(const IdmlImportContext& ctx, std::string_view value);
doc::CharAttrs read_char_attrs(IdmlImportContext& ctx, const IdmlElement& e);
doc::ParaAttrs read_para_attrs(IdmlImportContext& ctx, const IdmlElement& e);
std::vector<doc::NestedStyle> read_nested_styles(IdmlImportContext& ctx, const IdmlElement& list);

// ---- styles ----

// A style's IDML name as a document name: the table's partner, else one
// leading "$ID/" removed and group colons as slashes.
std::string style_name_from_idml(StyleNameTable table, std::string_view name);
std::string resolve_paragraph_style_ref(const IdmlImportContext& ctx, std::string_view value);
std::string resolve_character_style_ref(const IdmlImportContext& ctx, std::string_view value);
std::string resolve_cell_style_ref(const IdmlImportContext& ctx, std::string_view value);
std::string resolve_table_style_ref(const IdmlImportContext& ctx, std::string_view value);
doc::CellStrokeAttrs read_stroke_spec(IdmlImportContext& ctx, const IdmlElement& e, const StrokeAttrNames& names);
// Four strokes, one for each of the names (top, left, bottom, right).
doc::PerEdge<doc::CellStrokeAttrs> read_edge_strokes(IdmlImportContext& ctx, const IdmlElement& e,
                                                     const std::array<StrokeAttrNames, 4>& names);
doc::AltFillsAttrs read_alternating_fills(IdmlImportContext& ctx, const IdmlElement& e, const AltFillAttrNames& names);
doc::AltStrokesAttrs read_alternating_strokes(IdmlImportContext& ctx, const IdmlElement& e,
                                              const AltStrokeAttrNames& names);
// The single stroke when all four sides are complete and equal.
std::optional<doc::CellStroke> uniform_border(const doc::PerEdge<doc::CellStrokeAttrs>& sides);
void import_styles(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);
// A list level above 1 (NumberingLevel) is carried by the number
// expression, whose ^# becomes the level's own code; an expression the
// element does not set is taken from `style` and its based-on chain.
void apply_numbering_level(const IdmlImportContext& ctx, const IdmlElement& e, doc::ParaAttrs& a,
                           const std::optional<std::string>& style);
// The list that numbered paragraphs belong to when they name none: it
// numbers on across the paragraphs between them, within a story.
inline constexpr std::string_view kDefaultList = "[Default]";
// Numbered paragraphs of the story (and of its cells and notes) that name
// no list are put in the default list.
void number_in_default_list(const doc::Styles& styles, doc::Story& story, int depth);
// The paragraph styles that set nested styles without a drop cap style of
// their own while the style they are based on supplies one, in style order.
std::vector<std::string> find_styles_needing_no_drop_cap_style(const doc::Styles& styles);
// Those styles get "[None]" as their drop cap style.
void switch_off_inherited_drop_caps(doc::Styles& styles);
// The same for the paragraphs of a story and of its cells and notes.
void clear_inherited_drop_caps(const doc::Styles& styles, doc::Story& story, int depth);

// ---- object styles and frames ----

std::vector<const IdmlElement*> object_style_chain(const IdmlImportContext& ctx, const IdmlElement& item);
// The element, then its object style chain: where a setting is looked for
// first on the object and then on the styles it takes the rest from.
std::vector<const IdmlElement*> item_and_object_styles(const IdmlImportContext& ctx, const IdmlElement& item);
// Every TextFramePreference child of each element, in the order given (the
// frame first, then its object style chain).
std::vector<const IdmlElement*> text_frame_preference_elements(const std::vector<const IdmlElement*>& elements);
std::optional<std::string> item_or_style_attr(const IdmlImportContext& ctx, const IdmlElement& item, std::string_view name);
// The stroke of the element; with `item` the object style chain supplies
// what the element lacks, without it only the element's own attributes count.
doc::Stroke read_stroke_attributes(IdmlImportContext& ctx, const IdmlElement& e, bool item);
std::optional<geom::CornerOptions> read_corner_options(const IdmlImportContext& ctx, const IdmlElement& item,
                                                       const geom::PathData& path);
doc::TextFrameOptions read_text_frame_preferences(const std::vector<const IdmlElement*>& elements);

// ---- stories, tables and page items ----

doc::Story import_story(IdmlImportContext& ctx, std::uint64_t id, const IdmlElement& e, const doc::ParaFormat& initial);
doc::Story import_nested_story(IdmlImportContext& ctx, const IdmlElement& e);
// A table cell's text, from the given first paragraph format.
doc::Story import_cell_story(IdmlImportContext& ctx, const IdmlElement& e, const doc::ParaFormat& initial);
doc::Table import_table(IdmlImportContext& ctx, const IdmlElement& e);
std::optional<doc::Item> import_page_item(IdmlImportContext& ctx, const IdmlElement& e, const Transform& parent);
std::optional<doc::Graphic> import_placed_graphic(IdmlImportContext& ctx, const IdmlElement& frame, const IdmlElement& graphic);
void order_story_frames(IdmlImportContext& ctx);
// Settles, for each anchored object relative to the spine with a place its
// file gives, which page side its settings are written for, once the
// spreads are read.
void settle_spine_relative_anchors(IdmlImportContext& ctx);
// The story (and the nested note or cell story inside it) that a place names.
doc::Story* story_at(IdmlImportContext& ctx, const StoryPlace& place);
// True when the id is an item (at any group depth) of an imported parent spread.
bool held_by_parent_spread(const IdmlImportContext& ctx, std::uint64_t id);

// ---- cross-references, index, hyperlinks, contents ----

void import_xref_formats(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);
void import_index_topics(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);
void place_index_cross_references(IdmlImportContext& ctx);
void link_hyperlinks(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);
std::optional<doc::Toc> import_toc(IdmlImportContext& ctx, const std::vector<IdmlElement>& elements);

}  // namespace qw::idml
