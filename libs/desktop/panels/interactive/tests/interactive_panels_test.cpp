// The interactive panels: the commands they send for what a user does in
// them, tried in a window without a display with real clicks at the widgets'
// places, and their texts apart from drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include "qw/desktop/panels/interactive/interactive_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::interactive {
namespace {

using json::Value;

Value parse(std::string_view text) { return *json::parse(text); }

TEST(InteractivePanelTexts, HyperlinkParamsAndDestinations) {
  const struct {
    const char* buffer;
    const char* params;
  } creates[] = {
      {"mailto:ed@example.org", R"({"email": "ed@example.org"})"},
      {"MAILTO:ed@example.org", R"({"url": "MAILTO:ed@example.org"})"},
      {"mailto", R"({"url": "mailto"})"},
      {"", R"({"url": ""})"},
      {" https://a.example ", R"({"url": " https://a.example "})"},
  };
  for (const auto& c : creates) EXPECT_EQ(hyperlink_create_params(c.buffer), parse(c.params)) << c.buffer;

  const struct {
    const char* dest;
    const char* shown;
  } dests[] = {
      {R"({"url": "https://a.example"})", "https://a.example"},
      {R"({"email": "ed@example.org"})", "mailto:ed@example.org"},
      {R"({"page": 4})", "Page 5"},
      {R"({"page": -1})", R"({"page":-1})"},
      {"null", "null"},
      // As the engine lists them: the kind, then its value.
      {R"({"kind": "url", "value": "https://a.example"})", "https://a.example"},
      {R"({"kind": "email", "value": "ed@example.org"})", "mailto:ed@example.org"},
      {R"({"kind": "page", "value": 4})", "Page 5"},
      {R"({"kind": "page", "value": -1})", R"({"kind":"page","value":-1})"},
      {R"({"kind": "note", "value": "x"})", R"({"kind":"note","value":"x"})"},
  };
  for (const auto& d : dests) EXPECT_EQ(hyperlink_destination_text(parse(d.dest)), d.shown) << d.dest;
}

TEST(InteractivePanelTexts, ChangeRowsTagsAndStructure) {
  EXPECT_EQ(track_change_row_text("en", parse(R"({"kind": "inserted", "text": "two\nwords"})")),
            "Added \u201Ctwo\u00B6words\u201D");
  // Forty characters, a multi-byte one counting as one; no ellipsis.
  const std::string long_text = "\u00E9" + std::string(45, 'x');
  EXPECT_EQ(track_change_row_text("en", Value::object({{"kind", "deleted"}, {"text", long_text}})),
            "Deleted \u201C\u00E9" + std::string(39, 'x') + "\u201D");
  EXPECT_EQ(track_change_row_text("en", parse(R"({"kind": "other"})")), "Deleted \u201C\u201D");

  EXPECT_EQ(tag_color_bytes(parse("[255, 300, 0]")), std::string("\xff\x2c\x00", 3));
  EXPECT_EQ(tag_color_bytes(parse("[1.5, -2, \"x\", 7]")), std::string("\0\0\0\x07", 4));
  EXPECT_EQ(structure_row_text(parse(R"({"tag": "p"})")), "  <p> ");
  EXPECT_EQ(structure_row_text(Value::object({{"tag", "h1"}, {"text", std::string(50, 'a')}})),
            "  <h1> " + std::string(40, 'a'));
}

// A panel in a window of its own, clicked as a person would.
struct PanelHarness : testing::PanelWindow {
  explicit PanelHarness(void (*panel)(AppState&, uikit::Window&)) : PanelWindow(panel, 600, 700) {}
  // Opens a drop-down and clicks one of its entries.
  bool pick(std::string_view combo, std::string_view entry) { return click(combo) && click(entry); }
  // The commands the next frames send, besides those just read.
  std::vector<CommandCallRecord> quiet() {
    sent();
    frame();
    frame();
    return sent();
  }
};

TEST(HyperlinksPanel, CreatesFromTheSelectionAndListsWhatItMade) {
  PanelHarness h(show_hyperlinks_panel);
  // A fresh panel's field shows "https://", and says so to control clients.
  std::optional<WidgetRect> field = h.widget("new_hyperlink_url");
  ASSERT_TRUE(field);
  EXPECT_EQ(field->value, "https://");
  // Without a document or selection "New" is drawn but does nothing.
  ASSERT_TRUE(h.click("hyperlinks_new"));
  EXPECT_TRUE(h.sent().empty());

  h.text_document("Visit us");
  h.select_text(0, 5);
  h.sent();
  ASSERT_TRUE(h.click("hyperlinks_new"));
  std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "hyperlink.create");
  EXPECT_EQ(sent[0].params, parse(R"({"url": "https://"})"));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;

  // The list shows it on the next frame; a click selects its source.
  ASSERT_TRUE(h.click("hyperlink:0"));
  sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "hyperlink.goToSource");
  // The list follows undo.
  h.run("edit.undo", "{}");
  EXPECT_FALSE(h.widget("hyperlink:0"));
}

TEST(ConditionsPanel, ApplyNeedsACaretAndTheEyeHides) {
  PanelHarness h(show_conditions_panel);
  h.text_document("Conditional words");
  h.run("condition.new", R"({"name": "Draft"})");
  h.run("edit.selectAll", "{}");
  // Without a caret: the status asks for text and nothing is sent.
  engine::active_slot(h.state.engine)->selection.text.reset();
  h.sent();
  ASSERT_TRUE(h.click("cond_name:Draft"));
  EXPECT_TRUE(h.sent().empty());
  EXPECT_EQ(h.state.last_command_error, "Select text to apply a condition");

  h.text_document("Conditional words");
  h.run("condition.new", R"({"name": "Draft"})");
  h.select_text(0, 11);
  h.sent();
  ASSERT_TRUE(h.click("cond_name:Draft"));
  std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"name": "Draft", "on": true})"));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
  // Now applied: the same click removes it.
  ASSERT_TRUE(h.click("cond_name:Draft"));
  sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"name": "Draft", "on": false})"));

  ASSERT_TRUE(h.click("cond_eye:Draft"));
  sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "condition.options");
  EXPECT_EQ(sent[0].params, parse(R"({"name": "Draft", "visible": false})"));
  // A hidden condition's eye shows it again.
  ASSERT_TRUE(h.click("cond_eye:Draft"));
  EXPECT_EQ(h.sent().at(0).params, parse(R"({"name": "Draft", "visible": true})"));
}

TEST(ConditionsPanel, NewNamesAreTrimmedAndAFailureIsPrefixed) {
  PanelHarness h(show_conditions_panel);
  h.run("file.new", "{}");
  h.frame();
  // A name of spaces sends nothing; spaces around a name go.
  h.widget("new_condition_name");
  const struct {
    const char* typed;
    std::optional<const char*> sent;
  } cases[] = {{"   ", std::nullopt}, {"  Print only  ", R"({"name": "Print only"})"}};
  for (const auto& c : cases) {
    // The buffer as the panel keeps it.
    h.frame();
    std::string* buffer = h.window->widget_store().find<std::string>(ImHashStr("new_condition_name"));
    ASSERT_TRUE(buffer);
    *buffer = c.typed;
    h.sent();
    ASSERT_TRUE(h.click("conditions_new"));
    const std::vector<CommandCallRecord> sent = h.sent();
    if (!c.sent) {
      EXPECT_TRUE(sent.empty()) << c.typed;
      EXPECT_EQ(*h.window->widget_store().find<std::string>(ImHashStr("new_condition_name")), c.typed);
    } else {
      ASSERT_EQ(sent.size(), 1u);
      EXPECT_EQ(sent[0].params, parse(*c.sent));
      EXPECT_EQ(*h.window->widget_store().find<std::string>(ImHashStr("new_condition_name")), "");
    }
  }
  // The same name again fails: the status names the panel.
  *h.window->widget_store().find<std::string>(ImHashStr("new_condition_name")) = "Print only";
  ASSERT_TRUE(h.click("conditions_new"));
  EXPECT_TRUE(h.state.last_command_error.starts_with("Conditional Text: ")) << h.state.last_command_error;
  EXPECT_EQ(*h.window->widget_store().find<std::string>(ImHashStr("new_condition_name")), "Print only");
}

TEST(TransitionsPanel, ApplyToAllSendsTheWorkingValues) {
  PanelHarness h(show_transitions_panel);
  h.run("file.new", R"({"pages": 3})");
  h.state.canvas_rect = ScreenRect{0, 0, 800, 600};
  h.sent();
  ASSERT_TRUE(h.click("transitions_all"));
  std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"all": true, "kind": "none", "duration": 1.0, "horizontal": false})"));
  // A stored Box shows its Inward box; nothing is sent while nothing changes.
  h.run("page.transition", R"({"spread": 0, "kind": "box", "duration": 2.5, "horizontal": true})");
  h.sent();
  EXPECT_TRUE(h.widget("transition_direction"));
  EXPECT_TRUE(h.widget("transition_speed"));
  EXPECT_TRUE(h.sent().empty());
  ASSERT_TRUE(h.click("transition_direction"));
  sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"spread": 0, "kind": "box", "duration": 2.5, "horizontal": false})"));
}

TEST(BookmarksAndArticles, PagesFromOneAndIndexesFromZero) {
  PanelHarness h(show_bookmarks_panel);
  h.run("file.new", R"({"pages": 2})");
  h.sent();
  // No canvas yet: no page at the view's centre, so page 1.
  ASSERT_TRUE(h.click("bookmarks_new"));
  ASSERT_TRUE(h.click("bookmarks_new"));
  std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].params, parse(R"({"page": 1})"));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
  EXPECT_EQ(bookmark_page_text(h.state, 0), "1");
  ASSERT_TRUE(h.click("bookmark_delete:1"));
  sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"index": 1})"));
  // A name click scrolls the view and runs no command.
  ASSERT_TRUE(h.click("bookmark:0"));
  EXPECT_TRUE(h.sent().empty());

  PanelHarness a(show_articles_panel);
  a.run("file.new", "{}");
  a.sent();
  // Nothing selected: "New Article from Selection" does nothing.
  ASSERT_TRUE(a.click("articles_new"));
  EXPECT_TRUE(a.sent().empty());
  a.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  a.sent();
  ASSERT_TRUE(a.click("articles_new"));
  sent = a.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "article.new");
  ASSERT_TRUE(sent[0].ok) << sent[0].error;
  ASSERT_TRUE(a.click("article_export:0"));
  sent = a.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "article.options");
  EXPECT_EQ(sent[0].params["export"], Value(false));
}

TEST(TagsAndChanges, SelectionDecidesTheTagCommand) {
  PanelHarness h(show_tags_panel);
  h.run("file.new", "{}");
  h.run("xml.newTag", R"({"name": "figure"})");
  h.sent();
  // Nothing selected: the tag is drawn disabled and clicks send nothing.
  ASSERT_TRUE(h.click("tag:figure"));
  EXPECT_TRUE(h.sent().empty());
  EXPECT_FALSE(h.widget("tags_untag"));
  h.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  h.sent();
  ASSERT_TRUE(h.click("tag:figure"));
  std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "xml.tag");
  EXPECT_EQ(sent[0].params, parse(R"({"tag": "figure"})"));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
  ASSERT_TRUE(h.click("tags_untag"));
  EXPECT_EQ(h.sent().at(0).params, parse(R"({"tag": null})"));

  PanelHarness c(show_track_changes_panel);
  c.run("file.new", "{}");
  c.sent();
  EXPECT_EQ(c.widget("track_changes_on")->value, "false");
  ASSERT_TRUE(c.click("track_changes_on"));
  sent = c.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"on": true})"));
  // The box shows the document's setting the command changed.
  EXPECT_EQ(c.widget("track_changes_on")->value, "true");
  EXPECT_FALSE(c.widget("changes_accept_all"));
}

// A frame as the panel driver draws it, in a panel of `size`, its texts
// kept; `read` looks at the window before the frame ends.
void frame_keeping_texts(testing::PanelWindow& p, ImVec2 size, const std::function<void(uikit::Window&)>& read) {
  p.window->frame([&](uikit::Window& w) {
    uikit::keep_texts(w.widget_store(), true);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(size);
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
    p.driver.body(p.state, w);
    ImGui::End();
    read(w);
  });
}

// The texts the panel draws in one frame.
std::vector<std::string> drawn_texts(PanelHarness& h) {
  std::vector<std::string> out;
  frame_keeping_texts(h, ImVec2(600, 700), [&](uikit::Window& w) {
    for (const uikit::DrawnText& t : uikit::recent_plain_texts(w.widget_store())) out.push_back(t.text);
  });
  return out;
}

// The structure's root line shows the root element's name, which is the
// document's own, as it is in every language: a German interface shows the
// new document's "Root", not a translation of it.
TEST(TagsAndChanges, TheRootNameIsTheDocuments) {
  PanelHarness h(show_tags_panel);
  h.state.ui.language = "de";
  h.run("file.new", "{}");
  const std::vector<std::string> texts = drawn_texts(h);
  EXPECT_EQ(std::ranges::count(texts, std::string("Root")), 1);
  EXPECT_EQ(std::ranges::count(texts, std::string("Stamm")), 0);
}

// An article's count stays clear of its Add and Delete buttons in a docked
// panel in the long languages: the buttons take the next line together
// where the count reaches under either ("26 Objekte" lay under
// "Hinzufügen").
TEST(BookmarksAndArticles, TheCountStaysClearOfTheButtons) {
  testing::PanelWindow p(show_articles_panel, 236, 400);
  p.run("file.new", "{}");
  for (int i = 0; i < 26; ++i) p.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  p.run("edit.selectAll", "{}");
  p.run("article.new", "{}");
  for (const char* language : {"", "de", "uk", "ka", "ja"})
    for (const float width : {236.0f, 300.0f}) {
      SCOPED_TRACE(fmt::format("'{}', {} wide", language, width));
      p.state.ui.language = language;
      p.frame();
      const std::string count = translate_with_count(language, "objects", 26);
      frame_keeping_texts(p, ImVec2(width, 400), [&](uikit::Window& w) {
        const std::vector<uikit::DrawnText> texts = uikit::recent_plain_texts(w.widget_store());
        const auto shown = std::ranges::find(texts, count, &uikit::DrawnText::text);
        ASSERT_NE(shown, texts.end()) << count;
        for (const char* button : {"article_add:0", "article_delete:0"}) {
          const std::optional<WidgetRect> r = find_widget_rect(w.widget_store(), button);
          ASSERT_TRUE(r) << button;
          const bool apart = r->min.x >= shown->max.x || r->max.x <= shown->min.x || r->min.y >= shown->max.y ||
                             r->max.y <= shown->min.y;
          EXPECT_TRUE(apart) << button << " lies over \"" << count << "\"";
          EXPECT_LE(r->max.x, width) << button;
        }
      });
    }
}

// A validation's answer stays until a DTD loads, is deleted or is checked
// again: cancelling the file dialog or a load that fails keeps it.
TEST(TagsAndChanges, AValidationAnswerStaysUntilADtdLoads) {
  const std::filesystem::path dtd =
      std::filesystem::temp_directory_path() / ("qw-tags-panel-" + std::to_string(::getpid()) + ".dtd");
  std::ofstream(dtd) << "<!ELEMENT Root ANY>";
  PanelHarness h(show_tags_panel);
  h.run("file.new", "{}");
  h.run("xml.loadDtd", R"({"text": "<!ELEMENT Root ANY>"})");
  ASSERT_TRUE(h.click("tags_validate"));
  const auto valid_shown = [&] {
    return std::ranges::count(drawn_texts(h), std::string("The structure is valid.")) == 1;
  };
  ASSERT_TRUE(valid_shown());

  std::optional<std::string> answer;
  h.state.hooks.file_chooser = [&](FileChooserRequest r, std::function<void(std::optional<std::string>)> give) {
    EXPECT_EQ(r.purpose, "dtd");
    give(answer);
  };
  h.sent();
  ASSERT_TRUE(h.click("tags_load_dtd"));
  EXPECT_TRUE(h.sent().empty());
  EXPECT_TRUE(valid_shown()) << "cancelled";

  answer = "/nonexistent/structure.dtd";
  ASSERT_TRUE(h.click("tags_load_dtd"));
  std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].ok);
  EXPECT_EQ(h.state.last_command_error, "Load DTD: " + sent[0].error);
  EXPECT_TRUE(valid_shown()) << "failed";

  answer = dtd.string();
  ASSERT_TRUE(h.click("tags_load_dtd"));
  sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
  EXPECT_FALSE(valid_shown()) << "loaded";

  ASSERT_TRUE(h.click("tags_validate"));
  EXPECT_TRUE(valid_shown());
  ASSERT_TRUE(h.click("tags_delete_dtd"));
  EXPECT_FALSE(valid_shown()) << "deleted";
  std::filesystem::remove(dtd);
}

TEST(StatesAndMedia, WithoutASelectionOnlyTheHints) {
  PanelHarness s(show_states_panel);
  ASSERT_TRUE(s.click("states_create"));
  EXPECT_TRUE(s.sent().empty());
  s.run("file.new", "{}");
  s.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  s.run("frame.create", R"({"rect": [60, 10, 90, 50]})");
  s.run("edit.selectAll", "{}");
  s.sent();
  ASSERT_TRUE(s.click("states_create"));
  std::vector<CommandCallRecord> sent = s.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
  // Now the states are listed; a click shows one, even the one shown.
  ASSERT_TRUE(s.click("state:0"));
  sent = s.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"index": 0})"));

  PanelHarness m(show_media_panel);
  m.run("file.new", "{}");
  m.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  EXPECT_FALSE(m.widget("media_loop"));
}

// State names are drawn shaped in their own direction, as every other text
// of the panel: a Hebrew or Arabic name came out as the toolkit's plain,
// unjoined letters from the left.
TEST(StatesAndMedia, StateNamesAreDrawnShaped) {
  PanelHarness s(show_states_panel);
  s.run("file.new", "{}");
  s.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  s.run("frame.create", R"({"rect": [60, 10, 90, 50]})");
  s.run("edit.selectAll", "{}");
  s.run("states.create", "{}");
  const std::string hebrew = "\u05d8\u05d9\u05d5\u05d8\u05d4", arabic = "\u0645\u0633\u0648\u062f\u0629";
  s.run("states.rename", Value::object({{"index", 0}, {"name", hebrew}}));
  s.run("states.rename", Value::object({{"index", 1}, {"name", arabic}}));
  s.window->keep_plain_texts(true);
  for (int i = 0; i < 3; ++i) s.frame();
  std::vector<std::string> drawn;
  for (const uikit::DrawnText& t : uikit::recent_plain_texts(s.window->widget_store())) drawn.push_back(t.text);
  for (const std::string& name : {hebrew, arabic})
    EXPECT_NE(std::ranges::find(drawn, name), drawn.end()) << name << " is not drawn shaped";
  // Each still answers a click with its index.
  s.sent();
  ASSERT_TRUE(s.click("state:1"));
  const std::vector<CommandCallRecord> sent = s.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"index": 1})"));
}

TEST(MediaPanel, APosterThatFailsNamesThePanel) {
  const std::filesystem::path clip = std::filesystem::temp_directory_path() / ("qw-media-panel-clip-" + std::to_string(::getpid()) + ".mp4");
  std::ofstream(clip, std::ios::binary) << "not really a film";
  PanelHarness h(show_media_panel);
  h.run("file.new", "{}");
  h.run("file.place", Value::object({{"path", clip.string()}}));
  h.frame();
  ASSERT_TRUE(h.widget("media_loop"));
  // The chooser answers at once with a poster that is not there.
  h.state.hooks.file_chooser = [](FileChooserRequest, std::function<void(std::optional<std::string>)> answer) {
    answer(std::string("/nonexistent/poster.png"));
  };
  h.sent();
  ASSERT_TRUE(h.click("media_poster_choose"));
  const std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "media.options");
  EXPECT_FALSE(sent[0].ok);
  EXPECT_EQ(h.state.last_command_error, "Media: " + sent[0].error);
  std::filesystem::remove(clip);
}

TEST(ButtonsAndLiquid, ListsAndChoices) {
  const struct {
    const char* text;
    std::vector<std::string> options;
  } choices[] = {
      {"", {}},
      {" a , b ,, c,", {"a", "b", "c"}},
      {"one", {"one"}},
      {" , ,", {}},
  };
  for (const auto& c : choices) EXPECT_EQ(split_choices(c.text), c.options) << c.text;
  EXPECT_EQ(button_action_row(std::nullopt), 0u);
  EXPECT_STREQ(kButtonActions[button_action_row(doc::ButtonAction::of(doc::ButtonActionKind::kGoToUrl))].action, "url");
  EXPECT_STREQ(kButtonActions[button_action_row(doc::ButtonAction::of(doc::ButtonActionKind::kGoToPage))].action,
               "page");
  doc::Guide guide;
  guide.orientation = doc::Orientation::kVertical;
  guide.position = 36;
  EXPECT_EQ(liquid_guide_label(guide), "Vertical at 36.0");
}

// A URL typed for one document's item is never shown on, or sent to, the
// item of the same id in another document.
TEST(ButtonsAndLiquid, UrlBuffersBelongToTheirDocument) {
  PanelHarness h(show_buttons_panel);
  EXPECT_FALSE(h.widget("button_action"));
  const auto url_button = [&](const char* url) {
    h.run("file.new", "{}");
    h.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
    h.run("button.set", std::string(R"({"action": "url", "url": ")") + url + "\"}");
    h.sent();
  };
  const auto edit = [&](std::string_view typed) {
    ASSERT_TRUE(h.click("button_url"));
    if (!typed.empty()) {
      h.window->inject({uikit::typed_text(std::string(typed))});
      h.frame();
    }
    // Focus leaves the field with a click elsewhere.
    h.window->inject({uikit::mouse_move(590, 690), uikit::mouse_press(590, 690)});
    h.frame();
    h.window->inject({uikit::mouse_release(590, 690)});
    h.frame();
    h.frame();
  };
  url_button("https://a.example");
  edit("/typed");
  std::vector<CommandCallRecord> sent = h.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "button.set");
  EXPECT_EQ(sent[0].params, parse(R"({"action": "url", "url": "https://a.example/typed"})"));

  url_button("https://b.example");
  edit("");
  EXPECT_TRUE(h.sent().empty());
}

// The drop-downs of Buttons and Forms and Page Transitions in Arabic: the
// face and the list's entries shaped and drawn by the interface, the face
// ending at the right end, the arrow at the left one. The toolkit's own
// text drew the letters apart and from the left, with the arrow at the
// right.
TEST(DropDowns, ArabicFacesAndEntriesAreShapedFromTheRight) {
  struct Case {
    void (*panel)(AppState&, uikit::Window&);
    const char* combo;
    const char* face;
    const char* entry;
    const char* entry_text;
  };
  const Case cases[] = {
      {show_buttons_panel, "button_action", "Not a button", "button_action:url", "Go To URL"},
      {show_buttons_panel, "form_kind", "Not a form field", "form_kind:comboBox", "Combo Box"},
      {show_transitions_panel, "transition_kind", "None", "transition_kind:fade", "Fade"},
  };
  for (const Case& c : cases) {
    PanelHarness h(c.panel);
    h.run("file.new", R"({"pages": 2})");
    h.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
    h.state.canvas_rect = ScreenRect{0, 0, 800, 600};
    h.state.ui.language = "ar";
    h.window->keep_plain_texts(true);
    for (int i = 0; i < 3; ++i) h.frame();
    const auto drawn = [&](std::string_view english) -> std::optional<uikit::DrawnText> {
      for (const uikit::DrawnText& t : uikit::recent_plain_texts(h.window->widget_store()))
        if (t.text == translate_ui_text("ar", english)) return t;
      return std::nullopt;
    };
    ASSERT_NE(translate_ui_text("ar", c.face), c.face);
    const std::optional<WidgetRect> box = h.widget(c.combo);
    ASSERT_TRUE(box) << c.combo;
    const std::optional<uikit::DrawnText> face = drawn(c.face);
    ASSERT_TRUE(face) << c.combo << ": the face is not drawn shaped";
    EXPECT_GT(face->min.x, (box->min.x + box->max.x) / 2) << c.combo << ": the face does not end at the right";
    EXPECT_LE(face->max.x, box->max.x) << c.combo;
    EXPECT_GT(face->max.x, box->max.x - 12) << c.combo << ": the face does not end at the right";
    ASSERT_TRUE(h.click(c.combo));
    for (int i = 0; i < 2; ++i) h.frame();
    EXPECT_TRUE(drawn(c.entry_text)) << c.entry << ": the entry is not drawn shaped";
    ASSERT_TRUE(h.widget(c.entry)) << c.entry;
  }
}

// A face wider than its box ends with "…" inside it: in a narrow panel the
// Japanese action and field kind were cut off under the arrow.
TEST(DropDowns, AFaceWiderThanItsBoxEndsWithAnEllipsis) {
  testing::PanelWindow h(show_buttons_panel, 240, 400);
  h.run("file.new", "{}");
  h.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  h.state.ui.language = "ja";
  h.window->keep_plain_texts(true);
  for (int i = 0; i < 3; ++i) h.frame();
  for (const auto& [combo, english] : {std::pair{"button_action", "Not a button"}, {"form_kind", "Not a form field"}}) {
    const std::optional<WidgetRect> box = h.widget(combo);
    ASSERT_TRUE(box) << combo;
    const std::string_view shown = translate_ui_text("ja", english);
    const std::vector<uikit::DrawnText> texts = uikit::recent_plain_texts(h.window->widget_store());
    const auto face = std::ranges::find_if(texts, [&](const uikit::DrawnText& t) { return t.text == shown; });
    ASSERT_TRUE(face != texts.end()) << combo << ": no face drawn";
    ASSERT_TRUE(face->ink) << combo;
    // The arrow's square is as wide as the box is high.
    EXPECT_LE(face->ink->second.x, box->max.x - (box->max.y - box->min.y)) << combo << ": the face runs under the arrow";
  }
}

TEST(DropDowns, TransitionsButtonsFormsAndRules) {
  PanelHarness t(show_transitions_panel);
  t.run("file.new", R"({"pages": 2})");
  t.state.canvas_rect = ScreenRect{0, 0, 800, 600};
  t.sent();
  // None on a spread without a transition sends nothing; Fade sends once.
  ASSERT_TRUE(t.pick("transition_kind", "transition_kind:none"));
  EXPECT_TRUE(t.sent().empty());
  ASSERT_TRUE(t.pick("transition_kind", "transition_kind:fade"));
  std::vector<CommandCallRecord> sent = t.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"spread": 0, "kind": "fade", "duration": 1.0, "horizontal": false})"));
  EXPECT_TRUE(t.quiet().empty());
  // Fade has no direction box; Wipe neither; Split has Horizontal.
  EXPECT_FALSE(t.widget("transition_direction"));

  PanelHarness b(show_buttons_panel);
  b.run("file.new", "{}");
  b.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  b.sent();
  ASSERT_TRUE(b.pick("button_action", "button_action:url"));
  sent = b.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"action": "url", "page": 0, "url": "https://"})"));
  ASSERT_TRUE(b.pick("button_action", "button_action:page"));
  sent = b.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params["action"], Value("page"));
  EXPECT_EQ(sent[0].params["page"], Value(0));
  ASSERT_TRUE(b.pick("form_kind", "form_kind:checkBox"));
  sent = b.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"kind": "checkBox"})"));
  // An empty value shows the box cleared; ticking sends "On".
  EXPECT_EQ(b.widget("form_checked")->value, "false");
  ASSERT_TRUE(b.click("form_checked"));
  sent = b.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"kind": "checkBox", "value": "On"})"));
  // A signature field shows Name and Required only.
  ASSERT_TRUE(b.pick("form_kind", "form_kind:signature"));
  EXPECT_TRUE(b.widget("form_name"));
  EXPECT_TRUE(b.widget("form_required"));
  EXPECT_FALSE(b.widget("form_default"));
  EXPECT_FALSE(b.widget("form_multiline"));

  PanelHarness l(show_liquid_layout_panel);
  l.run("file.new", "{}");
  l.sent();
  // The page's own rule sends nothing; another is sent for page 1.
  ASSERT_TRUE(l.pick("liquid_rule", "liquid_rule:0"));
  EXPECT_TRUE(l.sent().empty());
  ASSERT_TRUE(l.pick("liquid_rule", "liquid_rule:1"));
  sent = l.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"rule": "scale", "pages": [1]})"));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
}

// In Arabic the liquid layout panel reads from the right, as its
// neighbours do: the rule list, the boxes and the captions stand as far
// from the right edge as they stand from the left one in English (the
// boxes under a caption set in from it), the constraint columns run
// leftwards, and a rule picked there is sent.
TEST(LiquidPanel, ReadsFromTheRightInArabic) {
  PanelHarness en(show_liquid_layout_panel), ar(show_liquid_layout_panel);
  ar.state.ui.language = "ar";
  for (PanelHarness* h : {&en, &ar}) {
    h->run("file.new");
    const json::Value frame = h->run("frame.create", R"({"rect": [72, 72, 200, 200]})");
    h->run("selection.set", json::Value::object({{"ids", json::Value::array({frame["id"]})}}));
    h->frame();
    h->frame();
  }
  const float left = en.widget("liquid_rule")->min.x, right = ar.widget("liquid_rule")->max.x;
  EXPECT_GT(right - left, 400) << "the rule list stands at the right edge";
  for (const char* name : {"liquid_auto_fit", "liquid_resizeHeight", "liquid_resizeWidth", "liquid_pinTop",
                           "liquid_pinLeft", "liquid_pinBottom", "liquid_pinRight"}) {
    ASSERT_TRUE(en.widget(name) && ar.widget(name)) << name;
    EXPECT_NEAR(right - ar.widget(name)->max.x, en.widget(name)->min.x - left, 1) << name;
  }
  EXPECT_GT(en.widget("liquid_auto_fit")->min.x, left + 8) << "set in under its caption";
  for (auto [first, second] : {std::pair{"liquid_resizeHeight", "liquid_resizeWidth"}, {"liquid_pinTop", "liquid_pinLeft"}}) {
    EXPECT_LT(en.widget(first)->max.x, en.widget(second)->min.x) << first;
    EXPECT_GT(ar.widget(first)->min.x, ar.widget(second)->max.x) << first;
  }
  ar.sent();
  ASSERT_TRUE(ar.pick("liquid_rule", "liquid_rule:2"));
  const std::vector<CommandCallRecord> sent = ar.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].params, parse(R"({"rule": "reCenter", "pages": [1]})"));
}

// The buttons at the end of the rows: each sends its own row's record,
// copied as the panel's list holds it.
TEST(RowButtons, DeleteAcceptAndRejectSendTheirRow) {
  PanelHarness links(show_hyperlinks_panel);
  links.text_document("Visit us");
  links.select_text(0, 5);
  links.run("hyperlink.create", R"({"url": "https://example.org"})");
  const Value listed = links.run("hyperlink.list", "{}");
  links.sent();
  ASSERT_TRUE(links.click("hyperlink_delete:0"));
  std::vector<CommandCallRecord> sent = links.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "hyperlink.delete");
  EXPECT_EQ(sent[0].params, Value::object({{"id", listed[0]["id"]}}));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
  EXPECT_FALSE(links.widget("hyperlink:0"));

  // A tag's Delete is in its context menu, which opens only while the tag
  // can tag the selection: an always-enabled Delete at the row's end
  // deleted a tag with nothing selected.
  PanelHarness tags(show_tags_panel);
  tags.run("file.new", "{}");
  tags.run("xml.newTag", R"({"name": "figure"})");
  tags.sent();
  EXPECT_FALSE(tags.widget("tag_delete:figure"));
  ASSERT_TRUE(tags.click("tag:figure", uikit::MouseButton::right));
  EXPECT_FALSE(tags.widget("tag_menu.delete"));
  EXPECT_TRUE(tags.sent().empty());
  tags.run("frame.create", R"({"rect": [72, 72, 200, 200]})");
  tags.sent();
  ASSERT_TRUE(tags.click("tag:figure", uikit::MouseButton::right));
  ASSERT_TRUE(tags.click("tag_menu.delete"));
  sent = tags.sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].id, "xml.deleteTag");
  EXPECT_EQ(sent[0].params, parse(R"({"name": "figure"})"));
  EXPECT_TRUE(sent[0].ok) << sent[0].error;
  EXPECT_FALSE(tags.widget("tag:figure"));

  // Two tracked insertions in two stories; Accept of one row and Reject of
  // the other from their context menus in two successive frames. The rows
  // carry no buttons of their own, which covered the end of the text.
  PanelHarness changes(show_track_changes_panel);
  changes.run("file.new", "{}");
  changes.run("changes.track", R"({"on": true})");
  for (const int y : {80, 300}) {
    const Value frame = changes.run("frame.create", Value::object({{"rect", Value::array({72, y - 8, 300, y + 100})}}));
    changes.run("text.placeCaret", Value::object({{"frame", frame["id"]}, {"point", Value::array({80, y})}}));
    changes.run("text.insert", R"({"text": "tracked"})");
  }
  const Value rows = changes.run("changes.list", "{}");
  ASSERT_EQ(rows.size(), 2u);
  changes.sent();
  EXPECT_FALSE(changes.widget("change_accept:0"));
  EXPECT_FALSE(changes.widget("change_reject:0"));
  ASSERT_TRUE(changes.click("change:0", uikit::MouseButton::right));
  ASSERT_TRUE(changes.click("change_menu.accept"));
  ASSERT_TRUE(changes.click("change:0", uikit::MouseButton::right));
  ASSERT_TRUE(changes.click("change_menu.reject"));
  sent = changes.sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].id, "changes.accept");
  EXPECT_EQ(sent[0].params, Value::object({{"story", rows[0]["story"]}, {"start", rows[0]["start"]}}));
  EXPECT_EQ(sent[1].id, "changes.reject");
  EXPECT_EQ(sent[1].params, Value::object({{"story", rows[1]["story"]}, {"start", rows[1]["start"]}}));
  for (const CommandCallRecord& r : sent) EXPECT_TRUE(r.ok) << r.id << ": " << r.error;
  // The rejected insertion emptied its story: no row is left for it.
  EXPECT_EQ(changes.run("changes.list", "{}"), Value::empty_array());
}

// The object constraints are usable only for a selected object on the page
// in view whose rule is object-based, a toggle sending its own flag alone;
// greyed or not they show the object's flags or the defaults (both sizes,
// no pin).
TEST(LiquidPanel, ObjectConstraintsFollowThePageRule) {
  struct Case {
    const char* rule;
    bool select;
    bool usable;
  };
  const Case cases[] = {
      {"scale", true, false}, {"objectBased", false, false}, {"objectBased", true, true}, {"off", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + (c.select ? ", selected" : ", nothing selected"));
    PanelHarness h(show_liquid_layout_panel);
    h.run("file.new", "{}");
    h.run("liquid.pageRule", Value::object({{"rule", c.rule}}));
    h.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
    if (!c.select) h.run("edit.deselectAll", "{}");
    h.sent();
    for (const char* box : {"liquid_resizeHeight", "liquid_resizeWidth"}) {
      ASSERT_TRUE(h.widget(box)) << box;
      EXPECT_EQ(h.widget(box)->value, "true") << box;
    }
    for (const char* box : {"liquid_pinTop", "liquid_pinLeft", "liquid_pinBottom", "liquid_pinRight"}) {
      ASSERT_TRUE(h.widget(box)) << box;
      EXPECT_EQ(h.widget(box)->value, "false") << box;
    }
    ASSERT_TRUE(h.click("liquid_pinBottom"));
    const std::vector<CommandCallRecord> sent = h.sent();
    if (!c.usable) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, "liquid.object");
    EXPECT_EQ(sent[0].params, parse(R"({"pinBottom": true})"));
    EXPECT_TRUE(sent[0].ok) << sent[0].error;
    EXPECT_EQ(h.widget("liquid_pinBottom")->value, "true");
  }
  // An object's own flags stay in view, greyed, once its page takes a rule
  // that does not read them.
  PanelHarness h(show_liquid_layout_panel);
  h.run("file.new", "{}");
  h.run("liquid.pageRule", R"({"rule": "objectBased"})");
  h.run("frame.create", R"({"rect": [10, 10, 50, 50]})");
  h.run("liquid.object", R"({"pinTop": true, "resizeWidth": false})");
  h.run("liquid.pageRule", R"({"rule": "scale"})");
  h.sent();
  ASSERT_TRUE(h.widget("liquid_pinTop"));
  EXPECT_EQ(h.widget("liquid_pinTop")->value, "true");
  EXPECT_EQ(h.widget("liquid_resizeWidth")->value, "false");
  EXPECT_EQ(h.widget("liquid_resizeHeight")->value, "true");
  ASSERT_TRUE(h.click("liquid_pinTop"));
  EXPECT_TRUE(h.sent().empty());
}

// The panels' long hints wrap at a docked panel's width (236 points),
// where they ran past its edge, cut: the media hint, the empty conditions
// list.
TEST(InteractivePanels, LongHintsWrapInADockedPanel) {
  struct Case {
    void (*panel)(AppState&, uikit::Window&);
    std::string_view hint;
  } cases[] = {{show_media_panel, "Select a placed video or sound"}, {show_conditions_panel, "No conditions."}};
  for (const Case& c : cases) {
    testing::PanelWindow p(c.panel, 236, 400);
    p.run("file.new", "{}");
    p.frame();
    // The texts kept for the tree.
    uikit::AccessTree tree;
    frame_keeping_texts(p, ImVec2(236, 400), [&](uikit::Window& w) {
      tree = uikit::build_access_tree(w.widget_store(), "t", ImVec2(236, 400));
    });
    const uikit::AccessNode* hint = nullptr;
    for (const uikit::AccessNode& n : tree.nodes)
      if (n.name.starts_with(c.hint)) hint = &n;
    ASSERT_TRUE(hint) << c.hint;
    EXPECT_LE(hint->max.x, 236) << c.hint;
    EXPECT_GT(hint->max.y - hint->min.y, 20) << c.hint << ": on one line";
  }
}

}  // namespace
}  // namespace qw::desktop::interactive
