// The Quick Apply search: which styles, commands and actions a query
// finds, in which order, and the cut at 14.
#include <gtest/gtest.h>

#include "qw/desktop/actions/command_search.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/table.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

AppState state_with_styles(std::vector<std::string> paragraph, std::vector<std::string> character) {
  AppState state = new_app_state(tools::make_engine(), {});
  doc::Document d = doc::new_document({});
  doc::Styles& styles = d.styles.mut();
  for (const std::string& name : paragraph) {
    doc::ParagraphStyle s;
    s.name = name;
    styles.paragraph.push_back(s);
  }
  for (const std::string& name : character) {
    doc::CharacterStyle s;
    s.name = name;
    styles.character.push_back(s);
  }
  std::size_t i = engine::add_document_slot(state.engine, engine::make_document_slot(std::move(d), std::nullopt));
  engine::activate_document_slot(state.engine, i);
  return state;
}

std::vector<std::string> ids(const std::vector<SearchResult>& results) {
  std::vector<std::string> out;
  for (const SearchResult& r : results) out.push_back(r.id + ":" + r.label);
  return out;
}

TEST(CommandSearch, StylesFirstThenCommandsThenActions) {
  AppState state = state_with_styles({"Body"}, {"Body Bold"});
  std::vector<SearchResult> found = search_styles_and_commands(state, "body");
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0], (SearchResult{"Body", "style.paragraph.apply", std::nullopt,
                                    json::Value::object({{"name", "Body"}}), "Paragraph Style"}));
  EXPECT_EQ(found[1].kind, "Character Style");
  // Bracketed names are never offered; commands whose labels contain the
  // text are.
  for (const SearchResult& r : search_styles_and_commands(state, "Basic")) {
    EXPECT_NE(r.label.front(), '[') << r.label;
    EXPECT_TRUE(r.kind.empty());
  }
  // Ids are searched too, whatever their case.
  std::vector<std::string> dictionary = ids(search_styles_and_commands(state, "USERDICTIONARY"));
  EXPECT_NE(std::find(dictionary.begin(), dictionary.end(), "app.userDictionary:User Dictionary…"), dictionary.end());
  std::vector<SearchResult> spelling = search_styles_and_commands(state, "spelling");
  auto at = [&](std::string_view id) {
    return std::find_if(spelling.begin(), spelling.end(), [&](const SearchResult& r) { return r.id == id; });
  };
  ASSERT_NE(at("spelling.check"), spelling.end());
  ASSERT_NE(at("edit.dynamicSpelling"), spelling.end());
  EXPECT_LT(at("spelling.check"), at("edit.dynamicSpelling"));
  EXPECT_EQ(at("spelling.check")->params, json::Value::empty_object());
}

TEST(CommandSearch, TheListIsCutAt14) {
  std::vector<std::string> many;
  for (int i = 0; i < 20; ++i) many.push_back("Heading " + std::to_string(i));
  AppState state = state_with_styles(many, {});
  std::vector<SearchResult> found = search_styles_and_commands(state, "heading");
  ASSERT_EQ(found.size(), 14u);
  EXPECT_EQ(found.back().label, "Heading 13");
  // An empty query offers no styles: the first commands with a shortcut or
  // a menu place.
  std::vector<SearchResult> empty = search_styles_and_commands(state, "");
  ASSERT_EQ(empty.size(), 14u);
  for (const SearchResult& r : empty) {
    EXPECT_TRUE(r.kind.empty());
    const engine::CommandDescriptor* c = state.engine.table().find(r.id);
    ASSERT_NE(c, nullptr) << r.id;
    EXPECT_TRUE(c->shortcut || !c->menu.empty()) << r.id;
  }
  // Without a document only commands and actions; an override does not
  // change the shortcut a result carries.
  AppState none = new_app_state(tools::make_engine(), {});
  none.ui.shortcuts["app.palette"] = "Cmd+Alt+P";
  std::vector<SearchResult> palette = search_styles_and_commands(none, "quick apply");
  ASSERT_EQ(palette.size(), 1u);
  EXPECT_EQ(palette[0].shortcut, "Cmd+Return");
}

TEST(CommandSearch, LabelsAreSearchedAsTheInterfaceLanguageShowsThem) {
  AppState state = state_with_styles({"Speicherplan"}, {});
  struct Case {
    std::string_view language, query, id;
  };
  // The menus' words find their command; the English label and the id
  // still do.
  for (const Case& c : {Case{"de", "Speichern", "file.save"}, Case{"de", "save", "file.save"},
                        Case{"de", "ZOOMIN", "view.zoomIn"}, Case{"de", "einzoomen", "view.zoomIn"},
                        Case{"fr", "enregistrer", "file.save"}, Case{"uk", "зберегти", "file.save"},
                        Case{"zh", "保存", "file.save"}, Case{"", "save", "file.save"}}) {
    state.ui.language = std::string(c.language);
    const std::vector<SearchResult> found = search_styles_and_commands(state, c.query);
    EXPECT_TRUE(std::ranges::any_of(found, [&](const SearchResult& r) { return r.id == c.id; }))
        << c.language << " " << c.query;
  }
  // A result keeps the English label the menus translate, and a style its
  // own name: "Speichern" finds the style whose name holds it, first.
  state.ui.language = "de";
  const std::vector<SearchResult> found = search_styles_and_commands(state, "Speicher");
  ASSERT_GE(found.size(), 2u);
  EXPECT_EQ(found[0].label, "Speicherplan");
  EXPECT_TRUE(std::ranges::any_of(found, [](const SearchResult& r) { return r.id == "file.save" && r.label == "Save"; }));
  // A German word finds nothing in English.
  state.ui.language = "";
  EXPECT_TRUE(std::ranges::none_of(search_styles_and_commands(state, "einzoomen"),
                                   [](const SearchResult& r) { return r.id == "view.zoomIn"; }));
}

}  // namespace
}  // namespace qw::desktop
