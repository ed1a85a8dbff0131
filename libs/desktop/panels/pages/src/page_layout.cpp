// The numbers the pages panel is laid out and acts by, apart from drawing.
#include <algorithm>

#include "qw/desktop/panels/pages/pages_panel.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop::pages {

namespace {

// Marks the bytes as this panel's own; decode_page_payload rejects anything that does not start
// with it.
constexpr std::string_view kPayloadTag = "qwpage:";

// Gives every index the same fixed-width type before it becomes JSON, also where size_t is a
// different type.
json::Value index_value(std::size_t v) { return json::Value(static_cast<std::uint64_t>(v)); }

}  // namespace

// "[None]" takes row 0, so document.parents[i] is always row i + 1. A parent spread without parent
// data still gets its row, with an empty label and no prefix, which keeps that numbering.
std::vector<ParentEntry> parent_entries(const doc::Document& document) {
  std::vector<ParentEntry> out{{"[None]", std::nullopt, 1}};
  for (const doc::SpreadHandle& spread : document.parents) {
    ParentEntry e;
    if (spread->parent) {
      e.label = spread->parent->prefix + "-" + spread->parent->name;
      e.prefix = spread->parent->prefix;
    }
    e.page_count = spread->pages.size();
    out.push_back(std::move(e));
  }
  return out;
}

// With a prefix the label is prefix, hyphen, name: for "A-Parent" and prefix "A" the name starts
// at 2. The length test sends labels without room for the hyphen to the plain lookup, so substr
// never starts past the end.
std::string shown_parent_label(std::string_view language, const ParentEntry& entry) {
  if (!entry.prefix || entry.label.size() <= entry.prefix->size())
    return std::string(shown_name(language, entry.label, NameList::kParents));
  return shown_parent_name(language, *entry.prefix, std::string_view(entry.label).substr(entry.prefix->size() + 1));
}

// One letter after the tag gives the kind: page 12 becomes "qwpage:p12", parent "A" becomes
// "qwpage:aA", and no parent is "qwpage:n". decode_page_payload reads the same letters, so the two
// must change together.
std::string encode_page_payload(const PageDragPayload& payload) {
  std::string out(kPayloadTag);
  switch (payload.kind) {
    case PageDragPayload::Kind::page: return out + "p" + std::to_string(payload.page);
    case PageDragPayload::Kind::parent: return out + "a" + payload.prefix;
    case PageDragPayload::Kind::no_parent: return out + "n";
  }
  return out;
}

std::optional<PageDragPayload> decode_page_payload(std::string_view bytes) {
  // The size test makes sure that a kind letter follows the tag before it is read.
  if (!bytes.starts_with(kPayloadTag) || bytes.size() <= kPayloadTag.size()) return std::nullopt;
  const char kind = bytes[kPayloadTag.size()];
  const std::string_view rest = bytes.substr(kPayloadTag.size() + 1);
  PageDragPayload p;
  if (kind == 'n') {
    p.kind = PageDragPayload::Kind::no_parent;
  } else if (kind == 'a') {
    p.kind = PageDragPayload::Kind::parent;
    p.prefix = std::string(rest);
  } else if (kind == 'p' && !rest.empty() && std::all_of(rest.begin(), rest.end(), [](char c) {
               return c >= '0' && c <= '9';
             }) && rest.size() < 19) {
    p.kind = PageDragPayload::Kind::page;
    p.page = std::stoull(std::string(rest));
  } else {
    return std::nullopt;
  }
  return p;
}

// Walks the spreads with a running count of the pages before them. With spreads of 1, 2 and 2
// pages, page 3 passes the first two (counts 1 and 3) and is found in spread 2, whose first page
// is 3. A spread without pages never matches.
std::optional<SpreadOfPage> spread_of_page(const doc::Document& document, std::size_t page) {
  std::size_t first = 0;
  for (std::size_t s = 0; s < document.spreads.size(); ++s) {
    const std::size_t n = document.spreads[s]->pages.size();
    if (page < first + n) return SpreadOfPage{s, first};
    first += n;
  }
  return std::nullopt;
}

// Parent spreads are not counted. The result is also the first index for which spread_of_page
// finds nothing.
std::size_t document_page_count(const doc::Document& document) {
  std::size_t n = 0;
  for (const doc::SpreadHandle& spread : document.spreads) n += spread->pages.size();
  return n;
}

// Only builds the command; the caller has to run it.
std::optional<PanelCommand> page_drop_command(const doc::Document& document, const PageDragPayload& payload,
                                              std::size_t target, bool alt) {
  switch (payload.kind) {
    case PageDragPayload::Kind::page: {
      const std::optional<SpreadOfPage> held = spread_of_page(document, payload.page);
      // Tested before the same-page check, so an Alt drop of a one-page spread on itself still
      // makes a copy. With Alt, a page from a larger spread is moved like any other.
      if (alt && held && document.spreads[held->spread]->pages.size() == 1)
        return PanelCommand{"layout.pages.duplicateSpread",
                            json::Value::object({{"spread", index_value(held->spread)}, {"to", index_value(target)}})};
      if (payload.page == target) return std::nullopt;
      return PanelCommand{"layout.pages.move",
                          json::Value::object({{"from", index_value(payload.page)}, {"to", index_value(target)}})};
    }
    case PageDragPayload::Kind::no_parent:
      return PanelCommand{"layout.pages.applyParent",
                          json::Value::object({{"pages", json::Value::array({index_value(target)})},
                                               {"parent", json::Value()}})};
    // Same command as for no parent, where a null "parent" takes the place of the prefix.
    case PageDragPayload::Kind::parent:
      return PanelCommand{"layout.pages.applyParent",
                          json::Value::object({{"pages", json::Value::array({index_value(target)})},
                                               {"parent", json::Value(payload.prefix)}})};
  }
  return std::nullopt;
}

// For a default height of 792 the scale is 37 / 792, about 0.0467. A page of 1584 lowers the cap
// to 66.6 / 1584, about 0.042, which then wins for all rows. The cap takes over once the tallest
// page is more than 1.8 times the default height. Heights below 1 count as 1, so there is no
// division by zero.
double page_thumbnail_scale(const doc::Document& document) {
  double tallest = document.settings.page_height;
  for (const doc::SpreadHandle& spread : document.spreads)
    for (const doc::Page& page : spread->pages) tallest = std::max(tallest, page.height);
  const double cap = 66.6 / std::max(tallest, 1.0);
  return std::min(37.0 / std::max(document.settings.page_height, 1.0), cap);
}

double spread_row_height(const doc::Spread& spread, double scale) {
  if (spread.pages.empty()) return 39.25;
  double tallest = 0;
  for (const doc::Page& page : spread.pages) tallest = std::max(tallest, page.height);
  // A page of 792 at 37 / 792 gives 37 + 8 + 22 = 67. The floor of 9.25 gives 39.25, the same
  // height as a row without pages.
  return std::max(tallest * scale, 9.25) + 8 + 22;
}

// The cases are tried in order, and the first right page decides even when left pages stand beside
// it. Left pages alone give their furthest right edge: one at x 0 and 612 wide gives 612.
double spread_spine(const doc::Spread& spread) {
  for (const doc::Page& page : spread.pages)
    if (page.side == doc::PageSide::kRight) return page.x;
  // all_of is true for an empty list, so emptiness is checked before front() is used.
  if (!spread.pages.empty() && std::all_of(spread.pages.begin(), spread.pages.end(), [](const doc::Page& p) {
        return p.side == doc::PageSide::kLeft;
      })) {
    double right = spread.pages.front().x + spread.pages.front().width;
    for (const doc::Page& page : spread.pages) right = std::max(right, page.x + page.width);
    return right;
  }
  if (spread.pages.empty()) return 0;
  // No right page and not all left: the middle between the outermost edges, so pages spanning 0 to
  // 1200 give 600.
  double left = spread.pages.front().x, right = spread.pages.front().x + spread.pages.front().width;
  for (const doc::Page& page : spread.pages) {
    left = std::min(left, page.x);
    right = std::max(right, page.x + page.width);
  }
  return (left + right) / 2;
}

// `page` is an index in the whole document and `spread` the index of its spread; the two are used
// as given and not checked against each other. A spread past the end is treated as one page that
// may shuffle, so the document is not indexed with it.
std::vector<PageMenuEntry> page_menu_entries(const doc::Document& document, std::size_t page, std::size_t spread) {
  using K = PageMenuEntry::Kind;
  const bool valid = spread < document.spreads.size();
  const std::size_t count = valid ? document.spreads[spread]->pages.size() : 1;
  std::size_t first = 0;
  // Counts the pages before the spread, which turns positions in it into document indexes.
  for (std::size_t s = 0; s < spread && s < document.spreads.size(); ++s) first += document.spreads[s]->pages.size();
  std::vector<PageMenuEntry> out;
  auto command = [&](K kind, std::string label, std::string id, json::Value params) {
    out.push_back(PageMenuEntry{kind, std::move(label), PanelCommand{std::move(id), std::move(params)}, false});
  };
  auto separator = [&] { out.push_back(PageMenuEntry{K::separator, {}, {}, false}); };
  command(K::dialog, "Insert Pages\u2026", "cmd:layout.pages.insert",
          json::Value::object({{"after", index_value(page)}, {"count", 1}}));
  command(K::dialog, "Move Pages\u2026", "cmd:layout.pages.move",
          json::Value::object({{"from", index_value(page)}, {"to", index_value(page)}}));
  command(K::command, "Duplicate Spread", "layout.pages.duplicateSpread",
          json::Value::object({{"spread", index_value(spread)}}));
  command(K::command, "Duplicate Spread at End of Document", "layout.pages.duplicateSpread",
          json::Value::object({{"spread", index_value(spread)}, {"atEnd", true}}));
  command(K::command, "Delete Page", "layout.pages.delete",
          json::Value::object({{"pages", json::Value::array({index_value(page)})}}));
  // A one-page spread gets no such entry, as Delete Page already covers it. With spreads of 1 and
  // 2 pages, spread 1 starts at page 1 and the entry deletes pages 1 and 2.
  if (count > 1) {
    json::Value pages = json::Value::empty_array();
    for (std::size_t i = 0; i < count; ++i) pages.push(index_value(first + i));
    command(K::command, "Delete Spread", "layout.pages.delete", json::Value::object({{"pages", std::move(pages)}}));
  }
  separator();
  command(K::dialog, "New Parent\u2026", "cmd:layout.parents.new", json::Value::empty_object());
  out.push_back(PageMenuEntry{K::apply_parent, "Apply Parent to Pages", {}, false});
  command(K::command, "Override All Parent Page Items", "layout.overrideParentItems",
          json::Value::object({{"page", index_value(page)}}));
  out.push_back(PageMenuEntry{K::parent_pages, "Parent Pages", {}, false});
  separator();
  command(K::dialog, "Create Alternate Rodove\u2026", "cmd:layout.createAlternate", json::Value::empty_object());
  // On the page clicked, whatever is selected (its number counts from 1).
  command(K::dialog, "Numbering & Section Options\u2026", "cmd:layout.section",
          json::Value::object({{"page", index_value(page + 1)}}));
  separator();
  // The check mark shows the present setting while the command carries its opposite, so running it
  // toggles.
  const bool allowed = valid ? document.spreads[spread]->allow_shuffle : true;
  out.push_back(PageMenuEntry{K::shuffle, "Allow Selected Spread to Shuffle",
                              PanelCommand{"layout.spreadShuffle", json::Value::object({{"spread", index_value(spread)},
                                                                                         {"allow", !allowed}})},
                              allowed});
  // The first spread has none before it, and subtracting 1 from index 0 would wrap around. The
  // page goes out counted from 1 and the spread from 0: page index 4 in spread 2 sends page 5 and
  // spread 1.
  if (spread > 0)
    command(K::add_to_previous, "Add to Previous Spread", "layout.pages.toSpread",
            json::Value::object({{"page", index_value(page + 1)}, {"spread", index_value(spread - 1)}}));
  return out;
}

// Follows the rows of parent_entries, so "[None]" comes first and sends a null parent. The labels
// are the English ones, not those of shown_parent_label.
std::vector<PageMenuEntry> apply_parent_entries(const doc::Document& document, std::size_t page) {
  std::vector<PageMenuEntry> out;
  for (const ParentEntry& e : parent_entries(document)) {
    json::Value parent = e.prefix ? json::Value(*e.prefix) : json::Value();
    out.push_back(PageMenuEntry{PageMenuEntry::Kind::command, e.label,
                                PanelCommand{"layout.pages.applyParent",
                                             json::Value::object({{"pages", json::Value::array({index_value(page)})},
                                                                  {"parent", std::move(parent)}})},
                                false});
  }
  return out;
}

// Both entries act on the same page, so they share one set of parameters.
std::vector<PageMenuEntry> parent_pages_entries(std::size_t page) {
  const json::Value params = json::Value::object({{"page", index_value(page)}});
  return {{PageMenuEntry::Kind::command, "Remove All Local Overrides", {"layout.removeOverrides", params}, false},
          {PageMenuEntry::Kind::command, "Detach All Objects from Parent", {"layout.detachAll", params}, false}};
}

}  // namespace qw::desktop::pages
