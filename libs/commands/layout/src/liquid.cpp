// Liquid layout: the rules by which a page's objects follow its size, the
// objects' own resize and pin settings, liquid guides, and alternate
// layouts (every page copied at a new size, its objects re-laid out).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/commands/layout/layout_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/item_changes.hpp"
#include "qw/engine/item_copies.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// The rule the call names, as a word or in the map form; left out, off.
doc::LiquidRule liquid_rule_param(const engine::DeclaredView& view) {
  const json::Value* v = view.value("rule");
  return v ? json::read_from_value<doc::LiquidRule>(*v).value_or(doc::LiquidRule::kOff) : doc::LiquidRule::kOff;
}

// The rule on each listed page (1-based; 0 and numbers past the last page
// are passed over), on every page without a list.
CommandResult apply_liquid_page_rule(Engine& engine, const std::optional<std::vector<std::uint64_t>>& pages,
                                     doc::LiquidRule rule) {
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    const std::size_t total = doc::total_pages(edited);
    std::vector<std::uint64_t> list;
    if (pages) {
      list = *pages;
    } else {
      for (std::size_t n = 1; n <= total; ++n) list.push_back(n);
    }
    for (std::uint64_t n : list) {
      if (n == 0 || n > total) continue;
      auto pos = doc::page_position(edited, static_cast<std::size_t>(n - 1));
      if (pos) edited.spreads[pos->first].mut().pages[pos->second].liquid = rule;
    }
    return json::Value::object({{"pages", list.size()}});
  });
}

CommandResult cmd_liquid_page_rule(Engine& engine, const engine::DeclaredView& view) {
  std::optional<std::vector<std::uint64_t>> pages;
  if (array_param(view, "pages")) pages = uint_list_param(view, "pages");
  return apply_liquid_page_rule(engine, pages, liquid_rule_param(view));
}

// Each target's liquid settings (the defaults when it has none) with the
// flags the parameters give.
CommandResult apply_liquid_object(Engine& engine, const std::vector<std::uint64_t>& ids,
                                  const engine::DeclaredView& view) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  for (std::uint64_t id : ids) {
    doc::Item* item = doc::item_by_id_mut(edited, ItemId(id));
    if (!item) continue;
    doc::ObjectLiquid liquid = item->extras->liquid.value_or(doc::ObjectLiquid{true, true, false, false, false, false});
    const std::pair<std::string_view, bool doc::ObjectLiquid::*> flags[] = {
        {"resizeWidth", &doc::ObjectLiquid::resize_width}, {"resizeHeight", &doc::ObjectLiquid::resize_height},
        {"pinTop", &doc::ObjectLiquid::pin_top},           {"pinBottom", &doc::ObjectLiquid::pin_bottom},
        {"pinLeft", &doc::ObjectLiquid::pin_left},         {"pinRight", &doc::ObjectLiquid::pin_right},
    };
    for (const auto& [key, field] : flags)
      if (auto b = view.flag(key)) liquid.*field = *b;
    item->extras.mut().liquid = liquid;
  }
  const std::size_t changed = engine::count_changed_items(*(*slot)->document, edited, ids);
  if (changed > 0) engine::commit_document(engine, **slot, std::move(edited));
  return json::Value::object({{"objects", changed}});
}

CommandResult cmd_liquid_object(Engine& engine, const engine::DeclaredView& params) {
  auto ids = engine::resolve_target_ids(engine, params);
  if (!ids) return fail(ids.error());
  return apply_liquid_object(engine, *ids, params);
}

// The guide's liquid flag.
CommandResult apply_guide_liquid(Engine& engine, doc::SpreadRef ref, std::uint64_t page, std::uint64_t index,
                                 bool on) {
  constexpr std::string_view kId = "guide.liquid";
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    doc::Spread* spread = doc::spread_mut(edited, ref);
    if (!spread) return fail(engine::invalid_params_error(kId, "no such spread"));
    if (page >= spread->pages.size() || index >= spread->pages[page].guides.size())
      return fail(engine::invalid_params_error(kId, "no such guide"));
    spread->pages[page].guides[index].liquid = on;
    return json::Value();
  });
}

CommandResult cmd_guide_liquid(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "guide.liquid";
  auto ref = engine::read_spread_param(view, kId);
  if (!ref) return fail(ref.error());
  const std::uint64_t page = view.integer<std::uint64_t>("page").value_or(0);
  const std::uint64_t index = view.integer<std::uint64_t>("index").value_or(0);
  return apply_guide_liquid(engine, *ref, page, index, view.flag("on").value_or(true));
}

// The top-level items of page `k` of the spread, in stacking order: their
// horizontal centre lies over the page, the first page taking everything
// left of it and the last everything right of it.
std::vector<ItemId> items_centred_on_page(const doc::Spread& spread, std::size_t k) {
  const doc::Page& page = spread.pages[k];
  std::vector<ItemId> ids;
  for (const doc::ItemRef& item : spread.items) {
    const Box b = doc::item_bounds(*item);
    const double cx = (b.x0 + b.x1) / 2;
    if ((k == 0 || cx >= page.x) && (k + 1 == spread.pages.size() || cx < page.x + page.width))
      ids.push_back(item->id);
  }
  return ids;
}

// Each copied text frame's story remembers the story it was copied from and
// that story's revision, so that it can be told when it falls behind.
void link_copied_stories(doc::Document& target, const doc::Document& source, const std::vector<ItemId>& from,
                         const std::vector<ItemId>& to) {
  for (std::size_t j = 0; j < std::min(from.size(), to.size()); ++j) {
    auto original = doc::item_by_id(source, from[j]);
    auto copy = doc::item_by_id(target, to[j]);
    if (!original || !copy) continue;
    const doc::TextFrame* original_frame = (*original)->content.text();
    const doc::TextFrame* copy_frame = (*copy)->content.text();
    if (!original_frame || !copy_frame) continue;
    const doc::Story* original_story = doc::story_by_id(source, original_frame->story);
    doc::StoryRef* slot = doc::story_ref_by_id(target, copy_frame->story);
    if (!slot) continue;
    doc::story_make_mut(*slot).extras.mut().link =
        std::pair<std::uint64_t, std::uint64_t>{original_frame->story.value, original_story ? original_story->rev : 0};
  }
}

// Copies of the document's `n` pages after them, with their items, guides
// and liquid rules (or `rule`), at the new size, in a section marked `name`.
CommandResult apply_layout_create_alternate(Engine& engine, const std::string& name, double width, double height,
                                            const std::optional<doc::LiquidRule>& rule, std::size_t n) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // The source stays unchanged: pages and items are read from it.
  const std::shared_ptr<const doc::Document> original = (*slot)->document;
  const doc::Document& source = *original;
  // A size smaller than the source's margins is refused by the rule
  // between them.
  return edit_active_pages(engine, "layout.createAlternate", [&](doc::Document& edited) -> CommandResult {
    const std::optional<std::uint64_t> parent = doc::page_at(source, n - 1)->parent;
    if (auto inserted = doc::insert_pages(edited, n - 1, n, parent); !inserted) return fail(from_doc(inserted.error()));
    // One story table for every page: a story threaded over several pages
    // threads over their copies too, instead of starting again on each.
    engine::StoryCopyTable stories;
    for (std::size_t i = 0; i < n; ++i) {
      auto from = doc::page_position(source, i);
      auto to = doc::page_position(edited, n + i);
      if (!from || !to) continue;
      const doc::Spread& source_spread = *source.spreads[from->first];
      const doc::Page& p = source_spread.pages[from->second];
      doc::Page& c = edited.spreads[to->first].mut().pages[to->second];
      const double dx = c.x - p.x;
      c.liquid = rule.value_or(p.liquid);
      c.guides = p.guides;
      for (doc::Guide& guide : c.guides)
        if (guide.orientation == doc::Orientation::kVertical) guide.position += dx;
      const std::vector<ItemId> ids = items_centred_on_page(source_spread, from->second);
      auto copies = engine::duplicate_items(edited, source, ids, doc::SpreadRef::doc(to->first), dx, 0, stories);
      if (!copies) return fail(from_doc(copies.error()));
      link_copied_stories(edited, source, ids, *copies);
    }
    std::vector<std::uint64_t> numbers;
    for (std::size_t i = 0; i < n; ++i) numbers.push_back(n + i + 1);
    resize_pages(edited, numbers, width, height, 0);

    std::erase_if(edited.sections, [&](const doc::Section& s) { return s.start == n; });
    doc::Section section;
    section.start = n;
    section.start_number = 1;
    section.marker = name;
    edited.sections.push_back(std::move(section));
    std::ranges::stable_sort(edited.sections, {}, &doc::Section::start);
    return json::Value::object({{"firstPage", n + 1}, {"pages", n}});
  });
}

CommandResult cmd_layout_create_alternate(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "layout.createAlternate";
  std::string name(view.text("name").value_or("Alternate"));
  // Each side at least 1 pt, as the declaration brings it.
  const std::optional<double> width = view.number("width");
  if (!width) return fail(engine::invalid_params_error(kId, "`width` required"));
  const std::optional<double> height = view.number("height");
  if (!height) return fail(engine::invalid_params_error(kId, "`height` required"));
  std::optional<doc::LiquidRule> rule;
  if (view.has("rule")) rule = liquid_rule_param(view);
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const std::size_t n = doc::total_pages(*(*slot)->document);
  if (n == 0 || n > kMaxInsertPages)
    return fail(engine::invalid_params_error_owned(
        kId, fmt::format("an alternate layout copies 1 to {} pages", kMaxInsertPages)));
  return apply_layout_create_alternate(engine, name, *width, *height, rule, n);
}

constexpr std::string_view kLiquidMenu[] = {"Rodove", "Liquid Rodove"};

}  // namespace

namespace {

using T = engine::DeclaredType;
constexpr std::string_view kRules[] = {"off", "scale", "reCenter", "guideBased", "objectBased", "controlledByParent"};
// A rule is a word or the map form ({"scale": null}); any other value, an
// unknown word and null too are refused alike.
constexpr engine::ParamDecl kRule{.name = "rule", .type = T::kString, .values = kRules, .map_form = true,
                                  .fault_words = "`rule`: off|scale|reCenter|guideBased|objectBased|controlledByParent",
                                  .refuses_null = true};
// Without a rule the pages go back to none (off).
const engine::ParamDecl kPageRuleMembers[] = {
    kRule,
    {.name = "pages", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true},
};
const engine::ParamList kPageRule{kPageRuleMembers};
const engine::ParamDecl kObjectLiquidMembers[] = {
    engine::kIdsParam,
    engine::kIdParam,
    {.name = "resizeWidth", .type = T::kBool},
    {.name = "resizeHeight", .type = T::kBool},
    {.name = "pinTop", .type = T::kBool},
    {.name = "pinBottom", .type = T::kBool},
    {.name = "pinLeft", .type = T::kBool},
    {.name = "pinRight", .type = T::kBool},
};
const engine::ParamList kObjectLiquid{kObjectLiquidMembers};
const engine::ParamDecl kGuideLiquidMembers[] = {
    engine::kSpreadParam,
    {.name = "page", .type = T::kInteger, .minimum = 0, .fallback = "0"},
    {.name = "index", .type = T::kInteger, .required = true, .minimum = 0, .fault_words = "`index` required",
     .missing_words = "`index` required"},
    {.name = "on", .type = T::kBool, .fallback = "true"},
};
const engine::ParamList kGuideLiquid{kGuideLiquidMembers};
// A side below 1 pt is 1 pt; one past the largest page is refused.
const engine::ParamDecl kAlternateMembers[] = {
    {.name = "name", .type = T::kString, .fallback = "\"Alternate\"", .length = engine::kFoundNameLength},
    {.name = "width", .type = T::kNumber, .required = true, .minimum = 1, .maximum = engine::kMaxPageSide, .unit = "pt",
     .clamp = engine::Clamp::kBelow, .fault_words = "`width` required", .missing_words = "`width` required"},
    {.name = "height", .type = T::kNumber, .required = true, .minimum = 1, .maximum = engine::kMaxPageSide,
     .unit = "pt", .clamp = engine::Clamp::kBelow, .fault_words = "`height` required",
     .missing_words = "`height` required"},
    kRule,
};
const engine::ParamList kAlternate{kAlternateMembers};

}  // namespace

std::vector<engine::CommandDescriptor> liquid_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "liquid.pageRule", "Liquid Page Rule", kLiquidMenu,
       "{rule: off|scale|reCenter|guideBased|objectBased|controlledByParent (the parent page's rule), "
       "pages?: [1-based] (default: all)}",
       require_document, cmd_liquid_page_rule, true, true, "rule", &kPageRule},
      {std::nullopt, "liquid.object", "Object Liquid Settings", {},
       "{ids?, resizeWidth?, resizeHeight?, pinTop?, pinBottom?, pinLeft?, pinRight?} \u2014 for object-based pages",
       engine::require_selection, cmd_liquid_object, true, true, {}, &kObjectLiquid},
      {std::nullopt, "guide.liquid", "Convert to Liquid Guide", {}, "{spread?, page, index, on?: bool (default true)}",
       require_document, cmd_guide_liquid, true, true, "page", &kGuideLiquid},
      {std::nullopt, "layout.createAlternate", "Create Alternate Rodove\u2026", kRodoveMenu,
       "{name, width, height, rule?: page rule for the copies (default: keep each page's)} \u2014 every page copied "
       "after the last at the new size (a new section marked `name`), objects following the liquid rules",
       require_document, cmd_layout_create_alternate, true, true, "name", &kAlternate},
  };
}

}  // namespace qw::commands
