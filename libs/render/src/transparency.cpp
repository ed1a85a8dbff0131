/*
 * Decides whether a spread needs its transparency composited in CMYK, can go without, or holds
 * something that cannot be composited. The spread's own items are scanned first, then, for a
 * document spread, the parent items that show on its pages. Each scan recurses through anchored
 * objects and groups and reports in two ways: a false return stops everything with
 * CannotComposite, while a shared flag records that some visible item uses transparency. The flag
 * is only ever raised, so the caller must start it at false and read it after all scans have
 * succeeded.
 */
#include "qw/render/transparency.hpp"

#include <algorithm>

#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"

namespace qw::render {
namespace {

// Deeper nesting is not composited (and not walked).
constexpr unsigned kMaxScanDepth = 63;

bool non_separable(doc::BlendMode mode) {
  return mode == doc::BlendMode::kHue || mode == doc::BlendMode::kSaturation ||
         mode == doc::BlendMode::kColor || mode == doc::BlendMode::kLuminosity;
}

bool uses_transparency(const doc::Item& item) {
  const doc::Effects& fx = item.extras->effects;
  const bool effect = fx.drop_shadow.on || fx.feather > 0 || fx.inner_shadow.on ||
                      fx.outer_glow.on || fx.gradient_feather.on || fx.inner_glow.on ||
                      fx.bevel.on || fx.satin.on || fx.directional_feather.on;
  return item.opacity < 1.0f || item.blend != doc::BlendMode::kNormal || effect || item.knockout;
}

// False when the item's layer hides it from this render.
bool layer_shows(const doc::Document& doc, const doc::Item& item, const RenderOptions& options) {
  auto layer = std::find_if(doc.layers.begin(), doc.layers.end(),
                            [&](const doc::Layer& l) { return l.id == item.layer; });
  if (layer == doc.layers.end() || !layer->visible) return false;
  return !(options.output && !layer->printable);
}

// Scans a top-level item after the layer test; false: cannot composite.
bool scan_top_level(const doc::Document& doc, const doc::Item& item, const RenderOptions& options,
                    bool& flag) {
  // A hidden layer means nothing to object to, so this is true, not a failure. Nested items are
  // not tested against their own layers.
  if (!layer_shows(doc, item, options)) return true;
  return item_transparency_scan(doc, item, options, 0, flag);
}

// A one-page parent serves either side. With more pages, a right-hand page takes the last and any
// other side takes the first.
const doc::Page* chosen_parent_page(const doc::Spread& parent, const doc::Page& page) {
  if (parent.pages.empty()) return nullptr;
  if (parent.pages.size() == 1) return &parent.pages.front();
  return page.side == doc::PageSide::kRight ? &parent.pages.back() : &parent.pages.front();
}

}  // namespace

bool item_transparency_scan(const doc::Document& doc, const doc::Item& item,
                            const RenderOptions& options, unsigned depth, bool& flag) {
  // The skips come before the blend test, so a hidden or excluded item with a hue blend does not
  // make the spread impossible to composite.
  if (item.hidden) return true;
  if (std::find(options.excluded.begin(), options.excluded.end(), item.id) != options.excluded.end())
    return true;
  if (options.output && item.nonprinting) return true;
  // Top-level items have depth 0, so depth 63 is still scanned and 64 fails. This also ends the
  // recursion if a story's anchored objects lead back to itself.
  if (depth > kMaxScanDepth || non_separable(item.blend)) return false;
  // The walk goes on after the flag is set, because a deeper item can still turn the answer into a
  // failure.
  if (uses_transparency(item)) flag = true;

  if (const doc::TextFrame* frame = item.content.text()) {
    if (const doc::Story* story = doc::story_by_id(doc, frame->story)) {
      for (const auto& object : story->extras->objects)
        if (!item_transparency_scan(doc, object->item, options, depth + 1, flag)) return false;
    }
  }
  if (const doc::Content::Group* group = item.content.group(); group && !group->items.empty()) {
    // In a group with states only the active child counts. An active_state past the last child
    // adds nothing.
    if (item.extras->states.empty()) {
      for (const doc::ItemRef& child : group->items)
        if (!item_transparency_scan(doc, *child, options, depth + 1, flag)) return false;
    } else if (item.extras->active_state < group->items.size()) {
      if (!item_transparency_scan(doc, *group->items[item.extras->active_state], options, depth + 1, flag))
        return false;
    }
  }
  return true;
}

TransparencyClass spread_transparency_class(const doc::Document& doc, doc::SpreadRef ref,
                                            const RenderOptions& options) {
  if (!options.cmyk_blend || options.plate_mode ||
      doc.settings.blend_space != doc::BlendSpace::kCmyk)
    return TransparencyClass::NoTransparency;
  const doc::Spread* found = doc::spread_by_ref(doc, ref);
  if (!found) return TransparencyClass::NoTransparency;
  const doc::Spread& spread = *found;

  bool flag = false;
  for (const doc::ItemRef& item : spread.items)
    if (!scan_top_level(doc, *item, options, flag)) return TransparencyClass::CannotComposite;

  if (ref.kind == doc::SpreadRef::Kind::kDoc) {
    for (const doc::Page& page : spread.pages) {
      // The search below dereferences page.parent, so pages without one must be skipped first.
      if (!page.show_parent_items || !page.parent) continue;
      auto parent_it = std::find_if(doc.parents.begin(), doc.parents.end(),
                                    [&](const doc::SpreadHandle& p) { return p->id == *page.parent; });
      if (parent_it == doc.parents.end()) continue;
      const doc::Spread& parent = **parent_it;
      const doc::Page* chosen = chosen_parent_page(parent, page);
      if (!chosen) continue;
      for (const doc::ItemRef& item : parent.items) {
        if (std::find(page.overridden.begin(), page.overridden.end(), item->id) !=
            page.overridden.end())
          continue;
        // On a multi-page parent an item belongs to the page under its horizontal centre: a box
        // from x 500 to 700 is placed by x 600, even if it reaches over both pages.
        if (parent.pages.size() > 1) {
          const Box box = doc::item_bounds(*item);
          const auto at = doc::spread_page_at_x(parent, (box.x0 + box.x1) / 2);
          if (!at || &parent.pages[*at] != chosen) continue;
        }
        if (!scan_top_level(doc, *item, options, flag)) return TransparencyClass::CannotComposite;
      }
    }
  }
  return flag ? TransparencyClass::CompositeInCmyk : TransparencyClass::NoTransparency;
}

}  // namespace qw::render
