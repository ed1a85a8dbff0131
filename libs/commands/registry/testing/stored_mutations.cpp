// The package mutator: each stored number with a declared range written
// just past each end of it into the sample's records, saved as a package
// and read back as a user opens it.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "qw/base/json.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/commands/harness.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/data_merge_json.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/item_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/path_json.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/doc/spread_json.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/doc/styles_json.hpp"
#include "qw/doc/swatch_json.hpp"
#include "qw/doc/table_json.hpp"
#include "qw/engine/execute.hpp"
#include "qw/package/package.hpp"
#include "qw/package/zip_writer.hpp"

namespace qw::commands::harness {

namespace {

// One stored record of a document, as JSON: read, and written back (its
// reader's refusal when it does not take the JSON).
struct Slot {
  std::function<json::Value()> get;
  std::function<std::optional<std::string>(json::Value)> set;
};

template <class T>
Slot slot_of(T& record) {
  return {[&record] { return json::to_value(record); },
          [&record](json::Value v) -> std::optional<std::string> {
            auto back = json::read_from_value<T>(std::move(v));
            if (!back) return back.error().message;
            record = std::move(*back);
            return std::nullopt;
          }};
}

// Every record of the kind `record` names in the document, made its own.
std::vector<Slot> slots_of(std::string_view record, doc::Document& d) {
  std::vector<Slot> out;
  if (record == "DocSettings") out.push_back(slot_of(d.settings));
  // The document's own texts, as {"title": ...}.
  if (record == "Document")
    out.push_back({[&d] { return json::Value::object({{"title", d.title}}); },
                   [&d](json::Value v) -> std::optional<std::string> {
                     const std::string* title = v.find("title") ? v.find("title")->as_string() : nullptr;
                     if (!title) return "`title` must be a text";
                     d.title = *title;
                     return std::nullopt;
                   }});
  if (record == "MergeOptions") out.push_back(slot_of(d.data_merge.options));
  if (record == "FootnoteOptions") out.push_back(slot_of(d.footnote_options));
  if (record == "EndnoteOptions") out.push_back(slot_of(d.endnote_options));
  if (record == "ParagraphStyle")
    for (doc::ParagraphStyle& s : d.styles.mut().paragraph) out.push_back(slot_of(s));
  if (record == "Section")
    for (doc::Section& s : d.sections) out.push_back(slot_of(s));
  if (record == "Color")
    for (doc::Swatch& s : d.swatches)
      if (auto* c = std::get_if<color::SwatchColor>(&s.value.value)) out.push_back(slot_of(c->color));
  for (doc::SpreadHandle& spread : d.spreads) {
    doc::Spread& s = spread.mut();
    if (record == "Page")
      for (doc::Page& p : s.pages) out.push_back(slot_of(p));
    for (doc::ItemRef& ref : s.items) {
      doc::Item& item = ref.mut();
      if (record == "Item") out.push_back(slot_of(item));
      if (record == "TextWrap") out.push_back(slot_of(item.extras.mut().wrap.mut()));
      if (doc::Graphic* graphic = item.content.graphic(); graphic && record == "Graphic") out.push_back(slot_of(*graphic));
      if (record == "Fill") out.push_back(slot_of(item.fill));
      if (record == "Stroke") out.push_back(slot_of(item.stroke));
      if (record == "Effects") out.push_back(slot_of(item.extras.mut().effects));
      if (record == "PathData") out.push_back(slot_of(item.path));
      if (record == "CornerOptions") out.push_back(slot_of(item.extras.mut().corners));
      if (doc::TextFrame* frame = item.content.text(); frame && record == "TextFrameOptions")
        out.push_back(slot_of(frame->options));
    }
  }
  for (auto& [id, ref] : d.stories) {
    doc::Story& story = doc::story_make_mut(ref);
    for (auto& [table_id, table_ref] : story.extras.mut().tables.mut()) {
      doc::Table& table = table_ref.mut();
      if (record == "TableOptions") out.push_back(slot_of(table.options));
      if (record == "Row")
        for (doc::Row& r : table.rows) out.push_back(slot_of(r));
      if (record == "Column")
        for (doc::Column& c : table.columns) out.push_back(slot_of(c));
      if (record == "Cell")
        for (doc::Cell& c : table.cells) out.push_back(slot_of(c));
    }
    if (!story.paras.empty()) {
      doc::ParaFormat& first = story.paras.edit(0);
      if (record == "ParaAttrs") out.push_back(slot_of(first.para));
      if (record == "CharAttrs") out.push_back(slot_of(first.chars));
    }
  }
  return out;
}

// The number at a record's declared path ("margins.top", "rowStrokes.
// firstStroke.weight", "subpaths[].anchors[].p": the first element of each
// list, the first number of a list of numbers); none when the record has
// none there.
json::Value* number_at(json::Value& record, std::string_view path) {
  json::Value* v = &record;
  while (v) {
    const std::size_t dot = path.find('.');
    std::string_view head = path.substr(0, dot);
    const bool list = head.ends_with("[]");
    if (list) head.remove_suffix(2);
    v = v->find(head);
    if (v && list) v = v->is_array() && v->size() > 0 ? &(*v->as_array())[0] : nullptr;
    if (!v) return nullptr;
    if (dot == std::string_view::npos) {
      if (const json::Array* numbers = v->as_array()) v = !numbers->empty() ? &(*v->as_array())[0] : nullptr;
      return v && v->is_number() ? v : nullptr;
    }
    path.remove_prefix(dot + 1);
  }
  return nullptr;
}

// Just past a bound: a whole number one past it, another half the bound's
// size past it (at least one).
json::Value past(double bound, bool above, bool whole) {
  // A whole bound from 2^53 on: the next number a double tells apart from
  // it (one past it reads as the bound).
  if (whole && above && bound >= 9007199254740992.0 && bound < 1.8e19)
    return json::Value(static_cast<std::uint64_t>(std::nextafter(bound, 2e19)));
  const double step = whole ? 1 : std::max(1.0, std::abs(bound) / 2);
  const double n = above ? bound + step : bound - step;
  if (whole && n >= 0) return json::Value(static_cast<std::uint64_t>(n));
  if (whole) return json::Value(static_cast<std::int64_t>(n));
  return json::Value(n);
}

// An attribute's value with the number `range` names (or its text) set
// past one end, from the attribute's default; none when that value holds
// no such number.
std::optional<json::Value> past_attr(const doc::AttrRange& range, json::Value value, bool above) {
  if (range.chars) {
    if (!above) return std::nullopt;
    return json::Value(std::string(static_cast<std::size_t>(range.maximum) + 1, 'a'));
  }
  const json::Value to = past(above ? range.maximum : range.minimum, above, range.whole);
  json::Value* number = nullptr;
  if (range.member.empty()) {
    if (value.is_number()) number = &value;
    else if (json::Array* numbers = value.as_array(); numbers && !numbers->empty()) number = &(*numbers)[0];
    else if (value.is_object()) number = &value.set("value", to);
  } else if (json::Array* elements = value.as_array()) {
    if (elements->empty()) value.push(json::Value::empty_object());
    number = &(*value.as_array())[0].set(std::string(range.member), to);
  } else if (value.is_object()) {
    number = &value.set(std::string(range.member), to);
  }
  if (!number) return std::nullopt;
  *number = to;
  return value;
}

// The warnings a package's read gave, or its refusal.
struct Read {
  std::optional<doc::Document> document;
  std::vector<std::string> warnings;
  std::string refused;
};
Read read_package(const doc::Document& d) {
  auto saved = package::save_document_package(d);
  if (!saved) return {std::nullopt, {}, "does not save: " + package::fmt_package_error(saved.error())};
  auto loaded = package::load_document_package_report(*saved);
  if (!loaded) return {std::nullopt, {}, package::fmt_package_error(loaded.error())};
  return {std::move(loaded->document), std::move(loaded->warnings), {}};
}

// ---- document.json edited by hand ----

// A number and a text no document holds, put where a field is so that the
// field is found again in the document's JSON text.
constexpr double kMarkNumber = 987654.3125;
constexpr std::uint64_t kMarkWhole = 987654321;
constexpr std::string_view kMarkText = "qw-marked-field";

// Where the marked value stands in the document's tree: a member of a
// record, or an element of a list that a record's member holds.
struct MarkedSite {
  json::Object* record = nullptr;
  std::string key;
  std::optional<std::size_t> element;
};

// Whether `v` is the mark as the file writes it back: a number kept in 32
// bits is written as the float it holds.
bool is_mark(const json::Value& v, const json::Value& mark) {
  if (v == mark) return true;
  if (!mark.is_f64() || !v.is_number()) return false;
  return static_cast<float>(*v.get_f64()) == static_cast<float>(*mark.get_f64());
}

bool find_mark(json::Value& v, const json::Value& mark, MarkedSite& site, int depth) {
  if (depth > 64) return false;
  if (json::Array* list = v.as_array()) {
    for (json::Value& e : *list)
      if (find_mark(e, mark, site, depth + 1)) return true;
    return false;
  }
  json::Object* record = v.as_object();
  if (!record) return false;
  for (json::Member& m : record->members_for_move()) {
    if (is_mark(m.value, mark)) {
      site = {record, m.key, std::nullopt};
      return true;
    }
    if (json::Array* list = m.value.as_array())
      for (std::size_t i = 0; i < list->size(); ++i)
        if (is_mark((*list)[i], mark)) {
          site = {record, m.key, i};
          return true;
        }
    if (find_mark(m.value, mark, site, depth + 1)) return true;
  }
  return false;
}

// A package as a person leaves it after editing its document.json: the
// text given, the document's pictures beside it.
std::optional<package::Bytes> package_of_text(const doc::Document& d, const std::string& text) {
  package::ZipWriter zip;
  const std::string meta = fmt::format(R"({{"format":"quirewright","generator":"{}","version":{}}})",
                                       package::kGenerator, package::kFormatVersion);
  if (!zip.add_text("mimetype", package::kMimeType, true)) return std::nullopt;
  if (!zip.add_text("meta.json", meta, false)) return std::nullopt;
  if (!zip.add_text("document.json", text, false)) return std::nullopt;
  std::vector<std::string> names;
  names.reserve(d.assets.size());
  for (const auto& [id, asset] : d.assets) {
    const std::vector<std::uint8_t>& bytes = *asset->data;
    if (bytes.empty()) continue;
    names.push_back(package::asset_entry_name(*asset));
    if (!zip.add(names.back(), bytes, false)) return std::nullopt;
  }
  auto bytes = zip.finish();
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// Puts `to` in place of the first value equal to `from`; false when none is.
bool replace_first(json::Value& v, const json::Value& from, const json::Value& to, int depth = 0) {
  if (v == from) {
    v = to;
    return true;
  }
  if (depth > 64) return false;
  if (json::Array* list = v.as_array())
    for (json::Value& e : *list)
      if (replace_first(e, from, to, depth + 1)) return true;
  if (json::Object* record = v.as_object())
    for (json::Member& m : record->members_for_move())
      if (replace_first(m.value, from, to, depth + 1)) return true;
  return false;
}

const char* edit_words(HandEdit edit) {
  switch (edit) {
    case HandEdit::kPastItsRange: return "past its range";
    case HandEdit::kWrongType: return "of the wrong type";
    case HandEdit::kMissing: return "left out";
  }
  return "?";
}

// The sample document the stored fields are written into; none, said in
// `found`, when there is no sample.
std::optional<doc::Document> sample_document(std::vector<Failure>& found) {
  engine::Engine engine = make_engine();
  if (!engine::execute_command(engine, "file.newSample", json::Value::empty_object())) {
    found.push_back({Invariant::kStoredValuesInRange, "file.newSample", "no sample", ""});
    return std::nullopt;
  }
  return *engine::active_slot(engine)->document;
}

}  // namespace

std::vector<Failure> mutate_stored_fields(MutationCounts& counts, std::size_t every) {
  std::vector<Failure> found;
  const std::optional<doc::Document> sample = sample_document(found);
  if (!sample) return found;
  const doc::Document& base = *sample;

  // The case on the sample's first record of its kind that holds `path`:
  // `change` writes the number or text into the record's JSON.
  std::size_t tried = 0;
  bool every_case = false;  // the hand edits, each tried in every run
  // `heard`: what the warning says of it, where it does not name the path.
  auto try_case = [&](std::string_view record, const std::string& path, const std::string& said,
                      const std::function<bool(json::Value&)>& change, std::string_view heard = {}) {
    if (tried++ % std::max<std::size_t>(every, 1) != 0 && !every_case) return;
    doc::Document d = base;
    for (Slot& slot : slots_of(record, d)) {
      json::Value value = slot.get();
      if (!change(value)) continue;
      const std::string what = fmt::format("{} {}", record, said);
      std::optional<std::string> refused = slot.set(std::move(value));
      if (!refused && doc::document_range_faults(d).empty()) break;
      ++counts.cases;
      if (refused) {
        // The record's reader refuses it, as the package reader does with
        // the whole document: by the value's type, in its words.
        ++counts.refused;
        if (refused->empty()) found.push_back({Invariant::kStoredValuesInRange, "package reader", what + ": refused without a word", ""});
        return;
      }
      Read first = read_package(d);
      if (!first.document) {
        ++counts.refused;
        if (first.refused.empty() || first.refused.starts_with("does not save"))
          found.push_back({Invariant::kStoredValuesInRange, "package reader", what + ": " + first.refused, ""});
        return;
      }
      const bool warned = std::ranges::any_of(first.warnings, [&](const std::string& w) {
        if (!heard.empty()) return w.find(heard) != std::string::npos;
        return w.find(": " + path + " ") != std::string::npos || w.find("." + path + " ") != std::string::npos;
      });
      if (!warned) {
        found.push_back({Invariant::kStoredValuesInRange, "package reader",
                         what + ": opened without a word about it" +
                             (first.warnings.empty() ? std::string() : " (said: " + first.warnings.front() + ")"),
                         ""});
        return;
      }
      ++counts.held;
      if (std::set<std::string> faults = doc::document_range_faults(*first.document); !faults.empty()) {
        found.push_back({Invariant::kStoredValuesInRange, "package reader", what + ": still " + *faults.begin(), ""});
        return;
      }
      Read again = read_package(*first.document);
      if (!again.document)
        found.push_back({Invariant::kStoredValuesInRange, "package reader", what + ": saved again, " + again.refused, ""});
      else if (!again.warnings.empty())
        found.push_back({Invariant::kStoredValuesInRange, "package reader",
                         what + ": saved and opened again, it says " + again.warnings.front(), ""});
      return;
    }
    ++counts.no_site;
  };

  for (const doc::RecordRanges* ranges : doc::stored_record_ranges())
    for (const doc::FieldRange& field : ranges->fields)
      for (const bool above : {false, true}) {
        const double bound = above ? field.maximum : field.minimum;
        if (!std::isfinite(bound)) continue;
        const std::string path(field.key);
        try_case(ranges->record, path, fmt::format("{} past {}", path, bound), [&](json::Value& record) {
          json::Value* number = number_at(record, path);
          if (!number) return false;
          *number = past(bound, above, number->is_integer());
          return true;
        });
      }

  auto attrs = [&](std::string_view record, std::span<const doc::AttrRange> ranges, const json::Value& defaults) {
    for (const doc::AttrRange& range : ranges)
      for (const bool above : {false, true}) {
        const json::Value* start = defaults.find(range.key);
        if (!start) continue;
        const std::optional<json::Value> value = past_attr(range, *start, above);
        if (!value) continue;
        const std::string path = range.member.empty() ? std::string(range.key)
                                                      : fmt::format("{}.{}", range.key, range.member);
        try_case(record, path, fmt::format("{} past {}", path, above ? range.maximum : range.minimum),
                 [&](json::Value& attrs_value) {
                   attrs_value.set(std::string(range.key), *value);
                   return true;
                 });
      }
  };
  attrs("ParaAttrs", doc::kParaAttrRanges, doc::para_props_to_json(doc::ParaProps{}));
  attrs("CharAttrs", doc::kCharAttrRanges, doc::char_props_to_json(doc::CharProps{}));

  // What a person writes by hand into a package's document: each on the
  // first record of its kind that has the member.
  const auto four = [](double n) { return json::Value::array({n, n, n, n}); };
  std::string long_title(100'000, 't');
  long_title[50'000] = '\0';
  const struct {
    std::string_view record, path, said;
    json::Value value;
    bool added = false;  // a member the record may leave out (an item's name)
    std::string_view heard = {};
  } hand[] = {
      {"Item", "opacity", "an opacity of 50", json::Value(50.0)},
      {"Item", "xf", "a transform of 1e300", json::Value::array({1e300, 0.0, 0.0, 1e300, 0.0, 0.0})},
      {"Item", "xf", "a transform of zeros", json::Value::array({0.0, 0.0, 0.0, 0.0, 0.0, 0.0})},
      {"TextWrap", "offsets", "wrap offsets of -1e40", four(-1e40)},
      {"Graphic", "crop", "a crop of 1e40", four(1e40)},
      {"Graphic", "size", "a size of [-1e40, 0]", json::Value::array({-1e40, 0.0})},
      {"Cell", "insets", "cell insets of -1e40", four(-1e40)},
      {"DocSettings", "grid.subdivisions", "grid subdivisions of 0", json::Value(std::uint64_t{0})},
      {"Graphic", "size", "a size of [0, 0]", json::Value::array({0.0, 0.0})},
      {"Item", "name", "a name holding U+202E", json::Value("Logo\u202Egpj.exe"), true},
      {"Item", "name", "a name of 300 characters", json::Value(std::string(300, 'n')), true},
      {"Document", "title", "a title of 100,000 characters holding a NUL", json::Value(long_title)},
      // null: the record's own name.
      {"ParagraphStyle", "basedOn", "a style based on itself", json::Value(), true, "is based on itself"},
  };
  every_case = true;
  for (const auto& edit : hand)
    try_case(edit.record, std::string(edit.path), std::string(edit.said), [&](json::Value& record) {
      json::Value* at = &record;
      std::string_view path = edit.path;
      for (std::size_t dot; at && (dot = path.find('.')) != std::string_view::npos; path.remove_prefix(dot + 1))
        at = at->find(path.substr(0, dot));
      if (!at || (!edit.added && !at->find(path))) return false;
      const json::Value* own = edit.value.is_null() ? record.find("name") : nullptr;
      if (edit.value.is_null() && !own) return false;
      at->set(std::string(path), own ? *own : edit.value);
      return true;
    }, edit.heard);
  return found;
}

std::vector<Failure> hand_edit_stored_fields(HandEditCounts& counts, std::size_t every) {
  std::vector<Failure> found;
  std::size_t tried = 0;
  const std::optional<doc::Document> sample = sample_document(found);
  if (!sample) return found;
  const auto fault = [&](std::string what) {
    found.push_back({Invariant::kStoredValuesInRange, "package reader", std::move(what), ""});
  };

  // One field: `mark_at` puts the mark of the field's kind (a whole number,
  // a real one or a text) where the field stands in a record's JSON and
  // gives it back (none when the record holds no such field); `beyond`
  // gives a value past its range for that mark.
  struct Field {
    std::string_view record;
    std::string path;
    std::string_view key;  // the member a message about the field names
    std::function<std::optional<json::Value>(json::Value&)> mark_at;
    std::function<json::Value(const json::Value& mark)> beyond;
  };
  const json::Value number_mark(kMarkNumber), whole_mark(kMarkWhole), text_mark{std::string(kMarkText)};

  // The field in the sample's first record of its kind that holds it, in
  // the document's JSON, or none.
  // The first record where the file holds the field: a record may leave
  // it out as written (a tint beside no swatch).
  const auto marked_tree = [&](const Field& field, doc::Document& d, json::Value& mark) -> std::optional<json::Value> {
    const std::size_t records = slots_of(field.record, d).size();
    for (std::size_t k = 0; k < records; ++k) {
      d = *sample;
      Slot slot = slots_of(field.record, d)[k];
      json::Value value = slot.get();
      std::optional<json::Value> used = field.mark_at(value);
      if (!used) continue;
      if (slot.set(std::move(value))) continue;  // the record's reader takes no such value there
      auto text = doc::document_to_json_pretty(d);
      if (!text) continue;
      auto tree = json::parse(*text);
      MarkedSite site;
      if (!tree || !find_mark(*tree, *used, site, 0)) continue;
      mark = std::move(*used);
      return std::move(*tree);
    }
    return std::nullopt;
  };
  // The whole numbers the sample holds anywhere: a mark within a small
  // range is one of none of them.
  std::set<std::int64_t> held;
  {
    const std::function<void(const json::Value&, int)> gather = [&](const json::Value& v, int depth) {
      if (depth > 64) return;
      if (const std::optional<std::int64_t> n = v.is_integer() ? v.get_i64() : std::nullopt) held.insert(*n);
      if (const json::Array* list = v.as_array())
        for (const json::Value& e : *list) gather(e, depth + 1);
      if (const json::Object* record = v.as_object())
        for (const json::Member& m : *record) gather(m.value, depth + 1);
    };
    if (auto text = doc::document_to_json_pretty(*sample))
      if (auto tree = json::parse(*text)) gather(*tree, 0);
  }

  const auto try_field = [&](const Field& field) {
    if (tried++ % std::max<std::size_t>(every, 1) != 0) return;
    doc::Document d = *sample;
    json::Value mark;
    const std::optional<json::Value> marked = marked_tree(field, d, mark);
    json::Value probe_tree = marked ? *marked : json::Value();
    MarkedSite probe;
    if (!marked || !find_mark(probe_tree, mark, probe, 0)) {
      ++counts.no_site;
      return;
    }
    for (const HandEdit edit : {HandEdit::kPastItsRange, HandEdit::kWrongType, HandEdit::kMissing}) {
      json::Value tree = *marked;
      MarkedSite site;
      if (!find_mark(tree, mark, site, 0)) continue;
      ++counts.cases;
      const std::string what = fmt::format("{} {} {}", field.record, field.path, edit_words(edit));
      json::Value* member = site.record->find(site.key);
      json::Value* at = site.element ? &(*member->as_array())[*site.element] : member;
      switch (edit) {
        case HandEdit::kPastItsRange: *at = field.beyond(mark); break;
        // A text where a number belongs, a number where a text does.
        case HandEdit::kWrongType: *at = mark.is_string() ? json::Value(7.0) : json::Value("wide"); break;
        case HandEdit::kMissing: site.record->erase(site.key); break;
      }
      const std::optional<package::Bytes> bytes = package_of_text(d, json::to_compact(tree).value_or(""));
      if (!bytes) {
        fault(what + ": the edited package was not written");
        continue;
      }
      auto opened = package::load_document_package_report(*bytes);
      // A refusal names the member it was reading ("… (in `spreads.items.
      // stroke.weight`)"), a warning the field's path in its record.
      const auto names_field = [&](std::string_view message) {
        for (const std::string& named : {fmt::format("{}`", field.key), fmt::format(": {} ", field.key),
                                         fmt::format(".{} ", field.key)})
          if (message.find(named) != std::string_view::npos) return true;
        return false;
      };
      if (!opened) {
        ++counts.refused;
        const std::string message = package::fmt_package_error(opened.error());
        if (!names_field(message)) fault(fmt::format("{}: refused without naming `{}`: {}", what, field.key, message));
        continue;
      }
      const bool said = std::ranges::any_of(opened->warnings, [&](const std::string& w) { return names_field(w); });
      if (edit != HandEdit::kMissing && !said) {
        fault(what + ": opened without a word about it" +
              (opened->warnings.empty() ? std::string() : " (said: " + opened->warnings.front() + ")"));
        continue;
      }
      ++(edit == HandEdit::kMissing ? counts.defaulted : counts.held);
      // What opened is a document a file holds: in range, and saved and
      // opened again it says nothing.
      if (std::set<std::string> faults = doc::document_range_faults(opened->document); !faults.empty()) {
        fault(what + ": opened, it still holds " + *faults.begin());
        continue;
      }
      Read again = read_package(opened->document);
      if (!again.document) {
        fault(what + ": opened and saved again, it " + again.refused);
        continue;
      }
      if (!again.warnings.empty()) {
        fault(what + ": saved and opened again, it says " + again.warnings.front());
        continue;
      }
      // Nor is a later edit of everything refused for what it holds.
      engine::Engine later = make_engine();
      engine::add_document_slot(later, engine::make_document_slot(opened->document, std::nullopt));
      if (engine::execute_command(later, "edit.selectAll", json::Value::empty_object()))
        if (auto moved = engine::execute_command(later, "transform.move", json::Value::object({{"dx", 1.0}, {"dy", 1.0}}));
            !moved && moved.error().display().find("a document file does not hold") != std::string::npos)
          fault(what + ": opened, a move of everything is refused: " + moved.error().display());
    }
  };

  for (const doc::RecordRanges* ranges : doc::stored_record_ranges())
    for (const doc::FieldRange& field : ranges->fields) {
      const std::string path(field.key);
      const std::size_t dot = field.key.rfind('.');
      std::string_view key = field.key.substr(dot == std::string_view::npos ? 0 : dot + 1);
      if (key.ends_with("[]")) key.remove_suffix(2);
      const bool above = std::isfinite(field.maximum);
      const double bound = above ? field.maximum : field.minimum;
      if (!std::isfinite(bound)) continue;
      // The mark lies within the range where the record's reader holds the
      // field to it (a tint, a colour's component, a count of columns).
      const double lo = std::isfinite(field.minimum) ? field.minimum : -1e9,
                   hi = std::isfinite(field.maximum) ? field.maximum : 1e9;
      const double inside = lo + (hi - lo) * 0.318359375;
      try_field({ranges->record, path, key,
                 [&, path, inside, lo, hi](json::Value& record) -> std::optional<json::Value> {
                   json::Value* number = number_at(record, path);
                   if (!number) return std::nullopt;
                   const bool whole = number->is_integer();
                   const double far = whole ? double(kMarkWhole) : kMarkNumber;
                   if (far >= lo && far <= hi) {
                     *number = whole ? whole_mark : number_mark;
                   } else if (!whole) {
                     *number = json::Value(inside);
                   } else {
                     std::int64_t n = static_cast<std::int64_t>(std::floor(inside));
                     while (held.contains(n) && double(n) < hi) ++n;
                     if (held.contains(n)) return std::nullopt;
                     *number = json::Value(n);
                   }
                   return *number;
                 },
                 [=](const json::Value& mark) { return past(bound, above, mark.is_integer()); }});
    }

  const auto attrs = [&](std::string_view record, std::span<const doc::AttrRange> ranges, const json::Value& defaults) {
    for (const doc::AttrRange& range : ranges) {
      const json::Value* start = defaults.find(range.key);
      if (!start) continue;
      const std::string path = range.member.empty() ? std::string(range.key) : fmt::format("{}.{}", range.key, range.member);
      try_field({record, path, range.member.empty() ? range.key : range.member,
                 [&](json::Value& attrs_value) -> std::optional<json::Value> {
                   if (range.chars) {
                     attrs_value.set(std::string(range.key), text_mark);
                     return text_mark;
                   }
                   // The attribute's value with its number past the range,
                   // that number put as the mark.
                   std::optional<json::Value> value = past_attr(range, *start, true);
                   const json::Value& mark = range.whole ? whole_mark : number_mark;
                   if (!value || !replace_first(*value, past(range.maximum, true, range.whole), mark)) return std::nullopt;
                   attrs_value.set(std::string(range.key), std::move(*value));
                   return mark;
                 },
                 [&](const json::Value&) {
                   return range.chars ? json::Value(std::string(static_cast<std::size_t>(range.maximum) + 1, 'a'))
                                      : past(range.maximum, true, range.whole);
                 }});
    }
  };
  attrs("ParaAttrs", doc::kParaAttrRanges, doc::para_props_to_json(doc::ParaProps{}));
  attrs("CharAttrs", doc::kCharAttrRanges, doc::char_props_to_json(doc::CharProps{}));
  return found;
}

}  // namespace qw::commands::harness
