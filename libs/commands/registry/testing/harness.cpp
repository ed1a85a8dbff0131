// The command harness: the fixture, the steps drawn from the descriptions,
// the checks after each step, and the script a failure is given back as.
#include "qw/commands/harness.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "harness_internal.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/base/resident_peak.hpp"
#include "qw/base/utf8.hpp"
#include "qw/commands/registry.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/text_splices.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/state_rules.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/engine/script.hpp"
#include "qw/engine/table.hpp"
#include "qw/images/png_encode.hpp"
#include "qw/package/package.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::commands::harness {

std::uint64_t SeededChoices::below(std::uint64_t n) {
  if (n <= 1) return 0;
  return rng_() % n;
}

std::uint64_t ByteChoices::below(std::uint64_t n) {
  if (n <= 1) return 0;
  std::uint64_t value = 0;
  for (std::uint64_t room = 1; room < n && at_ < bytes_.size(); room <<= 8) value = (value << 8) | bytes_[at_++];
  return value % n;
}

std::string_view invariant_name(Invariant invariant) {
  switch (invariant) {
    case Invariant::kSavesAndOpens: return "1 what saves, opens";
    case Invariant::kRefusalChangesNothing: return "2 a refusal changes nothing";
    case Invariant::kAnswerShowsChange: return "3 a success shows what it names";
    case Invariant::kStoredValuesInRange: return "4 what is stored is in range";
    case Invariant::kBoundedStep: return "5 a step ends within its bounds";
    case Invariant::kDeclaredRangeHeld: return "6 past its declared range a number is refused or clamped";
    case Invariant::kNamesNameSomething: return "7 a name that names nothing is refused";
    case Invariant::kRepeatKeepsIds: return "8 a call given again that changes nothing keeps ids and undo";
    case Invariant::kRecordKeysHeld: return "9 a record's unknown key is refused or warned";
    case Invariant::kTakesWhatDescribeLists: return "10 what a member takes is what describe lists";
  }
  return "?";
}

// ---- the document as its file holds it ----

// The document.json text less the stories' edit counters, which count
// edits and hold no content.
std::string content_text(const doc::Document& d) {
  json::NullForNonFinite nulls;
  auto text = doc::document_to_json_pretty(d);
  if (!text) return "(not written: " + text.error().message + ")";
  std::string out;
  std::size_t at = 0;
  while (at < text->size()) {
    std::size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + at, end - at);
    if (line.find("\"rev\":") == std::string_view::npos) out.append(line).push_back('\n');
    at = end + 1;
  }
  return out;
}

// The first line where two texts differ, both ways.
std::string first_difference(std::string_view a, std::string_view b) {
  std::size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    if (a[at] == '\n') ++line;
    ++at;
  }
  auto line_at = [](std::string_view t, std::size_t i) {
    std::size_t s = t.rfind('\n', i == 0 ? 0 : i - 1);
    s = s == std::string_view::npos ? 0 : s + 1;
    std::size_t e = t.find('\n', i);
    return std::string(t.substr(s, std::min<std::size_t>((e == std::string_view::npos ? t.size() : e) - s, 160)));
  };
  return fmt::format("line {}: `{}` became `{}`", line, line_at(a, at), line_at(b, at));
}

namespace {

using engine::CommandDescriptor;
using engine::DocumentSlot;
using engine::Engine;

// ---- the fixture ----

// A picture of 4 × 4 pixels, half of them transparent.
std::string fixture_png_base64() {
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 16; ++i) rgba.insert(rgba.end(), {200, 40, 40, static_cast<std::uint8_t>(i % 2 ? 255 : 0)});
  const auto png = images::encode_rgba_png(rgba, 4, 4, images::PngEffort::kFast);
  return png ? engine::encode_base64(std::string_view(reinterpret_cast<const char*>(png->data()), png->size()))
             : std::string();
}

// The steps that build the fixture, in script form: a letter document of
// three pages, two text frames (one with a table, a note, a footnote and a
// conditioned word), a picture, a path, a group of two shapes, a second
// layer, a parent page, styles, a swatch, a list, an article, the
// conveyor holding one object and a hyperlink on a word of each story. Ids are those the steps give (the script
// runs them the same way).
std::vector<std::pair<std::string, std::string>> fixture_lines() {
  const std::string png = fixture_png_base64();
  return {
      {"file.new", R"({"preset":"Letter","pages":3,"facingPages":false,"title":"Harness"})"},
      {"frame.create", R"({"rect":[72,72,300,300],"content":"text"})"},
      {"frame.create", R"({"rect":[320,72,540,300],"content":"text"})"},
      {"frame.create", R"({"rect":[72,340,200,460],"shape":"ellipse","content":"unassigned"})"},
      {"frame.create", R"({"rect":[220,340,320,460],"shape":"rectangle","content":"unassigned"})"},
      {"frame.create", R"({"rect":[340,340,440,460],"shape":"polygon","content":"unassigned"})"},
      {"path.create", R"({"anchors":[{"p":[72,500]},{"p":[200,560]},{"p":[300,500]}],"closed":false})"},
      {"file.place", fmt::format(R"({{"base64":"{}","name":"dot.png","x":320,"y":500,"width":80}})", png)},
      {"object.group", R"({"ids":["$3.id","$4.id"]})"},
      {"layer.new", R"({"name":"Notes"})"},
      {"layout.parents.new", R"({"prefix":"B","name":"Other"})"},
      {"style.paragraph.create", R"({"name":"Body","para":{"spaceAfter":6}})"},
      {"style.character.create", R"({"name":"Strong","chars":{"fontStyle":"Bold"}})"},
      {"style.object.create", R"({"name":"Boxed","fromSelection":false})"},
      {"style.cell.create", R"({"name":"Cellish"})"},
      {"style.table.create", R"({"name":"Grid"})"},
      {"swatch.create", R"({"name":"Harness Blue","color":"#3366cc"})"},
      {"condition.new", R"({"name":"Draft"})"},
      {"list.define", R"({"name":"Steps"})"},
      {"strokeStyle.new", R"({"name":"Dashes","type":"dash","pattern":[6,3]})"},
      {"selection.set", R"({"ids":["$1.id"]})"},
      {"story.setText", R"({"story":"$1.story","text":"The first words of the story.\nA second paragraph with more words in it.\nA third."})"},
      {"text.select", R"({"story":"$1.story","anchor":4,"focus":9})"},
      {"condition.apply", R"({"name":"Draft"})"},
      {"text.select", R"({"story":"$1.story","anchor":29,"focus":29})"},
      {"table.insert", R"({"rows":2,"cols":2})"},
      {"text.select", R"({"story":"$1.story","anchor":12,"focus":12})"},
      {"note.new", R"({"text":"A note."})"},
      {"text.select", R"({"story":"$1.story","anchor":20,"focus":20})"},
      {"footnote.insert", R"({"text":"A footnote."})"},
      {"selection.set", R"({"ids":["$2.id"]})"},
      {"story.setText", R"({"story":"$2.story","text":"Another story in the second frame."})"},
      {"article.new", R"({"name":"Main","ids":["$1.id","$2.id"]})"},
      {"conveyor.collect", R"({"ids":["$5.id"]})"},
      {"text.select", R"({"story":"$1.story","anchor":0,"focus":3})"},
      {"hyperlink.create", R"({"url":"https://example.com/the"})"},
      {"text.select", R"({"story":"$2.story","anchor":8,"focus":13})"},
      {"hyperlink.create", R"({"page":2})"},
      {"selection.set", R"({"ids":["$1.id"]})"},
  };
}

// ---- the state a step may change ----

struct StateShot {
  struct Slot {
    engine::DocumentRef document;
    engine::SelectionState selection;
    std::size_t undo = 0;
    std::size_t redo = 0;
    const void* undo_top = nullptr;
    bool modified = false;
    std::uint64_t uid = 0;
  };
  std::vector<Slot> slots;
  std::optional<std::size_t> active;
  std::vector<std::pair<std::string, const void*>> conveyor;
  const void* clipboard_text = nullptr;
  const void* clipboard_document = nullptr;
};

StateShot shoot(const Engine& engine) {
  StateShot shot;
  for (const DocumentSlot& s : engine.slots)
    shot.slots.push_back({s.document, s.selection, s.undo_list.size(), s.redo_list.size(),
                          s.undo_list.empty() ? nullptr : s.undo_list.back().document.get(), s.modified(), s.uid});
  shot.active = engine.active;
  for (const Engine::ConveyorEntry& e : engine.conveyor) shot.conveyor.emplace_back(e.name, e.snippet.get());
  shot.clipboard_text = engine.clipboard_text ? engine.clipboard_text->slice.get() : nullptr;
  shot.clipboard_document = engine.clipboard_document.get();
  return shot;
}

// What differs between two shots, in words; nothing when they agree.
std::optional<std::string> shot_difference(const StateShot& a, const StateShot& b) {
  if (a.slots.size() != b.slots.size())
    return fmt::format("the open documents went from {} to {}", a.slots.size(), b.slots.size());
  if (a.active != b.active) return std::string("another document became the active one");
  for (std::size_t i = 0; i < a.slots.size(); ++i) {
    const StateShot::Slot &x = a.slots[i], &y = b.slots[i];
    if (x.uid != y.uid) return fmt::format("document {} was replaced by another", i);
    if (x.document.get() != y.document.get()) return fmt::format("document {} changed", i);
    if (x.undo != y.undo || x.undo_top != y.undo_top) return fmt::format("the undo list of document {} changed", i);
    if (x.redo != y.redo) return fmt::format("the redo list of document {} changed", i);
    if (x.modified != y.modified) return fmt::format("the modified flag of document {} changed", i);
    if (!(x.selection == y.selection)) return fmt::format("the selection or caret of document {} changed", i);
  }
  if (a.conveyor != b.conveyor)
    return fmt::format("the conveyor went from {} to {} entries (or its entries changed)", a.conveyor.size(),
                       b.conveyor.size());
  if (a.clipboard_text != b.clipboard_text || a.clipboard_document != b.clipboard_document)
    return std::string("the clipboard changed");
  return std::nullopt;
}

// ---- what invariant 4 looks for in a document ----

// How far from zero each member's declared range reaches (an attribute's,
// or a stored record's), by the member's key, the widest where several
// declare it: a number of such a member is held by its declaration, as
// document_range_faults checks, to however far past a page it reaches (a
// nested style's count, an endnote's first number).
double declared_reach(std::string_view key) {
  static const std::map<std::string, double, std::less<>> reach = [] {
    std::map<std::string, double, std::less<>> out;
    const auto add = [&](std::string_view leaf, double minimum, double maximum) {
      if (leaf.ends_with("[]")) leaf.remove_suffix(2);
      double& far = out[std::string(leaf)];
      far = std::max({far, std::abs(minimum), std::abs(maximum)});
    };
    for (std::span<const doc::AttrRange> ranges : {std::span<const doc::AttrRange>(doc::kCharAttrRanges),
                                                   std::span<const doc::AttrRange>(doc::kParaAttrRanges)})
      for (const doc::AttrRange& r : ranges)
        if (!r.chars) add(r.member.empty() ? r.key : r.member, r.minimum, r.maximum);
    for (const doc::RecordRanges* record : doc::stored_record_ranges())
      for (const doc::FieldRange& f : record->fields)
        add(f.key.substr(f.key.rfind('.') == std::string_view::npos ? 0 : f.key.rfind('.') + 1), f.minimum,
            f.maximum);
    return out;
  }();
  const auto it = reach.find(key);
  return it == reach.end() ? 0 : it->second;
}

// Keys whose numbers are ids, counters, times or sizes in bytes or pixels,
// not lengths: they may be large.
bool counts_not_lengths(std::string_view key) {
  static const std::set<std::string_view> keys = {
      "id",       "ids",      "nextId",        "rev",          "created",  "modified",      "story",
      "stories",  "frames",   "items",         "asset",        "assets",   "parent",        "basedOn",
      "layer",    "pixels",   "uid",           "frame",        "item",     "anchor",        "table",
      "record",   "seed",     "page",          "pages",        "note",     "notes",         "group",
      "source",   "target",   "bytes",         "size",         "index",    "start",         "end",
      "offset",   "from",     "to",            "cell",         "row",      "col",           "length",
      "len",      "at",       "version",       "endnoteStory", "primaryStory", "hyperlink", "destination",
      "bookmark", "sourceId", "destinationId", "mtime",        "hash"};
  if (keys.contains(key)) return true;
  return key.ends_with("Id") || key.ends_with("Ids") || key.ends_with("Story") || key.ends_with("Offset");
}

// Lengths that have no sense below zero: page margins, bleed and slug,
// frame and cell insets, corner sizes.
bool never_negative(std::string_view path) {
  for (std::string_view place : {".margins.", ".bleed[", ".slug[", ".inset[", ".insets[", ".insets.", ".inset."})
    if (path.find(place) != std::string_view::npos) return true;
  return path.find(".corners[") != std::string_view::npos && path.ends_with(".size");
}

// The declared range of a number an item's record holds that is not a
// length (a stroke's tints, an effect's opacities), by the number's path;
// none for any other number.
const doc::FieldRange* item_factor_at(std::string_view path) {
  for (const doc::FieldRange& f : doc::item_factor_ranges())
    if (path.ends_with(f.key) && path.size() > f.key.size() && path[path.size() - f.key.size() - 1] == '.')
      return &f;
  return nullptr;
}

// Numbers past any page (or no one's meaning: subnormal), by their path in
// the document's value tree; each with its value.
void far_numbers(const json::Value& v, std::string& path, std::string_view key, int depth,
                 std::set<std::pair<std::string, std::string>>& out) {
  if (depth > 64) return;
  if (v.is_number()) {
    const double n = v.get_f64().value_or(0);
    const double a = std::abs(n);
    const bool subnormal = std::fpclassify(n) == FP_SUBNORMAL;
    // A place on a spread may lie as far as the widest spread reaches; every
    // other length within the largest page.
    const bool place = key == "p" || key == "in" || key == "out" || key == "xf" || key == "position";
    // A flex container's paddings, gaps and sizes are held to 0..100000 as
    // flex.set reads them.
    const bool flex = path.find(".flex.") != std::string::npos;
    const double bound = flex    ? 100000
                         : place ? engine::kMaxPageSide * engine::kMaxSpreadPages
                                 : engine::kMaxPageSide;
    const doc::FieldRange* factor = item_factor_at(path);
    // An index reference's range over the next paragraphs holds their count.
    const bool count = counts_not_lengths(key) || declared_reach(key) > bound || (key == "value" && path.ends_with(".range.value") &&
                                                   path.find(".indexRefs[") != std::string::npos);
    const bool far = !std::isfinite(n) || (factor ? n < factor->minimum || n > factor->maximum : !count && a > bound);
    if (subnormal || far || (n < 0 && never_negative(path))) out.emplace(path, json::to_compact(v).value_or("?"));
    return;
  }
  const std::size_t keep = path.size();
  if (const json::Array* a = v.as_array()) {
    for (std::size_t i = 0; i < a->size(); ++i) {
      path += fmt::format("[{}]", i);
      far_numbers((*a)[i], path, key, depth + 1, out);
      path.resize(keep);
    }
  } else if (const json::Object* o = v.as_object()) {
    for (const json::Member& m : *o) {
      path += "." + m.key;
      far_numbers(m.value, path, m.key, depth + 1, out);
      path.resize(keep);
    }
  }
}

std::set<std::pair<std::string, std::string>> far_numbers_of(const doc::Document& d) {
  std::set<std::pair<std::string, std::string>> out;
  const json::Value tree = json::to_value(d);
  std::string path;
  far_numbers(tree, path, "", 0, out);
  return out;
}

// The names that must be found again, each with what names it: empty ones
// and ones holding a NUL are what invariant 4 looks for.
std::vector<std::pair<std::string, std::string>> found_names(const doc::Document& d) {
  std::vector<std::pair<std::string, std::string>> out;
  auto add = [&](std::string_view kind, const std::string& name) { out.emplace_back(std::string(kind), name); };
  for (const auto& s : d.styles->paragraph) add("paragraph style", s.name);
  for (const auto& s : d.styles->character) add("character style", s.name);
  for (const auto& s : d.styles->object) add("object style", s.name);
  for (const auto& s : d.styles->cell) add("cell style", s.name);
  for (const auto& s : d.styles->table) add("table style", s.name);
  for (const auto& s : d.swatches) add("swatch", s.name);
  for (const auto& g : d.color_groups) add("colour group", g.name);
  for (const auto& l : d.layers) add("layer", l.name);
  for (const auto& p : d.parents)
    if (p->parent) add("parent page prefix", p->parent->prefix);
  for (const auto& a : d.articles) add("article", a.name);
  for (const auto& c : d.conditions) add("condition", c.name);
  for (const auto& l : d.settings.lists) add("list", l.name);
  for (const auto& s : d.stroke_styles) add("stroke style", s.name);
  return out;
}

// A name that could not be typed or shown again (as the commands' own
// check of a name says), or a second object of a kind under one name.
std::optional<std::string> bad_name(const std::vector<std::pair<std::string, std::string>>& names,
                                    const std::vector<std::pair<std::string, std::string>>& before) {
  auto count = [](const std::vector<std::pair<std::string, std::string>>& list, const auto& n) {
    return std::count(list.begin(), list.end(), n);
  };
  for (const auto& n : names) {
    if (count(before, n) > 0 && count(names, n) <= count(before, n)) continue;
    if (std::optional<std::string> fault = engine::found_name_fault(n.second))
      return fmt::format("a {} was stored whose name {}", n.first, *fault);
    // Articles may share a name: article.options renames one to a name in
    // use, and the article commands then take the first of that name.
    if (count(names, n) > 1 && n.first != "article")
      return fmt::format("two of the {}s are named `{}`", n.first, n.second);
  }
  return std::nullopt;
}

// The names and markers of a document that name what it holds no longer:
// a style based on, or followed by, a style of its kind the document lacks
// (a delete or a rename that left it behind), and a text variable's marker
// past the document's variables (a definition deleted, or text brought from
// a document that defines more), in a story, a note or a cell.
std::set<std::string> unresolved_references(const doc::Document& d) {
  std::set<std::string> out;
  const auto styles_of = [](const auto& list) {
    std::set<std::string_view> names;
    for (const auto& s : list) names.insert(s.name);
    return names;
  };
  const auto bases = [&](std::string_view kind, const auto& list) {
    const std::set<std::string_view> names = styles_of(list);
    for (const auto& s : list)
      if (s.based_on && !s.based_on->empty() && !names.contains(*s.based_on))
        out.insert(fmt::format("{} style `{}` is based on `{}`, which the document lacks", kind, s.name, *s.based_on));
  };
  bases("paragraph", d.styles->paragraph);
  bases("character", d.styles->character);
  bases("object", d.styles->object);
  bases("cell", d.styles->cell);
  bases("table", d.styles->table);
  const std::set<std::string_view> paragraph_styles = styles_of(d.styles->paragraph);
  for (const doc::ParagraphStyle& s : d.styles->paragraph)
    if (s.next_style && !s.next_style->empty() && !paragraph_styles.contains(*s.next_style))
      out.insert(fmt::format("paragraph style `{}` is followed by `{}`, which the document lacks", s.name, *s.next_style));
  const std::size_t variables = d.text_variables.size();
  const std::function<void(const doc::Story&, std::string_view, int)> markers = [&](const doc::Story& story,
                                                                                    std::string_view where, int depth) {
    if (depth > 16) return;
    const std::string text = story.text;
    for (std::size_t at = 0; at < text.size();) {
      const char32_t c = utf8::decode(text, at);
      if (c >= doc::kFirstTextVariableMarker && c <= doc::kLastTextVariableMarker &&
          c - doc::kFirstTextVariableMarker >= variables)
        out.insert(fmt::format("{} holds the marker of text variable {}, past the {} the document defines", where,
                               static_cast<std::uint32_t>(c - doc::kFirstTextVariableMarker), variables));
    }
    for (const auto& note : story.extras->notes) markers(note->text, fmt::format("{}, a footnote,", where), depth + 1);
    for (const auto& note : story.extras->endnotes) markers(note->text, fmt::format("{}, an endnote,", where), depth + 1);
    for (const auto& [id, table] : story.extras->tables)
      for (const doc::Cell& cell : table->cells) markers(cell.text, fmt::format("{}, table {},", where, id), depth + 1);
  };
  for (const auto& [id, story] : d.stories) markers(*story, fmt::format("story {}", id.value), 0);
  return out;
}

// An id list that names an id twice.
std::optional<std::string> repeated_ids(const doc::Document& d) {
  for (const doc::Article& a : d.articles) {
    std::unordered_set<std::uint64_t> seen;
    for (ItemId id : a.items)
      if (!seen.insert(id.value).second) return fmt::format("article `{}` lists object {} twice", a.name, id.value);
  }
  for (const auto& [id, story] : d.stories) {
    std::unordered_set<std::uint64_t> seen;
    for (std::uint64_t f : story->frames)
      if (!seen.insert(f).second) return fmt::format("story {} threads frame {} twice", id.value, f);
  }
  return std::nullopt;
}

}  // namespace

// ---- the harness ----

struct Harness::Impl {
  Options options;
  Counts counts;
  std::vector<const CommandDescriptor*> rows;
  std::vector<std::pair<std::string, std::string>> fixture;

  // The fixture's engine, built once; each sequence starts from a copy of
  // what it holds.
  Engine built = make_engine();
  std::vector<std::string> fixture_script;
  std::optional<std::string> fixture_fault;
  std::vector<json::Value> fixture_results;

  // Parameters each row took (or came nearest to taking), learned from its
  // description and its refusals the first time it is drawn.
  std::map<std::string, json::Value, std::less<>> learned;
  // The rows whose learned parameters they take.
  std::set<std::string, std::less<>> takes;

  // The sequence so far, as script lines.
  std::vector<std::string> lines;

  const json::Value* learn(const CommandDescriptor& row) {
    if (auto it = learned.find(row.id); it != learned.end()) return &it->second;
    // Its own choices, so that what a row learns does not hang on when.
    SeededChoices choices(std::hash<std::string_view>{}(row.id));
    json::Value params = drawn_parameters(choices, options.scratch, row, built);
    if (take(choices, row, params, 48)) {
      ++counts.learned;
      takes.insert(std::string(row.id));
    }
    return &learned.emplace(std::string(row.id), std::move(params)).first->second;
  }

  // Mends `params` from the row's refusals, each on a fresh engine made
  // ready as a sequence would (after `setup`), until the row takes them
  // (true) or a refusal says nothing to mend; `refusal` keeps the last.
  bool take(Choices& choices, const CommandDescriptor& row, json::Value& params, int attempts,
            const std::vector<Step>& setup = {}, std::string* refusal = nullptr) {
    keep_inside(row.id, params);
    for (int attempt = 0; attempt < attempts; ++attempt) {
      Engine e = fresh();
      // A setup step may be refused on a drawn document: the row's own call is what is checked.
      for (const Step& s : setup) (void)engine::execute_command(e, s.command, s.params);
      // So may a preparation: the row's call is checked on whatever state it left.
      for (int n = 0; n < 2; ++n)
        if (std::optional<Step> ready = step_preparation(choices, row, e))
          (void)engine::execute_command(e, ready->command, ready->params);
      const engine::CommandResult r = engine::execute_command(e, row.id, params);
      if (r) return true;
      if (refusal) *refusal = r.error().display();
      if (!mend_parameters(choices, e, row.id, params, r.error().display())) return false;
      keep_inside(row.id, params);
    }
    return false;
  }

  // What the sweep runs before a row whose required keys alone the fixture
  // refuses, as sweep_setup found it (none for the others).
  std::map<std::string, std::vector<Step>, std::less<>> setups;

  // The row's edge steps: those of its learned call, then, in a call it
  // takes, those of each optional key the description lists (and of each
  // optional member of a record it describes) that the call lacks, added
  // alone. The learned call holds every key the description lists, and
  // when all of them together are refused (a `range` beside `records`)
  // none of its edges is ever read: the keys are then tried one by one
  // beside the required ones.
  std::vector<Step> sweep_steps(Choices& choices, const CommandDescriptor& row) {
    const json::Value& learned_call = *learn(row);
    std::vector<Step> out = edge_steps(row, learned_call);
    std::vector<Step> declared = declared_edge_steps(row, learned_call, counts.declared_lengths);
    counts.declared_edges += declared.size();
    out.insert(out.end(), std::make_move_iterator(declared.begin()), std::make_move_iterator(declared.end()));
    const std::vector<engine::DescribedParameter> described = engine::described_parameters(row.params);
    json::Value base = learned_call;
    if (!takes.contains(row.id)) {
      if (!base.is_object()) return out;
      for (const engine::DescribedParameter& p : described)
        if (p.optional) base.as_object()->erase(p.key);
      const json::Value required_only = base;
      std::string refusal;
      if (!take(choices, row, base, 24, {}, &refusal)) {
        // Once more after what the refusal says the fixture lacks: from the
        // call as the refusal saw it, else from the required keys as drawn.
        std::optional<std::vector<Step>> setup;
        for (const json::Value& from : {json::Value(base), required_only}) {
          base = from;
          setup = sweep_setup(options.scratch, fresh(), refusal, base);
          if (setup && take(choices, row, base, 24, *setup)) break;
          setup.reset();
        }
        if (!setup) return out;
        setups[std::string(row.id)] = std::move(*setup);
        ++counts.set_up;
      }
      std::vector<Step> required = edge_steps(row, base);
      out.insert(out.end(), std::make_move_iterator(required.begin()), std::make_move_iterator(required.end()));
    }
    auto edge_alone = [&](const std::string& path, json::Value value) {
      json::Value wider = base;
      json::Value* at = member_at(wider, path, true);
      if (!at) return;
      *at = std::move(value);
      // Mending may take the key out again: then it is not edged.
      if (!take(choices, row, wider, 12, setup_of(row)) || !member_at(wider, path, false)) return;
      ++counts.optional_keys;
      std::vector<Step> edged = edge_steps(row, wider, path);
      out.insert(out.end(), std::make_move_iterator(edged.begin()), std::make_move_iterator(edged.end()));
    };
    for (const engine::DescribedParameter& p : described) {
      const json::Object* given = base.as_object();
      if (!given) break;
      if (const json::Value* record = given->find(p.key)) {
        // A record the call holds: its optional members it lacks.
        if (!record->is_object() || !p.type_text.starts_with("{")) continue;
        for (const engine::DescribedParameter& m : engine::described_parameters(p.type_text))
          if (m.optional && !record->as_object()->find(m.key))
            edge_alone(p.key + "." + m.key, drawn_value(choices, options.scratch, row, built, m));
        continue;
      }
      if (!p.optional) continue;
      const json::Object* was = learned_call.as_object();
      const json::Value* learned_value = was ? was->find(p.key) : nullptr;
      edge_alone(p.key, learned_value ? *learned_value : drawn_value(choices, options.scratch, row, built, p));
    }
    return out;
  }

  // Every number the row declares (every member of its records too), in the
  // learned call: at each of its bounds and just past each; and every text
  // of a declared length, at its shortest and longest and a character past
  // each (`lengths` counts those).
  static std::vector<Step> declared_edge_steps(const CommandDescriptor& row, const json::Value& call,
                                               std::size_t& lengths) {
    std::vector<Step> out;
    if (!row.declared) return out;
    const auto add = [&](const engine::DeclaredBound& bound, const std::vector<json::Value>& edges) {
      for (const json::Value& edge : edges) {
        json::Value params = call.is_object() ? call : json::Value::empty_object();
        if (!set_at_declared_path(params, bound.path, edge)) continue;
        out.push_back(Step{std::string(row.id), std::move(params)});
      }
    };
    for (const engine::DeclaredBound& bound : engine::declared_numbers(*row.declared))
      add(bound, declared_edges(*bound.decl));
    const std::size_t numbers = out.size();
    for (const engine::DeclaredBound& bound : engine::declared_texts(*row.declared))
      add(bound, declared_length_edges(bound.decl->length));
    lengths += out.size() - numbers;
    return out;
  }

  // Texts of a declared length's bounds and a character past each, of a
  // letter that takes two bytes (the length is counted in characters).
  static std::vector<json::Value> declared_length_edges(const engine::TextLength& length) {
    const auto text = [](std::size_t chars) {
      std::string out = "H";
      for (std::size_t i = 1; i < chars; ++i) out += "\u00e9";
      return json::Value(chars == 0 ? std::string() : out);
    };
    std::vector<json::Value> out;
    if (length.minimum > 0) {
      out.push_back(text(length.minimum));
      out.push_back(text(length.minimum - 1));
    }
    out.push_back(text(length.maximum));
    out.push_back(text(std::size_t{length.maximum} + 1));
    return out;
  }

  // A whole number's bounds and the whole numbers past them; a real
  // number's bounds and the nearest numbers outside.
  static std::vector<json::Value> declared_edges(const engine::ParamDecl& d) {
    std::vector<json::Value> out;
    const bool whole = d.type == engine::DeclaredType::kInteger || d.element == engine::DeclaredType::kInteger;
    auto number = [&](double n) {
      if (whole && n >= 0 && n < 1.8e19) return json::Value(static_cast<std::uint64_t>(n));
      if (whole && n < 0 && n > -9.2e18) return json::Value(static_cast<std::int64_t>(n));
      return json::Value(n);
    };
    if (std::isfinite(d.minimum)) {
      out.push_back(number(d.minimum));
      out.push_back(number(whole ? d.minimum - 1 : std::nextafter(d.minimum, -engine::kUnbounded)));
    }
    if (std::isfinite(d.maximum)) {
      out.push_back(number(d.maximum));
      out.push_back(number(whole ? d.maximum + 1 : std::nextafter(d.maximum, engine::kUnbounded)));
    }
    return out;
  }

  // Sets the member a declared path names ("attrs.wordSpaceMin",
  // "tabs[].position", "pattern[]"), making the records and the one-element
  // lists on the way.
  static bool set_at_declared_path(json::Value& root, std::string_view path, json::Value value) {
    json::Value* v = &root;
    while (true) {
      const std::size_t dot = path.find('.');
      std::string_view head = path.substr(0, dot);
      const bool list = head.ends_with("[]");
      if (list) head.remove_suffix(2);
      json::Object* o = v->as_object();
      if (!o) return false;
      json::Value* next = o->find(std::string(head));
      if (!next) {
        o->set(std::string(head), json::Value());
        next = o->find(std::string(head));
      }
      if (list) {
        if (!next->is_array() || next->as_array()->empty())
          *next = json::Value::array({dot == std::string_view::npos ? json::Value() : json::Value::empty_object()});
        next = &(*next->as_array())[0];
      }
      if (dot == std::string_view::npos) {
        *next = std::move(value);
        return true;
      }
      if (!next->is_object()) *next = json::Value::empty_object();
      v = next;
      path.remove_prefix(dot + 1);
    }
  }

  const std::vector<Step>& setup_of(const CommandDescriptor& row) const {
    static const std::vector<Step> none;
    const auto it = setups.find(row.id);
    return it == setups.end() ? none : it->second;
  }

  // The member at a dotted path of records, made (null) where missing when
  // `make` is set; none when the path leads through something that is not
  // a record.
  static json::Value* member_at(json::Value& root, std::string_view path, bool make) {
    json::Value* v = &root;
    while (v) {
      const std::size_t dot = path.find('.');
      json::Object* o = v->as_object();
      if (!o) return nullptr;
      const std::string key(path.substr(0, dot));
      json::Value* next = o->find(key);
      if (!next && !make) return nullptr;
      v = next ? next : &o->set(key, json::Value());
      if (dot == std::string_view::npos) return v;
      path.remove_prefix(dot + 1);
    }
    return nullptr;
  }

  // The scratch folder as a sequence starts: the files the steps read, and
  // nothing an earlier sequence wrote. The steps run in it too, so a path a
  // step gives as a bare name ("x", a book, a folder to copy links into) is
  // written there and never into the folder the tests run from.
  void reset_scratch() const {
    std::error_code ignored;
    std::filesystem::current_path(home, ignored);
    std::filesystem::remove_all(options.scratch);
    std::filesystem::create_directories(options.scratch);
    write_scratch_files(options.scratch);
    std::filesystem::current_path(options.scratch, ignored);
  }

  // Where the process ran from before the harness, given back when it goes.
  std::filesystem::path home = std::filesystem::current_path();

  ~Impl() {
    std::error_code ignored;
    std::filesystem::current_path(home, ignored);
  }

  explicit Impl(Options o) : options(std::move(o)) {
    reset_scratch();
    for (const CommandDescriptor& row : get_command_table().rows()) rows.push_back(&row);
    counts.commands = rows.size();
    fixture = fixture_lines();
    for (const auto& [id, text] : fixture) {
      auto params = json::parse(text);
      auto r = params ? run_line(built, fixture_results, id, *params)
                      : engine::CommandResult(fail(engine::CommandError::message("unreadable fixture line")));
      if (!r && !fixture_fault) fixture_fault = "`" + id + "`: " + r.error().display();
    }
    fixture_script = std::move(lines);
    fixture_script.insert(fixture_script.begin(), "# the fixture");
    fixture_script.push_back("# the steps");
    lines.clear();
  }

  // A new engine holding what the fixture's does.
  Engine fresh() const {
    Engine e = make_engine();
    e.slots = built.slots;
    e.active = built.active;
    e.conveyor = built.conveyor;
    e.clipboard_text = built.clipboard_text;
    e.clipboard_document = built.clipboard_document;
    e.new_document_count = built.new_document_count;
    return e;
  }

  std::string script(const Failure& f) const {
    std::string out = fmt::format(
        "# invariant {}: `{}`: {}\n"
        "# run: quirewright-cli script FILE --keep-going (files the steps read are in {})\n",
        invariant_name(f.invariant), f.command, f.what, options.scratch.string());
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }

  Failure failure(Invariant invariant, std::string command, std::string what) {
    ++counts.failures[static_cast<std::size_t>(invariant)];
    Failure f{invariant, std::move(command), std::move(what), {}};
    f.script = script(f);
    return f;
  }

  // Runs one step and records it; references to earlier results resolve.
  engine::CommandResult run_line(Engine& engine, std::vector<json::Value>& results, const std::string& id,
                                 const json::Value& params) {
    lines.push_back(id + " " + json::to_compact(params).value_or("{}"));
    if (options.trace) {
      std::fprintf(stderr, "step: %s\n", lines.back().c_str());
      std::fflush(stderr);
    }
    auto resolved = engine::resolve_script_references(params, results);
    engine::CommandResult r = resolved ? engine::execute_command(engine, id, *resolved)
                                       : engine::CommandResult(fail(engine::CommandError::message(resolved.error())));
    results.push_back(r ? *r : json::Value::object({{"error", r.error().display()}}));
    return r;
  }

  // Invariant 1 on the active document: saved, opened again, the same;
  // exported. None when it holds.
  std::optional<std::string> check_saves_and_opens(const doc::Document& d) {
    ++counts.checked;
    auto saved = package::save_document_package(d);
    if (!saved) return "the document does not save: " + package::fmt_package_error(saved.error());
    auto opened = package::load_document_package_report(*saved);
    if (!opened) return "the saved document does not open: " + package::fmt_package_error(opened.error());
    // What reopens is what was saved: the reader found nothing to bring
    // back into range (the geometry of every item among it).
    if (!opened->warnings.empty()) return "opened again, the saved document says: " + opened->warnings.front();
    doc::Document pruned = d;
    doc::prune_unused_assets(pruned);
    const std::string a = content_text(pruned), b = content_text(opened->document);
    if (a != b) return "opened again, the saved document differs: " + first_difference(a, b);
    if (!options.exports) return std::nullopt;
    Engine check = make_engine();
    engine::add_document_slot(check, engine::make_document_slot(d, std::nullopt));
    const std::size_t pages = doc::total_pages(d);
    const std::string pdf = (options.scratch / "check.pdf").string();
    json::Value pdf_params = json::Value::object({{"path", pdf}});
    if (pages > 3) pdf_params.as_object()->set("pages", "1-2," + std::to_string(pages));
    if (auto r = engine::execute_command(check, "file.exportPdf", pdf_params); !r)
      return "the document does not export to PDF: " + r.error().display();
    const std::string idml = (options.scratch / "check.idml").string();
    if (auto r = engine::execute_command(check, "file.exportIdml", json::Value::object({{"path", idml}})); !r)
      return "the document does not export to IDML: " + r.error().display();
    std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
    for (std::size_t page : {std::size_t{0}, pages > 0 ? pages - 1 : 0}) {
      if (page >= pages) break;
      if (!render::render_page_to_pixmap(*renderer, d, render::uncached_story_composer(), page, true, 0.25, {}))
        return fmt::format("page {} does not render to a picture", page);
    }
    std::error_code ignored;
    std::filesystem::remove(pdf, ignored);
    std::filesystem::remove(idml, ignored);
    return std::nullopt;
  }

  // One sequence from the fixture: the steps `next` gives (none: the
  // sequence ends), each checked; the first failure ends it. `next` may
  // give a failure of its own for a step it cannot make.
  using NextStep = std::function<std::optional<Step>(Engine&, std::optional<Failure>&)>;
  std::optional<Failure> run_steps(const NextStep& next) {
    ++counts.sequences;
    // What an earlier sequence saved there (over fixture.quirewright, say)
    // would make a failure hang on the sequences before it, so that it did
    // not come again alone.
    reset_scratch();
    lines = fixture_script;
    if (fixture_fault) return failure(Invariant::kRefusalChangesNothing, "fixture", "a fixture step failed: " + *fixture_fault);
    Engine engine = fresh();
    std::vector<json::Value> results = fixture_results;
    const DocumentSlot* first = engine::active_slot(engine);
    engine::DocumentRef checked = first ? first->document : nullptr;
    std::optional<Failure> unmade;
    while (std::optional<Step> step = next(engine, unmade)) {
      ++counts.steps;
      if (std::optional<Failure> f = run_step(engine, results, *step, checked)) return f;
    }
    return unmade;
  }

  std::optional<Failure> run_sequence(Choices& choices) {
    Steps steps(choices, options.scratch, rows, [this](const CommandDescriptor& row) { return learn(row); });
    std::size_t n = 0;
    return run_steps([&](Engine& engine, std::optional<Failure>&) -> std::optional<Step> {
      if (n++ >= options.steps || choices.exhausted()) return std::nullopt;
      return steps.next(engine);
    });
  }

  std::optional<Failure> run_script(std::span<const std::string_view> script) {
    std::size_t at = 0;
    return run_steps([&](Engine&, std::optional<Failure>& unmade) -> std::optional<Step> {
      if (at >= script.size()) return std::nullopt;
      const std::string_view line = script[at++];
      const std::size_t space = line.find(' ');
      Step step{std::string(line.substr(0, space)), json::Value::empty_object()};
      if (space == std::string_view::npos) return step;
      auto params = json::parse(line.substr(space + 1));
      if (!params) {
        unmade = failure(Invariant::kRefusalChangesNothing, step.command, "the step's parameters do not read");
        return std::nullopt;
      }
      step.params = std::move(*params);
      return step;
    });
  }

  std::vector<Failure> sweep_edges();
  std::vector<Failure> check_declared_ranges(std::size_t& checked);
  std::vector<Failure> check_names_repeats_and_records(Harness::Drawn& drawn);
  std::vector<Failure> check_members_take_what_describe_lists(std::size_t& probes);
  std::vector<Failure> check_growers_at_bounds(bool tables, std::size_t& growers);

  // What `after` stores that `before` (nothing: an empty document) did not
  // and invariant 4 forbids.
  static std::optional<std::string> stored_out_of_range(const doc::Document& after, const doc::Document* before) {
    const auto far_after = far_numbers_of(after);
    const auto far_before = before ? far_numbers_of(*before) : decltype(far_after){};
    for (const auto& far : far_after)
      if (!far_before.contains(far)) return fmt::format("{} was stored at {}", far.second, far.first);
    if (std::optional<std::string> name =
            bad_name(found_names(after), before ? found_names(*before) : decltype(found_names(after)){}))
      return name;
    // What the records declare of their numbers' ranges.
    const auto faults_after = doc::document_range_faults(after);
    const auto faults_before = before ? doc::document_range_faults(*before) : decltype(faults_after){};
    for (const std::string& fault : faults_after)
      if (!faults_before.contains(fault)) return fault + " was stored";
    if (!before || !repeated_ids(*before))
      if (std::optional<std::string> twice = repeated_ids(after)) return twice;
    const auto unresolved_after = unresolved_references(after);
    const auto unresolved_before = before ? unresolved_references(*before) : decltype(unresolved_after){};
    for (const std::string& name : unresolved_after)
      if (!unresolved_before.contains(name)) return name;
    // The ranges kept beside a story's text stay within it, on characters.
    const auto ranges_before = before ? doc::text_range_faults(*before) : std::set<std::string>{};
    for (const std::string& fault : doc::text_range_faults(after))
      if (!ranges_before.contains(fault)) return fault + " was stored";
    return std::nullopt;
  }

  // What a step may take for each page of its document: one page drawn at
  // 144 ppi and encoded, on a busy machine (a fixed-layout EPUB of 9,999
  // pages takes some 0.05 s a page on a loaded one).
  static constexpr double kPageSeconds = 0.1;

  // The open documents a step changed besides the active one (a chapter a
  // book command saved into, the one left behind when another became
  // active, one opened or made behind it): each held to what it stores and
  // saved and opened again, as the active one is.
  std::optional<Failure> other_documents(const Engine& engine, const StateShot& before, const std::string& command) {
    for (std::size_t i = 0; i < engine.slots.size(); ++i) {
      const DocumentSlot& now = engine.slots[i];
      if ((engine.active && i == *engine.active) || !now.document) continue;
      const auto was = std::ranges::find(before.slots, now.uid, &StateShot::Slot::uid);
      const doc::Document* old = was == before.slots.end() ? nullptr : was->document.get();
      if (old == now.document.get() || (old && content_text(*old) == content_text(*now.document))) {
        // 3. Behind the active one too, a step that changed nothing of a
        // document adds no undo step to it and does not mark it modified.
        if (was != before.slots.end() && (now.undo_list.size() > was->undo || (now.modified() && !was->modified)))
          return failure(Invariant::kAnswerShowsChange, command,
                         fmt::format("open document {} (not the active one) holds what it held, yet an undo step or "
                                     "the modified flag was added",
                                     i));
        continue;
      }
      const std::string which = fmt::format("open document {} (not the active one): ", i);
      if (std::optional<std::string> stored = stored_out_of_range(*now.document, old))
        return failure(Invariant::kStoredValuesInRange, command, which + *stored);
      if (std::optional<std::string> broken = check_saves_and_opens(*now.document))
        return failure(Invariant::kSavesAndOpens, command, which + *broken);
    }
    return std::nullopt;
  }

  // A drawn call run as a step of a sequence, held to every invariant after
  // it as a sequence's step is (a failure is added to `found`); its result.
  engine::CommandResult checked_call(Engine& engine, std::vector<json::Value>& results, std::string_view command,
                                     const json::Value& params, std::vector<Failure>& found) {
    const DocumentSlot* slot = engine::active_slot(engine);
    engine::DocumentRef checked = slot ? slot->document : nullptr;
    engine::CommandResult r = fail(engine::CommandError::message("not run"));
    if (std::optional<Failure> f = run_step(engine, results, {std::string(command), params}, checked, &r))
      found.push_back(std::move(*f));
    return r;
  }

  std::optional<Failure> run_step(Engine& engine, std::vector<json::Value>& results, const Step& step,
                                  engine::DocumentRef& checked, engine::CommandResult* result = nullptr) {
    const StateShot before = shoot(engine);
    const DocumentSlot* slot = engine::active_slot(engine);
    engine::DocumentRef doc_before = slot ? slot->document : nullptr;
    // Text being composed is provisional: the document without it is the
    // one a step that ends the composition changes (a paste of the same
    // text in its place adds it for good).
    const engine::DocumentRef committed =
        slot && slot->interaction && engine.pending_composition && engine.pending_composition->uid == slot->uid
            ? slot->interaction->document
            : nullptr;
    const std::string params_text = json::to_compact(step.params).value_or("{}");
    std::uint64_t input = params_text.size();
    std::optional<package::Bytes> saved_before;
    if (doc_before)
      if (auto bytes = package::save_document_package(*doc_before)) {
        input += bytes->size();
        saved_before = std::move(*bytes);
      }

    const auto start = std::chrono::steady_clock::now();
    engine::CommandResult r = fail(engine::CommandError::message("not run"));
    const std::uint64_t grown =
        resident_peak_growth([&] { r = run_line(engine, results, step.command, step.params); }).value_or(0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result) *result = r;

    // 5. Bounded in time and memory. An export that draws every page as a
    // picture (a fixed-layout EPUB) does a page's work for each, however
    // few bytes an empty page saves in.
    const std::size_t pages = doc_before ? doc::total_pages(*doc_before) : 0;
    const double time_bound =
        options.step_seconds + static_cast<double>(input) * 1e-5 + static_cast<double>(pages) * kPageSeconds;
    if (seconds > time_bound)
      return failure(Invariant::kBoundedStep, step.command,
                     fmt::format("the step took {:.1f} s, more than {:.1f} s for {} bytes of input and {} pages",
                                 seconds, time_bound, input, pages));
    const std::uint64_t memory_bound = options.step_bytes + 64 * input;
    if (grown > memory_bound)
      return failure(Invariant::kBoundedStep, step.command,
                     fmt::format("the step grew the process by {} MB, more than {} MB for {} bytes of input",
                                 grown >> 20, memory_bound >> 20, input));

    const StateShot after = shoot(engine);
    // A document record the step left in place holds what it held: what
    // the document was before the step (the fixture's, an undo step's) is
    // shared, and an edit copies it first.
    if (const DocumentSlot* now = engine::active_slot(engine);
        saved_before && now && now->document.get() == doc_before.get() && before.active &&
        now->uid == before.slots[*before.active].uid) {
      auto again = package::save_document_package(*now->document);
      if (!again || *again != *saved_before)
        return failure(r ? Invariant::kAnswerShowsChange : Invariant::kRefusalChangesNothing, step.command,
                       fmt::format("{}the document saves otherwise than before the step, its record changed in place "
                                   "where an edit makes a copy of its own",
                                   r ? "" : "refused (\"" + r.error().display() + "\"), yet "));
    }
    if (!r) {
      ++counts.refused;
      // 2. A refusal changes nothing.
      if (std::optional<std::string> changed = shot_difference(before, after))
        return failure(Invariant::kRefusalChangesNothing, step.command,
                       fmt::format("refused (\"{}\") yet {}", r.error().display(), *changed));
      return std::nullopt;
    }

    slot = engine::active_slot(engine);
    const bool same_slot = slot && doc_before && before.active && *before.active < before.slots.size() &&
                           slot->uid == before.slots[*before.active].uid;
    if (!same_slot) {
      // Another document (made, opened, or the one left when this closed):
      // held to what it stores, from nothing.
      checked = slot ? slot->document : nullptr;
      if (!slot || !checked || (doc_before && checked.get() == doc_before.get()))
        return other_documents(engine, before, step.command);
      if (std::optional<std::string> stored = stored_out_of_range(*checked, nullptr))
        return failure(Invariant::kStoredValuesInRange, step.command, *stored);
      if (std::optional<std::string> broken = check_saves_and_opens(*checked))
        return failure(Invariant::kSavesAndOpens, step.command, *broken);
      return other_documents(engine, before, step.command);
    }
    if (committed && !engine.pending_composition) doc_before = committed;
    const engine::DocumentRef doc_after = slot->document;
    const bool changed_record = doc_after.get() != doc_before.get();
    const std::string content_before = changed_record ? content_text(*doc_before) : std::string();
    const std::string content_after = changed_record ? content_text(*doc_after) : std::string();
    const bool changed = changed_record && content_before != content_after;

    // 3. What the answer names, the documents show.
    const StateShot::Slot& was = before.slots[*before.active];
    if (!changed && (slot->undo_list.size() > was.undo || (slot->modified() && !was.modified)))
      return failure(Invariant::kAnswerShowsChange, step.command,
                     "the document holds what it held, yet an undo step or the modified flag was added");
    // Nor does it take the steps to redo away.
    if (!changed && slot->redo_list.size() < was.redo && slot->undo_list.size() == was.undo)
      return failure(Invariant::kAnswerShowsChange, step.command,
                     fmt::format("the document holds what it held, yet the steps to redo went from {} to {}", was.redo,
                                 slot->redo_list.size()));
    if (std::optional<std::string> lie = answer_mismatch(step, *r, *doc_before, *doc_after, changed))
      return failure(Invariant::kAnswerShowsChange, step.command, *lie);

    if (!changed) return other_documents(engine, before, step.command);
    // 4. Nothing stored out of range; names found again; id lists as sets.
    if (std::optional<std::string> stored = stored_out_of_range(*doc_after, doc_before.get()))
      return failure(Invariant::kStoredValuesInRange, step.command, *stored);
    // A rule between values that the state the step left breaks, and the
    // state before did not, is said, whichever command made it.
    ++counts.state_rules;
    for (const std::string& breach : engine::new_rule_breaches(*doc_before, *doc_after))
      if (!engine::breach_said(*r, breach))
        return failure(Invariant::kStoredValuesInRange, step.command, breach + ", and the answer does not say so");

    // 1. What saves, opens.
    if (doc_after.get() != checked.get()) {
      checked = doc_after;
      if (std::optional<std::string> broken = check_saves_and_opens(*doc_after))
        return failure(Invariant::kSavesAndOpens, step.command, *broken);
    }
    return other_documents(engine, before, step.command);
  }
};

std::vector<Failure> Harness::Impl::sweep_edges() {
  std::vector<Failure> found;
  if (fixture_fault) return found;
  SeededChoices choices(130);
  for (const CommandDescriptor* row : rows) {
    for (const Step& step : sweep_steps(choices, *row)) {
      ++counts.sequences;
      lines = fixture_script;
      Engine engine = fresh();
      std::vector<json::Value> results = fixture_results;
      engine::DocumentRef checked = engine::active_slot(engine)->document;
      // A setup step may be refused on a drawn document: the row's own call is what is checked.
      for (const Step& s : setup_of(*row)) (void)run_line(engine, results, s.command, s.params);
      // What makes the row available goes first, as a sequence would.
      // So may a preparation: the row's call is checked on whatever state it left.
      for (int n = 0; n < 2; ++n)
        if (std::optional<Step> ready = step_preparation(choices, *row, engine))
          (void)run_line(engine, results, ready->command, ready->params);
      ++counts.steps;
      if (std::optional<Failure> f = run_step(engine, results, step, checked)) found.push_back(std::move(*f));

    }
  }
  return found;
}

std::vector<Failure> Harness::Impl::check_declared_ranges(std::size_t& checked) {
  std::vector<Failure> found;
  if (fixture_fault) return found;
  SeededChoices choices(170);
  // The row run once on the fixture with `params`: the answer, and the
  // document it leaves (none when refused).
  const auto run = [&](const CommandDescriptor& row, const json::Value& params,
                       std::string& answer) -> std::optional<std::string> {
    // The same preparation for every call of a row, so that the bound's
    // call and the one past it differ in that number alone.
    SeededChoices choices(std::hash<std::string_view>{}(row.id));
    lines = fixture_script;
    Engine engine = fresh();
    std::vector<json::Value> results = fixture_results;
    // A setup step may be refused on a drawn document: the row's own call is what is checked.
    for (const Step& s : setup_of(row)) (void)run_line(engine, results, s.command, s.params);
    // So may a preparation: the row's call is checked on whatever state it left.
    for (int n = 0; n < 2; ++n)
      if (std::optional<Step> ready = step_preparation(choices, row, engine))
        (void)run_line(engine, results, ready->command, ready->params);
    const engine::CommandResult r = checked_call(engine, results, row.id, params, found);
    if (!r) {
      answer = r.error().display();
      return std::nullopt;
    }
    answer = json::to_compact(*r).value_or("?");
    const DocumentSlot* slot = engine::active_slot(engine);
    if (!slot || !slot->document) return std::string();
    // Less the times a new document is stamped with.
    std::string kept;
    const std::string text = content_text(*slot->document);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = std::min(text.find('\n', at), text.size());
      const std::string_view line(text.data() + at, end - at);
      if (line.find("\"created\":") == std::string_view::npos && line.find("\"modified\":") == std::string_view::npos)
        kept.append(line).push_back('\n');
      at = end + 1;
    }
    return kept;
  };
  for (const CommandDescriptor* row : rows) {
    if (!row->declared) continue;
    const json::Value& call = *learn(*row);
    (void)sweep_steps(choices, *row);  // what the row needs set up first
    for (const engine::DeclaredBound& bound : engine::declared_numbers(*row->declared)) {
      const engine::ParamDecl& d = *bound.decl;
      const bool whole = d.type == engine::DeclaredType::kInteger || d.element == engine::DeclaredType::kInteger;
      struct Side {
        double at;
        double past;
        bool clamps;
      };
      // A real number a millionth past (of the bound, or of 1 at 0): the
      // next double is subnormal at 0 (read as 0) and rounds back to the
      // bound where a 32-bit float keeps it.
      const auto step = [](double bound) { return std::max(1e-6, std::abs(bound) * 1e-6); };
      std::vector<Side> sides;
      // Entries of an id list that are no id, passed over as declared.
      // The number past a bound that the declaration gives a meaning of its
      // own is taken: the next one past is tried.
      const auto beyond = [&](double past, double further) { return past == d.special ? further : past; };
      if (std::isfinite(d.minimum) && !d.skips_non_ids)
        sides.push_back({d.minimum,
                         whole ? beyond(d.minimum - 1, d.minimum - 2) : d.minimum - step(d.minimum),
                         d.clamp == engine::Clamp::kBelow || d.clamp == engine::Clamp::kBoth});
      if (std::isfinite(d.maximum))
        sides.push_back({d.maximum, whole ? d.maximum + 1 : d.maximum + step(d.maximum),
                         d.clamp == engine::Clamp::kAbove || d.clamp == engine::Clamp::kBoth});
      for (const Side& side : sides) {
        const auto number = [&](double n) {
          if (whole && n >= 0 && n < 1.8e19) return json::Value(static_cast<std::uint64_t>(n));
          if (whole && n < 0 && n > -9.2e18) return json::Value(static_cast<std::int64_t>(n));
          return json::Value(n);
        };
        json::Value past = call.is_object() ? call : json::Value::empty_object();
        if (!set_at_declared_path(past, bound.path, number(side.past))) continue;
        ++checked;
        ++counts.declared_edges;
        std::string past_answer;
        const std::optional<std::string> past_doc = run(*row, past, past_answer);
        if (!past_doc) continue;  // refused
        const std::string given = json::to_compact(number(side.past)).value_or("?");
        if (!side.clamps) {
          found.push_back(failure(Invariant::kDeclaredRangeHeld, std::string(row->id),
                                  fmt::format("`{}` {} lies outside its declared range, yet the command answered {}",
                                              bound.path, given, past_answer)));
          continue;
        }
        json::Value at = past;
        // The declared path was just read from the same parameters, so it is there to set.
        (void)set_at_declared_path(at, bound.path, number(side.at));
        std::string at_answer;
        const std::optional<std::string> at_doc = run(*row, at, at_answer);
        if (at_doc != past_doc || at_answer != past_answer)
          found.push_back(failure(Invariant::kDeclaredRangeHeld, std::string(row->id),
                                  fmt::format("`{}` {} is declared clamped, yet it does not do what {} does ({} / {})",
                                              bound.path, given, side.at, past_answer,
                                              at_doc ? at_answer : "refused: " + at_answer)));
      }
    }
  }
  return found;
}

namespace {

// The document as its file holds it with every id (an object's, a
// spread's, the next one handed out) left out: what a call that changes
// nothing but ids leaves as it was.
std::string content_without_ids(const doc::Document& d) {
  const std::string text = content_text(d);
  std::string kept;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, end - at);
    const bool id_line = line.find("\"id\":") != std::string_view::npos ||
                         line.find("\"nextId\":") != std::string_view::npos ||
                         line.find("\"modified\":") != std::string_view::npos;
    if (!id_line) kept.append(line).push_back('\n');
    at = end + 1;
  }
  return kept;
}

// The records a declaration holds that are read key by key (not open), by
// their paths as set_at_declared_path takes them.
void declared_records(const std::string& prefix, std::span<const engine::ParamDecl> members,
                      std::vector<std::string>& out) {
  for (const engine::ParamDecl& m : members) {
    if (m.members.empty() || m.open) continue;
    const std::string path = prefix + std::string(m.name);
    if (m.type == engine::DeclaredType::kObject || m.type == engine::DeclaredType::kAny) {
      out.push_back(path);
      declared_records(path + ".", m.members, out);
    } else if (m.type == engine::DeclaredType::kArray && m.element == engine::DeclaredType::kObject) {
      out.push_back(path + "[]");
      declared_records(path + "[].", m.members, out);
    }
  }
}

// The texts a declaration holds to its words (an enumeration), each by its
// path as set_at_declared_path takes them.
void declared_words(const std::string& prefix, std::span<const engine::ParamDecl> members,
                    std::vector<std::pair<std::string, const engine::ParamDecl*>>& out) {
  using engine::DeclaredType;
  for (const engine::ParamDecl& m : members) {
    const std::string path = prefix + std::string(m.name);
    if (!m.values.empty() && (m.type == DeclaredType::kString || m.type == DeclaredType::kAny))
      out.emplace_back(path, &m);
    else if (!m.values.empty() && m.type == DeclaredType::kArray && m.element == DeclaredType::kString)
      out.emplace_back(path + "[]", &m);
    if (m.members.empty()) continue;
    if (m.type == DeclaredType::kObject || m.type == DeclaredType::kAny) declared_words(path + ".", m.members, out);
    else if (m.type == DeclaredType::kArray && m.element == DeclaredType::kObject)
      declared_words(path + "[].", m.members, out);
  }
}

}  // namespace

namespace {

// The members a declaration leaves to its handler's own reading, by their
// paths as set_at_declared_path takes them (those of its records too).
void own_checked_members(const std::string& prefix, std::span<const engine::ParamDecl> members,
                         std::vector<std::pair<std::string, const engine::ParamDecl*>>& out) {
  using engine::DeclaredType;
  for (const engine::ParamDecl& m : members) {
    const std::string path = prefix + std::string(m.name);
    if (m.own_check) out.emplace_back(path, &m);
    if (m.type == DeclaredType::kObject || m.type == DeclaredType::kAny) own_checked_members(path + ".", m.members, out);
    else if (m.type == DeclaredType::kArray && m.element == DeclaredType::kObject)
      own_checked_members(path + "[].", m.members, out);
  }
}

// Whether a member's schema lists null as a value of its own (a nullable
// member), not as a member left out.
bool lists_null(const json::Value& schema) {
  const json::Object* s = schema.as_object();
  if (!s) return false;
  if (const json::Value* type = s->find("type")) {
    if (type->as_string()) return *type->as_string() == "null";
    if (const json::Array* types = type->as_array())
      return std::ranges::any_of(*types, [](const json::Value& t) { return t.as_string() && *t.as_string() == "null"; });
  }
  if (const json::Value* any = s->find("anyOf"); any && any->is_array())
    return std::ranges::any_of(*any->as_array(), lists_null);
  return false;
}

// Whether a refusal is of a member's type or range: it names the member
// and says what the member must be.
bool refuses_member_form(std::string_view refusal, std::string_view name) {
  const bool named = refusal.find(fmt::format("`{}`", name)) != std::string_view::npos ||
                     refusal.find(fmt::format("`{}[", name)) != std::string_view::npos ||
                     refusal.find(fmt::format("`{}.", name)) != std::string_view::npos ||
                     refusal.find(fmt::format(": {}:", name)) != std::string_view::npos ||
                     refusal.find(fmt::format(": {} ", name)) != std::string_view::npos;
  if (!named) return false;
  for (std::string_view words : {"must be", "must have", "must not", "invalid type", "invalid value", "expected",
                                 "out of range", " is 0..", "unknown variant", "unknown field", "missing"})
    if (refusal.find(words) != std::string_view::npos) return true;
  return false;
}

}  // namespace

std::vector<Failure> Harness::Impl::check_members_take_what_describe_lists(std::size_t& probes) {
  std::vector<Failure> found;
  if (fixture_fault) return found;
  SeededChoices choices(210);
  for (const CommandDescriptor* row : rows) {
    if (!row->declared) continue;
    std::vector<std::pair<std::string, const engine::ParamDecl*>> own;
    own_checked_members("", row->declared->members, own);
    if (own.empty()) continue;
    const json::Value& call = *learn(*row);
    (void)sweep_steps(choices, *row);  // what the row needs set up first
    const json::Value schema = engine::declared_params_schema(*row->declared);
    // The call the row takes is one describe lists.
    if (takes.contains(row->id))
      if (auto resolved = engine::resolve_script_references(call, fixture_results))
        if (std::optional<std::string> fault = schema_refusal(schema, *resolved, {}))
          found.push_back(failure(Invariant::kTakesWhatDescribeLists, std::string(row->id),
                                  fmt::format("the command takes {}, which describe refuses: {}",
                                              json::to_compact(*resolved).value_or("?"), *fault)));
    for (const auto& [path, decl] : own) {
      bool required = false;
      const json::Value* listed = member_schema(schema, path, required);
      if (!listed) continue;
      for (const json::Value& probe : member_probes(*decl)) {
        // What describe lists for the member alone, the call's other members
        // being the ones the row takes: null where the member takes none is
        // left out (refused only where the call must give it), and a
        // member left out may also be refused for it.
        std::optional<std::string> refused_by_schema;
        if (probe.is_null() && !lists_null(*listed)) {
          if (!required) continue;
          refused_by_schema = fmt::format("`{}` is required", path);
        } else {
          refused_by_schema = schema_refusal(*listed, probe, path);
        }
        json::Value params = call.is_object() ? call : json::Value::empty_object();
        if (!set_at_declared_path(params, path, probe)) continue;
        // The fixture made ready for the row, as check_declared_ranges makes it.
        SeededChoices own_choices(std::hash<std::string_view>{}(row->id));
        lines = fixture_script;
        Engine engine = fresh();
        std::vector<json::Value> results = fixture_results;
        // A setup step may be refused on a drawn document: the row's own call is what is checked.
        for (const Step& s : setup_of(*row)) (void)run_line(engine, results, s.command, s.params);
        // So may a preparation: the row's call is checked on whatever state it left.
        for (int n = 0; n < 2; ++n)
          if (std::optional<Step> ready = step_preparation(own_choices, *row, engine))
            (void)run_line(engine, results, ready->command, ready->params);
        ++probes;
        const engine::CommandResult r = checked_call(engine, results, row->id, params, found);
        const std::string given = json::to_compact(probe).value_or("?");
        if (refused_by_schema && r)
          found.push_back(failure(Invariant::kTakesWhatDescribeLists, std::string(row->id),
                                  fmt::format("`{}` {}: describe refuses it ({}), yet the command answered {}", path,
                                              given, *refused_by_schema, json::to_compact(*r).value_or("?"))));
        else if (!refused_by_schema && !r && refuses_member_form(r.error().display(), decl->name))
          found.push_back(failure(Invariant::kTakesWhatDescribeLists, std::string(row->id),
                                  fmt::format("`{}` {}: describe takes it, yet the command refused it: {}", path, given,
                                              r.error().display())));
      }
    }
  }
  return found;
}

std::vector<Failure> Harness::Impl::check_names_repeats_and_records(Harness::Drawn& drawn) {
  std::vector<Failure> found;
  if (fixture_fault) return found;
  SeededChoices choices(190);
  // The fixture made ready for the row, as check_declared_ranges makes it.
  const auto ready = [&](const CommandDescriptor& row, std::vector<json::Value>& results) {
    SeededChoices own(std::hash<std::string_view>{}(row.id));
    lines = fixture_script;
    Engine engine = fresh();
    results = fixture_results;
    // A setup step may be refused on a drawn document: the row's own call is what is checked.
    for (const Step& s : setup_of(row)) (void)run_line(engine, results, s.command, s.params);
    // So may a preparation: the row's call is checked on whatever state it left.
    for (int n = 0; n < 2; ++n)
      if (std::optional<Step> step = step_preparation(own, row, engine))
        (void)run_line(engine, results, step->command, step->params);
    return engine;
  };
  const auto add = [&](Invariant invariant, const CommandDescriptor& row, std::string what) {
    found.push_back(failure(invariant, std::string(row.id), std::move(what)));
  };
  for (const CommandDescriptor* row : rows) {
    const json::Value& call = *learn(*row);
    (void)sweep_steps(choices, *row);  // what the row needs set up first
    std::vector<json::Value> results;

    // The call given twice.
    if (row->changes_state || row->edits_document) {
      Engine engine = ready(*row, results);
      if (checked_call(engine, results, row->id, call, found)) {
        const DocumentSlot* slot = engine::active_slot(engine);
        if (slot && slot->document) {
          ++drawn.repeats;
          const engine::DocumentRef before = slot->document;
          const std::size_t undo = slot->undo_list.size();
          const std::string unnumbered = content_without_ids(*before);
          if (checked_call(engine, results, row->id, call, found))
            if (const DocumentSlot* now = engine::active_slot(engine);
                now && now->document && content_without_ids(*now->document) == unnumbered) {
              if (now->undo_list.size() != undo)
                add(Invariant::kRepeatKeepsIds, *row, "given again, the call changed nothing yet added an undo step");
              else if (now->document.get() != before.get() && content_text(*now->document) != content_text(*before))
                add(Invariant::kRepeatKeepsIds, *row, "given again, the call changed nothing but ids");
            }
        }
      }
    }
    // The call with a step to redo: one that changes nothing of the
    // document leaves it to redo.
    {
      Engine engine = ready(*row, results);
      if (run_line(engine, results, "object.opacity", json::Value::object({{"opacity", 0.5}, {"ids", json::Value::array({json::Value("$1.id")})}})) &&
          run_line(engine, results, "edit.undo", json::Value::empty_object())) {
        ++drawn.after_undo;
        (void)checked_call(engine, results, row->id, call, found);
      }
    }
    if (!row->declared || !call.is_object()) continue;

    // Each lookup naming nothing.
    for (const engine::DeclaredBound& bound : engine::declared_lookups(*row->declared)) {
      json::Value params = call;
      if (!set_at_declared_path(params, bound.path, json::Value("NoSuch Zq"))) continue;
      ++drawn.names;
      Engine engine = ready(*row, results);
      if (engine::CommandResult r = checked_call(engine, results, row->id, params, found))
        add(Invariant::kNamesNameSomething, *row,
            fmt::format("`{}` names no {}, yet the command answered {}", bound.path,
                        engine::lookup_words(bound.decl->lookup), json::to_compact(*r).value_or("?")));
    }

    // Each enumeration given a word that is none of its words.
    std::vector<std::pair<std::string, const engine::ParamDecl*>> words;
    declared_words({}, row->declared->members, words);
    for (const auto& [path, decl] : words) {
      json::Value params = call;
      if (!set_at_declared_path(params, path, json::Value("NoSuch Zq"))) continue;
      ++drawn.words;
      Engine engine = ready(*row, results);
      if (engine::CommandResult r = checked_call(engine, results, row->id, params, found)) {
        std::string listed;
        for (std::string_view w : decl->values) listed += fmt::format("{}{}", listed.empty() ? "" : ", ", w);
        add(Invariant::kNamesNameSomething, *row,
            fmt::format("`{}` is none of its words ({}), yet the command answered {}", path, listed,
                        json::to_compact(*r).value_or("?")));
      }
    }

    // Each record given a key it lacks.
    std::vector<std::string> records;
    declared_records({}, row->declared->members, records);
    for (const std::string& path : records) {
      json::Value params = call;
      if (!set_at_declared_path(params, path + ".bogusNested", json::Value(1))) continue;
      ++drawn.records;
      Engine engine = ready(*row, results);
      engine::CommandResult r = checked_call(engine, results, row->id, params, found);
      if (!r) continue;
      const std::string answer = json::to_compact(*r).value_or("?");
      if (answer.find("bogusNested") == std::string::npos)
        add(Invariant::kRecordKeysHeld, *row,
            fmt::format("`{}` was given a key it lacks (bogusNested), yet the command answered {} without a word",
                        path, answer));
    }
  }
  return found;
}

namespace {

// A count a document holds at most, and the steps that take the fixture's
// document to it.
struct CountBound {
  std::string_view what;
  std::size_t (*count)(const doc::Document&);
  std::size_t most;
  std::vector<std::pair<std::string, json::Value>> (*to_most)(const doc::Document&);
};

std::size_t most_table_cells(const doc::Document& d) {
  std::size_t most = 0;
  for (const auto& [id, story] : d.stories)
    for (const auto& [table, t] : story->extras->tables) most = std::max(most, t->rows.size() * t->columns.size());
  return most;
}

const CountBound kCountBounds[] = {
    {"pages", [](const doc::Document& d) { return doc::total_pages(d); }, doc::kMaxDocumentPages,
     [](const doc::Document& d) {
       return std::vector<std::pair<std::string, json::Value>>{
           {"layout.pages.insert", json::Value::object({{"count", doc::kMaxDocumentPages - doc::total_pages(d)}})}};
     }},
    {"text variables", [](const doc::Document& d) { return d.text_variables.size(); }, doc::kMaxTextVariables,
     [](const doc::Document& d) {
       std::vector<std::pair<std::string, json::Value>> steps;
       for (std::size_t i = d.text_variables.size(); i < doc::kMaxTextVariables; ++i)
         steps.emplace_back("variables.define", json::Value::object({{"name", fmt::format("Bound {}", i)},
                                                                     {"type", "custom"},
                                                                     {"text", "x"}}));
       return steps;
     }},
    // The fixture's table of 2 × 2 (in the first frame's story, step 25)
    // grown to 700 rows of 200 columns.
    {"cells of a table", most_table_cells, doc::kMaxTableCells,
     [](const doc::Document&) {
       return std::vector<std::pair<std::string, json::Value>>{
           {"table.select", json::Value::object({{"story", "$1.story"}, {"table", "$25.table"}, {"row", 0}, {"col", 0}})},
           {"table.insertColumn", json::Value::object({{"story", "$1.story"}, {"table", "$25.table"}, {"col", 1},
                                                       {"count", 198}, {"width", 3}})},
           {"table.insertRow", json::Value::object({{"story", "$1.story"}, {"table", "$25.table"}, {"row", 1},
                                                    {"count", 698}})}};
     }},
};

}  // namespace

std::vector<Failure> Harness::Impl::check_growers_at_bounds(bool tables, std::size_t& growers) {
  std::vector<Failure> found;
  if (fixture_fault) return found;
  bool at_most = true;
  const auto ready = [&](const CommandDescriptor& row, std::vector<json::Value>& results, const CountBound* bound) {
    SeededChoices own(std::hash<std::string_view>{}(row.id));
    lines = fixture_script;
    Engine engine = fresh();
    results = fixture_results;
    if (bound) {
      for (auto& [id, params] : bound->to_most(*engine::active_slot(engine)->document))
        (void)run_line(engine, results, id, params);
      at_most = bound->count(*engine::active_slot(engine)->document) == bound->most;
    }
    for (const Step& s : setup_of(row)) (void)run_line(engine, results, s.command, s.params);
    for (int n = 0; n < 2; ++n)
      if (std::optional<Step> step = step_preparation(own, row, engine))
        (void)run_line(engine, results, step->command, step->params);
    return engine;
  };
  const auto count_of = [](const Engine& engine, const CountBound& bound) -> std::optional<std::size_t> {
    const DocumentSlot* slot = engine::active_slot(engine);
    if (!slot || !slot->document) return std::nullopt;
    return bound.count(*slot->document);
  };
  // The growers: the rows whose call made a count larger on the fixture.
  std::vector<std::vector<const CommandDescriptor*>> grows(std::size(kCountBounds));
  SeededChoices choices(210);
  for (const CommandDescriptor* row : rows) {
    if (!row->edits_document) continue;
    const json::Value& call = *learn(*row);
    (void)sweep_steps(choices, *row);  // what the row needs set up first
    std::vector<json::Value> results;
    Engine engine = ready(*row, results, nullptr);
    std::vector<std::optional<std::size_t>> was;
    for (const CountBound& bound : kCountBounds) was.push_back(count_of(engine, bound));
    if (!run_line(engine, results, std::string(row->id), call)) continue;
    for (std::size_t b = 0; b < std::size(kCountBounds); ++b)
      if (const auto now = count_of(engine, kCountBounds[b]); now && (!was[b] || *now > *was[b]))
        grows[b].push_back(row);
  }
  for (std::size_t b = 0; b < std::size(kCountBounds); ++b) {
    const CountBound& bound = kCountBounds[b];
    if (!tables && bound.count == most_table_cells) continue;
    for (const CommandDescriptor* row : grows[b]) {
      std::vector<json::Value> results;
      Engine engine = ready(*row, results, &bound);
      if (!at_most) {
        found.push_back(failure(Invariant::kStoredValuesInRange, std::string(row->id),
                                fmt::format("the fixture was not taken to its most {}", bound.what)));
        continue;
      }
      ++growers;
      (void)checked_call(engine, results, row->id, *learn(*row), found);
      if (const auto now = count_of(engine, bound); now && *now > bound.most)
        found.push_back(failure(Invariant::kStoredValuesInRange, std::string(row->id),
                                fmt::format("the document's {} went from the most it holds, {}, to {}", bound.what,
                                            bound.most, *now)));
    }
  }
  return found;
}

Harness::Harness(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
std::vector<Failure> Harness::check_members_take_what_describe_lists(std::size_t& probes) {
  return impl_->check_members_take_what_describe_lists(probes);
}
std::vector<Failure> Harness::check_growers_at_bounds(bool tables, std::size_t& growers) {
  return impl_->check_growers_at_bounds(tables, growers);
}
std::vector<Failure> Harness::check_names_repeats_and_records(Drawn& drawn) {
  return impl_->check_names_repeats_and_records(drawn);
}
std::vector<Failure> Harness::check_declared_ranges(std::size_t& checked) {
  return impl_->check_declared_ranges(checked);
}
std::vector<Failure> Harness::sweep_edges() { return impl_->sweep_edges(); }
Harness::~Harness() = default;
std::optional<Failure> Harness::run_sequence(Choices& choices) { return impl_->run_sequence(choices); }
std::optional<Failure> Harness::run_script(std::span<const std::string_view> lines) {
  return impl_->run_script(lines);
}
const Counts& Harness::counts() const { return impl_->counts; }

void fuzz_one(const std::uint8_t* data, std::size_t size) {
  static Harness harness([] {
    Options o;
    o.scratch = std::filesystem::temp_directory_path() / fmt::format("qw-harness-fuzz-{}", ::getpid());
    o.steps = 16;
    // libFuzzer's own -timeout and -rss_limit_mb watch a run as a whole.
    o.step_seconds = 60;
    return o;
  }());
  ByteChoices choices({data, size});
  if (std::optional<Failure> f = harness.run_sequence(choices)) {
    std::fprintf(stderr, "%s\n", f->script.c_str());
    std::fflush(stderr);
    std::abort();
  }
}

}  // namespace qw::commands::harness
