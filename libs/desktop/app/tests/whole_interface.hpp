#pragma once
// The whole interface drawn as the program draws it, in a window without a
// display, over one new document: what the tests of the interface as a
// whole share.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

struct WholeInterface {
  std::unique_ptr<uikit::Window> window;
  AppState state;

  explicit WholeInterface(std::string_view language = "en", int width = 1440, int height = 900) {
    window = std::move(uikit::Window::open_offscreen(width, height).value());
    state = new_app_state(tools::make_engine(), {});
    state.ui.language = std::string(language);
    install_interface_slots(state);
    install_panel_families(state);
    docking::install_panel_requests(state);
    const std::size_t index = engine::add_document_slot(
        state.engine, engine::make_document_slot(doc::new_document(doc::NewDocumentOptions{}), std::nullopt));
    engine::activate_document_slot(state.engine, index);
    frames(4);
  }
  void frames(int n = 3) {
    for (int i = 0; i < n; ++i)
      window->frame([this](uikit::Window& w) {
        frame_update(state, w);
        draw_interface(state, w);
      });
  }
  // A command as the interface runs it, then the frames that show it; a
  // failure fails the test.
  void run(std::string_view id, const json::Value& params) {
    auto r = run_command_from_gui(state, id, params);
    ASSERT_TRUE(r) << id << ": " << r.error();
    frames();
  }
  void run(std::string_view id, std::string_view params) { run(id, json::parse(params).value()); }
  void run(std::string_view id, const char* params) { run(id, std::string_view(params)); }
};

}  // namespace qw::desktop
