/*
 * Draws the credits screen: a toolbar, a summary line, and contributors shown either as a wrapping
 * list of names or as a sortable table, plus a separate table of models. The view state lives in
 * the window's widget store, so the chosen name style, sort and layout carry over between frames.
 * In a frame the toolbar runs first and may change that state, then the rows are sorted by it,
 * then the body is drawn from the sorted pointers. A click on a table header comes after the
 * sorting, so its order shows from the next frame. Drawing must happen inside an ImGui frame, and
 * right-to-left layouts mirror the positions and leave the data order alone.
 */
#include "qw/desktop/widgets/credits.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/base/utf8.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/text.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop {

namespace {

// One way to sort, which is also one table column. Both texts are the English wording that the
// drawing code hands to translate_ui_text; the flag is the direction a freshly picked key starts
// with.
struct SortKey {
  std::string_view name;
  std::string_view header;
  bool ascending_when_picked;
};
// The index is the sort key, the table column counted from the reading start, and the case number
// in compare_contributors. Moving an entry means moving the matching case there and the matching
// cell in show_credits_table_body. Names and dates start ascending, the counts start with the
// largest first.
constexpr std::array<SortKey, kCreditSortKeys> kSortKeys = {{
    {"Name (A–Z)", "Name", true},
    {"Merged PRs", "PRs", false},
    {"Commits", "Commits", false},
    {"Lines added", "+LOC", false},
    {"Lines deleted", "−LOC", false},
    {"Line delta", "ΔLOC", false},
    {"Binary assets added", "+Bin", false},
    {"Binary assets removed", "−Bin", false},
    {"First commit", "First", true},
    {"Last commit", "Last", true},
}};

// Gives -1, 0 or 1 using only operator<, so it serves numbers and strings alike and never
// subtracts, which could wrap on unsigned counts.
template <class T>
int three_way(const T& a, const T& b) {
  return a < b ? -1 : b < a ? 1 : 0;
}

// The key ignores leading @ signs and letter case, so "@Ada" and "ada" compare equal and the @
// that credit_shown_name puts before a username does not affect the order. A name made only of @
// signs becomes an empty key, which sorts before other names.
std::string name_key(const CreditRow& row, std::uint8_t mode) {
  std::string name = credit_shown_name(row, mode);
  const std::size_t first = name.find_first_not_of('@');
  return lower_case(first == std::string::npos ? std::string_view() : std::string_view(name).substr(first));
}

// The signed line delta as a comparable pair (sign first).
std::pair<int, std::uint64_t> delta_key(const CreditRow& r) {
  // The larger count is always the one subtracted from, so the unsigned result cannot wrap. 10
  // added and 25 deleted give {-1, 15}; equal counts give {1, 0}, so zero ranks with the positive
  // deltas.
  if (r.lines_added >= r.lines_deleted) return {1, r.lines_added - r.lines_deleted};
  return {-1, r.lines_deleted - r.lines_added};
}

// Among negative deltas the larger magnitude is the smaller value, hence the swapped arguments:
// for -15 against -3 it compares 3 with 15 and returns -1, putting -15 first.
int compare_delta(const CreditRow& a, const CreditRow& b) {
  const auto [sa, ma] = delta_key(a);
  const auto [sb, mb] = delta_key(b);
  if (sa != sb) return sa < sb ? -1 : 1;
  return sa > 0 ? three_way(ma, mb) : three_way(mb, ma);
}

// A missing time counts as later than any present one, so it comes last ascending and first
// descending. Present times are compared as text, which matches time order only while they share
// one year-first, fixed-width format.
int compare_times(const std::string& a, const std::string& b) {
  if (a.empty() != b.empty()) return a.empty() ? 1 : -1;
  return three_way(a, b);
}

// The figures and names go through the shaped text, which has every
// character of them (the widgets' own font lacks the minus sign, the dashes
// and the arrows).
uikit::TextFormat cell_format(uikit::Window& window, ColorRole role = ColorRole::Text) {
  return style_format(window, TextStyle::Body, role);
}

// For use in the frame in which the item is hovered; the tooltip lasts only as long as it is
// submitted again.
void shaped_tooltip(uikit::Window& window, const std::string& text) {
  ImGui::BeginTooltip();
  bidi_label(window, text, cell_format(window));
  ImGui::EndTooltip();
}

// A table cell's text at its reading start: the left edge, or the right
// one right to left.
WidgetResponse cell(uikit::Window& window, const std::string& text, bool rtl, ColorRole role = ColorRole::Text) {
  const uikit::TextFormat format = cell_format(window, role);
  if (rtl) {
    const float w = uikit::layout_bidi_text(window, text, format)->width;
    // Pushes the text over by the space left in the cell: with 120 available and a text 45 wide,
    // it moves 75. Text wider than the cell is not moved, since a negative shift would carry it
    // into the neighbouring column.
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, ImGui::GetContentRegionAvail().x - w));
  }
  return bidi_label(window, text, format);
}

// Column k of n, counted from the reading start.
int column_at(int k, int n, bool rtl) { return rtl ? n - 1 - k : k; }

}  // namespace

// The vector is static so that the returned span stays valid after the call. An empty span is a
// normal result, for which show_credits_body draws a notice in place of the list.
std::span<const CreditRow> built_in_credit_rows() {
  // The contributors of this copy: none are built in yet.
  static const std::vector<CreditRow> rows;
  return rows;
}

std::span<const ModelCreditRow> built_in_model_rows() {
  static const std::vector<ModelCreditRow> rows;
  return rows;
}

// A key outside the table gives an empty view, so callers need no range check of their own before
// indexing.
std::string_view credit_sort_name(CreditsSortColumn key) {
  return key >= 0 && key < kCreditSortKeys ? kSortKeys[static_cast<std::size_t>(key)].name : std::string_view();
}

std::string_view credit_column_header(CreditsSortColumn key) {
  return key >= 0 && key < kCreditSortKeys ? kSortKeys[static_cast<std::size_t>(key)].header : std::string_view();
}

// Keys out of range leave the state untouched. Picking the key already in use puts its starting
// direction back, whereas click_credit_column flips it.
void pick_credit_sort_key(CreditsViewState& state, CreditsSortColumn key) {
  if (key < 0 || key >= kCreditSortKeys) return;
  state.sort_key = static_cast<std::uint8_t>(key);
  state.ascending = kSortKeys[static_cast<std::size_t>(key)].ascending_when_picked;
}

// With commits sorted descending, a click on Commits turns the order ascending; a click on Name
// instead switches the key and starts ascending, whatever the direction was before.
void click_credit_column(CreditsViewState& state, CreditsSortColumn key) {
  if (key == state.sort_key) state.ascending = !state.ascending;
  else pick_credit_sort_key(state, key);
}

// Falls back to the username with an @ before it when the wanted name is absent, and for any mode
// other than 1 or 2. A name that is present but empty is returned as it is.
std::string credit_shown_name(const CreditRow& row, std::uint8_t name_mode) {
  if (name_mode == 1 && row.display_name) return *row.display_name;
  if (name_mode == 2 && row.full_name) return *row.full_name;
  return "@" + row.username;
}

// The result is always for ascending order; sort_contributors applies the direction. An unknown
// column makes all rows equal, which leaves the order to the tie-breaks there. The name mode
// matters only for column 0, as that column sorts by the name being shown.
int compare_contributors(const CreditRow& a, const CreditRow& b, std::uint8_t name_mode, CreditsSortColumn column) {
  switch (column) {
    case 0: return three_way(name_key(a, name_mode), name_key(b, name_mode));
    case 1: return three_way(a.merged_prs, b.merged_prs);
    case 2: return three_way(a.commits, b.commits);
    case 3: return three_way(a.lines_added, b.lines_added);
    case 4: return three_way(a.lines_deleted, b.lines_deleted);
    case 5: return compare_delta(a, b);
    case 6: return three_way(a.binary_assets_added, b.binary_assets_added);
    case 7: return three_way(a.binary_assets_removed, b.binary_assets_removed);
    case 8: return compare_times(a.first_commit, b.first_commit);
    case 9: return compare_times(a.last_commit, b.last_commit);
    default: return 0;
  }
}

// The result points into the caller's rows, so their storage must outlive it and must not move
// while it is in use.
std::vector<const CreditRow*> sort_contributors(std::span<const CreditRow> rows, std::uint8_t name_mode,
                                                CreditsSortColumn column, bool ascending) {
  std::vector<const CreditRow*> out;
  out.reserve(rows.size());
  for (const CreditRow& r : rows) out.push_back(&r);
  std::stable_sort(out.begin(), out.end(), [&](const CreditRow* a, const CreditRow* b) {
    const int c = compare_contributors(*a, *b, name_mode, column);
    // Only the chosen column follows the direction. Ties are settled by shown name and then by
    // exact username, both ascending, so two people with 12 commits each keep the same relative
    // order when the direction is reversed. Testing c < 0 or c > 0, and not negating c < 0, keeps
    // equal rows from each claiming to come first, which std::stable_sort forbids.
    if (c != 0) return ascending ? c < 0 : c > 0;
    const int by_name = compare_contributors(*a, *b, name_mode, 0);
    if (by_name != 0) return by_name < 0;
    return a->username < b->username;
  });
  return out;
}

std::string u64_to_string(std::uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come are a multiple of three. For 1234567 that
    // is at i = 1, with six left, and at i = 4, with three left, giving 1,234,567; i = 0 is
    // excluded so that 123456 does not begin with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string format_signed_delta(__int128 value) {
  // The negation is done on the unsigned type because the lowest signed value has no positive
  // counterpart, and negating it as signed would overflow.
  const unsigned __int128 absolute =
      value < 0 ? -static_cast<unsigned __int128>(value) : static_cast<unsigned __int128>(value);
  constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();
  // Magnitudes beyond 64 bits are held at the largest 64-bit value, since std::to_string has no
  // 128-bit form. Zero is written as +0.
  const std::uint64_t magnitude = absolute > kLargest ? kLargest : static_cast<std::uint64_t>(absolute);
  return (value < 0 ? "−" : "+") + std::to_string(magnitude);
}

std::string line_delta_text(const CreditRow& row) {
  // Both counts are widened before subtracting; as unsigned 64-bit numbers 10 - 25 would wrap to a
  // huge value, where this gives −15.
  return format_signed_delta(static_cast<__int128>(row.lines_added) - static_cast<__int128>(row.lines_deleted));
}

// Cuts a timestamp down to its day: "2024-05-01T12:00:00Z" becomes "2024-05-01". Texts of ten
// bytes or fewer come back whole, and an empty one becomes a dash.
std::string credit_date_text(std::string_view time) {
  if (time.empty()) return "—";
  // The first ten bytes, unless the eleventh continues a character.
  if (time.size() < 11 || utf8::is_continuation(static_cast<unsigned char>(time[10]))) return std::string(time);
  return std::string(time.substr(0, 10));
}

// Carries the details that the name list leaves out, and the full timestamps that the table
// shortens to a day. A missing time appears as a dash, so the range at the end always has two
// sides.
std::string credit_row_summary(const CreditRow& r) {
  auto whole = [](const std::string& t) { return t.empty() ? std::string("—") : t; };
  return fmt::format("@{}: {} PRs, {} commits, +{} / −{} lines (Δ {}), +{} / −{} binary assets, {} – {}", r.username,
                     r.merged_prs, r.commits, u64_to_string(r.lines_added), u64_to_string(r.lines_deleted),
                     line_delta_text(r), r.binary_assets_added, r.binary_assets_removed, whole(r.first_commit),
                     whole(r.last_commit));
}

// The divisor never drops below kBuiltInCommitTotal, so a smaller total passed in cannot inflate
// the shares. With a divisor of 400, 50 commits give 12.5%.
std::string model_share_text(std::uint64_t commits, std::uint64_t total) {
  const std::uint64_t divisor = std::max(total, kBuiltInCommitTotal);
  return fmt::format("{:.1f}%", static_cast<double>(commits) * 100.0 / static_cast<double>(divisor));
}

void show_credits_toolbar(uikit::Window& window, CreditsViewState& state, bool rtl) {
  // Three groups, each read from the right in its own right-to-left order.
  auto group = [rtl](std::vector<std::function<void()>> items) {
    // The items are moved into the returned closure because it runs later, when the vector passed
    // to group is gone.
    return [rtl, items = std::move(items)] {
      for (std::size_t k = 0; k < items.size(); ++k) {
        if (k > 0) ImGui::SameLine();
        // ImGui lays items out from left to right, so right to left the list is walked backwards:
        // three items are drawn as 2, 1, 0, which leaves item 0 rightmost, where reading starts.
        items[rtl ? items.size() - 1 - k : k]();
      }
    };
  };
  const std::string_view language = window_language(window);
  // A label centred on the buttons' height, in the interface's language.
  auto shown = [&](std::string_view text, ColorRole role = ColorRole::Text) {
    // The text is copied into the closure, since the view passed in may not last until the toolbar
    // is drawn.
    return [&window, text = std::string(text), role] {
      const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, cell_format(window, role));
      // Reserves the height of a framed button, so that the text can be centred in it and line up
      // with the buttons beside it. A box from 100 to 124 with text 17 high gives 103.5, rounded
      // to 104 to keep the glyphs on whole pixels.
      const WidgetResponse r = allocate_space(laid->width, ImGui::GetFrameHeight());
      uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                            ImVec2(r.min.x, std::round((r.min.y + r.max.y - laid->height) / 2)));
    };
  };
  auto label = [&](std::string_view text) { return shown(translate_ui_text(language, text)); };
  std::vector<std::function<void()>> show = {label("Show")};
  static constexpr const char* kModes[] = {"Username", "Display name", "Real name"};
  // The position in kModes is the value stored in name_mode and read by credit_shown_name, so the
  // two must keep the same order.
  for (int m = 0; m < 3; ++m)
    show.push_back([&window, &state, m, language] {
      const std::string id = "credits_mode_" + std::to_string(m);
      if (mixed_direction_button(window, id, translate_ui_text(language, kModes[m]), state.name_mode == m ? ButtonLook::Selected : ButtonLook::Frameless)
              .clicked)
        state.name_mode = static_cast<std::uint8_t>(m);
    });
  std::vector<std::function<void()>> sort = {label("Sort")};
  sort.push_back([&window, &state, rtl, language] {
    std::vector<std::string> credits_sort_menu;
    // The menu is filled in key order, because the index picked from it is used directly as the
    // new sort key.
    for (int k = 0; k < kCreditSortKeys; ++k) credits_sort_menu.emplace_back(translate_ui_text(language, credit_sort_name(k)));
    if (auto picked = dropdown_select(window, "credits_sort", uikit::AccessibleName(translate_ui_text(language, "Sort")),
                                      translate_ui_text(language, credit_sort_name(state.sort_key)), credits_sort_menu,
                                      static_cast<std::size_t>(state.sort_key), 170, rtl))
      pick_credit_sort_key(state, static_cast<int>(*picked));
  });
  sort.push_back([&window, &state, language] {
    const WidgetResponse r =
        mixed_direction_button(window, "credits_direction", state.ascending ? "▲" : "▼", ButtonLook::Frameless);
    if (r.clicked) state.ascending = !state.ascending;
    if (r.hovered) show_tooltip(window, translate_ui_text(language, "Reverse the order"));
  });
  std::vector<std::function<void()>> views;
  views.push_back([&window, &state, language] {
    if (mixed_direction_button(window, "credits_grab_bag", translate_ui_text(language, "Grab bag"), state.table_view ? ButtonLook::Frameless : ButtonLook::Selected)
            .clicked)
      state.table_view = false;
  });
  views.push_back([&window, &state, language] {
    if (mixed_direction_button(window, "credits_table_view", translate_ui_text(language, "Table"), state.table_view ? ButtonLook::Selected : ButtonLook::Frameless)
            .clicked)
      state.table_view = true;
  });
  // The groups hold references to state and window and to locals here, so they must be run before
  // this function returns.
  const std::function<void()> groups[] = {group(std::move(show)), group(std::move(sort)), group(std::move(views))};
  const auto divider = shown("|", ColorRole::Weak);
  uikit::directed_row("credits_toolbar", rtl, groups, [&](std::size_t) {
    ImGui::SameLine();
    divider();
    ImGui::SameLine();
  });
}

namespace {

// The grab bag: the names one after another from the reading start,
// wrapping, with a dot between; each name's numbers on hover.
void show_credits_name_list(uikit::Window& window, std::span<const CreditRow* const> rows, std::uint8_t name_mode,
                            bool rtl) {
  const uikit::TextFormat name_format = cell_format(window), dot_format = cell_format(window, ColorRole::Weak);
  const float gap = ImGui::GetStyle().ItemSpacing.x;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The lower limit keeps the wrapping width and the closing Dummy positive in a very narrow
  // window.
  const float avail = std::max(ImGui::GetContentRegionAvail().x, 10.0f);
  const uikit::BidiTextRef dot = uikit::layout_bidi_text(window, "·", dot_format);
  uikit::EdgeCursor place{rtl ? origin.x + avail : origin.x, rtl};
  float y = origin.y, line_h = 0, used = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string name = credit_shown_name(*rows[i], name_mode);
    const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, name, name_format);
    // What the name adds to the line: after the first name that includes the dot and a gap on both
    // sides of it. With 300 available, 200 used, a gap of 8 and a dot of 4, a name 90 wide needs
    // 110 and wraps.
    const float need = (i > 0 ? dot->width + 2 * gap : 0) + laid->width;
    if (i > 0 && used + need > avail) {
      // Wrapping skips the dot, so no line starts or ends with one. The line advances by its
      // tallest name, as names in different scripts can differ in height. A name wider than the
      // whole area still gets a line and runs past the edge.
      y += line_h + ImGui::GetStyle().ItemSpacing.y;
      place = uikit::EdgeCursor{rtl ? origin.x + avail : origin.x, rtl};
      used = 0;
      line_h = 0;
    } else if (i > 0) {
      uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *dot, ImVec2(place.take(dot->width, gap), y));
      used += dot->width + gap;
    }
    // No gap is taken when used is 0, so the first name on a line sits flush with the reading
    // edge.
    const float x = place.take(laid->width, used > 0 ? gap : 0);
    used += laid->width + (used > 0 ? gap : 0);
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    if (bidi_label(window, name, name_format).hovered) shaped_tooltip(window, credit_row_summary(*rows[i]));
    line_h = std::max(line_h, laid->height);
  }
  ImGui::SetCursorScreenPos(ImVec2(origin.x, y + line_h));
  // Moving the cursor does not by itself enlarge an ImGui window's content; this empty item does,
  // so the scroll area reaches the last line.
  ImGui::Dummy(ImVec2(avail, 0));
}

// The contributors table: its headers, which sort by their column, and a
// row per contributor.
void show_credits_table_body(uikit::Window& window, std::span<const CreditRow* const> rows, CreditsViewState& state,
                             bool rtl) {
  // ImGui requires EndTable only when BeginTable returned true, hence the early return.
  if (!ImGui::BeginTable("credits_table", kCreditSortKeys, ImGuiTableFlags_RowBg)) return;
  ImGui::TableNextRow();
  for (int k = 0; k < kCreditSortKeys; ++k) {
    ImGui::TableSetColumnIndex(column_at(k, kCreditSortKeys, rtl));
    std::string label(translate_ui_text(window_language(window), credit_column_header(k)));
    // The arrow goes on the label only; the button's id is built from the column number, so it
    // stays the same when the sort or the language changes.
    if (k == state.sort_key) label += state.ascending ? " ▲" : " ▼";
    const WidgetResponse header =
        mixed_direction_button(window, "credits_header_" + std::to_string(k), label, ButtonLook::Frameless);
    if (header.clicked) click_credit_column(state, k);
    control_tooltip(window, translate_ui_text(window_language(window), credit_sort_name(k)), header.hovered);
  }
  for (const CreditRow* r : rows) {
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(column_at(0, kCreditSortKeys, rtl));
    if (cell(window, credit_shown_name(*r, state.name_mode), rtl).hovered)
      shaped_tooltip(window, credit_row_summary(*r));
    // These are the values for sort keys 1 to 9 in that order, since cell c goes to column c + 1
    // under the header of that key. Column 0, the name, is drawn above because it alone has a
    // tooltip.
    const std::string cells[] = {u64_to_string(r->merged_prs),   u64_to_string(r->commits),
                                 u64_to_string(r->lines_added),  u64_to_string(r->lines_deleted),
                                 line_delta_text(*r),            u64_to_string(r->binary_assets_added),
                                 u64_to_string(r->binary_assets_removed), credit_date_text(r->first_commit),
                                 credit_date_text(r->last_commit)};
    for (int c = 0; c < 9; ++c) {
      ImGui::TableSetColumnIndex(column_at(c + 1, kCreditSortKeys, rtl));
      cell(window, cells[c], rtl);
    }
  }
  ImGui::EndTable();
}

}  // namespace

void show_credits_body(uikit::Window& window, std::span<const CreditRow* const> rows, CreditsViewState& state,
                       bool rtl) {
  // Checked before the layout is chosen, so the notice appears in both, and neither drawing
  // function is called with nothing to draw.
  if (rows.empty()) {
    show_mixed_direction_label(window, {}, translate_ui_text(window_language(window), "No contributor data was built into this copy."),
                               cell_format(window), reading_start(rtl));
    return;
  }
  if (state.table_view)
    show_credits_table_body(window, rows, state, rtl);
  else
    show_credits_name_list(window, rows, state.name_mode, rtl);
}

void show_credits_view(uikit::Window& window, std::span<const CreditRow> rows, std::uint64_t total, bool rtl) {
  // ImGui::GetID mixes in the current id stack, so the state is found again only while this is
  // called under the same ids from frame to frame.
  CreditsViewState& state = window.widget_store().get<CreditsViewState>(ImGui::GetID("credits_view"));
  // Must come before the sorting below, so that a change made in the toolbar shows in this same
  // frame.
  show_credits_toolbar(window, state, rtl);
  const auto sorted = sort_contributors(rows, state.name_mode, state.sort_key, state.ascending);
  const std::string summary =
      fill_placeholder(fill_placeholder(std::string(translate_ui_text(window_language(window), "{count} contributors · {commits} commits")),
                                        "count", std::to_string(sorted.size())),
                       "commits", u64_to_string(total));
  // Taken before the label is drawn, as the label moves the cursor; the region then spans from
  // here down to where the cursor ends up.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  show_mixed_direction_label(window, {}, summary, cell_format(window), reading_start(rtl));
  uikit::region({.name = "credits_summary", .value = summary}, at,
                ImVec2(at.x + ImGui::GetContentRegionAvail().x, ImGui::GetCursorScreenPos().y));
  ImGui::Separator();
  if (ImGui::BeginChild("credits_scroll", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar))
    show_credits_body(window, sorted, state, rtl);
  // Called whatever BeginChild returned, as ImGui demands for child windows, unlike the table
  // calls.
  ImGui::EndChild();
}

namespace {

// The models table's header row in strong text and one row per model.
void show_models_table_body(uikit::Window& window, std::span<const ModelCreditRow> rows, std::uint64_t total,
                            bool rtl) {
  ImGui::TableNextRow();
  static constexpr const char* kHeaders[] = {"Company", "Model", "Version", "Commits", "% of all commits", "Lines +/−"};
  for (int c = 0; c < 6; ++c) {
    ImGui::TableSetColumnIndex(column_at(c, 6, rtl));
    cell(window, std::string(translate_ui_text(window_language(window), kHeaders[c])), rtl, ColorRole::Strong);
  }
  for (const ModelCreditRow& r : rows) {
    ImGui::TableNextRow();
    // In the order of kHeaders. The share is measured against the total passed in and not the sum
    // of these rows, so the column need not add up to 100%.
    const std::string cells[] = {r.company, r.model, r.version, u64_to_string(r.commits),
                                 model_share_text(r.commits, total),
                                 fmt::format("+{} / −{}", u64_to_string(r.lines_added), u64_to_string(r.lines_deleted))};
    for (int c = 0; c < 6; ++c) {
      ImGui::TableSetColumnIndex(column_at(c, 6, rtl));
      cell(window, cells[c], rtl);
    }
  }
}

}  // namespace

void show_models_table(uikit::Window& window, std::span<const ModelCreditRow> rows, std::uint64_t total,
                       bool rtl) {
  if (!ImGui::BeginTable("credits_models", 6, ImGuiTableFlags_RowBg)) return;
  show_models_table_body(window, rows, total, rtl);
  ImGui::EndTable();
}

}  // namespace qw::desktop
