// Links and bookmarks: hyperlinks, buttons and cross-references as link
// annotations of the exported pages, and the bookmarks as the outline.
// Every target is an exported page; web links pass only as http, https or
// mailto addresses, and each one left out is named in a warning.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "exporter.hpp"
#include "item_walk.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/link_boxes.hpp"
#include "qw/compose/notes.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story.hpp"

namespace qw::pdf {

// Resolves document pages to positions in the export plan and builds what jumps to them.
// page_links fills one PageLinks collector per exported page: hyperlinks, then buttons, then
// cross-references. Page targets go through exported_position, which takes a zero-based page
// number counted across all spreads, and a target that isn't exported drops its link. Boxes arrive
// in spread coordinates and pass through add, which clips them to the page. build_outline resolves
// bookmarks the same way, recursively. The list of stories with cross-references is kept on the
// exporter, so later pages reuse it.
std::optional<std::uint32_t> exported_position(const doc::Document& document, const std::vector<PlannedPage>& plan,
                                               std::uint64_t k) {
  // The number of pages in the spreads before s. With spreads of 1, 2 and 2 pages, k = 2 is found
  // in the second spread: base is 1, 2 < 3, and the page index is 1.
  std::uint64_t base = 0;
  for (std::size_t s = 0; s < document.spreads.size(); ++s) {
    const auto& pages = document.spreads[s]->pages;
    if (k < base + pages.size()) {
      const doc::Page& page = pages[static_cast<std::size_t>(k - base)];
      // One exported page may cover several pages of a spread, so a page belongs to the planned
      // page whose trim holds its horizontal centre. Both ends count, and the first match in the
      // plan wins.
      const double centre = page.x + page.width / 2;
      for (std::size_t i = 0; i < plan.size(); ++i)
        if (plan[i].spread == s && plan[i].trim.x0 <= centre && centre <= plan[i].trim.x1)
          return static_cast<std::uint32_t>(i);
      // The page exists but is not exported; k lies in this spread alone, so later spreads can't
      // hold it.
      return std::nullopt;
    }
    base += pages.size();
  }
  return std::nullopt;
}

namespace {

Box enclosing(const Box& b, const Transform& t) { return b.transformed(t); }

// The annotation rectangle of a box on the current page, or none.
std::optional<Box> annotation_rect(const Box& box, const PlannedPage& page) {
  // Clipping to the bleed box, not the trim, keeps links on bleeding objects whole and keeps them
  // out of the area of the marks.
  const Box c{std::max(box.x0, page.bleed.x0), std::max(box.y0, page.bleed.y0), std::min(box.x1, page.bleed.x1),
              std::min(box.y1, page.bleed.y1)};
  // Written as negations so that a NaN coordinate is refused along with an empty box or one that
  // only touches the edge.
  if (!(c.x1 > c.x0) || !(c.y1 > c.y0)) return std::nullopt;
  // Moves the origin to the corner of the media box: x0 = 100 with a media x0 of -20 becomes 120.
  const Box r{static_cast<float>(c.x0 - page.media.x0), static_cast<float>(c.y0 - page.media.y0),
              static_cast<float>(c.x1 - page.media.x0), static_cast<float>(c.y1 - page.media.y0)};
  // The narrowing to float can turn a large double into infinity, and two finite edges can still
  // lie further apart than a float can hold, so the result is checked again.
  const double big = std::numeric_limits<float>::max();
  if (!std::isfinite(r.x0) || !std::isfinite(r.y0) || !std::isfinite(r.x1) || !std::isfinite(r.y1)) return std::nullopt;
  if (r.x0 > r.x1 || r.y0 > r.y1 || !(r.width() < big) || !(r.height() < big)) return std::nullopt;
  return r;
}

}  // namespace

namespace {

// The link annotations of one exported page, gathered by kind.
struct PageLinks {
  PdfExporter& ex;
  // Indexes into this plan are the target numbers of the annotations, so it must be the plan the
  // pages are written from.
  const std::vector<PlannedPage>& plan;
  const PlannedPage& page;
  // page_links has checked this index against the document, and the methods here use it without
  // another check.
  std::size_t spread;
  std::vector<LinkAnnotation> out;

  // A web address passes only with an allowed scheme; the others are named.
  std::optional<std::string> url_target(const std::string& url) {
    // Mail links come through here too, with their mailto: prefix already added.
    if (allowed_link_url(url)) return url;
    ex.add_warning_once(fmt::format("link `{}` was left out: only http, https and mailto links are exported", url));
    return std::nullopt;
  }

  // A web link carries a uri and a target of 0, a page link no uri. As 0 is also the first
  // exported page, the uri has to be tested first. Boxes that miss this page are dropped here,
  // which is what sorts the boxes of a spread onto its pages.
  void add(const Box& box, std::optional<std::string> uri, std::uint32_t target, const std::string& alt) {
    if (const std::optional<Box> r = annotation_rect(box, page)) out.push_back({*r, std::move(uri), target, alt});
  }

  void add_hyperlinks() {
    const doc::Document& document = ex.doc;
    for (const doc::Hyperlink& link : document.hyperlinks) {
      const std::vector<Box> boxes = compose::hyperlink_boxes(document, ex.cache, link.source, spread);
      // Tested before the address, so a link with no box on this spread raises no warning from
      // here.
      if (boxes.empty()) continue;
      std::optional<std::string> uri;
      std::uint32_t target = 0;
      if (const auto* url = std::get_if<doc::HyperlinkDest::Url>(&link.dest.value)) {
        uri = url_target(url->value);
        if (!uri) continue;
      } else if (const auto* mail = std::get_if<doc::HyperlinkDest::Email>(&link.dest.value)) {
        uri = url_target("mailto:" + mail->value);
        if (!uri) continue;
      } else {
        // What is neither Url nor Email must be Page: std::get throws for any other kind, so a new
        // kind of destination needs its own branch.
        const std::optional<std::uint32_t> pos =
            exported_position(document, plan, std::get<doc::HyperlinkDest::Page>(link.dest.value).value);
        if (!pos) continue;
        target = *pos;
      }
      // A source with three boxes gives up to three annotations, all with the same target and
      // name.
      for (const Box& b : boxes) add(b, uri, target, link.name);
    }
  }

  // The document's page count and the number of the document page this
  // exported page shows (the first of its spread's pages it overlaps).
  std::pair<std::uint64_t, std::optional<std::uint64_t>> page_numbers() const {
    const doc::Document& document = ex.doc;
    const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(document);
    // Counting the pages before the end of the spread list gives the total for the document.
    const std::uint64_t total = index->pages_before(document.spreads.size());
    const std::uint64_t first_of_spread = index->pages_before(spread);
    const auto& spread_pages = document.spreads[spread]->pages;
    for (std::size_t i = 0; i < spread_pages.size(); ++i) {
      const doc::Page& p = spread_pages[i];
      // Both overlaps must be positive, so a shared edge doesn't count. For a trim from 600 to
      // 1200, a page from 0 to 600 gives w = 0 and the page beside it 600; with first_of_spread =
      // 3 the answer is 4.
      const double w = std::min(p.x + p.width, page.trim.x1) - std::max(p.x, page.trim.x0);
      const double h = std::min(p.height, page.trim.y1) - std::max(0.0, page.trim.y0);
      if (w > 0 && h > 0) return {total, first_of_spread + i};
    }
    return {total, std::nullopt};
  }

  // A button's link: its box in the spread, and the document page the
  // exported page shows (for the next and previous page).
  void add_button(const doc::Item& item, const Box& box, std::uint64_t total, std::optional<std::uint64_t> current_page) {
    const doc::Document& document = ex.doc;
    // Stays empty when the action leads nowhere, and then no annotation is made.
    std::optional<std::uint64_t> target;
    switch (item.extras->button->kind()) {
      case doc::ButtonActionKind::kGoToPage:
        target = std::get<doc::ButtonAction::GoToPage>(item.extras->button->value).page;
        break;
      case doc::ButtonActionKind::kGoToFirstPage:
        target = 0;
        break;
      case doc::ButtonActionKind::kGoToLastPage:
        // The numbers are unsigned, so an empty document must not reach total - 1.
        if (total > 0) target = total - 1;
        break;
      case doc::ButtonActionKind::kGoToNextPage:
        // Follows the order of the document, not of the plan: if the next page isn't exported the
        // link is dropped, not moved on to a later page. With 10 pages, page 9 has no next.
        if (current_page && *current_page + 1 < total) target = *current_page + 1;
        break;
      case doc::ButtonActionKind::kGoToPreviousPage:
        if (current_page && *current_page > 0) target = *current_page - 1;
        break;
      case doc::ButtonActionKind::kGoToUrl: {
        if (std::optional<std::string> uri =
                url_target(std::get<doc::ButtonAction::GoToUrl>(item.extras->button->value).url))
          add(box, std::move(uri), 0, item.name);
        return;
      }
    }
    if (!target) return;
    if (const std::optional<std::uint32_t> pos = exported_position(document, plan, *target))
      add(box, std::nullopt, *pos, item.name);
  }

  void add_buttons() {
    const doc::Document& document = ex.doc;
    // Worked out at the first button and then reused for the rest of the spread.
    std::optional<std::pair<std::uint64_t, std::optional<std::uint64_t>>> numbers;
    walk_spread_items(document, spread, [&](const doc::Item& item, const Transform& xf) {
      // add_button dereferences the button without a check, so both walks test for it first.
      if (!item.extras->button) return;
      if (!numbers) numbers = page_numbers();
      add_button(item, enclosing(doc::item_bounds(item), xf), numbers->first, numbers->second);
    });
    // The buttons of a parent page work on every page that shows them
    // (a "Next page" button on the parent of every page), each going from
    // the page it stands on; those on layers the page does not draw are
    // not there.
    const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(document);
    const std::uint64_t total = index->pages_before(document.spreads.size());
    const std::uint64_t first_of_spread = index->pages_before(spread);
    walk_parent_items(document, spread, [&](std::size_t pi, const doc::ItemRef& top, const Transform& at) {
      // Only the layer of the top item is looked up; the items nested in it follow that result. A
      // layer id that isn't found counts as not drawn.
      const auto layer = std::ranges::find(document.layers, top->layer, &doc::Layer::id);
      if (layer == document.layers.end() || !layer->visible || !layer->printable) return;
      walk_items(std::span(&top, 1), at, [&](const doc::Item& item, const Transform& xf) {
        // Here the current page is the one the parent item stands on. In a spread exported as one
        // page with first_of_spread = 4, a next-page button at pi = 1 goes to page 6, while one
        // placed on the spread itself goes to page 5.
        if (item.extras->button) add_button(item, enclosing(doc::item_bounds(item), xf), total, first_of_spread + pi);
      });
    });
  }

  void add_cross_references() {
    const doc::Document& document = ex.doc;
    // Built at the first page and kept for the others. It holds pointers into document.stories, so
    // the stories must stay in place during the export.
    if (!ex.xref_stories) {
      ex.xref_stories.emplace();
      for (const auto& [id, story] : document.stories)
        if (!story->extras->xrefs.empty()) ex.xref_stories->emplace_back(id, &*story);
    }
    const std::vector<std::pair<StoryId, const doc::Story*>>& stories = *ex.xref_stories;
    if (stories.empty()) return;
    const Rc<compose::AnchorPageMap> anchors = compose::get_anchor_page_map(ex.cache, document);
    static const std::string kMarker = utf8::encode(doc::kCrossRefMarker);
    for (const auto& [id, story] : stories) {
      // The n-th marker in the text belongs to the n-th entry of xrefs. The count goes up in the
      // loop header, so a marker skipped by continue still uses up its entry.
      std::size_t n = 0;
      for (std::size_t at = story->text.find(kMarker); at != std::string::npos; at = story->text.find(kMarker, at + 1), ++n) {
        // Ends the story at the first marker without an entry, or at once when there is no anchor
        // map.
        if (n >= story->extras->xrefs.size() || !anchors) break;
        const doc::CrossRef& xref = *story->extras->xrefs[n];
        const auto anchor = anchors->anchors.find(xref.target);
        if (anchor == anchors->anchors.end()) continue;
        const std::optional<std::uint32_t> pos = exported_position(document, plan, anchor->second.page);
        if (!pos) continue;
        for (const Box& b : compose::text_range_boxes(document, ex.cache, id, at, at + kMarker.size(), spread))
          add(b, std::nullopt, *pos, "Cross-reference: " + xref.format);
      }
    }
  }
};

}  // namespace

std::vector<LinkAnnotation> page_links(PdfExporter& ex, const std::vector<PlannedPage>& plan, std::size_t current) {
  const PlannedPage& page = plan[current];
  const std::size_t spread = static_cast<std::size_t>(page.spread);
  if (spread >= ex.doc.spreads.size()) return {};
  // Aggregate initialisation follows the order of the fields in PageLinks.
  PageLinks links{ex, plan, page, spread, {}};
  links.add_hyperlinks();
  links.add_buttons();
  links.add_cross_references();
  // A member of a local object is not moved implicitly, so without std::move the vector would be
  // copied.
  return std::move(links.out);
}

std::optional<OutlineItem> outline_item(const doc::Document& document, const std::vector<PlannedPage>& plan,
                                        const doc::Bookmark& bookmark) {
  const std::optional<std::uint32_t> pos = exported_position(document, plan, bookmark.page);
  // A bookmark whose page isn't exported takes its whole subtree with it, even children whose own
  // pages are exported.
  if (!pos) return std::nullopt;
  OutlineItem item{bookmark.name, *pos, {}};
  for (const doc::Bookmark& child : bookmark.children)
    if (std::optional<OutlineItem> c = outline_item(document, plan, child)) item.children.push_back(std::move(*c));
  return item;
}

std::optional<std::vector<OutlineItem>> build_outline(const doc::Document& document, const std::vector<PlannedPage>& plan) {
  // No bookmarks at all gives nullopt; bookmarks that were all dropped give an empty list.
  if (document.bookmarks.empty()) return std::nullopt;
  std::vector<OutlineItem> out;
  for (const doc::Bookmark& b : document.bookmarks)
    if (std::optional<OutlineItem> item = outline_item(document, plan, b)) out.push_back(std::move(*item));
  return out;
}

}  // namespace qw::pdf
