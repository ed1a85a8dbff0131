// The shell's small question boxes (closing an unsaved document, the PDF
// page, alerts): their buttons' order and sides in English and Arabic, an
// Arabic title shaped by the interface's own layout, and real clicks on
// the recorded button rectangles answering the question.
#include "qw/desktop/shell/basic_dialogs.hpp"

#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

// Vertices drawn from the interface's glyph atlas (text laid out by the
// toolkit's shaping, not the immediate-mode font) inside `r` in the last
// frame.
int shaped_vertices_in(const uikit::Window& window, const WidgetRect& r) {
  int n = 0;
  const ImDrawData* data = ImGui::GetDrawData();
  if (!data) return 0;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.TextureId != window.atlas_texture()) continue;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const ImVec2 p = list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset].pos;
        if (p.x >= r.min.x && p.x <= r.max.x && p.y >= r.min.y && p.y <= r.max.y) ++n;
      }
    }
  }
  return n;
}

struct BasicDialogFixture : ::testing::Test {
  std::unique_ptr<uikit::Window> window;
  AppState state = state_with(document(1));

  void SetUp() override {
    auto opened = uikit::Window::open_offscreen(1000, 700);
    ASSERT_TRUE(opened) << opened.error().message;
    window = std::move(*opened);
    engine::DocumentSlot& slot = state.engine.slots[0];
    slot.document = std::make_shared<const doc::Document>(*slot.document);  // unsaved work
    ++slot.generation;
  }
  void frame() {
    window->frame([this](uikit::Window& w) {
      frame_update(state, w);
      show_basic_dialog(state, w);
    });
  }
  void ask_to_close(std::string language) {
    state.ui.language = std::move(language);
    state.dialog = new_dialog("closeDocument", json::Value::object({{"uid", state.engine.slots[0].uid},
                                                                     {"title", "Untitled-1"}}));
    for (int i = 0; i < 3; ++i) frame();  // fonts set up, the box fitted
  }
  WidgetRect rect(std::string_view name) const {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), name);
    EXPECT_TRUE(r) << name;
    return r.value_or(WidgetRect{});
  }
  void click(const WidgetRect& r) {
    const float x = (r.min.x + r.max.x) / 2, y = (r.min.y + r.max.y) / 2;
    window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
    for (int i = 0; i < 3 && state.dialog; ++i) frame();
  }
};

TEST_F(BasicDialogFixture, TheCloseQuestionsButtonsRunFromTheReadingStartWithSaveFirst) {
  struct Case {
    const char* language;
    bool from_right;
    bool title_shaped;
  } cases[] = {{"en", false, false}, {"ar", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ask_to_close(c.language);
    const WidgetRect title = rect("basic_dialog.title");
    const WidgetRect save = rect("basic_dialog.Save"), dont = rect("basic_dialog.Don't Save"),
                     cancel = rect("basic_dialog.Cancel");
    EXPECT_GT(save.max.x - save.min.x, 10);
    EXPECT_EQ(save.min.y, cancel.min.y) << "one row";
    if (c.from_right) {
      EXPECT_NEAR(save.max.x, title.max.x, 1) << "Save stands at the right edge";
      EXPECT_LT(dont.max.x, save.min.x);
      EXPECT_LT(cancel.max.x, dont.min.x);
    } else {
      EXPECT_NEAR(save.min.x, title.min.x, 1) << "Save stands at the left edge";
      EXPECT_GT(dont.min.x, save.max.x);
      EXPECT_GT(cancel.min.x, dont.max.x);
    }
    // The Arabic title is laid out by the interface's shaping; the English
    // one stays with the toolkit's own font.
    EXPECT_EQ(shaped_vertices_in(*window, title) > 0, c.title_shaped);
    state.dialog.reset();
    frame();
  }
}

TEST_F(BasicDialogFixture, ClicksOnTheRecordedButtonsAnswerTheQuestionInEveryLanguage) {
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    ask_to_close(language);
    click(rect("basic_dialog.Cancel"));
    EXPECT_FALSE(state.dialog) << "cancelled";
    EXPECT_EQ(state.engine.slots.size(), 1u) << "the document stays open";
  }
  ask_to_close("ar");
  click(rect("basic_dialog.Don't Save"));
  EXPECT_FALSE(state.dialog);
  EXPECT_TRUE(state.engine.slots.empty()) << "closed without saving";
}

TEST_F(BasicDialogFixture, AnArabicAlertKeepsItsOneButtonAtTheRightAndEnterStillAnswers) {
  state.ui.language = "ar";
  state.dialog = new_dialog("alert", json::Value::object({{"title", "Save changes?"}, {"message", "x"}}));
  for (int i = 0; i < 3; ++i) frame();
  EXPECT_NEAR(rect("basic_dialog.OK").max.x, rect("basic_dialog.title").max.x, 1);
  window->inject({uikit::key_press(uikit::kKeyReturn)});
  frame();
  EXPECT_FALSE(state.dialog);
}

}  // namespace
}  // namespace qw::desktop::testing
