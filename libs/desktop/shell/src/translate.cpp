/*
 * Translates interface texts by looking up the English text itself, and returns the English where
 * no table has it. The tab-separated tables are parsed into maps on first use; tables_of picks the
 * maps for a language code and look_up searches them in order. translate_ui_text is the common way
 * in, used also for built-in names, document titles and accessibility texts. On the side it can
 * record which texts were asked for and which lacked a translation. The record, the marked texts
 * and the template lists are shared by the whole process, and each has its own mutex.
 */
#include "qw/desktop/shell/translate.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "qw/base/replace.hpp"
#include "qw/base/utf8.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/untranslated_texts.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/window.hpp"
#include "translation_tables.hpp"

namespace qw::desktop {

namespace {

// Calls `line` with every line of `text`, a carriage return before the line
// feed dropped.
template <class F>
void for_each_line(std::string_view text, F&& line) {
  // A line feed at the very end adds no empty last line: "a\nb\n" gives "a" and "b", and an empty
  // text gives no call.
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view l = text.substr(0, end);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    line(l);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

bool is_note(std::string_view line) { return line.empty() || line.front() == '#'; }

}  // namespace

TranslationMap build_translation_map(std::string_view table) {
  TranslationMap map;
  for_each_line(table, [&](std::string_view line) {
    if (is_note(line)) return;
    std::size_t tab = line.find('\t');
    // Only the first tab separates, so "a\tb\tc" maps "a" to "b\tc". A line without a tab or with
    // nothing before it is skipped.
    if (tab == std::string_view::npos || tab == 0) return;
    // When an English text appears twice, the later line wins.
    map.insert_or_assign(line.substr(0, tab), line.substr(tab + 1));
  });
  return map;
}

MultiLanguageMap build_multi_language_map(std::string_view table) {
  MultiLanguageMap map;
  for_each_line(table, [&](std::string_view line) {
    if (is_note(line)) return;
    std::array<std::string_view, 6> cells;
    std::size_t n = 0;
    // Stops after six cells, so further ones are ignored: the English text, then one cell for each
    // of the five languages.
    while (n < cells.size()) {
      std::size_t tab = line.find('\t');
      cells[n++] = line.substr(0, tab);
      if (tab == std::string_view::npos) break;
      line.remove_prefix(tab + 1);
    }
    // A row short of six cells is dropped whole, even for the languages whose cells it has.
    if (n < cells.size() || cells[0].empty()) return;
    map.insert_or_assign(cells[0], std::array{cells[1], cells[2], cells[3], cells[4], cells[5]});
  });
  return map;
}

void add_supplement(TranslationMap& map, std::string_view supplement) {
  for_each_line(supplement, [&](std::string_view line) {
    // Supplement lines begin with a tab, so "\ta\tb" adds "a" with the translation "b". is_note
    // must come first, because front() needs a line that is not empty.
    if (is_note(line) || line.front() != '\t') return;
    line.remove_prefix(1);
    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return;
    // Keeps an entry that is already there, so the main table wins over the supplement, and the
    // first of two supplement lines wins over the second.
    map.try_emplace(line.substr(0, tab), line.substr(tab + 1));
  });
}

namespace {

// Each map is built the first time a lookup needs it; a function-local
// static makes a second first caller wait until it is built.
template <std::string_view TranslationTexts::*Table>
const TranslationMap& pairs() {
  static const TranslationMap m = build_translation_map(translation_texts().*Table);
  return m;
}
// The Arabic pairs, then the supplement's pairs for the texts they lack.
TranslationMap build_arabic_map() {
  TranslationMap map = build_translation_map(translation_texts().arabic);
  add_supplement(map, translation_texts().arabic_supplement);
  return map;
}
const TranslationMap& arabic() {
  static const TranslationMap m = build_arabic_map();
  return m;
}
const MultiLanguageMap& five_column() {
  static const MultiLanguageMap m = build_multi_language_map(translation_texts().five_column);
  return m;
}

// The texts listed as reading the same in each language, by code.
const std::unordered_map<std::string_view, std::unordered_set<std::string_view>>& same_words() {
  static const auto m = [] {
    std::unordered_map<std::string_view, std::unordered_set<std::string_view>> map;
    for (const SameWordList& list : same_word_lists()) {
      // Several lists for one language are merged into one set.
      auto& words = map[list.language];
      // The lists are read like pair tables, but what follows the tab is dropped and only the
      // English text is kept.
      for (const auto& [english, why] : build_translation_map(list.text)) words.insert(english);
    }
    return map;
  }();
  return m;
}

// These index the rows of the five-column map, so their order must match the cells that
// build_multi_language_map stores.
enum Column : std::size_t { kDe = 0, kFr = 1, kEs = 2, kJa = 3, kZh = 4 };
// One past the last column. It must be ruled out before a row is indexed.
constexpr std::size_t kNoColumn = 5;

// Where a language's texts are looked up: its own pair table, then its
// column of the five-column table; either may be absent.
struct LanguageTables {
  const TranslationMap* own = nullptr;
  std::size_t column = kNoColumn;
};

// Codes are compared exactly, so "DE" or "de-at" finds no table and its texts stay English. German
// and Japanese have both sources; the others named here have one.
LanguageTables tables_of(std::string_view language) {
  if (language.empty()) return {};
  if (language == "pt-br") return {&pairs<&TranslationTexts::portuguese_brazil>()};
  if (language == "ar") return {&arabic()};
  if (language == "de") return {&pairs<&TranslationTexts::german>(), kDe};
  if (language == "ja") return {&pairs<&TranslationTexts::japanese>(), kJa};
  if (language == "it") return {&pairs<&TranslationTexts::italian>()};
  if (language == "ka") return {&pairs<&TranslationTexts::georgian>()};
  if (language == "uk") return {&pairs<&TranslationTexts::ukrainian>()};
  if (language == "fr") return {nullptr, kFr};
  if (language == "es") return {nullptr, kEs};
  if (language == "zh") return {nullptr, kZh};
  return {};
}

// The texts kept by record_untranslated_texts; `on` is read on every
// lookup without the lock.
struct UntranslatedRecord {
  std::atomic<bool> on{false};
  std::mutex lock;
  std::string language;
  std::set<std::string> texts;
  // Holds the texts looked up in the recorded language, translated or not, while `texts` holds
  // just those found lacking.
  std::set<std::string> asked;
};

UntranslatedRecord& untranslated_record() {
  static UntranslatedRecord record;
  return record;
}

void note_lookup(std::string_view language, std::string_view english, bool translated) {
  UntranslatedRecord& r = untranslated_record();
  // Checked before the lock is taken, so lookups do not contend for the mutex while recording is
  // off.
  if (!r.on.load(std::memory_order_relaxed) || english.empty()) return;
  const std::lock_guard<std::mutex> hold(r.lock);
  // The language is guarded by the lock because record_untranslated_texts may replace it. Lookups
  // in other languages leave no trace.
  if (r.language != language) return;
  r.asked.emplace(english);
  if (!translated && !reads_the_same(language, english)) r.texts.emplace(english);
}

// The texts of the marked language, each made once and kept for good, so
// that a lookup returns a view as the tables' do.
struct MarkedTexts {
  std::atomic<bool> allowed{false};
  std::mutex lock;
  std::unordered_set<std::string> texts;
};

MarkedTexts& marked_texts() {
  static MarkedTexts m;
  return m;
}

std::string_view marked(std::string_view english) {
  if (english.empty()) return english;
  MarkedTexts& m = marked_texts();
  std::string text;
  text.reserve(english.size() + 6);
  text.append(kTextMarks.first).append(english).append(kTextMarks.second);
  const std::lock_guard<std::mutex> hold(m.lock);
  // If the text is already in the set, insert returns the existing one. Elements of an
  // unordered_set stay in place when it grows and none is erased here, so views handed out earlier
  // remain valid.
  return *m.texts.insert(std::move(text)).first;
}

}  // namespace

// Turning the record on starts it afresh for the given language. Turning it off keeps what was
// gathered, so it can still be read afterwards.
void record_untranslated_texts(std::string_view language, bool on) {
  UntranslatedRecord& r = untranslated_record();
  const std::lock_guard<std::mutex> hold(r.lock);
  if (on) {
    r.language = std::string(language);
    r.texts.clear();
    r.asked.clear();
  }
  r.on.store(on);
}

std::set<std::string> untranslated_texts() {
  UntranslatedRecord& r = untranslated_record();
  const std::lock_guard<std::mutex> hold(r.lock);
  // Returned as a copy made under the lock, since other threads may go on adding texts.
  return r.texts;
}

std::set<std::string> looked_up_texts() {
  UntranslatedRecord& r = untranslated_record();
  const std::lock_guard<std::mutex> hold(r.lock);
  return r.asked;
}

bool reads_the_same(std::string_view language, std::string_view english) {
  const auto& all = same_words();
  auto it = all.find(language);
  return it != all.end() && it->second.contains(english);
}

std::size_t same_word_count(std::string_view language) {
  const auto& all = same_words();
  auto it = all.find(language);
  return it == all.end() ? 0 : it->second.size();
}

void allow_marked_language(bool on) { marked_texts().allowed.store(on); }

namespace {

// A miss returns the view it was given, with the same data pointer. The callers rely on that to
// tell a miss from a hit.
std::string_view look_up(const LanguageTables& t, std::string_view english) {
  if (t.own) {
    if (auto it = t.own->find(english); it != t.own->end()) return it->second;
  }
  // A lookup that misses in the language's own table builds the
  // five-column one only now.
  if (t.column != kNoColumn) {
    const auto& map = five_column();
    if (auto it = map.find(english); it != map.end()) return it->second[t.column];
  }
  return english;
}

}  // namespace

// A translation spelled like the English counts as none, even if reads_the_same lists it. The
// marked language, once allowed, has one for any text that is not empty.
bool has_translation(std::string_view language, std::string_view english) {
  if (language.empty() || english.empty()) return false;
  if (language == kMarkedLanguage && marked_texts().allowed.load(std::memory_order_relaxed)) return true;
  const std::string_view shown = look_up(tables_of(language), english);
  return shown.data() != english.data() && shown != english;
}

// Accepts "font_name" but not "Name", "x1" or an empty name.
bool is_placeholder_name(std::string_view name) {
  return !name.empty() && std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
}

std::span<const std::string_view> translated_templates(std::string_view language) {
  static std::mutex lock;
  // Kept for the life of the process, one list per language. The returned spans stay valid because
  // the map does not move its elements as it grows and a stored list is not changed again.
  static std::unordered_map<std::string, std::vector<std::string_view>> kept;
  const std::lock_guard<std::mutex> hold(lock);
  if (auto it = kept.find(std::string(language)); it != kept.end()) return it->second;
  std::vector<std::string_view> found;
  const LanguageTables t = tables_of(language);
  auto holds_placeholder = [](std::string_view english) {
    // The search resumes just after the opening brace, not after the closing one, so in "{A
    // {name}" the brace at 0 fails and the one at 3 still finds "name". An empty "{}" counts as a
    // placeholder too.
    for (std::size_t open = english.find('{'); open != std::string_view::npos; open = english.find('{', open + 1)) {
      const std::size_t close = english.find('}', open + 1);
      if (close == std::string_view::npos) return false;
      if (close == open + 1 || is_placeholder_name(english.substr(open + 1, close - open - 1))) return true;
    }
    return false;
  };
  auto take = [&](std::string_view english) {
    if (holds_placeholder(english) && has_translation(language, english)) found.push_back(english);
  };
  // German and Japanese may have the same English text in both tables, so it can be collected
  // twice here.
  if (t.own)
    for (const auto& [english, translated] : *t.own) take(english);
  if (t.column != kNoColumn)
    for (const auto& [english, row] : five_column()) take(english);
  std::sort(found.begin(), found.end(), [](std::string_view a, std::string_view b) {
    // Longer templates come first and equal lengths go in byte order. That puts duplicates side by
    // side, which unique needs to remove them.
    return a.size() != b.size() ? a.size() > b.size() : a < b;
  });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  return kept.emplace(std::string(language), std::move(found)).first->second;
}

std::string_view translate_ui_text(std::string_view language, std::string_view english) {
  if (language.empty()) return english;
  if (language == kMarkedLanguage && marked_texts().allowed.load(std::memory_order_relaxed)) {
    // Counted as translated, so a marked text appears among the looked-up texts but not among the
    // untranslated ones.
    note_lookup(language, english, true);
    return marked(english);
  }
  const std::string_view shown = look_up(tables_of(language), english);
  // A cell that repeats the English (the five-column table's French
  // "Cancel") is as good as none, unless the language lists it as the same.
  note_lookup(language, english, shown.data() != english.data() && shown != english);
  return shown;
}

// Gives each character of the language's translations once, in code point order, for instance to
// know which glyphs a font needs. A language without tables gives an empty result.
std::u32string translation_characters(std::string_view language) {
  std::u32string out;
  const LanguageTables t = tables_of(language);
  if (t.own)
    for (const auto& [english, translated] : *t.own) out.append(utf8::to_u32(translated));
  if (t.column != kNoColumn)
    for (const auto& [english, row] : five_column()) out.append(utf8::to_u32(row[t.column]));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The name is passed without braces: filling "number" with "3" turns "Untitled-{number}" into
// "Untitled-3".
std::string fill_placeholder(std::string text, std::string_view name, std::string_view value) {
  return replace_all(std::move(text), "{" + std::string(name) + "}", value);
}

namespace {

struct WindowLanguage {
  std::string code;
};
// Setting, reading and the accessibility lookup must share this id, or they would not find the
// same entry.
constexpr std::uint64_t kWindowLanguageId = 0x71772d6c616e6775;  // "qw-langu"

}  // namespace

void set_window_language(uikit::Window& window, std::string_view language) {
  std::string& code = window.widget_store().get<WindowLanguage>(kWindowLanguageId).code;
  // Assigned only on a change. Views from window_language point into this string, so they must not
  // be held across a change of language.
  if (code != language) code = std::string(language);
}

std::string_view window_language(uikit::Window& window) {
  return window.widget_store().get<WindowLanguage>(kWindowLanguageId).code;
}

void install_access_text_lookup() {
  uikit::register_access_text_lookup([](const uikit::WidgetStore& store, std::string_view english) {
    const WindowLanguage* language = store.find<WindowLanguage>(kWindowLanguageId);
    // A window whose language was never set has no entry, and its texts stay in English.
    return language ? translate_ui_text(language->code, english) : english;
  });
}

namespace {
// The names a list of `kind` is given by the program, shown translated.
std::span<const std::string_view> built_in_names(NameList kind) {
  static constexpr std::string_view kStyleNames[] = {"[Basic Paragraph]", "[No Paragraph Style]", "[None]"};
  static constexpr std::string_view kSwatchNames[] = {"[None]", "[Registration]", "[Paper]", "[Black]"};
  static constexpr std::string_view kTableStyleNames[] = {"[Basic Table]", "[None]"};
  static constexpr std::string_view kObjectStyleNames[] = {"[None]", "[Basic Graphics Frame]", "[Basic Text Frame]",
                                                           "[Basic Grid]"};
  static constexpr std::string_view kParentNames[] = {"[None]", "Parent"};
  switch (kind) {
    // Styles share the return after the switch, which also covers a value outside the enumeration.
    case NameList::kStyles: break;
    case NameList::kSwatches: return kSwatchNames;
    case NameList::kTableStyles: return kTableStyleNames;
    case NameList::kObjectStyles: return kObjectStyleNames;
    case NameList::kParents: return kParentNames;
  }
  return kStyleNames;
}
}  // namespace

// Only names built in for this kind of list are translated, so a name the user chose is shown as
// typed. "[Black]" is translated among swatches but left alone among styles.
std::string_view shown_name(std::string_view language, std::string_view name, NameList kind) {
  const std::span<const std::string_view> built_in = built_in_names(kind);
  if (std::ranges::find(built_in, name) != built_in.end()) return translate_ui_text(language, name);
  return name;
}

// Reverses shown_name by translating each built-in name and comparing it with the shown text. The
// first match wins, and a text that matches none is returned unchanged as the user's own name.
// These comparisons are lookups too, so they enter the record while it is on.
std::string_view stored_name(std::string_view language, std::string_view shown, NameList kind) {
  for (std::string_view name : built_in_names(kind))
    if (translate_ui_text(language, name) == shown) return name;
  return shown;
}

// The prefix is joined on as it is; only the name part can be translated, and only if it is built
// in.
std::string shown_parent_name(std::string_view language, std::string_view prefix, std::string_view name) {
  return std::string(prefix) + "-" + std::string(shown_name(language, name, NameList::kParents));
}

std::string shown_document_title(std::string_view language, std::string_view title) {
  // A merged document is titled "{template's title} merged" by the engine.
  constexpr std::string_view kMerged = " merged";
  // "Untitled-2 merged" loses its last 7 characters, "Untitled-2" is translated by the inner call,
  // and the result fills {title}. The title must be longer than the suffix, so each inner call
  // gets a shorter, non-empty one and the recursion ends.
  if (title.size() > kMerged.size() && title.ends_with(kMerged))
    return fill_placeholder(std::string(translate_ui_text(language, "{title} merged")), "title",
                            shown_document_title(language, title.substr(0, title.size() - kMerged.size())));
  constexpr std::string_view kUntitled = "Untitled-";
  if (!title.starts_with(kUntitled)) return std::string(title);
  const std::string_view number = title.substr(kUntitled.size());
  // Only digits mark a title as the program's own: "Untitled-12" is translated, while "Untitled-"
  // and "Untitled-draft" are returned as they are.
  if (number.empty() || !std::ranges::all_of(number, [](char c) { return c >= '0' && c <= '9'; }))
    return std::string(title);
  return fill_placeholder(std::string(translate_ui_text(language, "Untitled-{number}")), "number", number);
}

std::string_view tr(const AppState& state, std::string_view english) {
  return translate_ui_text(state.ui.language, english);
}

bool right_to_left_language(std::string_view code) { return code == "ar" || code == "he"; }

// Each language is named in its own words. The empty code stands for English, for which
// translate_ui_text returns its input at once; the other codes must be spelled as tables_of
// expects them.
const std::array<InterfaceLanguage, 11>& interface_languages() {
  static const std::array<InterfaceLanguage, 11> languages = {{
      {"", "English"},
      {"de", "Deutsch"},
      {"fr", "Français"},
      {"es", "Español"},
      {"ja", "日本語"},
      {"zh", "简体中文"},
      {"ar", "العربية"},
      {"pt-br", "Português (Brasil)"},
      {"it", "Italiano"},
      {"uk", "Українська"},
      {"ka", "ქართული"},
  }};
  return languages;
}

}  // namespace qw::desktop
