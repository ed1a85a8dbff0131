// The menu tables and their parse: labels and defaults from the interface
// actions and the commands, the label-with-parameters form, submenus and
// the generated ones, menu paths.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {
namespace {

// The engine is a function-local static, so the returned table and the descriptors found in it
// stay valid for the whole run and are shared by all the tests here.
const engine::CommandTable& table() {
  static engine::Engine engine = tools::make_engine();
  return engine.table();
}

// The result refers to a static that the next call overwrites, so copy it before calling again.
// EXPECT does not stop the function: an empty list goes on to throw from at(0), and a submenu or
// separator throws from std::get.
const MenuItem& only_item(std::vector<MenuNode> nodes) {
  static MenuItem kept;
  EXPECT_EQ(nodes.size(), 1u);
  kept = std::get<MenuItem>(nodes.at(0).node);
  return kept;
}

// Returning by value makes the copy that only_item() calls for, so items from several calls can be
// held side by side.
MenuItem parse_one(std::string_view entry) {
  std::string_view entries[] = {entry};
  return only_item(parse_menu_entries(table(), entries));
}

TEST(MenuModel, TheNineMenusAndTheActionsTable) {
  const std::pair<std::string_view, std::size_t> expected[] = {{"File", 29},  {"Edit", 57},  {"Rodove", 23},
                                                               {"Type", 141}, {"Object", 119}, {"Table", 33},
                                                               {"View", 70},  {"Window", 72}, {"Help", 10}};
  // Asserted, not just expected, because the loop below indexes nine menus.
  ASSERT_EQ(menu_table().size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(menu_table()[i].title, expected[i].first);
    // These are raw entries, before parsing, so markers such as "-" and "<" are counted along with
    // the items.
    EXPECT_EQ(menu_table()[i].entries.size(), expected[i].second) << expected[i].first;
  }
  std::map<std::string, int> families;
  std::set<std::string_view> ids;
  int without_shortcut = 0;
  for (const InterfaceAction& a : interface_actions()) {
    // The family is the text before the first dot: "app.save" counts under "app". An id without a
    // dot would make a family of its own and fail the comparison below.
    ++families[std::string(a.id.substr(0, a.id.find('.')))];
    EXPECT_TRUE(ids.insert(a.id).second) << "twice: " << a.id;
    if (!a.shortcut) ++without_shortcut;
    // An interface action never shadows an engine command of the same id.
    EXPECT_EQ(table().find(a.id), nullptr) << a.id;
  }
  // The total agrees with the families: 54 + 6 + 1 + 5 + 7 + 32 + 30 = 135. With 77 lacking a
  // shortcut, 58 have one, so adding an action means changing several of these numbers together.
  EXPECT_EQ(interface_actions().size(), 135u);
  EXPECT_EQ(families, (std::map<std::string, int>{
                          {"app", 54}, {"color", 6}, {"edit", 1}, {"fit", 5}, {"help", 7}, {"view", 32}, {"window", 30}}));
  EXPECT_EQ(without_shortcut, 77);
}

// Ids match exactly, including case: neither another family nor a capital letter finds "app.save".
TEST(MenuModel, LookingUpActions) {
  ASSERT_NE(find_interface_action("app.save"), nullptr);
  EXPECT_EQ(find_interface_action("app.save")->label, "Save");
  EXPECT_EQ(find_interface_action("app.save")->shortcut, std::optional<std::string_view>("Cmd+S"));
  EXPECT_EQ(find_interface_action("app.qrCode")->label, "Generate QR Code…");
  EXPECT_FALSE(find_interface_action("app.qrCode")->shortcut);
  EXPECT_EQ(find_interface_action("file.save"), nullptr);
  EXPECT_EQ(find_interface_action("App.save"), nullptr);
  // The help pages' descriptions name the addresses they open.
  EXPECT_NE(find_interface_action("help.discord")->params.find(help_addresses().community_site), std::string_view::npos);
}

TEST(MenuModel, ItemsTakeTheirLabelAndShortcutByIdAlone) {
  const engine::CommandDescriptor* undo = table().find("edit.undo");
  ASSERT_NE(undo, nullptr);
  // The prefix does not decide where the id is looked up: "ui:" still finds an engine command.
  for (std::string_view entry : {"cmd:edit.undo", "ui:edit.undo", "edit.undo"}) {
    MenuItem item = parse_one(entry);
    EXPECT_EQ(item.id, "edit.undo") << entry;
    EXPECT_EQ(item.label, undo->label) << entry;
    EXPECT_EQ(item.shortcut, undo->shortcut) << entry;
    EXPECT_TRUE(item.params.is_null()) << entry;
  }
  MenuItem upper = parse_one(R"(cmd:type.changeCase|UPPERCASE|{"case": "upper"})");
  EXPECT_EQ(upper.label, "UPPERCASE");
  EXPECT_EQ(upper.params, json::Value::object({{"case", "upper"}}));
  // Parameters that do not parse take the custom label down with them: the item falls back to the
  // command's own label and null parameters.
  MenuItem broken = parse_one(R"(cmd:type.changeCase|UPPERCASE|{"case": )");
  EXPECT_EQ(broken.label, table().find("type.changeCase")->label);
  EXPECT_TRUE(broken.params.is_null());
  // A label with no third field is kept, and the parameters stay null.
  MenuItem graphic = parse_one("ui:app.graphicCell|Convert Cell to Graphic Cell…");
  EXPECT_EQ(graphic.label, "Convert Cell to Graphic Cell…");
  EXPECT_TRUE(graphic.params.is_null());
  // An id found nowhere still makes an item, labelled with the id itself.
  MenuItem unknown = parse_one("cmd:no.such.thing");
  EXPECT_EQ(unknown.label, "no.such.thing");
  EXPECT_FALSE(unknown.shortcut);
  EXPECT_EQ(parse_one("ui:app.save").shortcut, std::optional<std::string_view>("Cmd+S"));
  EXPECT_EQ(parse_one("").id, "");
  // With no submenu open there is nothing to close, so "<" is read as an ordinary item.
  EXPECT_EQ(parse_one("<").id, "<");
}

TEST(MenuModel, SubmenusNestAndAnOpenOneRunsToTheEnd) {
  // The first "<" closes Inner and the second closes Outer, leaving Outer with undo, Inner and a
  // separator. Cut then stands at the top level, and Open, never closed, takes copy and paste:
  // three top-level nodes in all.
  std::string_view entries[] = {">Outer", "cmd:edit.undo", ">Inner", "cmd:edit.redo", "<", "-", "<", "cmd:edit.cut",
                                ">Open", "cmd:edit.copy", "cmd:edit.paste"};
  std::vector<MenuNode> nodes = parse_menu_entries(table(), entries);
  ASSERT_EQ(nodes.size(), 3u);
  const auto& outer = std::get<MenuSubmenu>(nodes[0].node);
  EXPECT_EQ(outer.label, "Outer");
  ASSERT_EQ(outer.children.size(), 3u);
  EXPECT_EQ(std::get<MenuSubmenu>(outer.children[1].node).children.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<MenuSeparator>(outer.children[2].node));
  EXPECT_EQ(std::get<MenuItem>(nodes[1].node).id, "edit.cut");
  const auto& open = std::get<MenuSubmenu>(nodes[2].node);
  EXPECT_EQ(open.children.size(), 2u);
}

TEST(MenuModel, GeneratedSubmenus) {
  std::string_view workspace[] = {"ui:window.workspace"};
  // The nodes are kept in a named vector because the submenu reference below points into it.
  const std::vector<MenuNode> w_nodes = parse_menu_entries(table(), workspace);
  const auto& w = std::get<MenuSubmenu>(w_nodes.at(0).node);
  EXPECT_EQ(w.label, "Workspace");
  // Eight entries, a separator at index 8, then the reset and new workspace items make eleven.
  ASSERT_EQ(w.children.size(), 11u);
  EXPECT_EQ(std::get<MenuItem>(w.children[3].node).params, json::Value::object({{"name", "Essentials"}}));
  EXPECT_TRUE(std::holds_alternative<MenuSeparator>(w.children[8].node));
  EXPECT_EQ(std::get<MenuItem>(w.children[9].node).label, "Reset Workspace");
  EXPECT_EQ(std::get<MenuItem>(w.children[10].node).id, "window.newWorkspace");
  std::string_view panels[] = {"ui:window.panel"};
  const std::vector<MenuNode> p_nodes = parse_menu_entries(table(), panels);
  const auto& p = std::get<MenuSubmenu>(p_nodes.at(0).node);
  EXPECT_EQ(p.children.size(), 39u);
  EXPECT_EQ(std::get<MenuItem>(p.children[0].node).params, json::Value::object({{"panel", "properties"}}));
  std::string_view themes[] = {"ui:window.brightness"};
  const std::vector<MenuNode> t_nodes = parse_menu_entries(table(), themes);
  const auto& t = std::get<MenuSubmenu>(t_nodes.at(0).node);
  EXPECT_EQ(t.label, "Interface Color Theme");
  EXPECT_EQ(std::get<MenuItem>(t.children[1].node).params, json::Value::object({{"brightness", "mediumDark"}}));
}

// Walks every item of the shipped menus.
void for_each_item(const std::vector<MenuNode>& nodes, const std::function<void(const MenuItem&)>& f) {
  // Goes depth first in menu order. Separators match neither branch and are skipped, and a submenu
  // is entered without being reported itself.
  for (const MenuNode& n : nodes) {
    if (const auto* sub = std::get_if<MenuSubmenu>(&n.node)) for_each_item(sub->children, f);
    if (const auto* item = std::get_if<MenuItem>(&n.node)) f(*item);
  }
}

TEST(MenuModel, EveryShippedItemNamesSomethingAndItsParametersRead) {
  std::vector<Menu> menus = parse_menus(table());
  std::vector<std::string> unknown;
  std::map<std::string, std::string> inserted;
  for (const Menu& m : menus)
    for_each_item(m.nodes, [&](const MenuItem& item) {
      // Unknown ids are gathered rather than checked one by one, so a failure prints the whole
      // list.
      if (!find_interface_action(item.id) && !table().find(item.id)) unknown.push_back(item.id);
      if (item.id == "text.insert") {
        // Each special character keeps its own label and its character.
        EXPECT_TRUE(item.params.is_object()) << item.label;
        inserted[item.label] = std::string(item.params["text"].get_string().value_or(""));
      }
    });
  EXPECT_EQ(unknown, std::vector<std::string>{});
  // Keyed by label, so two characters sharing a label would lower this count. It has to come
  // before the lookups below, since operator[] adds a label that is missing.
  EXPECT_EQ(inserted.size(), 41u);
  EXPECT_EQ(inserted["Straight Double Quotation Marks"], "\"");
  EXPECT_EQ(inserted["Tab"], "\t");
  EXPECT_EQ(inserted["Paragraph Return"], "\n");
  // A private-use code point, which has no standard character of its own.
  EXPECT_EQ(inserted["Section Marker"], "\uE001");
}

TEST(MenuModel, MenuPathsOfItems) {
  // Each pair holds the path and the label apart. The path joins the menu's title and its
  // submenus' labels with "/", as in "Type/Change Case" for "UPPERCASE".
  std::vector<std::pair<std::string, std::string>> items = list_menu_items(parse_menus(table()));
  const auto has = [&](std::string path, std::string label) {
    return std::find(items.begin(), items.end(), std::pair(path, label)) != items.end();
  };
  EXPECT_TRUE(has("Edit/Spelling", std::string(table().find("spelling.check")->label)));
  EXPECT_TRUE(has("File/Export", std::string(table().find("snippet.export")->label)));
  EXPECT_TRUE(has("Type/Change Case", "UPPERCASE"));
  EXPECT_TRUE(has("Window/Workspace", "Essentials"));
  EXPECT_EQ(items.front(), std::pair(std::string("File"), std::string("New Document…")));
  AppState state = new_app_state(tools::make_engine(), {});
  // Both results live until the end of the expression, so equal pointers mean the same state hands
  // out one parsed object and does not build another per call.
  EXPECT_EQ(menus_for(state).get(), menus_for(state).get());
}

TEST(MenuModel, TheRawTablesForControlClients) {
  // Each menu is a pair of its title and its entries as written, prefix included. Index 8 is Help,
  // with the ten entries counted in the first test.
  json::Value list = menu_table_json();
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(list[0][0], json::Value("File"));
  EXPECT_EQ(list[0][1][0], json::Value("ui:app.newDocumentDialog"));
  EXPECT_EQ(list[8][1].size(), 10u);
}

}  // namespace
}  // namespace qw::desktop
