/*
 * Holds the state that one IDML export shares between its part writers, plus small XML builders.
 * Construction turns the document's swatches into unique references, links neighbouring frames of
 * a story and starts the id counter above the document's ids; writers then look references up and
 * draw new ids from the same object. Row heights are worked out on the first request for a story
 * and kept. Writers change this state as they run, so what one reads can depend on which ran
 * before it.
 */
#include "context.hpp"

#include <cmath>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include "qw/compose/cache_release.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/table_compose.hpp"

namespace qw::idml {
namespace {

std::string_view swatch_prefix(color::SwatchKind kind) {
  switch (kind) {
    case color::SwatchKind::kNone: return "Swatch";
    case color::SwatchKind::kTint: return "Tint";
    case color::SwatchKind::kGradient: return "Gradient";
    default: return "Color";
  }
}

}  // namespace

ExportContext::ExportContext(const doc::Document& doc, bool embed) : document(doc), embed_images(embed) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // Saturates instead of wrapping: with next_id 1000 the counter starts at 1256 and the first new
  // id is 1257. Near the maximum it starts exhausted, so the first request already sets
  // ids_exhausted.
  id_counter = doc.next_id > kMax - 256 ? kMax : doc.next_id + 256;

  std::unordered_set<std::string> used;
  for (auto [name, ref] : {std::pair{"[None]", "Swatch/None"}, std::pair{"[Paper]", "Color/Paper"},
                           std::pair{"[Black]", "Color/Black"}, std::pair{"[Registration]", "Color/Registration"}}) {
    swatch_refs.emplace(name, ref);
    used.emplace(ref);
  }
  for (const auto& swatch : doc.swatches) {
    // A swatch named like a built-in one, or like an earlier swatch, keeps the reference already
    // stored.
    if (swatch_refs.contains(swatch.name)) continue;
    std::string first = fmt::format("{}/{}", swatch_prefix(swatch.value.kind()), escape_idml_ref_name(swatch.name));
    std::string candidate = first;
    // Different names can lead to one reference: a plain colour named "Black" meets the reserved
    // "Color/Black" and becomes "Color/Black 2".
    for (std::uint64_t n = 2; used.contains(candidate); ++n) candidate = fmt::format("{} {}", first, n);
    used.insert(candidate);
    swatch_refs.emplace(swatch.name, std::move(candidate));
  }

  for (const auto& [id, story] : doc.stories) {
    const auto& frames = story->frames;
    for (std::size_t i = 0; i < frames.size(); ++i) {
      FrameLinks links;
      if (i > 0) links.previous = frames[i - 1];
      if (i + 1 < frames.size()) links.next = frames[i + 1];
      frame_chain[frames[i]] = links;
    }
  }
}

std::uint64_t ExportContext::new_id() {
  if (id_counter == std::numeric_limits<std::uint64_t>::max()) {
    // Wrapping would hand out ids of the document's own records.
    ids_exhausted = true;
    return id_counter;
  }
  return ++id_counter;
}

std::string u_ref(std::uint64_t id) { return fmt::format("u{:x}", id); }

std::string swatch_ref(const ExportContext& ctx, std::string_view name) {
  auto it = ctx.swatch_refs.find(std::string(name));
  return it == ctx.swatch_refs.end() ? std::string("Swatch/None") : it->second;
}

XmlElement new_part_root(pugi::xml_document& doc, std::string_view name) {
  XmlElement root = append_element(doc, fmt::format("idPkg:{}", name));
  set_attr(root, "xmlns:idPkg", kPackagingNamespace);
  set_attr(root, "DOMVersion", "16.0");
  return root;
}

PropertyList::PropertyList(XmlElement element) : element_(element), holder_(append_element(element, "Properties")) {}

XmlElement PropertyList::add_typed(std::string_view name, std::string_view type, std::string_view text) {
  return append_typed(holder_, name, type, text);
}

void PropertyList::finish() {
  // The destructor calls this too; the guard keeps a second call from touching a holder that was
  // already moved or removed.
  if (done_) return;
  done_ = true;
  with_properties(element_, holder_);
}

XmlElement with_properties(XmlElement element, XmlElement properties) {
  if (properties.first_child())
    element.prepend_move(properties);
  else
    element.remove_child(properties);
  return element;
}

XmlElement append_typed(XmlElement parent, std::string_view name, std::string_view type, std::string_view text) {
  XmlElement e = append_element(parent, name);
  set_attr(e, "type", type);
  with_text(e, text);
  return e;
}

const std::map<std::uint64_t, std::vector<double>>& ExportContext::composed_row_heights(std::uint64_t story) {
  // The entry goes in before composing, so a story that yields no composition is remembered as an
  // empty map and not tried again. std::map keeps the returned reference valid while other stories
  // are added.
  auto [it, added] = row_heights.try_emplace(story);
  if (!added) return it->second;
  // The composition the document is shown and checked with, composed once
  // for all of them, where this one composed every cell of its tables again.
  const compose::ComposedStoryRef composed =
      compositions ? compose::compose_story_once(*compositions, document, StoryId(story))
                   : std::make_shared<const compose::ComposedStory>(
                         compose::compose_story(document, StoryId(story), compose::ComposeOptions{}));
  if (!composed) return it->second;
  for (const compose::ComposedFrame& frame : composed->frames)
    for (const auto& table : frame.tables) {
      if (!table) continue;
      std::vector<double>& rows = it->second[table->table];
      // A row's height is that of its cells of one row; a cell that spans
      // rows is taller, so the least height is taken.
      for (const compose::PlacedCell& cell : table->cells) {
        if (cell.repeated) continue;
        const double h = cell.box.y1 - cell.box.y0;
        // Written as a negation so that NaN is skipped along with zero and negative heights.
        if (!(h > 0) || !std::isfinite(h)) continue;
        if (rows.size() <= cell.row) rows.resize(cell.row + 1, 0);
        // 0 marks a row without a height so far. Cells of 40 and then 14 starting in row 2 leave
        // 14 there, while rows 0 and 1 stay 0 until a cell of their own sets them.
        if (rows[cell.row] == 0 || h < rows[cell.row]) rows[cell.row] = h;
      }
    }
  return it->second;
}

}  // namespace qw::idml
