// A dialog's record: the defaults and kept forms of each kind, setting a
// field, the readers that never fail, and the caret codes.
#include <algorithm>

#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"

namespace qw::desktop::testing {
namespace {

struct BuildCase {
  std::string_view kind, given, fields;
};

TEST(DialogState, KindsBuildWithTheirDefaultsAndKeptForms) {
  AppState state = dialog_state();
  const BuildCase cases[] = {
      // A given value wins over a default, whatever its type.
      {"qrCode", R"({"type": 7})", R"({"color": "[Black]", "content": "https://", "type": 7})"},
      {"documentSetup", "null", "{}"},
      {"goToPage", "[1, 2]", R"({"page": "1"})"},
      {"frameSize", R"({"width": 144, "height": "2in"})", R"({"height": "2in", "width": "12p0"})"},
      {"frameSize", R"({"width": 612, "height": 13.5})", R"({"height": "1p1.5", "width": "51p0"})"},
      {"footnoteOptions", R"({"rule": {"a": 1, "b": true}, "separator": "\t"})",
       R"({"rule.a": 1, "rule.b": true, "separator": "^t", "tab": "numbering"})"},
      {"footnoteOptions", R"({"rule": 5, "tab": "layout"})", R"({"separator": "", "tab": "layout"})"},
      {"characterStyleOptions", R"({"section": "advanced"})", R"({"section": "advanced"})"},
      {"paragraphStyleOptions", "{}", R"({"section": "general"})"},
      {"insertTable", R"({"columns": "9"})", R"({"bodyRows": 4, "columns": "9", "footerRows": 0, "headerRows": 0})"},
      {"newDocument", R"({"width": "100p0"})",
       R"({"bleed": "0p0", "columns": 1, "facingPages": true, "gutter": "1p0", "height": "66p0",
           "marginBottom": "3p0", "marginInside": "3p0", "marginOutside": "3p0", "marginTop": "3p0", "pages": 1,
           "preset": "Letter", "primaryTextFrame": false, "width": "100p0"})"},
      {"no such kind", R"({"a": 1})", R"({"a": 1})"},
  };
  for (const BuildCase& c : cases) {
    DialogState d = new_dialog(state, std::string(c.kind), parse(c.given));
    EXPECT_EQ(d.fields, parse(c.fields)) << c.kind << " " << c.given;
    EXPECT_EQ(d.unit, geom::Unit::kPicas) << c.kind;
    EXPECT_EQ(d.id, c.kind);
  }
  EXPECT_EQ(new_dialog(state, "pdfExport", {}).fields["marksWeight"], json::Value("0.25"));
  EXPECT_EQ(new_dialog(state, "findChange", {}).fields["scope"], json::Value("document"));
}

// What one state registers (a kind of its own, a built-in kind replaced, a
// longer prefix) is found there and never in another state.
TEST(DialogState, KindsRegisteredInOneStateStayInIt) {
  AppState one = dialog_state();
  const AppState other = dialog_state();
  DialogKind own = make_dialog_kind("ownKind", "Own", {});
  own.defaults = parse(R"({"a": 1})");
  register_dialog_kind(one, own);
  DialogKind alert = *find_dialog_kind(one, "alert");
  alert.title = "Warning";
  register_dialog_kind(one, alert);
  DialogKind layout = make_dialog_kind("cmd:layout.", "Layout", {});
  layout.prefix = true;
  register_dialog_kind(one, layout);

  EXPECT_EQ(new_dialog(one, "ownKind", {}).fields, parse(R"({"a": 1})"));
  EXPECT_EQ(find_dialog_kind(one, "alert")->title, "Warning");
  EXPECT_EQ(find_dialog_kind(one, "cmd:layout.pageSize")->kind, "cmd:layout.");
  EXPECT_EQ(find_dialog_kind(one, "cmd:text.find")->kind, "cmd:");

  EXPECT_EQ(find_dialog_kind(other, "ownKind"), nullptr);
  EXPECT_EQ(new_dialog(other, "ownKind", {}).fields, parse("{}"));
  EXPECT_EQ(find_dialog_kind(other, "alert")->title, "");
  EXPECT_EQ(find_dialog_kind(other, "cmd:layout.pageSize")->kind, "cmd:");

  // The names list each kind once, exact ones in byte order, then prefixes.
  const std::vector<std::string> names = dialog_kind_names(one);
  EXPECT_EQ(std::count(names.begin(), names.end(), "alert"), 1);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end() - 2));
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"cmd:", "cmd:layout."}));
  std::vector<std::string> without = names;
  std::erase(without, "ownKind");
  std::erase(without, "cmd:layout.");
  EXPECT_EQ(without, dialog_kind_names(other));
}

TEST(DialogState, ScopeChangesOfAFindChangeDialogEndTheSearch) {
  AppState state = dialog_state();
  struct Step {
    std::string_view key, value;
    bool invalidates;
  };
  DialogState d = new_dialog(state, "findChange", {});
  const Step steps[] = {
      {"scope", R"("story")", true},   {"scope", R"("story")", false},  {"find", R"("x")", false},
      {"objectMode", "false", false},  {"objectMode", "true", true},    {"story", "12", true},
      {"objectMode", "false", true},   {"story", "13", true},           {"story", "13", false},
      {"scope", R"("document")", false},  // a story by id wins over the scope word
  };
  for (const Step& s : steps)
    EXPECT_EQ(set_dialog_field(d, std::string(s.key), parse(s.value)), s.invalidates) << s.key << " " << s.value;
  DialogState other = new_dialog(state, "goToPage", {});
  EXPECT_FALSE(set_dialog_field(other, "scope", json::Value("story")));
  EXPECT_EQ(other.fields["scope"], json::Value("story"));
}

TEST(DialogState, SettingTheOpenDialogDiscardsTheSearchOnlyWhenItMust) {
  AppState state = dialog_state(2);
  EXPECT_EQ(set_open_dialog_field(state, "find", "x").error(), "no dialog open");
  open_dialog(state, "findChange", {});
  state.engine.find_state.emplace();
  ASSERT_TRUE(set_open_dialog_field(state, "find", "abc"));
  EXPECT_TRUE(state.engine.find_state);
  ASSERT_TRUE(set_open_dialog_field(state, "scope", "selection"));
  EXPECT_FALSE(state.engine.find_state);
  EXPECT_EQ(serialize_dialog_state(*state.dialog).value()["fields"]["scope"], json::Value("selection"));
  EXPECT_EQ(serialize_dialog_state(*state.dialog).value()["id"], json::Value("findChange"));
}

TEST(DialogState, ReadersFallBackInsteadOfFailing) {
  DialogState d{"x", parse(R"({"s": "a b", "n": 4, "t": true, "sp": " 2.5\u00a0", "p": "2p", "in": "1in",
                              "twelve": "12", "pct": "50%", "o": {"a": [1]}})")};
  struct TextCase {
    std::string_view key, text;
  };
  for (const TextCase& c : std::initializer_list<TextCase>{
           {"missing", ""}, {"s", "a b"}, {"n", "4"}, {"t", "true"}, {"o", R"({"a":[1]})"}})
    EXPECT_EQ(get_json_field_as_string(d, c.key), c.text) << c.key;
  struct NumberCase {
    std::string_view key;
    std::optional<double> number, measure, points;
  };
  for (const NumberCase& c : std::initializer_list<NumberCase>{
           {"n", 4, 4, 4},
           {"sp", 2.5, 30, 2.5},
           {"p", std::nullopt, 24, 24},
           {"in", std::nullopt, 72, 72},
           {"twelve", 12, 144, 12},  // a bare number is the dialog's unit, a bare map's points
           {"pct", std::nullopt, std::nullopt, std::nullopt},
           {"t", std::nullopt, std::nullopt, std::nullopt},
           {"missing", std::nullopt, std::nullopt, std::nullopt}}) {
    EXPECT_EQ(get_json_field_as_number(d, c.key), c.number) << c.key;
    EXPECT_EQ(get_json_field_as_measure(d, c.key), c.measure) << c.key;
    EXPECT_EQ(get_json_map_field_as_points(d.fields, c.key), c.points) << c.key;
  }
}

TEST(DialogState, CharacterAttributesAndStyleNames) {
  DialogState d{"characterStyleOptions", parse(R"({"c.fontFamily": "Inter"})")};
  const json::Value base = parse(R"({"fontFamily": "Noto Serif", "tracking": 20})");
  EXPECT_EQ(get_dialog_char_attr(base, d, "fontFamily"), json::Value("Inter"));
  EXPECT_EQ(get_dialog_char_attr(base, d, "tracking"), json::Value(20));
  EXPECT_EQ(get_dialog_char_attr(base, d, "leading"), json::Value());
}

TEST(DialogState, CaretCodesShowTabsAndSpaces) {
  EXPECT_EQ(escape_caret_codes("a\tb\u2003c\u2002"), "a^tb^mc^>");
  EXPECT_EQ(unescape_caret_codes("a^tb^mc^>"), "a\tb\u2003c\u2002");
  for (std::string_view text : {"", "plain", "a\t\tb", "\u2003\u2002\t"})
    EXPECT_EQ(unescape_caret_codes(escape_caret_codes(text)), text) << text;
}

}  // namespace
}  // namespace qw::desktop::testing
