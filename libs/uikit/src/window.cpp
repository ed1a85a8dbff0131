#include "qw/uikit/window.hpp"
#include "qw/uikit/shadows.hpp"
#include "qw/uikit/window_outlines.hpp"

#include "qw/base/ascii.hpp"
#include "qw/base/cores.hpp"
#include "qw/uikit/headless.hpp"
#include "qw/uikit/access_bridge.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_glyphs.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window_place.hpp"
#include "qw/uikit/keys.hpp"
#include "hidden_fills.hpp"
#include "renderer.hpp"
#include "x11_name.hpp"

#include <SDL.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <imgui_freetype.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"

namespace qw::uikit {

namespace {

constexpr int kAtlasSize = 1024;

// A glyph atlas the driver refused leaves text undrawn: the reason goes to
// the log.
void log_texture_failure(const Status& status) {
  if (!status) log::error("quirewright::interface", "{}", status.error().message);
}

// A blinking line changes 1.6 times a second: 0.625 s on, 0.625 s off.
constexpr double kBlinksPerSecond = 1.6;

// The time from `seconds` on the interface clock to the line's next turn,
// with a millisecond more so that the wake-up lands past the turn.
std::chrono::microseconds until_next_blink(double seconds) {
  const double t = seconds * kBlinksPerSecond;
  return std::chrono::microseconds(static_cast<std::int64_t>((std::floor(t) + 1 - t) / kBlinksPerSecond * 1e6) + 1000);
}

// The display's pictures a second where it does not say (a virtual one).
constexpr int kUsualRefreshRate = 60;

// Whether a frame for this event may wait for the display's next picture:
// the wheel, the pointer's moves and a pinch come many times a picture and
// are seen together; a key, a button, typed text and the rest are shown at
// once.
bool waits_for_picture(const Event& e) {
  return e.kind == EventKind::wheel || e.kind == EventKind::mouse_move || e.kind == EventKind::pinch;
}

bool any_shown_at_once(const std::vector<Event>& events) {
  return std::any_of(events.begin(), events.end(), [](const Event& e) { return !waits_for_picture(e); });
}

std::uint32_t wake_event_type() {
  static const std::uint32_t type = SDL_RegisterEvents(1);
  return type;
}

// Whether the widgets need a frame after this frame's input to show what
// it did. A key that types a character (a letter, a digit, punctuation),
// let go with the modifiers it was held with, changes nothing: the
// widgets act on presses and typed text, and the canvas holds only Space
// (for the hand) by its release. So typing asks for one frame after a
// key, not one more after its release too.
bool input_needs_settling(const std::vector<Event>& events, const ImGuiIO& io) {
  const auto mods = static_cast<std::uint16_t>((io.KeyShift ? kModShift : 0) | (io.KeyCtrl ? kModCtrl : 0) |
                                               (io.KeyAlt ? kModAlt : 0) | (io.KeySuper ? kModSuper : 0));
  for (const Event& e : events) {
    const bool types = (e.key >= kKeyA && e.key <= kKey0) || (e.key >= kKeyMinus && e.key <= kKeySlash);
    if (e.kind != EventKind::key_up || !types || e.mods != mods) return true;
  }
  return false;
}

std::uint16_t mods_of(std::uint16_t sdl) {
  std::uint16_t m = 0;
  if (sdl & KMOD_SHIFT) m |= kModShift;
  if (sdl & KMOD_CTRL) m |= kModCtrl;
  if (sdl & KMOD_ALT) m |= kModAlt;
  if (sdl & KMOD_GUI) m |= kModSuper;
  return m;
}

MouseButton button_of(std::uint8_t sdl) {
  return sdl == SDL_BUTTON_RIGHT ? MouseButton::right : sdl == SDL_BUTTON_MIDDLE ? MouseButton::middle
                                                                                 : MouseButton::left;
}

SDL_SystemCursor sdl_cursor_of(Cursor c) {
  switch (c) {
    case Cursor::arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case Cursor::text: return SDL_SYSTEM_CURSOR_IBEAM;
    case Cursor::move: return SDL_SYSTEM_CURSOR_SIZEALL;
    case Cursor::resize_ns: return SDL_SYSTEM_CURSOR_SIZENS;
    case Cursor::resize_ew: return SDL_SYSTEM_CURSOR_SIZEWE;
    case Cursor::resize_nesw: return SDL_SYSTEM_CURSOR_SIZENESW;
    case Cursor::resize_nwse: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case Cursor::hand: return SDL_SYSTEM_CURSOR_HAND;
    case Cursor::busy: return SDL_SYSTEM_CURSOR_WAIT;
    case Cursor::not_allowed: return SDL_SYSTEM_CURSOR_NO;
    case Cursor::crosshair: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    // The shapes SDL2 lacks, as the nearest it has.
    case Cursor::alias: return SDL_SYSTEM_CURSOR_ARROW;
    case Cursor::column_resize: return SDL_SYSTEM_CURSOR_SIZEWE;
    case Cursor::grab: return SDL_SYSTEM_CURSOR_HAND;
    case Cursor::grabbing: return SDL_SYSTEM_CURSOR_SIZEALL;
    case Cursor::zoom_in: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case Cursor::zoom_out: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case Cursor::copy: return SDL_SYSTEM_CURSOR_ARROW;
    case Cursor::no_drop: return SDL_SYSTEM_CURSOR_NO;
  }
  return SDL_SYSTEM_CURSOR_ARROW;
}

Cursor cursor_of(ImGuiMouseCursor c) {
  switch (c) {
    case ImGuiMouseCursor_TextInput: return Cursor::text;
    case ImGuiMouseCursor_ResizeAll: return Cursor::move;
    case ImGuiMouseCursor_ResizeNS: return Cursor::resize_ns;
    case ImGuiMouseCursor_ResizeEW: return Cursor::resize_ew;
    case ImGuiMouseCursor_ResizeNESW: return Cursor::resize_nesw;
    case ImGuiMouseCursor_ResizeNWSE: return Cursor::resize_nwse;
    case ImGuiMouseCursor_Hand: return Cursor::hand;
    case ImGuiMouseCursor_NotAllowed: return Cursor::not_allowed;
    default: return Cursor::arrow;
  }
}

// The open windows by SDL id, so an event taken from the shared queue
// reaches the window it is for. Windows live on the thread that runs SDL.
std::map<Uint32, Window*>& open_windows() {
  static std::map<Uint32, Window*> windows;
  return windows;
}

// The modifier keys held as of the last key event taken from the queue,
// none before the first. A click or a wheel step takes its modifiers from
// here: SDL's own state (SDL_GetModState) is the state after every event
// it has read from the display so far, so Ctrl pressed, a wheel step and
// Ctrl released, read together, made a step without Ctrl. One keyboard
// serves all windows.
std::optional<std::uint16_t>& queued_mods() {
  static std::optional<std::uint16_t> mods;
  return mods;
}

std::uint16_t mods_at_event() { return queued_mods().value_or(static_cast<std::uint16_t>(SDL_GetModState())); }

Uint32 window_id_of(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_DROPFILE: return e.drop.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: return e.tfinger.windowID;
    default: return 0;
  }
}

}  // namespace

namespace {

// The toolkit context with the settings every window shares.
ImGuiContext* make_toolkit_context(Window* owner, const char* (*get)(void*), void (*set)(void*, const char*)) {
  ImGuiContext* context = ImGui::CreateContext();
  ImGui::SetCurrentContext(context);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  // A click on a number field changed by dragging, without a drag, opens
  // it for typing: the keys typed next are the field's, not the canvas's.
  io.ConfigDragClickToInputText = true;
  io.BackendPlatformName = "qw_uikit";
  io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
  io.ClipboardUserData = owner;
  // The widget calls record where they were drawn in the window's store.
  io.UserData = &owner->widget_store();
  io.SetClipboardTextFn = set;
  io.GetClipboardTextFn = get;
  const std::pair<ImGuiKey, SDL_Scancode> keys[] = {
      {ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
      {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
      {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
      {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
      {ImGuiKey_End, SDL_SCANCODE_END},          {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
      {ImGuiKey_Delete, SDL_SCANCODE_DELETE},    {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
      {ImGuiKey_Space, SDL_SCANCODE_SPACE},      {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
      {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},    {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
      {ImGuiKey_A, SDL_SCANCODE_A},              {ImGuiKey_C, SDL_SCANCODE_C},
      {ImGuiKey_V, SDL_SCANCODE_V},              {ImGuiKey_X, SDL_SCANCODE_X},
      {ImGuiKey_Y, SDL_SCANCODE_Y},              {ImGuiKey_Z, SDL_SCANCODE_Z},
  };
  for (auto [k, sc] : keys) io.KeyMap[k] = sc;
  return context;
}

}  // namespace

namespace {

// The back ends a window tries, in order: the one the windows already
// open draw with first, so that a program's windows agree.
std::vector<GraphicsBackend> backends_to_try(std::optional<GraphicsBackend> open_windows_backend) {
  std::vector<GraphicsBackend> list = window_backends();
  if (open_windows_backend) {
    std::erase(list, *open_windows_backend);
    list.insert(list.begin(), *open_windows_backend);
  }
  return list;
}

std::string_view display_name(GraphicsBackend b) { return b == GraphicsBackend::vulkan ? "Vulkan" : "OpenGL"; }

struct DrawnWindow {
  SDL_Window* window = nullptr;
  std::unique_ptr<Renderer> renderer;
};

// The usable area of a display (the screen less the desktop's bars), or
// none where SDL cannot tell it.
std::optional<ScreenBox> usable_area(int display) {
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display, &r) != 0 || r.w <= 0 || r.h <= 0) return std::nullopt;
  return ScreenBox{r.x, r.y, r.w, r.h};
}

// The pixels of the largest display, 0 when none is known.
long long largest_screen_pixels() {
  long long largest = 0;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
    if (SDL_Rect r; SDL_GetDisplayBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
      largest = std::max(largest, static_cast<long long>(r.w) * r.h);
  return largest;
}

// Where a window opens: in the middle of the first display's usable area,
// at the size asked for where the area leaves room for it and its frame
// (a 1440 by 900 window on a 1280 by 800 screen stood off its edges, the
// menus above the screen's top).
ScreenBox opening_box(const WindowOptions& options) {
  if (std::optional<ScreenBox> usable = usable_area(0))
    return centred_inside(options.width, options.height, *usable, kAssumedFrame);
  return {static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED), options.width,
          options.height};
}

// Moves `window` in and shrinks it where it or its frame stands out of its
// display's usable area; `wanted` is the inside asked for (its present
// size and place when none).
void keep_inside_display(SDL_Window* window, std::optional<std::tuple<int, int>> wanted = std::nullopt) {
  if (!window) return;
  ScreenBox now;
  SDL_GetWindowPosition(window, &now.x, &now.y);
  SDL_GetWindowSize(window, &now.width, &now.height);
  ScreenBox asked = now;
  if (wanted) std::tie(asked.width, asked.height) = *wanted;
  const std::optional<ScreenBox> usable = usable_area(std::max(SDL_GetWindowDisplayIndex(window), 0));
  FrameEdges frame = kAssumedFrame;
  if (int top = 0, left = 0, bottom = 0, right = 0; SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0)
    frame = {top, left, bottom, right};
  const ScreenBox kept = usable ? keep_inside(asked, *usable, frame) : asked;
  if (kept.width != now.width || kept.height != now.height) SDL_SetWindowSize(window, kept.width, kept.height);
  if (kept.x != now.x || kept.y != now.y) SDL_SetWindowPosition(window, kept.x, kept.y);
}

// The native window with the first back end of the list that starts, or
// why none did.
Res<DrawnWindow> open_drawn(const WindowOptions& options, std::optional<GraphicsBackend> others) {
  const std::vector<GraphicsBackend> backends = backends_to_try(others);
  std::string why;
  for (std::size_t i = 0; i < backends.size(); ++i) {
    const GraphicsBackend backend = backends[i];
    Uint32 flags = window_flags_for(backend) | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
    const ScreenBox box = opening_box(options);
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), box.x, box.y, box.width, box.height, flags);
    if (!window) {
      why = fmt::format("The window cannot be opened: {}", SDL_GetError());
    } else {
      auto made = make_renderer(backend, window);
      if (made) return DrawnWindow{window, std::move(*made)};
      why = made.error().message;
      SDL_DestroyWindow(window);
    }
    // What draws next, or nothing: the window does not open.
    if (i + 1 < backends.size())
      log::warn("quirewright::gpu", "graphics: {} cannot start ({}); trying {}", display_name(backend), why,
                display_name(backends[i + 1]));
    else if (backends.size() > 1)
      log::error("quirewright::gpu", "graphics: {} cannot start ({}) either", display_name(backend), why);
  }
  return error(std::move(why));
}

}  // namespace

Res<std::unique_ptr<Window>> Window::open_offscreen(int width, int height) {
  WindowOptions options;
  options.width = width;
  options.height = height;
  options.offscreen = true;
  return open(options);
}

Res<std::unique_ptr<Window>> Window::open(const WindowOptions& options) {
  if (options.offscreen) {
    std::unique_ptr<Window> w(new Window());
    w->offscreen_ = true;
    w->title_ = options.title;
    w->offscreen_width_ = std::max(options.width, 1);
    w->offscreen_height_ = std::max(options.height, 1);
    w->textures_.keep_in_memory();
    Window* self = w.get();
    w->renderer_ = make_memory_renderer([self](ImTextureID id) { return self->textures_.pixels(id); });
    w->imgui_ = make_toolkit_context(w.get(), &Window::clipboard_get, &Window::clipboard_set);
    w->upload_font_texture();
    auto fonts = FontLibrary::create();
    if (!fonts) return std::unexpected(fonts.error());
    w->fonts_ = std::move(*fonts);
    if (auto s = add_default_ui_family(*w->fonts_); !s) return std::unexpected(s.error());
    w->atlas_ = GlyphAtlas(kAtlasSize, kAtlasSize);
    w->sync_atlas();
    w->last_frame_ = std::chrono::steady_clock::now();
    return w;
  }
  if (options.force_x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  // The click that brings the window to the front acts as well: SDL drops a
  // press that comes right after the window gained focus, so a menu title
  // clicked from another window was only highlighted.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!options.app_id.empty()) {
    // SDL reads the class from these variables when the display opens.
    ::setenv("SDL_VIDEO_X11_WMCLASS", options.app_id.c_str(), 1);
    ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.app_id.c_str(), 1);
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0)
    return error(fmt::format("The display cannot be opened: {}", SDL_GetError()));
  // Mesa's software rasterisers start a thread for each processor of the
  // machine unless told, and wake them all for every frame: a typed
  // letter's band woke fifteen, whose waking cost more than its pixels.
  // They get as many as the largest screen keeps busy, of the processors
  // the process may run on (read when the window's back end starts, after
  // this; a variable the user set is kept).
  ::setenv("LP_NUM_THREADS", std::to_string(software_raster_threads(usable_cores(), largest_screen_pixels())).c_str(),
           0);
  // A display opened afresh starts with its keyboard's own state.
  if (open_windows().empty()) queued_mods().reset();
  std::unique_ptr<Window> w(new Window());
  w->title_ = options.title;
  w->imgui_ = make_toolkit_context(w.get(), &Window::clipboard_get, &Window::clipboard_set);
  std::optional<GraphicsBackend> others;
  if (!open_windows().empty()) others = open_windows().begin()->second->renderer_->backend();
  auto drawn = open_drawn(options, others);
  if (!drawn) return std::unexpected(drawn.error());
  w->window_ = drawn->window;
  w->renderer_ = std::move(drawn->renderer);
  make_renderer_current(w->renderer_.get());
  write_x11_name(w->window_, w->title_);
  if (options.min_width > 0 || options.min_height > 0) {
    // A screen smaller than the smallest size still holds the window.
    const ScreenBox box = opening_box(options);
    SDL_SetWindowMinimumSize(w->window_, std::clamp(options.min_width, 1, std::max(box.width, 1)),
                             std::clamp(options.min_height, 1, std::max(box.height, 1)));
  }
  if (options.icon) {
    const Image& icon = *options.icon;
    if (icon.width > 0 && icon.height > 0 &&
        icon.rgba.size() == static_cast<std::size_t>(icon.width) * static_cast<std::size_t>(icon.height) * 4) {
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<std::uint8_t*>(icon.rgba.data()), icon.width, icon.height, 32, icon.width * 4,
          SDL_PIXELFORMAT_RGBA32);
      if (surface) {
        SDL_SetWindowIcon(w->window_, surface);
        SDL_FreeSurface(surface);
      }
    }
  }
  w->wake_event_ = wake_event_type();
  w->upload_font_texture();

  for (int c = 0; c <= static_cast<int>(Cursor::no_drop); ++c)
    w->sdl_cursors_.push_back(SDL_CreateSystemCursor(sdl_cursor_of(static_cast<Cursor>(c))));

  auto fonts = FontLibrary::create();
  if (!fonts) return std::unexpected(fonts.error());
  w->fonts_ = std::move(*fonts);
  if (auto s = add_default_ui_family(*w->fonts_); !s) return std::unexpected(s.error());
  w->atlas_ = GlyphAtlas(kAtlasSize, kAtlasSize);
  // The atlas texture exists before the first frame draws text with it.
  w->sync_atlas();
  w->last_frame_ = std::chrono::steady_clock::now();
  w->read_frame_interval();
  open_windows()[SDL_GetWindowID(w->window_)] = w.get();
  return w;
}

void Window::read_frame_interval() {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  const int rate = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
                       ? mode.refresh_rate
                       : kUsualRefreshRate;
  frame_interval_ = std::chrono::microseconds(1000000 / rate);
}

void Window::pace_frame(std::vector<Event>& incoming) {
  if (offscreen_ || frame_interval_.count() <= 0) return;
  // A display that waits for its next picture to swap holds frames so by
  // itself; one that does not (a virtual display, a swap that never waits)
  // would draw the wheel's every click in a frame of its own, none of which
  // is seen longer than a picture.
  const auto due = paced_from_ + frame_interval_;
  for (;;) {
    if (any_shown_at_once(incoming) || any_shown_at_once(pending_)) return;
    {
      std::lock_guard lock(inject_mutex_);
      if (any_shown_at_once(injected_)) return;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, static_cast<int>(left.count())) != 0) dispatch(e, incoming);
  }
}

Window::~Window() {
  if (repaint_link_) {
    std::lock_guard lock(repaint_link_->mutex);
    repaint_link_->window = nullptr;
  }
  if (window_) open_windows().erase(SDL_GetWindowID(window_));
  std::unique_ptr<Renderer> renderer = std::move(renderer_);
  Renderer* was_current = current_renderer();
  const bool was_this = was_current == renderer.get();
  if (renderer) make_renderer_current(renderer.get());
  textures_.clear();
  if (imgui_) {
    // Another window's context stays the current one (a side window closed
    // between the main window's frames). The renderer goes while its
    // context is current: the toolkit's back end keeps its state there.
    ImGuiContext* current = ImGui::GetCurrentContext();
    ImGui::SetCurrentContext(imgui_);
    renderer.reset();
    ImGui::DestroyContext(imgui_);
    if (current != imgui_) ImGui::SetCurrentContext(current);
  }
  renderer.reset();
  make_renderer_current(was_this ? nullptr : was_current);
  if (offscreen_) return;
  for (void* c : sdl_cursors_) SDL_FreeCursor(static_cast<SDL_Cursor*>(c));
  if (image_cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(image_cursor_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_TIMER);
}

void Window::request_repaint() {
  repaint_ = true;
  if (offscreen_) return;
  SDL_Event e{};
  e.type = wake_event_;
  SDL_PushEvent(&e);
}

std::function<void()> Window::repaint_handle() {
  if (!repaint_link_) {
    repaint_link_ = std::make_shared<RepaintLink>();
    repaint_link_->window = this;
  }
  return [link = repaint_link_] {
    std::lock_guard lock(link->mutex);
    if (link->window) link->window->request_repaint();
  };
}

void Window::request_repaint_after(std::chrono::milliseconds delay) {
  {
    // The loop shortens its wait to the earliest deadline; no timer thread.
    std::lock_guard lock(inject_mutex_);
    auto when = std::chrono::steady_clock::now() + delay;
    if (!repaint_deadline_ || when < *repaint_deadline_) repaint_deadline_ = when;
  }
  if (offscreen_) return;
  SDL_Event e{};
  e.type = wake_event_;
  SDL_PushEvent(&e);
}

std::chrono::milliseconds Window::time_to_deadline(std::chrono::milliseconds timeout) const {
  const auto now = std::chrono::steady_clock::now();
  auto until = [&](std::chrono::steady_clock::time_point when) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(when - now);
    timeout = std::clamp(left, std::chrono::milliseconds(0), timeout);
  };
  if (blink_deadline_) until(*blink_deadline_);
  if (auto gesture_end = wheel_phases_.deadline()) until(*gesture_end);
  std::lock_guard lock(inject_mutex_);
  if (repaint_deadline_) until(*repaint_deadline_);
  return timeout;
}

void Window::inject(std::vector<Event> events) {
  {
    std::lock_guard lock(inject_mutex_);
    injected_.insert(injected_.end(), std::make_move_iterator(events.begin()),
                     std::make_move_iterator(events.end()));
  }
  request_repaint();
}

void Window::translate(const SDL_Event& e, std::vector<Event>& out) {
  Event ev;
  switch (e.type) {
    case SDL_MOUSEMOTION:
      out.push_back(mouse_move(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? EventKind::mouse_down : EventKind::mouse_up;
      ev.x = static_cast<float>(e.button.x);
      ev.y = static_cast<float>(e.button.y);
      ev.button = button_of(e.button.button);
      ev.mods = mods_of(mods_at_event());
      out.push_back(ev);
      break;
    case SDL_MOUSEWHEEL:
      ev.kind = EventKind::wheel;
      ev.x = e.wheel.preciseX;
      ev.y = e.wheel.preciseY;
      ev.mods = mods_of(mods_at_event());
      wheel_phases_.step(std::move(ev), std::chrono::steady_clock::now(), out);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION: {
      // Touch positions come as fractions of the window.
      int w = offscreen_width_, h = offscreen_height_;
      if (window_) SDL_GetWindowSize(window_, &w, &h);
      const float x = e.tfinger.x * static_cast<float>(w), y = e.tfinger.y * static_cast<float>(h);
      if (e.type == SDL_FINGERDOWN)
        pinch_.finger_down(e.tfinger.touchId, e.tfinger.fingerId, x, y, mods_of(mods_at_event()), out);
      else
        pinch_.finger_move(e.tfinger.touchId, e.tfinger.fingerId, x, y);
      break;
    }
    case SDL_FINGERUP:
      pinch_.finger_up(e.tfinger.touchId, e.tfinger.fingerId, mods_of(mods_at_event()), out);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ev.kind = e.type == SDL_KEYDOWN ? EventKind::key_down : EventKind::key_up;
      ev.key = e.key.keysym.scancode;
      ev.mods = mods_of(e.key.keysym.mod);
      queued_mods() = e.key.keysym.mod;
      ev.repeat = e.key.repeat != 0;
      out.push_back(ev);
      break;
    case SDL_TEXTINPUT:
      // With the modifiers of the key that typed it: a key with Ctrl held
      // may type text (Ctrl+Shift+. types ">") that its shortcut must keep
      // out of the document.
      out.push_back(typed_text(e.text.text));
      out.back().mods = mods_of(mods_at_event());
      break;
    case SDL_TEXTEDITING:
      ev.kind = EventKind::ime_preedit;
      ev.text = e.edit.text;
      out.push_back(ev);
      break;
    case SDL_DROPFILE:
      ev.kind = EventKind::drop_file;
      if (e.drop.file) {
        ev.text = e.drop.file;
        SDL_free(e.drop.file);
      }
      out.push_back(ev);
      break;
    case SDL_DROPTEXT:
      SDL_free(e.drop.file);
      break;
    case SDL_QUIT:
      out.push_back(Event{EventKind::close});
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) out.push_back(Event{EventKind::close});
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.push_back(Event{EventKind::focus_lost});
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.push_back(Event{EventKind::focus_gained});
      else {
        // Shown, the window's frame is known: the window and its frame are
        // kept on the screen.
        if (e.window.event == SDL_WINDOWEVENT_SHOWN) keep_inside_display(window_);
        // On another display, frames follow its pictures.
        if (e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) read_frame_interval();
        // Exposed, resized, moved: what the window showed may be gone.
        repaint_ = true;
        whole_next_ = true;
      }
      break;
    default:
      break;  // the wake event and others only end the wait
  }
}

void Window::dispatch(const SDL_Event& e, std::vector<Event>& mine) {
  Uint32 id = window_id_of(e);
  // The platform's quit (the last window closed, a signal) ends the
  // program: it is the main window's, whichever window took it. SDL's ids
  // grow, so the oldest window open has the smallest.
  if (e.type == SDL_QUIT && !open_windows().empty()) id = open_windows().begin()->first;
  auto it = id ? open_windows().find(id) : open_windows().end();
  if (it == open_windows().end() || it->second == this) {
    translate(e, mine);
    return;
  }
  Window* other = it->second;
  std::size_t before = other->routed_.size();
  other->translate(e, other->routed_);
  if (other->routed_.size() > before) other->repaint_ = true;
}

bool Window::needs_frame() const {
  if (repaint_ || !pending_.empty() || !routed_.empty() || pinch_.has_moves()) return true;
  if (auto gesture_end = wheel_phases_.deadline(); gesture_end && *gesture_end <= std::chrono::steady_clock::now())
    return true;
  std::lock_guard lock(inject_mutex_);
  return !injected_.empty() || (repaint_deadline_ && *repaint_deadline_ <= std::chrono::steady_clock::now());
}

ImGuiID Window::dragged_widget() const {
  ImGuiContext* saved = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiID id = ImGui::IsMouseDragging(ImGuiMouseButton_Left) ? ImGui::GetActiveID() : 0;
  ImGui::SetCurrentContext(saved);
  return id;
}

bool wait_for_windows(std::span<Window* const> windows, std::chrono::milliseconds timeout) {
  auto any = [&] { return std::any_of(windows.begin(), windows.end(), [](Window* w) { return w->needs_frame(); }); };
  if (windows.empty() || any()) return !windows.empty();
  for (Window* w : windows) timeout = w->time_to_deadline(timeout);
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, static_cast<int>(timeout.count())) == 0) return any();
  std::vector<Event> got;
  windows.front()->dispatch(e, got);
  windows.front()->routed_.insert(windows.front()->routed_.end(), got.begin(), got.end());
  return any();
}

void Window::feed_imgui(const std::vector<Event>& events) {
  ImGuiIO& io = ImGui::GetIO();
  for (const auto& e : events) {
    auto b = static_cast<std::size_t>(e.button);
    // Events come in the window's points; the toolkit works in zoomed ones.
    const ImVec2 at(e.x / zoom_, e.y / zoom_);
    switch (e.kind) {
      case EventKind::mouse_move: io.MousePos = at; break;
      case EventKind::mouse_down:
      case EventKind::mouse_up:
        io.MousePos = at;
        if (b < 3) io.MouseDown[b] = e.kind == EventKind::mouse_down;
        break;
      case EventKind::wheel:
        io.MouseWheelH += e.x;
        io.MouseWheel += e.y;
        break;
      case EventKind::key_down:
      case EventKind::key_up:
        if (focus_locked_ && (e.key == SDL_SCANCODE_TAB || e.key == SDL_SCANCODE_ESCAPE)) break;
        if (e.key >= 0 && e.key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown)))
          io.KeysDown[e.key] = e.kind == EventKind::key_down;
        io.KeyShift = e.mods & kModShift;
        io.KeyCtrl = e.mods & kModCtrl;
        io.KeyAlt = e.mods & kModAlt;
        io.KeySuper = e.mods & kModSuper;
        break;
      case EventKind::text: io.AddInputCharactersUTF8(e.text.c_str()); break;
      case EventKind::close: close_requested_ = true; break;
      case EventKind::screenshot: screenshot_tags_.push_back(e.text); break;
      case EventKind::focus_gained: focused_ = true; break;
      case EventKind::focus_lost:
        focused_ = false;
        std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
        io.KeyShift = io.KeyCtrl = io.KeyAlt = io.KeySuper = false;
        break;
      case EventKind::ime_preedit:
      case EventKind::pinch:
      case EventKind::drop_file: break;  // for the program's own hooks
    }
  }
}

bool Window::wait_and_frame(const FrameFn& build, std::chrono::milliseconds timeout) {
  if (offscreen_) {
    if (!needs_frame()) return false;
    frame(build);
    return true;
  }
  // The program's wait (wait_for_windows), for this window alone: nothing
  // to do when it ends, the blinking line's time perhaps.
  Window* self = this;
  if (!wait_for_windows(std::span<Window* const>(&self, 1), timeout)) {
    blink();
    return false;
  }
  frame(build);
  return true;
}

namespace {

// A delayed repaint whose time has come: the frame about to be drawn is it.
void drop_due_repaint(std::mutex& mutex, std::optional<std::chrono::steady_clock::time_point>& deadline) {
  std::lock_guard lock(mutex);
  if (deadline && *deadline <= std::chrono::steady_clock::now()) deadline.reset();
}

// The events other threads sent since the last frame, moved to `into`.
void take_injected(std::mutex& mutex, std::vector<Event>& injected, std::vector<Event>& into) {
  std::lock_guard lock(mutex);
  into.insert(into.end(), std::make_move_iterator(injected.begin()), std::make_move_iterator(injected.end()));
  injected.clear();
}

// The display in points at `zoom`, and its pixels a point, from the
// window's size `w` × `h` and its drawable's `dw` × `dh`.
void set_display_size(ImGuiIO& io, int w, int h, int dw, int dh, float zoom) {
  io.DisplaySize = ImVec2(static_cast<float>(w) / zoom, static_cast<float>(h) / zoom);
  if (w > 0 && h > 0)
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(dw) / static_cast<float>(w) * zoom,
                                        static_cast<float>(dh) / static_cast<float>(h) * zoom);
}

// The screenshots asked for by tag, taken of the frame just drawn.
void take_tagged_screenshots(Window& window, std::vector<std::string>& tags, std::map<std::string, Image>& tagged) {
  for (const auto& tag : tags)
    if (auto shot = window.screenshot(window.pixels_per_point())) tagged[tag] = std::move(*shot);
  tags.clear();
}

}  // namespace

namespace {

// The characters the widgets lacked this frame, and those the fonts were
// built with once already (which no face may have).
struct WantedCharacters {
  std::u32string wanted, asked;
};
constexpr WidgetStore::Id kWantedCharactersId = 0x71772d676c797068;  // "qw-glyph"

}  // namespace

void Window::frame(const FrameFn& build) {
  make_renderer_current(renderer_.get());
  ImGui::SetCurrentContext(imgui_);
  repaint_ = false;
  drop_due_repaint(inject_mutex_, repaint_deadline_);
  take_frame_input();
  size_frame();
  const auto atlas_generation = atlas_.generation();
  join_wanted_characters();
  if (pending_widget_fonts_) build_widget_fonts();
  build_frame(build);
  show_frame();
  ask_repaint_after(atlas_generation);
}

void Window::take_frame_input() {
  std::vector<Event> incoming = std::move(routed_);
  routed_.clear();
  if (!offscreen_) {
    pace_frame(incoming);
    paced_from_ = std::chrono::steady_clock::now();
    SDL_Event e;
    while (SDL_PollEvent(&e)) dispatch(e, incoming);
  }
  // A pinch steps by what its fingers did in all that was read; a
  // touchpad's scroll gesture ends with a pause.
  pinch_.take_steps(mods_of(mods_at_event()), incoming);
  wheel_phases_.end_if_paused(std::chrono::steady_clock::now(), incoming);
  take_injected(inject_mutex_, injected_, incoming);
  pipeline_.filter(incoming);
  pending_.insert(pending_.end(), incoming.begin(), incoming.end());
  if (access_) take_access_requests();
  frame_events_ = EventPipeline::take_frame(pending_);
  // Widgets settle one frame after input; what waits needs a frame too.
  if (input_needs_settling(frame_events_, ImGui::GetIO()) || !pending_.empty()) repaint_ = true;
  feed_imgui(frame_events_);
}

void Window::size_frame() {
  ImGuiIO& io = ImGui::GetIO();
  int w = offscreen_width_, h = offscreen_height_, dw = w, dh = h;
  if (!offscreen_) {
    SDL_GetWindowSize(window_, &w, &h);
    renderer_->drawable_size(dw, dh);
  }
  set_display_size(io, w, h, dw, dh, zoom_);
  auto now = std::chrono::steady_clock::now();
  io.DeltaTime = std::max(1e-4f, std::chrono::duration<float>(now - last_frame_).count());
  last_frame_ = now;
}

void Window::join_wanted_characters() {
  // The characters the widgets lacked last frame join the widget fonts.
  if (WantedCharacters* w = widget_store_.find<WantedCharacters>(kWantedCharactersId); w && !w->wanted.empty()) {
    std::u32string fresh = std::move(w->wanted);
    w->wanted.clear();
    w->asked += fresh;
    if (widget_fonts_spec_) {
      for (WidgetFont& f : *widget_fonts_spec_) f.characters += fresh;
      if (!pending_widget_fonts_) pending_widget_fonts_ = widget_fonts_spec_;
      else
        for (WidgetFont& f : *pending_widget_fonts_) f.characters += fresh;
    }
  }
}

void Window::begin_pass() {
  renderer_->begin_frame();
  ImGui::NewFrame();
  cursor_image_.reset();
  frame_cursor_.reset();
  blink_.reset();
  scrolled_.reset();
  scrolled_twice_ = false;
}

void Window::build_frame(const FrameFn& build) {
  begin_pass();
  discard_reason_.clear();
  discard_asked_ = false;
  apply_access_requests();
  // The plain texts are kept for the accessible tree while a client listens.
  keep_texts(widget_store_, plain_texts_ || (access_ && access_->wanted()));
  build(*this);
  if (discard_asked_) {
    // The toolkit's input of this frame was taken by the first pass: ending
    // the frame clears typed text and the wheel, and a new one sees buttons
    // and keys held rather than pressed. The uikit events were handled too.
    ImGui::EndFrame();
    frame_events_.clear();
    ImGui::GetIO().DeltaTime = 1e-4f;
    begin_pass();
    second_pass_ = true;
    build(*this);
    second_pass_ = false;
  }
}

void Window::show_frame() {
  if (access_) publish_access_tree();
  outline_windows(widget_store_);
  draw_window_shadows(widget_store_);
  ImGui::Render();
  clock_at_frame_ = ImGui::GetTime();
  blink_deadline_.reset();
  if (blink_) {
    set_blink_colors(blink_shown(clock_at_frame_));
    blink_deadline_ = last_frame_ + until_next_blink(clock_at_frame_);
  }
  // The input method's candidates follow the text cursor of the field
  // being edited.
  if (ImGui::GetIO().WantTextInput && GImGui->PlatformImePos.x < FLT_MAX)
    set_ime_rect(GImGui->PlatformImePos.x * zoom_, GImGui->PlatformImePos.y * zoom_, 1, ImGui::GetFontSize() * zoom_);
  sync_atlas();
  const bool shown = !offscreen_ && render();
  take_tagged_screenshots(*this, screenshot_tags_, tagged_);
  if (!offscreen_ && !shown) renderer_->present();
  apply_cursor();
  ++frames_;
}

void Window::ask_repaint_after(std::uint64_t atlas_generation) {
  // Glyphs placed before the atlas started over point at cleared space:
  // draw again, but not without end when one frame's text cannot fit.
  bool atlas_reset = atlas_.generation() != atlas_generation;
  if (atlas_reset && !atlas_reset_last_frame_) repaint_ = true;
  atlas_reset_last_frame_ = atlas_reset;
  // Characters the widgets lacked: the next frame has them.
  if (const WantedCharacters* w = widget_store_.find<WantedCharacters>(kWantedCharactersId); w && !w->wanted.empty())
    repaint_ = true;
}

bool Window::publish_accessibility(std::string name) {
  if (offscreen_ || access_) return access_ != nullptr;
  access_ = AccessBridge::start(std::move(name), repaint_handle());
  return access_ != nullptr;
}

void Window::take_access_requests() {
  access_focus_.clear();
  access_requests_.clear();
  std::vector<AccessRequest> requests = access_->take_requests();
  if (requests.empty()) return;
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  for (AccessRequest& r : requests) {
    const std::optional<WidgetRect> target = find_widget_rect(widget_store_, r.target);
    if (!target) continue;  // gone since the client saw it
    // Events are in the window's points, the records in the toolkit's.
    const float x = (target->min.x + target->max.x) / 2 * zoom_, y = (target->min.y + target->max.y) / 2 * zoom_;
    const bool field = (target->access.states & access_state::editable) || target->access.role == AccessRole::text_field ||
                       target->access.role == AccessRole::spin_field;
    if (r.action == AccessAction::press || (r.action == AccessAction::set_value && field && !target->access.range)) {
      // Pressed as a click on it, which every widget takes as a person's;
      // the pointer goes back to where it was.
      pending_.push_back(mouse_move(x, y));
      pending_.push_back(mouse_press(x, y));
      pending_.push_back(mouse_release(x, y));
      if (r.action == AccessAction::set_value) {
        // The field's text chosen whole and typed over, then committed by
        // leaving it with Tab (Return would also be a dialog's default
        // button).
        pending_.push_back(key_press(SDL_SCANCODE_A, kModCtrl));
        pending_.push_back(key_release(SDL_SCANCODE_A, kModCtrl));
        pending_.push_back(typed_text(r.text));
        pending_.push_back(key_press(SDL_SCANCODE_TAB));
        pending_.push_back(key_release(SDL_SCANCODE_TAB));
      }
      if (pointer.x > -FLT_MAX / 2 && pointer.y > -FLT_MAX / 2)
        pending_.push_back(mouse_move(pointer.x * zoom_, pointer.y * zoom_));
    } else if (r.action == AccessAction::focus) {
      if (target->item) access_focus_.push_back(target->item);
    } else if (target->item) {
      access_requests_.emplace_back(target->item, std::move(r));
    }
  }
  repaint_ = true;
}

void Window::apply_access_requests() {
  queue_access_requests(widget_store_, std::exchange(access_requests_, {}));
  for (ImGuiID item : std::exchange(access_focus_, {})) {
    // The item's window takes the keyboard focus, and the item the
    // toolkit's focus within it, shown as the keyboard shows it.
    for (const auto& [name, r] : recent_widget_rects(widget_store_)) {
      if (r.item != item) continue;
      if (ImGuiWindow* w = ImGui::FindWindowByID(r.layer)) {
        ImGui::FocusWindow(w);
        ImGui::SetFocusID(item, w);
        GImGui->NavDisableHighlight = false;
      }
      break;
    }
  }
}

void Window::publish_access_tree() {
  if (!access_->wanted()) return;
  const ImGuiIO& io = ImGui::GetIO();
  int x = 0, y = 0;
  if (window_) SDL_GetWindowPosition(window_, &x, &y);
  AccessTree tree = build_access_tree(widget_store_, title_, io.DisplaySize);
  // The window that has the keyboard focus is the active one.
  if (focused_) tree.nodes.front().states |= kAccessWindowActive;
  access_->publish(std::move(tree), ImVec2(static_cast<float>(x), static_cast<float>(y)), zoom_);
}

bool Window::discard_frame(std::string_view reason) {
  if (second_pass_ || discard_asked_) return false;
  discard_asked_ = true;
  discard_reason_ = std::string(reason);
  return true;
}

void note_widget_characters(std::string_view shown) {
  if (std::ranges::all_of(shown, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return;
  const ImFont* font = ImGui::GetFont();
  WidgetStore* store = current_widget_store();
  if (!font || !store) return;
  for (char32_t c : utf8::to_u32(shown)) {
    if (c < 0x80 || c > 0xFFFF || font->FindGlyphNoFallback(static_cast<ImWchar>(c))) continue;
    WantedCharacters& w = store->get<WantedCharacters>(kWantedCharactersId);
    if (w.asked.find(c) == std::u32string::npos && w.wanted.find(c) == std::u32string::npos) w.wanted.push_back(c);
  }
}

void Window::set_widget_fonts(std::vector<WidgetFont> fonts) {
  if (WantedCharacters* w = widget_store_.find<WantedCharacters>(kWantedCharactersId)) w->asked.clear();
  widget_fonts_spec_ = fonts;
  pending_widget_fonts_ = std::move(fonts);
  request_repaint();
}

ImFont* Window::widget_font(std::string_view name) const {
  for (const auto& f : widget_fonts_)
    if (f.name == name) return f.font;
  return nullptr;
}

float Window::font_size_points() const {
  const ImFont* current = ImGui::GetFont();
  for (const auto& f : widget_fonts_)
    if (f.font == current) return ImGui::GetFontSize() / f.line_per_em;
  return ImGui::GetFontSize();
}

namespace {

// A face's line (the ascender to the descender, as FreeType reads them) in
// ems: the toolkit's font builder sizes a font by its line; 1 when the face
// cannot be read.
float line_height_per_em(std::span<const std::uint8_t> bytes, int index) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 1;
  float ratio = 1;
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face) == 0) {
    if (face->units_per_EM > 0 && face->ascender - face->descender > 0)
      ratio = static_cast<float>(face->ascender - face->descender) / static_cast<float>(face->units_per_EM);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return ratio;
}

// The atlas copies the font file of every font it is given and does not
// own, one copy per size and per merged face: with the fallback faces
// merged into each size that came to about 490 MB held from the first
// frame, and even a copy freed at once reads every page of the file (the
// whole CJK collection, 19 MB, for a few of its glyphs). The files the
// widget fonts name live as long as the window, so the atlas is handed them
// as its own, which it takes as they are, and then told they are not, so
// that it reads them where they are and never frees them.
ImFont* add_font_in_place(ImFontAtlas* atlas, std::span<const std::uint8_t> bytes, float px, ImFontConfig cfg,
                          const ImWchar* ranges) {
  cfg.FontDataOwnedByAtlas = true;
  ImFont* font = atlas->AddFontFromMemoryTTF(const_cast<std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                                             px, &cfg, ranges);
  if (!atlas->ConfigData.empty() && atlas->ConfigData.back().FontData == bytes.data())
    atlas->ConfigData.back().FontDataOwnedByAtlas = false;
  return font;
}

// The characters of the Basic Multilingual Plane each face maps to a glyph,
// read with one face open at a time. The atlas's builder opens every face
// it is given at once (about 25 MB for the seven widget fonts with their
// fallbacks, CJK among them) and takes from a merged face only the
// characters of its ranges the faces before it lack; a face with none of
// those adds nothing to the atlas but that cost, so it is left out.
class FaceCharacters {
 public:
  FaceCharacters() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~FaceCharacters() {
    if (library_) FT_Done_FreeType(library_);
  }
  FaceCharacters(const FaceCharacters&) = delete;
  FaceCharacters& operator=(const FaceCharacters&) = delete;

  // Marks in `have` the characters of `ranges` (the atlas's zero-ended
  // pairs) the face maps that are not marked yet; true when there was one.
  // A face that cannot be read counts as adding some, so the atlas is given
  // it as before.
  bool add(std::span<const std::uint8_t> bytes, int index, const ImWchar* ranges, std::vector<bool>& have) {
    const std::vector<bool>* mapped = mapped_by(bytes, index);
    if (!mapped) return true;
    bool added = false;
    for (const ImWchar* r = ranges; r[0] && r[1]; r += 2)
      for (unsigned c = r[0]; c <= r[1] && c < mapped->size(); ++c)
        if ((*mapped)[c] && !have[c]) have[c] = added = true;
    return added;
  }

 private:
  struct Face {
    const std::uint8_t* data;
    int index;
    bool readable;
    std::vector<bool> mapped;
  };

  const std::vector<bool>* mapped_by(std::span<const std::uint8_t> bytes, int index) {
    for (const auto& f : faces_)
      if (f.data == bytes.data() && f.index == index) return f.readable ? &f.mapped : nullptr;
    Face& f = faces_.emplace_back(Face{bytes.data(), index, false, {}});
    FT_Face face = nullptr;
    if (!library_ ||
        FT_New_Memory_Face(library_, bytes.data(), static_cast<FT_Long>(bytes.size()), index, &face) != 0)
      return nullptr;
    // As the builder reads a face: through its Unicode character map.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
      f.readable = true;
      f.mapped.assign(0x10000, false);
      FT_UInt glyph = 0;
      for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0 && c < 0x10000; c = FT_Get_Next_Char(face, c, &glyph))
        f.mapped[c] = true;
    }
    FT_Done_Face(face);
    return f.readable ? &f.mapped : nullptr;
  }

  FT_Library library_ = nullptr;
  std::vector<Face> faces_;
};

}  // namespace

void Window::build_widget_fonts() {
  std::vector<WidgetFont> fonts = std::move(*pending_widget_fonts_);
  pending_widget_fonts_.reset();
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  atlas->Clear();
  atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  widget_fonts_.clear();
  widget_font_ranges_.clear();
  widget_font_ranges_.reserve(fonts.size());
  const float density = pixels_per_point();
  FaceCharacters characters;
  for (const auto& f : fonts) {
    if (f.bytes.empty() || !(f.size_points > 0)) continue;
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(atlas->GetGlyphRangesCyrillic());
    // Greek, punctuation, currency, letterlike signs, arrows and
    // mathematical operators, the warning sign that flags a missing font
    // in a list, and the check mark that menus put before a chosen entry.
    static const ImWchar greek[] = {0x0370, 0x03FF, 0x2000, 0x206F, 0x20A0, 0x20CF, 0x2100, 0x22FF,
                                    0x26A0, 0x26A0, 0x2713, 0x2713, 0};
    builder.AddRanges(greek);
    for (char32_t c : f.characters)
      if (c > 0 && c <= 0xFFFF) builder.AddChar(static_cast<ImWchar>(c));
    auto& ranges = widget_font_ranges_.emplace_back();
    builder.BuildRanges(&ranges);
    ImFontConfig cfg;
    cfg.FontNo = f.index;
    std::snprintf(cfg.Name, sizeof cfg.Name, "%s", f.name.c_str());
    // The toolkit sizes a font by its line: the em asked for becomes the
    // line it spans.
    const float line_per_em = line_height_per_em(f.bytes, f.index);
    const float em = f.line_points > 0 ? f.line_points / line_per_em : f.size_points;
    const float px = std::round(em * density * line_per_em);
    ImFont* font = add_font_in_place(atlas, f.bytes, px, cfg, ranges.Data);
    if (!font) continue;
    // The font's own face first, then each fallback that has a character
    // of the ranges none before it has.
    std::vector<bool> have(0x10000, false);
    characters.add(f.bytes, f.index, ranges.Data, have);
    for (const auto& m : f.merged) {
      if (m.bytes.empty() || !characters.add(m.bytes, m.index, ranges.Data, have)) continue;
      ImFontConfig merge;
      merge.MergeMode = true;
      merge.FontNo = m.index;
      merge.GlyphOffset = ImVec2(0, m.baseline_shift * px);
      add_font_in_place(atlas, m.bytes, px, merge, ranges.Data);
    }
    font->Scale = 1.0f / density;
    widget_fonts_.push_back({f.name, font, px / (em * density)});
  }
  // A set that builds nothing falls back to the toolkit's own font.
  if (widget_fonts_.empty() || !atlas->Build()) {
    atlas->Clear();
    widget_fonts_.clear();
    atlas->AddFontDefault();
    atlas->Build();
  }
  ImGui::GetIO().FontDefault = widget_fonts_.empty() ? nullptr : widget_fonts_.front().font;
  upload_font_texture();
  // The builder's faces (one a font and fallback, a hundred and more) and
  // its glyphs' bitmaps were freed in pieces the allocator keeps resident
  // among what stays, about 8 MB once the system's fallback faces join:
  // they go back to the system (in about a millisecond).
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void Window::upload_font_texture() {
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // The atlas is white of its glyphs' coverage: the driver is given that
  // one channel, where the renderer's own texture takes RGBA, four times
  // the memory (4 MB with the widget fonts).
  if (atlas->TexPixelsUseColors) {
    atlas->GetTexDataAsRGBA32(&pixels, &w, &h);
    if (pixels && w > 0 && h > 0) log_texture_failure(textures_.set("toolkit-fonts", w, h, pixels));
  } else {
    atlas->GetTexDataAsAlpha8(&pixels, &w, &h);
    if (pixels && w > 0 && h > 0) log_texture_failure(textures_.set_coverage("toolkit-fonts", w, h, pixels));
  }
  atlas->SetTexID(textures_.id("toolkit-fonts"));
  // Once the driver holds the atlas, its pixels here are of no further use:
  // the next set builds them anew.
  if (!offscreen_) atlas->ClearTexData();
}

void Window::set_right_to_left(bool on) {
  right_to_left_ = on;
  record_reading_direction(widget_store_, on);
}

void Window::set_zoom_factor(float zoom) {
  if (!std::isfinite(zoom) || zoom <= 0 || zoom == zoom_) return;
  zoom_ = zoom;
  // The widgets' fonts are made for the pixels they cover.
  if (widget_fonts_spec_ && !pending_widget_fonts_) pending_widget_fonts_ = widget_fonts_spec_;
  request_repaint();
}

int Window::max_texture_side() const { return renderer_->max_texture_side(); }

void Window::scroll_area(ImVec2 min, ImVec2 max, ImVec2 by) {
  if (scrolled_ || scrolled_twice_) {
    scrolled_.reset();
    scrolled_twice_ = true;
    return;
  }
  scrolled_ = ScrolledArea{min, max, by};
}

namespace {

// The move of the pixels a frame's scrolled area asks for: its box in
// whole pixels inside it, and a move of whole pixels (none otherwise).
std::optional<FrameShift> shift_of(const ImDrawData& data, ImVec2 min, ImVec2 max, ImVec2 by) {
  const ImVec2 off = data.DisplayPos, scale = data.FramebufferScale;
  const float dx = by.x * scale.x, dy = by.y * scale.y;
  if (!std::isfinite(dx) || !std::isfinite(dy) || std::abs(dx) > 1e6f || std::abs(dy) > 1e6f) return std::nullopt;
  FrameShift shift;
  shift.dx = static_cast<int>(std::lround(dx));
  shift.dy = static_cast<int>(std::lround(dy));
  // A thousandth of a pixel is what the placing in floating point leaves.
  if (std::abs(dx - static_cast<float>(shift.dx)) > 1e-3f || std::abs(dy - static_cast<float>(shift.dy)) > 1e-3f ||
      (shift.dx == 0 && shift.dy == 0))
    return std::nullopt;
  const float x0 = std::ceil((min.x - off.x) * scale.x), y0 = std::ceil((min.y - off.y) * scale.y);
  const float x1 = std::floor((max.x - off.x) * scale.x), y1 = std::floor((max.y - off.y) * scale.y);
  const float width = data.DisplaySize.x * scale.x, height = data.DisplaySize.y * scale.y;
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
  shift.box = {static_cast<int>(std::max(x0, 0.0f)), static_cast<int>(std::max(y0, 0.0f)),
               static_cast<int>(std::min(x1, width)), static_cast<int>(std::min(y1, height))};
  if (shift.box.x1 <= shift.box.x0 || shift.box.y1 <= shift.box.y0 || shift.kept().area() == 0) return std::nullopt;
  return shift;
}

}  // namespace

bool Window::render() {
  Renderer& r = *renderer_;
  ImDrawData& data = *ImGui::GetDrawData();
  std::vector<TextureChange> changes;
  changes.reserve(textures_.changes_.size());
  for (const Textures::Change& c : textures_.changes_) changes.push_back({c.id, c.u0, c.v0, c.u1, c.v1});
  const bool textures_new = textures_.all_changed_;
  // Textures whose new pixels are their last ones moved: a scrolled frame
  // compares what shows them by the move, and not as changed whole.
  std::vector<TextureMove> moves;
  for (const Textures::Changed& c : textures_.changed_)
    if (c.move && c.count == 1) moves.push_back({c.id, c.move->first, c.move->second, c.width, c.height});
  textures_.changes_.clear();
  textures_.changed_.clear();
  textures_.all_changed_ = false;
  if (!drawn_) drawn_ = std::make_unique<DrawnFrame>();
  const long long pixels = static_cast<long long>(data.DisplaySize.x * data.FramebufferScale.x) *
                           static_cast<long long>(data.DisplaySize.y * data.FramebufferScale.y);
  // The window is drawn from the frame less what its opaque fills hide,
  // and so are a few small boxes: a typed line's band drawn with all its
  // layers is a clear and the fills under the canvas shaded for nothing
  // (0.6 ms of the driver's threads a key), where finding the fills costs
  // the interface thread too little to measure.
  if (!hidden_) hidden_ = std::make_unique<HiddenFills>();
  auto trimmed = [&](std::span<const PixelBox> only_in = {}) -> ImDrawData& {
    const ImFontAtlas& fonts = *ImGui::GetIO().Fonts;
    return hidden_->trim(data, fonts.TexID, fonts.TexUvWhitePixel, only_in);
  };
  // Where the last frame is kept, only the boxes where this one differs
  // are drawn again and shown (none: it looks the same). A frame that
  // changed much of the window in many places is drawn whole, as drawing
  // its commands once costs less than clipping them to many boxes; one or
  // two boxes (a canvas scrolled beside panels that stay as they were) are
  // drawn alone unless they are nearly all of it.
  if (r.box_kept && !whole_next_ && !textures_new) {
    // A scrolled area's pixels are moved and what is left of the frame's
    // changes drawn, unless that is nearly all of the window: with a new
    // page picture that is still less than the area without the move.
    if (const std::optional<FrameShift> shift =
            scrolled_ ? shift_of(data, scrolled_->min, scrolled_->max, scrolled_->by) : std::nullopt) {
      if (std::optional<std::vector<PixelBox>> boxes = changed_boxes(*drawn_, data, changes, *shift, moves)) {
        long long area = 0;
        for (const PixelBox& b : *boxes) area += b.area();
        if (area * 10 <= pixels * 9 && r.redraw_boxes(trimmed(), *boxes, hidden_->opaque_boxes(), &*shift)) {
          keep_drawn_frame(data, *drawn_);
          ++partial_frames_;
          ++scrolled_frames_;
          last_drawn_pixels_ = area;
          return true;
        }
      }
    }
    if (std::optional<std::vector<PixelBox>> boxes = changed_boxes(*drawn_, data, changes)) {
      long long area = 0;
      for (const PixelBox& b : *boxes) area += b.area();
      if (boxes->empty()) r.frame_unchanged();
      const bool small = area * 2 <= pixels;
      const bool few = boxes->size() <= 2 && area * 10 <= pixels * 9;
      // Only what the boxes show is trimmed: the panels' many commands
      // beside a typed line's band are not looked into.
      if ((small || few) && (boxes->empty() || r.redraw_boxes(trimmed(*boxes), *boxes, hidden_->opaque_boxes()))) {
        keep_drawn_frame(data, *drawn_);
        ++partial_frames_;
        last_drawn_pixels_ = area;
        return true;
      }
    }
  }
  whole_next_ = false;
  r.box_kept = r.draw(trimmed(), true);
  last_drawn_pixels_ = pixels;
  if (r.box_kept) keep_drawn_frame(data, *drawn_);
  else drawn_->comparable = false;
  if (blink_ && !r.box_kept) {
    // Nowhere to keep the frame: the line blinks with whole frames.
    if (blink_deadline_) {
      std::lock_guard lock(inject_mutex_);
      if (!repaint_deadline_ || *blink_deadline_ < *repaint_deadline_) repaint_deadline_ = blink_deadline_;
    }
    blink_deadline_.reset();
  }
  return false;
}

void Window::add_blinking_line(ImDrawList* list, ImVec2 a, ImVec2 b, ImU32 color, float thickness) {
  if (!list) return;
  const int first = list->VtxBuffer.Size;
  list->AddLine(a, b, color, thickness);
  const int end = list->VtxBuffer.Size;
  if (end == first) return;
  BlinkingLine line;
  line.list = list;
  line.first = first;
  line.end = end;
  line.x0 = line.y0 = FLT_MAX;
  line.x1 = line.y1 = -FLT_MAX;
  for (int i = first; i < end; ++i) {
    const ImDrawVert& v = list->VtxBuffer[i];
    line.colors.push_back(v.col);
    line.x0 = std::min(line.x0, v.pos.x);
    line.y0 = std::min(line.y0, v.pos.y);
    line.x1 = std::max(line.x1, v.pos.x);
    line.y1 = std::max(line.y1, v.pos.y);
  }
  blink_ = std::move(line);
}

bool Window::blink_shown(double seconds) {
  return static_cast<long long>(std::floor(seconds * kBlinksPerSecond)) % 2 == 0;
}

double Window::clock_seconds() const {
  return clock_at_frame_ + std::chrono::duration<double>(std::chrono::steady_clock::now() - last_frame_).count();
}

void Window::set_blink_colors(bool shown) {
  blink_->shown = shown;
  auto* list = const_cast<ImDrawList*>(blink_->list);
  for (int i = blink_->first; i < blink_->end; ++i)
    list->VtxBuffer[i].col = shown ? blink_->colors[static_cast<std::size_t>(i - blink_->first)]
                                   : blink_->colors[static_cast<std::size_t>(i - blink_->first)] & ~IM_COL32_A_MASK;
}

bool Window::blink() {
  if (!blink_ || !blink_deadline_ || std::chrono::steady_clock::now() < *blink_deadline_) return false;
  ImGuiContext* saved = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(imgui_);
  const double now = clock_seconds();
  blink_deadline_ = std::chrono::steady_clock::now() + until_next_blink(now);
  const bool shown = blink_shown(now);
  if (shown != blink_->shown) {
    set_blink_colors(shown);
    // The frame kept to compare the next one with shows it so too.
    if (drawn_) refresh_kept_vertices(*drawn_, blink_->list, blink_->first, blink_->end);
    if (!offscreen_) render_blink();
    ++blinks_;
  }
  ImGui::SetCurrentContext(saved);
  return true;
}

void Window::render_blink() {
  ImDrawData* data = ImGui::GetDrawData();
  if (!data || !renderer_->box_kept) return;
  const ImVec2 off = data->DisplayPos, scale = data->FramebufferScale;
  const int fb_width = static_cast<int>(data->DisplaySize.x * scale.x);
  const int fb_height = static_cast<int>(data->DisplaySize.y * scale.y);
  // The line's box in whole pixels, rows from the top, with a pixel more
  // around it for its smoothed edges.
  const int bx0 = std::max(0, static_cast<int>(std::floor((blink_->x0 - off.x) * scale.x)) - 2);
  const int by0 = std::max(0, static_cast<int>(std::floor((blink_->y0 - off.y) * scale.y)) - 2);
  const int bx1 = std::min(fb_width, static_cast<int>(std::ceil((blink_->x1 - off.x) * scale.x)) + 2);
  const int by1 = std::min(fb_height, static_cast<int>(std::ceil((blink_->y1 - off.y) * scale.y)) + 2);
  if (bx1 <= bx0 || by1 <= by0) return;
  const PixelBox box{bx0, by0, bx1, by1};
  // Not drawn: the next frame is drawn whole.
  if (!renderer_->redraw_boxes(*data, std::span<const PixelBox>(&box, 1))) whole_next_ = true;
}

void Window::sync_atlas() {
  auto dirty = atlas_.take_dirty();
  if (!textures_.contains("glyph-atlas") || atlas_.generation() != atlas_generation_) {
    log_texture_failure(textures_.set_coverage("glyph-atlas", atlas_.width(), atlas_.height(), atlas_.coverage().data()));
    atlas_generation_ = atlas_.generation();
    return;
  }
  if (dirty.empty()) return;
  const auto* px = atlas_.coverage().data() + static_cast<std::ptrdiff_t>(dirty.y0 * atlas_.width() + dirty.x0);
  log_texture_failure(textures_.update("glyph-atlas", dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0, px,
                         atlas_.width()));
}

void Window::apply_cursor() {
  ImGuiMouseCursor want = ImGui::GetMouseCursor();
  const auto& img = cursor_image_;
  image_cursor_shown_ = img && img->rgba && img->width > 0 && img->height > 0 &&
                        img->rgba->size() >= std::size_t{img->width} * img->height * 4;
  if (offscreen_) {
    cursor_ = frame_cursor_ ? *frame_cursor_ : cursor_of(want);
    return;
  }
  if (!frame_cursor_ && want == ImGuiMouseCursor_None) {
    SDL_ShowCursor(SDL_DISABLE);
    return;
  }
  cursor_ = frame_cursor_ ? *frame_cursor_ : cursor_of(want);
  SDL_Cursor* shown = static_cast<SDL_Cursor*>(sdl_cursors_[static_cast<std::size_t>(cursor_)]);
  if (image_cursor_shown_) {
    if (img->rgba != image_cursor_pixels_) {
      if (image_cursor_) SDL_FreeCursor(static_cast<SDL_Cursor*>(image_cursor_));
      image_cursor_ = nullptr;
      image_cursor_pixels_ = img->rgba;
      // SDL copies the pixels into the cursor; the surface only borrows them.
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
          const_cast<std::uint8_t*>(img->rgba->data()), img->width, img->height, 32, img->width * 4,
          SDL_PIXELFORMAT_RGBA32);
      if (surface) {
        image_cursor_ = SDL_CreateColorCursor(surface, img->hotspot_x, img->hotspot_y);
        SDL_FreeSurface(surface);
      }
    }
    if (image_cursor_) shown = static_cast<SDL_Cursor*>(image_cursor_);
  }
  // SDL sends the cursor to the X server and flushes the connection each
  // time it is set, to the one it shows too: a frame sets only a change.
  if (SDL_GetCursor() != shown) SDL_SetCursor(shown);
  SDL_ShowCursor(SDL_ENABLE);
}

float Window::pixels_per_point() const {
  if (offscreen_) return zoom_;
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &w, &h);
  renderer_->drawable_size(dw, dh);
  return (w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.f) * zoom_;
}

int Window::width_points() const {
  int w = offscreen_width_, h = offscreen_height_;
  if (!offscreen_) SDL_GetWindowSize(window_, &w, &h);
  return static_cast<int>(std::lround(static_cast<float>(w) / zoom_));
}

int Window::height_points() const {
  int w = offscreen_width_, h = offscreen_height_;
  if (!offscreen_) SDL_GetWindowSize(window_, &w, &h);
  return static_cast<int>(std::lround(static_cast<float>(h) / zoom_));
}

void Window::request_close() { inject({Event{EventKind::close}}); }

void Window::set_title(std::string_view title) {
  if (title == title_) return;
  title_ = std::string(title);
  if (!window_) return;
  SDL_SetWindowTitle(window_, title_.c_str());
  write_x11_name(window_, title_);
}

void Window::raise() {
  if (window_) SDL_RaiseWindow(window_);
}

void Window::restore() {
  if (window_) SDL_RestoreWindow(window_);
}

void Window::show() {
  if (window_) SDL_ShowWindow(window_);
}

void Window::focus() {
  if (!window_) return;
  SDL_RaiseWindow(window_);
  SDL_SetWindowInputFocus(window_);
}

void Window::set_inner_size(float width, float height) {
  if (!std::isfinite(width) || !std::isfinite(height)) return;
  // Whole pixels, at least one, and within what SDL's int sizes hold.
  auto pixels = [this](float points) {
    return static_cast<int>(std::clamp(std::lround(points * zoom_), 1L, 1L << 16));
  };
  if (offscreen_) {
    offscreen_width_ = pixels(width);
    offscreen_height_ = pixels(height);
  } else {
    keep_inside_display(window_, std::tuple{pixels(width), pixels(height)});
  }
  request_repaint();
}

GraphicsAdapter Window::graphics_adapter() const { return renderer_->adapter(); }

void Window::request_screenshot(std::string tag) {
  screenshot_tags_.push_back(std::move(tag));
  repaint_ = true;
}

Res<Image> Window::screenshot(float scale) {
  if (!(scale > 0) || scale > 8) return error("The screenshot scale must be above 0 and at most 8.");
  ImDrawData* data = ImGui::GetDrawData();
  if (!data || !data->Valid) return error("There is no frame to take a screenshot of.");
  renderer_->make_current();
  return renderer_->read_frame(*data, scale);
}

Res<std::shared_ptr<const TextLayout>> Window::layout_cached(const LayoutJob& job) {
  auto key = std::tuple{job.text,          job.family, job.size_px, job.wrap_width, job.max_lines, job.elide,
                        job.break_anywhere, job.keep_trailing_space};
  if (fonts_->generation() != layouts_generation_) {
    layouts_.clear();
    layouts_generation_ = fonts_->generation();
  }
  auto it = layouts_.find(key);
  if (it == layouts_.end()) {
    auto layout = fonts_->layout(job);
    if (!layout) return std::unexpected(layout.error());
    if (layouts_.size() >= 256)
      layouts_.erase(std::min_element(layouts_.begin(), layouts_.end(), [](const auto& a, const auto& b) {
        return a.second.used < b.second.used;
      }));
    it = layouts_.emplace(key, CachedLayout{std::make_shared<const TextLayout>(std::move(*layout))}).first;
  }
  it->second.used = ++layout_clock_;
  return it->second.layout;
}

Status Window::copy_text(const std::string& text) {
  std::optional<std::string> out = clipboard_filter_ ? clipboard_filter_(text) : std::optional<std::string>(text);
  if (!out) return error("The copy was refused.");
  if (offscreen_) {
    offscreen_clipboard_ = *out;
    return {};
  }
  if (SDL_SetClipboardText(out->c_str()) != 0) return error(fmt::format("The clipboard cannot be set: {}", SDL_GetError()));
  return {};
}

std::string Window::paste_text() const {
  if (offscreen_) return offscreen_clipboard_;
  char* t = SDL_GetClipboardText();
  std::string out = t ? t : "";
  SDL_free(t);
  return out;
}

std::optional<std::string> read_clipboard_text() {
  if (!SDL_HasClipboardText()) return std::nullopt;
  char* t = SDL_GetClipboardText();
  if (!t) return std::nullopt;
  std::string out = t;
  SDL_free(t);
  return out;
}

const char* Window::clipboard_get(void* self) {
  auto* w = static_cast<Window*>(self);
  std::optional<std::string> instead = w->paste_source_ ? w->paste_source_() : std::nullopt;
  w->clipboard_buffer_ = instead ? std::move(*instead) : w->paste_text();
  return w->clipboard_buffer_.c_str();
}

void Window::clipboard_set(void* self, const char* text) {
  // A text field's own copy: the filter refuses only a control client's copy, which stays off the system clipboard by
  // design.
  (void)static_cast<Window*>(self)->copy_text(text ? text : "");
}

void Window::set_ime_rect(float x, float y, float w, float h) {
  if (offscreen_) return;
  SDL_Rect r{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
  SDL_SetTextInputRect(&r);
}

Status Window::open_url(const std::string& url) {
  const std::string lower = lower_ascii(std::string_view(url).substr(0, 8));
  bool scheme_ok = lower.starts_with("https://") || lower.starts_with("http://") || lower.starts_with("mailto:");
  bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c <= 0x20 || c == 0x7F; });
  if (!scheme_ok || !clean) return error(fmt::format("\"{}\" is not a web or mail address.", url));
  if (offscreen_) {
    opened_urls_.push_back(url);
    return {};
  }
  if (SDL_OpenURL(url.c_str()) != 0) return error(fmt::format("The address cannot be opened: {}", SDL_GetError()));
  return {};
}

Textures::~Textures() { clear(); }

namespace {

// The renderer a window's textures live in: the current one, as the window
// makes its own current before it sets up or draws (as OpenGL's textures
// live in the current context).
Renderer* gpu() { return current_renderer(); }

ImTextureID texture_id(unsigned id) { return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(id)); }

// Coverage as the RGBA a texture of white of that coverage samples.
void coverage_to_rgba(const std::uint8_t* coverage, std::size_t n, std::uint8_t* rgba) {
  for (std::size_t i = 0; i < n; ++i, rgba += 4) {
    rgba[0] = rgba[1] = rgba[2] = 255;
    rgba[3] = coverage[i];
  }
}

}  // namespace

void Textures::clear() {
  if (!in_memory_)
    if (Renderer* r = gpu())
      for (auto& [name, t] : textures_) r->release_texture(t.id);
  textures_.clear();
  changes_.clear();
  changed_.clear();
  all_changed_ = true;
}

Status Textures::set(const std::string& name, int width, int height, const std::uint8_t* rgba,
                     TextureFilter filter) {
  return upload(name, width, height, rgba, 4, filter);
}

Status Textures::set_coverage(const std::string& name, int width, int height, const std::uint8_t* coverage,
                              TextureFilter filter) {
  return upload(name, width, height, coverage, 1, filter);
}

Status Textures::upload(const std::string& name, int width, int height, const std::uint8_t* data, int channels,
                        TextureFilter filter) {
  if (width <= 0 || height <= 0) return error(fmt::format("The texture \"{}\" has no pixels.", name));
  if (in_memory_) {
    auto& t = textures_[name];
    t.channels = channels;
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (!t.id) t.id = next_memory_id_++;
    t.width = width;
    t.height = height;
    t.memory.width = width;
    t.memory.height = height;
    if (channels == 4) {
      t.memory.rgba.assign(data, data + count * 4);
    } else {
      t.memory.rgba.resize(count * 4);
      coverage_to_rgba(data, count, t.memory.rgba.data());
    }
    return {};
  }
  Renderer* r = gpu();
  if (!r) return error(fmt::format("The texture \"{}\" has no window to live in.", name));
  auto existing = textures_.find(name);
  auto id = r->upload_texture(existing == textures_.end() ? 0 : existing->second.id, width, height, channels, data,
                              filter);
  if (!id) return error(fmt::format("The texture \"{}\" cannot be made: {}", name, id.error().message));
  auto& t = textures_[name];
  const int width_before = t.width, height_before = t.height;
  t.id = *id;
  t.channels = channels;
  t.width = width;
  t.height = height;
  note_change({texture_id(t.id)}, width_before, height_before);
  return {};
}

Status Textures::update(const std::string& name, int x, int y, int width, int height, const std::uint8_t* pixels,
                        int row_pixels) {
  auto it = textures_.find(name);
  if (it == textures_.end()) return error(fmt::format("There is no texture \"{}\".", name));
  const auto& t = it->second;
  if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > t.width || y + height > t.height)
    return error(fmt::format("The update lies outside the texture \"{}\".", name));
  const int stride = row_pixels > 0 ? row_pixels : width;
  if (in_memory_) {
    Image& m = it->second.memory;
    for (int row = 0; row < height; ++row) {
      const std::uint8_t* in = pixels + static_cast<std::ptrdiff_t>(row) * stride * t.channels;
      std::uint8_t* out = m.rgba.data() + (static_cast<std::ptrdiff_t>(y + row) * m.width + x) * 4;
      if (t.channels == 4) std::copy_n(in, static_cast<std::size_t>(width) * 4, out);
      else coverage_to_rgba(in, static_cast<std::size_t>(width), out);
    }
    return {};
  }
  Renderer* r = gpu();
  if (!r) return error(fmt::format("The texture \"{}\" has no window to live in.", name));
  // A texel more each way: a smoothed texture blends its neighbours in.
  const float tw = static_cast<float>(t.width), th = static_cast<float>(t.height);
  note_change({texture_id(t.id), static_cast<float>(x - 1) / tw, static_cast<float>(y - 1) / th,
                      static_cast<float>(x + width + 1) / tw, static_cast<float>(y + height + 1) / th});
  return r->update_texture(t.id, t.channels, x, y, width, height, pixels, row_pixels);
}

void Textures::moved(const std::string& name, int dx, int dy) {
  auto it = textures_.find(name);
  if (it == textures_.end()) return;
  const ImTextureID id = texture_id(it->second.id);
  for (Changed& c : changed_)
    if (c.id == id) {
      if (c.count == 1 && !c.move && c.width == it->second.width && c.height == it->second.height)
        c.move = std::pair{dx, dy};
      else
        c.count = 2;  // said twice, or of more than the one change
      return;
    }
}

void Textures::note_change(const Change& change, int width_before, int height_before) {
  // So many between two frames: the next one is drawn whole.
  if (changes_.size() >= 256) {
    changes_.clear();
    changed_.clear();
    all_changed_ = true;
  }
  if (all_changed_) return;
  changes_.push_back(change);
  for (Changed& c : changed_)
    if (c.id == change.id) {
      ++c.count;
      c.move.reset();
      return;
    }
  Changed c;
  c.id = change.id;
  c.count = 1;
  if (width_before >= 0) {
    c.width = width_before, c.height = height_before;
  } else {
    for (const auto& [name, t] : textures_)
      if (texture_id(t.id) == change.id) c.width = t.width, c.height = t.height;
  }
  changed_.push_back(c);
}

ImTextureID Textures::id(const std::string& name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? ImTextureID{} : texture_id(it->second.id);
}

const Image* Textures::pixels(ImTextureID id) const {
  if (!in_memory_) return nullptr;
  for (const auto& [name, t] : textures_)
    if (texture_id(t.id) == id) return &t.memory;
  return nullptr;
}

void Textures::remove(const std::string& name) {
  auto it = textures_.find(name);
  if (it == textures_.end()) return;
  if (!in_memory_)
    if (Renderer* r = gpu()) r->release_texture(it->second.id);
  // A texture made later may take its id.
  if (!in_memory_) note_change({texture_id(it->second.id)});
  textures_.erase(it);
}

}  // namespace qw::uikit
