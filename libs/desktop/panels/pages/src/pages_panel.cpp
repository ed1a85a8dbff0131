/*
 * Draws the pages panel anew each frame: the parent rows, the scrolling list of spreads with their
 * page thumbnails, the footer buttons and the page context menu. show_pages_panel() fills a
 * SpreadPass from the active document, and show_spread_rows() and show_page_thumbnail() read it
 * while drawing. A drop on a page or a right click is only noted in that pass and acted on after
 * the lists are finished. Changes to the document go out as commands, while drawing goes on from
 * the document reference taken at the start of the frame.
 */
#include "qw/desktop/panels/pages/pages_panel.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>

#include "qw/desktop/canvas/view_ops.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/pages/page_thumbnails.hpp"
#include "qw/desktop/widgets/page_options.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/dialog_state.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/desktop/widgets/panel_colors.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/doc/pages.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::pages {

namespace {

// Drag sources and drop targets find each other by this string, so the page thumbnails, the parent
// rows and the new page button have to use the same one.
constexpr const char* kPayloadType = "QW_PAGE_DRAG";
// Multiplied with the thumbnail's colours, so white paper turns this blue and dark content stays
// dark. kWhite as a tint leaves the picture unchanged. Without a texture, the same colour fills
// the page.
constexpr ImU32 kCurrentTint = IM_COL32(0x88, 0xC7, 0xFB, 0xFF);
constexpr ImU32 kWhite = IM_COL32(0xFF, 0xFF, 0xFF, 0xFF);
constexpr ImU32 kBlack = IM_COL32(0, 0, 0, 0xFF);
constexpr ImU32 kPageOutline = IM_COL32(0x4A, 0x4A, 0x4A, 0xFF);
constexpr ImU32 kDropOutline = IM_COL32(0x2F, 0x73, 0xE0, 0xFF);

// Rounds to the nearest 1/32: 10.04 * 32 = 321.28 becomes 321, which gives 10.03125.
float snap(float v) { return std::round(v * 32.0f) / 32.0f; }

void run(AppState& state, const PanelCommand& c) { (void)run_command_from_gui(state, c.id, c.params); }

// After entering or leaving parent editing every view is set up afresh.
void set_parent_editing(AppState& state, bool on) {
  (void)run_command_from_gui(state, "layout.parents.edit", json::Value::object({{"on", on}}));
  state.views.clear();
}

// The page index counts from 0, so with absolute numbering index 0 reads "1". Otherwise the
// document's own numbering decides, and the label need not match the index.
std::string page_label(const AppState& state, const doc::Document& document, std::size_t page) {
  if (state.engine.prefs.absolute_page_numbers) return std::to_string(page + 1);
  return doc::format_page_number(document, page);
}

// The label that follows the pointer during a drag, above everything.
void paint_page_drag_label(uikit::Window& window, std::string_view text, const PanelColors& c) {
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  if (!ImGui::IsMousePosValid(&pointer)) return;
  ImDrawList* painter = ImGui::GetForegroundDrawList();
  const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11, c.bright));
  const ImVec2 min(pointer.x + 10, pointer.y + 8);
  const ImVec2 max(min.x + laid->width + 10, min.y + laid->height + 6);
  painter->AddRectFilled(min, max, c.popup, 2);
  painter->AddRect(min, max, c.popup_border, 2, 0, 1);
  if (!text.empty()) uikit::draw_bidi_text(window, painter, *laid, ImVec2(min.x + 5, min.y + 3));
}

// Must follow the button it belongs to with no other item in between, since ImGui attaches the
// drag source to the last item submitted. ImGui's own preview tooltip is turned off because the
// label is painted by hand.
void start_drag(uikit::Window& window, const PageDragPayload& payload, std::string_view label, const PanelColors& c) {
  if (!ImGui::BeginDragDropSource(ImGuiDragDropFlags_SourceNoPreviewTooltip)) return;
  const std::string bytes = encode_page_payload(payload);
  // ImGui copies the bytes, so the local string may go at the end of this function.
  ImGui::SetDragDropPayload(kPayloadType, bytes.data(), bytes.size());
  paint_page_drag_label(window, label, c);
  ImGui::EndDragDropSource();
}

struct PendingPageDrop {
  PageDragPayload payload;
  std::size_t target = 0;
};

// True for a drag of any type, not just pages and parents: the payload's type is not looked at.
bool drag_in_progress() {
  const ImGuiPayload* p = ImGui::GetDragDropPayload();
  return p != nullptr;
}

// The page buttons of the footer: delete the current page, a new page after
// it (or a copy of a dropped page's spread at the end), and the current
// page's size menu.
void delete_page_button(AppState& state, uikit::Window& window, std::size_t page) {
  // The command takes a list of page indexes, counted from 0; here it holds just the current page.
  if (named_icon_button(window, "pages.delete", "trash", false, tr(state, "Delete selected pages"), 20).clicked)
    (void)run_command_from_gui(state, "layout.pages.delete",
                               json::Value::object({{"pages", json::Value::array({static_cast<std::uint64_t>(page)})}}));
}

void new_page_button(AppState& state, uikit::Window& window, const doc::Document& document, std::size_t page,
                     bool dragging) {
  const IconButtonResponse add = named_icon_button(window, "pages.new", "plus", dragging, tr(state, "Create new page"), 20);
  if (add.clicked)
    (void)run_command_from_gui(state, "layout.pages.insert",
                               json::Value::object({{"after", static_cast<std::uint64_t>(page)}, {"count", 1}}));
  if (ImGui::BeginDragDropTarget()) {
    if (const ImGuiPayload* p = ImGui::AcceptDragDropPayload(kPayloadType)) {
      // The payload is read by its stated size, not as a terminated string. A payload that does
      // not decode, or one that carries a parent row, is accepted and then ignored.
      const std::optional<PageDragPayload> dropped =
          decode_page_payload(std::string_view(static_cast<const char*>(p->Data), static_cast<std::size_t>(p->DataSize)));
      if (dropped && dropped->kind == PageDragPayload::Kind::page)
        if (auto held = spread_of_page(document, dropped->page))
          (void)run_command_from_gui(state, "layout.pages.duplicateSpread",
                                     json::Value::object({{"spread", static_cast<std::uint64_t>(held->spread)},
                                                          {"atEnd", true}}));
    }
    ImGui::EndDragDropTarget();
  }
}

void page_size_button(AppState& state, uikit::Window& window, const doc::Document& document, std::size_t page) {
  const IconButtonResponse size = named_icon_button(window, "pages.pageSize", "panel-pages", false, tr(state, "Edit page size"), 20);
  // Opened and begun in the same function, so both calls see the same ID stack and mean the same
  // popup. The begin call has to run on every frame for the menu to stay up.
  if (size.clicked) ImGui::OpenPopup("pages_page_size");
  if (uikit::begin_menu_popup("pages_page_size")) {
    show_page_size_menu(state, window, document, page);
    ImGui::EndPopup();
  }
}

// The three buttons, from the reading edge (the last first in Arabic and
// Hebrew), 2 points apart.
void show_page_buttons(AppState& state, uikit::Window& window, std::size_t current, bool dragging,
                       const doc::Document& document, bool mirrored) {
  const std::array<std::function<void()>, 3> buttons = {
      [&] { delete_page_button(state, window, current); },
      [&] { new_page_button(state, window, document, current, dragging); },
      [&] { page_size_button(state, window, document, current); }};
  for (std::size_t k = 0; k < buttons.size(); ++k) {
    if (k > 0) ImGui::SameLine(0, 2);
    // Mirrored, k = 0, 1, 2 picks buttons 2, 1, 0: page size first, delete last.
    buttons[mirrored ? buttons.size() - 1 - k : k]();
  }
}

void show_pages_panel_footer(AppState& state, uikit::Window& window, const doc::Document& document, const PanelColors& c,
                 std::size_t current, bool dragging) {
  std::string counts(tr(state, "{pages} Pages in {spreads} Spreads"));
  // Fills placeholders after translation, so a translation may put the two counts in any order.
  // Only the first occurrence of a key is replaced, and a missing key leaves the text as it is.
  auto replace = [&](std::string_view key, std::size_t v) {
    if (auto at = counts.find(key); at != std::string::npos) counts.replace(at, key.size(), std::to_string(v));
  };
  replace("{pages}", document_page_count(document));
  replace("{spreads}", document.spreads.size());
  // The counts, then the buttons, from the reading edge.
  const bool mirrored = right_to_left_language(state.ui.language);
  // The button group is a single item of this row, so show_page_buttons() is told about the
  // mirroring separately and orders its buttons itself.
  const std::array<std::function<void()>, 2> items = {
      [&] {
        ImGui::AlignTextToFramePadding();
        // A label: what the pointer did over it is not asked.
        (void)bidi_label_from_rich_text(window, counts, text_format(11, c.weak));
      },
      [&] { show_page_buttons(state, window, current, dragging, document, mirrored); }};
  uikit::directed_row("pages_footer", mirrored, items, [](std::size_t) { ImGui::SameLine(0, 8); });
}

// A parent row: the label and its page icons, at the far end (mirrored in
// Arabic and Hebrew: the label at the right, the icons at the left).
void show_parent_row(AppState& state, uikit::Window& window, const doc::Document& document, const ParentEntry& entry,
                     std::size_t index, bool parent_editing, const PanelColors& c) {
  // At least 1, so the button below does not get a zero or negative width when the panel is
  // squeezed.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  // Each row's button has the same "parent" ID; the pushed index keeps the rows apart.
  ImGui::PushID(static_cast<int>(index));
  // Named by what it shows, drawn inside it; the parent being edited is the
  // selected one.
  const std::string label = shown_parent_label(state.ui.language, entry);
  // The button comes first and takes the whole row, 29 high. Everything after it is painted over
  // its rectangle through the draw list, which adds no items, so the hover test and start_drag()
  // still refer to this button.
  uikit::invisible_button(
      uikit::made_as({.name = "pages.parent." + (entry.prefix ? *entry.prefix : std::string("none"))},
                     uikit::kind::list_row(parent_editing && entry.prefix)),
      uikit::AccessibleName::shown(label), "parent", ImVec2(width, 29));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* painter = ImGui::GetWindowDrawList();
  if (parent_editing && entry.prefix)
    painter->AddRectFilled(min, max, c.selection);
  else if (hovered)
    painter->AddRectFilled(min, max, c.hover);
  const uikit::MirroredBlock across{min.x, max.x - min.x, right_to_left_language(state.ui.language)};
  const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, label, text_format(11.5f, c.bright));
  const float cy = (min.y + max.y) / 2;
  uikit::draw_bidi_text(window, painter, *laid, ImVec2(across.x(3, laid->width), cy - laid->height / 2));
  const double page_w = document.settings.page_width, page_h = document.settings.page_height;
  // Icons are 24 high and keep the page's proportions: a page of 612 by 792 gives 24 * 612 / 792,
  // about 18.5 wide.
  const float w = static_cast<float>(24 * page_w / std::max(page_h, 1.0));
  // An entry without pages still gets one icon.
  const std::size_t n = std::max<std::size_t>(entry.page_count, 1);
  // The icons end 10 points in from the far end (the left end mirrored).
  const float icons_end = across.right_to_left ? min.x + 10 + static_cast<float>(n) * w : max.x - 10;
  // Goes from the far left icon to the right one. With two icons 18 wide ending at 190, k = 2
  // starts at 154 and k = 1 at 172; mirrored in a row starting at 0, icons_end is 10 + 36 = 46 and
  // they start at 10 and 28.
  for (std::size_t k = n; k >= 1; --k) {
    const float left = icons_end - static_cast<float>(k) * w;
    painter->AddRectFilled(ImVec2(left, cy - 12), ImVec2(left + w, cy + 12), kWhite);
    painter->AddRect(ImVec2(left, cy - 12), ImVec2(left + w, cy + 12), c.line, 0, 0, 0.5f);
  }
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  PageDragPayload payload;
  // The row without a prefix can be dragged as well, as the kind that stands for no parent. A
  // double click on it does nothing, since there is no parent to edit.
  payload.kind = entry.prefix ? PageDragPayload::Kind::parent : PageDragPayload::Kind::no_parent;
  if (entry.prefix) payload.prefix = *entry.prefix;
  start_drag(window, payload, label, c);
  if (hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && entry.prefix) set_parent_editing(state, true);
  ImGui::PopID();
}

// What one frame's drawing of the spreads shares. The fields up to parent_editing are set by
// show_pages_panel() before the rows are drawn; drop and open_menu start empty and are filled by
// the page they happen on.
struct SpreadPass {
  std::uint64_t uid = 0, generation = 0;
  std::shared_ptr<const doc::Document> snapshot;
  std::size_t current = 0;
  bool parent_editing = false;
  std::optional<PendingPageDrop> drop;
  std::optional<std::pair<std::size_t, std::size_t>> open_menu;  // page and spread of the menu to open
};

// p is the page's index in the whole document, spread_index that of its spread; min and size are
// in screen coordinates. The steps rely on the page button staying the last item: the hover tests,
// the drag source and the drop target all refer to it.
void show_page_thumbnail(AppState& state, uikit::Window& window, const doc::Document& document, std::size_t spread_index, const doc::Page& page,
                         std::size_t p, ImVec2 min, ImVec2 size, const PanelColors& c, SpreadPass& pass) {
  const ImVec2 max(min.x + size.x, min.y + size.y);
  ImGui::SetCursorScreenPos(min);
  ImGui::PushID(static_cast<int>(p));
  // The page's thumbnail, the current page's the selected one, named by
  // its page number (not by its parent's badge, which is drawn in it).
  const bool is_current = p == pass.current && !pass.parent_editing;
  const std::string number = page_label(state, document, p);
  uikit::invisible_button(
      uikit::made_as({.name = "pages.page." + std::to_string(p)}, uikit::kind::list_row(is_current)),
      uikit::AccessibleName::shown(std::string(tr(state, "Page")) + " " + number), "page",
      ImVec2(std::max(size.x, 1.0f), std::max(size.y, 1.0f)),
      ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  // A click counts on release, and only if the pointer stayed within the drag threshold, so
  // dragging a page does not also move the view. This threshold test still answers on the release
  // frame, when the button is no longer down.
  const bool clicked = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Left) &&
                       !ImGui::IsMouseDragPastThreshold(ImGuiMouseButton_Left) && !drag_in_progress();
  // The flag keeps this true while another item is held, so the hand cursor also appears over
  // pages during a drag. The click tests leave it out on purpose of staying with this page's own
  // button.
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  const bool secondary = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const bool current = p == pass.current && !pass.parent_editing;
  const ImU32 tint = current ? kCurrentTint : kWhite;
  // Looked up only for pages in view, since a lookup can queue a drawing job. Until the first
  // picture arrives the page is a plain rectangle in the tint colour.
  std::optional<ImTextureID> texture;
  if (ImGui::IsRectVisible(min, max))
    texture = PageThumbnails::of(window).lookup(window, pass.uid, pass.generation, pass.snapshot, p);
  if (texture)
    painter->AddImage(*texture, min, max, ImVec2(0, 0), ImVec2(1, 1), tint);
  else
    painter->AddRectFilled(min, max, tint);
  painter->AddRect(min, max, kPageOutline, 0, 0, 0.5f);
  // The parent badge.
  if (page.parent)
    for (const doc::SpreadHandle& parent : document.parents)
      if (parent->id == *page.parent) {
        // A parent without a name record gives an empty prefix, which leaves a blank badge 2 wide.
        const std::string prefix = parent->parent ? parent->parent->prefix : std::string();
        const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, prefix, semibold_format(9.5f, kBlack));
        const float bw = laid->width + 2;
        // Left pages carry the badge in their left corner; every other side has it at the right,
        // flush with the page edge.
        const float left = page.side == doc::PageSide::kLeft ? min.x : max.x - bw;
        painter->AddRectFilled(ImVec2(left, min.y), ImVec2(left + bw, min.y + 10), kWhite);
        uikit::draw_bidi_text(window, painter, *laid, ImVec2(left + 1, min.y - 0.5f));
        break;
      }
  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  PageDragPayload payload;
  payload.page = p;
  start_drag(window, payload, number, c);
  if (ImGui::BeginDragDropTarget()) {
    painter->AddRect(ImVec2(min.x - 1.5f, min.y - 1.5f), ImVec2(max.x + 1.5f, max.y + 1.5f), kDropOutline, 0, 0, 2);
    // ImGui returns the payload here only on the frame the button is released, so the outline
    // above shows during the whole hover but the drop is noted once.
    if (const ImGuiPayload* got = ImGui::AcceptDragDropPayload(kPayloadType)) {
      if (auto dropped = decode_page_payload(
              std::string_view(static_cast<const char*>(got->Data), static_cast<std::size_t>(got->DataSize))))
        pass.drop = PendingPageDrop{*dropped, p};
    }
    ImGui::EndDragDropTarget();
  }
  if (clicked) {
    // Leaving parent editing discards the views, so it has to come before the view is centred on
    // the page; the other way round the new position would be lost.
    if (pass.parent_editing) {
      set_parent_editing(state, false);
      // The view set up afresh is fitted here, as a document shown anew
      // is, so that the page clicked stays in view: left unfitted, the
      // canvas's first fit put the first spread back in its place.
      if (state.canvas_rect) fit_view(state, *state.canvas_rect, "spread");
    }
    center_view_on_page(state, p);
  }
  if (secondary) pass.open_menu = std::make_pair(p, spread_index);
  // The page number below the page.
  const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, number, semibold_format(11, kWhite));
  const ImVec2 centre((min.x + max.x) / 2, max.y + 11);
  if (current) {
    // The pill behind the number is 7 wider than the text, which counts as at least 7: text 5 wide
    // gives 14, text 20 wide gives 27.
    const float bw = std::max(laid->width, 7.0f) + 7;
    painter->AddRectFilled(ImVec2(centre.x - bw / 2, centre.y - 6.25f), ImVec2(centre.x + bw / 2, centre.y + 6.25f),
                           IM_COL32(0x2F, 0x73, 0xE0, 0xFF));
  }
  uikit::draw_bidi_text(window, painter, *laid, ImVec2(centre.x - laid->width / 2, centre.y - laid->height / 2));
  ImGui::PopID();
}

void show_spread_rows(AppState& state, uikit::Window& window, const doc::Document& document, const PanelColors& c, SpreadPass& pass) {
  // Empty when the document has no such page; then no spread gets the marker.
  const std::optional<SpreadOfPage> current_spread = spread_of_page(document, pass.current);
  const double s = page_thumbnail_scale(document);
  // The document-wide index of the current spread's first page. It has to advance for skipped
  // spreads too, or the pages after them would get wrong numbers and thumbnails.
  std::size_t g = 0;
  // Rows out of view are only stepped over: a run of them becomes one
  // spacer, so a long document costs a frame no more than the rows shown.
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  float skipped = 0;
  auto step_over_skipped = [&] {
    if (skipped > 0) ImGui::Dummy(ImVec2(width, skipped));
    skipped = 0;
  };
  for (std::size_t index = 0; index < document.spreads.size(); ++index) {
    const doc::Spread& spread = *document.spreads[index];
    const float height = static_cast<float>(spread_row_height(spread, s));
    const ImVec2 cursor = ImGui::GetCursorScreenPos();
    // Skipped rows have not moved the cursor yet, so their height is added here: after three
    // skipped rows of 60, the next one is tested 180 below the cursor.
    const ImVec2 row_min(cursor.x, cursor.y + skipped);
    if (!ImGui::IsRectVisible(row_min, ImVec2(row_min.x + width, row_min.y + height))) {
      skipped += height;
      g += spread.pages.size();
      continue;
    }
    step_over_skipped();
    const ImVec2 top = ImGui::GetCursorScreenPos();
    // Reserves the row in the layout. The pages are then placed freely on top of it, and the
    // cursor is set back to the position below the row, so the page buttons do not shift the next
    // spread.
    ImGui::Dummy(ImVec2(width, height));
    const ImVec2 after = ImGui::GetCursorScreenPos();
    const float cx = top.x + width / 2;
    ImDrawList* painter = ImGui::GetWindowDrawList();
    if (!pass.parent_editing && current_spread && current_spread->spread == index)
      painter->AddTriangleFilled(ImVec2(cx - 5, top.y + 0.5f), ImVec2(cx + 5, top.y + 0.5f), ImVec2(cx, top.y + 6.5f),
                                 c.icon);
    const double spine = spread_spine(spread);
    for (std::size_t i = 0; i < spread.pages.size(); ++i) {
      const doc::Page& page = spread.pages[i];
      // Pages are placed around the spine, which sits at the middle of the row. With the spine at
      // 600 and a scale of 0.05, a page at x = 0 starts 30 left of the middle and one at x = 600
      // starts right on it.
      const ImVec2 min(cx + static_cast<float>((page.x - spine) * s), top.y + 8);
      const ImVec2 size(static_cast<float>(page.width * s), static_cast<float>(page.height * s));
      show_page_thumbnail(state, window, document, index, page, g + i, min, size, c, pass);
    }
    ImGui::SetCursorScreenPos(after);
    g += spread.pages.size();
  }
  // The rows skipped at the end need their spacer as well; without it the scroll range would stop
  // at the last row shown.
  step_over_skipped();
}

// Takes in all open documents, not just the active one, so that collect() keeps the thumbnails of
// documents open in the background.
std::set<std::uint64_t> open_uids(const AppState& state) {
  std::set<std::uint64_t> out;
  for (const engine::DocumentSlot& slot : state.engine.slots) out.insert(slot.uid);
  return out;
}

}  // namespace

void show_page_menu(AppState& state, uikit::Window& window, const doc::Document& document, std::size_t page,
                    std::size_t spread) {
  const std::string_view lang = state.ui.language;
  // A dialog entry opens its dialog with the command's parameters instead of running the command.
  // The popup is closed by hand because checkboxes and plain buttons, unlike menu items, do not
  // close it.
  auto act = [&](const PageMenuEntry& e) {
    if (e.kind == PageMenuEntry::Kind::dialog)
      state.dialog = new_dialog(state, e.command.id, e.command.params);
    else
      run(state, e.command);
    ImGui::CloseCurrentPopup();
  };
  // Each entry recorded under "page_menu." and its English label, for
  // real input aimed at it.
  auto item = [&](const PageMenuEntry& e, bool translated, std::optional<std::string> shown = std::nullopt) {
    const std::string label = shown ? std::move(*shown) : std::string(translated ? tr(state, e.label) : std::string_view(e.label));
    if (add_prepared_widget(window, {"page_menu." + e.label, label, {}, true, right_to_left_language(lang)}).clicked)
      act(e);
  };
  // When this returns true the submenu is open, and the caller has to fill it and call EndMenu();
  // when false, EndMenu() must not be called.
  auto submenu = [&](const PageMenuEntry& e) {
    const std::string name = "page_menu." + e.label;
    const MenuEntryResponse sub =
        shaped_begin_menu(window, name, tr(state, e.label), true, right_to_left_language(lang));
    return sub.open;
  };
  // The parents as the panel's rows name them.
  auto show_apply_parent_submenu = [&] {
    // Labels and entries are paired by position, so both lists have to keep the same order.
    // Entries beyond the list of parents show their own label, untranslated.
    const std::vector<ParentEntry> parents = parent_entries(document);
    const std::vector<PageMenuEntry> entries = apply_parent_entries(document, page);
    for (std::size_t i = 0; i < entries.size(); ++i)
      item(entries[i], false, i < parents.size() ? std::optional(shown_parent_label(lang, parents[i])) : std::nullopt);
  };
  auto show_parent_pages_submenu = [&] {
    for (const PageMenuEntry& sub : parent_pages_entries(page)) item(sub, true);
  };
  for (const PageMenuEntry& e : page_menu_entries(document, page, spread)) {
    switch (e.kind) {
      case PageMenuEntry::Kind::separator: ImGui::Separator(); break;
      case PageMenuEntry::Kind::apply_parent:
        if (submenu(e)) {
          show_apply_parent_submenu();
          ImGui::EndMenu();
        }
        break;
      case PageMenuEntry::Kind::parent_pages:
        if (submenu(e)) {
          show_parent_pages_submenu();
          ImGui::EndMenu();
        }
        break;
      case PageMenuEntry::Kind::shuffle: {
        // A throwaway copy for the checkbox to flip. The real change is made by the command, and
        // the next frame reads the tick from the menu entries again.
        bool ticked = e.checked;
        const std::string caption(tr(state, e.label));
        const bool toggled =
            uikit::checkbox({.name = "page_menu." + e.label}, uikit::AccessibleName(caption), caption.c_str(), &ticked);
        if (toggled) act(e);
        break;
      }
      case PageMenuEntry::Kind::add_to_previous: {
        const std::string caption(tr(state, e.label));
        const bool pressed =
            uikit::button({.name = "page_menu." + e.label}, uikit::AccessibleName(caption), caption.c_str());
        if (pressed) act(e);
        // The hover test asks about the last item, so it has to stay behind the button with no
        // other item between.
        control_tooltip(window, tr(state, "Spreads of up to 10 pages"), ImGui::IsItemHovered());
        break;
      }
      default: item(e, true); break;
    }
  }
}

// Offers the page menu for the page at the middle of the view, or the first page if there is none.
// With no document open, or no spread holding that page, it adds nothing.
void show_pages_panel_menu(AppState& state, uikit::Window& window) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  if (!slot) return;
  // A counted reference: an entry chosen in the menu may close the document while the menu is
  // still being drawn.
  const std::shared_ptr<const doc::Document> document = slot->document;
  const std::size_t page = page_at_view_center(state).value_or(0);
  const std::optional<SpreadOfPage> held = spread_of_page(*document, page);
  if (!held) return;
  show_page_menu(state, window, *document, page, held->spread);
}

void show_pages_panel(AppState& state, uikit::Window& window) {
  PageThumbnails& thumbnails = PageThumbnails::of(window);
  // Runs before the check for an active document, so that thumbnails are also cleared away once
  // the last document is closed.
  thumbnails.collect(window, open_uids(state));
  // Has to precede the lookups of this frame, which copy the cache into their jobs and use it to
  // find unchanged spreads.
  thumbnails.use_composition_cache(state.engine.composition_cache);
  const engine::DocumentSlot* active = engine::active_slot(state.engine);
  if (!active) return;
  const PanelColors c = panel_colors(window);
  // The slot may go during the frame (a command closing it); the panel
  // keeps its own references.
  const std::shared_ptr<const doc::Document> document = active->document;
  SpreadPass pass;
  pass.uid = active->uid;
  pass.generation = active->generation;
  pass.snapshot = document;
  pass.parent_editing = active->show_parents;
  pass.current = page_at_view_center(state).value_or(0);
  // No vertical spacing, so that rows stack by their heights alone. show_spread_rows() depends on
  // it: a run of skipped rows becomes one item, and with spacing the total height would change
  // with the number of rows in view.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  const std::vector<ParentEntry> parents = parent_entries(*document);
  // The parent rows and the pages are two lists to assistive technology.
  uikit::begin_access_group(window.widget_store(), "pages.parents", uikit::kind::list(), tr(state, "Parent Pages"));
  for (std::size_t i = 0; i < parents.size(); ++i)
    show_parent_row(state, window, *document, parents[i], i, pass.parent_editing, c);
  uikit::end_access_group(window.widget_store());
  ImGui::Dummy(ImVec2(1, 4));
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float avail = ImGui::GetContentRegionAvail().x;
  ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(snap(at.x - 10), snap(at.y)),
                                            ImVec2(snap(at.x + avail + 10), snap(at.y + 1.5f)), c.divider);
  ImGui::Dummy(ImVec2(1, 12));
  // The spreads scroll above the footer, which stays in view.
  list_above_footer(window, "pages_spreads", 6 + std::max(ImGui::GetFrameHeight(), 20.0f), [&] {
    uikit::describe_window(window.widget_store(), uikit::kind::list(), tr(state, "Pages"));
    show_spread_rows(state, window, *document, c, pass);
  });
  ImGui::Dummy(ImVec2(1, 6));
  ImGui::PopStyleVar();
  // The footer and the context menu come after the lists; only the footer is drawn with this
  // spacing of 4.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
  show_pages_panel_footer(state, window, *document, c, pass.current, drag_in_progress());
  ImGui::PopStyleVar();
  // The page and spread the open menu is for.
  using MenuTarget = std::pair<std::size_t, std::size_t>;
  static const std::uint64_t menu_key = ImHashStr("pages_page_menu");
  // The popup is opened here and not at the thumbnail, because ImGui derives its ID from the
  // current window and ID stack, and both have to match those of the begin call below.
  if (pass.open_menu) {
    window.widget_store().insert(menu_key, *pass.open_menu);
    ImGui::OpenPopup("page_menu");
  }
  if (uikit::begin_context_menu(window, "page_menu")) {
    // The pass lasts one frame but the menu stays open for many, so its target is kept in the
    // window's store. If none is stored, the first page and spread are used.
    const MenuTarget target = window.widget_store().copy<MenuTarget>(menu_key).value_or(MenuTarget{0, 0});
    show_page_menu(state, window, *document, target.first, target.second);
    ImGui::EndPopup();
  }
  // Handled last, with everything already drawn. The Alt key is read on the frame of the release,
  // and a drop that yields no command changes nothing.
  if (pass.drop)
    if (auto command = page_drop_command(*document, pass.drop->payload, pass.drop->target, ImGui::GetIO().KeyAlt))
      run(state, *command);
}

// Ties the panel to the docking system under the name "pages", once for its body and once for the
// entries at the head of its menu.
void install_pages_panel(AppState& state) {
  docking::register_panel_body(state, "pages", [](AppState& state, uikit::Window& window, std::string_view) {
    show_pages_panel(state, window);
  });
  docking::register_panel_menu_head(state, "pages", show_pages_panel_menu);
}

}  // namespace qw::desktop::pages
