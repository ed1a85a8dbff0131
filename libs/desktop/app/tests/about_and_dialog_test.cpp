// The About box and a dialog open at once, as when the About box is kept
// open from the last run (ui.json's "about") and a menu or a control client
// opens a dialog: the dialog is shown in front, and the About box comes
// back once the dialog has closed.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <string_view>

#include "qw/desktop/app/application.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

// Whether the toolkit's window of that name was drawn in the last frame
// and could be seen.
bool shown(std::string_view name) {
  const ImGuiWindow* w = ImGui::FindWindowByName(std::string(name).c_str());
  return w && w->WasActive && !w->Hidden;
}

TEST(AboutAndDialog, ADialogOpenedOverTheAboutBoxIsShownAndTheAboutBoxReturnsAfterIt) {
  auto window = std::move(uikit::Window::open_offscreen(1440, 900).value());
  AppState state = new_app_state(tools::make_engine(), {});
  install_dialogs(state);
  install_interface_slots(state);
  install_panel_families(state);
  docking::install_panel_requests(state);
  engine::activate_document_slot(
      state.engine,
      engine::add_document_slot(state.engine,
                                engine::make_document_slot(doc::new_document(doc::NewDocumentOptions{}), std::nullopt)));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i)
      window->frame([&](uikit::Window& w) {
        frame_update(state, w);
        draw_interface(state, w);
      });
  };
  state.ui.about_open = true;
  frames(4);
  ASSERT_TRUE(shown("About##about"));

  open_dialog(state, "goToPage", {});
  frames(6);
  EXPECT_TRUE(shown("dialog")) << "the dialog is in front";
  EXPECT_FALSE(shown("About##about"));
  EXPECT_TRUE(state.ui.about_open) << "the About box waits, it is not closed";

  cancel_dialog(state);
  frames(4);
  EXPECT_TRUE(shown("About##about")) << "the About box is back";
  EXPECT_FALSE(shown("dialog"));
}

}  // namespace
}  // namespace qw::desktop
