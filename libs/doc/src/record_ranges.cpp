#include "qw/doc/record_ranges.hpp"
#include "qw/doc/held_text.hpp"

#include <cmath>
#include <algorithm>
#include <concepts>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "qw/base/json_codec.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/data_merge_json.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/item_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/name_chars.hpp"
#include "qw/doc/path_json.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/doc/style_names.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/spread_json.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/doc/swatch_json.hpp"
#include "qw/doc/table_json.hpp"
#include "qw/doc/text_values.hpp"
#include "record_ranges_internal.hpp"

namespace qw::doc {
namespace {

constexpr int kMaxRecordDepth = 16;

void collect_numbers(const json::Value& v, const std::string& path, int depth,
                     std::vector<std::pair<std::string, json::Value>>& out) {
  if (depth > kMaxRecordDepth) return;
  if (v.is_number()) {
    out.emplace_back(path, v);
  } else if (const json::Object* o = v.as_object()) {
    for (const json::Member& m : *o) collect_numbers(m.value, path.empty() ? m.key : path + "." + m.key, depth + 1, out);
  } else if (const json::Array* a = v.as_array()) {
    // The numbers of an array stand under its own path; the members of
    // its records under "{path}[]".
    for (const json::Value& e : *a) collect_numbers(e, e.is_object() ? path + "[]" : path, depth + 1, out);
  }
}

const FieldRange* range_at(const RecordRanges& ranges, std::string_view path) {
  for (const FieldRange& f : ranges.fields)
    if (f.key == path) return &f;
  return nullptr;
}

std::string number_text(const json::Value& v) { return json::to_compact(v).value_or("?"); }

// Brings every number of `v` at a declared path into its range, a whole
// number staying whole; each change said as its fault and what it reads as.
void clamp_numbers(json::Value& v, const std::string& path, int depth, const RecordRanges& ranges,
                   std::vector<std::string>& out) {
  if (depth > kMaxRecordDepth) return;
  if (v.is_number()) {
    if (const FieldRange* range = range_at(ranges, path))
      if (std::optional<std::string> change = clamp_stored_number(v, path, range->minimum, range->maximum))
        out.push_back(std::move(*change));
  } else if (json::Object* o = v.as_object()) {
    for (json::Member& m : o->members_for_move())
      clamp_numbers(m.value, path.empty() ? m.key : path + "." + m.key, depth + 1, ranges, out);
  } else if (json::Array* a = v.as_array()) {
    for (json::Value& e : *a) clamp_numbers(e, e.is_object() ? path + "[]" : path, depth + 1, ranges, out);
  }
}

// The one walk over a document's stored records, for the checks over
// stored documents (which only say what lies outside) and for the reader
// (which brings it back in). A record is written as JSON to be checked and
// read back only when something of it changed, so a document in range is
// not copied anywhere.
class StoredWalk {
 public:
  explicit StoredWalk(bool repair) : repair_(repair) {}
  std::vector<std::string> out;

  // `member`: the record's key in the record that holds it ("stroke"),
  // said before the paths of its numbers.
  template <class T, class Writable>
  void record(const std::string& where, const RecordRanges& ranges, const T& now, Writable&& writable,
              std::string_view member = {}) {
    if (within_reach(ranges, now)) return;
    CleanValues<T>& clean = clean_values<T>(ranges);
    if (clean.holds(now)) return;
    json::Value value = json::to_value(now);
    auto at = [&] { return member.empty() ? where + ": " : fmt::format("{}: {}.", where, member); };
    if (!repair_) {
      const std::size_t said = out.size();
      if (std::optional<std::string> fault = record_range_fault(ranges, value)) out.push_back(at() + *fault);
      for (const FieldRule& rule : ranges.rules)
        if (!rule.holds(value)) out.push_back(fmt::format("{}{} does not hold", at(), rule.text));
      if (out.size() == said) clean.add(now);
      return;
    }
    std::vector<std::string> changes;
    clamp_numbers(value, "", 0, ranges, changes);
    for (const FieldRule& rule : ranges.rules)
      if (!rule.holds(value)) changes.push_back(fmt::format("{} does not hold: {}", rule.text, rule.mend(value)));
    if (changes.empty()) {
      clean.add(now);
      return;
    }
    auto back = json::read_from_value<T>(std::move(value));
    if (!back) return;
    writable() = std::move(*back);
    for (std::string& c : changes) out.push_back(at() + c);
  }

  // `mutable_item` makes the item writable, and each record on its way.
  void item(const Item& item, const std::function<Item&()>& mutable_item, int depth) {
    if (depth > kMaxItemDepth) return;
    const std::string where = fmt::format("item {}", item.id.value);
    if (std::optional<std::string> held = name(where, *item.name)) mutable_item().name = std::move(*held);
    record(where, kPathRanges, item.path, [&]() -> geom::PathData& { return mutable_item().path; }, "path");
    record(where, kFillRanges, item.fill, [&]() -> Fill& { return mutable_item().fill; }, "fill");
    record(where, kStrokeRanges, item.stroke, [&]() -> Stroke& { return mutable_item().stroke; }, "stroke");
    record(
        where, kCornerRanges, item.extras->corners,
        [&]() -> geom::CornerOptions& { return mutable_item().extras.mut().corners; }, "corners");
    record(
        where, kEffectsRanges, item.extras->effects, [&]() -> Effects& { return mutable_item().extras.mut().effects; },
        "effects");
    record(
        where, kWrapRanges, item.extras->wrap.get(),
        [&]() -> TextWrap& { return mutable_item().extras.mut().wrap.mut(); }, "wrap");
    if (const Graphic* graphic = item.content.graphic()) {
      record(where, kGraphicRanges, *graphic, [&]() -> Graphic& { return *mutable_item().content.graphic(); },
             "content");
      picture_extent(where, item, mutable_item);
    }
    const std::size_t said = out.size();
    record(where, kItemRanges, ItemNumbers{item.opacity, item.xf}, [&]() -> ItemNumbers& {
      numbers_ = {};
      return numbers_;
    });
    if (repair_ && out.size() != said) {
      Item& own = mutable_item();
      own.opacity = numbers_.opacity;
      own.xf = numbers_.xf;
    }
    placed_on_the_spread(where, repair_ && out.size() != said ? mutable_item() : item, mutable_item);
    if (const TextFrame* frame = item.content.text())
      record(fmt::format("text frame {}", item.id.value), kTextFrameOptionsRanges, frame->options,
             [&]() -> TextFrameOptions& { return mutable_item().content.text()->options; });
    if (const auto* group = item.content.group())
      for (std::size_t i = 0; i < group->items.size(); ++i)
        this->item(*group->items[i], [&, i]() -> Item& { return mutable_item().content.group()->items[i].mut(); },
                   depth + 1);
  }

  // An item's name, as Rename gives it: of the characters a list row
  // shows, not only white space (read as no name) and no longer than a
  // name.
  // Gives the name to hold in place of `now` (none when it is held as it is,
  // or only checked).
  std::optional<std::string> name(const std::string& where, const std::string& now) {
    if (now.empty()) return std::nullopt;
    const std::size_t said = out.size();
    std::string held = now;
    if (const std::optional<char32_t> c = first_name_control(held)) {
      out.push_back(fmt::format("{}: name holds a control character (U+{:04X}){}", where, static_cast<unsigned>(*c),
                                repair_ ? ", taken out" : ""));
      held = without_name_controls(held);
    }
    if (!held.empty() && utf8::trim_white_space(held).empty()) {
      out.push_back(fmt::format("{}: name is only white space{}", where, repair_ ? ", read as no name" : ""));
      held.clear();
    }
    if (const std::size_t chars = utf8::count_chars(held); chars > kMaxNameChars) {
      out.push_back(fmt::format("{}: name of {} characters is longer than {}{}", where, chars, kMaxNameChars,
                                repair_ ? fmt::format(", cut to its first {}", kMaxNameChars) : std::string()));
      held.resize(utf8::offset_of_char(held, kMaxNameChars));
    }
    if (!repair_ || out.size() == said) return std::nullopt;
    return held;
  }

  // A picture's size, the extent of its own space, has both sides where
  // its frame has (a picture of no extent is drawn nowhere in it and can be
  // fitted to nothing): a side without one is read as the frame's side in
  // that space, so that the picture is drawn filling its frame there, as
  // its transform places it. A frame of no outline shows nothing either way.
  void picture_extent(const std::string& where, const Item& item, const std::function<Item&()>& mutable_item) {
    const Graphic& now = *item.content.graphic();
    if (now.size.width > 0 && now.size.height > 0) return;
    const std::optional<Transform> back = now.xf.invert();
    if (!back) return;
    const std::optional<Box> outline = geom::compute_transformed_path_data_bounds(item.path, *back);
    if (!outline) return;
    const double w = outline->x1 - outline->x0, h = outline->y1 - outline->y0;
    if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) return;
    const std::string fault = fmt::format("content.size [{}, {}] has no extent", now.size.width, now.size.height);
    if (!repair_) {
      out.push_back(where + ": " + fault);
      return;
    }
    const Size extent{now.size.width > 0 ? now.size.width : std::min(w, kMaxPictureSide),
                      now.size.height > 0 ? now.size.height : std::min(h, kMaxPictureSide)};
    mutable_item().content.graphic()->size = extent;
    out.push_back(fmt::format("{}: {}, read as [{}, {}]", where, fault, extent.width, extent.height));
  }

  // An item's outline, placed by its transform, lies on the widest spread
  // (as a path's own points do): one past it is moved back onto it, one
  // wider than it placed as it stands in its own space.
  void placed_on_the_spread(const std::string& where, const Item& item, const std::function<Item&()>& mutable_item) {
    const Box box = item_bounds(item);
    if (!(box.x0 <= box.x1 && box.y0 <= box.y1)) return;
    if (box.x0 >= -kSpreadReach && box.x1 <= kSpreadReach && box.y0 >= -kSpreadReach && box.y1 <= kSpreadReach) return;
    const std::string fault = fmt::format("bounds [{}, {}, {}, {}] lie outside -{}..{}", box.x0, box.y0, box.x1,
                                          box.y1, kSpreadReach, kSpreadReach);
    if (!repair_) {
      out.push_back(where + ": " + fault);
      return;
    }
    const auto shift = [](double lo, double hi) {
      if (!(hi - lo <= 2 * kSpreadReach)) return std::numeric_limits<double>::quiet_NaN();
      return lo < -kSpreadReach ? -kSpreadReach - lo : hi > kSpreadReach ? kSpreadReach - hi : 0.0;
    };
    const double dx = shift(box.x0, box.x1), dy = shift(box.y0, box.y1);
    Item& own = mutable_item();
    if (std::isfinite(dx) && std::isfinite(dy) && !own.content.group()) {
      own.xf = Transform::translate(dx, dy) * own.xf;
      out.push_back(fmt::format("{}: {}, moved by {}, {}", where, fault, dx, dy));
    } else {
      own.xf = Transform{};
      out.push_back(fmt::format("{}: {}, xf read as [1, 0, 0, 1, 0, 0]", where, fault));
    }
  }

  // A page is named as the Pages panel shows it: by its number on the
  // document's spreads, by its parent and place on a parent's. With `was`,
  // only the spreads it does not hold as they are (compared by record).
  void spreads(const Document& d, std::vector<SpreadHandle>& list, const std::vector<SpreadHandle>* was = nullptr) {
    // Most edits keep every spread where it was: a spread at its own place
    // in `was` is kept without gathering the others.
    std::set<const Spread*> kept;
    bool gathered = false;
    auto held_before = [&](std::size_t at, const Spread* spread) {
      if (!was) return false;
      if (at < was->size() && &*(*was)[at] == spread) return true;
      if (!gathered) {
        gathered = true;
        for (const SpreadHandle& s : *was) kept.insert(&*s);
      }
      return kept.contains(spread);
    };
    std::size_t index = 0;
    for (std::size_t at = 0; at < list.size(); ++at) {
      SpreadHandle& spread = list[at];
      const Spread& now = *spread;
      if (held_before(at, &*spread)) {
        index += now.pages.size();
        continue;
      }
      for (std::size_t p = 0; p < now.pages.size(); ++p, ++index) {
        const std::string where =
            now.parent ? fmt::format("parent {}-{}, page {}", now.parent->prefix, now.parent->name, p + 1)
                       : "page " + format_page_number(d, index);
        record(where, kPageRanges, now.pages[p], [&, p]() -> Page& { return spread.mut().pages[p]; });
      }
      for (std::size_t i = 0; i < now.items.size(); ++i)
        item(*now.items[i], [&, i]() -> Item& { return spread.mut().items[i].mut(); }, 0);
    }
  }

  // A text's tables, paragraphs and runs and its notes' texts, each shared
  // format record held once however many paragraphs share it, and each
  // change said once for the text, at its first paragraph.
  // With `was`, the same story before an edit: the paragraphs of a format
  // list it shares, and the tables and notes of extras it shares, say what
  // they said before, so they are not walked again (a keystroke in a book
  // changes the text and its runs alone).
  void text(const std::string& where, const Story& now, const std::function<Story&()>& writable, int depth,
            const Story* was = nullptr) {
    if (depth > kMaxItemDepth) return;
    const bool extras_kept = was && was->extras.same_as(now.extras);
    const bool paras_kept = was && was->paras.shares(now.paras);
    if (!extras_kept)
      tables(where, now, writable, depth);
    std::set<std::string> said;
    std::map<const ParaFormat*, std::optional<Shared<ParaFormat>>> paras;
    std::vector<std::pair<std::size_t, Shared<ParaFormat>>> held_paras;
    for (std::size_t i = 0; i < (paras_kept ? 0 : now.paras.size()); ++i)
      if (const Shared<ParaFormat>* held =
              held_record(now.paras.ref(i), [&] { return fmt::format("{}, paragraph {}", where, i + 1); }, paras, said))
        held_paras.emplace_back(i, *held);
    runs_and_notes(where, now, writable, depth, extras_kept, said, held_paras);
  }

  void tables(const std::string& where, const Story& now, const std::function<Story&()>& writable, int depth) {
    for (const auto& [table_id, table] : now.extras->tables) {
      const std::string at = fmt::format("{}, table {}", where, table_id);
      const std::uint64_t key = table_id;
      auto mutable_table = [&]() -> Table& { return writable().extras.mut().tables.mut().at(key).mut(); };
      record(at, kTableOptionsRanges, table->options, [&]() -> TableOptions& { return mutable_table().options; });
      for (std::size_t r = 0; r < table->rows.size(); ++r)
        record(fmt::format("{}, row {}", at, r), kRowRanges, table->rows[r],
               [&, r]() -> Row& { return mutable_table().rows[r]; });
      for (std::size_t c = 0; c < table->columns.size(); ++c)
        record(fmt::format("{}, column {}", at, c), kColumnRanges, table->columns[c],
               [&, c]() -> Column& { return mutable_table().columns[c]; });
      for (std::size_t c = 0; c < table->cells.size(); ++c) {
        const std::string cell = fmt::format("{}, cell {}", at, c);
        const std::size_t said = out.size();
        record(cell, kCellRanges, CellNumbers{table->cells[c].insets}, [&]() -> CellNumbers& {
          cell_ = {};
          return cell_;
        });
        if (repair_ && out.size() != said) mutable_table().cells[c].insets = cell_.insets;
        text(cell, table->cells[c].text, [&, c]() -> Story& { return mutable_table().cells[c].text; }, depth + 1);
      }
    }
  }

  void runs_and_notes(const std::string& where, const Story& now, const std::function<Story&()>& writable, int depth,
                      bool extras_kept, std::set<std::string>& said,
                      std::vector<std::pair<std::size_t, Shared<ParaFormat>>>& held_paras) {
    std::map<const CharFormat*, std::optional<Shared<CharFormat>>> formats;
    std::vector<std::pair<std::size_t, Shared<CharFormat>>> held_runs;
    const std::vector<CharRun>& runs = now.chars.vec();
    std::size_t offset = 0, counted = 0, paragraph = 1;
    for (std::size_t i = 0; i < runs.size(); offset += runs[i].len, ++i) {
      auto at = [&] {
        const std::size_t to = std::min(offset, now.text.size());
        if (to > counted) paragraph += std::count(now.text.begin() + counted, now.text.begin() + to, '\n');
        counted = std::max(counted, to);
        return fmt::format("{}, paragraph {}", where, paragraph);
      };
      if (const Shared<CharFormat>* held = held_record(runs[i].format, at, formats, said))
        held_runs.emplace_back(i, *held);
    }
    if (!held_paras.empty() || !held_runs.empty()) {
      Story& story = writable();
      for (auto& [i, held] : held_paras) story.paras.set(i, std::move(held));
      for (auto& [i, held] : held_runs) story.chars.mut()[i].format = std::move(held);
    }
    if (extras_kept) return;
    for (std::size_t n = 0; n < now.extras->notes.size(); ++n)
      text(fmt::format("{}, footnote {}", where, now.extras->notes[n]->id), now.extras->notes[n]->text,
           [&, n]() -> Story& { return writable().extras.mut().notes.mut()[n].mut().text; }, depth + 1);
    for (std::size_t n = 0; n < now.extras->endnotes.size(); ++n)
      text(fmt::format("{}, endnote {}", where, now.extras->endnotes[n]->id), now.extras->endnotes[n]->text,
           [&, n]() -> Story& { return writable().extras.mut().endnotes.mut()[n].mut().text; }, depth + 1);
  }

  // A style's attribute sets.
  template <class Attrs>
  void attrs(const std::string& where, const Attrs& now, const std::function<Attrs&()>& writable) {
    std::optional<std::string> why = attrs_fault(now);
    if (!why) return;
    if (!repair_) {
      out.push_back(where + ": " + *why);
      return;
    }
    Attrs copy = now;
    std::vector<std::string> changes = hold(copy);
    if (changes.empty()) return;
    writable() = std::move(copy);
    for (const std::string& c : changes) out.push_back(where + ": " + c);
  }

  void stories(Document& d) {
    for (auto& [id, story] : d.stories)
      text(fmt::format("story {}", id.value), *story, [&]() -> Story& { return story_make_mut(story); }, 0);
    styles(d);
  }

  void styles(Document& d) {
    for (std::size_t i = 0; i < d.styles->paragraph.size(); ++i) {
      const ParagraphStyle& s = d.styles->paragraph[i];
      const std::string where = "paragraph style " + s.name;
      attrs<ParaAttrs>(where, s.para, [&, i]() -> ParaAttrs& { return d.styles.mut().paragraph[i].para; });
      attrs<CharAttrs>(where, s.chars, [&, i]() -> CharAttrs& { return d.styles.mut().paragraph[i].chars; });
    }
    for (std::size_t i = 0; i < d.styles->character.size(); ++i)
      attrs<CharAttrs>("character style " + d.styles->character[i].name, d.styles->character[i].chars,
                       [&, i]() -> CharAttrs& { return d.styles.mut().character[i].chars; });
  }

  // The records every document holds one of (or a few, small), walked
  // whole in either walk; the sections first, since pages are named by
  // their numbering.
  // The small records of `d`; with `was`, only those that differ from
  // its own: a record as it was holds the faults it held, which the check
  // of what an edit changed leaves out (and a keystroke wrote each of them
  // as JSON to find that out).
  void small_records(Document& d, const Document* was = nullptr) {
    auto changed = [&](auto member) { return !was || !(d.*member == was->*member); };
    // The title, of the characters a title shows and no longer than
    // Document Setup takes it.
    if (changed(&Document::title)) {
      if (const std::optional<char32_t> c = first_name_control(d.title)) {
        out.push_back(fmt::format("document: title holds a control character (U+{:04X}){}", static_cast<unsigned>(*c),
                                  repair_ ? ", taken out" : ""));
        if (repair_) d.title = without_name_controls(d.title);
      }
      if (const std::size_t chars = utf8::count_chars(d.title); chars > kMaxTitleChars) {
        out.push_back(fmt::format("document: title of {} characters is longer than {}{}", chars, kMaxTitleChars,
                                  repair_ ? fmt::format(", cut to its first {}", kMaxTitleChars) : std::string()));
        if (repair_) d.title.resize(utf8::offset_of_char(d.title, kMaxTitleChars));
      }
    }
    if (changed(&Document::sections))
      for (Section& s : d.sections)
        record(fmt::format("section at {}", s.start), kSectionRanges, s, [&]() -> Section& { return s; });
    if (changed(&Document::settings))
      record("document settings", kDocSettingsRanges, d.settings, [&]() -> DocSettings& { return d.settings; });
    if (changed(&Document::swatches))
      for (Swatch& s : d.swatches)
        if (const auto* value = std::get_if<color::SwatchColor>(&s.value.value))
          record("swatch " + s.name, kColorRanges, value->color,
                 [&]() -> color::Color& { return std::get_if<color::SwatchColor>(&s.value.value)->color; });
    if (changed(&Document::footnote_options))
      record("footnote options", kFootnoteOptionsRanges, d.footnote_options,
             [&]() -> FootnoteOptions& { return d.footnote_options; });
    if (changed(&Document::endnote_options))
      record("endnote options", kEndnoteOptionsRanges, d.endnote_options,
             [&]() -> EndnoteOptions& { return d.endnote_options; });
    if (!was || !(d.data_merge.options == was->data_merge.options))
      record("data merge options", kMergeOptionsRanges, d.data_merge.options,
             [&]() -> MergeOptions& { return d.data_merge.options; });
  }

  void document(Document& d) {
    small_records(d);
    spreads(d, d.spreads);
    spreads(d, d.parents);
    stories(d);
  }

  // What `d` holds that `was` does not hold as it is: its spreads and
  // stories by their records, the styles when they changed, the small
  // records that differ.
  void changes(Document& d, const Document& was) {
    small_records(d, &was);
    spreads(d, d.spreads, &was.spreads);
    spreads(d, d.parents, &was.parents);
    for (auto& [id, story] : d.stories) {
      const auto old = was.stories.find(id);
      if (old != was.stories.end() && old->second.ptr() == story.ptr()) continue;
      text(fmt::format("story {}", id.value), *story, [&]() -> Story& { return story_make_mut(story); }, 0,
           old == was.stories.end() ? nullptr : &*old->second);
    }
    if (d.styles.ptr() != was.styles.ptr()) styles(d);
  }

 private:
  static std::optional<std::string> attrs_fault(const ParaAttrs& a) { return para_attrs_out_of_range(a); }
  static std::optional<std::string> attrs_fault(const CharAttrs& a) { return char_attrs_out_of_range(a); }
  static std::optional<std::string> attrs_fault(const ParaFormat& f) {
    if (std::optional<std::string> why = para_attrs_out_of_range(f.para)) return why;
    return char_attrs_out_of_range(f.chars);
  }
  static std::optional<std::string> attrs_fault(const CharFormat& f) { return char_attrs_out_of_range(f.over); }
  static std::vector<std::string> hold(ParaAttrs& a) { return hold_para_attrs(a); }
  static std::vector<std::string> hold(CharAttrs& a) { return hold_char_attrs(a); }
  static std::vector<std::string> hold(ParaFormat& f) {
    std::vector<std::string> changes = hold_para_attrs(f.para);
    std::ranges::move(hold_char_attrs(f.chars), std::back_inserter(changes));
    return changes;
  }
  static std::vector<std::string> hold(CharFormat& f) { return hold_char_attrs(f.over); }

  // The record to stand in place of `ref`, held to its ranges, or nothing
  // when it is in range (or only checked); `done` remembers each record.
  template <class F, class Where>
  const Shared<F>* held_record(const Shared<F>& ref, Where&& where, std::map<const F*, std::optional<Shared<F>>>& done,
                               std::set<std::string>& said) {
    auto [it, fresh] = done.try_emplace(ref.operator->());
    if (!fresh) return it->second ? &*it->second : nullptr;
    std::optional<std::string> why = attrs_fault(*ref);
    if (!why) return nullptr;
    auto say = [&](const std::string& change) {
      if (said.insert(change).second) out.push_back(where() + ": " + change);
    };
    if (!repair_) {
      say(*why);
      return nullptr;
    }
    F copy = *ref;
    std::vector<std::string> changes = hold(copy);
    if (changes.empty()) return nullptr;
    for (const std::string& c : changes) say(c);
    it->second.emplace(std::move(copy));
    return &*it->second;
  }

  // The last few values of one kind of record found in range: the check
  // depends on the value alone, and most items of a document share their
  // frame options, stroke, fill, corners and effects, so an equal one is
  // not written as JSON and checked again (which took most of an open).
  template <class T>
  struct CleanValues {
    static constexpr std::size_t kKept = 8;
    std::vector<T> kept;
    std::size_t next = 0;
    // Records compared by value only (the numbers an item holds beside
    // its records are checked each time).
    bool holds(const T& now) const {
      if constexpr (std::equality_comparable<T>) return std::ranges::find(kept, now) != kept.end();
      else return false;
    }
    void add(const T& now) {
      if constexpr (!std::equality_comparable<T>) return;
      else if (kept.size() < kKept) kept.push_back(now);
      else kept[next++ % kKept] = now;
    }
  };
  struct CleanBase {
    virtual ~CleanBase() = default;
  };
  template <class T>
  struct CleanOf : CleanBase {
    CleanValues<T> values;
  };
  template <class T>
  CleanValues<T>& clean_values(const RecordRanges& ranges) {
    static const char kind = 0;  // one address for each record type
    std::unique_ptr<CleanBase>& slot = clean_[{&ranges, &kind}];
    if (!slot) slot = std::make_unique<CleanOf<T>>();
    return static_cast<CleanOf<T>&>(*slot).values;
  }

  // An outline is in range when every anchor and handle lies within the
  // ranges declared for them, which is all its ranges declare: each
  // outline differs, and its points are checked where they are, not on its
  // JSON form.
  static bool within_reach(const RecordRanges& ranges, const geom::PathData& path) {
    constexpr std::string_view kAnchors = "subpaths[].anchors[].";
    double lo = -std::numeric_limits<double>::infinity(), hi = std::numeric_limits<double>::infinity();
    for (const FieldRange& f : ranges.fields) {
      if (!f.key.starts_with(kAnchors) || !ranges.rules.empty()) return false;
      lo = std::max(lo, f.minimum);
      hi = std::min(hi, f.maximum);
    }
    auto near = [&](const Point& p) { return p.x >= lo && p.x <= hi && p.y >= lo && p.y <= hi; };
    for (const geom::SubPath& sub : path.subpaths.vec())
      for (const geom::AnchorRepr& a : sub.anchors)
        if (!near(a.p) || !near(a.in) || !near(a.out)) return false;
    return true;
  }
  template <class T>
  static bool within_reach(const RecordRanges&, const T&) {
    return false;
  }

  static constexpr double kSpreadReach = 15552 * 10;
  static constexpr double kMaxPictureSide = 15552 * 100;
  std::map<std::pair<const RecordRanges*, const void*>, std::unique_ptr<CleanBase>> clean_;
  bool repair_;
  ItemNumbers numbers_;
  CellNumbers cell_;
};

}  // namespace

std::optional<std::string> clamp_stored_number(json::Value& v, std::string_view path, double minimum, double maximum) {
  if (!v.is_number()) return std::nullopt;
  const double n = v.get_f64().value_or(0);
  if (std::isfinite(n) && n >= minimum && n <= maximum) return std::nullopt;
  const double to = !(n >= minimum) && !(std::isinf(n) && n > 0) ? minimum : maximum;
  json::Value in = v.is_integer() ? (to < 0 ? json::Value(std::int64_t(std::ceil(to))) : json::Value(std::uint64_t(std::floor(to))))
                                  : json::Value(to);
  std::string change =
      fmt::format("{} {} is outside {}..{}, read as {}", path, number_text(v), minimum, maximum, to);
  v = std::move(in);
  return change;
}

std::span<const RecordRanges* const> stored_record_ranges() {
  static const RecordRanges* const kAll[] = {
      &kTextFrameOptionsRanges, &kSectionRanges, &kColorRanges,  &kTableOptionsRanges, &kFootnoteOptionsRanges,
      &kEndnoteOptionsRanges,   &kMergeOptionsRanges, &kDocSettingsRanges, &kPageRanges, &kFillRanges,
      &kStrokeRanges,           &kEffectsRanges, &kPathRanges,   &kCornerRanges,       &kRowRanges,
      &kColumnRanges,           &kGraphicRanges, &kWrapRanges,   &kItemRanges,         &kCellRanges};
  return kAll;
}

std::vector<std::pair<std::string, json::Value>> record_numbers(const json::Value& record) {
  std::vector<std::pair<std::string, json::Value>> out;
  collect_numbers(record, "", 0, out);
  return out;
}

std::optional<std::string> record_range_fault(const RecordRanges& ranges, const json::Value& record) {
  for (const auto& [path, value] : record_numbers(record)) {
    const FieldRange* range = range_at(ranges, path);
    if (!range) continue;
    const double n = value.get_f64().value_or(0);
    if (std::isfinite(n) && n >= range->minimum && n <= range->maximum) continue;
    return fmt::format("{} {} is outside {}..{}", path, json::to_compact(value).value_or("?"), range->minimum,
                       range->maximum);
  }
  return std::nullopt;
}

namespace {

// Layers without a name or with the name of one before them (white space
// at the ends aside: "Layer 1 " is "Layer 1") are named anew; a layer an
// item names that the document lacks is added above the others.
void hold_layers(Document& d, std::vector<std::string>& out) {
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < d.layers.size(); ++i) {
    Layer& layer = d.layers[i];
    const std::string_view name = utf8::trim_white_space(layer.name);
    if (!name.empty() && seen.insert(name).second) continue;
    const std::string fresh = free_record_name(std::span<const Layer>(d.layers), name.empty() ? "Layer" : name);
    out.push_back(name.empty() ? fmt::format("layer {} has no name: named \"{}\"", layer.id.value, fresh)
                               : fmt::format("layer {} is named \"{}\" as a layer before it: named \"{}\"",
                                             layer.id.value, layer.name, fresh));
    layer.name = fresh;
    seen.clear();
    for (std::size_t j = 0; j <= i; ++j) seen.insert(utf8::trim_white_space(d.layers[j].name));
  }
  std::set<std::uint64_t> known;
  for (const Layer& l : d.layers) known.insert(l.id.value);
  // A group's children stand on the group's layer, whatever theirs says.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> missing;  // layer, first item on it
  for (const auto* list : {&d.spreads, &d.parents})
    for (const SpreadHandle& spread : *list)
      for (const ItemRef& item : spread->items)
        if (known.insert(item->layer.value).second) missing.emplace_back(item->layer.value, item->id.value);
  for (const auto& [layer, item] : missing) {
    Layer added;
    added.id = LayerId{layer};
    added.name = free_record_name(std::span<const Layer>(d.layers), fmt::format("Layer {}", layer));
    added.color = layer_colors[d.layers.size() % layer_colors.size()].rgb;
    out.push_back(fmt::format("item {} is on layer {}, which the document lacks: layer \"{}\" added", item, layer,
                              added.name));
    d.layers.push_back(std::move(added));
  }
}

// A paragraph or character style the text names and the document lacks
// is added, empty: the text looks as it did, and keeps its style's name.
void hold_style_names(Document& d, std::vector<std::string>& out) {
  std::set<std::string> paragraph, character, wanted_paragraph, wanted_character;
  for (const ParagraphStyle& s : d.styles->paragraph) paragraph.insert(s.name);
  for (const CharacterStyle& s : d.styles->character) character.insert(s.name);
  for (const auto& [id, story] : d.stories) {
    for (const ParaFormat& p : story->paras)
      if (!paragraph.contains(p.style) && wanted_paragraph.insert(p.style).second)
        out.push_back(fmt::format("story {} names paragraph style \"{}\", which the document lacks: added, empty",
                                  id.value, p.style));
    for (const CharRun& r : story->chars)
      if (!character.contains(r.format->style) && wanted_character.insert(r.format->style).second)
        out.push_back(fmt::format("story {} names character style \"{}\", which the document lacks: added, empty",
                                  id.value, r.format->style));
  }
  if (wanted_paragraph.empty() && wanted_character.empty()) return;
  Styles& styles = d.styles.mut();
  for (const std::string& name : wanted_paragraph) styles.paragraph.push_back(ParagraphStyle{.name = name});
  for (const std::string& name : wanted_character) styles.character.push_back(CharacterStyle{.name = name});
}

// A style based on itself, or on a style that comes back to it, is read
// as based on none (its own attributes kept): the chain a style's
// attributes are taken from has an end, as Based On offers it.
template <class Style>
void hold_style_bases(std::vector<Style>& list, std::string_view kind, std::vector<std::string>& out) {
  for (Style& style : list) {
    const std::string* next = style.based_on ? &*style.based_on : nullptr;
    std::size_t steps = 0;
    while (next && *next != style.name && ++steps <= list.size()) {
      const auto found = std::ranges::find(list, *next, &Style::name);
      next = found != list.end() && found->based_on ? &*found->based_on : nullptr;
    }
    if (!next || *next != style.name) continue;
    out.push_back(*style.based_on == style.name
                      ? fmt::format("{} style \"{}\" is based on itself: read as based on none", kind, style.name)
                      : fmt::format("{} style \"{}\" is based on \"{}\", which comes back to it: read as based on none",
                                    kind, style.name, *style.based_on));
    style.based_on.reset();
  }
}

// The first style whose chain of styles it is based on comes back to it,
// as "{kind} style \"{name}\""; none when every chain ends.
std::optional<std::string> first_style_loop(const Styles& styles) {
  const auto loop = [](const auto& list, std::string_view kind) -> std::optional<std::string> {
    for (const auto& style : list) {
      const auto* current = &style;
      for (std::size_t steps = 0; current->based_on && steps <= list.size(); ++steps) {
        if (*current->based_on == style.name) return fmt::format("{} style \"{}\"", kind, style.name);
        const auto found =
            std::ranges::find_if(list, [&](const auto& s) { return s.name == *current->based_on; });
        if (found == list.end()) break;
        current = &*found;
      }
    }
    return std::nullopt;
  };
  if (auto found = loop(styles.paragraph, "paragraph")) return found;
  if (auto found = loop(styles.character, "character")) return found;
  if (auto found = loop(styles.object, "object")) return found;
  if (auto found = loop(styles.cell, "cell")) return found;
  return loop(styles.table, "table");
}

void hold_style_chains(Document& d, std::vector<std::string>& out) {
  if (!first_style_loop(*d.styles)) return;
  Styles& styles = d.styles.mut();
  hold_style_bases(styles.paragraph, "paragraph", out);
  hold_style_bases(styles.character, "character", out);
  hold_style_bases(styles.object, "object", out);
  hold_style_bases(styles.cell, "cell", out);
  hold_style_bases(styles.table, "table", out);
}

}  // namespace

std::optional<std::string> new_page_rule_breach(const Document& before, const Document& after) {
  std::set<std::uint64_t> breaking_before;
  auto breach = [](const Page& page) -> std::optional<std::string_view> {
    const json::Value value = json::to_value(page);
    for (const FieldRule& rule : kPageRanges.rules)
      if (!rule.holds(value)) return rule.text;
    return std::nullopt;
  };
  for (const auto* list : {&before.spreads, &before.parents})
    for (const SpreadHandle& spread : *list)
      for (const Page& page : spread->pages)
        if (breach(page)) breaking_before.insert(page.id);
  for (const auto* list : {&after.spreads, &after.parents}) {
    std::size_t number = 0;
    for (const SpreadHandle& spread : *list)
      for (const Page& page : spread->pages) {
        ++number;
        if (breaking_before.contains(page.id)) continue;
        if (std::optional<std::string_view> rule = breach(page))
          return fmt::format("{} {}: {} does not hold (width {}, height {}, margins {} {} {} {}, {} columns, gutter {})",
                             list == &after.spreads ? "page" : "parent page", number, *rule, page.width, page.height,
                             page.margins.top, page.margins.bottom, page.margins.inside, page.margins.outside,
                             page.columns.count, page.columns.gutter);
      }
  }
  return std::nullopt;
}

namespace {

std::size_t endnote_count(const Document& d) {
  std::size_t n = 0;
  for (const auto& [id, story] : d.stories) n += story->extras->endnotes.size();
  return n;
}

// The number of the last endnote when it passes the largest one; none
// when every note has a number of its own.
std::optional<std::uint64_t> endnotes_past_the_last_number(const Document& d) {
  const std::size_t notes = endnote_count(d);
  if (notes == 0) return std::nullopt;
  const std::uint64_t last = std::uint64_t{d.endnote_options.start_at} + notes - 1;
  if (last <= kMaxEndnoteNumber) return std::nullopt;
  return last;
}

// Endnotes numbered past the largest number start lower, so that each
// keeps a number of its own.
void hold_endnote_numbers(Document& d, std::vector<std::string>& out) {
  if (!endnotes_past_the_last_number(d)) return;
  const std::size_t notes = std::min<std::size_t>(endnote_count(d), kMaxEndnoteNumber);
  const auto start = static_cast<std::uint32_t>(kMaxEndnoteNumber - notes + 1);
  out.push_back(fmt::format("endnote options: startAt {} numbers {} endnotes past {}, read as {}",
                            d.endnote_options.start_at, notes, kMaxEndnoteNumber, start));
  d.endnote_options.start_at = start;
}

// The cells of each table of `story` that holds more than a table does,
// by table id.
std::map<std::uint64_t, std::size_t> tables_past_their_cells(const Story& story) {
  std::map<std::uint64_t, std::size_t> past;
  for (const auto& [id, table] : story.extras->tables)
    if (const std::size_t cells = table->rows.size() * table->columns.size(); cells > kMaxTableCells)
      past.emplace(id, cells);
  return past;
}

std::string table_cells_text(StoryId story, std::uint64_t table, std::size_t cells) {
  return fmt::format("story {}, table {}: {} cells, more than the {} a table holds", story.value, table, cells,
                     kMaxTableCells);
}

// A table past the most cells is read whole: cutting it would lose its
// text, and refusing the file would lose the rest. It is said, since no
// row or column can be added to it.
void say_tables_past_their_cells(const Document& d, std::vector<std::string>& out) {
  for (const auto& [id, story] : d.stories)
    for (const auto& [table, cells] : tables_past_their_cells(*story))
      out.push_back(table_cells_text(id, table, cells) + ", read whole: rows and columns can be taken out of it, "
                                                         "none added");
}

// The first table of a story `after` changed that holds more cells than a
// table does and more than it held in `before`.
std::optional<std::string> new_table_past_its_cells(const Document& before, const Document& after) {
  for (const auto& [id, story] : after.stories) {
    const auto was = before.stories.find(id);
    if (was != before.stories.end() && was->second.ptr() == story.ptr()) continue;
    for (const auto& [table, cells] : tables_past_their_cells(*story)) {
      if (was != before.stories.end())
        if (const auto old = was->second->extras->tables.find(table); old != was->second->extras->tables.end())
          if ((*old->second).rows.size() * (*old->second).columns.size() >= cells) continue;
      return fmt::format("story {}, table {} would hold {} cells, more than the {} a table holds", id.value, table,
                         cells, kMaxTableCells);
    }
  }
  return std::nullopt;
}

std::string text_variables_text(std::size_t count) {
  return fmt::format("text variables: {} defined, more than the {} a document holds", count, kMaxTextVariables);
}

}  // namespace

std::vector<std::string> hold_stored_fields(Document& d) {
  StoredWalk walk(true);
  walk.document(d);
  say_tables_past_their_cells(d, walk.out);
  // Those past the last are kept: no marker of a text can show them.
  if (d.text_variables.size() > kMaxTextVariables)
    walk.out.push_back(text_variables_text(d.text_variables.size()) + ", read whole: those past the last show in no "
                                                                       "text");
  hold_endnote_numbers(d, walk.out);
  hold_style_chains(d, walk.out);
  hold_layers(d, walk.out);
  hold_style_names(d, walk.out);
  return std::move(walk.out);
}

std::vector<std::string> hold_text_fields(Story& story, std::string_view where) {
  StoredWalk walk(true);
  // Read from a copy (its records shared), written into the story.
  const Story read = story;
  walk.text(std::string(where), read, [&]() -> Story& { return story; }, 0);
  return std::move(walk.out);
}

std::vector<std::string> hold_attr_fields(ParaAttrs& para, CharAttrs& chars, std::string_view where) {
  std::vector<std::string> out;
  for (std::string& change : hold_para_attrs(para)) out.push_back(fmt::format("{}: {}", where, change));
  for (std::string& change : hold_char_attrs(chars)) out.push_back(fmt::format("{}: {}", where, change));
  return out;
}

std::optional<std::string> new_stored_fault(const Document& before, const Document& after) {
  const std::size_t pages = total_pages(after);
  if (pages > kMaxDocumentPages && pages > total_pages(before))
    return fmt::format("the document would hold {} pages, more than the {} a document holds", pages,
                       kMaxDocumentPages);
  if (std::optional<std::uint64_t> last = endnotes_past_the_last_number(after))
    if (!endnotes_past_the_last_number(before) || *last > *endnotes_past_the_last_number(before))
      return fmt::format("endnotes from {} would be numbered up to {}, past the largest number, {}",
                         after.endnote_options.start_at, *last, kMaxEndnoteNumber);
  if (std::optional<std::string> table = new_table_past_its_cells(before, after)) return table;
  if (after.text_variables.size() > kMaxTextVariables && after.text_variables.size() > before.text_variables.size())
    return fmt::format("the document would define {} text variables, more than the {} a document holds",
                       after.text_variables.size(), kMaxTextVariables);
  if (before.styles.ptr() != after.styles.ptr())
    if (std::optional<std::string> loop = first_style_loop(*after.styles); loop && !first_style_loop(*before.styles))
      return *loop + " would be based on a style that comes back to it, which a document file does not hold";
  // The faults of what changed, less those it held before the change.
  Document now = after;
  StoredWalk walk(false);
  walk.changes(now, before);
  if (walk.out.empty()) return std::nullopt;
  Document was = before;
  StoredWalk old(false);
  old.document(was);
  const std::set<std::string> kept(old.out.begin(), old.out.end());
  for (const std::string& fault : walk.out)
    if (!kept.contains(fault)) return fault + ", which a document file does not hold";
  return std::nullopt;
}

std::set<std::string> document_range_faults(const Document& d) {
  // A snapshot walked without repairs: nothing of it is written.
  Document snapshot = d;
  StoredWalk walk(false);
  walk.document(snapshot);
  std::set<std::string> faults(walk.out.begin(), walk.out.end());
  if (std::optional<std::uint64_t> last = endnotes_past_the_last_number(d))
    faults.insert(fmt::format("endnote options: endnotes from {} are numbered up to {}, past the largest number, {}",
                              d.endnote_options.start_at, *last, kMaxEndnoteNumber));
  if (std::optional<std::string> loop = first_style_loop(*d.styles))
    faults.insert(*loop + " is based on a style that comes back to it");
  for (const auto& [id, story] : d.stories)
    for (const auto& [table, cells] : tables_past_their_cells(*story)) faults.insert(table_cells_text(id, table, cells));
  if (d.text_variables.size() > kMaxTextVariables) faults.insert(text_variables_text(d.text_variables.size()));
  return faults;
}

}  // namespace qw::doc
