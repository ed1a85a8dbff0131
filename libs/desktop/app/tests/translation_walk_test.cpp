// The whole interface walked in each language it offers (see
// interface_walk.hpp). In the marked language, where every text the lookup
// gives is its English between two marks, every text drawn or handed to
// assistive technology must carry the marks, but for the document's own
// names and text: one without them bypassed the lookup. In each real
// language every text looked up must have its translation or be listed as
// reading the same there.
//
// With QW_TRANSLATION_REPORT set to a folder, the walks also write there
// catalogue.txt (every English text the marked walk met) and, per
// language, missing-<code>.txt (the texts it lacks), one text a line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "interface_walk.hpp"
#include "qw/base/utf8.hpp"
#include "qw/color/settings.hpp"
#include "qw/desktop/widgets/type_fields.hpp"
#include "qw/engine/unicode_text.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/ui_state.hpp"
#include "qw/desktop/shell/untranslated_texts.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/accessible.hpp"

namespace qw::desktop {
namespace {

std::string listed(const std::set<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += fmt::format("  \"{}\"\n", t);
  return out;
}

void write_report(const std::string& file, const std::set<std::string>& texts) {
  const char* folder = std::getenv("QW_TRANSLATION_REPORT");
  if (!folder || !*folder) return;
  std::filesystem::create_directories(folder);
  std::ofstream out(std::filesystem::path(folder) / file);
  for (const std::string& t : texts)
    if (t.find('\n') == std::string::npos) out << t << '\n';
    else out << json::to_compact(json::Value(t)).value() << '\n';  // a text of several lines, quoted
}

// The text with each marked part taken out, the parts around them apart.
std::vector<std::string> unmarked_parts(std::string_view text) {
  std::vector<std::string> parts(1);
  int depth = 0;
  while (!text.empty()) {
    if (text.starts_with(kTextMarks.first)) {
      if (depth++ == 0) parts.emplace_back();
      text.remove_prefix(kTextMarks.first.size());
    } else if (text.starts_with(kTextMarks.second) && depth > 0) {
      --depth;
      text.remove_prefix(kTextMarks.second.size());
    } else {
      if (depth == 0) parts.back() += text.front();
      text.remove_prefix(1);
    }
  }
  return parts;
}

int latin_letters(std::string_view s) {
  return static_cast<int>(
      std::count_if(s.begin(), s.end(), [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }));
}

// Punctuation and marks around a name: spaces, brackets of a kind label,
// quotes, the ellipsis of a cut excerpt, the dots and arrows of a row.
bool is_edge(char32_t c) {
  static constexpr std::u32string_view kEdge = U" \t\n:;,.…()<>/|·•-–—+=*\"'“”‘’→←↑↓⇄⛔";
  return kEdge.find(c) != std::u32string_view::npos;
}

std::string trimmed(std::string_view text) {
  const std::u32string s = utf8::to_u32(text);
  std::size_t b = 0, e = s.size();
  while (b < e && is_edge(s[b])) ++b;
  while (e > b && is_edge(s[e - 1])) --e;
  return utf8::from_u32(s.substr(b, e - b));
}

// A word that is no text to translate: a number with its unit ("12 pt",
// "3p6", "160 ppi", "71.0 ms"), a colour's hex code, a key or a letter
// ("F11", "X", "TT"), an OpenType feature's tag.
bool is_no_text(std::string_view word) {
  static const std::regex kNoText(
      R"(^([-+]?[0-9][0-9.,]*(pt|p[0-9]*|mm|cm|in|px|ppi|ms|s|q|ha|%|°|x)?|[0-9]+p[0-9.]*|#[0-9A-Fa-f]{3,8}|[a-z]{2}[0-9]{2}|pt|mm|cm|in|px|ppi|ms)$)");
  return latin_letters(word) <= 2 || std::regex_match(std::string(word), kNoText);
}

// Splits a text at the parts' separators (not at plain spaces): each piece
// is a label, a name or a value of its own.
std::vector<std::string> pieces(std::string_view text) {
  std::vector<std::string> out(1);
  static constexpr std::u32string_view kSeparators = U":;,()|·•/\t\n—–+=<>[]\"“”-";
  for (char32_t c : utf8::to_u32(text)) {
    if (kSeparators.find(c) != std::u32string_view::npos) out.emplace_back();
    else out.back() += utf8::from_u32(std::u32string(1, c));
  }
  return out;
}

bool words_are_no_text(std::string_view text) {
  std::string word;
  for (char c : std::string(text) + " ") {
    if (c == ' ') {
      if (!word.empty() && !is_no_text(trimmed(word))) return false;
      word.clear();
    } else {
      word += c;
    }
  }
  return true;
}

// A cross-reference format every document starts with: the program's own
// name, shown translated.
bool builtin_xref_format(std::string_view name) {
  static const std::vector<doc::XrefFormat> formats = doc::default_xref_formats();
  return std::ranges::any_of(formats, [&](const doc::XrefFormat& f) { return f.name == name; });
}

// The document's own words: the names and texts its records hold (a
// style's, a swatch's, a layer's, the stories' text), which the interface
// shows as they are. The built-in names in brackets are not among them,
// nor the built-in cross-reference formats: the interface shows those
// translated, the table and cell styles' built-in names too.
class DocumentWords {
 public:
  void add_document(const AppState& s) {
    const engine::DocumentSlot* slot = engine::active_slot(s.engine);
    if (!slot || !slot->document || slot->document.get() == document_) return;
    document_ = slot->document.get();
    auto text = doc::document_to_json_pretty(*slot->document);
    if (!text) return;
    auto tree = json::parse(*text);
    if (tree) add_strings(*tree);
    if (slot->path) add(std::filesystem::path(*slot->path).filename().string());
  }
  // What the engine holds beside the document and the panels show as data:
  // the conveyor's and the open library's item names (an item named by its
  // kind, "<text frame>", too) and the XML structure's root name.
  void add_engine_data(AppState& s) {
    for (const auto& entry : s.engine.conveyor) add_as_stored(entry.name);
    if (auto items = engine::execute_command(s.engine, "library.list", json::Value::empty_object()); items)
      if (const json::Array* a = items->as_array())
        for (const json::Value& item : *a)
          if (std::optional<std::string_view> name = item["name"].get_string()) add_as_stored(std::string(*name));
    if (auto structure = engine::execute_command(s.engine, "xml.structure", json::Value::empty_object()); structure)
      if (std::optional<std::string_view> root = (*structure)["root"].get_string()) add_as_stored(std::string(*root));
  }
  void add(std::string word) {
    if (word.size() > 2 && word.front() == '[' && word.back() == ']') return;
    if (builtin_xref_format(word)) return;
    add_as_stored(std::move(word));
  }
  // A word the interface shows as it is, bracketed or not.
  void add_as_stored(std::string word) {
    // Every text in full too, for the excerpts a row shows of it.
    long_.push_back(engine::to_lower_full(word));
    if (word.size() > 60) return;
    short_.insert(engine::to_lower_full(trimmed(word)));
    // Its lines and parts, as a row or a title shows them apart.
    for (const std::string& piece : pieces(word)) short_.insert(engine::to_lower_full(trimmed(piece)));
  }
  bool holds(const std::string& part) const {
    if (short_.contains(engine::to_lower_full(part))) return true;
    if (part.size() < 3) return false;
    if (part.size() < 8) return false;
    const std::string lower = engine::to_lower_full(part);
    return std::any_of(long_.begin(), long_.end(), [&](const std::string& t) { return t.find(lower) != std::string::npos; });
  }
  // The fonts' family and style names and the colour profiles' names: the
  // interface shows them as their makers named them.
  void add_fonts_and_profiles(const AppState& s) {
    if (fonts_added_) return;
    fonts_added_ = true;
    for (const FontFamilyEntry& f : list_font_family_names(s)) {
      add(f.family);
      for (const std::string& style : font_family_styles(s, f.family)) {
        add(style);
        add(f.family + " " + style);
      }
    }
    // The book and chapters the walk saved, listed by their files' names.
    for (const char* file : {"one", "two", "novel"}) add(file);
    // The scripts a fresh state offers are the user's to rename.
    for (const UiScript& script : sample_scripts()) add(script.first);
    add(std::string(color::kSrgbName));
    add(std::string(color::kGenericCmykName));
  }

 private:
  void add_strings(const json::Value& v) {
    if (const std::string* s = v.as_string()) {
      add(*s);
    } else if (const json::Array* a = v.as_array()) {
      for (const json::Value& e : *a) add_strings(e);
    } else if (const json::Object* o = v.as_object()) {
      for (const json::Member& m : *o) {
        add(m.key);
        add_strings(m.value);
      }
    }
  }
  std::set<std::string> short_;
  std::vector<std::string> long_;
  bool fonts_added_ = false;
  const void* document_ = nullptr;
};

// The window's tree as the accessibility bus hands it out.
uikit::AccessTree access_tree(ProgramWindow& p) {
  return uikit::build_access_tree(
      p.window->widget_store(), p.window->title(),
      ImVec2(static_cast<float>(p.window->width_points()), static_cast<float>(p.window->height_points())));
}

// The texts of the last frame that reach a person: the plain texts drawn,
// and the names, descriptions and shown values of the widgets as assistive
// technology gets them (a field's own contents are the user's, not the
// interface's), with the names and descriptions of the actions they take.
std::vector<std::string> texts_reaching_a_person(ProgramWindow& p) {
  std::vector<std::string> out;
  const uikit::WidgetStore& store = p.window->widget_store();
  for (const uikit::DrawnText& t : uikit::recent_plain_texts(store)) out.push_back(t.text);
  const uikit::AccessTree tree = access_tree(p);
  std::uint8_t actions = 0;
  for (std::size_t i = 1; i < tree.nodes.size(); ++i) {
    const uikit::AccessNode& n = tree.nodes[i];
    actions |= n.actions;
    out.push_back(n.name);
    out.push_back(n.description);
    using uikit::AccessRole;
    const bool own_value = n.role == AccessRole::text_field || n.role == AccessRole::spin_field ||
                           n.role == AccessRole::slider || n.role == AccessRole::check_box ||
                           n.role == AccessRole::toggle_button || n.role == AccessRole::radio ||
                           (n.states & uikit::access_state::editable) ||
                           // "open" or "closed": a disclosure's state, as its expanded state tells it
                           (n.states & uikit::access_state::expandable);
    if (!own_value) out.push_back(n.value);
  }
  for (std::size_t a = 0; a < uikit::kAccessActions; ++a)
    if (actions & (1u << a)) {
      out.push_back(tree.action_titles[a]);
      out.push_back(tree.action_descriptions[a]);
    }
  return out;
}

// The maker's name and address, shown as they are in every language.
const std::set<std::string> kBrandNames = {"Omvex Rodove", "omvex.com"};
// A page of the maker's site, as the About window links to it.
const std::regex kMakersPage(R"(^([a-z0-9-]+\.)*omvex\.com(/[A-Za-z0-9._~/-]*)?$)");
// The colour models' names, which read the same in every language.
const std::set<std::string> kModelNames = {"CMYK", "RGB", "Lab"};
const std::regex kFontFeatureName(R"(\((ss|cv)[0-9]{2}\)$)");

TEST(TranslationWalk, EveryTextShownOrExposedComesThroughTheLookup) {
  allow_marked_language(true);
  record_untranslated_texts(kMarkedLanguage, true);
  Findings findings, cut;
  DocumentWords words;
  const auto look = [&](ProgramWindow& p, const std::string& scene) {
    // The marked texts run longer than any language's: a field's value
    // (and a drop-down's marked choice) must still show whole.
    check_field_texts(p, scene, cut);
    words.add_document(p.state());
    words.add_engine_data(p.state());
    words.add_fonts_and_profiles(p.state());
    for (const std::string& text : texts_reaching_a_person(p))
      for (const std::string& part : unmarked_parts(text)) {
        // A font's own name for one of its stylistic sets ("Cyrillic:
        // Bulgarian alternates (ss01)").
        if (std::regex_search(part, kFontFeatureName)) continue;
        const std::string rest = trimmed(part);
        if (words_are_no_text(rest) || words.holds(rest) || std::regex_match(rest, kMakersPage)) continue;
        for (const std::string& piece : pieces(rest)) {
          const std::string word = trimmed(piece);
          if (words_are_no_text(word) || words.holds(word) || kBrandNames.contains(word) || kModelNames.contains(word))
            continue;
          findings.add(scene, fmt::format("\"{}\" in \"{}\"", word, text));
        }
      }
  };
  walk_whole_interface({.language = std::string(kMarkedLanguage)}, look);
  record_untranslated_texts(kMarkedLanguage, false);
  allow_marked_language(false);
  write_report("catalogue.txt", looked_up_texts());
  EXPECT_TRUE(findings.empty()) << "texts shown without coming through the translation lookup:\n" << findings.text();
  EXPECT_TRUE(cut.empty()) << "values cut inside their fields in the marked language:\n" << cut.text();
}

class LanguageWalk : public ::testing::TestWithParam<std::string> {};

TEST_P(LanguageWalk, EveryTextHasItsTranslationOrReadsTheSame) {
  const std::string& language = GetParam();
  record_untranslated_texts(language, true);
  // With the report asked for, pictures of the Properties panel, the
  // paragraph style options and the Type menu, to be looked at.
  const char* report = std::getenv("QW_TRANSLATION_REPORT");
  // The words a screen reader hears of the actions are looked up as the
  // tree it gets is built, the same in every scene; the descriptions are
  // looked up as the controls are drawn.
  bool tree_built = false;
  Findings cut;
  const auto look = [&](ProgramWindow& p, const std::string& scene) {
    check_field_texts(p, scene, cut);
    if (!std::exchange(tree_built, true)) (void)access_tree(p);
    if (!report || !*report) return;
    for (const char* wanted : {"a frame selected, properties docked", "the sample, the dialog paragraphStyleOptions",
                               "the sample, the menu menu:Type"})
      if (scene == wanted) {
        const std::filesystem::path shots = std::filesystem::path(report) / "shots";
        std::filesystem::create_directories(shots);
        std::string name = language + "-" + scene;
        for (char& c : name)
          if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
        if (auto shot = p.window->screenshot(1)) (void)uikit::write_png(*shot, (shots / (name + ".png")).string());
      }
  };
  walk_whole_interface({.language = language, .every_placement = false}, look);
  record_untranslated_texts(language, false);
  const std::set<std::string> missing = untranslated_texts();
  write_report("missing-" + language + ".txt", missing);
  EXPECT_TRUE(missing.empty()) << missing.size() << " texts shown in English in the " << language
                               << " interface:\n" << listed(missing);
  EXPECT_TRUE(cut.empty()) << "values cut inside their fields in the " << language << " interface:\n" << cut.text();
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, LanguageWalk,
                         ::testing::Values("de", "fr", "es", "ja", "zh", "ar", "pt-br", "it", "uk", "ka"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

}  // namespace
}  // namespace qw::desktop
