// The window and its frame loop on a real display (run under xvfb-run).
#include <gtest/gtest.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <SDL.h>
#include <cmath>
#include <ctime>
#include <cstring>
#include <thread>

#include "qw/uikit/painter.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Window> open_window(int w = 400, int h = 300) {
  auto win = Window::open(WindowOptions{"test", w, h, false});
  EXPECT_TRUE(win.has_value()) << (win ? "" : win.error().message);
  return win ? std::move(*win) : nullptr;
}

// A form with a button and a text field; remembers where they are.
ImVec2 item_centre() {
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return ImVec2((a.x + b.x) / 2, (a.y + b.y) / 2);
}

struct Form {
  int clicks = 0;
  char field[64] = "";
  ImVec2 button_at, field_at;
  void operator()(Window&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Form", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoTitleBar);
    if (ImGui::Button("Apply", ImVec2(100, 30))) ++clicks;
    button_at = item_centre();
    ImGui::InputText("Name", field, sizeof field);
    field_at = item_centre();
    ImGui::End();
  }
};

void push_sdl(Window& w, const Event& e) {
  SDL_Event s{};
  Uint32 id = SDL_GetWindowID(w.native());
  switch (e.kind) {
    case EventKind::mouse_down:
    case EventKind::mouse_up:
      s.type = e.kind == EventKind::mouse_down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      s.button.windowID = id;
      s.button.button = SDL_BUTTON_LEFT;
      s.button.state = e.kind == EventKind::mouse_down ? SDL_PRESSED : SDL_RELEASED;
      s.button.clicks = 1;
      s.button.x = static_cast<int>(e.x);
      s.button.y = static_cast<int>(e.y);
      break;
    case EventKind::text:
      s.type = SDL_TEXTINPUT;
      s.text.windowID = id;
      std::strncpy(s.text.text, e.text.c_str(), sizeof s.text.text - 1);
      break;
    default: FAIL() << "not used here";
  }
  SDL_PushEvent(&s);
}

// Runs frames until nothing is left to do.
void settle(Window& w, Form& form) {
  for (int i = 0; i < 10 && w.wait_and_frame(std::ref(form), 0ms); ++i) {
  }
}

TEST(Window, InjectedAndRealInputClickTheButtonAndFillTheField) {
  auto w = open_window();
  ASSERT_TRUE(w);
  Form layout_pass;
  w->frame(std::ref(layout_pass));
  const std::vector<Event> input = {
      mouse_press(layout_pass.button_at.x, layout_pass.button_at.y),
      mouse_release(layout_pass.button_at.x, layout_pass.button_at.y),
      mouse_press(layout_pass.field_at.x, layout_pass.field_at.y),
      mouse_release(layout_pass.field_at.x, layout_pass.field_at.y),
      typed_text("Héllo"),
  };

  Form injected;
  w->inject(input);
  settle(*w, injected);
  EXPECT_EQ(injected.clicks, 1);
  EXPECT_STREQ(injected.field, "Héllo");

  // Real SDL events go the same way. A click elsewhere first ends the
  // field's editing.
  w->inject({mouse_press(390, 290), mouse_release(390, 290)});
  settle(*w, injected);
  Form real;
  for (const auto& e : input) push_sdl(*w, e);
  w->request_repaint();
  settle(*w, real);
  EXPECT_EQ(real.clicks, 1);
  EXPECT_STREQ(real.field, "Héllo");
}

TEST(Window, AHookDropsAnEventBeforeWidgetsSeeIt) {
  auto w = open_window();
  ASSERT_TRUE(w);
  Form form;
  w->frame(std::ref(form));
  int seen = 0;
  w->hooks().add_hook([&](std::vector<Event>& list) {
    seen += static_cast<int>(std::count_if(list.begin(), list.end(),
                                           [](const Event& e) { return e.kind == EventKind::mouse_down; }));
    std::erase_if(list, [](const Event& e) { return e.kind == EventKind::mouse_down; });
  });
  w->inject({mouse_press(form.button_at.x, form.button_at.y), mouse_release(form.button_at.x, form.button_at.y)});
  settle(*w, form);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(form.clicks, 0);
}

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

TEST(Window, IdleLoopSleepsAndARepaintFromAnotherThreadWakesIt) {
  auto w = open_window();
  ASSERT_TRUE(w);
  Form form;
  settle(*w, form);

  // Idle: the wait times out without a frame and without spinning.
  auto frames = w->frame_count();
  double cpu = thread_cpu_seconds();
  auto t0 = std::chrono::steady_clock::now();
  EXPECT_FALSE(w->wait_and_frame(std::ref(form), 400ms));
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 350ms);
  EXPECT_LT(thread_cpu_seconds() - cpu, 0.05);
  EXPECT_EQ(w->frame_count(), frames);

  // Another thread asks for a repaint: the wait ends with a frame long
  // before its timeout.
  std::chrono::steady_clock::time_point asked;
  std::thread other([&] {
    std::this_thread::sleep_for(100ms);
    asked = std::chrono::steady_clock::now();
    w->request_repaint();
  });
  EXPECT_TRUE(w->wait_and_frame(std::ref(form), 10s));
  auto woke = std::chrono::steady_clock::now();
  other.join();
  EXPECT_LT(woke - asked, 500ms);

  // A delayed repaint wakes it too, not before it is due; of two, the
  // earlier counts.
  settle(*w, form);
  t0 = std::chrono::steady_clock::now();
  w->request_repaint_after(300ms);
  w->request_repaint_after(100ms);
  int woken = 0;
  while (!w->wait_and_frame(std::ref(form), 10s) && ++woken < 5) {
  }
  auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_GE(waited, 100ms);
  EXPECT_LT(waited, 290ms);
  settle(*w, form);
  EXPECT_FALSE(w->needs_frame());
}

// A display that does not hold a swap until its next picture (this one)
// still sees no more frames than it shows for the wheel: a frame of wheel
// clicks waits for the picture after the last; a key is drawn at once.
TEST(Window, WheelFramesWaitForTheDisplaysNextPictureAndKeysDoNot) {
  auto w = open_window(200, 120);
  ASSERT_TRUE(w);
  auto build = [](Window&) {
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(10, 10), ImVec2(50, 50), IM_COL32_WHITE);
  };
  for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
  Event wheel;
  wheel.kind = EventKind::wheel;
  wheel.y = -1;
  w->inject({wheel});
  w->frame(build);
  const auto first = std::chrono::steady_clock::now();
  w->inject({wheel});
  w->frame(build);
  // No display shows more than 200 pictures a second.
  EXPECT_GE(std::chrono::steady_clock::now() - first, 5ms) << "the second wheel frame did not wait";
  // Ten keys, each in a frame of its own: held to the display's pictures
  // they would take a sixth of a second.
  const auto keys = std::chrono::steady_clock::now();
  for (int i = 0; i < 10; ++i) {
    Event key;
    key.kind = i % 2 ? EventKind::key_up : EventKind::key_down;
    key.key = SDL_SCANCODE_A;
    w->inject({key});
    w->frame(build);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - keys, 100ms) << "key frames waited for the display";
}

TEST(Window, ScreenshotsHaveTheSizeOfTheWindowTimesTheScale) {
  auto w = open_window(320, 240);
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->screenshot(1).has_value());  // no frame yet
  auto build = [](Window& win) {
    ImGui::SetNextWindowPos(ImVec2(170, 0));
    ImGui::SetNextWindowSize(ImVec2(150, 240));
    ImGui::Begin("Shot", nullptr, ImGuiWindowFlags_NoTitleBar);
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(160, 240), IM_COL32(255, 0, 0, 255));
    (void)draw_text(win, ImGui::GetWindowDrawList(), LayoutJob{"שלום", "ui", 20}, ImVec2(200, 100),
                    IM_COL32(0, 0, 0, 255));
    ImGui::End();
  };
  w->frame(build);
  w->frame(build);
  struct Case {
    float scale;
    int width, height;
  };
  for (Case c : {Case{1, 320, 240}, Case{2, 640, 480}}) {
    auto shot = w->screenshot(c.scale);
    ASSERT_TRUE(shot.has_value()) << shot.error().message;
    EXPECT_EQ(shot->width, c.width);
    EXPECT_EQ(shot->height, c.height);
    // Top left is the red rectangle (rows run top to bottom), the right
    // half is not.
    auto px = [&](int x, int y) { return &shot->rgba[static_cast<std::size_t>((y * shot->width + x) * 4)]; };
    EXPECT_EQ(px(2, 2)[0], 255);
    EXPECT_EQ(px(2, 2)[1], 0);
    EXPECT_NE(px(c.width - 3, c.height - 3)[1], 0);
  }
  EXPECT_FALSE(w->screenshot(0).has_value());

  // A screenshot event is served after the frame that takes it.
  w->inject({Event{EventKind::screenshot, 0, 0, MouseButton::left, 0, 0, "after"}});
  w->frame(build);
  ASSERT_TRUE(w->tagged_screenshots().contains("after"));
  EXPECT_EQ(w->tagged_screenshots()["after"].width, 320);
}

TEST(Window, TheClipboardFilterSeesEveryCopy) {
  auto w = open_window();
  ASSERT_TRUE(w);
  std::vector<std::string> seen;
  w->set_clipboard_filter([&](const std::string& text) -> std::optional<std::string> {
    seen.push_back(text);
    if (text.find("password") != std::string::npos) return std::nullopt;
    return text + "!";
  });
  ASSERT_TRUE(w->copy_text("first").has_value());
  EXPECT_EQ(w->paste_text(), "first!");
  auto refused = w->copy_text("my password");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "The copy was refused.");
  EXPECT_EQ(w->paste_text(), "first!");  // left as it was
  // A copy made by a widget goes through the same filter.
  w->frame([](Window&) { ImGui::SetClipboardText("from a widget"); });
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "my password", "from a widget"}));
  EXPECT_EQ(w->paste_text(), "from a widget!");
}

TEST(Window, TexturesTakePartialUpdatesInsideTheirBounds) {
  auto w = open_window();
  ASSERT_TRUE(w);
  std::vector<std::uint8_t> px(16 * 16 * 4, 255);
  ASSERT_TRUE(w->textures().set("swatch", 16, 16, px.data()).has_value());
  EXPECT_NE(w->textures().id("swatch"), ImTextureID{});
  EXPECT_TRUE(w->textures().update("swatch", 4, 4, 8, 8, px.data()).has_value());
  EXPECT_FALSE(w->textures().update("swatch", 10, 10, 8, 8, px.data()).has_value());
  EXPECT_FALSE(w->textures().update("missing", 0, 0, 1, 1, px.data()).has_value());
  w->textures().remove("swatch");
  EXPECT_EQ(w->textures().id("swatch"), ImTextureID{});
}

TEST(Window, OnlyWebAndMailAddressesAreOpened) {
  auto w = open_window();
  ASSERT_TRUE(w);
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm", "https://x y",
                          "https://example.org/\n--new", "ftp://example.org"})
    EXPECT_FALSE(w->open_url(url).has_value()) << url;
}

TEST(Window, EventsReachTheWindowTheyAreForAndWidgetStateIsKept) {
  auto a = open_window();
  auto b = open_window();
  ASSERT_TRUE(a && b);
  Form fa, fb;
  a->frame(std::ref(fa));
  b->frame(std::ref(fb));
  auto click = [&](Window& w, ImVec2 at) {
    for (auto e : {mouse_press(at.x, at.y), mouse_release(at.x, at.y)}) {
      SDL_Event s{};
      s.type = e.kind == EventKind::mouse_down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      s.button.windowID = SDL_GetWindowID(w.native());
      s.button.button = SDL_BUTTON_LEFT;
      s.button.x = static_cast<int>(at.x);
      s.button.y = static_cast<int>(at.y);
      SDL_PushEvent(&s);
    }
  };
  click(*b, fb.button_at);
  Window* both[] = {a.get(), b.get()};
  for (int i = 0; i < 10 && wait_for_windows(both, 0ms); ++i) {
    if (a->needs_frame()) a->frame(std::ref(fa));
    if (b->needs_frame()) b->frame(std::ref(fb));
  }
  EXPECT_EQ(fa.clicks, 0);
  EXPECT_EQ(fb.clicks, 1);
  // Idle windows: the shared wait times out.
  EXPECT_FALSE(wait_for_windows(both, 50ms));

  a->widget_store().get<int>(ImGuiID{42}) = 4;
  EXPECT_EQ(b->widget_store().find<int>(ImGuiID{42}), nullptr);
}

TEST(Window, PainterShapesLandWhereAsked) {
  auto w = open_window(200, 200);
  ASSERT_TRUE(w);
  Status bad_index, odd_count;
  auto build = [&](Window&) {
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    // Square top left corner, round bottom right.
    fill_rounded_rect(dl, ImVec2(10, 10), ImVec2(90, 90), {0, 0, 30, 0}, IM_COL32(255, 0, 0, 255));
    const MeshVertex v[] = {{ImVec2(110, 110), IM_COL32(0, 0, 255, 255)},
                            {ImVec2(190, 110), IM_COL32(0, 0, 255, 255)},
                            {ImVec2(110, 190), IM_COL32(0, 0, 255, 255)}};
    const std::uint16_t tri[] = {0, 1, 2};
    (void)draw_mesh(dl, v, tri);
    const std::uint16_t past[] = {0, 1, 3};
    bad_index = draw_mesh(dl, v, past);
    const std::uint16_t two[] = {0, 1};
    odd_count = draw_mesh(dl, v, two);
    dashed_line(dl, ImVec2(10, 150), ImVec2(90, 150), 10, 10, IM_COL32(0, 160, 0, 255), 2);
  };
  w->frame(build);
  EXPECT_FALSE(bad_index.has_value());
  EXPECT_FALSE(odd_count.has_value());
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot.has_value());
  auto px = [&](int x, int y) { return &shot->rgba[static_cast<std::size_t>((y * shot->width + x) * 4)]; };
  struct Case {
    const char* where;
    int x, y;
    int r, g, b;
  };
  const Case cases[] = {
      {"square corner is filled", 11, 11, 255, 0, 0},
      {"round corner is cut", 88, 88, 240, 240, 240},
      {"mesh inside", 120, 120, 0, 0, 255},
      {"mesh outside its edge", 180, 180, 240, 240, 240},
      {"dash", 15, 150, 0, 160, 0},
      {"gap", 25, 150, 240, 240, 240},
  };
  for (const auto& c : cases) {
    const auto* p = px(c.x, c.y);
    EXPECT_NEAR(p[0], c.r, 2) << c.where;
    EXPECT_NEAR(p[1], c.g, 2) << c.where;
    EXPECT_NEAR(p[2], c.b, 2) << c.where;
  }
}

// A caret's line blinks between frames: no frame is built, and the pixels
// drawn again around it are those a whole frame draws there, with a clip
// edge through the line and a translucent square over it.
TEST(Window, ABlinkingLineTurnsWithoutAFrameAndRedrawsItsBoxAsAFrameDoes) {
  auto w = open_window(200, 200);
  ASSERT_TRUE(w);
  auto build = [](Window& win) {
    ImDrawList* back = ImGui::GetBackgroundDrawList();
    back->AddRectFilled(ImVec2(20, 20), ImVec2(180, 180), IM_COL32(255, 255, 255, 255));
    back->PushClipRect(ImVec2(0, 0), ImVec2(100.5f, 200));
    win.add_blinking_line(back, ImVec2(100, 40), ImVec2(100, 80), IM_COL32(0, 0, 0, 255), 2);
    back->PopClipRect();
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(95, 60), ImVec2(120, 100), IM_COL32(255, 0, 0, 128));
  };
  w->frame(build);
  // A new window's first frames ask for more.
  for (int i = 0; i < 10 && w->needs_frame(); ++i) w->frame(build);
  ASSERT_FALSE(w->needs_frame());
  const bool shown = w->blinking_line_shown();
  const auto frames = w->frame_count();
  const auto blinks_before = w->blink_count();
  for (int i = 0; i < 30 && w->blink_count() == blinks_before; ++i) EXPECT_FALSE(w->wait_and_frame(build, 100ms));
  ASSERT_EQ(w->blink_count(), blinks_before + 1);
  EXPECT_NE(w->blinking_line_shown(), shown);
  EXPECT_EQ(w->frame_count(), frames);

  // The back buffer holds the box the blink drew; the screenshot draws the
  // whole frame again as it now is. (Read back through OpenGL; what a
  // Vulkan window shows is not read back here.)
  if (w->graphics_adapter().backend != "gl") return;
  const int x0 = 97, y0 = 42, width = 7, height = 36;
  std::vector<std::uint8_t> box(static_cast<std::size_t>(width * height * 4));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x0, 200 - y0 - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE, box.data());
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot.has_value());
  int dark = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* a = &box[static_cast<std::size_t>(((height - 1 - y) * width + x) * 4)];
      const std::uint8_t* b = &shot->rgba[static_cast<std::size_t>(((y0 + y) * shot->width + x0 + x) * 4)];
      for (int c = 0; c < 3; ++c) ASSERT_EQ(a[c], b[c]) << "at " << x0 + x << ", " << y0 + y;
      dark += b[1] < 100;
    }
  // The line shows after the blink when it was hidden before, and not when
  // it was shown.
  EXPECT_EQ(dark > 0, !shown);

  // A frame that gives no line ends the blinking.
  w->frame([](Window&) {});
  const auto blinks = w->blink_count();
  std::this_thread::sleep_for(700ms);
  EXPECT_FALSE(w->blink());
  EXPECT_EQ(w->blink_count(), blinks);
}

TEST(Window, AFullGlyphAtlasAsksForAnotherFrame) {
  auto w = open_window(600, 400);
  ASSERT_TRUE(w);
  // Enough large distinct glyphs to overflow the atlas in one frame.
  std::u32string many;
  for (char32_t c = 0x4E00; c < 0x4E00 + 160; ++c) many += c;
  std::string text = encode_utf8(many);
  Status drawn;
  auto build = [&](Window& win) {
    drawn = draw_text(win, ImGui::GetBackgroundDrawList(), win.fonts().layout(LayoutJob{text, "ui", 96}).value(),
                      ImVec2(0, 0), IM_COL32(0, 0, 0, 255), 96);
  };
  auto before = w->atlas().generation();
  w->frame(build);
  EXPECT_FALSE(drawn.has_value());
  EXPECT_GT(w->atlas().generation(), before);
  EXPECT_TRUE(w->needs_frame());
  // The atlas grew: the next frame shows it all.
  w->frame(build);
  EXPECT_TRUE(drawn.has_value()) << drawn.error().message;
}

TEST(Window, ShapedButtonsShowTheirCaptionAndTakeClicks) {
  auto w = open_window();
  ASSERT_TRUE(w);
  int clicks = 0;
  ImVec2 min, max;
  Status label;
  auto build = [&](Window& win) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Shaped", nullptr, ImGuiWindowFlags_NoTitleBar);
    label = shaped_text(win, LayoutJob{"עברית 中文", "ui", 18}, IM_COL32(255, 255, 255, 255));
    if (shaped_button(win, "##save", LayoutJob{"احفظ", "ui", 18})) ++clicks;
    min = ImGui::GetItemRectMin();
    max = ImGui::GetItemRectMax();
    ImGui::End();
  };
  w->frame(build);
  ASSERT_TRUE(label.has_value()) << label.error().message;
  EXPECT_GT(max.x - min.x, 20);
  ImVec2 c((min.x + max.x) / 2, (min.y + max.y) / 2);
  w->inject({mouse_press(c.x, c.y), mouse_release(c.x, c.y)});
  for (int i = 0; i < 10 && w->wait_and_frame(build, 0ms); ++i) {
  }
  EXPECT_EQ(clicks, 1);
  // The caption was drawn: ink inside the button.
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot.has_value());
  int bright = 0;
  for (int y = static_cast<int>(min.y); y < static_cast<int>(max.y); ++y)
    for (int x = static_cast<int>(min.x); x < static_cast<int>(max.x); ++x)
      bright += shot->rgba[static_cast<std::size_t>((y * shot->width + x) * 4)] > 200;
  EXPECT_GT(bright, 10);
}

TEST(Window, TextOnTheFirstFrameIsGlyphsNotBoxes) {
  auto w = open_window(200, 120);
  ASSERT_TRUE(w);
  TextLayout layout;
  w->frame([&](Window& win) {
    layout = win.fonts().layout(LayoutJob{"O", "ui", 80}).value();
    ASSERT_TRUE(draw_text(win, ImGui::GetBackgroundDrawList(), layout, ImVec2(20, 10), IM_COL32(0, 0, 0, 255), 80)
                    .has_value());
  });
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot.has_value());
  // Inside the glyph's own box the ring of the "O" is dark, its middle is
  // not (a box drawn without the atlas would be dark all over).
  const auto& g = layout.lines.at(0).glyphs.at(0);
  auto bm = w->fonts().rasterize(g.face, 80, g.glyph);
  ASSERT_TRUE(bm.has_value());
  int x0 = 20 + static_cast<int>(std::round(g.x)) + bm->left;
  int y0 = 10 + static_cast<int>(std::round(layout.lines[0].baseline)) - bm->top;
  int dark = 0, total = 0;
  for (int y = y0; y < y0 + bm->height; ++y)
    for (int x = x0; x < x0 + bm->width; ++x, ++total)
      dark += shot->rgba[static_cast<std::size_t>((y * shot->width + x) * 4)] < 100;
  EXPECT_GT(dark, total / 10);
  EXPECT_LT(dark, total * 3 / 4);
}

TEST(Window, PlatformEventsBecomeTheFramesEvents) {
  auto w = open_window();
  ASSERT_TRUE(w);
  w->frame([](Window&) {});
  Uint32 id = SDL_GetWindowID(w->native());
  struct Case {
    const char* name;
    SDL_Event sdl;
    Event want;
  };
  auto make = [&](Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
  };
  std::vector<Case> cases;
  auto wheel = [&] {
    SDL_Event e = make(SDL_MOUSEWHEEL);
    e.wheel.windowID = id;
    e.wheel.preciseY = -2;
    return e;
  };
  cases.push_back({"wheel", wheel(), Event{EventKind::wheel, 0, -2}});
  {
    SDL_Event e = make(SDL_KEYDOWN);
    e.key.windowID = id;
    e.key.keysym.scancode = SDL_SCANCODE_S;
    e.key.keysym.mod = KMOD_LCTRL | KMOD_LSHIFT;
    cases.push_back({"key with modifiers", e, key_press(SDL_SCANCODE_S, kModCtrl | kModShift)});
  }
  // The modifiers a step is taken with are those of the keys read before
  // it, whatever SDL has read from the display since (these events never
  // passed through its keyboard state).
  {
    Event want{EventKind::wheel, 0, -2};
    want.mods = kModCtrl | kModShift;
    cases.push_back({"wheel with the key's modifiers still held", wheel(), want});
  }
  {
    SDL_Event e = make(SDL_KEYUP);
    e.key.windowID = id;
    e.key.keysym.scancode = SDL_SCANCODE_LCTRL;
    e.key.keysym.mod = KMOD_LSHIFT;
    cases.push_back({"Ctrl released", e, key_release(SDL_SCANCODE_LCTRL, kModShift)});
  }
  {
    Event want{EventKind::wheel, 0, -2};
    want.mods = kModShift;
    cases.push_back({"wheel with Shift alone", wheel(), want});
  }
  {
    SDL_Event e = make(SDL_TEXTEDITING);
    e.edit.windowID = id;
    std::strcpy(e.edit.text, "か");
    cases.push_back({"input method", e, Event{EventKind::ime_preedit, 0, 0, MouseButton::left, 0, 0, "か"}});
  }
  {
    SDL_Event e = make(SDL_DROPFILE);
    e.drop.windowID = id;
    e.drop.file = SDL_strdup("/tmp/photo.jpg");
    cases.push_back({"dropped file", e, Event{EventKind::drop_file, 0, 0, MouseButton::left, 0, 0, "/tmp/photo.jpg"}});
  }
  {
    SDL_Event e = make(SDL_WINDOWEVENT);
    e.window.windowID = id;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    cases.push_back({"close", e, Event{EventKind::close}});
  }
  for (auto& c : cases) {
    SDL_PushEvent(&c.sdl);
    w->frame([](Window&) {});
    ASSERT_EQ(w->frame_events().size(), 1u) << c.name;
    EXPECT_EQ(w->frame_events()[0], c.want) << c.name;
  }
  EXPECT_TRUE(w->close_requested());
}

TEST(Window, AFocusLockKeepsTabInTheFocusedField) {
  auto w = open_window();
  ASSERT_TRUE(w);
  char first[32] = "", second[32] = "";
  bool first_active = false, second_active = false;
  ImVec2 first_at;
  auto build = [&](Window&) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("Fields", nullptr, ImGuiWindowFlags_NoTitleBar);
    ImGui::InputText("First", first, sizeof first);
    first_active = ImGui::IsItemActive();
    first_at = item_centre();
    ImGui::InputText("Second", second, sizeof second);
    second_active = ImGui::IsItemActive();
    ImGui::End();
  };
  auto run = [&] {
    for (int i = 0; i < 10 && w->wait_and_frame(build, 0ms); ++i) {
    }
  };
  struct Case {
    bool locked;
    bool first_keeps_focus;
  };
  for (Case c : {Case{true, true}, Case{false, false}}) {
    w->set_focus_lock(c.locked);
    w->frame(build);
    w->inject({mouse_press(first_at.x, first_at.y), mouse_release(first_at.x, first_at.y)});
    run();
    ASSERT_TRUE(first_active) << c.locked;
    w->inject({key_press(SDL_SCANCODE_TAB), key_release(SDL_SCANCODE_TAB)});
    run();
    EXPECT_EQ(first_active, c.first_keeps_focus) << c.locked;
    EXPECT_EQ(second_active, !c.first_keeps_focus) << c.locked;
    w->inject({mouse_press(290, 190), mouse_release(290, 190)});
    run();
  }
}

// The widgets' cursor, unless the frame names one (the canvas's tools do);
// each frame starts without one.
TEST(Window, CursorFollowsTheWidgetsUnlessTheFrameNamesOne) {
  auto w = open_window();
  ASSERT_TRUE(w);
  w->frame([](Window&) { ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput); });
  EXPECT_EQ(w->current_cursor(), Cursor::text);
  w->frame([](Window& win) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
    win.set_frame_cursor(Cursor::busy);
  });
  EXPECT_EQ(w->current_cursor(), Cursor::busy);
  w->frame([](Window&) { ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput); });
  EXPECT_EQ(w->current_cursor(), Cursor::text);
}

TEST(Window, OptionsSetTheSmallestSizeAndAClosedWindowCanBeKeptOpen) {
  WindowOptions options{"options", 640, 480, false};
  options.min_width = 300;
  options.min_height = 200;
  options.icon = Image{2, 2, std::vector<std::uint8_t>(16, 200)};
  auto opened = Window::open(options);
  ASSERT_TRUE(opened) << opened.error().message;
  Window& w = **opened;
  int min_w = 0, min_h = 0;
  SDL_GetWindowMinimumSize(w.native(), &min_w, &min_h);
  EXPECT_EQ(min_w, 300);
  EXPECT_EQ(min_h, 200);
  EXPECT_TRUE(w.graphics_adapter().backend == "gl" || w.graphics_adapter().backend == "vulkan");
  EXPECT_FALSE(w.graphics_adapter().name.empty());

  // A close asked for is seen on the next frame; the program may keep the
  // window open.
  auto nothing = [](Window&) {};
  w.request_close();
  EXPECT_FALSE(w.close_requested());
  w.frame(nothing);
  EXPECT_TRUE(w.close_requested());
  w.cancel_close();
  EXPECT_FALSE(w.close_requested());

  // A screenshot asked for inside a frame is taken once that frame is drawn.
  w.frame([](Window& win) {
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(10, 10), IM_COL32(0, 0, 255, 255));
    win.request_screenshot("shot");
  });
  ASSERT_TRUE(w.tagged_screenshots().contains("shot"));
  const Image& shot = w.tagged_screenshots()["shot"];
  EXPECT_EQ(shot.width, 640);
  EXPECT_EQ(shot.rgba[2], 255);  // blue in the corner
}

}  // namespace
}  // namespace qw::uikit
