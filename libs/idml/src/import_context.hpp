#pragma once
// The state of one IDML import: the document under construction and the
// maps from IDML self references to the ids and names given to them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/idml/import.hpp"
#include "qw/idml/xml_tree.hpp"

namespace qw::idml {

enum class RulerOrigin : std::uint8_t { kSpread, kPage, kSpine };

struct ImportContext {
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
  std::unordered_map<std::string, std::uint64_t> item_ids;
  std::unordered_map<std::string, std::uint64_t> parent_ids;
  std::unordered_map<std::string, std::uint64_t> page_indices;
  std::unordered_map<std::string, doc::Kinsoku> kinsoku_tables;

  // The last id handed out; take_id() increments it first.
  std::uint64_t next_id = 0;
  bool japanese_composer = false;
  RulerOrigin ruler_origin = RulerOrigin::kSpread;
  // Margins and columns of pages without their own margin preference.
  std::optional<std::pair<doc::Margins, doc::Columns>> default_margins;
  LinkReader links;

  std::uint64_t take_id() { return ++next_id; }
};

ImportContext new_import_context(LinkReader links);

// The designmap's content elements read into the context, step by step.
// Never fails: unusable elements and values are skipped or defaulted.
void import_designmap_contents(ImportContext& ctx, const std::vector<IdmlElement>& elements);

// The context turned into the document; fails when it holds no spread.
Result<doc::Document, IdmlImportError> finish_document(
    ImportContext& ctx, const std::vector<std::pair<std::string, std::string>>& root_attributes);

// ---- readers shared by the steps ----

// White-space separated numbers, tokens that are no number skipped; a
// list holding a value that is not finite is malformed (nothing).
std::optional<std::vector<double>> parse_number_list(std::string_view text);
// A raw attribute or an empty view.
std::string_view raw_attr(const IdmlElement& e, std::string_view name);
// An integer clamped to lo..hi with its fraction dropped.
std::uint32_t clamp_u32(double v, double lo, double hi);

std::pair<doc::Margins, doc::Columns> read_margin_preference(const IdmlElement& e);
std::vector<doc::MojikumiAki> read_mojikumi_overrides(const IdmlElement& list);
std::vector<doc::CompositeFontEntry> read_composite_font_entries(const IdmlElement& font);
void import_swatches(ImportContext& ctx, const std::vector<IdmlElement>& elements);
std::string resolve_swatch_ref(ImportContext& ctx, std::string_view text);
void import_layers(ImportContext& ctx, const std::vector<IdmlElement>& elements);
void import_sections(ImportContext& ctx, const std::vector<IdmlElement>& elements);
doc::Spread import_spread(ImportContext& ctx, const IdmlElement& e, std::uint64_t id, bool is_parent);

}  // namespace qw::idml
