// The canvas's wheel and pinch as the platform reports them: SDL events
// put on the queue of a real window go through its event pipeline into the
// canvas's input pass (run under xvfb-run).
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "canvas_test_support.hpp"
#include "qw/desktop/canvas/canvas.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::testing {
namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr float kPointerX = 500, kPointerY = 400;

struct CanvasWindow {
  std::unique_ptr<uikit::Window> window;
  AppState state = state_with(document(1));
  Uint32 id = 0;

  CanvasWindow() {
    auto w = uikit::Window::open(uikit::WindowOptions{"gestures", kWidth, kHeight, false});
    EXPECT_TRUE(w.has_value()) << (w ? "" : w.error().message);
    if (!w) return;
    window = std::move(*w);
    id = SDL_GetWindowID(window->native());
    show(state, ScreenRect{0, 0, kWidth, kHeight}, CanvasView{{0, 0}, 1, 0, true});
    // The display's own events of a window just mapped (the pointer
    // entering it) come first.
    for (int i = 0; i < 5; ++i) {
      frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = id;
    e.motion.x = static_cast<Sint32>(kPointerX);
    e.motion.y = static_cast<Sint32>(kPointerY);
    push(e);
  }

  void frame() {
    window->frame([&](uikit::Window& win) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
      ImGui::Begin("canvas", nullptr, ImGuiWindowFlags_NoDecoration);
      show_canvas(state, win, ScreenRect{0, 0, kWidth, kHeight});
      ImGui::End();
    });
  }
  // Puts the event on the display's queue and runs the frame that reads it.
  void push(SDL_Event e) {
    SDL_PushEvent(&e);
    frame();
  }
  void key(bool down, SDL_Scancode code, Uint16 held) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = id;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = held;
    push(e);
  }
  void alt(bool down) { key(down, SDL_SCANCODE_LALT, down ? KMOD_LALT : KMOD_NONE); }
  void wheel(float dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = id;
    e.wheel.preciseY = dy;
    e.wheel.y = static_cast<Sint32>(dy);
    e.wheel.mouseX = static_cast<Sint32>(kPointerX);
    e.wheel.mouseY = static_cast<Sint32>(kPointerY);
    push(e);
  }
  void finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.windowID = id;
    e.tfinger.touchId = 7;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x / kWidth;
    e.tfinger.y = y / kHeight;
    e.tfinger.pressure = 1;
    push(e);
  }
  // A pause in the touchpad's scrolling longer than ends its gesture.
  void pause() {
    std::this_thread::sleep_for(uikit::WheelPhases::kPause + std::chrono::milliseconds(50));
    frame();
  }
  const CanvasView& view() { return *active_view(state); }
};

// What a wheel step did to the view.
enum class Did { zoom, pan, nothing };
void PrintTo(Did d, std::ostream* os) { *os << (d == Did::zoom ? "zoom" : d == Did::pan ? "pan" : "nothing"); }

Did step(CanvasWindow& c, float dy) {
  const CanvasView before = c.view();
  c.wheel(dy);
  const CanvasView& after = c.view();
  if (after.zoom != before.zoom) return Did::zoom;
  if (!(after.origin == before.origin)) return Did::pan;
  return Did::nothing;
}

TEST(CanvasGestures, ATouchpadGestureKeepsTheMeaningAltGaveItUntilItEnds) {
  CanvasWindow c;
  ASSERT_TRUE(c.window);
  // Begun with Alt: it zooms, also once Alt is let go, until the pause
  // that ends it.
  c.alt(true);
  EXPECT_EQ(step(c, 0.5f), Did::zoom);
  c.alt(false);
  EXPECT_EQ(step(c, 0.5f), Did::zoom);
  EXPECT_EQ(step(c, 1.0f), Did::zoom) << "a whole step within the gesture is one of its steps";
  c.pause();
  EXPECT_EQ(step(c, 0.5f), Did::pan) << "the next gesture, begun without Alt, pans";
  // Alt pressed on its way: it zooms from then on, to its end.
  c.alt(true);
  EXPECT_EQ(step(c, 0.5f), Did::zoom);
  c.alt(false);
  EXPECT_EQ(step(c, -0.5f), Did::zoom);
  c.pause();
  EXPECT_EQ(step(c, -0.5f), Did::pan);
  c.pause();
}

TEST(CanvasGestures, AMouseWheelsStepsCountWithTheirOwnAlt) {
  CanvasWindow c;
  ASSERT_TRUE(c.window);
  c.alt(true);
  EXPECT_EQ(step(c, 1), Did::zoom);
  c.alt(false);
  EXPECT_EQ(step(c, 1), Did::pan) << "no gesture latches a wheel's Alt";
  EXPECT_EQ(step(c, -2), Did::pan);
}

TEST(CanvasGestures, TwoFingersSpreadingZoomAboutThePointerAndOutweighTheWheel) {
  CanvasWindow c;
  ASSERT_TRUE(c.window);
  c.finger(SDL_FINGERDOWN, 1, 300, 300);
  c.finger(SDL_FINGERDOWN, 2, 400, 300);
  // Moving together, a scroll: no zoom.
  c.finger(SDL_FINGERMOTION, 1, 300, 310);
  c.finger(SDL_FINGERMOTION, 2, 400, 310);
  EXPECT_EQ(c.view().zoom, 1);
  // The fingers 100 points apart, then 150: half as large again, about the
  // pointer (the point under it stays).
  auto under_pointer = [&] {
    const ImVec2 pointer = ImGui::GetIO().MousePos;  // as the toolkit has it
    return screen_to_canvas_point(make_view_transform(c.view(), *c.state.canvas_rect),
                                  ScreenPoint{pointer.x, pointer.y});
  };
  const Point under = under_pointer();
  c.finger(SDL_FINGERMOTION, 2, 450, 310);
  EXPECT_NEAR(c.view().zoom, 1.5, 1e-4);
  EXPECT_NEAR(under_pointer().x, under.x, 1e-3);
  EXPECT_NEAR(under_pointer().y, under.y, 1e-3);
  // Closing to 75 points halves it; a wheel step read in the same frame
  // does not pan as well.
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = c.id;
  wheel.wheel.preciseY = 3;
  SDL_PushEvent(&wheel);
  c.finger(SDL_FINGERMOTION, 2, 375, 310);
  EXPECT_NEAR(c.view().zoom, 0.75, 1e-4);
  EXPECT_NEAR(under_pointer().x, under.x, 1e-3);
  EXPECT_NEAR(under_pointer().y, under.y, 1e-3);
  // A finger lifted ends the pinch: the other one alone does nothing.
  c.finger(SDL_FINGERUP, 1, 300, 310);
  c.finger(SDL_FINGERMOTION, 2, 600, 310);
  EXPECT_NEAR(c.view().zoom, 0.75, 1e-4);
}

}  // namespace
}  // namespace qw::desktop::testing
