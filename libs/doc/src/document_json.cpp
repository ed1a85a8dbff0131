// The JSON descriptions of the document record and its document-level
// records, settings and data-merge set-up; the library and book files; the
// command-result values of records.
//
// Each header's descriptions are defined here with their family rather than
// in a file of their own: every file of the codec parses the same record
// headers, which cost more to compile than the descriptions themselves.

#include "qw/doc/document_json.hpp"


#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "qw/base/background_release.hpp"
#include "qw/base/fault.hpp"
#include "qw/base/jobs.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/base/json_cursor.hpp"
#include "qw/base/json_failed_member.hpp"
#include "qw/base/json_taker.hpp"
#include "qw/doc/data_merge_json.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/document_json_split.hpp"
#include "qw/doc/document_migrate.hpp"
#include "qw/doc/document_records_json.hpp"
#include "qw/doc/interactive_json.hpp"
#include "qw/doc/library_json.hpp"
#include "qw/doc/notes_json.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/record_values.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/doc/spread_json.hpp"
#include "qw/doc/story_json.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/styles_sheet_json.hpp"
#include "qw/doc/swatch_json.hpp"
#include "qw/doc/text_variables.hpp"
#include "record_ranges_internal.hpp"

namespace j = qw::json;

// ---- qw/doc/document_json.hpp ----

namespace qw::doc {

namespace {

// A map keyed by typed ids ("stories"): decimal keys in quotes, written in
// ascending id order.
template <class Id, class T, class Map = std::map<Id, T>>
struct IdMap {
  static Status read(j::Value& v, Map& out, const j::ReadContext& ctx) {
    std::map<std::uint64_t, T> raw;
    if (auto s = j::Codec<std::map<std::uint64_t, T>>::read(v, raw, ctx); !s) return s;
    Map m;
    if constexpr (requires { m.reserve(raw.size()); }) m.reserve(raw.size());
    for (auto& [id, item] : raw) m.emplace_hint(m.end(), Id{id}, std::move(item));
    out = std::move(m);
    return j::detail::ok();
  }
  static void write(j::Writer& w, const Map& x) {
    w.begin_object();
    for (const auto& [id, item] : x) {
      w.key(std::to_string(id.value));
      j::Codec<T>::write(w, item);
    }
    w.end_object();
  }
  static j::Value to_value(const Map& x) {
    j::Object o;
    for (const auto& [id, item] : x) o.set(std::to_string(id.value), j::Codec<T>::to_value(item));
    return j::Value(std::move(o));
  }
};

}  // namespace

const j::Record<Document>& describe_json(j::Of<Document>) {
  using D = Document;
  static const auto r =
      j::Record<D>("Document")
          .field("title", &D::title)
          .field("settings", &D::settings)
          .field("spreads", &D::spreads)
          .field("parents", &D::parents)
          .field("layers", &D::layers)
          .field("stories", &D::stories, j::as<IdMap<StoryId, StoryRef, StoryMap>>)
          .field("styles", &D::styles)
          .field("swatches", &D::swatches)
          .field("colorGroups", &D::color_groups, j::defaulted, j::omit_if_empty)
          .field("xml", &D::xml, j::defaulted, j::omit_if_default)
          .field("articles", &D::articles, j::defaulted, j::omit_if_empty)
          .field("strokeStyles", &D::stroke_styles, j::defaulted, j::omit_if_empty)
          .field("inks", &D::inks, j::defaulted, j::omit_if(ink_manager_is_default))
          .field("endnoteOptions", &D::endnote_options, j::default_to(default_endnote_options()))
          .field("endnoteStory", &D::endnote_story, j::defaulted)
          .field("conditions", &D::conditions, j::defaulted, j::omit_if_empty)
          .field("sections", &D::sections)
          .field("assets", &D::assets, j::defaulted)
          .field("hyperlinks", &D::hyperlinks, j::defaulted, j::omit_if_empty)
          .field("dataMerge", &D::data_merge, j::defaulted, j::omit_if(data_merge_is_default))
          .field("bookmarks", &D::bookmarks, j::defaulted, j::omit_if_empty)
          .field("userWords", &D::user_words, j::defaulted, j::omit_if_empty)
          .field("hyphenationExceptions", &D::hyphenation_exceptions, j::defaulted,
                 j::omit_if_empty)
          .field("toc", &D::toc, j::defaulted)
          .field("textVariables", &D::text_variables, j::default_to(default_text_variables()))
          .field("footnoteOptions", &D::footnote_options, j::default_to(default_footnote_options()))
          .field("xrefFormats", &D::xref_formats, j::default_to(default_xref_formats()))
          .field("index", &D::index, j::defaulted)
          .field("created", &D::created, j::defaulted)
          .field("modified", &D::modified, j::defaulted)
          .field("nextId", &D::next_id);
  return r;
}

Res<std::string> document_to_json_pretty(const Document& doc) {
  // A number that is not finite fails the writing by name: the reader
  // refuses null where a number belongs, so a file written with one would
  // not open. Only a caller that holds a NullForNonFinite (the recovery copy,
  // better kept with a hole than lost) has it written as null.
  j::Writer w(j::Style::pretty);
  j::write(w, doc);
  return std::move(w).finish();
}

namespace {

// Lets go of a document's value tree with the values of its long lists and
// maps (a long document's spreads) freed side by side: its millions of
// values freed in turn were a third of opening a book.
void release_value_tree(j::Value& tree) {
  j::Object* top = tree.as_object();
  if (!top) return;
  for (j::Member& m : top->members_for_move()) {
    if (j::Array* list = m.value.as_array(); list && list->size() >= j::kElementsOnThreads)
      run_on_threads(list->size(), [&](std::size_t i) { (*list)[i] = j::Value(); });
    else if (j::Object* map = m.value.as_object(); map && map->size() >= j::kElementsOnThreads)
      run_on_threads(map->size(), [&](std::size_t i) { map->members_for_move()[i].value = j::Value(); });
  }
}

}  // namespace

Res<Document> deserialize_document(j::Value value, MemoryBudget* budget) {
  // Equal formats of all stories, notes and cells are one record.
  RecordPools pools;
  j::ReadContext ctx;
  ctx.pools = &pools;
  ctx.budget = budget;
  Document d{};
  auto read = j::decode_into(value, d, ctx);
  release_value_tree(value);
  if (!read && budget && budget->exceeded()) return error(budget->refusal());
  if (!read) return std::unexpected(std::move(read.error()));
  return d;
}

namespace {

using TextResult = Result<Document, DocumentTextError>;

std::unexpected<DocumentTextError> text_error(DocumentTextError::Kind kind, std::string message) {
  return std::unexpected(DocumentTextError{kind, std::move(message)});
}

// The whole text parsed, then its tree read.
TextResult read_whole_text(std::string_view text, std::string_view what) {
  auto tree = j::parse(text);
  if (!tree) return text_error(DocumentTextError::Kind::kSyntax, tree.error().message);
  return read_document_value(std::move(*tree), what, text.size());
}

// Where the spread list of the writer's layout stands: the top-level
// member "spreads", its elements a line each at four spaces, its closing
// bracket at two (the parser finds that one). Strings hold no raw line
// feed, so these are found where the writer put them; a text laid out
// otherwise is read whole.
constexpr std::string_view kSpreadsOpen = "\n  \"spreads\": [";

constexpr std::string_view kDocumentWhat = "document.json";

// Whether a text may hold the key "vertical": written out, or spelt with an
// escape (a text without a backslash has none).
bool may_mark_vertical_frames(std::string_view text) {
  constexpr std::string_view kKey = "\"vertical\"";
  return std::memchr(text.data(), '\\', text.size()) != nullptr ||
         ::memmem(text.data(), text.size(), kKey.data(), kKey.size()) != nullptr;
}

// Where the stories of the writer's layout stand: the top-level member
// "stories", a story a line (or more) at four spaces, up to the next
// top-level member.
constexpr std::string_view kStoriesOpen = "\n  \"stories\": {";
constexpr std::string_view kTopLevelMember = "\n  \"";

// The story id of the member line of a story read ahead, whose value's '{'
// stands at `brace`: the key in decimal digits without a leading zero, as
// the writer gives it; none for any other key (read from the tree then).
std::optional<std::uint64_t> story_key_before(std::string_view text, std::size_t brace) {
  constexpr std::string_view kTail = "\": {";
  if (brace < kTail.size() || text.substr(brace + 1 - kTail.size(), kTail.size()) != kTail) return std::nullopt;
  const std::size_t close = brace + 1 - kTail.size();
  const std::size_t open = text.rfind('"', close - 1);
  if (open == std::string_view::npos || close - open < 2) return std::nullopt;
  const std::string_view digits = text.substr(open + 1, close - open - 1);
  if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
  std::uint64_t id = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return id;
}

// The spreads and the stories read ahead, each read into its record and let
// go of on the thread that parsed it; a story whose bytes it does not read
// is kept as the value read, for the tree.
class SpreadTaker : public j::ObjectTaker {
 public:
  explicit SpreadTaker(const j::ReadContext& ctx) : ctx_(ctx) {}

  void expect(std::size_t count) override {
    spreads_.resize(count);
    vertical_.resize(count);
    state_.assign(count, kNotTaken);
  }
  void expect_members(std::size_t count) override {
    stories_.resize(count);
    story_values_.resize(count);
    story_state_.assign(count, kNotTaken);
  }
  void take(std::size_t n, j::Value value) override {
    if (n >= spreads_.size()) {
      // Given back to the tree, to be read with the stories left there.
      story_values_[n - spreads_.size()] = std::move(value);
      story_state_[n - spreads_.size()] = kValue;
      return;
    }
    // Collected before it is read: reading moves the value's strings out.
    collect_vertical_frames(value, 2, vertical_[n]);
    state_[n] = j::Codec<SpreadHandle>::read(value, spreads_[n], ctx_) ? kRead : kFailed;
  }

  // The spread read from its bytes, without its value tree. A spread that
  // does not read so (a fault, or anything the tree's reading would tell
  // apart) is left to the value; so is one that may hold the member an
  // earlier version marked vertical frames with (its key written out or
  // with an escape), which is looked for in the tree.
  std::optional<std::size_t> take_text(std::size_t n, std::string_view text, std::size_t start,
                                       std::size_t stop) override {
    if (!ctx_.budget) return std::nullopt;
    if (n >= spreads_.size()) return take_story_text(n - spreads_.size(), text, start, stop);
    SpreadHandle spread;
    const std::optional<std::size_t> end = read_from_bytes(text, start, stop, spread);
    if (!end) return std::nullopt;
    spreads_[n] = std::move(spread);
    state_[n] = kRead;
    return end;
  }

  // A story read from its bytes as the spreads are; one that may hold the
  // member marking it vertical, or a vertical frame of an earlier version,
  // is left to the tree.
  std::optional<std::size_t> take_story_text(std::size_t k, std::string_view text, std::size_t start,
                                             std::size_t stop) {
    const std::optional<std::uint64_t> key = story_key_before(text, start);
    if (!key) return std::nullopt;
    StoryRef story;
    const std::optional<std::size_t> end = read_from_bytes(text, start, stop, story);
    if (!end) return std::nullopt;
    stories_[k] = {StoryId{*key}, std::move(story)};
    story_state_[k] = kRead;
    return end;
  }

  // The record read from the text at `start`, and the byte after it; none
  // when it does not read so, ends past `stop` or may mark vertical frames.
  // Charged apart and added once read, so that a record left to its value
  // is not charged twice.
  template <class T>
  std::optional<std::size_t> read_from_bytes(std::string_view text, std::size_t start, std::size_t stop, T& out) {
    MemoryBudget own(kDocumentWhat, ctx_.budget->input_bytes(), ctx_.budget->limit());
    j::ReadContext ctx = ctx_;
    ctx.budget = &own;
    j::Cursor cursor(text, start, 2);
    if (!j::Streamed<j::Codec<T>>::read(cursor, out, ctx)) return std::nullopt;
    const std::size_t end = cursor.position();
    if (end > stop || may_mark_vertical_frames(text.substr(start, end - start))) return std::nullopt;
    ctx_.budget->charge(own.used());
    return end;
  }

  std::size_t taken() const {
    return static_cast<std::size_t>(std::count_if(state_.begin(), state_.end(), [](char s) { return s != kNotTaken; }));
  }
  std::size_t spreads_offered() const { return spreads_.size(); }
  std::size_t stories_offered() const { return stories_.size(); }
  std::size_t stories_valued() const {
    return static_cast<std::size_t>(std::count(story_state_.begin(), story_state_.end(), kValue));
  }
  std::size_t stories_read() const {
    return static_cast<std::size_t>(std::count(story_state_.begin(), story_state_.end(), kRead));
  }
  // The k-th story offered: read from its bytes (with its key), or its value.
  bool story_read(std::size_t k) const { return story_state_[k] == kRead; }
  bool story_valued(std::size_t k) const { return story_state_[k] == kValue; }
  std::pair<StoryId, StoryRef>& story(std::size_t k) { return stories_[k]; }
  j::Value& story_value(std::size_t k) { return story_values_[k]; }
  bool all_read() const { return std::find(state_.begin(), state_.end(), kFailed) == state_.end(); }
  SpreadHandle& spread(std::size_t n) { return spreads_[n]; }
  std::set<std::uint64_t> vertical_frames() {
    std::set<std::uint64_t> ids;
    for (auto& found : vertical_) ids.merge(found);
    return ids;
  }

 private:
  static constexpr char kNotTaken = 0, kRead = 1, kFailed = 2, kValue = 3;
  const j::ReadContext& ctx_;
  std::vector<SpreadHandle> spreads_;
  std::vector<std::set<std::uint64_t>> vertical_;
  std::vector<char> state_;
  std::vector<std::pair<StoryId, StoryRef>> stories_;
  std::vector<j::Value> story_values_;
  std::vector<char> story_state_;
};

// Puts the stories read ahead back where the tree holds their marks: a
// story's value into its member, a story read from its bytes out of the
// tree into `read` (its member removed). False when the tree does not hold
// each story offered once, as the one of its key (a key given twice), or
// holds a spread's mark among them: the whole text is read then.
bool gather_taken_stories(j::Value& tree, SpreadTaker& taker, std::vector<std::pair<StoryId, StoryRef>>& read) {
  if (taker.stories_offered() == 0) return true;
  j::Object* root = tree.as_object();
  j::Value* stories = root ? root->find("stories") : nullptr;
  j::Object* members = stories ? stories->as_object() : nullptr;
  if (!members) return false;
  const std::size_t spreads = taker.spreads_offered();
  std::size_t marks = 0;
  for (j::Member& m : members->members_for_move()) {
    const std::optional<std::size_t> n = j::taken_object_number(m.value);
    if (!n) continue;
    if (*n < spreads || *n - spreads >= taker.stories_offered()) return false;
    const std::size_t k = *n - spreads;
    ++marks;
    if (taker.story_valued(k)) {
      m.value = std::move(taker.story_value(k));
    } else if (taker.story_read(k)) {
      if (std::to_string(taker.story(k).first.value) != m.key) return false;
      read.push_back(std::move(taker.story(k)));
    } else {
      return false;
    }
  }
  if (read.size() != taker.stories_read() || marks != taker.stories_read() + taker.stories_valued()) return false;
  std::erase_if(members->members_for_move(), [](const j::Member& m) { return j::taken_object_number(m.value).has_value(); });
  return true;
}

// The spread list of the tree when every spread taken stands in it, in
// order, and nowhere else; none otherwise.
j::Array* taken_spread_list(j::Value& tree, std::size_t taken) {
  j::Object* root = tree.as_object();
  j::Value* list = root ? root->find("spreads") : nullptr;
  j::Array* spreads = list ? list->as_array() : nullptr;
  if (!spreads) return nullptr;
  std::size_t marks = 0, next = 0;
  for (const j::Value& e : *spreads) {
    std::optional<std::size_t> n = j::taken_object_number(e);
    if (!n) continue;
    if (*n < next) return nullptr;
    next = *n + 1;
    ++marks;
  }
  return marks == taken ? spreads : nullptr;
}

}  // namespace

Result<Document, DocumentTextError> read_document_value(j::Value tree, std::string_view what, std::size_t text_bytes) {
  mark_vertical_stories(tree);
  MemoryBudget budget(what, text_bytes);
  auto d = deserialize_document(std::move(tree), &budget);
  if (!d && budget.exceeded()) return text_error(DocumentTextError::Kind::kBudget, budget.refusal());
  if (!d) {
    // The reader's message says what it found and what it expected; the
    // member it was reading says which field of the file that is.
    const std::string member = j::failed_member_path();
    return text_error(DocumentTextError::Kind::kRecords,
                      member.empty() ? d.error().message : fmt::format("{} (in `{}`)", d.error().message, member));
  }
  return std::move(*d);
}

Result<Document, DocumentTextError> read_document_text(std::string_view text, std::string_view what) {
  const std::size_t open = text.find(kSpreadsOpen);
  if (open == std::string_view::npos) return read_whole_text(text, what);

  RecordPools pools;
  MemoryBudget budget(what, text.size());
  j::ReadContext ctx;
  ctx.pools = &pools;
  ctx.budget = &budget;
  SpreadTaker taker(ctx);
  // The list's closing bracket is found by the parser's own look through
  // the text.
  taker.from = open;
  taker.to_end_of_list = true;
  // The stories are read from their bytes too: a story of a hundred
  // thousand anchored frames held as a value tree took five times its text.
  if (const std::size_t stories = text.find(kStoriesOpen, open); stories != std::string_view::npos) {
    const std::size_t next = text.find(kTopLevelMember, stories + kStoriesOpen.size());
    taker.members_from = stories + kStoriesOpen.size() - 1;
    taker.members_to = next == std::string_view::npos ? text.size() : next;
  }
  auto tree = j::parse_text_taking(text, j::ParseOptions{}, taker);
  if (!tree) return text_error(DocumentTextError::Kind::kSyntax, tree.error().message());
  std::vector<std::pair<StoryId, StoryRef>> read_stories;
  const bool gathered = gather_taken_stories(*tree, taker, read_stories);
  const std::size_t taken = taker.taken();
  if (gathered && taken == 0 && read_stories.empty()) return read_document_value(std::move(*tree), what, text.size());

  // Anything the spreads or the stories read apart cannot show as the whole
  // reading would (a spread that fails, the budget spent, a list laid out
  // otherwise, a story given twice) is read again from the whole text, for
  // the error the whole reading gives.
  j::Array* list = gathered ? taken_spread_list(*tree, taken) : nullptr;
  if (!list || !taker.all_read() || budget.exceeded()) {
    release_value_tree(*tree);
    *tree = j::Value();
    return read_whole_text(text, what);
  }
  std::set<std::uint64_t> vertical = taker.vertical_frames();
  if (!read_stories.empty()) {
    // A story read from its bytes holds no mark of a vertical frame; it is
    // marked vertical, as one in the tree, when its first frame is one.
    collect_vertical_frames(*tree, 0, vertical);
    for (auto& [id, story] : read_stories)
      if (!story->frames.empty() && vertical.contains(story->frames.front())) story.mut().vertical = true;
  }
  mark_vertical_stories(*tree, std::move(vertical));
  j::Array elements = std::move(*list);
  *list = j::Array();
  Document d{};
  bool read = j::decode_into(*tree, d, ctx).has_value() &&
              j::detail::charge(ctx, elements.size() * sizeof(SpreadHandle)).has_value();
  // The spreads not taken (those too close behind the one before to be
  // read ahead) are read here, side by side as the list's reader would.
  std::vector<SpreadHandle> spreads(elements.size());
  std::vector<std::size_t> in_tree;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (std::optional<std::size_t> n = j::taken_object_number(elements[i]))
      spreads[i] = std::move(taker.spread(*n));
    else
      in_tree.push_back(i);
  }
  std::vector<char> failed(in_tree.size(), 0);
  if (read)
    run_on_threads(in_tree.size(), [&](std::size_t k) {
      const std::size_t i = in_tree[k];
      failed[k] = !j::Codec<SpreadHandle>::read(elements[i], spreads[i], ctx).has_value();
    }, in_tree.size() >= j::kElementsOnThreads ? 8 : 1);
  read = read && std::find(failed.begin(), failed.end(), 1) == failed.end();
  // What is left of the tree (the stories' values, the spreads not read
  // ahead) is let go of on the releasing thread.
  release_in_background(std::pair(std::exchange(*tree, j::Value()), std::move(elements)));
  if (read && !read_stories.empty()) {
    // The stories read from their bytes join those of the tree in id order.
    read = j::detail::charge(ctx, read_stories.size() * sizeof(StoryMap::value_type)).has_value();
    std::vector<std::pair<StoryId, StoryRef>> all(d.stories.begin(), d.stories.end());
    all.insert(all.end(), std::make_move_iterator(read_stories.begin()), std::make_move_iterator(read_stories.end()));
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    StoryMap stories;
    stories.reserve(all.size());
    for (auto& [id, story] : all) read = stories.try_emplace(id, std::move(story)).second && read;
    d.stories = std::move(stories);
  }
  if (!read || budget.exceeded()) return read_whole_text(text, what);
  d.spreads = std::move(spreads);
  return d;
}

}  // namespace qw::doc

// ---- qw/doc/document_records_json.hpp ----

namespace qw::doc {

namespace {

// An asset's page: the file form counts the first page as 0 and leaves it
// out; the record holds no page for it.
struct AssetPage {
  static Status read(j::Value& v, std::optional<std::uint32_t>& out, const j::ReadContext& ctx) {
    std::uint32_t page = 0;
    if (auto s = j::Codec<std::uint32_t>::read(v, page, ctx); !s) return s;
    out = page == 0 ? std::nullopt : std::optional<std::uint32_t>(page);
    return j::detail::ok();
  }
  static void write(j::Writer& w, const std::optional<std::uint32_t>& x) { w.u64(x.value_or(0)); }
  static j::Value to_value(const std::optional<std::uint32_t>& x) { return j::Value(x.value_or(0)); }
};

}  // namespace

const j::Record<Layer>& describe_json(j::Of<Layer>) {
  using R = Layer;
  static const auto r = j::Record<R>("Layer")
                            .field("id", &R::id)
                            .field("name", &R::name)
                            .field("color", &R::color)
                            .field("visible", &R::visible, j::defaulted)
                            .field("locked", &R::locked, j::defaulted)
                            .field("printable", &R::printable, j::defaulted)
                            .field("showGuides", &R::show_guides, j::defaulted)
                            .field("suppressWrapWhenHidden", &R::suppress_wrap_when_hidden,
                                   j::defaulted);
  return r;
}

const j::Record<Asset>& describe_json(j::Of<Asset>) {
  using R = Asset;
  static const auto r =
      j::Record<R>("Asset")
          .field("id", &R::id)
          .field("name", &R::name)
          .field("mime", &R::mime)
          .field("link", &R::link, j::defaulted)
          .field("pixels", &R::pixels, j::defaulted)
          .field("page", &R::page, j::defaulted, j::as<AssetPage>,
                 j::omit_if([](const std::optional<std::uint32_t>& p) { return p.value_or(0) == 0; }));
  return r;
}

const j::Record<TocEntry>& describe_json(j::Of<TocEntry>) {
  using R = TocEntry;
  static const auto r = j::Record<R>("TocEntry")
                            .field("style", &R::style)
                            .field("level", &R::level, j::defaulted)
                            .field("entryStyle", &R::entry_style, j::defaulted)
                            .field("pageNumber", &R::page_number, j::defaulted)
                            .field("separator", &R::separator, j::defaulted);
  return r;
}

const j::Record<Toc>& describe_json(j::Of<Toc>) {
  using R = Toc;
  static const auto r = j::Record<R>("Toc")
                            .field("story", &R::story)
                            .field("title", &R::title)
                            .field("entries", &R::entries)
                            .field("pageNumbers", &R::page_numbers, j::defaulted)
                            .field("titleStyle", &R::title_style, j::defaulted);
  return r;
}

const j::Tagged<VarKind>& describe_json(j::Of<VarKind>) {
  static const auto t =
      j::Tagged<VarKind>("VarKind", "type")
          .variant("custom", j::Record<Custom>().field("text", &Custom::text))
          .variant("lastPageNumber", j::Record<LastPageNumber>().field(
                                         "section", &LastPageNumber::section, j::defaulted))
          .unit("chapterNumber")
          .variant("fileName", j::Record<FileName>().field("extension", &FileName::extension,
                                                               j::defaulted))
          .variant("creationDate",
                   j::Record<CreationDate>().field("format", &CreationDate::format))
          .variant("modificationDate",
                   j::Record<ModificationDate>().field("format", &ModificationDate::format))
          .variant("outputDate", j::Record<OutputDate>().field("format", &OutputDate::format))
          .variant("runningHeader", j::Record<RunningHeader>()
                                        .field("style", &RunningHeader::style)
                                        .field("use", &RunningHeader::use, j::defaulted)
                                        .field("character", &RunningHeader::character,
                                               j::defaulted));
  return t;
}

const j::Record<TextVariable>& describe_json(j::Of<TextVariable>) {
  using R = TextVariable;
  static const auto r = j::Record<R>("TextVariable")
                            .field("name", &R::name)
                            .flatten(&R::kind)
                            .field("before", &R::before, j::defaulted, j::omit_if_empty)
                            .field("after", &R::after, j::defaulted, j::omit_if_empty);
  return r;
}

}  // namespace qw::doc

// ---- qw/doc/settings_json.hpp ----

namespace qw::doc {

Status Rgb8Form::read(j::Value& v, Rgb8& out, const j::ReadContext& ctx) const {
  std::array<std::uint8_t, 3> c{};
  if (auto s = j::Codec<std::array<std::uint8_t, 3>>::read(v, c, ctx); !s) return s;
  out = Rgb8{c[0], c[1], c[2]};
  return j::detail::ok();
}
void Rgb8Form::write(j::Writer& w, const Rgb8& x) const {
  j::Codec<std::array<std::uint8_t, 3>>::write(w, {x.r, x.g, x.b});
}
j::Value Rgb8Form::to_value(const Rgb8& x) const {
  return j::Codec<std::array<std::uint8_t, 3>>::to_value({x.r, x.g, x.b});
}
const Rgb8Form& describe_json(j::Of<Rgb8>) {
  static const Rgb8Form f;
  return f;
}

const NumberArrayForm<PageInsets, 4>& describe_json(j::Of<PageInsets>) {
  static const NumberArrayForm<PageInsets, 4> f(
      "an array of length 4",
      [](const PageInsets& i) { return std::array<double, 4>{i.top, i.bottom, i.inside, i.outside}; },
      [](const std::array<double, 4>& n) { return PageInsets{n[0], n[1], n[2], n[3]}; });
  return f;
}

const j::Record<BaselineGrid>& describe_json(j::Of<BaselineGrid>) {
  using R = BaselineGrid;
  static const auto r = j::Record<R>("BaselineGrid")
                            .field("start", &R::start, j::defaulted)
                            .field("increment", &R::increment, j::defaulted)
                            .field("relativeTo", &R::relative_to, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("viewThreshold", &R::view_threshold, j::defaulted);
  return r;
}

const j::Record<DocumentGrid>& describe_json(j::Of<DocumentGrid>) {
  using R = DocumentGrid;
  static const auto r = j::Record<R>("DocumentGrid")
                            .field("horizontal", &R::horizontal, j::defaulted)
                            .field("vertical", &R::vertical, j::defaulted)
                            .field("subdivisions", &R::subdivisions, j::defaulted)
                            .field("color", &R::color, j::defaulted)
                            .field("inBack", &R::in_back, j::defaulted);
  return r;
}

const j::Record<AdvancedType>& describe_json(j::Of<AdvancedType>) {
  using R = AdvancedType;
  static const auto r = j::Record<R>("AdvancedType")
                            .field("superscriptSize", &R::superscript_size, j::defaulted)
                            .field("superscriptPosition", &R::superscript_position, j::defaulted)
                            .field("subscriptSize", &R::subscript_size, j::defaulted)
                            .field("subscriptPosition", &R::subscript_position, j::defaulted);
  return r;
}

const j::Record<NumberedList>& describe_json(j::Of<NumberedList>) {
  using R = NumberedList;
  static const auto r =
      j::Record<R>("NumberedList")
          .field("name", &R::name, j::defaulted)
          .field("continueAcrossStories", &R::continue_across_stories, j::defaulted);
  return r;
}

const j::Record<DocSettings>& describe_json(j::Of<DocSettings>) {
  using R = DocSettings;
  static const auto r =
      j::Record<R>("DocSettings")
          .field("intent", &R::intent, j::defaulted)
          .field("pageWidth", &R::page_width, j::defaulted)
          .field("pageHeight", &R::page_height, j::defaulted)
          .field("facingPages", &R::facing_pages, j::defaulted)
          .field("rightToLeftBinding", &R::right_to_left_binding, j::defaulted, j::omit_if_false)
          .field("primaryTextFrame", &R::primary_text_frame, j::defaulted)
          .field("bleed", &R::bleed, j::defaulted)
          .field("slug", &R::slug, j::defaulted)
          .field("horizontalUnits", &R::horizontal_units, j::defaulted)
          .field("verticalUnits", &R::vertical_units, j::defaulted)
          .field("baselineGrid", &R::baseline_grid, j::defaulted)
          .field("grid", &R::grid, j::defaulted)
          .field("pasteboard", &R::pasteboard, j::defaulted)
          .field("marginColor", &R::margin_color, j::defaulted)
          .field("columnColor", &R::column_color, j::defaulted)
          .field("bleedColor", &R::bleed_color, j::defaulted)
          .field("slugColor", &R::slug_color, j::defaulted)
          .field("keyboardIncrement", &R::keyboard_increment, j::defaulted)
          .field("lists", &R::lists, j::defaulted, j::omit_if_empty)
          .field("primaryStory", &R::primary_story, j::defaulted)
          .field("chapterNumber", &R::chapter_number, j::defaulted)
          .field("globalLight", &R::global_light, j::defaulted)
          .field("advancedType", &R::advanced_type, j::defaulted)
          .field("blendSpace", &R::blend_space, j::defaulted)
          .field("overprintBlack", &R::overprint_black, j::defaulted)
          .field("trackChanges", &R::track_changes, j::defaulted)
          .field("glyphFallback", &R::glyph_fallback, j::defaulted);
  return r;
}

// The document's settings, as Document Setup, the grid preferences and
// the advanced type preferences take them: the page within the largest
// page, bleed, slug and the pasteboard within it too, the grids' steps
// and the chapter number as those dialogs offer them.
constexpr double kSettingsSide = 15552;
// The smallest side a page is given is 0.01 pt, kept here with the
// rounding of a conversion from other units.
constexpr double kMinStoredSide = 0.0099;
constexpr FieldRange kDocSettingsFields[] = {
    {"pageWidth", kMinStoredSide, kSettingsSide},
    {"pageHeight", kMinStoredSide, kSettingsSide},
    {"bleed", 0, kSettingsSide},
    {"slug", 0, kSettingsSide},
    {"baselineGrid.start", 0, kSettingsSide},
    {"baselineGrid.increment", 0, kSettingsSide},
    {"baselineGrid.viewThreshold", 0, 40000},
    {"grid.horizontal", 0, kSettingsSide},
    {"grid.vertical", 0, kSettingsSide},
    {"grid.subdivisions", 1, 1000},
    {"pasteboard", 0, kSettingsSide * 10},
    {"keyboardIncrement", 0, kSettingsSide},
    {"primaryStory", 0, double(kMaxNextId)},
    {"chapterNumber", 0, 4294967295.0},
    {"globalLight", -360, 360},
    {"advancedType.superscriptSize", 1, 200},
    {"advancedType.superscriptPosition", -500, 500},
    {"advancedType.subscriptSize", 1, 200},
    {"advancedType.subscriptPosition", -500, 500},
    // The colours of guides and grids, each component a byte.
    {"baselineGrid.color", 0, 255},
    {"grid.color", 0, 255},
    {"marginColor", 0, 255},
    {"columnColor", 0, 255},
    {"bleedColor", 0, 255},
    {"slugColor", 0, 255},
};
const RecordRanges kDocSettingsRanges{"DocSettings", kDocSettingsFields, [] {
                                        DocSettings s;
                                        s.primary_story = StoryId{1};
                                        return j::to_value(s);
                                      }};

const j::Record<InkManager>& describe_json(j::Of<InkManager>) {
  using R = InkManager;
  static const auto r = j::Record<R>("InkManager")
                            .field("allToProcess", &R::all_to_process, j::defaulted)
                            .field("toProcess", &R::to_process, j::defaulted)
                            .field("aliases", &R::aliases, j::defaulted);
  return r;
}

const j::Record<Condition>& describe_json(j::Of<Condition>) {
  using R = Condition;
  static const auto r = j::Record<R>("Condition")
                            .field("name", &R::name)
                            .field("color", &R::color)
                            .field("visible", &R::visible);
  return r;
}

const j::Record<XmlTag>& describe_json(j::Of<XmlTag>) {
  static const auto r =
      j::Record<XmlTag>("XmlTag").field("name", &XmlTag::name).field("color", &XmlTag::color);
  return r;
}

const j::Record<XmlSettings>& describe_json(j::Of<XmlSettings>) {
  using R = XmlSettings;
  static const auto r = j::Record<R>("XmlSettings")
                            .field("root", &R::root, j::defaulted)
                            .field("tags", &R::tags, j::defaulted)
                            .field("styleMap", &R::style_map, j::defaulted)
                            .field("dtd", &R::dtd, j::defaulted, j::omit_if_empty);
  return r;
}

const j::Record<Article>& describe_json(j::Of<Article>) {
  using R = Article;
  static const auto r = j::Record<R>("Article")
                            .field("name", &R::name)
                            .field("items", &R::items)
                            .field("export", &R::export_, j::defaulted);
  return r;
}

json::Value condition_to_value(const Condition& condition) { return j::to_value(condition); }
json::Value xml_tag_to_value(const XmlTag& tag) { return j::to_value(tag); }
json::Value article_to_value(const Article& article) { return j::to_value(article); }

j::Value doc_settings_to_value(const DocSettings& settings) { return j::to_value(settings); }

Res<DocSettings> doc_settings_from_value(j::Value value) {
  return j::read_from_value<DocSettings>(std::move(value));
}

}  // namespace qw::doc

// ---- qw/doc/data_merge_json.hpp ----

namespace qw::doc {

const j::Record<DataMerge>& describe_json(j::Of<DataMerge>) {
  using D = DataMerge;
  static const auto r = j::Record<D>("DataMerge")
                            .field("sources", &D::sources, j::defaulted, j::omit_if_empty)
                            .field("placeholders", &D::placeholders, j::defaulted, j::omit_if_empty)
                            .field("options", &D::options, j::defaulted,
                                   j::omit_if(merge_options_is_default));
  return r;
}

const j::Record<MergeOptions>& describe_json(j::Of<MergeOptions>) {
  using O = MergeOptions;
  static const auto r = j::Record<O>("MergeOptions")
                            .field("records", &O::records, j::defaulted)
                            .field("one", &O::one, j::defaulted)
                            .field("range", &O::range, j::defaulted)
                            .field("perPage", &O::per_page, j::defaulted)
                            .field("arrange", &O::arrange, j::defaulted)
                            .field("insets", &O::insets, j::defaulted)
                            .field("columnSpacing", &O::column_spacing, j::defaulted)
                            .field("rowSpacing", &O::row_spacing, j::defaulted)
                            .field("fitting", &O::fitting, j::defaulted)
                            .field("center", &O::center, j::defaulted)
                            .field("linkImages", &O::link_images, j::defaulted)
                            .field("limit", &O::limit, j::defaulted);
  return r;
}

// Records are numbered from 1; the merged pages' insets are margins.
constexpr FieldRange kMergeOptionFields[] = {
    {"one", 1, kMaxMergeRecords},
    {"insets", 0, 15552},
    {"columnSpacing", 0, 15552},
    {"rowSpacing", 0, 15552},
    {"limit", 1, kMaxMergeRecords},
};
const RecordRanges kMergeOptionsRanges{"MergeOptions", kMergeOptionFields, [] {
                                         MergeOptions o;
                                         o.limit = 1;
                                         return j::to_value(o);
                                       }};

const j::Record<DataSource>& describe_json(j::Of<DataSource>) {
  using S = DataSource;
  static const auto r = j::Record<S>("DataSource")
                            .field("id", &S::id)
                            .field("path", &S::path, j::defaulted)
                            .field("relativePath", &S::relative_path, j::defaulted)
                            .field("name", &S::name)
                            .field("delimiter", &S::delimiter, j::defaulted)
                            .field("sheet", &S::sheet, j::defaulted)
                            .field("fields", &S::fields)
                            .field("rows", &S::rows)
                            .field("fingerprint", &S::fingerprint, j::defaulted)
                            .field("status", &S::status, j::defaulted)
                            .field("warnings", &S::warnings, j::defaulted, j::omit_if_empty);
  return r;
}

const j::Record<Fingerprint>& describe_json(j::Of<Fingerprint>) {
  static const auto r = j::Record<Fingerprint>("Fingerprint")
                            .field("size", &Fingerprint::size)
                            .field("mtime", &Fingerprint::mtime);
  return r;
}

const j::Record<DataField>& describe_json(j::Of<DataField>) {
  static const auto r = j::Record<DataField>("DataField")
                            .field("name", &DataField::name)
                            .field("kind", &DataField::kind);
  return r;
}

const j::Record<Placeholder>& describe_json(j::Of<Placeholder>) {
  using P = Placeholder;
  static const auto r = j::Record<P>("Placeholder")
                            .field("id", &P::id)
                            .field("sourceId", &P::source_id)
                            .field("field", &P::field)
                            .field("role", &P::role)
                            .field("anchor", &P::anchor);
  return r;
}

const j::Tagged<PlaceholderAnchor>& describe_json(j::Of<PlaceholderAnchor>) {
  using A = PlaceholderAnchor;
  static const auto t = j::Tagged<A>("PlaceholderAnchor", "kind")
                            .variant("text", j::Record<A::Text>()
                                                 .field("story", &A::Text::story)
                                                 .field("start", &A::Text::start)
                                                 .field("end", &A::Text::end))
                            .variant("item", j::Record<A::Item>().field("id", &A::Item::id));
  return t;
}

bool data_merge_is_default(const DataMerge& merge) {
  return merge.sources.empty() && merge.placeholders.empty() &&
         merge_options_is_default(merge.options);
}

}  // namespace qw::doc

// ---- qw/doc/library_json.hpp ----

namespace qw::doc {

const j::Record<LibraryItem>& describe_json(j::Of<LibraryItem>) {
  using R = LibraryItem;
  static const auto r = j::Record<R>("LibraryItem")
                            .field("name", &R::name)
                            .field("description", &R::description)
                            .field("snippet", &R::snippet);
  return r;
}

const j::Record<Library>& describe_json(j::Of<Library>) {
  static const auto r = j::Record<Library>("Library").field("items", &Library::items);
  return r;
}

const j::Record<Book>& describe_json(j::Of<Book>) {
  static const auto r = j::Record<Book>("Book")
                            .field("documents", &Book::documents, j::defaulted)
                            .field("styleSource", &Book::style_source, j::defaulted);
  return r;
}

namespace {

// Reads a library or book file member by member in text order. The text is
// parsed once first, so syntax errors and trailing characters come with the
// parser's positions and this pass walks well-formed JSON. Each reading
// error is placed where reading stopped: after the scalar that failed,
// before a container of the wrong kind, after the closing bracket of a
// record that lacks a member or has the wrong number of elements, and
// after the key of a member given twice. Keys that are not the record's
// are skipped with their values, whatever those hold.
class TextOrderReader {
 public:
  explicit TextOrderReader(std::string_view text) : text_(text) {}

  // One member of a record: its key and its reader, which reads the value
  // starting at the offset and returns the offset after it.
  struct Field {
    std::string_view key;
    bool required;
    std::function<Res<std::size_t>(std::size_t)> read;
  };

  std::size_t skip_white(std::size_t p) const {
    while (p < text_.size() && (text_[p] == ' ' || text_[p] == '\t' || text_[p] == '\n' || text_[p] == '\r')) ++p;
    return p;
  }

  char at(std::size_t p) const { return p < text_.size() ? text_[p] : '\0'; }

  // A value of type T that is read whole by its codec.
  template <class T>
  Res<std::size_t> whole(std::size_t p, T& out) const {
    std::size_t end = value_end(p);
    auto v = j::parse(text_.substr(p, end - p));
    if (!v) return fail(positioned(v.error().message, p));
    auto r = j::read_from_value<T>(std::move(*v));
    if (!r) return fail(positioned(r.error().message, at(p) == '[' || at(p) == '{' ? p : end));
    out = std::move(*r);
    return end;
  }

  // An array read element by element, or a value of the wrong kind
  // reported by the codec of the whole list.
  template <class T, class Element>
  Res<std::size_t> list(std::size_t p, std::vector<T>& out, const Element& element) const {
    if (at(p) != '[') return whole(p, out);
    out.clear();
    std::size_t q = skip_white(p + 1);
    while (at(q) != ']') {
      T value{};
      auto end = element(q, value);
      if (!end) return fail(std::move(end.error()));
      out.push_back(std::move(value));
      q = skip_white(*end);
      if (at(q) == ',') q = skip_white(q + 1);
    }
    return q + 1;
  }

  // A record from its object or array form; anything else is reported by
  // the codec of the record `R`.
  template <class R>
  Res<std::size_t> record(std::size_t p, R& out, const std::vector<Field>& fields, std::string_view array_expected) const {
    if (at(p) == '{') return object(p, fields);
    if (at(p) == '[') return array(p, fields, array_expected);
    return whole(p, out);
  }

 private:
  Res<std::size_t> object(std::size_t p, const std::vector<Field>& fields) const {
    std::vector<bool> seen(fields.size(), false);
    std::size_t q = skip_white(p + 1);
    while (at(q) != '}') {
      std::size_t key_end = value_end(q);
      std::string key = *j::parse(text_.substr(q, key_end - q))->as_string();
      q = skip_white(key_end);
      q = skip_white(q + 1);  // the colon
      auto f = std::find_if(fields.begin(), fields.end(), [&](const Field& x) { return x.key == key; });
      if (f == fields.end()) {
        q = value_end(q);
      } else {
        std::size_t i = static_cast<std::size_t>(f - fields.begin());
        if (seen[i]) return fail(positioned(fmt::format("duplicate field `{}`", key), key_end));
        seen[i] = true;
        auto end = f->read(q);
        if (!end) return end;
        q = *end;
      }
      q = skip_white(q);
      if (at(q) == ',') q = skip_white(q + 1);
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].required && !seen[i])
        return fail(positioned(fmt::format("missing field `{}`", fields[i].key), q + 1));
    return q + 1;
  }

  Res<std::size_t> array(std::size_t p, const std::vector<Field>& fields, std::string_view expected) const {
    std::size_t count = 0;
    std::size_t q = skip_white(p + 1);
    while (at(q) != ']') {
      if (count < fields.size()) {
        auto end = fields[count].read(q);
        if (!end) return end;
        q = *end;
      } else {
        q = value_end(q);
      }
      ++count;
      q = skip_white(q);
      if (at(q) == ',') q = skip_white(q + 1);
    }
    std::size_t required = static_cast<std::size_t>(
        std::count_if(fields.begin(), fields.end(), [](const Field& f) { return f.required; }));
    if (count < required)
      return fail(positioned(fmt::format("invalid length {}, expected {}", count, expected), q + 1));
    if (count > fields.size())
      return fail(positioned(fmt::format("invalid length {}, expected fewer elements in array", count), q + 1));
    return q + 1;
  }

  // The offset after the well-formed value that starts at p.
  std::size_t value_end(std::size_t p) const {
    char c = at(p);
    if (c == '"') return string_end(p);
    if (c == '[' || c == '{') {
      std::size_t depth = 0;
      while (p < text_.size()) {
        char d = text_[p];
        if (d == '"') {
          p = string_end(p);
          continue;
        }
        if (d == '[' || d == '{') ++depth;
        if ((d == ']' || d == '}') && --depth == 0) return p + 1;
        ++p;
      }
      return p;
    }
    while (p < text_.size() && std::string_view(",]} \t\n\r").find(text_[p]) == std::string_view::npos) ++p;
    return p;
  }

  std::size_t string_end(std::size_t p) const {
    ++p;
    while (p < text_.size() && text_[p] != '"') p += text_[p] == '\\' ? 2 : 1;
    return std::min(p + 1, text_.size());
  }

  // The message with the line and column after the first `consumed` bytes.
  Error positioned(std::string message, std::size_t consumed) const {
    consumed = std::min(consumed, text_.size());
    std::size_t line = 1, line_start = 0;
    for (std::size_t i = 0; i < consumed; ++i)
      if (text_[i] == '\n') {
        ++line;
        line_start = i + 1;
      }
    return Error{fmt::format("{} at line {} column {}", message, line, consumed - line_start)};
  }

  std::string_view text_;
};

using Field = TextOrderReader::Field;

Res<std::size_t> read_library_item(const TextOrderReader& r, std::size_t p, LibraryItem& item) {
  std::vector<Field> fields = {
      {"name", true, [&](std::size_t q) { return r.whole(q, item.name); }},
      {"description", true, [&](std::size_t q) { return r.whole(q, item.description); }},
      {"snippet", true, [&](std::size_t q) { return r.whole(q, item.snippet); }},
  };
  return r.record(p, item, fields, "struct LibraryItem with 3 elements");
}

// The text must hold one well-formed JSON value and nothing else.
template <class T, class Read>
Res<T> read_file_text(std::string_view text, const Read& read) {
  auto parsed = j::parse_text(text);
  if (!parsed) return error(parsed.error().message());
  TextOrderReader r(text);
  T out{};
  auto end = read(r, r.skip_white(0), out);
  if (!end) return fail(std::move(end.error()));
  return out;
}

}  // namespace

Res<Library> library_from_text(std::string_view text) {
  return read_file_text<Library>(text, [](const TextOrderReader& r, std::size_t p, Library& library) {
    std::vector<Field> fields = {
        {"items", true,
         [&](std::size_t q) {
           return r.list(q, library.items,
                         [&](std::size_t e, LibraryItem& item) { return read_library_item(r, e, item); });
         }},
    };
    return r.record(p, library, fields, "struct Library with 1 element");
  });
}

Res<Book> book_from_text(std::string_view text) {
  return read_file_text<Book>(text, [](const TextOrderReader& r, std::size_t p, Book& book) {
    std::vector<Field> fields = {
        {"documents", false,
         [&](std::size_t q) {
           return r.list(q, book.documents, [&](std::size_t e, std::string& path) { return r.whole(e, path); });
         }},
        {"styleSource", false, [&](std::size_t q) { return r.whole(q, book.style_source); }},
    };
    return r.record(p, book, fields, "struct Book");
  });
}

namespace {

// These records hold only strings and integers, so writing cannot fail.
std::string written(Res<std::string> text) {
  if (!text) internal_fault("library text: " + text.error().message);
  return std::move(*text);
}

}  // namespace

std::string library_to_file_text(const Library& library) { return written(j::encode_pretty(library)); }

std::string library_to_compact_text(const Library& library) {
  return written(j::encode_compact(library));
}

std::string book_to_file_text(const Book& book) { return written(j::encode_pretty(book)); }

}  // namespace qw::doc

// ---- qw/doc/record_values.hpp ----

namespace qw::doc {

json::Value layer_to_value(const Layer& layer) { return json::to_value(layer); }

json::Value export_tag_to_value(const ExportTag& tag) {
  return json::Value::object({{"tag", tag.tag}, {"class", tag.class_name}});
}

json::Value xref_format_to_value(const XrefFormat& format) {
  return json::Value::object({{"name", format.name}, {"definition", format.definition}});
}

json::Value document_preset_to_value(const DocumentPreset& preset) {
  return json::Value::object({{"name", preset.name},
                              {"intent", EnumTraits<Intent>::names[static_cast<std::size_t>(preset.intent)]},
                              {"width", preset.width},
                              {"height", preset.height},
                              {"units", EnumTraits<Unit>::names[static_cast<std::size_t>(preset.unit)]}});
}


json::Value preflight_issue_to_value(const PreflightIssue& issue) {
  json::Value v = json::Value::object(
      {{"severity", issue.severity}, {"kind", issue.kind}, {"message", issue.message}});
  if (issue.item) v.set("item", *issue.item);
  if (issue.page) v.set("page", *issue.page);
  return v;
}

json::Value preflight_result_to_value(const std::vector<PreflightIssue>& issues) {
  std::uint64_t errors = 0;
  json::Array rows;
  rows.reserve(issues.size());
  for (const PreflightIssue& issue : issues) {
    if (issue.severity == "error") ++errors;
    rows.push_back(preflight_issue_to_value(issue));
  }
  return json::Value::object({{"errors", errors},
                              {"warnings", static_cast<std::uint64_t>(issues.size()) - errors},
                              {"issues", json::Value(std::move(rows))}});
}

Res<std::vector<TocEntry>> toc_entries_from_array(json::Value value) {
  return json::read_from_value<std::vector<TocEntry>>(std::move(value));
}


}  // namespace qw::doc
