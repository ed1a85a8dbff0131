// The type tool: a click places the insertion point, Shift-click and drags
// extend the selection, multiple clicks select a word, line, paragraph or
// the story, a drag from outside a text frame draws a new one, and the
// editing keys become text commands.
#include "qw/doc/layer.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/table.hpp"
#include "qw/engine/text_attrs.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Passed through pixels() before it is compared with a distance between pointer positions. drag()
// ignores anything below it and release() counts anything at or above it as movement, so a
// distance of exactly this size is a drag in both.
constexpr double kDragPixels = 3.0;

// One click would also give "word", but press() raises the count to at least 2 before calling.
// Five or more clicks all select the story.
std::string_view unit_for_clicks(unsigned clicks) {
  if (clicks <= 2) return "word";
  if (clicks == 3) return "line";
  if (clicks == 4) return "paragraph";
  return "story";
}

bool has_text_point(const ToolContext& ctx) { return ctx.edit_state.text.has_value(); }

// A gesture runs through press(), drag() and release(), and press() settles which kind it is.
// Either caret_frame is set (text selection), or row_drag is set (moving table cells), or neither
// is, and then a long enough drag sets creating_frame. The later handlers only read that choice,
// so a new kind of gesture has to be decided in press() and cleared in release().
class TypeTool final : public Tool {
 public:
  explicit TypeTool(bool vertical_text) : vertical(vertical_text) {}

  std::string_view id() const override { return vertical ? "verticalType" : "type"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down:
      case PointerPhase::DoubleClick: return press(ctx, p, ev);
      case PointerPhase::Drag: return drag(ctx, p, ev.mods);
      case PointerPhase::Up: return release(ctx, p, ev.mods);
      default: return {};
    }
  }

  ToolOutcome on_key(const ToolContext& ctx, ToolKey key, const Mods& mods) override {
    // Without an insertion point no key is handled. This check also makes the dereference of
    // edit_state.text in the Tab case valid.
    if (!has_text_point(ctx)) return {};
    auto text_move_command = [&](std::string_view dir) {
      return ToolOutcome{run_action("text.move", json::Value::object({{"dir", dir},
                                                                      {"extend", mods.shift},
                                                                      {"word", mods.alt || mods.ctrl}}))};
    };
    switch (key) {
      case ToolKey::Enter:
        // Shift+Enter inserts U+2028, the Unicode line separator, in place of the newline
        // character.
        return {run_action("text.insert",
                           json::Value::object({{"text", mods.shift ? "\u2028" : "\n"}}))};
      case ToolKey::Escape:
        return {activate_action("selection"), run_action("text.exitToFrame", json::Value::empty_object())};
      case ToolKey::Backspace:
      case ToolKey::Delete:
        return {run_action("text.delete",
                           json::Value::object({{"forward", key == ToolKey::Delete}, {"word", mods.alt}}))};
      case ToolKey::ArrowUp: return text_move_command("up");
      case ToolKey::ArrowDown: return text_move_command("down");
      case ToolKey::ArrowLeft: return text_move_command("left");
      case ToolKey::ArrowRight: return text_move_command("right");
      // With Ctrl (Cmd) Home and End go to the story's start and end.
      case ToolKey::Home: return text_move_command(mods.ctrl || mods.cmd ? "storyStart" : "lineStart");
      case ToolKey::End: return text_move_command(mods.ctrl || mods.cmd ? "storyEnd" : "lineEnd");
      case ToolKey::Tab:
        // In a table cell Tab steps on to the next cell (text.insert does
        // that) and Shift+Tab back to the one before.
        if (mods.shift && std::holds_alternative<doc::CellTextTarget>(engine::text_sub_target(ctx.edit_state.text->cell)))
          return {run_action("table.prevCell", json::Value::empty_object())};
        return {run_action("text.insert", json::Value::object({{"text", "\t"}}))};
      default: return {};
    }
  }

  std::vector<OverlayShape> overlay(const ToolContext&) const override {
    // press() resets creating_frame but leaves guides alone, so this test is what keeps leftover
    // shapes from being drawn outside a frame drag.
    return creating_frame ? guides : std::vector<OverlayShape>{};
  }
  // Where a drag would draw a frame on a locked or hidden layer, the
  // pointer says that it will not.
  CursorKind cursor_at(const ToolContext& ctx, Point p, const Mods&) const override {
    // Once a frame is being drawn the refusal is no longer asked for, so the cursor stays the same
    // whatever the pointer passes over.
    if (!creating_frame && refusal_at(ctx, p)) return CursorKind::NotAllowed;
    return CursorKind::Text;
  }
  // A press on a frame the tool types in places the caret; anywhere else,
  // over a picture, a group or a locked empty frame too, a drag draws a
  // new frame, which a locked or hidden layer refuses.
  std::optional<std::string> refusal_at(const ToolContext& ctx, Point p) const override {
    return types_in_at(ctx, p) ? std::nullopt : new_item_refusal(ctx);
  }
  bool is_busy() const override { return creating_frame; }
  bool takes_keyboard(const ToolContext& ctx) const override { return has_text_point(ctx); }

 private:
  // Whether a press selects table rows or columns as a whole.
  static bool whole_rows_or_columns(const ToolContext& ctx) {
    const auto& cells = ctx.edit_state.cells;
    if (!cells || !ctx.document) return false;
    const doc::Story* story = doc::story_by_id(*ctx.document, cells->story);
    if (!story) return false;
    // A selection whose story or table can't be found counts as not whole, and the press then
    // places a caret as usual.
    auto found = story->extras->tables.find(cells->table);
    if (found == story->extras->tables.end()) return false;
    const doc::Table& table = *found->second;
    const auto rows = table.rows.size(), cols = table.columns.size();
    if (rows == 0 || cols == 0) return false;
    // r1 and c1 are inclusive, hence the + 1. In a table of 4 rows, r0 = 0 and r1 = 3 cover full
    // columns, while r1 = 2 does not.
    bool whole_columns = cells->r0 == 0 && cells->r1 + 1 == rows;
    bool whole_rows = cells->c0 == 0 && cells->c1 + 1 == cols;
    return whole_columns || whole_rows;
  }

  // The frame under the point that a press types in: a text frame, or an
  // empty frame that is not locked (the caret makes it a text frame).
  static std::optional<std::uint64_t> types_in_at(const ToolContext& ctx, Point p) {
    auto hit = hit_test_at(ctx, p);
    if (!hit) return std::nullopt;
    auto loc = doc::locate_item_by_id(*ctx.document, ItemId{hit->second});
    const doc::Item* item = loc ? doc::item_at(*ctx.document, *loc) : nullptr;
    if (!item) return std::nullopt;
    doc::ContentKind kind = item->content.kind();
    if (kind == doc::ContentKind::kGraphic || kind == doc::ContentKind::kGroup) return std::nullopt;
    // The lock matters only for an empty frame. A locked text frame still gets through and is
    // returned.
    if (kind == doc::ContentKind::kUnassigned && item->locked) return std::nullopt;
    return hit->second;
  }

  ToolOutcome press(const ToolContext& ctx, Point p, const PointerEvent& ev) {
    // Set even when the press hits no frame, because drag() needs it to start a new one. The
    // resets below drop whatever an earlier gesture left behind if its release never arrived.
    pressed = true;
    press_point = p;
    creating_frame = multi_click = false;
    caret_frame.reset();
    row_drag.reset();
    const std::optional<std::uint64_t> typed_in = types_in_at(ctx, p);
    if (!typed_in) return {};
    const std::uint64_t frame = *typed_in;
    json::Value point = json_point(spread_point_or_canvas(ctx, p));
    if (ev.phase == PointerPhase::DoubleClick || ev.clicks >= 2) {
      caret_frame = frame;
      multi_click = true;
      // A DoubleClick event may arrive with a count of 1. Raising it to 2 keeps the count in step
      // with the branch taken.
      unsigned clicks = std::max<unsigned>(ev.clicks, 2);
      return {run_action("text.selectAt",
                         json::Value::object({{"frame", frame}, {"point", point}, {"unit", unit_for_clicks(clicks)}}))};
    }
    if (ev.mods.shift) {
      caret_frame = frame;
      return {run_action("text.extendTo", json::Value::object({{"frame", frame}, {"point", point}}))};
    }
    // Tested after multiple clicks and Shift, so those still act on the text when whole rows or
    // columns are selected. No command is sent yet, since only the release tells a click from a
    // drag of the cells.
    if (whole_rows_or_columns(ctx)) {
      row_drag = frame;
      return {};
    }
    caret_frame = frame;
    return {run_action("text.placeCaret", json::Value::object({{"frame", frame}, {"point", point}}))};
  }

  ToolOutcome drag(const ToolContext& ctx, Point p, const Mods& mods) {
    // A row drag is carried out on release, and after a multiple click, dragging must not replace
    // the selected unit.
    if (!pressed || row_drag || multi_click) return {};
    if (caret_frame)
      return {run_action("text.extendTo",
                         json::Value::object({{"frame", *caret_frame}, {"point", json_point(spread_point_or_canvas(ctx, p))}}))};
    // The threshold applies only until the frame exists. After that, the box may shrink below it
    // and still be updated.
    if (!creating_frame && distance(p, press_point) < pixels(ctx, kDragPixels)) return {};
    if (!creating_frame && !active_layer_takes_items(ctx)) return {};
    // The spread comes from the press point, not the pointer, so the frame stays on the spread
    // where it began even if the drag leaves it. A press that maps to no spread draws nothing.
    auto at = canvas_point_to_spread(ctx.layout, press_point);
    if (!at) return {};
    Point start = at->second;
    if (snapping_on(ctx)) start = snap_point(ctx, at->first, start).first;
    Point current = canvas_to_spread_of(ctx.layout, at->first, p);
    auto [box, shapes] = drawn_rect_with_modifiers(ctx, at->first, start, current, mods);
    guides = std::move(shapes);
    ToolOutcome out;
    // The begin action goes out once, ahead of the first update. release() sends the matching
    // finish action, and it relies on creating_frame to know that one is due.
    if (!creating_frame) {
      creating_frame = true;
      out.push_back(begin_action("Create Text Frame"));
    }
    out.push_back(update_action("frame.create", json::Value::object({{"spread", json_spread_ref(at->first)},
                                                                     {"shape", "rectangle"},
                                                                     {"content", "text"},
                                                                     {"rect", json_rect(box)},
                                                                     {"caret", true},
                                                                     {"vertical", vertical}})));
    return out;
  }

  ToolOutcome release(const ToolContext& ctx, Point p, const Mods& mods) {
    guides.clear();
    const bool was_pressed = pressed;
    pressed = false;
    // Measures press to release directly, not the path between. With a threshold of 3, a press at
    // (10, 10) released at (13, 10) has moved, but one dragged far away and back to (11, 10) has
    // not.
    const bool moved = was_pressed && distance(p, press_point) >= pixels(ctx, kDragPixels);
    if (row_drag) {
      std::uint64_t frame = *row_drag;
      row_drag.reset();
      if (moved)
        return {run_action("table.dropCells",
                           json::Value::object({{"frame", frame},
                                                {"from", json_point(spread_point_or_canvas(ctx, press_point))},
                                                {"to", json_point(spread_point_or_canvas(ctx, p))}}))};
      // The selected cells were only clicked, so the caret that press() held back is placed now,
      // at the press point.
      return {run_action("text.placeCaret", json::Value::object({{"frame", frame},
                                                                 {"point", json_point(spread_point_or_canvas(ctx, press_point))}}))};
    }
    if (creating_frame) {
      creating_frame = false;
      caret_frame.reset();
      return {finish_action()};
    }
    // Multiple clicks and Shift-clicks end here too, as press() sets caret_frame for them as well.
    if (caret_frame) {
      std::uint64_t frame = *caret_frame;
      caret_frame.reset();
      return {run_action("text.release", json::Value::object({{"frame", frame},
                                                              {"point", json_point(spread_point_or_canvas(ctx, p))},
                                                              {"moved", moved},
                                                              {"copy", mods.alt}}))};
    }
    // Reached when a press outside any typable frame never became a frame drag; nothing was begun,
    // so there is nothing to finish.
    return {};
  }

  bool pressed = false;
  Point press_point;
  std::optional<std::uint64_t> caret_frame;
  // Never set together with caret_frame: press() clears both and then sets at most one.
  std::optional<std::uint64_t> row_drag;
  std::vector<OverlayShape> guides;
  bool vertical = false;
  bool creating_frame = false;
  bool multi_click = false;
};

}  // namespace

// Each call makes a separate tool with its own gesture state; the flag changes its id and the
// "vertical" value sent with new frames.
std::shared_ptr<Tool> make_type_tool(bool vertical) { return std::make_shared<TypeTool>(vertical); }

}  // namespace qw::tools
