// Shortcut texts: which one an id has, how it is shown, read and written
// back, and the list of every shortcut in force.
#include <gtest/gtest.h>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/key_names.hpp"
#include "qw/uikit/keys.hpp"

namespace qw::desktop {
namespace {

// Checks how shortcuts are looked up, shown, parsed, written, listed and tested for conflicts,
// mostly through tables of inputs and expected results. The tests that need the commands' defaults
// share one command table. It belongs to an engine built on the first call and held in a static,
// so the returned reference stays valid for the rest of the run. Overrides are local to each test,
// so no test depends on what another one set.
const engine::CommandTable& table() {
  static engine::Engine engine = tools::make_engine();
  return engine.table();
}

TEST(Shortcuts, TheShortcutInForce) {
  ShortcutOverrides overrides;
  EXPECT_EQ(shortcut_text_for(overrides, table(), "app.save"), "Cmd+S");
  EXPECT_EQ(shortcut_text_for(overrides, table(), "edit.undo"), "Cmd+Z");
  overrides["edit.undo"] = "Cmd+Alt+Z";
  EXPECT_EQ(shortcut_text_for(overrides, table(), "edit.undo"), "Cmd+Alt+Z");
  // An empty override differs from a missing one: it takes the default away and the lookup gives
  // none, while erasing the entry brings "Cmd+Z" back.
  overrides["edit.undo"] = "";
  EXPECT_EQ(shortcut_text_for(overrides, table(), "edit.undo"), std::nullopt);
  overrides.erase("edit.undo");
  EXPECT_EQ(shortcut_text_for(overrides, table(), "edit.undo"), "Cmd+Z");
  EXPECT_EQ(shortcut_text_for(overrides, table(), "no.such"), std::nullopt);
  // An override is looked up without asking whether the table knows the id, so an unknown id has a
  // shortcut once one is set.
  overrides["no.such"] = "Cmd+9";
  EXPECT_EQ(shortcut_text_for(overrides, table(), "no.such"), "Cmd+9");
}

TEST(Shortcuts, DisplayForm) {
  // Cmd is shown as Ctrl, and the modifiers come out as Alt, Shift, Ctrl whatever their order in
  // the text: "Cmd+Alt+Shift+P" becomes "Alt+Shift+Ctrl+P". Ctrl and Cmd together give a single
  // Ctrl, an unknown modifier such as Hyper is dropped, and a plus sign at the end counts as the
  // key itself.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Cmd+S", "Ctrl+S"},
      {"Cmd+Shift+S", "Shift+Ctrl+S"},
      {"Cmd+Alt+Shift+P", "Alt+Shift+Ctrl+P"},
      {"Alt+Shift+F11", "Alt+Shift+F11"},
      {"Ctrl+Cmd+K", "Ctrl+K"},
      {"Cmd++", "Ctrl++"},
      {"Cmd+++", "Ctrl++"},
      {"+", "+"},
      {"Shift+Tab", "Shift+Tab"},
      {"W", "W"},
      {"Hyper+W", "W"},
      {"", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(format_shortcut_for_display(text), shown) << text;
}

TEST(Shortcuts, ParsingTexts) {
  using uikit::Modifiers;
  struct Case {
    std::string_view text;
    std::optional<KeyboardShortcut> parsed;
  };
  const Modifiers cmd{.command = true};
  const Modifiers cmd_shift{.shift = true, .command = true};
  // Letter and function keys are offsets from the first of their run: S is kKeyA + 18, F9 is
  // kKeyF1 + 8. Parsing is stricter than display: a modifier without a key, an unknown part or
  // "Cmd++" gives none, and Ctrl stays distinct from Cmd.
  const Case cases[] = {
      {"Cmd+Shift+S", KeyboardShortcut{cmd_shift, uikit::kKeyA + 18}},
      {"Cmd+=", KeyboardShortcut{cmd, uikit::kKeyEquals}},
      {"Cmd+-", KeyboardShortcut{cmd, uikit::kKeyMinus}},
      {"-", KeyboardShortcut{{}, uikit::kKeyMinus}},
      {"Cmd+Alt+'", KeyboardShortcut{{.alt = true, .command = true}, uikit::kKeyApostrophe}},
      {"Shift+F9", KeyboardShortcut{{.shift = true}, uikit::kKeyF1 + 8}},
      {"Cmd+Return", KeyboardShortcut{cmd, uikit::kKeyReturn}},
      {"Delete", KeyboardShortcut{{}, uikit::kKeyDelete}},
      {"Ctrl+K", KeyboardShortcut{{.ctrl = true}, uikit::kKeyA + 10}},
      {"/", KeyboardShortcut{{}, uikit::kKeySlash}},
      {"Shift", std::nullopt},
      {"Cmd+S+Nonsense", std::nullopt},
      {"Cmd++", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_shortcut_text(c.text), c.parsed) << c.text;
}

TEST(Shortcuts, PressedKeysWrittenAndReadBack) {
  // All four modifiers are held, yet the text written has no Ctrl, so reading it back gives a
  // shortcut with ctrl unset.
  const uikit::Modifiers all{.alt = true, .ctrl = true, .shift = true, .command = true};
  EXPECT_EQ(shortcut_text_from_key(all, uikit::kKeyA + 15), "Cmd+Alt+Shift+P");
  EXPECT_EQ(parse_shortcut_text("Cmd+Alt+Shift+P"),
            (KeyboardShortcut{{.alt = true, .shift = true, .command = true}, uikit::kKeyA + 15}));
  // Every key with a name reads back as itself.
  for (int key = 0; key < 300; ++key) {
    std::string_view name = uikit::key_name(key);
    if (name.empty()) continue;
    std::optional<KeyboardShortcut> back = parse_shortcut_text(shortcut_text_from_key({.command = true}, key));
    // Must be an ASSERT, since the next line dereferences the optional.
    ASSERT_TRUE(back) << name;
    // Compared with main_key(key) rather than key, because the text holds only a name and a code
    // whose main key is another one reads back as that other.
    EXPECT_EQ(back->key, uikit::main_key(key)) << name;
  }
  // Upper-case "ESC" and lower-case "return" are both found, but "pageup" is not a name the lookup
  // accepts.
  EXPECT_EQ(uikit::key_from_name("ESC"), uikit::kKeyEscape);
  EXPECT_EQ(uikit::key_from_name("Return"), uikit::kKeyReturn);
  EXPECT_EQ(uikit::key_from_name("return"), uikit::kKeyReturn);
  EXPECT_EQ(uikit::key_from_name("pageup"), std::nullopt);
}

TEST(Shortcuts, EveryDefaultReads) {
  for (const InterfaceAction& a : interface_actions()) {
    // Having no default is allowed; only a default that is present must parse. The loop over the
    // command table below applies the same rule to the other source of defaults.
    if (a.shortcut) {
      EXPECT_TRUE(parse_shortcut_text(*a.shortcut)) << a.id << " " << *a.shortcut;
    }
  }
  for (const engine::CommandDescriptor& c : table().rows()) {
    if (c.shortcut) {
      EXPECT_TRUE(parse_shortcut_text(*c.shortcut)) << c.id << " " << *c.shortcut;
    }
  }
}

TEST(Shortcuts, TheListInForce) {
  ShortcutOverrides overrides;
  auto list = list_effective_shortcuts(overrides, table());
  // Stops the test on an empty list, where calling front() would be undefined.
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front(), std::pair(std::string("app.newDocumentDialog"), std::string("Cmd+N")));
  // An action whose override is empty leaves the list altogether instead of staying with an empty
  // text, so the next entry moves to the front.
  overrides["app.newDocumentDialog"] = "";
  list = list_effective_shortcuts(overrides, table());
  EXPECT_EQ(list.front().first, "app.openDialog");
  const auto undo = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.first == "edit.undo"; });
  const auto palette = std::find_if(list.begin(), list.end(), [](const auto& p) { return p.first == "app.palette"; });
  // Comparing the iterators compares positions in the list.
  EXPECT_LT(palette, undo);  // the interface's actions first
}

TEST(Shortcuts, ConflictsOfAnAssignment) {
  // Two entries are near misses for "Cmd+Z": a.one has an extra modifier and a.three differs only
  // in case. Neither may be reported.
  const std::vector<std::pair<std::string, std::string>> list = {
      {"edit.undo", "Cmd+Z"}, {"a.one", "Cmd+Shift+Z"}, {"a.two", "Cmd+Z"}, {"a.three", "cmd+z"}};
  using Ids = std::vector<std::string>;
  struct Case {
    std::string id;
    std::optional<std::string> shortcut;
    Ids expected;
  } cases[] = {
      {"a.new", "Cmd+Z", {"edit.undo", "a.two"}},  // in the list's order, the text matched exactly
      {"a.two", "Cmd+Z", {"edit.undo"}},           // the id being assigned is no conflict of its own
      {"a.new", "Cmd+Y", {}},
      {"edit.undo", std::nullopt, {}},  // a shortcut taken away collides with nothing
  };
  for (const Case& c : cases)
    EXPECT_EQ(find_shortcut_conflicts(list, c.id, c.shortcut), c.expected)
        << c.id << " " << c.shortcut.value_or("none");
}

}  // namespace
}  // namespace qw::desktop
