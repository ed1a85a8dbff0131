// The dialog window in a window without a display: a person's clicks and
// keys fill and confirm a dialog as control requests do.
#include "dialog_driver.hpp"
#include "qw/desktop/dialogs/dialog_editors.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <functional>

namespace qw::desktop::testing {
namespace {

TEST(DialogWindow, NothingOpenDrawsNothing) {
  AppState state = dialog_state();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver{state, *window}.frames();
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "dialog_ok"));
  EXPECT_FALSE(state.dialog);
}

TEST(DialogWindow, NewDocumentTypedAndConfirmedByClicks) {
  AppState state = dialog_state();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "newDocument", {});
  d.frames();
  d.retype("dialog_width", "100p0");
  EXPECT_EQ(state.dialog->fields["width"], json::Value("100p0"));
  d.click("dialog_facingPages");
  EXPECT_EQ(state.dialog->fields["facingPages"], json::Value(false));
  d.click("dialog_ok");
  EXPECT_FALSE(state.dialog);
  ASSERT_TRUE(engine::active_slot(state.engine));
  EXPECT_EQ(engine::active_slot(state.engine)->document->settings.page_width, 1200);
  EXPECT_FALSE(engine::active_slot(state.engine)->document->settings.facing_pages);
}

TEST(DialogWindow, PresetsAndOrientationFromTheBody) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "newDocument", {});
  d.frames();
  d.click("dialog_preset");
  d.click("dialog_preset_5");  // A4
  EXPECT_EQ(state.dialog->fields["preset"], json::Value("A4"));
  EXPECT_EQ(state.dialog->fields["width"], json::Value("210 mm"));

  open_dialog(state, "documentSetup", {});
  d.frames();
  const json::Value width = state.dialog->fields["width"], height = state.dialog->fields["height"];
  d.click("dialog_portrait");  // already portrait: nothing
  EXPECT_EQ(state.dialog->fields["width"], width);
  d.click("dialog_landscape");
  EXPECT_EQ(state.dialog->fields["width"], height);
  EXPECT_EQ(state.dialog->fields["height"], width);

  // The swap writes texts: a number as shown, a missing field as "" (it
  // became null, which the Height field showed as "null").
  open_dialog(state, "documentSetup", json::Value::object({{"width", 900}}));
  state.dialog->fields.as_object()->erase("height");
  d.frames();
  d.click("dialog_portrait");
  EXPECT_EQ(state.dialog->fields["width"], json::Value(""));
  EXPECT_EQ(state.dialog->fields["height"], json::Value("900"));
}

// The drop-downs of the two page dialogs at their widths: New Document's
// preset list, Document Setup's size list beside the orientation buttons,
// and its intent and binding lists.
TEST(DialogWindow, ThePageDialogsDropDownsStandAtTheirWidths) {
  AppState state = engine_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  auto width = [&](std::string_view name) {
    const WidgetRect r = d.rect(name);
    return r.max.x - r.min.x;
  };
  open_dialog(state, "newDocument", {});
  d.frames();
  EXPECT_FLOAT_EQ(width("dialog_preset"), 180);
  open_dialog(state, "documentSetup", {});
  d.frames();
  EXPECT_FLOAT_EQ(width("dialog_size"), 140);
  // At least their own width, wider where their longest choice needs it.
  EXPECT_GE(width("dialog_intent"), 110);
  EXPECT_GE(width("dialog_binding"), 110);
}

TEST(DialogWindow, EscapeWithEnterCancelsAndEnterAloneConfirms) {
  AppState state = dialog_state();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "newDocument", {});
  d.frames();
  window->inject({uikit::key_press(uikit::kKeyEscape), uikit::key_press(uikit::kKeyReturn)});
  d.frames();
  EXPECT_FALSE(state.dialog);
  EXPECT_TRUE(state.engine.slots.empty());

  open_dialog(state, "newDocument", {});
  d.frames();
  d.key(uikit::kKeyReturn);
  EXPECT_FALSE(state.dialog);
  EXPECT_EQ(state.engine.slots.size(), 1u);

  // An alert has no Cancel, and Escape still closes it.
  open_dialog(state, "alert", {});
  d.frames();
  EXPECT_FALSE(find_widget_rect(window->widget_store(), "dialog_cancel"));
  d.key(uikit::kKeyEscape);
  EXPECT_FALSE(state.dialog);
}

// The footer is laid out from the right edge: OK at the right end, Cancel
// to its left, the title at the left edge. In Arabic it is mirrored: the
// title at the right edge, OK at the left end and Cancel to its right.
TEST(DialogWindow, FooterButtonsStandFromTheFarEnd) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  auto rect = [&](std::string_view name) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  };
  for (const std::string_view language : {"", "ar"}) {
    state.ui.language = std::string(language);
    open_dialog(state, "goToPage", {});
    d.frames();
    const WidgetRect ok = rect("dialog_ok"), cancel = rect("dialog_cancel"), title = rect("dialog_title");
    const float content = find_dialog_kind(state, "goToPage")->width;
    if (language == "ar") {
      EXPECT_LT(ok.max.x, cancel.min.x) << "Cancel right of OK";
      EXPECT_NEAR(title.max.x - content, ok.min.x, 2) << "the title at the right edge, OK at the left end";
    } else {
      EXPECT_LT(cancel.max.x, ok.min.x) << "Cancel left of OK";
      EXPECT_NEAR(title.min.x + content, ok.max.x, 2) << "OK at the right end";
    }
    cancel_dialog(state);
  }
  state.ui.language.clear();
  open_dialog(state, "alert", {});
  d.frames();
  const WidgetRect alone = rect("dialog_ok"), title = rect("dialog_title");
  EXPECT_NEAR(title.min.x + find_dialog_kind(state, "alert")->width, alone.max.x, 2)
      << "an alert's OK at the right end";
}

// A dialog's own button whose caption is wider than the room left in the
// dialog goes on two lines inside it, named by the whole caption, in
// either direction; one that fits keeps one line, as high as a field.
TEST(DialogWindow, ACaptionTooWideForTheDialogGoesOnTwoLines) {
  AppState state = dialog_state();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  const std::string long_caption = "Convert the Selection to a Multi-State Object and Keep Its Appearance";
  DialogKind kind = make_dialog_kind("wrappedButtons", "Buttons", [](AppState&, DialogState) -> CommandOutcome {
    return json::Value();
  }, [&](DialogFrame& frame) {
    (void)dialog_text_button(frame, "dialog_short", "Apply");
    (void)dialog_text_button(frame, "dialog_long", long_caption);
    const std::array<std::function<void()>, 3> line = {
        [&] { (void)dialog_text_button(frame, "dialog_in_line_0", "Find Next"); },
        [&] { (void)dialog_text_button(frame, "dialog_in_line_1", "Change All"); },
        [&] { (void)dialog_text_button(frame, "dialog_in_line_2", "Count"); }};
    dialog_line(frame, "in_line", line);
  });
  kind.width = 240;
  register_dialog_kind(state, std::move(kind));
  for (const std::string_view language : {"", "ar"}) {
    SCOPED_TRACE(language.empty() ? "en" : "ar");
    state.ui.language = std::string(language);
    open_dialog(state, "wrappedButtons", {});
    d.frames();
    const std::optional<WidgetRect> title = find_widget_rect(window->widget_store(), "dialog_title");
    const std::optional<WidgetRect> shorter = find_widget_rect(window->widget_store(), "dialog_short");
    const std::optional<WidgetRect> longer = find_widget_rect(window->widget_store(), "dialog_long");
    ASSERT_TRUE(title && shorter && longer);
    const float line = shorter->max.y - shorter->min.y;
    const float left = language.empty() ? title->min.x : title->max.x - 240, right = left + 240;
    EXPECT_GT(longer->max.y - longer->min.y, 1.6f * line) << "on two lines";
    EXPECT_GE(longer->min.x, left - 1);
    EXPECT_LE(longer->max.x, right + 1) << "inside the dialog";
    if (language.empty()) EXPECT_NEAR(longer->min.x, left, 1) << "from the left edge";
    else EXPECT_NEAR(longer->max.x, right, 1) << "from the right edge";
    // A line of buttons that fits keeps each on one line: read from the
    // right, the room was measured from where the frame before had put a
    // button's start, and a wrapped caption kept the room it took.
    for (const char* name : {"dialog_in_line_0", "dialog_in_line_1", "dialog_in_line_2"}) {
      const std::optional<WidgetRect> b = find_widget_rect(window->widget_store(), name);
      ASSERT_TRUE(b) << name;
      EXPECT_NEAR(b->max.y - b->min.y, line, 0.5f) << name << " is not on one line";
      EXPECT_GE(b->min.x, left - 1) << name;
      EXPECT_LE(b->max.x, right + 1) << name;
    }
    const uikit::AccessTree tree = uikit::build_access_tree(window->widget_store(), "dialog", ImVec2(1200, 800));
    const auto node = std::ranges::find_if(tree.nodes, [](const uikit::AccessNode& n) { return n.id == "dialog_long"; });
    ASSERT_NE(node, tree.nodes.end());
    EXPECT_EQ(node->name, long_caption);
    cancel_dialog(state);
  }
}

// A dialog's style list shows the built-in styles as the style panels do,
// in the interface's language: Footnote Options' character style read
// "[None]" in Arabic.
TEST(DialogWindow, BuiltInStylesAreShownTranslated) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  state.ui.language = "ar";
  open_dialog(state, "footnoteOptions", json::Value::empty_object());
  d.frames();
  const std::optional<WidgetRect> face = find_widget_rect(window->widget_store(), "dialog_refCharStyle");
  ASSERT_TRUE(face);
  ASSERT_NE(shown_name("ar", "[None]", NameList::kStyles), "[None]");
  EXPECT_EQ(face->value, std::string(shown_name("ar", "[None]", NameList::kStyles)));
  cancel_dialog(state);
}

TEST(DialogWindow, EscapeOverAnOpenListClosesOnlyTheList) {
  AppState state = dialog_state();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "newDocument", parse(R"({"width": "40p"})"));
  d.frames();
  d.click("dialog_preset");
  ASSERT_TRUE(find_widget_rect(window->widget_store(), "dialog_preset_0")) << "the preset list did not open";
  d.key(uikit::kKeyEscape);
  ASSERT_TRUE(state.dialog) << "Escape over the list cancelled the dialog";
  EXPECT_EQ(state.dialog->fields["width"], json::Value("40p"));
  d.frames();
  d.key(uikit::kKeyEscape);
  EXPECT_FALSE(state.dialog);
}

// The body's area is only as tall as a short body; the most it may take
// is what the screen leaves beside the title and the button row, at least
// one point on a screen too small for them.
TEST(DialogWindow, TheBodyAreaFitsAShortBodyWithinTheScreensLimit) {
  AppState state = dialog_state();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "goToPage", {});
  d.frames();
  std::optional<WidgetRect> body = find_widget_rect(window->widget_store(), "dialog_body");
  std::optional<WidgetRect> ok = find_widget_rect(window->widget_store(), "dialog_ok");
  ASSERT_TRUE(body && ok);
  EXPECT_LT(body->max.y - body->min.y, 120) << "a two-row body in an area as tall as the screen allows";
  EXPECT_GT(ok->min.y, body->max.y);

  struct Case {
    float screen, padding, stroke, used, buttons, spacing, limit;
  };
  // 1000 − 2 × (8 + 1) − 16 = 966 of room, less 30 used, 22 of buttons,
  // 12 of space and twice the spacing of 4.
  for (const Case& c : {Case{1000, 8, 1, 30, 22, 4, 894}, Case{40, 8, 1, 30, 22, 4, 1}, Case{0, 0, 0, 0, 0, 0, 1}})
    EXPECT_EQ(dialog_body_height_limit(c.screen, c.padding, c.stroke, c.used, c.buttons, c.spacing), c.limit)
        << c.screen << " tall, " << c.used << " used";
}

TEST(DialogWindow, ClicksOutsideTheDialogDoNotCloseIt) {
  AppState state = dialog_state();
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  open_dialog(state, "goToPage", {});
  d.frames();
  window->inject({uikit::mouse_move(5, 5), uikit::mouse_press(5, 5), uikit::mouse_release(5, 5)});
  d.frames();
  ASSERT_TRUE(state.dialog);
  EXPECT_EQ(state.dialog->id, "goToPage");
}

// What a frame shows of the dialog: its height when its window was drawn
// into the frame's output, none while it is hidden.
std::optional<float> shown_dialog_height() {
  const ImGuiWindow* dialog = ImGui::FindWindowByName("dialog");
  const ImDrawData* drawn = ImGui::GetDrawData();
  if (!dialog || !drawn) return std::nullopt;
  for (int i = 0; i < drawn->CmdListsCount; ++i)
    if (drawn->CmdLists[i] == dialog->DrawList) return dialog->Size.y;
  return std::nullopt;
}

// The first frame that shows a dialog shows it fitted to its body, as
// later frames do: newly opened, reopened, and taking over the window from
// another dialog.
TEST(DialogWindow, TheFirstFrameShownIsAlreadyFitted) {
  AppState state = dialog_state(1);
  auto window = offscreen();
  ASSERT_TRUE(window);
  Driver d{state, *window};
  struct Case {
    const char* what;
    std::function<void()> open;
  };
  const Case cases[] = {
      {"opened", [&] { open_dialog(state, "goToPage", {}); }},
      {"reopened", [&] { open_dialog(state, "goToPage", {}); }},
      {"in place of another", [&] { open_dialog(state, "newDocument", {}); }},
      {"a tall body", [&] { open_dialog(state, "cmd:toc.generate", json::Value::empty_object()); }},
  };
  for (const Case& c : cases) {
    if (std::string_view(c.what) != "in place of another") {
      state.dialog.reset();
      d.frames();
    }
    c.open();
    std::vector<std::optional<float>> heights;
    for (int i = 0; i < 8; ++i) {
      window->frame([&](uikit::Window& w) { show_dialog_window(state, w); });
      heights.push_back(shown_dialog_height());
    }
    const std::optional<float> settled = heights.back();
    ASSERT_TRUE(settled) << c.what << ": the dialog never showed";
    auto first = std::ranges::find_if(heights, [](const auto& h) { return h.has_value(); });
    EXPECT_LE(first - heights.begin(), 1) << c.what << ": hidden for more than its first frame";
    EXPECT_EQ(**first, *settled) << c.what << ": the first frame shown is not the settled height";
    EXPECT_LE(*settled, 800 - 16) << c.what << ": taller than the screen allows";
  }
}

}  // namespace
}  // namespace qw::desktop::testing
