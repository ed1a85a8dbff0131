// The runner with a second native window beside the main one (run under
// xvfb-run): each has its own toolkit and OpenGL context and fonts, is
// framed after the main window, gets the events that name it, and goes
// without taking the main window's quit or its context.
#include <gtest/gtest.h>

#include <SDL.h>

#include "qw/uikit/runner.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Window> open_window(std::string title) {
  auto win = Window::open(WindowOptions{std::move(title), 300, 200, false});
  EXPECT_TRUE(win.has_value()) << (win ? "" : win.error().message);
  return win ? std::move(*win) : nullptr;
}

// Opens its side window on asking and closes it when told, between frames
// as the runner asks; records the order frames were built in.
struct TwoWindows : RunnerApp {
  bool want_side = true;
  std::unique_ptr<Window> side;
  std::vector<std::string> frames;
  ImGuiContext* main_context = nullptr;
  void update(Window&) override { main_context = ImGui::GetCurrentContext(); }
  void draw(Window&) override {
    frames.push_back("main");
    ImGui::Begin("main");
    ImGui::Text("main");
    ImGui::End();
  }
  void exit(Window&) override {}
  std::vector<SideWindow> side_windows() override {
    if (!want_side) side.reset();
    else if (!side) side = open_window("side:2");
    if (!side) return {};
    return {SideWindow{side.get(), [this](Window& w) {
                         EXPECT_NE(ImGui::GetCurrentContext(), main_context) << "a toolkit context of its own";
                         frames.push_back(w.close_requested() ? "side closing" : "side");
                         ImGui::Begin("side");
                         ImGui::Text("side");
                         ImGui::End();
                       }}};
  }
};

TEST(Runner, ASideWindowIsFramedAfterTheMainOneAndClosesWithoutTakingTheMainWindowsQuit) {
  auto main = open_window("main");
  ASSERT_TRUE(main);
  TwoWindows app;
  auto build = [&](Window& w) {
    app.update(w);
    app.draw(w);
  };
  frame_windows(*main, app, build);
  EXPECT_EQ(app.frames, (std::vector<std::string>{"main", "side"}));
  ASSERT_TRUE(app.side);
  EXPECT_EQ(app.side->title(), "side:2");
  app.side->set_title("other:2");
  EXPECT_STREQ(SDL_GetWindowTitle(app.side->native()), "other:2");

  // The window manager's close names the side window: it reaches that
  // window alone.
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(app.side->native());
  SDL_PushEvent(&close);
  app.frames.clear();
  Window* both[] = {main.get(), app.side.get()};
  ASSERT_TRUE(wait_for_windows(both, 1000ms));
  frame_windows(*main, app, build);
  EXPECT_EQ(app.frames, (std::vector<std::string>{"main", "side closing"}));
  EXPECT_FALSE(main->close_requested());

  // A quit names no window: it is the main window's, whichever window's
  // frame takes it from the queue.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  app.side->frame([](Window&) {});
  main->frame(build);
  EXPECT_TRUE(main->close_requested());

  // Closed between frames, the main window frames alone and still draws.
  app.want_side = false;
  app.frames.clear();
  frame_windows(*main, app, build);
  EXPECT_EQ(app.frames, (std::vector<std::string>{"main"}));
  EXPECT_FALSE(app.side);
  auto shot = main->screenshot(1);
  ASSERT_TRUE(shot) << shot.error().message;
  EXPECT_EQ(shot->width, 300);
}

}  // namespace
}  // namespace qw::uikit
