// The package mutator: each stored number with a declared range written
// just past each end of it into the sample's records, saved as a package
// and read back as a user opens it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <tuple>
#include <filesystem>
#include <string>
#include <variant>

#include <fmt/format.h>

#include "qw/base/json.hpp"
#include "qw/base/json_codec.hpp"
#include "harness_internal.hpp"
#include "qw/commands/harness.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/asset_ops.hpp"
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
#include "qw/idml/export.hpp"
#include "qw/idml/import.hpp"
#include "qw/doc/validate.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"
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
// none there. With `add` (1 to 8), a member the record leaves out is
// added: a record, a list of one record (of four from 5 on, the others
// null), or as its last member 0, [0], [0, 0] or [0, 0, 0, 0], as `add`
// counts them from 1 and again from 5.
json::Value* number_at(json::Value& record, std::string_view path, int add = 0) {
  json::Value* v = &record;
  while (v) {
    const std::size_t dot = path.find('.');
    const bool last = dot == std::string_view::npos;
    std::string_view head = path.substr(0, dot);
    const bool list = head.ends_with("[]");
    if (list) head.remove_suffix(2);
    json::Value* next = v->find(head);
    if (add && v->is_object() && (!next || (list && next->is_array() && next->size() == 0))) {
      json::Value made = json::Value(std::uint64_t{0});
      const int kind = (add - 1) % 4 + 1;
      if (!last && list) {
        // A list of records, of one or (a record per side, from 5 on) of four.
        made = json::Value::array({json::Value::empty_object()});
        for (int i = 1; add > 4 && i < 4; ++i) made.push(json::Value());
      } else if (!last) {
        made = json::Value::empty_object();
      } else if (kind > 1) {
        made = json::Value::array({});
        for (int i = 0; i < (kind == 4 ? 4 : kind - 1); ++i) made.push(json::Value(0.0));
      }
      next = &v->set(std::string(head), std::move(made));
    }
    v = next;
    if (v && list) v = v->is_array() && v->size() > 0 ? &(*v->as_array())[0] : nullptr;
    if (v && add && !last && v->is_null()) *v = json::Value::empty_object();  // a side without a record
    if (!v) return nullptr;
    if (last) {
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

// An attribute's value with the number `range` names put as `to`; none
// when that value holds no such number.
std::optional<json::Value> attr_with(const doc::AttrRange& range, json::Value value, const json::Value& to) {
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

// An attribute's value with the number `range` names (or its text) set
// past one end, from the attribute's default; none when that value holds
// no such number.
std::optional<json::Value> past_attr(const doc::AttrRange& range, json::Value value, bool above) {
  if (range.chars) {
    if (!above) return std::nullopt;
    return json::Value(std::string(static_cast<std::size_t>(range.maximum) + 1, 'a'));
  }
  return attr_with(range, std::move(value), past(above ? range.maximum : range.minimum, above, range.whole));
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

// Why `d`, saved and opened again, is not the document it was: it does
// not save or open, the reader brought something back, or it differs.
// None when it comes back as it was.
std::optional<std::string> reopened_otherwise(const doc::Document& d) {
  Read again = read_package(d);
  if (!again.document) return "saved, it " + again.refused;
  if (!again.warnings.empty()) return "saved and opened again, it says " + again.warnings.front();
  doc::Document pruned = d;
  doc::prune_unused_assets(pruned);
  if (const std::string a = content_text(pruned), b = content_text(*again.document); a != b)
    return "saved and opened again, it differs: " + first_difference(a, b);
  return std::nullopt;
}

// ---- document.json edited by hand ----

// A text no document holds, put where a text field is.
constexpr std::string_view kMarkText = "qw-marked-field";

// Where a field stands in the document's tree: a member of a record, or
// an element (of an element…) of a list that a record's member holds.
struct MarkedSite {
  json::Object* record = nullptr;
  std::string key;
  std::vector<std::size_t> element;
};

void changes(const json::Value* before, json::Value& after, std::vector<MarkedSite>& out, int depth);

// The places where the member `key` of `record`, `now`, differs from what
// it was (`old`; null: the member is new): the members of a record it
// holds, the elements of a list it is (an element's element…), or the
// member itself.
void member_changes(const json::Value* old, json::Value& now, json::Object* record, const std::string& key,
                    std::vector<MarkedSite>& out, int depth) {
  if (depth > 64) return;
  if (now.as_object() && (!old || old->as_object())) {
    const std::size_t had = out.size();
    changes(old, now, out, depth + 1);
    if (out.size() == had) out.push_back({record, key, {}});
    return;
  }
  const json::Array* was = old ? old->as_array() : nullptr;
  json::Array* list = now.as_array();
  if (!list || (old && !was) || (was && was->size() != list->size())) {
    out.push_back({record, key, {}});
    return;
  }
  // A list whose elements changed in place, each a place of its own.
  const std::function<void(const json::Array*, json::Array&, std::vector<std::size_t>, int)> elements =
      [&](const json::Array* from, json::Array& to, std::vector<std::size_t> at, int d) {
        for (std::size_t i = 0; i < to.size() && d <= 64; ++i) {
          const json::Value* e0 = from ? &(*from)[i] : nullptr;
          json::Value& e = to[i];
          if (e0 && *e0 == e) continue;
          if (e.as_object()) changes(e0 && e0->as_object() ? e0 : nullptr, e, out, d + 1);
          else if (json::Array* inner = e.as_array();
                   inner && (!e0 || (e0->as_array() && e0->as_array()->size() == inner->size()))) {
            std::vector<std::size_t> deeper = at;
            deeper.push_back(i);
            elements(e0 ? e0->as_array() : nullptr, *inner, std::move(deeper), d + 1);
          } else {
            std::vector<std::size_t> here = at;
            here.push_back(i);
            out.push_back({record, key, std::move(here)});
          }
        }
      };
  elements(was, *list, {}, depth);
}

// Every place where `after` differs from `before` (null: all of it is
// new), a member added or changed, in `after`'s tree.
void changes(const json::Value* before, json::Value& after, std::vector<MarkedSite>& out, int depth) {
  json::Object* record = after.as_object();
  if (depth > 64 || !record || (before && !before->as_object())) return;
  for (json::Member& m : record->members_for_move()) {
    const json::Value* old = before ? before->find(m.key) : nullptr;
    if (old && *old == m.value) continue;
    member_changes(old, m.value, record, m.key, out, depth);
  }
}

// Where the field named `key` was changed: the place of that name, else
// one holding the number of a value ("value"), else the only place.
std::optional<MarkedSite> changed_site(const json::Value& before, json::Value& after, std::string_view key) {
  std::vector<MarkedSite> out;
  changes(&before, after, out, 0);
  for (std::string_view name : {key, std::string_view("value")})
    for (MarkedSite& site : out)
      if (site.key == name) return std::move(site);
  if (out.size() == 1) return std::move(out.front());
  return std::nullopt;
}

// The value at a site (the member, or its element).
json::Value* site_value(const MarkedSite& site) {
  json::Value* at = site.record->find(site.key);
  for (std::size_t i : site.element) at = at && at->as_array() && i < at->size() ? &(*at->as_array())[i] : nullptr;
  return at;
}

// The steps that give the sample what it holds nowhere, each by the
// command a person uses for it: a frame of columns with type on a path,
// an RGB swatch, a table with alternating fills and a border, guides, a
// page transition and a turned spread, gradients with their angle and
// vector, a dashed stroke, every transparency effect, a picture's
// reference point, and the paragraph and character attributes that have
// no number until set. Ids are those the steps give ("$1.id").
std::vector<std::pair<std::string_view, std::string_view>> held_fields_lines() {
  return {
      {"file.newSample", "{}"},
      {"frame.create", R"({"rect":[40,40,300,300],"content":"text"})"},
      {"story.setText", R"({"story":"$1.story","text":"One two three four five six.\nSeven eight nine.\nTen."})"},
      {"object.textFrameOptions", R"({"ids":["$1.id"],"columns":3,"gutter":9})"},
      {"path.create", R"({"anchors":[{"p":[40,420]},{"p":[300,440]}],"closed":false})"},
      {"type.onPath", R"({"id":"$4.id","text":"Along the path"})"},
      {"type.pathOptions", R"({"id":"$4.id","start":12,"end":200})"},
      {"swatch.create", R"({"name":"Fixture RGB","color":{"model":"rgb","r":0.25,"g":0.5,"b":0.75}})"},
      {"text.select", R"({"story":"$1.story","anchor":4,"focus":4})"},
      {"table.insert", R"({"rows":4,"cols":4})"},
      {"table.options", R"({"border":{"weight":2.5,"tint":0.5},"altRows":{"first":1,"firstColor":"Fixture RGB","firstTint":0.4,"next":2,"nextColor":"[Black]","nextTint":0.2,"skipFirst":1,"skipLast":1},"altCols":{"first":1,"firstColor":"Fixture RGB","firstTint":0.3,"next":1,"nextColor":"[Black]","nextTint":0.1,"skipFirst":1,"skipLast":1}})"},
      {"guide.add", R"({"orientation":"horizontal","position":144})"},
      {"page.transition", R"({"pages":[1],"kind":"fade","duration":2.5})"},
      {"layout.rotateSpreadView", R"({"spread":0,"angle":90})"},
      {"object.primaryTextFrame", R"({"on":true,"ids":["$1.id"]})"},
      {"data.options", R"({"limit":7})"},
      {"layout.overrideParentItems", R"({"page":1})"},
      {"frame.create", R"({"rect":[320,40,500,200],"content":"unassigned"})"},
      {"object.gradient", R"({"ids":["$17.id"],"kind":"linear","angle":30,"from":[320,40],"to":[500,200],"stops":[{"location":0,"color":"#ff0000"},{"location":100,"color":"#0000ff"}]})"},
      {"object.stroke", R"({"ids":["$17.id"],"weight":3,"type":{"kind":"dashed","pattern":[6,3]}})"},
      {"object.gradient", R"({"ids":["$17.id"],"target":"stroke","kind":"linear","angle":60,"from":[320,40],"to":[500,200],"stops":[{"location":0,"color":"#00ff00"},{"location":100,"color":"#000000"}]})"},
      {"object.innerShadow", R"({"ids":["$17.id"],"on":true,"opacity":0.6,"angle":40,"distance":4,"size":5,"choke":10})"},
      {"object.outerGlow", R"({"ids":["$17.id"],"on":true,"opacity":0.6,"size":6,"spread":12})"},
      {"object.innerGlow", R"({"ids":["$17.id"],"on":true,"opacity":0.6,"size":6,"choke":14})"},
      {"object.bevel", R"({"ids":["$17.id"],"on":true,"size":6,"depth":70,"angle":50,"highlightOpacity":0.6,"shadowOpacity":0.6})"},
      {"object.satin", R"({"ids":["$17.id"],"on":true,"opacity":0.6,"angle":20,"distance":7,"size":8})"},
      {"object.directionalFeather", R"({"ids":["$17.id"],"on":true,"widths":[1,2,3,4]})"},
      {"object.gradientFeather", R"({"ids":["$17.id"],"on":true,"angle":15,"start":90,"end":10,"from":[320,40],"to":[500,200]})"},
      {"selection.set", R"({"ids":["$1.id"]})"},
      {"text.select", R"({"story":"$1.story","anchor":0,"focus":12})"},
      {"type.char", R"({"attrs":{"leading":{"kind":"points","value":15},"kerning":{"kind":"manual","value":20},"leadingAki":0.25,"trailingAki":0.25,"underline":true,"underlineWeight":1.5,"underlineOffset":2,"strikethrough":true,"strikethroughWeight":1.5,"strikethroughOffset":3}})"},
      {"type.para", R"({"attrs":{"paragraphKashidaWidth":2,"spanColumns":{"kind":"span","columns":2},"startAt":3}})"},
  };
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

const char* edit_words(HandEdit edit) {
  switch (edit) {
    case HandEdit::kPastItsRange: return "past its range";
    case HandEdit::kBelowItsRange: return "below its range";
    case HandEdit::kWrongType: return "of the wrong type";
    case HandEdit::kNull: return "null";
    case HandEdit::kMissing: return "left out";
  }
  return "?";
}


// The sample with what `held_fields_lines` gives it; none, said in
// `found`, when a step is refused.
std::optional<doc::Document> held_fields_document(std::vector<Failure>& found) {
  engine::Engine engine = make_engine();
  std::vector<json::Value> results;
  for (const auto& [command, text] : held_fields_lines()) {
    auto params = json::parse(text);
    auto resolved = params ? engine::resolve_script_references(*params, results)
                           : Result<json::Value, std::string>(fail(std::string("unreadable")));
    if (!resolved) {
      found.push_back({Invariant::kStoredValuesInRange, std::string(command), "fixture step: " + resolved.error(), ""});
      return std::nullopt;
    }
    auto r = engine::execute_command(engine, command, *resolved);
    if (!r) {
      found.push_back({Invariant::kStoredValuesInRange, std::string(command), "fixture step refused: " + r.error().display(), ""});
      return std::nullopt;
    }
    results.push_back(*r);
  }
  return *engine::active_slot(engine)->document;
}

}  // namespace

std::vector<Failure> mutate_stored_fields(MutationCounts& counts, std::size_t every) {
  std::vector<Failure> found;
  const std::optional<doc::Document> sample = held_fields_document(found);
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
  const std::optional<doc::Document> sample = held_fields_document(found);
  if (!sample) return found;
  const auto fault = [&](std::string what) {
    found.push_back({Invariant::kStoredValuesInRange, "package reader", std::move(what), ""});
  };
  const std::optional<json::Value> original = [&]() -> std::optional<json::Value> {
    auto text = doc::document_to_json_pretty(*sample);
    if (!text) return std::nullopt;
    auto tree = json::parse(*text);
    if (!tree) return std::nullopt;
    return std::move(*tree);
  }();
  if (!original) {
    fault("the fixture's document.json is not written");
    return found;
  }

  // The first value the fixture holds under a member named `key` that
  // holds a number (a character attribute the fixture's type.char set).
  const auto held_value = [&](std::string_view key) -> const json::Value* {
    const std::function<const json::Value*(const json::Value&, int)> search = [&](const json::Value& v,
                                                                                  int depth) -> const json::Value* {
      if (depth > 64) return nullptr;
      if (const json::Array* list = v.as_array())
        for (const json::Value& e : *list)
          if (const json::Value* got = search(e, depth + 1)) return got;
      if (const json::Object* record = v.as_object())
        for (const json::Member& m : *record) {
          if (m.key == key && (m.value.is_number() || !doc::record_numbers(m.value).empty())) return &m.value;
          if (const json::Value* got = search(m.value, depth + 1)) return got;
        }
      return nullptr;
    };
    return search(*original, 0);
  };

  // One field: `put` sets it, in a record's JSON, to the `nth` value within
  // its range that is tried (false when there is none, or, with `add`, when
  // the record holds no such field and none can be added); `beyond` gives
  // a value past its range for the value put.
  struct Field {
    std::string_view record;
    std::string path;
    std::string_view key;  // the member a message about the field names
    // Or the attribute that holds it: a value of an adjacently tagged kind
    // ({"kind": "span", "columns": 2}) is refused as the attribute's.
    std::string_view holder = {};
    std::function<bool(json::Value& record, int nth, int add)> put;
    std::function<json::Value(const json::Value& put)> beyond;
    // Past the other end, where both ends are finite (none otherwise).
    std::function<json::Value(const json::Value& put)> below = {};
  };

  // The document's JSON with the field set in the first record of its kind
  // whose file then holds it otherwise than before (a record may leave a
  // field out as written: a tint beside no swatch, a value at its
  // default), found by what changed; first where the record holds the
  // field, then where the field is added to one. None when no record does.
  struct Located {
    json::Value tree;
    bool added = false;
  };
  const auto locate = [&](const Field& field, doc::Document& d) -> std::optional<Located> {
    doc::Document copy = *sample;
    const std::size_t records = slots_of(field.record, copy).size();
    for (const int add : {0, 1, 2, 3, 4, 5, 6, 7, 8})
      for (std::size_t k = 0; k < records; ++k)
        for (int nth = 0; nth < 12; ++nth) {
          d = *sample;
          Slot slot = slots_of(field.record, d)[k];
          json::Value value = slot.get();
          if (!field.put(value, nth, add)) continue;
          if (slot.set(std::move(value))) continue;  // the record's reader takes no such value there
          auto text = doc::document_to_json_pretty(d);
          if (!text) continue;
          auto tree = json::parse(*text);
          if (!tree || !changed_site(*original, *tree, field.key)) continue;
          return Located{std::move(*tree), add != 0};
        }
    return std::nullopt;
  };

  const auto try_field = [&](const Field& field) {
    if (tried++ % std::max<std::size_t>(every, 1) != 0) return;
    doc::Document d = *sample;
    const std::optional<Located> located = locate(field, d);
    if (!located) {
      ++counts.no_site;
      counts.unheld.push_back(fmt::format("{} {}", field.record, field.path));
      return;
    }
    if (located->added) counts.added.push_back(fmt::format("{} {}", field.record, field.path));
    // The edited package as the reader opens it; none when the edit has
    // no place (or no value past that end).
    const auto open_edited = [&](HandEdit edit) -> std::optional<Result<package::LoadedPackage, package::PackageError>> {
      json::Value tree = located->tree;
      const std::optional<MarkedSite> changed = changed_site(*original, tree, field.key);
      if (!changed) return std::nullopt;
      const MarkedSite& site = *changed;
      json::Value* at = site_value(site);
      if (!at) return std::nullopt;
      switch (edit) {
        case HandEdit::kPastItsRange: *at = field.beyond(*at); break;
        case HandEdit::kBelowItsRange:
          if (!field.below) return std::nullopt;
          *at = field.below(*at);
          break;
        // A text where a number belongs, a number where a text does.
        case HandEdit::kWrongType: *at = at->is_string() ? json::Value(7.0) : json::Value("wide"); break;
        case HandEdit::kNull: *at = json::Value(); break;
        case HandEdit::kMissing: site.record->erase(site.key); break;
      }
      const std::optional<package::Bytes> bytes = package_of_text(d, json::to_compact(tree).value_or(""));
      if (!bytes)
        return Result<package::LoadedPackage, package::PackageError>(
            std::unexpected(package::PackageError{package::PackageError::Other{"the edited package was not written"}}));
      return package::load_document_package_report(*bytes);
    };
    for (const HandEdit edit : {HandEdit::kPastItsRange, HandEdit::kBelowItsRange, HandEdit::kWrongType,
                                HandEdit::kNull, HandEdit::kMissing}) {
      auto edited = open_edited(edit);
      if (!edited) continue;
      auto& opened = *edited;
      ++counts.cases;
      const std::string what = fmt::format("{} {} {}", field.record, field.path, edit_words(edit));
      // A refusal names the member it was reading ("… (in `spreads.items.
      // stroke.weight`)", the member inside it too where the field is a
      // tagged record: "… chars.leading.value`"), a warning the field's
      // path in its record.
      const auto names_field = [&](std::string_view message) {
        for (std::string_view name : {field.key, field.holder})
          for (const std::string& named : {fmt::format("{}`", name), fmt::format(": {} ", name),
                                           fmt::format(".{} ", name), fmt::format(".{}.", name)})
            if (!name.empty() && message.find(named) != std::string_view::npos) return true;
        return false;
      };
      if (!opened) {
        ++counts.refused;
        const std::string message = package::fmt_package_error(opened.error());
        if (!names_field(message)) fault(fmt::format("{}: refused without naming `{}`: {}", what, field.key, message));
        continue;
      }
      const bool said = std::ranges::any_of(opened->warnings, [&](const std::string& w) { return names_field(w); });
      if (edit == HandEdit::kNull && !said && !field.holder.empty()) {
        // An attribute set holds a null as an attribute given no value
        // (what a style's edit clears it to): kept as it is, it must save
        // and open again the same, as below.
      } else if (edit == HandEdit::kNull && !said) {
        // A null said nothing of is the field left out: it opens as the
        // document without the member does, not as some other value.
        auto missing = open_edited(HandEdit::kMissing);
        if (!missing || !*missing) {
          fault(what + ": opened without a word about it, where the field left out is refused");
          continue;
        }
        if (const std::string a = content_text(opened->document), b = content_text((*missing)->document); a != b) {
          fault(what + ": opened without a word about it, otherwise than the field left out: " + first_difference(b, a));
          continue;
        }
      } else if (edit != HandEdit::kMissing && !said) {
        fault(what + ": opened without a word about it" +
              (opened->warnings.empty() ? std::string() : " (said: " + opened->warnings.front() + ")"));
        continue;
      }
      ++(edit == HandEdit::kMissing || (edit == HandEdit::kNull && !said) ? counts.defaulted : counts.held);
      // What opened is a document a file holds: in range, and saved and
      // opened again it says nothing and is the document that opened.
      if (std::set<std::string> faults = doc::document_range_faults(opened->document); !faults.empty()) {
        fault(what + ": opened, it still holds " + *faults.begin());
        continue;
      }
      if (std::optional<std::string> otherwise = reopened_otherwise(opened->document)) {
        fault(what + ": opened and " + *otherwise);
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

  // The values a field is tried with, within its range: a number a third
  // of the way in, two more, and its bounds; a whole number where the field
  // holds one (or where it is added).
  const auto inside = [](double lo, double hi, bool whole, int nth) -> std::optional<json::Value> {
    const double fractions[] = {0.318359375, 0.703125, 0.0, 1.0};
    if (nth < 0 || nth >= 4) return std::nullopt;
    const double n = lo + (hi - lo) * fractions[nth];
    if (!whole) return json::Value(n);
    const double w = std::floor(n);
    if (w < 0) return json::Value(static_cast<std::int64_t>(w));
    return json::Value(static_cast<std::uint64_t>(w));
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
      const double lo = std::isfinite(field.minimum) ? field.minimum : -1e9,
                   hi = std::isfinite(field.maximum) ? field.maximum : 1e9;
      try_field({ranges->record, path, key, {},
                 [&, path, lo, hi](json::Value& record, int nth, int add) {
                   json::Value* number = number_at(record, path, add);
                   if (!number) return false;
                   const std::optional<json::Value> to = inside(lo, hi, number->is_integer(), nth);
                   if (!to) return false;
                   *number = *to;
                   return true;
                 },
                 [=](const json::Value& put) { return past(bound, above, put.is_integer()); },
                 above && std::isfinite(field.minimum)
                     ? std::function<json::Value(const json::Value&)>(
                           [minimum = field.minimum](const json::Value& put) { return past(minimum, false, put.is_integer()); })
                     : nullptr});
    }

  const auto attrs = [&](std::string_view record, std::span<const doc::AttrRange> ranges, const json::Value& defaults) {
    for (const doc::AttrRange& range : ranges) {
      const json::Value* start = defaults.find(range.key);
      if (!start) continue;
      const std::string path = range.member.empty() ? std::string(range.key) : fmt::format("{}.{}", range.key, range.member);
      try_field({record, path, range.member.empty() ? range.key : range.member, range.key,
                 [&](json::Value& attrs_value, int nth, int add) {
                   if (add) return false;  // an attribute is set where it is left out
                   if (range.chars) {
                     if (nth > 0) return false;
                     attrs_value.set(std::string(range.key), json::Value(std::string(kMarkText)));
                     return true;
                   }
                   // The attribute's value as the record holds it, else as
                   // its default, else as the fixture holds it somewhere
                   // (a leading or a kerning of so many points), with its
                   // number put within the range.
                   const std::optional<json::Value> to = inside(range.minimum, range.maximum, range.whole, nth % 4);
                   const std::array<const json::Value*, 3> from{attrs_value.find(range.key), held_value(range.key), start};
                   if (!to || !from[nth / 4]) return false;
                   std::optional<json::Value> value = attr_with(range, *from[nth / 4], *to);
                   if (!value) return false;
                   attrs_value.set(std::string(range.key), std::move(*value));
                   return true;
                 },
                 [&](const json::Value&) {
                   return range.chars ? json::Value(std::string(static_cast<std::size_t>(range.maximum) + 1, 'a'))
                                      : past(range.maximum, true, range.whole);
                 },
                 !range.chars && std::isfinite(range.minimum)
                     ? std::function<json::Value(const json::Value&)>(
                           [&](const json::Value&) { return past(range.minimum, false, range.whole); })
                     : nullptr});
    }
  };
  attrs("ParaAttrs", doc::kParaAttrRanges, doc::para_props_to_json(doc::ParaProps{}));
  attrs("CharAttrs", doc::kCharAttrRanges, doc::char_props_to_json(doc::CharProps{}));
  return found;
}

// ---- the IDML reader's values ----

namespace {

// One attribute of an IDML part whose value is a number or a list of
// numbers: where it stands in the part's text and which element holds it.
struct IdmlSite {
  std::size_t part = 0;
  std::size_t at = 0, length = 0;  // the value, between its quotes
  std::string element, attribute;
};

bool numbers_only(std::string_view value) {
  if (value.empty()) return false;
  std::size_t tokens = 0;
  for (std::size_t at = 0; at < value.size();) {
    while (at < value.size() && value[at] == ' ') ++at;
    if (at >= value.size()) break;
    std::size_t end = value.find(' ', at);
    if (end == std::string_view::npos) end = value.size();
    const std::string token(value.substr(at, end - at));
    char* stop = nullptr;
    std::strtod(token.c_str(), &stop);
    if (stop != token.c_str() + token.size()) return false;
    ++tokens;
    at = end;
  }
  return tokens > 0;
}

// The kind of a part: its folder, or its name where it has none
// ("Stories", "Spreads", "Resources/Styles.xml").
std::string part_kind(std::string_view name) {
  const std::size_t slash = name.find('/');
  if (slash == std::string_view::npos || name.starts_with("Resources/") || name.starts_with("META-INF/"))
    return std::string(name);
  return std::string(name.substr(0, slash));
}

// The first attribute holding numbers of each element and attribute name
// in each kind of part, in the parts' order.
std::vector<IdmlSite> idml_number_sites(const std::vector<idml::PackagePart>& parts) {
  std::vector<IdmlSite> out;
  std::set<std::string> seen;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const std::string_view text = parts[p].content;
    if (!parts[p].name.ends_with(".xml")) continue;
    for (std::size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
      if (open + 1 >= text.size() || !std::isalpha(static_cast<unsigned char>(text[open + 1]))) continue;
      const std::size_t close = text.find('>', open);
      if (close == std::string_view::npos) break;
      const std::string_view tag = text.substr(open + 1, close - open - 1);
      const std::string element(tag.substr(0, tag.find_first_of(" \t\r\n/")));
      for (std::size_t eq = tag.find("=\""); eq != std::string_view::npos; eq = tag.find("=\"", eq + 2)) {
        std::size_t name_at = tag.find_last_of(" \t\r\n", eq);
        if (name_at == std::string_view::npos) continue;
        const std::string attribute(tag.substr(name_at + 1, eq - name_at - 1));
        const std::size_t value_at = eq + 2, end = tag.find('"', value_at);
        if (end == std::string_view::npos) break;
        if (numbers_only(tag.substr(value_at, end - value_at)) &&
            seen.insert(fmt::format("{} {} {}", part_kind(parts[p].name), element, attribute)).second)
          out.push_back({p, open + 1 + value_at, end - value_at, element, attribute});
        eq = end;
      }
    }
  }
  return out;
}

}  // namespace

std::vector<Failure> mutate_idml_values(ImportMutationCounts& counts, std::size_t every) {
  std::vector<Failure> found;
  const std::optional<doc::Document> sample = held_fields_document(found);
  if (!sample) return found;
  auto parts = idml::assemble_package_parts(*sample, true);
  if (!parts) {
    found.push_back({Invariant::kSavesAndOpens, "IDML reader", "the fixture does not export: " + parts.error().message, ""});
    return found;
  }
  const auto fault = [&](std::string what) {
    found.push_back({Invariant::kStoredValuesInRange, "IDML reader", std::move(what), ""});
  };
  // One package: the parts with `edit` made to one of them, read as a file
  // opened, and what it opened as saved and opened again.
  std::size_t tried = 0;
  const auto try_case = [&](const std::string& what, const std::function<void(std::vector<idml::PackagePart>&)>& edit) {
    if (tried++ % std::max<std::size_t>(every, 1) != 0) return;
    ++counts.cases;
    std::vector<idml::PackagePart> edited = *parts;
    edit(edited);
    const std::unique_ptr<idml::PackageArchive> archive = idml::make_zip_archive();
    auto bytes = idml::write_package(edited, *archive);
    if (!bytes) {
      fault(what + ": the package was not written");
      return;
    }
    const idml::LinkReader no_links = [](std::string_view) { return std::optional<std::vector<std::uint8_t>>(); };
    auto imported = idml::import_idml(*bytes, no_links);
    if (!imported) {
      ++counts.refused;
      if (imported.error().display().empty()) fault(what + ": refused without a word");
      return;
    }
    ++counts.imported;
    const doc::Document& d = imported->document;
    if (auto valid = doc::validate_document(d); !valid) {
      fault(what + ": imported, the document is not whole: " + valid.error().text());
      return;
    }
    if (std::set<std::string> faults = doc::document_range_faults(d); !faults.empty()) {
      fault(what + ": imported, it holds " + *faults.begin());
      return;
    }
    if (std::optional<std::string> otherwise = reopened_otherwise(d)) fault(what + ": imported and " + *otherwise);
  };

  // Each number past what any field holds, below nothing, not a number,
  // and a word; in a list, its first number.
  const std::string_view values[] = {"1e40", "-1e40", "-1", "0", "4294967297", "NaN", "wide"};
  for (const IdmlSite& site : idml_number_sites(*parts))
    for (std::string_view value : values)
      try_case(fmt::format("{} {} {}=\"{}\"", (*parts)[site.part].name, site.element, site.attribute, value),
               [&](std::vector<idml::PackagePart>& edited) {
                 std::string& text = edited[site.part].content;
                 const std::string_view old = std::string_view(text).substr(site.at, site.length);
                 const std::size_t first = old.find(' ');
                 text.replace(site.at, first == std::string_view::npos ? site.length : first, value);
               });

  // Nesting and lengths: the first page item of a spread inside groups
  // deeper than items nest, and names longer than any field keeps.
  for (std::size_t p = 0; p < parts->size(); ++p) {
    if (!(*parts)[p].name.starts_with("Spreads/")) continue;
    const std::string& text = (*parts)[p].content;
    for (std::string_view kind : {"<Rectangle ", "<TextFrame ", "<Oval ", "<Polygon ", "<GraphicLine "}) {
      const std::size_t open = text.find(kind);
      if (open == std::string::npos) continue;
      const std::string end = fmt::format("</{}>", kind.substr(1, kind.size() - 2));
      const std::size_t close = text.find(end, open);
      if (close == std::string::npos) continue;
      try_case(fmt::format("{}: a {} inside 200 groups", (*parts)[p].name, kind.substr(1, kind.size() - 2)),
               [&, p, open, close, end](std::vector<idml::PackagePart>& edited) {
                 std::string inner = edited[p].content.substr(open, close + end.size() - open);
                 std::string wrapped;
                 for (int i = 0; i < 200; ++i)
                   wrapped += fmt::format(R"(<Group Self="qwnest{}" ItemTransform="1 0 0 1 0 0">)", i);
                 wrapped += inner;
                 for (int i = 0; i < 200; ++i) wrapped += "</Group>";
                 edited[p].content.replace(open, close + end.size() - open, wrapped);
               });
      break;
    }
    break;
  }
  for (std::size_t p = 0; p < parts->size(); ++p)
    for (std::string_view attribute : {" Name=\"", " AppliedParagraphStyle=\""}) {
      const std::size_t at = (*parts)[p].content.find(attribute);
      if (at == std::string::npos) continue;
      const std::size_t value_at = at + attribute.size(), end = (*parts)[p].content.find('"', value_at);
      try_case(fmt::format("{}:{}… of 100,000 characters", (*parts)[p].name, attribute),
               [&, p, value_at, end](std::vector<idml::PackagePart>& edited) {
                 edited[p].content.replace(value_at, end - value_at,
                                           edited[p].content.substr(value_at, end - value_at) +
                                               std::string(100'000, 'n') + "&#x202E;");
               });
    }
  return found;
}

// ---- the Word reader's values ----

namespace {

// A Word file whose paragraphs, runs, styles, numbering, table and section
// hold the numbers the reader brings into a story's stored fields.
constexpr std::string_view kWordBody =
    R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/><w:jc w:val="center"/>)"
    R"(<w:ind w:left="720" w:right="360" w:firstLine="360"/><w:spacing w:before="120" w:after="120" w:line="360" w:lineRule="auto"/>)"
    R"(<w:tabs><w:tab w:val="left" w:pos="1440"/></w:tabs></w:pPr>)"
    R"(<w:r><w:rPr><w:sz w:val="28"/><w:spacing w:val="10"/><w:position w:val="4"/><w:w w:val="120"/><w:kern w:val="16"/></w:rPr><w:t>Title</w:t></w:r></w:p>)"
    R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>Item</w:t></w:r></w:p>)"
    R"(<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="dxa"/><w:tblCellMar><w:left w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr>)"
    R"(<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="3000"/></w:tblGrid>)"
    R"(<w:tr><w:trPr><w:trHeight w:val="400"/></w:trPr>)"
    R"(<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/><w:gridSpan w:val="1"/></w:tcPr><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc>)"
    R"(<w:tc><w:tcPr><w:tcW w:w="3000" w:type="dxa"/><w:tcMar><w:top w:w="50" w:type="dxa"/></w:tcMar></w:tcPr><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr>)"
    R"(<w:tr><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p><w:r><w:t>c</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
    R"(<w:p><w:r><w:rPr><w:rStyle w:val="Strong"/></w:rPr><w:t>End</w:t></w:r></w:p>)"
    R"(<w:sectPr><w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/><w:cols w:num="2" w:space="720"/></w:sectPr>)";
constexpr std::string_view kWordStyles =
    R"(<w:style w:type="paragraph" w:styleId="Normal"><w:name w:val="Normal"/><w:rPr><w:sz w:val="22"/></w:rPr></w:style>)"
    R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="Heading 1"/><w:basedOn w:val="Normal"/>)"
    R"(<w:pPr><w:spacing w:before="240" w:after="60"/><w:ind w:left="0"/><w:outlineLvl w:val="0"/></w:pPr><w:rPr><w:sz w:val="32"/></w:rPr></w:style>)"
    R"(<w:style w:type="character" w:styleId="Strong"><w:name w:val="Strong"/><w:rPr><w:b/><w:spacing w:val="20"/></w:rPr></w:style>)";
constexpr std::string_view kWordNumbering =
    R"(<w:abstractNum w:abstractNumId="0"><w:lvl w:ilvl="0"><w:start w:val="3"/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/>)"
    R"(<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";

std::string word_part(std::string_view root, std::string_view inner) {
  return fmt::format(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:{} xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">{}</w:{}>)",
                     root, inner, root);
}

struct WordParts {
  std::string body{kWordBody}, styles{kWordStyles}, numbering{kWordNumbering};
};

std::optional<package::Bytes> word_file(const WordParts& parts) {
  package::ZipWriter zip;
  const std::string types =
      R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
      R"(<Default Extension="xml" ContentType="application/xml"/><Override PartName="/word/document.xml" )"
      R"(ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>)";
  // The writer reads the texts when it finishes.
  const std::string document = word_part("document", "<w:body>" + parts.body + "</w:body>"),
                    styles = word_part("styles", parts.styles), numbering = word_part("numbering", parts.numbering);
  if (!zip.add_text("[Content_Types].xml", types, false) || !zip.add_text("word/document.xml", document, false) ||
      !zip.add_text("word/styles.xml", styles, false) || !zip.add_text("word/numbering.xml", numbering, false))
    return std::nullopt;
  auto bytes = zip.finish();
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

// The first attribute of each element and name in `text` whose value is a
// number: where its value stands and what it is called.
std::vector<std::tuple<std::size_t, std::size_t, std::string>> word_number_sites(std::string_view text) {
  std::vector<std::tuple<std::size_t, std::size_t, std::string>> out;
  std::set<std::string> seen;
  for (std::size_t open = text.find('<'); open != std::string_view::npos; open = text.find('<', open + 1)) {
    const std::size_t close = text.find('>', open);
    if (close == std::string_view::npos) break;
    const std::string_view tag = text.substr(open + 1, close - open - 1);
    const std::string element(tag.substr(0, tag.find_first_of(" /")));
    for (std::size_t eq = tag.find("=\""); eq != std::string_view::npos; eq = tag.find("=\"", eq + 2)) {
      const std::size_t name_at = tag.rfind(' ', eq);
      const std::size_t end = tag.find('"', eq + 2);
      if (name_at == std::string_view::npos || end == std::string_view::npos) break;
      const std::string name = fmt::format("{} {}", element, tag.substr(name_at + 1, eq - name_at - 1));
      if (numbers_only(tag.substr(eq + 2, end - eq - 2)) && seen.insert(name).second)
        out.emplace_back(open + 1 + eq + 2, end - eq - 2, name);
      eq = end;
    }
  }
  return out;
}

}  // namespace

std::vector<Failure> mutate_docx_values(ImportMutationCounts& counts, std::size_t every) {
  std::vector<Failure> found;
  const auto fault = [&](std::string what) {
    found.push_back({Invariant::kStoredValuesInRange, "Word reader", std::move(what), ""});
  };
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / fmt::format("qw-word-values-{}", static_cast<long>(::getpid()));
  std::filesystem::create_directories(scratch);
  const std::string path = (scratch / "values.docx").string();
  std::size_t tried = 0;
  // The file placed into a text frame of the sample, as File › Place does.
  const auto try_case = [&](const std::string& what, const WordParts& parts) {
    if (tried++ % std::max<std::size_t>(every, 1) != 0) return;
    ++counts.cases;
    const std::optional<package::Bytes> bytes = word_file(parts);
    if (!bytes || !write_bytes(path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
      fault(what + ": the file was not written");
      return;
    }
    engine::Engine engine = make_engine();
    if (!engine::execute_command(engine, "file.newSample", json::Value::empty_object())) {
      fault("the sample does not open");
      return;
    }
    auto frame = engine::execute_command(engine, "frame.create",
                                         json::Value::object({{"rect", json::Value::array({40.0, 40.0, 400.0, 600.0})},
                                                              {"content", "text"}}));
    if (!frame) {
      fault("no frame for the text: " + frame.error().display());
      return;
    }
    const doc::Document before = *engine::active_slot(engine)->document;
    auto placed = engine::execute_command(engine, "file.place",
                                          json::Value::object({{"path", path}, {"frame", (*frame)["id"]}}));
    if (!placed) {
      ++counts.refused;
      if (placed.error().display().empty()) fault(what + ": refused without a word");
      return;
    }
    ++counts.imported;
    const doc::Document& d = *engine::active_slot(engine)->document;
    if (auto valid = doc::validate_document(d); !valid) {
      fault(what + ": placed, the document is not whole: " + valid.error().text());
      return;
    }
    const std::set<std::string> had = doc::document_range_faults(before);
    for (const std::string& f : doc::document_range_faults(d))
      if (!had.contains(f)) {
        fault(what + ": placed, the document holds " + f);
        return;
      }
    if (std::optional<std::string> otherwise = reopened_otherwise(d)) fault(what + ": placed and " + *otherwise);
  };

  const std::string_view values[] = {"99999999999", "-99999999999", "-1", "0", "1e40", "NaN", "wide"};
  const WordParts plain;
  for (std::string WordParts::*part : {&WordParts::body, &WordParts::styles, &WordParts::numbering})
    for (const auto& [at, length, name] : word_number_sites(plain.*part))
      for (std::string_view value : values) {
        WordParts edited = plain;
        (edited.*part).replace(at, length, value);
        try_case(fmt::format("{}=\"{}\"", name, value), edited);
      }
  // A table inside a cell of a table, 100 deep; a style's name of 100,000
  // characters; a paragraph of a million characters.
  WordParts nested;
  std::string table = "<w:p><w:r><w:t>deep</w:t></w:r></w:p>";
  for (int i = 0; i < 100; ++i)
    table = "<w:tbl><w:tblGrid><w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr><w:tc>" + table + "<w:p/></w:tc></w:tr></w:tbl>";
  nested.body = table + nested.body;
  try_case("a table inside a cell, 100 deep", nested);
  WordParts named;
  named.styles.replace(named.styles.find("Heading 1"), 9, std::string(100'000, 'h'));
  try_case("a style named with 100,000 characters", named);
  WordParts long_text;
  long_text.body = "<w:p><w:r><w:t>" + std::string(1'000'000, 'x') + "</w:t></w:r></w:p>" + long_text.body;
  try_case("a paragraph of a million characters", long_text);
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return found;
}

}  // namespace qw::commands::harness
