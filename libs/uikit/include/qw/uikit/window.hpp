#pragma once
// A native window drawn by one of the graphics back ends (see graphics.hpp)
// with a Dear ImGui context, and the frame loop that drives it: it sleeps on the platform's event queue
// until input, a repaint request (from any thread, now or after a delay) or
// a timeout, then builds and draws one frame.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <imgui.h>

#include "qw/base/result.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/events.hpp"
#include "qw/uikit/text.hpp"
#include "qw/uikit/widget_store.hpp"

struct SDL_Window;
union SDL_Event;

namespace qw::uikit {

class AccessBridge;
class HiddenFills;
class Renderer;
struct DrawnFrame;

// RGBA pixels, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

struct WindowOptions {
  std::string title = "Quirewright";
  int width = 1024;  // points
  int height = 768;
  bool hidden = false;
  // The smallest size the user can resize the window to; 0 leaves it free.
  int min_width = 0;
  int min_height = 0;
  // The window's icon, straight (not premultiplied) RGBA; none keeps the
  // platform's.
  std::optional<Image> icon;
  // The class desktops group the program's windows by (X11's WM_CLASS,
  // Wayland's app id); empty keeps the platform's default.
  std::string app_id;
  // Use the X11 display even where a Wayland one is offered.
  bool force_x11 = false;
  // No display and no graphics card: frames are built as in a window (fonts,
  // laid-out text, widgets) and drawn in software only when a screenshot
  // asks, for tests and benchmarks. The clipboard and opened addresses stay
  // inside the window.
  bool offscreen = false;
};

// What draws the window, as its back end's driver describes it.
struct GraphicsAdapter {
  std::string name;         // the device, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)"
  std::string backend;      // "vulkan" or "gl"; "none" for an offscreen window
  std::string device_type;  // "Cpu" for a software renderer; Vulkan's type of device, OpenGL's "Other"
  std::string driver;       // the driver's name (OpenGL's vendor)
  std::string driver_info;  // the driver's version text
};

Status write_png(const Image& image, const std::string& path);

// The system clipboard's text (not the primary selection); none when it
// holds no text or cannot be read. Needs an open window.
std::optional<std::string> read_clipboard_text();

// How a texture is sampled when drawn larger or smaller than its pixels.
enum class TextureFilter : std::uint8_t { kLinear, kNearest };

// Named GPU textures; a texture may be replaced whole or in part. Their
// edges are clamped and they have no mipmaps.
class Textures {
 public:
  ~Textures();
  Status set(const std::string& name, int width, int height, const std::uint8_t* rgba,
             TextureFilter filter = TextureFilter::kLinear);
  // A part of a texture, in bytes of its kind (RGBA, or coverage).
  Status update(const std::string& name, int x, int y, int width, int height, const std::uint8_t* pixels,
                int row_pixels = 0);
  // A texture of one byte a pixel, drawn as white of that coverage (the
  // glyph atlases): a quarter of the memory of the same texture in RGBA.
  // A texture keeps the kind it was made with until it is set again.
  Status set_coverage(const std::string& name, int width, int height, const std::uint8_t* coverage,
                      TextureFilter filter = TextureFilter::kLinear);
  // Says that the pixels `name` was just set to are, wherever both have
  // them, those it had before moved by (dx, dy) pixels (a picture of a
  // view that scrolled, its rows moved): a frame whose scrolled area shows
  // the texture moved as far then draws again only what the move brought
  // in. Of no effect unless the set was the texture's one change since the
  // window last drew, at the same size.
  void moved(const std::string& name, int dx, int dy);
  ImTextureID id(const std::string& name) const;
  bool contains(const std::string& name) const { return textures_.contains(name); }
  void remove(const std::string& name);
  void clear();
  // Kept in memory instead of on a graphics card (an offscreen window's).
  void keep_in_memory() { in_memory_ = true; }
  // The pixels of a texture kept in memory, by id.
  const Image* pixels(ImTextureID id) const;

 private:
  struct Texture {
    unsigned id = 0;   // the renderer's
    int width = 0, height = 0;
    int channels = 4;  // 4: RGBA; 1: coverage of white
    Image memory;      // in memory: the pixels, as RGBA; `id` is then the window's own
  };
  Status upload(const std::string& name, int width, int height, const std::uint8_t* data, int channels,
                TextureFilter filter);
  // The parts of textures given new pixels since the window last drew
  // (texture coordinates, 0–1 across), for it to draw again where they show.
  struct Change {
    ImTextureID id{};
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  };
  friend class Window;
  // `width_before`, `height_before`: the texture's size before the change
  // (-1: as it is).
  void note_change(const Change& change, int width_before = -1, int height_before = -1);
  std::vector<Change> changes_;
  // The textures changed since the window last drew, how often, and the
  // moves said of them (see `moved`).
  struct Changed {
    ImTextureID id{};
    int count = 0;
    int width = 0, height = 0;  // before the change
    std::optional<std::pair<int, int>> move;
  };
  std::vector<Changed> changed_;
  bool all_changed_ = false;  // cleared: every texture is new
  std::map<std::string, Texture> textures_;
  bool in_memory_ = false;
  unsigned next_memory_id_ = 1;
};

// A font of the toolkit's own widgets, made from font bytes in memory that
// stay as they are while the window lives. The toolkit draws its widgets
// from a fixed set of glyphs: Latin, Greek and Cyrillic, and the characters
// named here (the texts a translation shows); characters the face lacks are
// taken from the merged faces, each in turn.
struct WidgetFont {
  std::string name;
  std::span<const std::uint8_t> bytes;
  int index = 0;
  // The size of the font's em, as shaped text is sized, so that the
  // widgets' letters match a label's of that size. (The toolkit itself
  // measures a font by its line, from the ascender to the descender.)
  float size_points = 13;
  // Above 0: the font is made for text drawn with a line of this many
  // points (the toolkit's own measure), in place of `size_points`, so that
  // text asked for at that size is drawn at the font's own pixels: a glyph
  // a pixel high (a minus sign) scaled down can fall between pixel rows and
  // vanish.
  float line_points = 0;
  std::u32string characters;
  struct Merged {
    std::span<const std::uint8_t> bytes;
    int index = 0;
    float baseline_shift = 0;  // as FaceTweak's: a fraction of the size, down
  };
  std::vector<Merged> merged;
};

// The system's pointer shapes. SDL2 has no alias, column-resize, grab,
// zoom, copy or no-drop shape: those show the nearest one it has.
enum class Cursor : std::uint8_t {
  arrow, text, move, resize_ns, resize_ew, resize_nesw, resize_nwse, hand, busy, not_allowed,
  crosshair, alias, column_resize, grab, grabbing, zoom_in, zoom_out, copy, no_drop,
};

// A colour cursor of the program's own: straight-alpha RGBA rows top to
// bottom (shared, never changed once made) and the hotspot in pixels from
// the top-left corner.
struct CursorImage {
  std::shared_ptr<const std::vector<std::uint8_t>> rgba;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t hotspot_x = 0;
  std::uint16_t hotspot_y = 0;
};

// Sees every text put on the clipboard; gives back what to put there, or
// nothing to refuse the copy.
using ClipboardFilter = std::function<std::optional<std::string>(const std::string&)>;
// Asked at every paste into a text field: a text to paste in place of the
// system clipboard's, or nothing to paste the system clipboard's.
using PasteSource = std::function<std::optional<std::string>()>;

class Window {
 public:
  static Res<std::unique_ptr<Window>> open(const WindowOptions& options);
  // A window without a display (`WindowOptions::offscreen`) of the given
  // size in points, as tests and benchmarks draw frames in.
  static Res<std::unique_ptr<Window>> open_offscreen(int width, int height);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  using FrameFn = std::function<void(Window&)>;
  // Waits up to `timeout` for something to do and, if anything came,
  // builds and draws one frame with `build`. Gives whether it drew.
  bool wait_and_frame(const FrameFn& build, std::chrono::milliseconds timeout);
  // Builds and draws a frame now.
  void frame(const FrameFn& build);
  // From inside a frame: throw the frame's output away and build it again
  // before anything is shown, for a layout that learns while it is built
  // that it chose wrongly (a column that does not fit). The second pass has
  // the same input, already handled: a click, a key or typed text the first
  // pass took is not seen again. A frame is built twice at the most; gives
  // whether this request is taken (false during the second pass).
  bool discard_frame(std::string_view reason);
  // Why the last frame was built again; empty when it was built once.
  const std::string& discard_reason() const { return discard_reason_; }
  // The platform (or `request_close`) asked the window to close and no
  // `cancel_close` came after; the program's loop ends on it.
  bool close_requested() const { return close_requested_; }
  // Window commands: ask the window to close (as its close button does,
  // seen on the next frame); keep it open after such a request; bring it
  // to the front; un-minimise it; show it; give it the keyboard focus.
  void request_close();
  void cancel_close() { close_requested_ = false; }
  void raise();
  void restore();
  void show();
  void focus();
  // Asks for an inner size in points (the window manager may refuse).
  void set_inner_size(float width, float height);
  // The title the window manager shows (and lists the window by); set only
  // when it changed.
  void set_title(std::string_view title);
  const std::string& title() const { return title_; }
  GraphicsAdapter graphics_adapter() const;
  bool offscreen() const { return offscreen_; }
  // Whether the window has the keyboard focus (an offscreen one always).
  bool has_focus() const { return focused_; }
  // Whether input or a repaint request waits for this window.
  bool needs_frame() const;
  std::uint64_t frame_count() const { return frames_.load(); }

  // Safe from any thread.
  void request_repaint();
  // A repaint request another thread may keep and call at any time, also
  // after the window is gone, when it does nothing.
  std::function<void()> repaint_handle();
  // A frame after `delay`; when several are asked for, the earliest is kept.
  void request_repaint_after(std::chrono::milliseconds delay);
  // A line drawn into `list` that blinks, as a text caret does: shown for
  // 0.625 s and hidden as long, in step with the toolkit's clock (see
  // `blink_shown`). Between frames the window blinks it by itself: it
  // draws the last frame's pixels around the line again, with or without
  // it, so an idle window with a caret builds no frame and draws a few
  // pixels a blink. Given anew in each frame that shows it (one line a
  // window: the last one given wins).
  void add_blinking_line(ImDrawList* list, ImVec2 a, ImVec2 b, ImU32 color, float thickness);
  // Whether a blinking line shows at `seconds` of the toolkit's clock.
  static bool blink_shown(double seconds);
  // Whether the blinking line is shown now.
  bool blinking_line_shown() const { return blink_ && blink_->shown; }
  // Turns the blinking line on or off where its time has come, without a
  // frame; gives whether it did. The loops call it when no frame is due.
  bool blink();
  // How many times `blink` turned the line on or off.
  std::uint64_t blink_count() const { return blinks_; }
  // How many frames were shown by drawing again only the boxes where they
  // differ from the frame before (none: the frame looked the same), rather
  // than whole; and the pixels the last frame drew.
  std::uint64_t partial_frame_count() const { return partial_frames_; }
  long long last_drawn_pixels() const { return last_drawn_pixels_; }
  // The next frame is drawn whole (the window's pixels were lost or may be).
  void draw_whole_next_frame() { whole_next_ = true; }
  // Says that what this frame draws inside the box from `min` to `max`
  // (points) is what the last frame drew there moved by `by` points, but
  // for what else changed (a canvas scrolled): the window then moves the
  // pixels it kept and draws again only what came into view and what
  // else differs from the last frame's triangles moved so, which it finds
  // itself (a panel floating over the box, a highlight under the pointer).
  // A move of no whole pixels, a box of no pixels or a second box in one
  // frame leave the frame compared as it is.
  void scroll_area(ImVec2 min, ImVec2 max, ImVec2 by);
  // How many frames were drawn by moving the pixels of a scrolled area.
  std::uint64_t scrolled_frame_count() const { return scrolled_frames_; }

  // Adds events to the next frame's list, as if the platform had sent them
  // (safe from any thread).
  void inject(std::vector<Event> events);

  EventPipeline& hooks() { return pipeline_; }
  // The list the current frame took (after the hooks); a widget may take
  // events out of it (consumed key presses).
  const std::vector<Event>& frame_events() const { return frame_events_; }
  std::vector<Event>& frame_events() { return frame_events_; }

  // Points are what layout and input use; pixels what the screen has.
  // The zoom factor scales the whole interface: points grow by it on the
  // screen (the interface scale of the settings).
  float pixels_per_point() const;
  float zoom_factor() const { return zoom_; }
  void set_zoom_factor(float zoom);
  // Whether the interface reads from the right (Arabic, Hebrew), as the
  // program sets it from its language before building a frame: widgets
  // that mirror themselves without being told (a drop-down face's chevron)
  // read it.
  bool right_to_left() const { return right_to_left_; }
  void set_right_to_left(bool on);
  // The largest texture side the graphics card takes.
  int max_texture_side() const;
  int width_points() const;
  int height_points() const;

  // Draws the last frame again into an off-screen buffer at `scale` pixels
  // per point and reads it back.
  Res<Image> screenshot(float scale);
  // Screenshots asked for by screenshot events, by tag.
  std::map<std::string, Image>& tagged_screenshots() { return tagged_; }
  // A screenshot of the frame being built, taken once it is drawn and kept
  // under `tag` (safe only on the window's thread, from inside a frame).
  void request_screenshot(std::string tag);

  // The widget fonts, the first being the widgets' default, made before
  // the next frame (the toolkit's fonts cannot change inside one).
  void set_widget_fonts(std::vector<WidgetFont> fonts);
  // The widget font of that name, or nothing (before the first set-up, or
  // for a name not among them).
  ImFont* widget_font(std::string_view name) const;
  // The em of the toolkit's current font, in points: the size a shaped text
  // takes to match the widgets' letters beside it. The toolkit's own font
  // size is the font's line, taller than its em.
  float font_size_points() const;

  Textures& textures() { return textures_; }
  FontLibrary& fonts() { return *fonts_; }
  GlyphAtlas& atlas() { return atlas_; }
  ImTextureID atlas_texture() const { return textures_.id("glyph-atlas"); }
  // Lays a job out once and keeps the result for the frames that follow;
  // the least recently used of 256 layouts makes room for a new one.
  Res<std::shared_ptr<const TextLayout>> layout_cached(const LayoutJob& job);

  void set_clipboard_filter(ClipboardFilter filter) { clipboard_filter_ = std::move(filter); }
  void set_paste_source(PasteSource source) { paste_source_ = std::move(source); }
  Status copy_text(const std::string& text);
  std::string paste_text() const;

  // This frame's colour cursor, shown instead of the system cursor; each
  // frame starts without one.
  void set_cursor_image(std::optional<CursorImage> image) { cursor_image_ = std::move(image); }
  // This frame's system cursor, instead of the one the widgets ask for
  // each frame starts without one.
  void set_frame_cursor(Cursor cursor) { frame_cursor_ = cursor; }
  // Whether the last frame showed its colour cursor.
  bool image_cursor_shown() const { return image_cursor_shown_; }
  Cursor current_cursor() const { return cursor_; }
  // Where the input method draws its candidates, in points.
  void set_ime_rect(float x, float y, float w, float h);
  // Opens a web or mail address in the user's browser; other schemes are
  // refused so outside text cannot start arbitrary programs.
  Status open_url(const std::string& url);
  // The addresses an offscreen window was asked to open.
  const std::vector<std::string>& opened_urls() const { return opened_urls_; }

  // Publishes the window's widgets on the desktop's accessibility bus as
  // the application `name`, where there is one (see AccessBridge): while a
  // client listens, each frame's accessible tree is handed over, and its
  // requests come into the next frames' input on this thread: a press is a
  // click at the widget, a field's new text is typed into it, a focus moves
  // the keyboard focus to it, and the rest go to the widget itself (see
  // `take_access_requests`). Gives whether it publishes.
  bool publish_accessibility(std::string name);
  // Keeps the plain texts each frame draws (see `keep_texts`) also while no
  // client of the accessibility bus listens, for a client that reads the
  // names a screen reader would hear from the widget records.
  void keep_plain_texts(bool keep) { plain_texts_ = keep; }

  SDL_Window* native() const { return window_; }
  WidgetStore& widget_store() { return widget_store_; }
  const WidgetStore& widget_store() const { return widget_store_; }
  // While locked, Tab and Escape do not move focus away from the focused
  // widget (a text editor takes them); they stay in the frame's events.
  void set_focus_lock(bool locked) { focus_locked_ = locked; }
  // The widget being dragged with the primary button, or 0.
  ImGuiID dragged_widget() const;

 private:
  Window() = default;
  void translate(const SDL_Event& e, std::vector<Event>& out);
  // `timeout`, shortened to the time left until a delayed repaint is due.
  std::chrono::milliseconds time_to_deadline(std::chrono::milliseconds timeout) const;
  // Gives an event to the window it is for (this one when it names none).
  void dispatch(const SDL_Event& e, std::vector<Event>& mine);
  // Holds a frame that comes sooner than the display shows frames after the
  // last one, taking the events that come meanwhile into `incoming`; a key,
  // a button or typed text ends the wait at once.
  void pace_frame(std::vector<Event>& incoming);
  // The time between two pictures of the display the window is on.
  void read_frame_interval();
  friend bool wait_for_windows(std::span<Window* const> windows, std::chrono::milliseconds timeout);
  void feed_imgui(const std::vector<Event>& events);
  // The steps of a frame, in the order `frame` runs them: the input read
  // and handed to the toolkit; the display's size and the time since the
  // last frame; the characters the widgets lacked joining their fonts; the
  // build (a second pass when the first asked to be discarded), each pass
  // begun afresh; the frame drawn and shown; a repaint asked for when the
  // glyph atlas started over or characters are still wanted.
  void take_frame_input();
  void size_frame();
  void join_wanted_characters();
  void begin_pass();
  void build_frame(const FrameFn& build);
  void show_frame();
  void ask_repaint_after(std::uint64_t atlas_generation);
  // The bridge's requests that came since the last frame: the events they
  // become join `pending_`; the rest are kept for the frame.
  void take_access_requests();
  void apply_access_requests();
  void publish_access_tree();
  // Draws the frame built, whole or only where it changed; gives whether
  // it showed it too.
  bool render();
  // Draws the blinking line's box of the kept frame again and shows the frame.
  void render_blink();
  void set_blink_colors(bool shown);
  // The toolkit's clock now, also between frames.
  double clock_seconds() const;
  void sync_atlas();
  void build_widget_fonts();
  void apply_cursor();
  void upload_font_texture();
  static const char* clipboard_get(void* self);
  static void clipboard_set(void* self, const char* text);

  SDL_Window* window_ = nullptr;
  std::string title_;
  std::unique_ptr<Renderer> renderer_;
  ImGuiContext* imgui_ = nullptr;
  bool offscreen_ = false;
  int offscreen_width_ = 0, offscreen_height_ = 0;
  float zoom_ = 1;
  bool focused_ = true;
  std::string offscreen_clipboard_;
  std::vector<std::string> opened_urls_;
  std::optional<std::vector<WidgetFont>> widget_fonts_spec_;  // built again when the zoom changes
  bool focus_locked_ = false;
  bool plain_texts_ = false;
  std::uint32_t wake_event_ = 0;
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<bool> repaint_{true};
  struct RepaintLink {
    std::mutex mutex;
    Window* window = nullptr;
  };
  std::shared_ptr<RepaintLink> repaint_link_;
  bool close_requested_ = false;
  std::string discard_reason_;
  bool discard_asked_ = false;
  bool second_pass_ = false;
  mutable std::mutex inject_mutex_;
  std::vector<Event> injected_;
  std::vector<Event> pending_;  // filtered, waiting for a later frame
  std::vector<Event> routed_;   // taken from the queue by another window
  WheelPhases wheel_phases_;    // the touchpad's scroll gestures
  PinchTracker pinch_;
  std::vector<Event> frame_events_;
  EventPipeline pipeline_;
  std::vector<std::string> screenshot_tags_;
  std::map<std::string, Image> tagged_;
  std::chrono::steady_clock::time_point last_frame_{};
  // When the last frame began, and the display's time between pictures
  // (none: frames are not held, as an offscreen window's).
  std::chrono::steady_clock::time_point paced_from_{};
  std::chrono::microseconds frame_interval_{0};
  Textures textures_;
  std::shared_ptr<FontLibrary> fonts_;
  GlyphAtlas atlas_;
  std::optional<std::vector<WidgetFont>> pending_widget_fonts_;
  struct BuiltFont {
    std::string name;
    ImFont* font = nullptr;
    float line_per_em = 1;  // the font's line in ems
  };
  std::vector<BuiltFont> widget_fonts_;
  std::vector<ImVector<ImWchar>> widget_font_ranges_;  // the atlas reads them while it builds
  std::uint64_t atlas_generation_ = 0;
  bool atlas_reset_last_frame_ = false;
  ClipboardFilter clipboard_filter_;
  PasteSource paste_source_;
  mutable std::string clipboard_buffer_;
  Cursor cursor_ = Cursor::arrow;
  std::optional<CursorImage> cursor_image_;
  bool image_cursor_shown_ = false;
  std::optional<Cursor> frame_cursor_;
  // The colour cursor made from the last image shown, and that image's
  // pixels (so an image is turned into a cursor once).
  void* image_cursor_ = nullptr;
  std::shared_ptr<const std::vector<std::uint8_t>> image_cursor_pixels_;
  std::vector<void*> sdl_cursors_;
  std::optional<std::chrono::steady_clock::time_point> repaint_deadline_;
  // The blinking line of the last frame: its vertices in its draw list,
  // their colours, and the framebuffer pixels they may touch.
  struct BlinkingLine {
    const ImDrawList* list = nullptr;
    int first = 0, end = 0;
    std::vector<ImU32> colors;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // in points
    bool shown = true;
  };
  std::optional<BlinkingLine> blink_;
  // The last frame drawn, to find where the next one differs.
  std::unique_ptr<DrawnFrame> drawn_;
  // The frame as it goes to the renderer: without what opaque fills hide.
  std::unique_ptr<HiddenFills> hidden_;
  bool whole_next_ = true;
  std::uint64_t partial_frames_ = 0;
  long long last_drawn_pixels_ = 0;
  // The area the frame being built says it scrolled (see scroll_area);
  // `scrolled_twice_`: more than one said so.
  struct ScrolledArea {
    ImVec2 min, max, by;
  };
  std::optional<ScrolledArea> scrolled_;
  bool scrolled_twice_ = false;
  std::uint64_t scrolled_frames_ = 0;
  std::optional<std::chrono::steady_clock::time_point> blink_deadline_;
  double clock_at_frame_ = 0;
  std::uint64_t blinks_ = 0;
  bool right_to_left_ = false;
  WidgetStore widget_store_;
  std::unique_ptr<AccessBridge> access_;
  std::vector<ImGuiID> access_focus_;  // the items to focus in this frame
  std::vector<std::pair<ImGuiID, AccessRequest>> access_requests_;
  struct CachedLayout {
    std::shared_ptr<const TextLayout> layout;
    std::uint64_t used = 0;
  };
  std::map<std::tuple<std::string, std::string, float, float, int, bool, bool, bool>, CachedLayout> layouts_;
  std::uint64_t layout_clock_ = 0;
  std::uint64_t layouts_generation_ = 0;  // of the font families the layouts were made with
};

// Sleeps until one of the windows has something to do or the timeout ends
// (or a blinking line's time comes); gives whether any has. Each window
// with `needs_frame()` is then framed; when none has, each may `blink`.
// All windows share the platform's one queue, so a program with several
// windows waits here rather than in one window's `wait_and_frame`. Events
// that name no window (the platform's quit) go to the oldest window open,
// the program's main one.
bool wait_for_windows(std::span<Window* const> windows, std::chrono::milliseconds timeout);

}  // namespace qw::uikit
