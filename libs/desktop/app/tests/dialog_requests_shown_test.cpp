// What a control request does to the open dialog is what the user sees,
// in the program's own frames: a dialog a request opened is drawn before
// the window waits for input again (opened a second time, it waited unseen
// for the next input, though the answer said it was open), and a
// Preferences number row given its number as text shows that number, which
// OK then commits (it showed the default).
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include "program_window.hpp"
#include "qw/desktop/shell/control_request.hpp"

namespace qw::desktop {
namespace {

// The open dialog's window as the last frame left it: shown, or not.
bool dialog_shown() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (const ImGuiWindow* w : g.Windows)
    if ((w->Flags & ImGuiWindowFlags_Modal) && w->Active) return !w->Hidden && w->HiddenFramesCannotSkipItems == 0;
  return false;
}

// Frames while the window asks for them, as the program's loop draws
// them before it waits for input; at most `limit`.
void until_idle(ProgramWindow& p, int limit = 30) {
  for (int i = 0; i < limit && p.window->needs_frame(); ++i) p.frames(1);
}

json::Value ask(ProgramWindow& p, const ControlSender& sender, std::string method, json::Value params) {
  auto [reply, answer] = make_reply_channel();
  EXPECT_TRUE(sender.send({std::move(method), std::move(params), std::move(reply)}));
  p.window->request_repaint();
  p.frames(1);
  std::optional<json::Value> got = answer.wait_until(std::chrono::steady_clock::now() + std::chrono::seconds(5));
  EXPECT_TRUE(got);
  return got ? *got : json::Value();
}

TEST(DialogRequests, ADialogARequestOpensIsDrawnBeforeTheWindowWaits) {
  for (const char* id : {"app.newDocumentDialog", "app.preferences", "app.exportPdf"}) {
    SCOPED_TRACE(id);
    ProgramWindow p({.sample = std::string_view(id) != "app.newDocumentDialog"});
    until_idle(p);
    auto [sender, receiver] = request_channel();
    p.state().control_requests = std::move(receiver);
    // Opened, closed and opened again: the second time its body is the
    // size it was, and the frame it opens in was the last one drawn.
    for (int time = 1; time <= 3; ++time) {
      ask(p, sender, "ui.menu.invoke", json::Value::object({{"id", id}}));
      until_idle(p);
      ASSERT_TRUE(p.state().dialog);
      EXPECT_TRUE(dialog_shown()) << "opened " << time << " times: the window waits with the dialog unseen";
      ask(p, sender, "ui.dialog.cancel", json::Value::empty_object());
      until_idle(p);
    }
  }
}

TEST(DialogRequests, APreferencesNumberGivenAsTextShowsWhatOKCommits) {
  ProgramWindow p;
  auto [sender, receiver] = request_channel();
  p.state().control_requests = std::move(receiver);
  ask(p, sender, "ui.menu.invoke", json::Value::object({{"id", "app.preferences"}}));
  until_idle(p);
  ask(p, sender, "ui.dialog.set", json::Value::object({{"field", "section"}, {"value", "interface"}}));
  ask(p, sender, "ui.dialog.set", json::Value::object({{"field", "uiScale"}, {"value", "150"}}));
  until_idle(p);
  const std::optional<WidgetRect> row = p.rect("dialog_uiScale");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->value, std::optional<std::string>("150%"));
  ask(p, sender, "ui.dialog.confirm", json::Value::empty_object());
  until_idle(p);
  EXPECT_FALSE(p.state().dialog);
  EXPECT_DOUBLE_EQ(p.state().ui.ui_scale, 1.5);
}

}  // namespace
}  // namespace qw::desktop
