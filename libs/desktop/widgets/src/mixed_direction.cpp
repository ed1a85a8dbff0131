/*
 * Lays out and paints text that mixes Arabic with left-to-right text. layout_mixed_text cuts each
 * line into runs of one direction, measures them, wraps them in reading order and only then puts
 * the runs of each finished line in visual order. The result holds pieces with x positions, which
 * paint_mixed_lines draws. The label and the button at the end wrap these two steps in ImGui
 * items. The layouter is passed in as a function, so the layout itself needs no window.
 */
#include "qw/desktop/widgets/mixed_direction.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <imgui_internal.h>
#include <unicode/uchar.h>

#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

bool in(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Western, Arabic-Indic and extended Arabic-Indic digits: numbers read from left to right inside
// Arabic text too.
bool is_left_to_right_digit(char32_t c) {
  return in(c, U'0', U'9') || in(c, 0x0660, 0x0669) || in(c, 0x06F0, 0x06F9);
}

// The character's counterpart in the Unicode bidi mirroring pairs
// (Bidi_Mirroring_Glyph): brackets, quotation marks, "≤" and "≥", "∈" and
// "∋" and the rest; the character itself when it has none.
char32_t mirrored(char32_t c) { return static_cast<char32_t>(u_charMirror(static_cast<UChar32>(c))); }

// The pieces a run is drawn as: an Arabic run is one piece that the text
// layout shapes and sets right to left; another right-to-left run is
// reversed here; a left-to-right run with Arabic-Indic digits is drawn a
// code point at a time, so the layout cannot turn their order.
std::vector<std::string> run_pieces(const DirectionRun& run) {
  const std::u32string cps = uikit::decode_utf8(run.text);
  const bool arabic = std::any_of(cps.begin(), cps.end(), is_arabic_char);
  if (run.rtl && arabic) return {mirror_brackets(run.text)};
  // With the classes used here, such a run holds only neutral characters, such as punctuation,
  // that took the right-to-left direction around them.
  if (run.rtl) return {reverse_mirrored(run.text)};
  if (arabic) {
    std::vector<std::string> out;
    for (char32_t c : cps) out.push_back(uikit::encode_utf8(std::u32string(1, c)));
    return out;
  }
  return {run.text};
}

// One run with its measured pieces. A run that is a space has no pieces, only a width.
struct MeasuredRun {
  DirectionRun run;
  std::vector<MixedPiece> pieces;
  float width = 0;
};

// The job carries no colour and no wrap width: the colour is given when painting, and wrapping is
// done between runs.
Res<std::shared_ptr<const uikit::TextLayout>> lay_out(const TextLayouter& layouter, const MixedFont& font,
                                                      std::string text) {
  uikit::LayoutJob job;
  job.text = std::move(text);
  job.family = font.family;
  job.size_px = font.size;
  return layouter(job);
}

ImU32 role_color(uikit::Window& window, ColorRole role) {
  // Without a stored palette the strong and weak roles fall back to ImGui's own text colours. The
  // plain role reads ImGui's colour in either case.
  const std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  switch (role) {
    case ColorRole::Strong:
      return palette ? (*palette)[kPaletteStrongText] : ImGui::GetColorU32(ImGuiCol_Text);
    case ColorRole::Weak:
      return palette ? (*palette)[kPaletteWeakText] : ImGui::GetColorU32(ImGuiCol_TextDisabled);
    case ColorRole::Text:
      break;
  }
  return ImGui::GetColorU32(ImGuiCol_Text);
}

}  // namespace

// The returned function holds a reference to the window and must not outlive it.
TextLayouter window_text_layouter(uikit::Window& window) {
  return [&window](const uikit::LayoutJob& job) { return window.layout_cached(job); };
}

// Tests for the Arabic blocks and presentation forms as whole ranges, so the digits and separators
// inside them pass too.
bool is_arabic_char(char32_t c) {
  return in(c, 0x0600, 0x06FF) || in(c, 0x0750, 0x077F) || in(c, 0x08A0, 0x08FF) || in(c, 0xFB50, 0xFDFF) ||
         in(c, 0xFE70, 0xFEFF);
}

// The order of the tests matters. Arabic-Indic digits and the two number separators lie inside the
// Arabic range and would turn right to left if that test came first. Other alphabetic characters
// from U+00AA up read left to right, and what remains is neutral.
DirectionClass direction_class(char32_t c) {
  if (is_left_to_right_digit(c) || in(c, U'a', U'z') || in(c, U'A', U'Z')) return DirectionClass::LeftToRight;
  if (c == 0x066B || c == 0x066C) return DirectionClass::Neutral;
  if (is_arabic_char(c)) return DirectionClass::RightToLeft;
  if (c >= 0xAA && c <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC))
    return DirectionClass::LeftToRight;
  return DirectionClass::Neutral;
}

std::string mirror_brackets(std::string_view text) {
  std::u32string cps = uikit::decode_utf8(text);
  for (char32_t& c : cps) c = mirrored(c);
  return uikit::encode_utf8(cps);
}

// "!(" becomes ")!": the order turns, and the bracket is swapped so that it still opens towards
// the text that follows it in reading order.
std::string reverse_mirrored(std::string_view text) {
  std::u32string cps = uikit::decode_utf8(text);
  std::reverse(cps.begin(), cps.end());
  for (char32_t& c : cps) c = mirrored(c);
  return uikit::encode_utf8(cps);
}

// Works in two passes: neutral characters first get a direction, then the line is cut where the
// direction or the kind of run changes. In a left-to-right line, "a (b" gives the runs "a", " "
// and "(b". The runs stay in reading order.
std::vector<DirectionRun> split_direction_runs(std::string_view line, bool rtl) {
  const std::u32string cps = uikit::decode_utf8(line);
  const DirectionClass paragraph = rtl ? DirectionClass::RightToLeft : DirectionClass::LeftToRight;
  std::vector<DirectionClass> cls(cps.size());
  for (std::size_t i = 0; i < cps.size(); ++i) cls[i] = direction_class(cps[i]);
  // Neutrals take the direction around them when both sides agree, else
  // the paragraph's.
  for (std::size_t i = 0; i < cps.size();) {
    if (cls[i] != DirectionClass::Neutral) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < cps.size() && cls[end] == DirectionClass::Neutral) ++end;
    // The ends of the line count as the paragraph's direction. A space between a Latin and an
    // Arabic letter has two different sides and takes the paragraph's direction as well.
    const DirectionClass before = i == 0 ? paragraph : cls[i - 1];
    const DirectionClass after = end == cps.size() ? paragraph : cls[end];
    const DirectionClass take = before == after ? before : paragraph;
    for (std::size_t k = i; k < end; ++k) cls[k] = take;
    i = end;
  }
  std::vector<DirectionRun> runs;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const bool r = cls[i] == DirectionClass::RightToLeft;
    const bool space = cps[i] == U' ';
    // Each space is a run of its own, since wrapping breaks at spaces and trimming removes them
    // one by one. A right-to-left run is also cut between Arabic and other characters, because
    // run_pieces treats the two differently. The look back at i - 1 is sound because the first
    // character already starts a run through runs.empty().
    const bool starts = runs.empty() || runs.back().rtl != r || space || runs.back().is_space ||
                        (r && is_arabic_char(cps[i]) != is_arabic_char(cps[i - 1]));
    if (starts) runs.push_back({"", r, space});
    runs.back().text += uikit::encode_utf8(std::u32string(1, cps[i]));
  }
  return runs;
}

// Gives the indices of the runs from left to right, by the reversal rule of the Unicode bidi
// algorithm: from the highest level down, each stretch at that level or above is reversed. In a
// right-to-left paragraph, two Arabic runs followed by three Latin ones have levels 1 1 2 2 2.
// Level 2 turns 0 1 2 3 4 into 0 1 4 3 2, and level 1 turns that into 2 3 4 1 0, so the Latin part
// stands at the left, in its own order.
std::vector<std::size_t> visual_run_order(const std::vector<DirectionRun>& runs, bool rtl) {
  std::vector<std::size_t> order(runs.size());
  std::vector<int> level(runs.size());
  int highest = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    order[i] = i;
    level[i] = runs[i].rtl ? 1 : (rtl ? 2 : 0);
    highest = std::max(highest, level[i]);
  }
  for (int k = highest; k >= 1; --k)
    for (std::size_t i = 0; i < order.size();) {
      if (level[order[i]] < k) {
        ++i;
        continue;
      }
      std::size_t end = i;
      while (end < order.size() && level[order[end]] >= k) ++end;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i), order.begin() + static_cast<std::ptrdiff_t>(end));
      i = end;
    }
  return order;
}

// Any piece that cannot be laid out ends the whole layout with its error; no partial result is
// returned.
Res<MixedLayout> layout_mixed_text(const TextLayouter& layouter, std::string_view text, bool rtl,
                                   const MixedFont& font, float wrap_width) {
  auto space = lay_out(layouter, font, " ");
  auto spaced = lay_out(layouter, font, "a a");
  auto tight = lay_out(layouter, font, "aa");
  if (!space) return std::unexpected(space.error());
  if (!spaced) return std::unexpected(spaced.error());
  if (!tight) return std::unexpected(tight.error());
  const float h_space = (*space)->height;
  // The width of a space is what it adds between two letters: 25 for "a a" against 20 for "aa"
  // gives 5. The floor of 1 keeps words apart where the difference comes out as nothing.
  const float w_space = std::max((*spaced)->width - (*tight)->width, 1.0f);

  MixedLayout out;
  out.font_size = font.size;
  std::size_t start = 0;
  // Runs once for each newline and once more for the rest, so an empty text gives one blank line
  // and a newline at the end adds another.
  while (true) {
    const std::size_t feed = text.find('\n', start);
    const std::string_view line = text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start);

    std::vector<MeasuredRun> runs;
    for (DirectionRun& run : split_direction_runs(line, rtl)) {
      MeasuredRun m;
      if (run.is_space) {
        m.width = w_space * static_cast<float>(uikit::decode_utf8(run.text).size());
      } else {
        for (std::string& piece : run_pieces(run)) {
          auto laid = lay_out(layouter, font, piece);
          if (!laid) return std::unexpected(laid.error());
          m.pieces.push_back({std::move(piece), *laid, (*laid)->width, (*laid)->height, 0});
          m.width += (*laid)->width;
        }
      }
      m.run = std::move(run);
      runs.push_back(std::move(m));
    }

    // Greedy breaking at spaces of the paragraph's direction; the runs
    // between two of them are one group, never split.
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // [first, last) of each line
    std::size_t line_start = 0;
    float so_far = 0;
    bool holds_text = false;
    for (std::size_t i = 0; i < runs.size();) {
      // A space of the other direction is no place to break: a Latin phrase inside an Arabic
      // paragraph stays together on one line.
      if (runs[i].run.is_space && runs[i].run.rtl == rtl) {
        so_far += runs[i].width;
        ++i;
        continue;
      }
      std::size_t end = i;
      float w = 0;
      bool group_text = false;
      while (end < runs.size() && !(runs[end].run.is_space && runs[end].run.rtl == rtl)) {
        w += runs[end].width;
        group_text |= !runs[end].run.is_space;
        ++end;
      }
      // A group moves to a new line only when the current one already holds text, so a group wider
      // than the wrap width overflows and leaves no blank line before it. With a width of 100, a
      // line at 68 and a group of 40 reach 108 and break; the new line then starts at 40. An
      // infinite width never breaks.
      if (wrap_width < so_far + w && holds_text) {
        spans.emplace_back(line_start, i);
        line_start = i;
        so_far = 0;
        holds_text = false;
      }
      so_far += w;
      holds_text |= group_text;
      i = end;
    }
    // Added even when there are no runs, which is how a blank line keeps its height.
    spans.emplace_back(line_start, runs.size());

    for (auto [first, last] : spans) {
      while (first < last && runs[first].run.is_space) ++first;
      while (last > first && runs[last - 1].run.is_space) --last;
      // The visual order is worked out from the runs of this line alone. Ordering the paragraph
      // before wrapping would put words on the wrong lines. The indices that come back count from
      // `first`.
      std::vector<DirectionRun> kept;
      for (std::size_t i = first; i < last; ++i) kept.push_back(runs[i].run);
      MixedLine ml;
      float x = 0, tallest = 0;
      for (std::size_t v : visual_run_order(kept, rtl)) {
        MeasuredRun& run = runs[first + v];
        if (run.run.is_space) {
          // A space only moves x forward; nothing is stored or drawn for it.
          x += run.width;
          continue;
        }
        for (const MixedPiece& piece : run.pieces) {
          MixedPiece placed = piece;
          placed.x = x;
          x += piece.width;
          tallest = std::max(tallest, piece.height);
          ml.pieces.push_back(std::move(placed));
        }
      }
      ml.width = x;
      // A line is at least as high as a space. The 2 added here is taken off again in
      // paint_mixed_lines, so both must change together.
      ml.height = std::max(h_space, tallest) + 2;
      // A width that is not a number is kept out of the total, which callers use to size their
      // items.
      if (!std::isnan(ml.width)) out.width = std::max(out.width, ml.width);
      out.height += ml.height;
      out.lines.push_back(std::move(ml));
    }
    if (feed == std::string_view::npos) break;
    start = feed + 1;
  }
  return out;
}

// Lines are aligned between min.x and max.x and stacked down from min.y; max.y is not read, so a
// tall layout runs on past it. In a line of height 18, a piece 12 high sits (18 - 2 - 12) / 2 = 2
// below the top.
void paint_mixed_lines(uikit::Window& window, ImDrawList* painter, const MixedLayout& layout, ImVec2 min, ImVec2 max,
                       LineAlign align, ImU32 color) {
  float y = min.y;
  for (const MixedLine& line : layout.lines) {
    const float x0 = align == LineAlign::Left     ? min.x
                     : align == LineAlign::Center ? (min.x + max.x) / 2 - line.width / 2
                                                  : max.x - line.width;
    for (const MixedPiece& piece : line.pieces) {
      if (piece.text.empty() || !piece.layout) continue;
      (void)uikit::draw_text(window, painter, *piece.layout,
                             ImVec2(x0 + piece.x, y + (line.height - 2 - piece.height) / 2), color, layout.font_size);
    }
    y += line.height;
  }
}

MixedFont text_style_font(uikit::Window& window, int style) {
  const TextStyles styles = load_text_styles(window.widget_store());
  // A style number outside 0 to 4 takes the nearest end, which keeps the index inside the table.
  const TextStyleFont& f = styles[static_cast<std::size_t>(std::clamp(style, 0, 4))];
  return MixedFont{std::string(f.family), f.size};
}

MixedResponse show_mixed_direction_label(uikit::Window& window, std::string_view text, bool rtl, const MixedFont& font,
                                         ColorRole role, LineAlign align) {
  MixedResponse r;
  const ImU32 color = role_color(window, role);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
  auto layout = layout_mixed_text(window_text_layouter(window), text, rtl, font, width);
  // A centred label takes the whole width, so that there is room to centre in; the others take
  // only the width of their text. If the layout failed, the item still takes up a line of the
  // font's size, and nothing is painted.
  const float w = align == LineAlign::Center ? width : std::min(layout ? layout->width : 0.0f, width);
  const float h = layout ? layout->height : font.size;
  // A label read from the right starts at the right end of the space.
  if (align == LineAlign::Right) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, width - w));
  r.min = ImGui::GetCursorScreenPos();
  r.max = ImVec2(r.min.x + w, r.min.y + h);
  ImGui::Dummy(ImVec2(w, h));
  r.hovered = ImGui::IsItemHovered();
  r.clicked = ImGui::IsItemClicked();
  // A label scrolled out of view skips the painting but still reports its rectangle.
  if (layout && ImGui::IsItemVisible())
    paint_mixed_lines(window, ImGui::GetWindowDrawList(), *layout, r.min, r.max, align, color);
  return r;
}

MixedResponse mixed_direction_button(uikit::Window& window, const char* id, std::string_view text, bool rtl,
                                     ButtonLook look, float min_width, float min_height) {
  MixedResponse r;
  const ImGuiStyle& style = ImGui::GetStyle();
  const MixedFont font = text_style_font(window, static_cast<int>(TextStyle::Button));
  // With no wrap width, the caption breaks only at its own newlines.
  auto layout = layout_mixed_text(window_text_layouter(window), text, rtl, font, std::numeric_limits<float>::infinity());
  const float lw = layout ? layout->width : 0, lh = layout ? layout->height : font.size;
  float w = lw + 2 * style.FramePadding.x;
  // NaN stands for "no minimum", here and for the height.
  if (!std::isnan(min_width)) w = std::max(w, min_width);
  w = std::max(w, 0.0f);
  float h = std::max(lh + 2 * style.FramePadding.y, ImGui::GetFrameHeight());
  if (!std::isnan(min_height)) h = std::max(h, min_height);
  r.min = ImGui::GetCursorScreenPos();
  r.max = ImVec2(r.min.x + w, r.min.y + h);
  // The invisible button handles the input and the layout; the look is painted over the same
  // rectangle below.
  r.clicked = ImGui::InvisibleButton(id, ImVec2(w, h));
  r.hovered = ImGui::IsItemHovered();
  // Recorded before the visibility test, so a button that is scrolled out of view has its
  // rectangle recorded too.
  record_widget_rect(window.widget_store(), id, r.min, r.max);
  if (!ImGui::IsItemVisible()) return r;

  // Keyboard focus and the frame of the click count as active for the standard and frameless
  // fills. The accent look tests only whether the button is held.
  const bool active = ImGui::IsItemActive() || ImGui::IsItemFocused() || r.clicked;
  // A colour of 0 has no alpha and is skipped when drawing, so a frameless button without the
  // pointer over it shows just its text.
  ImU32 fill = 0, outline = 0, ink = ImGui::GetColorU32(ImGuiCol_Text);
  const ImU32 border = ImGui::GetColorU32(ImGuiCol_Border);
  const ImU32 state_fill = ImGui::GetColorU32(active ? ImGuiCol_ButtonActive
                                              : r.hovered ? ImGuiCol_ButtonHovered
                                                          : ImGuiCol_Button);
  switch (look) {
    case ButtonLook::Accent:
      fill = ImGui::IsItemActive() ? IM_COL32(2, 112, 169, 217)
             : r.hovered           ? IM_COL32(14, 154, 223, 255)
                                   : IM_COL32(2, 132, 199, 255);
      ink = IM_COL32(255, 255, 255, 255);
      break;
    case ButtonLook::Selected:
      outline = border;
      fill = ImGui::GetColorU32(ImGuiCol_Header);
      break;
    case ButtonLook::Frameless:
      if (r.hovered) {
        outline = border;
        fill = state_fill;
      }
      break;
    case ButtonLook::Standard:
    default:
      outline = border;
      fill = state_fill;
      break;
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float radius = style.FrameRounding;
  if (fill & IM_COL32_A_MASK) dl->AddRectFilled(r.min, r.max, fill, radius);
  if (outline & IM_COL32_A_MASK) dl->AddRect(r.min, r.max, outline, radius);
  if (layout) {
    const ImVec2 c((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
    // The text block is centred in the button by its own size, and its lines are then centred
    // within the block.
    paint_mixed_lines(window, dl, *layout, ImVec2(c.x - lw / 2, c.y - lh / 2), ImVec2(c.x + lw / 2, c.y + lh / 2),
                      LineAlign::Center, ink);
  }
  return r;
}

}  // namespace qw::desktop
