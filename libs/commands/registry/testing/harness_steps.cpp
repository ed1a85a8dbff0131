// The command harness's steps: parameters drawn from a row's description
// and the active document, the edges callers get wrong, the steps that make
// a row available, and the answers held to the change they name.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "harness_internal.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/param_keys.hpp"
#include "qw/images/png_encode.hpp"
#include "qw/package/package.hpp"

namespace qw::commands::harness {

bool write_bytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

namespace {

using engine::CommandDescriptor;
using engine::Engine;

std::string png_bytes() {
  std::vector<std::uint8_t> rgba;
  for (int i = 0; i < 64; ++i) rgba.insert(rgba.end(), {40, 120, 200, 255});
  const auto png = images::encode_rgba_png(rgba, 8, 8, images::PngEffort::kFast);
  return png ? std::string(png->begin(), png->end()) : std::string();
}

// ---- what the active document holds, for parameters that name it ----

struct Facts {
  std::vector<std::uint64_t> items;   // every object, groups' members too
  std::vector<std::uint64_t> frames;  // text frames
  std::vector<std::pair<std::uint64_t, std::size_t>> stories;  // id, text length
  std::vector<std::pair<std::uint64_t, std::size_t>> tables;   // story, anchor offset
  std::vector<std::uint64_t> tables_ids;
  std::vector<std::uint64_t> assets;
  std::vector<std::uint64_t> layer_ids;
  std::vector<std::string> paragraph_styles, character_styles, object_styles, cell_styles, table_styles, swatches,
      layers, parents, articles, conditions, lists, stroke_styles, color_groups;
  std::size_t pages = 0;
  std::size_t spreads = 0;
};

Facts facts_of(const Engine& engine) {
  Facts f;
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return f;
  const doc::Document& d = *slot->document;
  for (const auto* list : {&d.spreads, &d.parents})
    for (const doc::SpreadHandle& spread : *list)
      for (const doc::ItemRef& item : spread->items) {
        std::vector<ItemId> ids;
        doc::collect_item_ids(*item, ids);
        for (ItemId id : ids) f.items.push_back(id.value);
        std::vector<std::pair<ItemId, StoryId>> frames;
        doc::collect_text_frame_stories(*item, frames);
        for (const auto& [frame, story] : frames) f.frames.push_back(frame.value);
      }
  for (const auto& [id, story] : d.stories) {
    f.stories.emplace_back(id.value, story->text.size());
    for (const auto& [table, t] : story->extras->tables) {
      f.tables_ids.push_back(table);
      if (auto at = doc::table_anchor_offset(*story, table)) f.tables.emplace_back(id.value, *at);
    }
  }
  for (const auto& [id, asset] : d.assets) f.assets.push_back(id);
  for (const doc::Layer& l : d.layers) {
    f.layer_ids.push_back(l.id.value);
    f.layers.push_back(l.name);
  }
  for (const auto& s : d.styles->paragraph) f.paragraph_styles.push_back(s.name);
  for (const auto& s : d.styles->character) f.character_styles.push_back(s.name);
  for (const auto& s : d.styles->object) f.object_styles.push_back(s.name);
  for (const auto& s : d.styles->cell) f.cell_styles.push_back(s.name);
  for (const auto& s : d.styles->table) f.table_styles.push_back(s.name);
  for (const auto& s : d.swatches) f.swatches.push_back(s.name);
  for (const auto& p : d.parents)
    if (p->parent) f.parents.push_back(p->parent->prefix);
  for (const auto& a : d.articles) f.articles.push_back(a.name);
  for (const auto& c : d.conditions) f.conditions.push_back(c.name);
  for (const auto& l : d.settings.lists) f.lists.push_back(l.name);
  for (const auto& s : d.stroke_styles) f.stroke_styles.push_back(s.name);
  for (const auto& g : d.color_groups) f.color_groups.push_back(g.name);
  f.pages = doc::total_pages(d);
  f.spreads = d.spreads.size();
  return f;
}

// ---- drawing values ----

class Draw {
 public:
  Draw(Choices& choices, const Facts& facts, const std::filesystem::path& scratch, std::string_view command)
      : c_(choices), f_(facts), scratch_(scratch), command_(command) {}

  std::uint64_t below(std::uint64_t n) { return c_.below(n); }
  bool one_in(std::uint64_t n) { return c_.below(n) == 0; }
  template <class T>
  const T& pick(const std::vector<T>& from) {
    return from[c_.below(from.size())];
  }

  std::uint64_t item() { return f_.items.empty() ? 1 : pick(f_.items); }
  std::uint64_t story() { return f_.stories.empty() ? 1 : pick(f_.stories).first; }
  json::Value ids() {
    json::Value out = json::Value::empty_array();
    const std::uint64_t n = 1 + below(3);
    for (std::uint64_t i = 0; i < n; ++i) out.push(item());
    return out;
  }
  json::Value point() { return json::Value::array({json::Value(60 + below(480)), json::Value(60 + below(660))}); }
  json::Value rect() {
    const std::uint64_t x = 40 + below(400), y = 40 + below(500);
    return json::Value::array(
        {json::Value(x), json::Value(y), json::Value(x + 20 + below(150)), json::Value(y + 20 + below(150))});
  }

  // A name of the collection the command or the key is about, or a new one.
  std::string name(std::string_view key) {
    const std::vector<std::string>* from = collection(key);
    if (from && !from->empty() && !one_in(4)) return pick(*from);
    return fmt::format("Harness {}", below(1000));
  }

  std::filesystem::path path(std::string_view key) {
    const std::string_view id = command_;
    if (key == "dir" || key.ends_with("Dir") || key == "folder") return scratch_ / fmt::format("dir-{}", below(4));
    std::string_view ext = ".quirewright";
    bool existing = id.starts_with("file.open") || id.starts_with("library.open") || id == "file.revert";
    if (id.find("Pdf") != std::string_view::npos || id.find("Booklet") != std::string_view::npos) ext = ".pdf";
    else if (id.find("Idml") != std::string_view::npos) ext = ".idml";
    else if (id.find("Epub") != std::string_view::npos) ext = ".epub";
    else if (id.find("Html") != std::string_view::npos) ext = ".html";
    else if (id.find("Pptx") != std::string_view::npos) ext = ".pptx";
    else if (id.find("Text") != std::string_view::npos) ext = ".txt";
    else if (id.find("Xml") != std::string_view::npos) ext = ".xml";
    else if (id.starts_with("book.")) ext = ".qwbook";
    else if (id.starts_with("library.")) ext = ".qwlibrary";
    else if (id.starts_with("swatch.")) ext = ".ase";
    else if (id.starts_with("data.")) return scratch_ / "records.csv";
    else if (id.find("place") != std::string_view::npos || id.starts_with("links.") || key == "coverImage" ||
             id.starts_with("table.")) {
      static constexpr std::string_view kPlaced[] = {"picture.png", "words.txt", "fixture.quirewright"};
      return scratch_ / std::string(kPlaced[below(3)]);
    }
    if (existing || one_in(3)) return scratch_ / ("fixture" + std::string(ext));
    return scratch_ / fmt::format("out-{}{}", below(8), ext);
  }

  // A value for one described parameter.
  json::Value value(const engine::DescribedParameter& p, int depth) {
    const std::string_view key = p.key, type = p.type_text;
    auto has = [&](std::string_view word) { return type.find(word) != std::string_view::npos; };
    if (key == "path" || key == "dir" || key == "coverImage" || key.ends_with("Path") || key.ends_with("Dir"))
      return path(key).string();
    if (key == "base64") return engine::encode_base64(one_in(2) ? png_bytes() : std::string("Words of a text file.\n"));
    if (key == "text" || key == "contents" || key == "find" || key == "replace" || key == "changeTo" ||
        key == "findWhat" || key == "label" || key == "description" || key == "author" || key == "title")
      return text(key);
    if (key == "ids" || key == "order" || key == "items" || key == "frames" || has("[ids") || has("[id"))
      return ids();
    if (key == "story") return story();
    if (key == "table") return f_.tables_ids.empty() ? json::Value(1) : json::Value(pick(f_.tables_ids));
    if (key == "asset" || key == "assets")
      return key == "assets" ? json::Value::array({asset()}) : json::Value(asset());
    if (key == "id" || key == "item" || key == "frame" || key == "source" || key == "target" || key == "from" ||
        key == "to" || key == "anchorItem" || has(": id") || has("id (")) {
      if ((key == "to" || key == "from") && !has("id") && !command_.starts_with("text.thread")) return name(key);
      return item();
    }
    if (key == "rect" || key == "bounds" || has("[x0")) return rect();
    if (key == "at" || key == "p" || key == "in" || key == "out" || key == "point" || key == "center" || has("[x,y]") ||
        has("[x, y]"))
      return point();
    if (key == "points") return json::Value::array({point(), point(), point()});
    if (key == "anchors" && command_ == "path.create")
      return json::Value::array({json::Value::object({{"p", point()}}), json::Value::object({{"p", point()}})});
    if (key == "color" && (has("#rr") || has("[r")))
      return one_in(2) ? json::Value("#336699") : json::Value::array({json::Value(30), json::Value(60), json::Value(90)});
    if (key == "spread") return json::Value(below(std::max<std::size_t>(f_.spreads, 1)));
    if (key == "page" || key == "after" || key == "index" || key == "at" || key == "record" || key == "level")
      return json::Value(below(3));
    if (key == "pages") {
      if (has("\"1-3")) return json::Value("1");
      return json::Value::array({json::Value(1 + below(2))});
    }
    if (key == "layer") return one_in(2) && !f_.layer_ids.empty() ? json::Value(pick(f_.layer_ids)) : json::Value(name(key));
    // A record: its members as its own description lists them.
    if (type.starts_with("{") && depth < 3) {
      json::Value record = json::Value::empty_object();
      std::vector<engine::DescribedParameter> members = engine::described_parameters(type);
      for (const engine::DescribedParameter& m : members)
        if (!m.optional || one_in(2)) record.as_object()->set(m.key, value(m, depth + 1));
      return record;
    }
    if (key == "attrs" || key == "para" || key == "chars") return attributes(key);
    if (has("bool") || has("true") || has("false")) return json::Value(one_in(2));
    if (std::optional<std::string> word = one_of(type)) return *word;
    if (key.find("ame") != std::string_view::npos || key.find("tyle") != std::string_view::npos ||
        key == "swatch" || key == "fill" || key == "stroke" || key == "prefix" || key == "group" ||
        key == "condition" || key == "tag" || key == "field" || key == "rename" || key == "basedOn" ||
        key == "nextStyle" || key == "replaceWith")
      return name(key);
    return number(key);
  }

  // A number fitting the key: a position, a length, a count, an angle, a
  // share.
  json::Value number(std::string_view key) {
    auto is = [&](std::initializer_list<std::string_view> words) {
      for (std::string_view w : words)
        if (key.find(w) != std::string_view::npos) return true;
      return false;
    };
    if (is({"count", "rows", "cols", "columns", "sides", "copies", "number", "records", "levels", "startAt", "lines",
            "chars", "limit", "perPage", "repeat"}))
      return json::Value(1 + below(3));
    if (is({"angle", "rotation", "shear", "skew"})) return json::Value(static_cast<double>(below(90)) - 45);
    if (is({"tint", "opacity", "fraction", "ratio", "scale", "sx", "sy"}))
      return json::Value(0.25 * static_cast<double>(1 + below(4)));
    if (is({"percent", "Scale", "size", "Size"})) return json::Value(6 + below(60));
    if (key == "x" || key == "y" || key == "dx" || key == "dy" || is({"Offset", "offset", "position", "Position"}))
      return json::Value(static_cast<double>(below(400)) - 100);
    return json::Value(1 + below(36));
  }

  json::Value text(std::string_view key) {
    static constexpr std::string_view kTexts[] = {"Harness words", "one\ntwo", "a", "The first", "\u00e9t\u00e9"};
    return std::string(kTexts[below(std::size(kTexts))]);
  }

  json::Value attributes(std::string_view key) {
    if (key == "chars" || command_ == "type.char")
      return one_in(2) ? json::Value::object({{"size", 6 + below(30)}})
                       : json::Value::object({{"tracking", json::Value(static_cast<double>(below(100)))}});
    return one_in(2) ? json::Value::object({{"leftIndent", json::Value(static_cast<double>(below(50)))}})
                     : json::Value::object({{"align", "center"}});
  }

  std::uint64_t asset() { return f_.assets.empty() ? 1 : pick(f_.assets); }

  // One of the words a description lists as the values (`left|center`,
  // `"Letter"|"A4"`), when it lists them.
  std::optional<std::string> one_of(std::string_view type) {
    const std::size_t end = type.find_first_of(" ,(");
    std::string_view head = type.substr(0, end);
    if (head.find('|') == std::string_view::npos) return std::nullopt;
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at <= head.size()) {
      std::size_t bar = head.find('|', at);
      if (bar == std::string_view::npos) bar = head.size();
      std::string_view w = head.substr(at, bar - at);
      if (w.size() >= 2 && w.front() == '"' && w.back() == '"') w = w.substr(1, w.size() - 2);
      if (!w.empty() && engine::is_param_identifier(w)) words.emplace_back(w);
      at = bar + 1;
    }
    if (words.empty()) return std::nullopt;
    return pick(words);
  }

 private:
  const std::vector<std::string>* collection(std::string_view key) {
    const std::string_view id = command_;
    if (key.ends_with("Swatch") || (key.ends_with("Color") && key != "layerColor")) return &f_.swatches;
    if (key == "swatch" || key == "fill" || key == "stroke" || key == "swatches" || id.starts_with("swatch.") ||
        key == "color")
      return id.find("ColorGroup") != std::string_view::npos && key == "name" ? &f_.color_groups : &f_.swatches;
    if (id.starts_with("style.paragraph.") || key == "paragraphStyle" || key == "nextStyle") return &f_.paragraph_styles;
    if (id.starts_with("style.character.") || key == "characterStyle" || key == "charStyle") return &f_.character_styles;
    if (id.starts_with("style.object.") || key == "objectStyle") return &f_.object_styles;
    if (id.starts_with("style.cell.") || key == "cellStyle") return &f_.cell_styles;
    if (id.starts_with("style.table.") || key == "tableStyle") return &f_.table_styles;
    if (id.starts_with("layer.") || key == "layer") return &f_.layers;
    if (id.starts_with("layout.parents.") || key == "parent" || key == "prefix") return &f_.parents;
    if (id.starts_with("article.")) return &f_.articles;
    if (id.starts_with("condition.") || key == "condition") return &f_.conditions;
    if (id.starts_with("list.") || key == "listName") return &f_.lists;
    if (id.starts_with("strokeStyle.") || key == "strokeStyle") return &f_.stroke_styles;
    if (key == "style" || key == "basedOn" || key == "replaceWith") return &f_.paragraph_styles;
    return nullptr;
  }

  Choices& c_;
  const Facts& f_;
  const std::filesystem::path& scratch_;
  std::string_view command_;
};

// ---- the edges ----

// A leaf of the value tree, by the path of keys and indices to it.
struct Leaf {
  json::Value* value = nullptr;
  json::Value* parent = nullptr;
  std::string key;  // in the parent object; empty in an array
};

void collect_leaves(json::Value& v, json::Value* parent, const std::string& key, int depth, std::vector<Leaf>& out) {
  if (depth > 6) return;
  if (json::Array* a = v.as_array()) {
    out.push_back({&v, parent, key});
    for (json::Value& e : *a) collect_leaves(e, &v, "", depth + 1, out);
  } else if (json::Object* o = v.as_object()) {
    if (parent) out.push_back({&v, parent, key});
    for (json::Member& m : o->members_for_move()) collect_leaves(m.value, &v, m.key, depth + 1, out);
  } else {
    out.push_back({&v, parent, key});
  }
}

enum class Edge : std::uint8_t {
  kZero,
  kMinusFive,
  kSubnormal,
  kHuge,
  kTwoToThe31,
  kEmptyString,
  kLongString,
  kNulInName,
  kRepeatedIds,
  kIdOfNothing,
  kNameOfNothing,
  kWrongType,
  kLeftOut,
  kUnknownNestedKey,
  kCount,
};

// The parameters with one edge put in, where there is a place for it; the
// parameters as they were when there is none.
void put_edge(Draw& draw, json::Value& params, Edge edge, const std::vector<engine::DescribedParameter>& described,
              const std::filesystem::path& scratch) {
  std::vector<Leaf> leaves;
  collect_leaves(params, nullptr, "", 0, leaves);
  auto leaves_where = [&](auto pred) {
    std::vector<Leaf*> out;
    for (Leaf& l : leaves)
      if (l.parent && pred(*l.value)) out.push_back(&l);
    return out;
  };
  auto is_path = [](const Leaf& l) { return l.key == "path" || l.key == "dir" || l.key.ends_with("Path"); };
  switch (edge) {
    case Edge::kZero:
    case Edge::kMinusFive:
    case Edge::kSubnormal:
    case Edge::kHuge:
    case Edge::kTwoToThe31: {
      auto numbers = leaves_where([](const json::Value& v) { return v.is_number(); });
      if (numbers.empty()) return;
      static const json::Value kNumbers[] = {json::Value(0), json::Value(-5), json::Value(1e-320), json::Value(1e40),
                                             json::Value(std::uint64_t{2147483648})};
      *numbers[draw.below(numbers.size())]->value = kNumbers[static_cast<int>(edge)];
      return;
    }
    case Edge::kEmptyString:
    case Edge::kLongString:
    case Edge::kNulInName:
    case Edge::kNameOfNothing: {
      auto strings = leaves_where([](const json::Value& v) { return v.is_string(); });
      if (strings.empty()) return;
      Leaf& l = *strings[draw.below(strings.size())];
      const bool path = is_path(l);
      if (edge == Edge::kEmptyString) *l.value = "";
      else if (edge == Edge::kLongString) *l.value = path ? (scratch / std::string(100'000, 'a')).string() : std::string(100'000, 'a');
      else if (edge == Edge::kNulInName) *l.value = path ? (scratch / std::string("a\0b", 3)).string() : std::string("Harness\0name", 12);
      else *l.value = path ? (scratch / "nothing" / "here.qw").string() : std::string("NoSuchName");
      return;
    }
    case Edge::kRepeatedIds: {
      // A list of ids (`ids`, an `order`, …): its first given again.
      auto lists = leaves_where([](const json::Value& v) {
        return v.is_array() && !v.as_array()->empty() && v.as_array()->front().is_u64();
      });
      json::Value* ids = !lists.empty() ? lists[draw.below(lists.size())]->value
                                        : params.is_object() ? params.as_object()->find("ids") : nullptr;
      if (!ids || !ids->is_array()) {
        if (!params.is_object()) return;
        const json::Value one(draw.item());
        params.as_object()->set("ids", json::Value::array({one, one}));
        return;
      }
      if (ids->as_array()->empty()) ids->push(json::Value(draw.item()));
      const json::Value first = ids->as_array()->front();
      const std::uint64_t times = draw.one_in(8) ? 100'000 : 2;
      for (std::uint64_t i = 0; i < times; ++i) ids->push(first);
      return;
    }
    case Edge::kIdOfNothing: {
      auto integers = leaves_where([](const json::Value& v) { return v.is_u64(); });
      if (integers.empty()) return;
      *integers[draw.below(integers.size())]->value = json::Value(std::uint64_t{987654});
      return;
    }
    case Edge::kWrongType: {
      std::vector<Leaf*> all = leaves_where([](const json::Value&) { return true; });
      if (all.empty()) return;
      json::Value& v = *all[draw.below(all.size())]->value;
      if (v.is_number()) v = "abc";
      else if (v.is_string()) v = json::Value(5);
      else if (v.is_bool()) v = "yes";
      else if (v.is_array()) v = json::Value::object({{"zz", 1}});
      else v = json::Value::array({json::Value(1)});
      return;
    }
    case Edge::kLeftOut: {
      std::vector<std::string> required;
      for (const engine::DescribedParameter& p : described)
        if (!p.optional) required.push_back(p.key);
      if (required.empty() || !params.is_object()) return;
      params.as_object()->erase(required[draw.below(required.size())]);
      return;
    }
    case Edge::kUnknownNestedKey: {
      std::vector<Leaf*> records = leaves_where([](const json::Value& v) { return v.is_object(); });
      if (records.empty()) return;
      records[draw.below(records.size())]->value->as_object()->set("zzUnknown", json::Value(1));
      return;
    }
    case Edge::kCount: return;
  }
}

// The text between the first pair of backticks after `from`.
std::optional<std::string> quoted(std::string_view text, std::size_t from = 0) {
  const std::size_t open = text.find('`', from);
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t close = text.find('`', open + 1);
  if (close == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(open + 1, close - open - 1));
}

// ---- steps that make a row available ----

std::optional<Step> preparation(Draw& draw, const Facts& facts, std::string_view refusal) {
  auto has = [&](std::string_view w) { return refusal.find(w) != std::string_view::npos; };
  if (has("no document")) return Step{"file.new", json::Value::object({{"pages", 2}})};
  if (has("library")) return Step{"library.new", json::Value::empty_object()};
  if (has("table") || has("cell")) {
    if (facts.tables.empty()) return std::nullopt;
    const auto& [story, at] = draw.pick(facts.tables);
    return Step{"text.select", json::Value::object({{"story", story}, {"anchor", at}, {"focus", at}})};
  }
  if (has("text") || has("insertion point") || has("caret") || has("story")) {
    if (facts.stories.empty()) return std::nullopt;
    const auto& [story, length] = draw.pick(facts.stories);
    const std::uint64_t anchor = draw.below(length + 1);
    const std::uint64_t focus = draw.one_in(2) ? anchor : anchor + draw.below(length + 1 - anchor);
    return Step{"text.select", json::Value::object({{"story", story}, {"anchor", anchor}, {"focus", focus}})};
  }
  if (has("select") || has("nothing")) {
    const bool frame = !facts.frames.empty() && draw.one_in(2);
    return Step{"selection.set",
                json::Value::object({{"ids", json::Value::array({frame ? draw.pick(facts.frames) : draw.item()})}})};
  }
  return std::nullopt;
}

}  // namespace

void write_scratch_files(const std::filesystem::path& scratch) {
  write_bytes(scratch / "picture.png", png_bytes());
  write_bytes(scratch / "words.txt", "Words of a text file.\nA second paragraph.\n");
  write_bytes(scratch / "records.csv", "name,age\nAnn,3\nBob,4\n");
  if (auto bytes = package::save_document_package(doc::new_document({})))
    write_bytes(scratch / "fixture.quirewright", std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

Steps::Steps(Choices& choices, std::filesystem::path scratch, const std::vector<const CommandDescriptor*>& rows,
             Learned learned)
    : choices_(choices), scratch_(std::move(scratch)), rows_(rows), learned_(std::move(learned)) {}

Step Steps::next(const Engine& engine) {
  const Facts facts = facts_of(engine);
  const CommandDescriptor* row = pending_;
  pending_ = nullptr;
  if (!row) {
    row = rows_[choices_.below(rows_.size())];
    prepared_ = 0;
  }
  Draw draw(choices_, facts, scratch_, row->id);
  // A row the engine would refuse as things are is most often prepared for.
  if (row->check && prepared_ < 2 && !draw.one_in(4))
    if (std::optional<std::string> refusal = row->check(engine))
      if (std::optional<Step> ready = preparation(draw, facts, *refusal)) {
        pending_ = row;
        ++prepared_;
        return *ready;
      }
  const std::vector<engine::DescribedParameter> described = engine::described_parameters(row->params);
  json::Value params = json::Value::empty_object();
  const json::Value* learned = learned_ ? learned_(*row) : nullptr;
  if (learned && learned->is_object() && !draw.one_in(3)) {
    // What the row took before, some members left out.
    for (const json::Member& m : *learned->as_object())
      if (!draw.one_in(3)) params.as_object()->set(m.key, m.value);
  } else {
    for (const engine::DescribedParameter& p : described)
      if (!p.optional || draw.one_in(2)) params.as_object()->set(p.key, draw.value(p, 0));
  }
  // Half the steps carry one edge.
  if (draw.one_in(2)) put_edge(draw, params, static_cast<Edge>(draw.below(static_cast<int>(Edge::kCount))), described, scratch_);
  keep_inside(row->id, params);
  return Step{std::string(row->id), std::move(params)};
}

void keep_inside(std::string_view command, json::Value& params) {
  if (!params.is_object()) return;
  // Nothing leaves the scratch folder or the process: a print is a dry run.
  if (command == "file.print") params.as_object()->set("dryRun", true);
  if (command == "script.run")
    params.as_object()->set("text", "type.align {\"align\": \"center\"}\nselection.set {\"ids\": [2]}");
}

std::optional<Step> step_preparation(Choices& choices, const CommandDescriptor& row, const Engine& engine) {
  if (!row.check) return std::nullopt;
  const std::optional<std::string> refusal = row.check(engine);
  if (!refusal) return std::nullopt;
  const Facts facts = facts_of(engine);
  Draw draw(choices, facts, std::filesystem::path(), row.id);
  return preparation(draw, facts, *refusal);
}

namespace {

// The setups the sweep makes for a row its required keys alone leave
// refused: what the refusal says is missing, made first, or the call's
// parameters mended to name what the fixture holds. Each step below
// reads a family of refusals, in the order they are tried.
struct SweepSetup {
  using Setup = std::vector<Step>;
  // A step that knew the refusal: its setup, or none where none can be
  // made (the row stays refused).
  using Found = std::optional<std::optional<Setup>>;

  SweepSetup(const std::filesystem::path& scratch, Engine& engine, std::string_view refusal)
      : scratch(scratch), engine(engine), refusal(refusal), facts(facts_of(engine)) {
    // The objects that are not text frames, in the fixture's order: the
    // group (and its two shapes), the path and the picture.
    for (std::uint64_t id : facts.items)
      if (std::find(facts.frames.begin(), facts.frames.end(), id) == facts.frames.end()) shapes.push_back(id);
    first_story = facts.stories.empty() ? 0 : facts.stories.front().first;
  }

  bool has(std::string_view w) const { return refusal.find(w) != std::string_view::npos; }
  json::Value path(std::string_view name) const { return json::Value((scratch / std::string(name)).string()); }
  bool fixture_shapes() const { return shapes.size() >= 4; }
  Step selected() const {
    return Step{"selection.set",
                json::Value::object({{"ids", json::Value::array({facts.frames.empty() ? 1 : facts.frames.front()})}})};
  }
  static Step select(const std::vector<std::uint64_t>& ids) {
    json::Value list = json::Value::empty_array();
    for (std::uint64_t id : ids) list.push(id);
    return Step{"selection.set", json::Value::object({{"ids", std::move(list)}})};
  }
  Step caret() const {
    return Step{"text.select", json::Value::object({{"story", first_story}, {"anchor", 0}, {"focus", 0}})};
  }
  // The rows that name what they act on by an id the document gives (the
  // draw gives object ids) run their setup here first and the call takes
  // the ids of what it made.
  const doc::Document* run(const Setup& setup) {
    // A setup step may be refused on a drawn document: the row's own call is what is checked.
    for (const Step& s : setup) (void)engine::execute_command(engine, s.command, s.params);
    const engine::DocumentSlot* slot = engine::active_slot(engine);
    return slot ? slot->document.get() : nullptr;
  }

  std::optional<Setup> open_state(json::Value& params) const;
  std::optional<Setup> selection() const;
  std::optional<Setup> names_and_layers(json::Object* given) const;
  std::optional<Setup> given_values(json::Object& given) const;
  std::optional<Setup> path_values(json::Object& given) const;
  std::optional<Setup> document_parts(json::Object& given) const;
  Found notes(json::Object& given);
  Found text_and_threads(json::Object& given);
  Found links_and_marks(json::Object& given);
  std::optional<Setup> renamed(json::Object& given) const;

  const std::filesystem::path& scratch;
  Engine& engine;
  std::string_view refusal;
  const Facts facts;
  std::vector<std::uint64_t> shapes;
  std::uint64_t first_story = 0;
};

// A book or library of three (the draws give indices below 3), a redo
// step, the clipboard, a saved file, the place cursor, a transform to
// repeat, a table cell.
std::optional<SweepSetup::Setup> SweepSetup::open_state(json::Value& params) const {
  if (has("no book open")) {
    // book.add: a document to add, where the draw gave a book's path.
    if (json::Value* v = params.is_object() ? params.as_object()->find("path") : nullptr;
        v && v->is_string() && v->as_string()->ends_with(".qwbook"))
      *v = path("fixture.quirewright");
    Setup setup{{"book.new", json::Value::object({{"path", path("sweep.qwbook")}})}};
    for (int n = 0; n < 3; ++n)
      setup.push_back({"book.add", json::Value::object({{"path", path("fixture.quirewright")}})});
    return setup;
  }
  if (has("no library open") || has("`library.remove`: no item ")) {
    Setup setup{{"library.new", json::Value::object({{"path", path("sweep.qwlibrary")}})}, selected()};
    for (int n = 0; n < 3; ++n) setup.push_back({"library.add", json::Value::empty_object()});
    return setup;
  }
  const Step edit{"swatch.create", json::Value::object({{"name", "Sweep Swatch"}, {"color", "#808080"}})};
  if (has("nothing to redo")) return Setup{edit, {"edit.undo", json::Value::empty_object()}};
  if (has("clipboard is empty")) return Setup{selected(), {"edit.copy", json::Value::empty_object()}};
  if (has("never been saved"))
    return Setup{{"file.saveAs", json::Value::object({{"path", path("sweep.quirewright")}})}, edit};
  if (has("nothing loaded in the place cursor"))
    return Setup{{"place.load", json::Value::object({{"path", path("picture.png")}})}};
  if (has("no transform to repeat"))
    return Setup{selected(), {"transform.move", json::Value::object({{"dx", 6}, {"dy", 6}})}};
  if ((has("not in a table cell") || has("insertion point in a table")) && !facts.tables.empty() &&
      !facts.tables_ids.empty())
    return Setup{{"table.select", json::Value::object({{"story", facts.tables.front().first},
                                                       {"table", facts.tables_ids.front()},
                                                       {"rows", json::Value::array({0, 0})},
                                                       {"cols", json::Value::array({0, 0})}})}};
  return std::nullopt;
}

// The fixture's shapes, frames or caret selected for the row.
std::optional<SweepSetup::Setup> SweepSetup::selection() const {
  if (fixture_shapes()) {
    if (has("select two or more shapes")) return Setup{select({shapes[shapes.size() - 2], shapes.back()})};
    if (has("select a frame with a placed graphic")) return Setup{select({shapes.back()})};
    if (has("select one group or rectangle frame")) return Setup{select({shapes.front()})};
    if (has("select a Flex Rodove container"))
      return Setup{select({shapes.front()}), {"flex.convert", json::Value::empty_object()}};
  }
  if (has("no text insertion point") && !facts.stories.empty()) return Setup{caret()};
  // The caret moves into the new footnote's text.
  if (has("not in footnote text") && !facts.stories.empty())
    return Setup{caret(), {"footnote.insert", json::Value::object({{"text", "A footnote."}})}};
  if ((has("select at least two objects") || has("select two or more paths")) && facts.frames.size() >= 2)
    return Setup{select({facts.frames[0], facts.frames[1]})};
  return std::nullopt;
}

// XML names and layer ids where the draw gave others: the call mended,
// nothing run first.
std::optional<SweepSetup::Setup> SweepSetup::names_and_layers(json::Object* given) const {
  if (!given) return std::nullopt;
  // "`Harness 555` isn't a valid XML name": the names the draw makes hold a
  // space (and the mender draws new ones, so the name refused is not always
  // the one the call holds now).
  if (has("isn't a valid XML name")) {
    std::vector<std::string> keys;
    for (const json::Member& m : *given)
      if (const std::string* text = m.value.as_string(); text && text->find(' ') != std::string::npos)
        keys.push_back(m.key);
    for (const std::string& key : keys) given->set(key, json::Value("HarnessTag"));
    if (!keys.empty()) return Setup{};
  }
  if (has("no such layer") && !facts.layer_ids.empty()) {
    // Layer ids, where the draw gave object ids.
    json::Value all = json::Value::empty_array();
    for (std::uint64_t id : facts.layer_ids) all.push(id);
    bool mended = false;
    for (std::string_view key : {"id", "into"})
      if (json::Value* v = given->find(key); v && v->is_number()) {
        *v = json::Value(facts.layer_ids.back());
        mended = true;
      }
    if (json::Value* v = given->find("ids"); v && v->is_array()) {
      *v = std::move(all);
      mended = true;
    }
    if (mended) return Setup{};
  }
  return std::nullopt;
}

// Values the refusal names a valid one of, or that the fixture holds.
std::optional<SweepSetup::Setup> SweepSetup::given_values(json::Object& given) const {
  auto set = [&](std::initializer_list<std::pair<std::string_view, json::Value>> keys) {
    for (const auto& [key, value] : keys) given.set(std::string(key), value);
    return Setup{};
  };
  if (has("unsupported or corrupt image") && given.find("path")) return set({{"path", path("picture.png")}});
  if (has("not a Quirewright document") && given.find("base64")) {
    std::ifstream in(scratch / "fixture.quirewright", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return set({{"base64", json::Value(engine::encode_base64(std::string_view(bytes)))}});
  }
  if (has("`text.move`: unknown dir")) return set({{"dir", json::Value("right")}});
  if (has("`layout.pages.applyParent`: no parent")) return set({{"parent", json::Value("B")}});
  // From the first frame's bounds to a larger box.
  if (has("`from` must be an array of four numbers")) {
    set({{"from", json::Value::array({72, 72, 300, 300})}, {"to", json::Value::array({72, 72, 400, 360})}});
    return Setup{selected()};
  }
  // The second story's text is plain ASCII.
  if (has("lies inside a character") && facts.stories.size() >= 2)
    return set({{"story", json::Value(facts.stories[1].first)}, {"start", json::Value(0)}, {"end", json::Value(7)}});
  if (has("use front, forward, backward or back")) return set({{"to", json::Value("front")}});
  if (has("integer multiple of 90 degrees")) return set({{"angle", json::Value(90)}});
  if (has("`layout.section`: no page 0")) return set({{"page", json::Value(1)}});
  if (has("stripes need `bands`")) return set({{"bands", json::Value::array({json::Value::array({0.0, 0.5})})}});
  if (has("built-in styles can't be deleted") || has("[None] can't be edited"))
    return set({{"name", json::Value(has("built-in") ? "Body" : "Strong")}});
  return std::nullopt;
}

// The fixture's open path (drawn through 72,500 200,560 300,500), or a
// path of two anchors.
std::optional<SweepSetup::Setup> SweepSetup::path_values(json::Object& given) const {
  if (fixture_shapes()) {
    const std::uint64_t path_id = shapes[shapes.size() - 2];
    auto on_path = [&](std::initializer_list<std::pair<std::string_view, json::Value>> keys) {
      given.set("id", json::Value(path_id));
      for (const auto& [key, value] : keys) given.set(std::string(key), value);
      return Setup{};
    };
    if (has("the object has no path")) return on_path({{"at", json::Value::array({136, 530})}});
    if (has("no such subpath")) return on_path({{"subpath", json::Value(0)}, {"anchor", json::Value(0)}});
    if (has("give p, in or out")) return on_path({{"p", json::Value::array({80, 505})}});
    if (has("the subpath is closed")) return on_path({});
    if (has("the drag didn't touch the path"))
      return on_path({{"points", json::Value::array({json::Value::array({72, 500}), json::Value::array({200, 560}),
                                                     json::Value::array({300, 500})})}});
  }
  if (has("a path needs at least two anchors")) {
    given.set("anchors", json::Value::array({json::Value::object({{"p", json::Value::array({400, 600})}}),
                                             json::Value::object({{"p", json::Value::array({500, 650})}})}));
    return Setup{};
  }
  return std::nullopt;
}

// A tag, a data source, a table of contents of the fixture's Body
// paragraphs, an index.
std::optional<SweepSetup::Setup> SweepSetup::document_parts(json::Object& given) const {
  if (has("no tag `")) {
    given.set("name", json::Value("SweepTag"));
    return Setup{{"xml.newTag", json::Value::object({{"name", "SweepTag"}})}};
  }
  if (has("select a data source")) {
    Setup setup{{"data.source.select", json::Value::object({{"path", path("records.csv")}, {"name", "records.csv"}})}};
    // A placeholder goes in at the caret.
    if (given.find("field")) {
      given.set("field", json::Value("name"));
      setup.push_back(caret());
    }
    return setup;
  }
  const json::Value toc_entries = json::Value::array({json::Value::object({{"style", "Body"}})});
  if (has("`toc.generate`: missing field `style`") && given.find("entries")) {
    given.set("entries", toc_entries);
    if (given.find("style")) given.set("style", json::Value("Body"));
    return Setup{};
  }
  if (has("no table of contents")) return Setup{{"toc.generate", json::Value::object({{"entries", toc_entries}})}};
  if (has("give `topic` or select the text to index")) {
    given.set("topic", json::Value("Sweep Topic"));
    return Setup{caret()};
  }
  if (has("the document has no index"))
    return Setup{caret(),
                 {"index.addReference", json::Value::object({{"topic", "Sweep Topic"}})},
                 {"index.generate", json::Value::empty_object()}};
  return std::nullopt;
}

// "no note 21", "no footnote 11", "no endnote 20": the fixture's note and
// footnote, an endnote made at the start of the first story.
SweepSetup::Found SweepSetup::notes(json::Object& given) {
  const bool endnote = has("no endnote ");
  if (!has("no note ") && !has("no footnote ") && !endnote) return std::nullopt;
  Setup setup;
  if (endnote && !facts.stories.empty())
    setup = {caret(), {"endnote.insert", json::Value::object({{"text", "An endnote."}})}};
  const doc::Document* d = run(setup);
  if (!d) return std::optional<Setup>();
  for (const auto& [id, story] : d->stories) {
    std::optional<std::uint64_t> note;
    if (has("no note ") && !story->extras->editorial.empty()) note = story->extras->editorial.front()->id;
    if (has("no footnote ") && !story->extras->notes.empty()) note = story->extras->notes.front()->id;
    if (endnote && !story->extras->endnotes.empty()) note = story->extras->endnotes.front()->id;
    if (!note) continue;
    given.set("story", json::Value(id.value));
    given.set("id", json::Value(*note));
    return std::optional<Setup>(setup);
  }
  return std::optional<Setup>();
}

// Type on the fixture's path, a point in a text frame, a shape of a Flex
// Rodove container, cross-references, a frame threaded to another.
SweepSetup::Found SweepSetup::text_and_threads(json::Object& given) {
  if (has("type goes on empty paths") && fixture_shapes()) {
    given.set("id", json::Value(shapes[shapes.size() - 2]));
    return std::optional<Setup>(Setup{});
  }
  if (has("not type on a path") && fixture_shapes()) {
    const std::uint64_t path_id = shapes[shapes.size() - 2];
    return std::optional<Setup>(Setup{{"type.onPath", json::Value::object({{"id", path_id}})}, select({path_id})});
  }
  if (has("not a text frame") && !facts.frames.empty() && given.find("frame")) {
    given.set("frame", json::Value(facts.frames.front()));
    given.set("point", json::Value::array({100, 100}));
    return std::optional<Setup>(Setup{});
  }
  // One of the group's shapes, once the group is a Flex Rodove container.
  if (has("give `to` or `by`") && fixture_shapes()) {
    given.set("id", json::Value(shapes[1]));
    given.set("to", json::Value(0));
    return std::optional<Setup>(Setup{select({shapes.front()}), {"flex.convert", json::Value::empty_object()}});
  }
  // A cross-reference at the start of the first story to its second
  // paragraph, under the format every document has.
  const json::Value xref_to = json::Value::object({{"story", first_story}, {"para", 1}});
  if (has("give `anchor`, `paragraph` or `story` + `para`") && !facts.stories.empty()) {
    given.set("story", json::Value(first_story));
    given.set("para", json::Value(1));
    return std::optional<Setup>(Setup{caret()});
  }
  if (has("no cross-reference format `") && !facts.stories.empty()) {
    given.set("format", json::Value("Full Paragraph & Page Number"));
    if (!given.find("index")) return std::optional<Setup>(Setup{caret()});
    given.set("story", json::Value(first_story));
    given.set("index", json::Value(0));
    return std::optional<Setup>(Setup{caret(), {"xref.insert", xref_to}});
  }
  // Below the fixture's objects on the first page.
  const json::Value empty_rect = json::Value::array({72, 600, 300, 700});
  if (has("give two of from, to and rect") && !facts.frames.empty()) {
    given.set("from", json::Value(facts.frames.front()));
    given.set("rect", empty_rect);
    return std::optional<Setup>(Setup{});
  }
  // "no frame follows i11 in its thread": the first frame threaded to a new
  // empty one, and selected again.
  if ((has("no frame follows") || has("is not threaded")) && !facts.frames.empty()) {
    Setup setup{{"frame.create", json::Value::object({{"rect", empty_rect}, {"content", "text"}})}};
    if (!run(setup)) return std::optional<Setup>();
    const Facts after = facts_of(engine);
    if (after.frames.size() <= facts.frames.size()) return std::optional<Setup>();
    setup.push_back(
        {"text.thread", json::Value::object({{"from", facts.frames.front()}, {"to", after.frames.back()}})});
    setup.push_back(select({facts.frames.front()}));
    return std::optional<Setup>(setup);
  }
  return std::nullopt;
}

// A hyperlink, three bookmarks, a guide.
SweepSetup::Found SweepSetup::links_and_marks(json::Object& given) {
  if (has("no hyperlink ")) {
    const Setup setup{selected(), {"hyperlink.create", json::Value::object({{"url", "https://example.com/"}})}};
    const doc::Document* d = run(setup);
    if (!d || d->hyperlinks.empty()) return std::optional<Setup>();
    given.set("id", json::Value(d->hyperlinks.back().id));
    return std::optional<Setup>(setup);
  }
  if (has("no bookmark ")) {
    Setup setup;
    for (int n = 0; n < 3; ++n) setup.push_back({"bookmark.add", json::Value::empty_object()});
    if (json::Value* v = given.find("index"); v && !(v->is_integer() && v->get_u64() < 3)) *v = json::Value(0);
    return std::optional<Setup>(setup);
  }
  if (has("no such guide")) {
    // A guide on the first page of the first spread, the one the call names.
    given.set("spread", json::Value(0));
    given.set("page", json::Value(0));
    given.set("index", json::Value(0));
    return std::optional<Setup>(Setup{{"guide.add", json::Value::object({{"orientation", "horizontal"},
                                                                         {"position", 200},
                                                                         {"spread", 0},
                                                                         {"page", 0}})}});
  }
  return std::nullopt;
}

// "no color group `Harness 215`", "no variable `Harness 525`": one made
// under a name the call then gives; "a condition named `Draft` exists": a
// name the document does not hold. The name refused is the one quoted
// after "invalid parameters for `swatch.moveToGroup`: ", and the call may
// hold another under the same key (the mender draws new names).
std::optional<SweepSetup::Setup> SweepSetup::renamed(json::Object& given) const {
  const std::size_t after = refusal.find("`: ");
  const std::optional<std::string> name = quoted(refusal, after == std::string_view::npos ? 0 : after + 3);
  auto rename = [&](std::string_view to) {
    std::vector<std::string> keys;
    for (const json::Member& m : given)
      if (const std::string* text = m.value.as_string(); text && name && *text == *name) keys.push_back(m.key);
    if (keys.empty())
      for (std::string_view key : {"group", "name"})
        if (const json::Value* v = given.find(key); v && v->is_string()) {
          keys.emplace_back(key);
          break;
        }
    for (const std::string& key : keys) given.set(key, json::Value(std::string(to)));
    return !keys.empty();
  };
  if (has("no color group `") && rename("Sweep Group"))
    return Setup{{"swatch.newColorGroup", json::Value::object({{"name", "Sweep Group"}})}};
  if (has("no variable `") && rename("Sweep Variable"))
    return Setup{{"variables.define",
                  json::Value::object({{"name", "Sweep Variable"}, {"type", "custom"}, {"text", "varied"}})}};
  if (has("` exists") && rename("Sweep Name")) return Setup{};
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Step>> sweep_setup(const std::filesystem::path& scratch, Engine engine,
                                             std::string_view refusal, json::Value& params) {
  SweepSetup s(scratch, engine, refusal);
  if (auto setup = s.open_state(params)) return setup;
  if (auto setup = s.selection()) return setup;
  json::Object* given = params.as_object();
  if (auto setup = s.names_and_layers(given)) return setup;
  if (!given) return std::nullopt;
  if (auto setup = s.given_values(*given)) return setup;
  if (auto setup = s.path_values(*given)) return setup;
  if (auto setup = s.document_parts(*given)) return setup;
  if (SweepSetup::Found found = s.notes(*given)) return *found;
  if (SweepSetup::Found found = s.text_and_threads(*given)) return *found;
  if (SweepSetup::Found found = s.links_and_marks(*given)) return *found;
  return s.renamed(*given);
}

json::Value drawn_parameters(Choices& choices, const std::filesystem::path& scratch, const CommandDescriptor& row,
                             const Engine& engine) {
  const Facts facts = facts_of(engine);
  Draw draw(choices, facts, scratch, row.id);
  json::Value base = json::Value::empty_object();
  for (const engine::DescribedParameter& p : engine::described_parameters(row.params))
    base.as_object()->set(p.key, draw.value(p, 0));
  return base;
}

json::Value drawn_value(Choices& choices, const std::filesystem::path& scratch, const CommandDescriptor& row,
                        const Engine& engine, const engine::DescribedParameter& member) {
  const Facts facts = facts_of(engine);
  Draw draw(choices, facts, scratch, row.id);
  return draw.value(member, 0);
}

namespace {

// The member at a dotted path ("margins.left", "widths[2]"), made when
// `make` is set; none when the path leads through something else.
json::Value* at_path(json::Value& root, std::string_view path, bool make) {
  json::Value* v = &root;
  std::size_t at = 0;
  while (at < path.size() && v) {
    std::size_t end = path.find_first_of(".[", at);
    if (end == std::string_view::npos) end = path.size();
    const std::string key(path.substr(at, end - at));
    if (!key.empty()) {
      json::Object* o = v->as_object();
      if (!o) return nullptr;
      json::Value* next = o->find(key);
      if (!next && make) next = &o->set(key, json::Value());
      v = next;
    }
    at = end;
    if (at < path.size() && path[at] == '[') {
      const std::size_t close = path.find(']', at);
      if (close == std::string_view::npos) return nullptr;
      const std::size_t index = std::strtoull(std::string(path.substr(at + 1, close - at - 1)).c_str(), nullptr, 10);
      json::Array* a = v ? v->as_array() : nullptr;
      v = a && index < a->size() ? &(*a)[index] : nullptr;
      at = close + 1;
    }
    if (at < path.size() && path[at] == '.') ++at;
  }
  return v;
}

// A leaf under `root` whose compact text is `text`.
json::Value* leaf_with_text(json::Value& root, std::string_view text) {
  std::vector<Leaf> leaves;
  collect_leaves(root, nullptr, "", 0, leaves);
  for (Leaf& l : leaves)
    if (json::to_compact(*l.value).value_or("") == text) return l.value;
  return nullptr;
}

// The first member named `key` anywhere under `root`.
json::Value* member_named(json::Value& root, std::string_view key) {
  std::vector<Leaf> leaves;
  collect_leaves(root, nullptr, "", 0, leaves);
  for (Leaf& l : leaves)
    if (l.parent && l.key == key) return l.value;
  return nullptr;
}

// A value of the kind a refusal expects ("a string", "f64", "an array of
// length 3", "a boolean", "string or map" …).
json::Value value_for(Draw& draw, std::string_view expected, std::string_view key) {
  auto has = [&](std::string_view w) { return expected.find(w) != std::string_view::npos; };
  if (has("length ")) {
    const std::size_t n = std::strtoull(std::string(expected.substr(expected.find("length ") + 7)).c_str(), nullptr, 10);
    json::Value a = json::Value::empty_array();
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 16); ++i) a.push(json::Value(i == 0 ? 100 : 50));
    return a;
  }
  if (has("bool") || has("true or false")) return json::Value(true);
  if (has("tuple of size ")) {
    const std::size_t n = std::strtoull(std::string(expected.substr(expected.find("size ") + 5)).c_str(), nullptr, 10);
    json::Value a = json::Value::empty_array();
    for (std::size_t i = 0; i < std::min<std::size_t>(n, 16); ++i) a.push(json::Value(1));
    return a;
  }
  // {"kind": …}: the variant is named by the refusal that follows.
  if (has("tagged enum")) return json::Value::object({{"kind", "harness"}});
  if (has("object id")) return has("array") ? json::Value::array({draw.item()}) : json::Value(draw.item());
  if (has("array") || has("sequence") || has("list")) return json::Value::array({json::Value(1)});
  if (has("string")) return json::Value(draw.name(key));
  if (has("map") || has("object") || has("struct")) return json::Value::empty_object();
  if (has("non-negative integer") || has("u32") || has("u64") || has("integer") || has("u8") || has("u16"))
    return json::Value(1);
  return json::Value(1.0);
}

}  // namespace

// The parameter an error names: in backticks, or as the first word
// ("tint must be a tint from 0 to 1", "hScale: must be from 0.01 to 10").
std::optional<std::string> parameter_named(std::string_view text) {
  std::optional<std::string> key = text.starts_with("`") ? quoted(text) : std::nullopt;
  if (!key) {
    const std::size_t word = text.find_first_of(" :");
    if (word != std::string_view::npos && word > 0 && engine::is_param_identifier(text.substr(0, word)) &&
        (text.substr(word).starts_with(" must be ") || text.substr(word).starts_with(": must be ")))
      key = std::string(text.substr(0, word));
  }
  return key;
}

// "insets need four numbers": the member given a list of that many.
// Whether it changed; nullopt where the message is of another kind.
std::optional<bool> mend_number_count(std::string_view text, json::Value& params) {
  const std::size_t word = text.find(' ');
  const std::string_view rest = word == std::string_view::npos ? std::string_view() : text.substr(word + 1);
  static constexpr std::string_view kCounts[] = {"two", "three", "four"};
  for (std::size_t n = 0; n < std::size(kCounts); ++n)
    for (std::string_view verb : {"need ", "needs "})
      if (rest == fmt::format("{}{} numbers", verb, kCounts[n]))
        if (json::Value* member = member_named(params, text.substr(0, word))) {
          json::Value list = json::Value::empty_array();
          for (std::size_t i = 0; i < n + 2; ++i) list.push(json::Value(12));
          if (json::to_compact(list).value_or("") == json::to_compact(*member).value_or("")) return false;
          *member = std::move(list);
          return true;
        }
  return std::nullopt;
}

// A name the harness made up that the document does not know: one it
// does. Whether it changed; nullopt where the message names none.
std::optional<bool> mend_unknown_name(std::string_view text, json::Value& params, Draw& draw) {
  for (std::size_t at = text.find('`'); at != std::string_view::npos; at = text.find('`', text.find('`', at + 1) + 1)) {
    const std::optional<std::string> shown = quoted(text, at);
    if (!shown || !shown->starts_with("Harness ")) {
      if (!shown) break;
      continue;
    }
    std::vector<Leaf> leaves;
    collect_leaves(params, nullptr, "", 0, leaves);
    for (Leaf& l : leaves)
      if (l.value->is_string() && *l.value->as_string() == *shown) {
        const std::string other = draw.name(l.key);
        if (other == *shown) return false;
        *l.value = other;
        return true;
      }
    break;
  }
  return std::nullopt;
}

// "`k` must be a string" and its kin: the member `key` given a value of
// that kind (the low end of a range "from" one). Whether it changed;
// nullopt where the message is of another kind.
std::optional<bool> mend_kind(std::string_view text, const std::string& key, json::Value& member, Draw& draw) {
  constexpr std::string_view kMustBe = "` must be ";
  const std::size_t at = text.find(kMustBe);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = text.substr(at + kMustBe.size());
  const std::size_t from = rest.find("from ");
  if (from != std::string_view::npos && from < 12) {
    const double low = std::strtod(std::string(rest.substr(from + 5)).c_str(), nullptr);
    member = json::Value(low > 0 ? low : 0.0);
    return true;
  }
  json::Value fixed = value_for(draw, rest, key);
  if (json::to_compact(fixed).value_or("") == json::to_compact(member).value_or("")) return false;
  member = std::move(fixed);
  return true;
}

// "…: invalid type: integer `12`, expected a string" (`rest` what follows
// "invalid type: "): the leaf shown, or the member, given a value of the
// kind expected. Whether one was given.
bool mend_type(std::string_view rest, const std::optional<std::string>& key, json::Value* member, json::Value& params,
               Draw& draw) {
  const std::optional<std::string> shown = quoted(rest);
  const std::size_t expected = rest.find("expected ");
  if (expected == std::string_view::npos) return false;
  const std::string_view wanted = rest.substr(expected + 9);
  json::Value* leaf = shown ? leaf_with_text(member ? *member : params, *shown) : nullptr;
  if (!leaf && member && !shown) leaf = member;
  if (!leaf && member && rest.starts_with("null")) leaf = member;
  if (leaf) {
    *leaf = value_for(draw, wanted, key.value_or(""));
    return true;
  }
  if (member) {
    *member = value_for(draw, wanted, *key);
    return true;
  }
  return false;
}

bool mend_parameters(Choices& choices, const Engine& engine, std::string_view command, json::Value& params,
                     std::string_view error) {
  const Facts facts = facts_of(engine);
  Draw draw(choices, facts, std::filesystem::path(), command);
  if (!params.is_object()) {
    params = json::Value::empty_object();
    return true;
  }
  // "invalid parameters for `id`: …": what follows names the parameter.
  std::string_view text = error;
  if (const std::size_t colon = text.find("`: "); text.starts_with("invalid parameters for") && colon != std::string_view::npos)
    text = text.substr(colon + 3);
  std::optional<std::string> key = parameter_named(text);
  if (!key)
    if (std::optional<bool> mended = mend_number_count(text, params)) return *mended;
  std::string_view rule = text;
  if (key && !text.starts_with("`")) {
    // "k must be …" reads as "`k` must be …" does.
    static thread_local std::string normal;
    const std::size_t at = text.find("must be ");
    normal = "`" + *key + "` " + std::string(text.substr(at));
    rule = normal;
  }
  text = rule;
  json::Value* member = key ? at_path(params, *key, false) : nullptr;
  if (key && !member) member = member_named(params, *key);
  auto after = [&](std::string_view w) -> std::optional<std::string_view> {
    const std::size_t at = text.find(w);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + w.size());
  };
  // "unknown parameter `k` (…)" / "unknown key `r.k` (…)", as the
  // declared parameters' reader refuses a key: the member goes.
  for (std::string_view w : {"unknown parameter `", "unknown key `"})
    if (auto rest = after(w)) {
      const std::string path(rest->substr(0, rest->find('`')));
      const std::size_t dot = path.rfind('.');
      json::Value* parent = dot == std::string::npos ? &params : at_path(params, path.substr(0, dot), false);
      if (json::Object* o = parent ? parent->as_object() : nullptr)
        if (o->erase(dot == std::string::npos ? path : path.substr(dot + 1))) return true;
    }
  // "`k` must be one of a, b, not \"x\"": the first of them.
  if (key && member)
    if (auto rest = after("must be one of ")) {
      *member = json::Value(std::string(rest->substr(0, std::min(rest->find(','), rest->find(" not ")))));
      return true;
    }
  // "`k` must be a string" and its kin.
  if (key && member)
    if (std::optional<bool> mended = mend_kind(text, *key, *member, draw)) return *mended;
  // "…: unknown variant `x`, expected one of `a`, `b`" / "expected `a` or `b`".
  if (auto rest = after("unknown variant `")) {
    const std::string given = std::string(rest->substr(0, rest->find('`')));
    const std::size_t expected = rest->find("expected");
    const std::optional<std::string> first = expected == std::string_view::npos ? std::nullopt : quoted(*rest, expected);
    json::Value* leaf = leaf_with_text(member ? *member : params, json::to_compact(json::Value(given)).value_or(""));
    if (first && leaf) {
      *leaf = json::Value(*first);
      return true;
    }
  }
  // "…: invalid type: integer `12`, expected a string".
  if (auto rest = after("invalid type: "); rest && mend_type(*rest, key, member, params, draw)) return true;
  // "…: unknown field `f`, expected …": the member goes.
  if (auto rest = after("unknown field `")) {
    const std::string field(rest->substr(0, rest->find('`')));
    std::vector<Leaf> leaves;
    collect_leaves(params, nullptr, "", 0, leaves);
    for (Leaf& l : leaves)
      if (l.parent && l.key == field && l.parent->as_object()) {
        l.parent->as_object()->erase(field);
        return true;
      }
  }
  // "missing `k`" / "missing field `f`": a value is given, its kind mended next.
  if (auto rest = after("missing ")) {
    if (std::optional<std::string> name = quoted(*rest)) {
      json::Value* made = at_path(member ? *member : params, *name, true);
      if (made && made->is_null()) {
        *made = json::Value(draw.name(*name));
        return true;
      }
    }
  }
  if (std::optional<bool> mended = mend_unknown_name(text, params, draw)) return *mended;
  if (auto rest = after("no layer with id ")) {
    const std::string id(rest->substr(0, rest->find_first_not_of("0123456789")));
    if (json::Value* leaf = leaf_with_text(params, id); leaf && !facts.layer_ids.empty()) {
      *leaf = json::Value(draw.pick(facts.layer_ids));
      return true;
    }
  }
  // "no object with id 5", "no such …": an object the document holds.
  if (auto rest = after("no object with id ")) {
    const std::string id(rest->substr(0, rest->find_first_not_of("0123456789")));
    if (json::Value* leaf = leaf_with_text(params, id)) {
      *leaf = json::Value(draw.item());
      return true;
    }
  }
  return false;
}

std::vector<Step> edge_steps(const CommandDescriptor& row, const json::Value& given, std::string_view under) {
  json::Value base = given;
  std::vector<Leaf> leaves;
  collect_leaves(base, nullptr, "", 0, leaves);
  // The values at `under` and inside it, by where they are in `base`.
  std::unordered_set<const json::Value*> wanted;
  if (!under.empty()) {
    json::Value* at = at_path(base, under, false);
    if (!at) return {};
    std::vector<Leaf> inside;
    collect_leaves(*at, &base, "", 1, inside);
    for (const Leaf& l : inside) wanted.insert(l.value);
    wanted.insert(at);
  }
  std::vector<Step> out;
  const std::string id(row.id);
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    const Leaf& leaf = leaves[i];
    if (!leaf.parent || (!under.empty() && !wanted.contains(leaf.value))) continue;
    std::vector<json::Value> edges;
    if (leaf.value->is_number()) {
      edges = {json::Value(1e40), json::Value(std::uint64_t{2147483648}), json::Value(1e-320), json::Value(-5)};
    } else if (leaf.value->is_string()) {
      const std::string_view key = leaf.key;
      const bool named = key.find("ame") != std::string_view::npos || key == "prefix" || key == "to" ||
                         key == "rename" || key == "group" || key == "swatch";
      if (named) edges = {json::Value(""), json::Value(std::string("Harness\0name", 12))};
    } else if (const json::Array* list = leaf.value->as_array(); list && !list->empty() && list->front().is_u64()) {
      // A list of ids with its first named again: a set holds it once.
      json::Value twice = *leaf.value;
      twice.push(list->front());
      edges = {std::move(twice)};
    }
    for (const json::Value& edge : edges) {
      json::Value params = base;
      std::vector<Leaf> copy;
      collect_leaves(params, nullptr, "", 0, copy);
      *copy[i].value = edge;
      keep_inside(id, params);
      out.push_back(Step{id, std::move(params)});
    }
  }
  return out;
}

namespace {

// Every item of the document's spreads and parent spreads by id, groups'
// children included, each with whether it stands on its spread itself.
struct Held {
  const doc::Item* item;
  bool top;
};
void items_by_id(const std::vector<doc::ItemRef>& items, std::map<std::uint64_t, Held>& out, int depth) {
  if (depth > 64) return;
  for (const doc::ItemRef& item : items) {
    out.emplace(item->id.value, Held{&*item, depth == 0});
    if (const auto* group = item->content.group()) items_by_id(group->items, out, depth + 1);
  }
}
std::map<std::uint64_t, Held> items_by_id(const doc::Document& d) {
  std::map<std::uint64_t, Held> out;
  for (const auto* spreads : {&d.spreads, &d.parents})
    for (const auto& spread : *spreads) items_by_id(spread->items, out, 0);
  return out;
}

}  // namespace

ItemChanges items_changed(const doc::Document& before, const doc::Document& after) {
  const auto was = items_by_id(before);
  ItemChanges n;
  for (const auto& [id, now] : items_by_id(after)) {
    auto it = was.find(id);
    if (it != was.end() && *it->second.item == *now.item) continue;
    ++n.all;
    if (now.top) ++n.top;
  }
  return n;
}

namespace {

std::size_t layer_count(const doc::Document& d) { return d.layers.size(); }
std::size_t guide_count(const doc::Document& d) {
  std::size_t n = 0;
  for (const auto* list : {&d.spreads, &d.parents})
    for (const doc::SpreadHandle& spread : *list)
      for (const doc::Page& page : spread->pages) n += page.guides.size();
  return n;
}
std::size_t top_item_count(const doc::Document& d) {
  std::size_t n = 0;
  for (const doc::SpreadHandle& spread : d.spreads) n += spread->items.size();
  return n;
}

// A command's count of what it made or took away, and the number the
// document holds of it.
struct CountedChange {
  std::string_view command, key, what;
  std::size_t (*count)(const doc::Document&);
  bool grows;
};
constexpr CountedChange kCountedChanges[] = {
    {"layer.merge", "merged", "layers", layer_count, false},
    {"layer.deleteUnused", "deleted", "layers", layer_count, false},
    {"guide.deleteAll", "deleted", "guides", guide_count, false},
    {"edit.stepAndRepeat", "created", "objects on their spreads", top_item_count, true},
};

}  // namespace

std::optional<std::string> answer_mismatch(const Step& step, const json::Value& answer, const doc::Document& before,
                                           const doc::Document& after, bool changed) {
  const json::Object* o = answer.as_object();
  if (!o) return std::nullopt;
  // Ids of what the command made or moved (objects, or the hyperlinks
  // made of them) are there afterwards.
  auto holds = [&](std::uint64_t n) {
    return doc::item_by_id(after, ItemId{n}) || doc::find_anchored_item(after, ItemId{n}) ||
           std::ranges::any_of(after.hyperlinks, [&](const doc::Hyperlink& h) { return h.id == n; });
  };
  if (const json::Value* ids = o->find("ids"); ids && ids->is_array())
    for (const json::Value& id : *ids->as_array())
      if (const std::uint64_t* n = id.as_u64(); n && !holds(*n) && !doc::item_by_id(before, ItemId{*n}))
        return fmt::format("the answer names object {}, which the document does not hold{}", *n,
                           changed ? "" : " (and the step changed nothing)");
  // The objects, stories and tables the answer names are ones the
  // document handed out (an anchor's or a note's `id` counts apart).
  for (const json::Member& m : *o)
    if (m.key == "story" || m.key == "table" || m.key == "ids")
      for (const json::Value& id : m.value.is_array() ? *m.value.as_array() : json::Array{m.value})
        if (const std::uint64_t* n = id.as_u64(); n && *n > std::max(before.next_id, after.next_id))
          return fmt::format("the answer's `{}` names {}, an id the document never handed out (the last is {})", m.key,
                             *n, std::max(before.next_id, after.next_id));
  // A count of changes: one above none changed the document, and none
  // changed nothing.
  for (std::string_view key : {"moved", "changed", "replaced", "removed", "deleted", "updated", "applied", "added",
                                "merged", "created", "resized", "reversed"}) {
    const json::Value* v = o->find(key);
    const std::optional<std::uint64_t> n = v ? v->get_u64() : std::nullopt;
    if (!n) continue;
    if (*n > 0 && !changed)
      return fmt::format("the answer counts {} `{}`, yet the document holds what it held", *n, key);
  }
  // An object command's count of the objects it changed or moved lies
  // between the objects on their spreads whose record changed (a group
  // holding what changed among them) and all objects whose record changed,
  // groups' children among them: a group and its child named together
  // count twice, a copied group once.
  if (step.command.starts_with("object.") || step.command.starts_with("transform."))
    for (std::string_view key : {"changed", "moved", "resized"})
      if (const json::Value* v = o->find(key); v && v->get_u64())
        if (const ItemChanges n = items_changed(before, after); *v->get_u64() < n.top || *v->get_u64() > n.all)
          return fmt::format("the answer counts {} `{}`, yet {} objects' records changed, {} of them on their spreads",
                             *v->get_u64(), key, n.all, n.top);
  // The counts of what a document holds a number of (its layers, a
  // spread's guides, its objects): the answer's count is the change in it.
  for (const CountedChange& counted : kCountedChanges) {
    if (step.command != counted.command) continue;
    const json::Value* v = o->find(counted.key);
    const std::optional<std::uint64_t> n = v ? v->get_u64() : std::nullopt;
    if (!n) continue;
    const std::size_t was = counted.count(before), now = counted.count(after);
    const std::size_t change = counted.grows ? (now > was ? now - was : 0) : (was > now ? was - now : 0);
    if (*n != change)
      return fmt::format("the answer counts {} `{}`, yet the document's {} went from {} to {}", *n, counted.key,
                         counted.what, was, now);
  }
  // Pages the answer counts are there.
  const std::size_t pages_before = doc::total_pages(before), pages_after = doc::total_pages(after);
  if (const json::Value* v = o->find("pagesAdded"); v && v->get_u64()) {
    const std::uint64_t added = *v->get_u64();
    const std::uint64_t grown = pages_after > pages_before ? pages_after - pages_before : 0;
    if (added != grown)
      return fmt::format("the answer says {} pages were added, the document grew by {}", added, grown);
  }
  if (const json::Value* v = o->find("total"); v && v->get_u64() && step.command.starts_with("layout.pages."))
    if (*v->get_u64() != pages_after)
      return fmt::format("the answer gives {} pages in all, the document has {}", *v->get_u64(), pages_after);
  return std::nullopt;
}

}  // namespace qw::commands::harness
