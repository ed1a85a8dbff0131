// Filling one record into a document: text markers become the record's
// values, image frames take the named picture, QR frames a drawn code and
// hyperlink placeholders a link. Problems are warnings, never failures.
#include <algorithm>
#include <filesystem>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "merge_support.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/datamerge/merge_records.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/qr.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"

namespace qw::commands::datamerge {
namespace {

using Anchor = doc::PlaceholderAnchor;

// Maps the item, its story and, through groups, each nested item to themselves. Besides building
// the identity map, this gives the parent-page test below a plain list of the ids that sit under
// one top-level item.
void add_items(const doc::Item& item, MergeIdMap& map) {
  map.items[item.id] = item.id;
  if (const doc::TextFrame* tf = item.content.text()) map.stories[tf->story] = tf->story;
  if (const auto* g = item.content.group())
    for (const doc::ItemRef& child : g->items) add_items(*child, map);
}

// Whether a placeholder's frame is found on a parent spread, none of the
// document's spreads holding it.
bool placeholder_target_on_parent_page(const doc::Document& d, ItemId id) {
  // A throwaway map per top-level item, so that a frame nested in groups is found as well as one
  // lying directly on the spread.
  const auto in = [&](const std::vector<doc::SpreadHandle>& spreads) {
    for (const doc::SpreadHandle& s : spreads) {
      bool found = false;
      for (const doc::ItemRef& top : s->items) {
        MergeIdMap m;
        add_items(*top, m);
        if (m.items.contains(id)) found = true;
      }
      if (found) return true;
    }
    return false;
  };
  // An item that is on neither kind of spread gives false too, so a placeholder whose frame is
  // simply gone raises no parent-page warning.
  return !in(d.spreads) && in(d.parents);
}

// Whether every frame of a placeholder's story lies on a parent spread (a
// story without frames does not).
bool placeholder_target_on_parent_page(const doc::Document& d, StoryId id) {
  auto story = d.stories.find(id);
  // The check for no frames has to come first: the loop below would run zero times and answer
  // true.
  if (story == d.stories.end() || story->second->frames.empty()) return false;
  for (std::uint64_t frame : story->second->frames)
    if (!placeholder_target_on_parent_page(d, ItemId(frame))) return false;
  return true;
}

enum class LinkKind { kUrl, kEmail };
struct LinkDestination {
  LinkKind kind;
  std::string text;
};

// Sorts a cell into a web link, an e-mail address or nothing. "a@b" becomes kEmail; "tel:555" has
// a well-formed scheme that is not in the list and gives nothing; a plain word goes through as a
// kUrl, unchanged. Nothing means that visit() queues no link and gives no warning.
std::optional<LinkDestination> parse_link_destination(std::string_view value) {
  const std::string_view v = engine::trim_white_space(value);
  if (v.empty()) return std::nullopt;
  const std::size_t colon = v.find(':');
  // A colon in first place is no scheme, and the test also keeps scheme.front() off an empty view.
  if (colon != std::string_view::npos && colon > 0) {
    const std::string_view scheme = v.substr(0, colon);
    // The casts matter: the <cctype> functions are undefined for negative values, which bytes of
    // non-ASCII text can be where char is signed.
    const bool is_scheme = std::isalpha(static_cast<unsigned char>(scheme.front())) &&
                           std::ranges::all_of(scheme, [](char c) {
                             return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                           });
    if (is_scheme) {
      const std::string lower = lower_ascii(scheme);
      if (lower == "http" || lower == "https" || lower == "ftp" || lower == "mailto")
        return LinkDestination{LinkKind::kUrl, std::string(v)};
      return std::nullopt;
    }
  }
  bool space = false;
  std::size_t at = 0;
  while (at < v.size())
    if (utf8::is_white_space(utf8::decode(v, at))) space = true;
  // An e-mail address needs exactly one "@", no white space and no colon anywhere; whatever misses
  // one of these is kept as a kUrl.
  if (v.find("://") == std::string_view::npos && !space && std::ranges::count(v, '@') == 1 &&
      v.find(':') == std::string_view::npos)
    return LinkDestination{LinkKind::kEmail, std::string(v)};
  return LinkDestination{LinkKind::kUrl, std::string(v)};
}

// Every other word, "fitProportionally" included, ends in the last line.
doc::Fitting fitting_of(std::string_view mode) {
  if (mode == "none") return doc::Fitting::kNone;
  if (mode == "fillProportionally") return doc::Fitting::kFillProportionally;
  if (mode == "fitContentToFrame") return doc::Fitting::kFitContentToFrame;
  return doc::Fitting::kFitProportionally;
}

// The bounds of the path as stored, without the item's xf, so pictures and codes are placed in the
// frame's own coordinates. A path without bounds gives an empty box.
Box frame_box(const doc::Item& item) { return geom::compute_path_data_bounds(item.path).value_or(Box{}); }

// A replacement waiting to be made. The story is the one being filled, while start and end count
// in its text as it was before any replacement.
struct PendingText {
  StoryId story;
  std::uint64_t start, end;
  std::string value;
};

// A link waiting for the text to settle. A text source already names the filled story, but its
// offsets are still those from before the replacements; create_links() moves them.
struct PendingLink {
  std::variant<ItemId, Anchor::Text> source;
  LinkDestination dest;
  std::string field;
};

// Fills one record and is used once, since run() moves the result out. Pictures and QR codes are
// placed while the placeholders are visited; texts and links are queued, because each replacement
// shifts the offsets behind it. The document, context, cells and map are held by reference and
// must outlive the object.
class Filler {
 public:
  Filler(doc::Document& d, const FillContext& c, const std::vector<std::string>& cells, std::uint32_t record,
         const MergeIdMap& map)
      : d_(d), c_(c), cells_(cells), record_(record), map_(map) {}

  FillResult run() {
    const std::vector<doc::Placeholder> placeholders = d_.data_merge.placeholders;
    for (const doc::Placeholder& p : placeholders) visit(p);
    // The order counts from here: markers are searched while the stories are still unedited, so
    // their offsets agree with those of the placeholders, and links come last because they need
    // the list of replacements made.
    free_markers(placeholders);
    apply_replacements();
    create_links();
    // Given once a record, however many placeholders were hit. MergeRun::fill_merge_record
    // compares this exact sentence to report it once a merge, so both texts must change together.
    if (out_.parent_placeholder) out_.warnings.push_back("A parent-page placeholder was left unfilled.");
    return std::move(out_);
  }

 private:
  // The first field of that name wins when names are doubled.
  std::optional<std::size_t> field_index(std::string_view name) const {
    for (std::size_t i = 0; i < c_.fields->size(); ++i)
      if ((*c_.fields)[i].name == name) return i;
    return std::nullopt;
  }
  // A record shorter than the field list reads as empty cells, so its markers are replaced by
  // nothing.
  std::string value_of(std::size_t index) const { return index < cells_.size() ? cells_[index] : std::string(); }

  // A placeholder whose field the source lacks is left as it is, without a warning. One whose
  // target is not in the map is skipped, and flagged only if that target lies on a parent spread.
  void visit(const doc::Placeholder& p) {
    const auto index = field_index(p.field);
    if (!index) return;
    const std::string value = value_of(*index);
    if (const auto* item = std::get_if<Anchor::Item>(&p.anchor.value)) {
      auto mapped = map_.items.find(item->id);
      if (mapped == map_.items.end()) {
        if (placeholder_target_on_parent_page(d_, item->id)) out_.parent_placeholder = true;
        return;
      }
      switch (p.role) {
        case doc::PlaceholderRole::kImage: fill_image(mapped->second, p.field, value); break;
        case doc::PlaceholderRole::kQr: fill_qr(mapped->second, p.field, value); break;
        case doc::PlaceholderRole::kHyperlink:
          if (auto dest = parse_link_destination(value)) links_.push_back({mapped->second, *dest, p.field});
          break;
        case doc::PlaceholderRole::kText: break;
      }
      return;
    }
    const auto& range = std::get<Anchor::Text>(p.anchor.value);
    auto mapped = map_.stories.find(range.story);
    if (mapped == map_.stories.end()) {
      if (placeholder_target_on_parent_page(d_, range.story)) out_.parent_placeholder = true;
      return;
    }
    // On a text range only the text and hyperlink roles act; image and QR placeholders need an
    // item.
    if (p.role == doc::PlaceholderRole::kText) {
      texts_.push_back({mapped->second, range.start, range.end, value});
    } else if (p.role == doc::PlaceholderRole::kHyperlink) {
      if (auto dest = parse_link_destination(value))
        links_.push_back({Anchor::Text{mapped->second, range.start, range.end}, *dest, p.field});
    }
  }

  // Markers typed into the filled stories, "<<name>>" of a field.
  void free_markers(const std::vector<doc::Placeholder>& placeholders) {
    std::set<std::pair<StoryId, StoryId>> pairs(map_.stories.begin(), map_.stories.end());
    // `from` is the template's story, which the placeholders name; `to` is the story whose text is
    // read and changed.
    for (const auto& [from, to] : pairs) {
      auto story = d_.stories.find(to);
      if (story == d_.stories.end()) continue;
      // Read in pieces, the name copied once it is known to lie within
      // its paragraph.
      const doc::PieceText& text = story->second->text;
      std::size_t at = 0;
      while ((at = text.find("<<", at)) != doc::PieceText::npos) {
        if (doc::normalize_offset(text, at) != at) {
          ++at;
          continue;
        }
        const std::size_t close = text.find(">>", at + 2);
        // Refuses an unclosed marker, an empty name and a name holding a line break or an angle
        // bracket. Moving on by one rather than two finds the inner marker of "<<<a>>": at 0 the
        // third "<" stops it, at 1 the name is "a" and the range is 1 to 6.
        if (close == doc::PieceText::npos || close == at + 2 || text.find_first_of("\n<>", at + 2) < close) {
          at += 1;
          continue;
        }
        const std::string name = text.substr(at + 2, close - at - 2);
        const std::uint64_t start = at, end = close + 2;
        // Set before the checks that may skip this marker, so the search moves on whatever they
        // decide.
        at = end;
        // A marker overlapping a text placeholder is already queued by visit(); taking it again
        // would replace the same range twice. The ranges are half-open, so ones that merely touch
        // do not overlap.
        const bool covered = std::ranges::any_of(placeholders, [&](const doc::Placeholder& p) {
          const auto* t = std::get_if<Anchor::Text>(&p.anchor.value);
          return t && p.role == doc::PlaceholderRole::kText && t->story == from && t->start < end && start < t->end;
        });
        if (covered) continue;
        if (auto index = field_index(name)) texts_.push_back({to, start, end, value_of(*index)});
      }
    }
  }

  void apply_replacements() {
    // Within a story the last range goes first, so the offsets of those still to come stay right:
    // replacing 10 to 18 leaves 0 to 8 where it was, while the other way round a longer value
    // would push the second range along.
    std::stable_sort(texts_.begin(), texts_.end(), [](const PendingText& a, const PendingText& b) {
      return a.story != b.story ? a.story < b.story : a.start > b.start;
    });
    for (const PendingText& t : texts_) {
      auto story = d_.stories.find(t.story);
      if (story == d_.stories.end()) continue;
      // Read in pieces: each replacement makes a new text, which joined
      // whole for every field would copy a long story once a field.
      const doc::PieceText& text = story->second->text;
      // A range that no longer fits the text is passed over silently. It stays out of applied_
      // too, so create_links() does not count a shift that never happened.
      if (t.start > t.end || t.end > text.size() || doc::normalize_offset(text, t.start) != t.start ||
          doc::normalize_offset(text, t.end) != t.end)
        continue;
      doc::replace_range_with_text(story->second.mut(), t.start, t.end, t.value);
      applied_.push_back(t);
    }
    // The merge hands in a pool; the preview sets none.
    if (!c_.runs) return;
    // The texts are sorted by story: each filled story once.
    for (std::size_t i = 0; i < applied_.size(); ++i)
      if (i == 0 || applied_[i].story != applied_[i - 1].story)
        if (auto story = d_.stories.find(applied_[i].story); story != d_.stories.end())
          c_.runs->share(story->second.mut());
  }

  void create_links() {
    for (PendingLink& link : links_) {
      bool ok = false;
      doc::Hyperlink h;
      if (const ItemId* frame = std::get_if<ItemId>(&link.source)) {
        ok = doc::item_by_id(d_, *frame).has_value();
        h.source.value = doc::HyperlinkSource::Item{*frame};
      } else {
        auto range = std::get<Anchor::Text>(link.source);
        std::uint64_t start = range.start, end = range.end;
        // Comparisons use the original range, while start and end gather the shifts. For a link
        // over 10 to 30, replacing 12 to 20 by 11 bytes moves the end to 33; then replacing 2 to
        // 10 by 3 bytes moves both by -5, giving 5 to 28.
        for (const PendingText& t : applied_) {
          if (t.story != range.story) continue;
          const std::int64_t delta =
              static_cast<std::int64_t>(t.value.size()) - static_cast<std::int64_t>(t.end - t.start);
          const auto move = [&](std::uint64_t v) {
            return delta >= 0 ? v + static_cast<std::uint64_t>(delta)
                              : (v < static_cast<std::uint64_t>(-delta) ? 0 : v - static_cast<std::uint64_t>(-delta));
          };
          if (t.end <= range.start) {
            start = move(start);
            end = move(end);
          } else if (t.start == range.start && t.end == range.end) {
            // Replacements before the link come later in applied_, so start has not moved yet, and
            // they will shift both ends together afterwards.
            end = start + t.value.size();
          } else if (t.end <= range.end && t.start < range.end) {
            end = move(end);
          }
        }
        auto story = d_.stories.find(range.story);
        ok = story != d_.stories.end() && start <= end && end <= story->second->text.size();
        h.source.value = doc::HyperlinkSource::Text{range.story, start, end};
      }
      if (!ok) {
        out_.warnings.push_back(
            fmt::format("Record {}, field {}: the hyperlink could not be created.", record_, link.field));
        continue;
      }
      // Taken after the check, so a link that fails uses up no id.
      h.id = ++d_.next_id;
      h.name = link.dest.text;
      if (link.dest.kind == LinkKind::kEmail) h.dest.value = doc::HyperlinkDest::Email{link.dest.text};
      else h.dest.value = doc::HyperlinkDest::Url{link.dest.text};
      d_.hyperlinks.push_back(std::move(h));
    }
  }

  void fill_image(ItemId frame, const std::string& field, const std::string& value) {
    doc::Item* item = doc::item_by_id_mut(d_, frame);
    if (!item) return;
    std::optional<std::string> chosen;
    std::string bytes;
    for (const std::string& candidate :
         resolve_merge_image_path(value, c_.source_folder, c_.document_folder)) {
      // An unreadable or empty file lets the next folder be tried. The first file with content
      // ends the search, even if it turns out not to be a picture.
      auto read = read_file_limited(candidate, kMaxDataFileBytes);
      if (read && !read->empty()) {
        chosen = candidate;
        bytes = std::move(*read);
        break;
      }
    }
    // Made after the loop because it points into `bytes`, which must stay unchanged until the
    // asset has copied it.
    const images::Bytes view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    const auto size = chosen ? images::measure_placed_content(view) : std::nullopt;
    // Covers both no file found and a file that can't be measured. The frame is emptied, so the
    // template's sample picture does not stand in for the record's.
    if (!size) {
      item->content.value = doc::Content::Unassigned{};
      out_.missing.push_back({record_, field, value});
      out_.warnings.push_back(fmt::format("Record {}, field {}: missing image {}.", record_, field, value));
      return;
    }
    doc::Asset asset;
    asset.id = ++d_.next_id;
    asset.name = std::filesystem::path(*chosen).filename().string();
    if (asset.name.empty()) asset.name = field;
    // File names may hold any bytes on some systems; the round trip through code points makes the
    // name valid UTF-8.
    if (!utf8::is_valid(asset.name)) asset.name = utf8::from_u32(utf8::to_u32(asset.name));
    asset.mime = std::string(images::sniff_mime_type(view));
    if (c_.options->link_images) asset.link = *chosen;
    asset.data = doc::AssetBytes(std::vector<std::uint8_t>(view.begin(), view.end()));
    asset.pixels = std::pair{size->width, size->height};
    const doc::AssetId id = doc::intern_asset(d_.assets, std::move(asset));
    item = doc::item_by_id_mut(d_, frame);
    doc::Graphic g;
    // The id that interning returned, not the one set on the asset above.
    g.asset = id;
    g.size = {static_cast<double>(size->width), static_cast<double>(size->height)};
    g.fit_align = 0;
    g.auto_fit = fitting_of(c_.options->fitting);
    const Box box = frame_box(*item);
    if (auto fitted = doc::fit_content_in_frame(g, box, g.auto_fit)) g.xf = *fitted;
    // Moves the middle of the placed picture onto the middle of the frame without changing its
    // scale. A 40 by 20 picture at the origin of a 100 by 60 box has its middle at 20, 10, so it
    // moves by 30 and 20.
    if (c_.options->center && size->width && size->height) {
      const Point a = g.xf.apply({0, 0}), b = g.xf.apply({g.size.width, g.size.height});
      const Point mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
      g.xf.e += box.center().x - mid.x;
      g.xf.f += box.center().y - mid.y;
    }
    item->content.value = std::move(g);
  }

  // Unlike a picture, a code that can't be drawn leaves the frame's content as it was; an empty
  // cell and content that does not fit each give a warning.
  void fill_qr(ItemId frame, const std::string& field, const std::string& value) {
    if (value.empty()) {
      out_.warnings.push_back(fmt::format("Record {}, field {}: the QR cell is empty.", record_, field));
      return;
    }
    doc::Item* item = doc::item_by_id_mut(d_, frame);
    if (!item) return;
    auto paths = geom::build_qr_code_paths(value, frame_box(*item));
    if (!paths) {
      out_.warnings.push_back(fmt::format("Record {}, field {}: the QR content does not fit.", record_, field));
      return;
    }
    const LayerId layer = item->layer;
    // The code is a new path item inside a group that becomes the frame's content, so the frame
    // keeps its own id, outline and place.
    doc::Item code = doc::new_item(ItemId(++d_.next_id), layer, doc::Shape::kPath, std::move(*paths));
    code.fill->swatch = "[Black]";
    code.fill->tint = 1.0f;
    code.extras.mut().alt_text = fmt::format("QR code: {}", value);
    item = doc::item_by_id_mut(d_, frame);
    doc::Content::Group group;
    group.items.push_back(doc::ItemRef(std::move(code)));
    item->content.value = std::move(group);
  }

  doc::Document& d_;
  const FillContext& c_;
  const std::vector<std::string>& cells_;
  std::uint32_t record_;
  const MergeIdMap& map_;
  FillResult out_;
  std::vector<PendingText> texts_;
  // The replacements really made, still sorted by story and from the last range to the first;
  // create_links() relies on that order.
  std::vector<PendingText> applied_;
  std::vector<PendingLink> links_;
};

}  // namespace

// Lets stories with the same run lengths and the very same format records hold one run list, as
// when records have values of equal length. Lists that are empty or longer than kMaxPooledRuns are
// left alone.
void RunListPool::share(doc::Story& story) {
  // Read through a const view, so that looking at the list does not ask for a writable one.
  const std::vector<doc::CharRun>& runs = std::as_const(story.chars).vec();
  if (runs.empty() || runs.size() > kMaxPooledRuns) return;
  std::string key;
  key.reserve(runs.size() * (sizeof(std::uint64_t) + sizeof(const void*)));
  for (const doc::CharRun& run : runs) {
    // The key holds the address, not the content: equal formats in separate records count as
    // different, which costs sharing but never mixes formats.
    const void* format = run.format.operator->();
    key.append(reinterpret_cast<const char*>(&run.len), sizeof run.len);
    key.append(reinterpret_cast<const char*>(&format), sizeof format);
  }
  // The pooled list holds the format records it was keyed by, so their
  // addresses stay theirs while the pool lives.
  auto [it, made] = lists_.try_emplace(std::move(key), story.chars);
  if (!made) story.chars = it->second;
}

// Used where the template's own items are filled in place: the first record of a merge and the
// preview. Parent spreads are left out, which is how placeholders on them come to miss the map and
// be reported.
MergeIdMap identity_merge_id_map(const doc::Document& document) {
  MergeIdMap map;
  for (const doc::SpreadHandle& spread : document.spreads)
    for (const doc::ItemRef& item : spread->items) add_items(*item, map);
  return map;
}

// Changes the document in place. The map leads from the template's ids to those of this record's
// copies, and `record` is the number, counted from 1, that the warnings show.
FillResult fill_template_record(doc::Document& document, const FillContext& context,
                                const std::vector<std::string>& cells, std::uint32_t record, const MergeIdMap& map) {
  return Filler(document, context, cells, record, map).run();
}

}  // namespace qw::commands::datamerge
