// The Keyboard Shortcuts dialog: the list and its search, what the
// recorder makes of keys, and a shortcut recorded in a window without a
// display by pressing the keys, with the other users of it named.
#include <gtest/gtest.h>

#include "dialog_window_fixture.hpp"

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/actions/shortcuts_dialog.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using uikit::key_press;
constexpr int kKeyK = uikit::kKeyA + 10;

TEST(ShortcutList, EverythingSortedByLabelAndSearchedWithoutCase) {
  const engine::Engine engine = tools::make_engine();
  const std::vector<ShortcutEntry> all = shortcut_entries(engine.table(), "");
  EXPECT_EQ(all.size(), engine.table().rows().size() + interface_actions().size());
  EXPECT_TRUE(std::ranges::is_sorted(all, {}, &ShortcutEntry::label));
  const std::vector<ShortcutEntry> found = shortcut_entries(engine.table(), "KEYBOARD");
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(std::ranges::any_of(found, [](const ShortcutEntry& e) { return e.id == "app.keyboardShortcuts"; }));
  // A command carries its menu path.
  const auto undo = std::ranges::find(all, std::string_view("edit.undo"), &ShortcutEntry::id);
  ASSERT_NE(undo, all.end());
  EXPECT_FALSE(undo->menu_path.empty());
}

TEST(ShortcutList, SearchedAndSortedAsTheInterfaceLanguageShowsTheLabels) {
  const engine::Engine engine = tools::make_engine();
  const std::vector<ShortcutEntry> german = shortcut_entries(engine.table(), "tastaturbefehle", "de");
  EXPECT_TRUE(std::ranges::any_of(german, [](const ShortcutEntry& e) { return e.id == "app.keyboardShortcuts"; }));
  EXPECT_TRUE(shortcut_entries(engine.table(), "tastaturbefehle").empty());
  // Listed in the order of the words the user reads.
  const std::vector<ShortcutEntry> all = shortcut_entries(engine.table(), "", "de");
  EXPECT_TRUE(std::ranges::is_sorted(all, {}, [](const ShortcutEntry& e) { return translate_ui_text("de", e.label); }));
}

TEST(ShortcutRecorder, WhatAKeyPressRecords) {
  using uikit::kModCtrl, uikit::kModShift, uikit::kModAlt;
  struct Case {
    std::vector<uikit::Event> events;
    RecordedKey expected;
    std::string_view what;
  };
  const Case cases[] = {
      {{}, std::monostate{}, "nothing pressed"},
      {{key_press(224, kModCtrl), key_press(225, kModCtrl | kModShift)}, std::monostate{}, "modifiers alone"},
      {{key_press(224, kModCtrl), key_press(kKeyK, kModCtrl | kModShift)}, std::string("Cmd+Shift+K"), "Ctrl+Shift+K"},
      {{key_press(uikit::kKeyEscape)}, RecordEscape{}, "Escape"},
      {{key_press(uikit::kKeyBackspace)}, std::string(), "Backspace alone clears"},
      {{key_press(uikit::kKeyBackspace, kModAlt)}, std::string("Alt+Backspace"), "Alt+Backspace"},
      {{key_press(100, kModCtrl)}, std::string("Cmd+IntlBackslash"), "the ISO keyboard's extra key"},
  };
  for (const Case& c : cases) EXPECT_EQ(recorded_shortcut(c.events), c.expected) << c.what;
  // What was recorded reads back as the key pressed.
  const std::optional<KeyboardShortcut> iso = parse_shortcut_text("Cmd+IntlBackslash");
  ASSERT_TRUE(iso);
  EXPECT_EQ(iso->key, 100);
  EXPECT_TRUE(iso->mods.command);
  EXPECT_EQ(shortcut_message(CommandOutcome(json::parse(R"({"conflicts": ["a.b", "c.d"]})").value())),
            "Also used by: a.b, c.d");
  EXPECT_EQ(shortcut_message(CommandOutcome(json::parse(R"({"conflicts": []})").value())), "");
  EXPECT_EQ(shortcut_message(CommandOutcome(std::unexpected(std::string("unknown command `x`")))), "unknown command `x`");
}

using Fixture = DialogWindowFixture;

TEST(ShortcutsDialog, RecordedByKeysWithItsOtherUsersNamed) {
  Fixture f;
  ASSERT_TRUE(f.window);
  f.state.ui.shortcuts["app.colorSettings"] = "Cmd+Shift+K";
  open_dialog(f.state, "keyboardShortcuts", json::Value::object({{"query", "keyboard short"}}));
  f.frames();
  f.click("dialog_shortcut_app.keyboardShortcuts");
  EXPECT_EQ(f.state.dialog->fields["recording"], json::Value("app.keyboardShortcuts"));
  // Modifiers alone keep recording; Escape stops it and leaves the dialog open.
  f.keys({key_press(224, uikit::kModCtrl), key_press(225, uikit::kModCtrl | uikit::kModShift)});
  EXPECT_EQ(f.state.dialog->fields["recording"], json::Value("app.keyboardShortcuts"));
  f.keys({key_press(uikit::kKeyEscape)});
  ASSERT_TRUE(f.state.dialog);
  EXPECT_EQ(f.state.dialog->fields["recording"], json::Value(""));
  EXPECT_FALSE(f.state.ui.shortcuts.contains("app.keyboardShortcuts"));

  f.click("dialog_shortcut_app.keyboardShortcuts");
  f.keys({key_press(kKeyK, uikit::kModCtrl | uikit::kModShift)});
  ASSERT_TRUE(f.state.dialog);
  EXPECT_EQ(f.state.ui.shortcuts.at("app.keyboardShortcuts"), "Cmd+Shift+K");
  EXPECT_EQ(f.state.dialog->fields["message"], json::Value("Also used by: app.colorSettings, type.allCaps"));
  // Default takes the override away.
  f.click("dialog_shortcut_default_app.keyboardShortcuts");
  EXPECT_FALSE(f.state.ui.shortcuts.contains("app.keyboardShortcuts"));
  // Enter while recording is the recorder's, not OK.
  f.click("dialog_shortcut_app.keyboardShortcuts");
  f.keys({key_press(uikit::kKeyReturn)});
  ASSERT_TRUE(f.state.dialog);
  EXPECT_EQ(f.state.ui.shortcuts.at("app.keyboardShortcuts"), "Enter");
  f.click("dialog_resetShortcuts");
  EXPECT_TRUE(f.state.ui.shortcuts.empty());
}

// Each command is named by its label without the ellipsis, translated:
// "Relink to Folder" in German is "Erneut mit Ordner verknüpfen", where
// the list showed the translation of "Relink to Folder…" cut short
// ("Ordner neu verknüpfen"). A label the catalogue holds only with its
// ellipsis ("Quick Apply…") is named by that translation less the "…" and
// the space before it, not in English.
TEST(ShortcutsDialog, NamesEachCommandInTheLanguageWithoutItsEllipsis) {
  struct Case {
    const char* language;
    const char* query;
    const char* id;
    const char* english;  // the command's label
    const char* shown;    // what the row is named, or the translation without its "…"
  };
  const Case cases[] = {
      {"", "quick apply", "app.palette", "Quick Apply\u2026", "Quick Apply"},
      {"ar", "quick apply", "app.palette", "Quick Apply\u2026", nullptr},
      {"de", "quick apply", "app.palette", "Quick Apply\u2026", nullptr},
      {"de", "save as", "app.saveDialog", "Save As\u2026", "Speichern unter"},
      {"de", "relink to folder", "links.relinkFolder", "Relink to Folder\u2026", "Erneut mit Ordner verknüpfen"},
      {"fr", "save as", "app.saveDialog", "Save As\u2026", "Enregistrer sous"},
      {"fr", "relink to folder", "links.relinkFolder", "Relink to Folder\u2026", "Rééditer les liens vers le dossier"},
      {"fr", "print booklet", "app.printBooklet", "Print Booklet\u2026", nullptr},
      {"ja", "print booklet", "app.printBooklet", "Print Booklet\u2026", nullptr},
  };
  for (const Case& c : cases) {
    Fixture f;
    ASSERT_TRUE(f.window);
    f.state.ui.language = c.language;
    open_dialog(f.state, "keyboardShortcuts", json::Value::object({{"query", c.query}}));
    f.frames();
    const uikit::AccessTree tree = uikit::build_access_tree(f.window->widget_store(), "t", ImVec2(1200, 800));
    const std::string id = std::string("dialog_shortcut_") + c.id;
    const auto row = std::find_if(tree.nodes.begin(), tree.nodes.end(),
                                  [&](const uikit::AccessNode& n) { return n.id == id; });
    ASSERT_NE(row, tree.nodes.end()) << c.language << " " << id;
    std::string shown = c.shown ? c.shown : std::string(translate_ui_text(c.language, c.english));
    if (!c.shown) {
      ASSERT_TRUE(shown.ends_with("\u2026")) << shown;
      shown.resize(shown.size() - std::string_view("\u2026").size());
      while (shown.ends_with(" ")) shown.pop_back();
    }
    EXPECT_EQ(row->name, shown) << c.language << " " << c.id;
    if (*c.language) {
      EXPECT_EQ(row->name.find(std::string_view(c.english).substr(0, std::string_view(c.english).size() - 3)),
                std::string::npos)
          << c.language;
    }
  }
}

// Over the whole list in French and German: no name keeps an ellipsis or
// the space before one, and a label the catalogue translates bare is
// named by that translation.
TEST(ShortcutList, EveryNameInFrenchAndGermanIsTheBareLabelTranslated) {
  const engine::Engine engine = tools::make_engine();
  for (std::string_view language : {"fr", "de"}) {
    std::size_t bare_translated = 0;
    for (const ShortcutEntry& e : shortcut_entries(engine.table(), "", language)) {
      const std::string name = shortcut_list_name(language, e.label);
      EXPECT_FALSE(name.ends_with("\u2026") || name.ends_with(" ") || name.ends_with("\u00a0"))
          << language << " " << e.id << ": " << name;
      if (!e.label.ends_with("\u2026")) continue;
      const std::string_view bare = e.label.substr(0, e.label.size() - std::string_view("\u2026").size());
      if (!has_translation(language, bare)) continue;
      ++bare_translated;
      EXPECT_EQ(name, translate_ui_text(language, bare)) << language << " " << e.id;
    }
    EXPECT_GT(bare_translated, 0u) << language;
  }
}

}  // namespace
}  // namespace qw::desktop
