/*
 * Paints three panel controls by hand: an underlined link, a segmented switch and a heading that
 * opens and closes. Each reserves its rectangle first and then draws over it on the window's draw
 * list, with the colours of bar_colors and text laid out for either reading direction. The switch
 * holds no state: the caller passes the selected index and gets a click back. The heading keeps
 * its open flag in ImGui's storage between frames.
 */
#include "qw/desktop/widgets/section_controls.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/text.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

WidgetResponse link_label(uikit::Window& window, std::string_view id, std::string_view text, float width) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate(id, width, 21, {.heard = uikit::AccessibleName::shown(text), .value = text});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Weak text until hovered, then strong text.
  const ImU32 colour = r.hovered ? c.at(kPaletteStrongText + 1) : c.at(kPaletteWeakText + 1);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11, colour));
  // A label longer than its place (a translation that runs long) ends in
  // "…", its whole text shown on hover.
  const bool elided = laid->width > width;
  if (elided) laid = uikit::layout_truncated_label(window, text, text_format(11, colour), width);
  const float cy = (r.min.y + r.max.y) / 2;
  const bool rtl = uikit::holds_right_to_left(text);
  const float x = rtl ? r.max.x - laid->width : r.min.x;
  dl->PushClipRect(r.min, r.max, true);
  uikit::draw_bidi_text(window, dl, *laid, ImVec2(x, std::round(cy - laid->height / 2)));
  // Rounding and then adding a half puts the one-unit line on a pixel centre, which keeps it
  // crisp. A label from 20 to 41 has cy 30.5, so the underline lies at 37.5.
  const float line = std::round(cy + 6.5f) + 0.5f;
  dl->AddLine(ImVec2(x, line), ImVec2(x + std::min(laid->width, width), line), colour, 1.0f);
  dl->PopClipRect();
  if (elided && r.hovered) show_tooltip(window, text);
  return r;
}

// Both edges are computed from `left` instead of being summed up, so a segment ends exactly where
// the next begins. Left 10, width 90 and three segments give 10-40, 40-70 and 70-100. A count of
// zero returns before the division.
std::vector<std::pair<float, float>> segment_spans(float left, float width, std::size_t count) {
  std::vector<std::pair<float, float>> spans;
  if (count == 0) return spans;
  const float each = width / static_cast<float>(count);
  for (std::size_t i = 0; i < count; ++i)
    spans.emplace_back(left + each * static_cast<float>(i), left + each * static_cast<float>(i + 1));
  return spans;
}

// Works in two passes, since all segments share one height: the first breaks the texts into lines
// and settles that height, the second allocates and draws. The index in the result counts in
// `texts`, whatever the order on screen.
SegmentClick segmented_control(uikit::Window& window, std::span<const std::string> texts, std::size_t selected,
                               float width, bool rtl) {
  const BarColors c = bar_colors(window);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  SegmentClick result;
  const auto spans = segment_spans(origin.x, width, texts.size());
  // A text too wide for its segment (a narrow panel) goes on two lines, and
  // the switch grows to hold them; a word still too wide is set a point
  // smaller.
  std::vector<std::vector<std::string>> lines;
  std::vector<float> sizes;
  float height = 20;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Leaves 3 units free on either side of the centred text: a 60 wide segment has room for 54.
    const float room = spans[i].second - spans[i].first - 6;
    lines.push_back(lines_within(window, texts[i], text_format(11, 0), room));
    if (lines.back().size() > 1) height = 32;
    const bool fits = std::ranges::all_of(lines.back(), [&](const std::string& line) {
      return uikit::layout_bidi_text(window, line, text_format(11, 0))->width <= room;
    });
    sizes.push_back(fits ? 11.0f : 10.0f);
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Right to left, the first text takes the rightmost span: of three, text 0 goes to span 2.
    // Selection and clicks stay with `i`; only positions use `at`.
    const std::size_t at = rtl ? spans.size() - 1 - i : i;
    ImGui::SetCursorScreenPos(ImVec2(spans[at].first, origin.y));
    const std::string id = "seg:" + texts[i];
    WidgetResponse r =
        allocate(id, spans[at].second - spans[at].first, height, {.heard = uikit::AccessibleName::shown(texts[i])});
    const bool on = i == selected;
    if (on)
      dl->AddRectFilled(r.min, r.max, c.at(kPalettePressed + 1));
    else if (r.hovered)
      dl->AddRectFilled(r.min, r.max, c.at(kPaletteHover + 1));
    // Tested on the place on screen, not on `i`, so the leftmost segment goes without a divider in
    // both directions.
    if (at > 0) dl->AddLine(ImVec2(r.min.x + 0.5f, r.min.y), ImVec2(r.min.x + 0.5f, r.max.y), c.at(23));
    const ImU32 ink = on ? c.at(kPaletteAccent + 1) : c.at(kPaletteText + 1);
    std::vector<uikit::BidiTextRef> laid;
    float block = 0;
    for (const std::string& line : lines[i]) {
      laid.push_back(uikit::layout_bidi_text(window, line, text_format(sizes[i], ink)));
      block += laid.back()->height;
    }
    dl->PushClipRect(r.min, r.max, true);
    float y = std::round((r.min.y + r.max.y - block) / 2);
    for (const uikit::BidiTextRef& line : laid) {
      uikit::draw_bidi_text(window, dl, *line, ImVec2(std::round((r.min.x + r.max.x - line->width) / 2), y));
      y += line->height;
    }
    dl->PopClipRect();
    if (r.clicked) result = SegmentClick{true, i};
  }
  // The loop has moved the cursor, and right to left it ends at the leftmost segment. Going back
  // to the origin and claiming the whole switch as one item makes the layout continue below it
  // either way.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(std::max(width, 1.0f), height));
  dl->AddRect(origin, ImVec2(origin.x + width, origin.y + height), c.at(23));
  return result;
}

// Returns the state after this frame's input, so the caller can decide at once whether to draw
// what is under the heading.
bool collapsing_heading(uikit::Window& window, std::string_view id, std::string_view text, bool default_open,
                        bool rtl) {
  const BarColors c = bar_colors(window);
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // The hash includes ImGui's ID stack, so equal ids in different scopes open separately. The end
  // pointer is passed because a string_view need not end in a null character.
  const ImGuiID key = ImGui::GetID(id.data(), id.data() + id.size());
  bool open = storage->GetBool(key, default_open);
  WidgetResponse r = allocate_disclosure(id, std::max(ImGui::GetContentRegionAvail().x, 1.0f), 20, open,
                                         {.heard = uikit::AccessibleName::shown(text)});
  // Stored only on a change: until it is first toggled, a heading follows `default_open`.
  if (r.changed) storage->SetBool(key, open);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(r.min, r.max, ImGui::GetColorU32(r.hovered ? ImGuiCol_HeaderHovered : ImGuiCol_Header), 2);
  // The arrow points down when open, else towards the reading end.
  const float cy = (r.min.y + r.max.y) / 2;
  const float ax = rtl ? r.max.x - 13 : r.min.x + 13;
  // Mirrors the closed arrow: left to right its base is at ax - 2 and its tip at ax + 3, right to
  // left they are at ax + 2 and ax - 3.
  const float reading = rtl ? -1.0f : 1.0f;
  if (open)
    dl->AddTriangleFilled(ImVec2(ax - 4, cy - 2), ImVec2(ax + 4, cy - 2), ImVec2(ax, cy + 3), c.at(8));
  else
    dl->AddTriangleFilled(ImVec2(ax - 2 * reading, cy - 4), ImVec2(ax - 2 * reading, cy + 4),
                          ImVec2(ax + 3 * reading, cy), c.at(8));
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11.5f, c.at(8)));
  const float x = rtl ? r.max.x - 24 - laid->width : r.min.x + 24;
  dl->PushClipRect(r.min, r.max, true);
  uikit::draw_bidi_text(window, dl, *laid, ImVec2(x, std::round(cy - laid->height / 2)));
  dl->PopClipRect();
  return open;
}

}  // namespace qw::desktop
