// The book panel and the library panel: the open book's documents with
// their commands, and the conveyor with the open object library.
#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/panels/book/book_panels.hpp"
#include "qw/desktop/shell/alerts.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_buttons.hpp"
#include "qw/desktop/widgets/panel_common.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop {

namespace {

struct Colors {
  ImU32 text = IM_COL32(0xD8, 0xD8, 0xD8, 0xFF);
  ImU32 strong = IM_COL32(0xF2, 0xF2, 0xF2, 0xFF);
  ImU32 weak = IM_COL32(0xA3, 0xA3, 0xA3, 0xFF);
};
Colors colors(uikit::Window& window) {
  Colors c;
  if (std::optional<UiPalette> p = load_ui_palette(window.widget_store())) {
    c.text = (*p)[kPaletteText];
    c.strong = (*p)[kPaletteStrongText];
    c.weak = (*p)[kPaletteWeakText];
  }
  return c;
}

std::optional<std::uint64_t> count(const json::Value* v) {
  return v && v->is_integer() ? v->get_u64() : std::nullopt;
}

// Runs the command; a failure's text is shown after `prefix` (none: as the
// command path left it). What the chapters or the placed item held past
// their ranges, brought back as they were read, is told as an opened
// file's warnings are.
// Its answer when it ran without warnings.
std::optional<json::Value> run(AppState& state, std::string_view id, json::Value params, std::string_view prefix = {}) {
  CommandOutcome r = run_command_from_gui(state, id, std::move(params));
  if (!r && !prefix.empty()) state.last_command_error = std::string(prefix) + r.error();
  if (!r) return std::nullopt;
  const std::vector<std::string> warnings = answer_warnings(*r);
  if (!warnings.empty()) {
    show_import_warnings(state, "", warnings);
    return std::nullopt;
  }
  return std::move(*r);
}

json::Value path_params(const std::string& path) { return json::Value::object({{"path", path}}); }

// A sentence of the panel wrapped at the panel's width, from the reading
// edge of the interface language, so none of it is cut off at the edge.
void wrapped_caption(const AppState& state, uikit::Window& window, std::string_view id, std::string_view text,
                     float size, ImU32 color) {
  // A label: what the pointer did over it is not asked.
  (void)show_mixed_direction_label(window, id, text, text_format(size, color), reading_start(right_to_left_language(state.ui.language)));
}

// The width a text button takes: measured as it is drawn, in the
// caption's own face, so a button set against the right edge ends on it.
float caption_width(uikit::Window& window, std::string_view caption) {
  return caption_button_width(window, caption, CaptionButtonLook{});
}

// The file the user chooses (one to save under `name`, else one to open
// for `purpose`) handed to the command `id` as its "path"; `action` names
// it in the status line, where every failure goes. A command's own refusal
// is named by `action` too when `prefixed`, else shown as the command path
// left it.
void choose_for(AppState& state, std::string_view action, bool save, std::string_view name_or_purpose,
                std::string_view id, bool prefixed = true) {
  FileChosen then = [id = std::string(id), prefixed](AppState& s, const std::string& path) {
    CommandOutcome r = run_command_from_gui(s, id, path_params(path));
    if (!r && !prefixed) return CommandOutcome(json::Value());
    if (r) show_import_warnings(s, "", answer_warnings(*r));
    return r;
  };
  CommandOutcome asked = save ? choose_file_to_save(state, action, name_or_purpose, std::move(then))
                              : choose_file_to_open(state, action, name_or_purpose, std::move(then));
  if (!asked) state.last_command_error = asked.error();
}

// A small button at the right end of the row.
bool right_button(uikit::Window& window, std::string_view name, std::string_view caption, float offset = 0) {
  const float width = caption_width(window, caption);
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - offset;
  ImGui::SameLine();
  const float x = std::max(ImGui::GetCursorScreenPos().x, right - width);
  ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetCursorScreenPos().y));
  return text_button(window, name, caption).clicked;
}

// New … and Open… of a book or a library (`kind`, its commands' prefix),
// from the reading edge: a new one saved under `file` by default. A
// refused new one is said after `purpose` only when `new_prefixed`.
void opener_row(AppState& state, uikit::Window& window, std::string_view kind, std::string_view purpose,
                std::string_view new_caption, std::string_view file, bool new_prefixed) {
  const std::string_view open_caption = tr(state, "Open\u2026");
  const std::string prefix(kind);
  const std::array<RowItem, 2> openers = {
      RowItem{caption_width(window, new_caption),
              [&] {
                if (text_button(window, prefix + "_new", new_caption).clicked)
                  choose_for(state, purpose, true, file, prefix + ".new", new_prefixed);
              }},
      RowItem{caption_width(window, open_caption), [&] {
                if (text_button(window, prefix + "_open", open_caption).clicked)
                  choose_for(state, purpose, false, kind, prefix + ".open");
              }}};
  wrapping_row(state, openers);
}

}  // namespace

BookModel read_book_model(const json::Value& answer) {
  BookModel m;
  m.style_source = count(answer.find("styleSource")).value_or(0);
  const json::Value* documents = answer.find("documents");
  if (!documents || !documents->is_array()) return m;
  for (const json::Value& d : *documents->as_array()) {
    BookDocumentRow row;
    if (const json::Value* p = d.find("path"); p && p->as_string()) row.path = *p->as_string();
    row.first_page = count(d.find("firstPage")).value_or(1);
    row.pages = count(d.find("pages")).value_or(0);
    m.documents.push_back(std::move(row));
  }
  return m;
}

std::string book_page_range(const BookDocumentRow& row) {
  const std::uint64_t last = row.pages == 0 ? row.first_page : row.first_page + row.pages - 1;
  return fmt::format("{}\u2013{}", row.first_page, last);
}

void show_book_panel(AppState& state, uikit::Window& window) {
  const Colors c = colors(window);
  opener_row(state, window, "book", "Book", tr(state, "New Book\u2026"), "Book.qwbook", true);

  engine::CommandResult answer = engine::execute_command(state.engine, "book.list", json::Value::empty_object());
  if (!answer) {
    panel_common::edge_text(state, window, tr(state, "No book open."), text_format(11, c.weak));
    return;
  }
  const BookModel book = read_book_model(*answer);
  separator_line(window);
  for (std::size_t i = 0; i < book.documents.size(); ++i) {
    const BookDocumentRow& row = book.documents[i];
    ImGui::PushID(static_cast<int>(i));
    const bool source = i == book.style_source;
    const std::string_view marker_glyph = source ? "\u25C6" : "\u25C7";
    const std::string name_text = file_display_name(row.path), range = book_page_range(row);
    const std::string_view remove = tr(state, "Remove");
    // The marker, the name and the range from the reading edge, Remove at
    // the far end.
    RowCursor line(state);
    const bool mirrored = line.right_to_left();
    const float gap = ImGui::GetStyle().ItemSpacing.x;
    if (mirrored) line.next(caption_width(window, marker_glyph));
    const WidgetResponse marker = selectable_text_button(window, fmt::format("book_source_{}", i), marker_glyph, source);
    control_tooltip(window, tr(state, "Style source"), marker.hovered);
    if (marker.clicked) run(state, "book.styleSource", json::Value::object({{"index", i}}));
    if (mirrored) line.next(caption_width(window, name_text), gap);
    else ImGui::SameLine();
    const WidgetResponse name = selectable_text_button(window, fmt::format("book_document_{}", i), name_text, false);
    control_tooltip(window, tr(state, "Open"), name.hovered);
    if (name.clicked) run(state, "file.open", path_params(row.path));
    const float height = ImGui::GetItemRectSize().y;
    if (mirrored) line.next(panel_common::laid_width(window, range, text_format(10.5f, c.weak)), gap);
    else ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    caption_label(window, range, 10.5f, c.weak);
    if (mirrored) {
      ImGui::SetCursorScreenPos(line.origin);
      if (text_button(window, fmt::format("book_remove_{}", i), remove).clicked)
        run(state, "book.remove", json::Value::object({{"index", i}}));
      line.end(std::max(height, ImGui::GetItemRectSize().y));
    } else if (right_button(window, fmt::format("book_remove_{}", i), remove)) {
      run(state, "book.remove", json::Value::object({{"index", i}}));
    }
    ImGui::PopID();
  }
  separator_line(window);

  struct Action {
    const char* name;
    const char* caption;
  };
  static constexpr Action kActions[] = {{"book_add", "Add Document\u2026"},
                                        {"book_paginate", "Update Numbering"},
                                        {"book_sync", "Synchronize"},
                                        {"book_export", "Export PDF\u2026"}};
  auto act = [&](std::size_t i) {
    switch (i) {
      case 0:
        choose_for(state, "Book", false, "open", "book.add");
        break;
      // What was done is said, as nothing on the page shows it.
      case 1:
        if (std::optional<json::Value> done = run(state, "book.paginate", json::Value::empty_object()))
          state.last_command_error = fmt::format("Updated the numbering of {} book pages", (*done)["pages"].get_u64().value_or(0));
        break;
      case 2:
        if (std::optional<json::Value> done = run(state, "book.syncStyles", json::Value::empty_object()))
          state.last_command_error =
              fmt::format("Synchronized the styles of {} of the book's documents", (*done)["synced"].get_u64().value_or(0));
        break;
      default:
        choose_for(state, "Book", true, "Book.pdf", "book.exportPdf");
        break;
    }
  };
  // The row wraps where its captions run longer than the panel is wide.
  std::vector<RowItem> actions;
  for (std::size_t i = 0; i < std::size(kActions); ++i) {
    const std::string_view caption = tr(state, kActions[i].caption);
    actions.push_back({caption_width(window, caption), [&, i, caption] {
                         if (text_button(window, kActions[i].name, caption).clicked) act(i);
                       }});
  }
  wrapping_row(state, actions);
}

std::vector<LibraryItem> read_library_items(const json::Value& answer) {
  std::vector<LibraryItem> items;
  if (!answer.is_array()) return items;
  for (const json::Value& e : *answer.as_array()) {
    LibraryItem item;
    if (const json::Value* n = e.find("name"); n && n->as_string()) item.name = *n->as_string();
    if (const json::Value* i = e.find("index")) item.index = *i;
    items.push_back(std::move(item));
  }
  return items;
}

void show_library_panel(AppState& state, uikit::Window& window) {
  const Colors c = colors(window);
  std::vector<std::string> conveyor;
  for (const auto& entry : state.engine.conveyor) conveyor.push_back(entry.name);
  panel_common::line_label(state, window, fmt::format("{} ({})", tr(state, "Conveyor"), conveyor.size()),
                           text_format(11, c.strong));
  if (!conveyor.empty()) {
    std::string joined;
    for (const std::string& n : conveyor) joined += (joined.empty() ? "" : ", ") + n;
    wrapped_caption(state, window, "library_conveyor", joined, 10.5f, c.text);
    const std::string_view clear = tr(state, "Clear");
    const std::array<RowItem, 1> clearing = {RowItem{caption_width(window, clear), [&] {
                                                       if (text_button(window, "library_conveyor_clear", clear).clicked)
                                                         run(state, "conveyor.clear", json::Value::empty_object());
                                                     }}};
    wrapping_row(state, clearing);
  } else {
    wrapped_caption(state, window, "library_conveyor",
                    tr(state, "Collect objects with the Content Collector (B); place them with the Content Placer."),
                    10.5f, c.weak);
  }
  separator_line(window);

  opener_row(state, window, "library", "Library", tr(state, "New Library\u2026"), "Library.qwlib", false);

  engine::CommandResult answer = engine::execute_command(state.engine, "library.list", json::Value::empty_object());
  if (!answer) {
    panel_common::edge_text(state, window, tr(state, "No library open."), text_format(11, c.weak));
    return;
  }
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  const bool selection = slot && !slot->selection.items.empty();
  const std::string_view add = tr(state, "Add Selection");
  const std::array<RowItem, 1> adding = {RowItem{caption_width(window, add), [&] {
                                                   if (text_button(window, "library_add", add, selection).clicked)
                                                     run(state, "library.add", json::Value::empty_object(), "Library: ");
                                                 }}};
  wrapping_row(state, adding);
  separator_line(window);
  std::vector<LibraryItem> items = read_library_items(*answer);
  if (items.empty()) {
    wrapped_caption(state, window, "library_empty", tr(state, "The library is empty. Select objects and Add Selection."),
                    11, c.weak);
    return;
  }
  const std::string_view delete_caption = tr(state, "Delete");
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An item's name shows as stored, the kind the library names an item
    // given without a name ("<text frame>") included, as the conveyor
    // shows the same object.
    ImGui::PushID(static_cast<int>(i));
    const std::string_view place_caption = tr(state, "Place");
    const std::string place_name = fmt::format("library_place_{}", i), delete_name = fmt::format("library_delete_{}", i);
    const uikit::TextFormat format = text_format(11, c.text);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float place_width = caption_width(window, place_caption), delete_width = caption_width(window, delete_caption);
    const float name_width = panel_common::laid_width(window, items[i].name, format);
    const float room = ImGui::GetContentRegionAvail().x;
    const bool wraps = name_width + place_width + delete_width + 2 * spacing > room + 0.5f;
    if (panel_common::rtl(state) || wraps) {
      // The name from the reading edge; Place and Delete at the far end
      // (Delete outermost), on the name's line where they fit, else under
      // it (a narrow panel, a long caption).
      RowCursor line(state);
      line.next(std::min(name_width, room));
      ImGui::AlignTextToFramePadding();
      bidi_label(window, items[i].name, format, true);
      float height = ImGui::GetItemRectSize().y;
      if (wraps) {
        line.end(height);
        line = RowCursor(state);
        height = 0;
      }
      const float buttons = place_width + spacing + delete_width;
      const float left = line.right_to_left() ? line.origin.x : std::max(line.origin.x, line.origin.x + room - buttons);
      const float delete_x = line.right_to_left() ? left : left + place_width + spacing;
      const float place_x = line.right_to_left() ? left + delete_width + spacing : left;
      ImGui::SetCursorScreenPos(ImVec2(place_x, line.origin.y));
      if (text_button(window, place_name, place_caption).clicked)
        run(state, "library.place", json::Value::object({{"index", items[i].index}}), "Library: ");
      height = std::max(height, ImGui::GetItemRectSize().y);
      ImGui::SetCursorScreenPos(ImVec2(delete_x, line.origin.y));
      if (text_button(window, delete_name, delete_caption).clicked)
        run(state, "library.remove", json::Value::object({{"index", items[i].index}}));
      line.end(std::max(height, ImGui::GetItemRectSize().y));
      ImGui::PopID();
      continue;
    }
    ImGui::AlignTextToFramePadding();
    bidi_label(window, items[i].name, text_format(11, c.text));
    // "Delete" rightmost, "Place" to its left.
    if (right_button(window, place_name, place_caption,
                     caption_width(window, delete_caption) + ImGui::GetStyle().ItemSpacing.x))
      run(state, "library.place", json::Value::object({{"index", items[i].index}}), "Library: ");
    if (right_button(window, delete_name, delete_caption))
      run(state, "library.remove", json::Value::object({{"index", items[i].index}}));
    ImGui::PopID();
  }
}

void install_book_panel_family(AppState& state) {
  docking::register_panel_body(state, "book", [](AppState& s, uikit::Window& w, std::string_view) { show_book_panel(s, w); });
  docking::register_panel_body(state, "library",
                               [](AppState& s, uikit::Window& w, std::string_view) { show_library_panel(s, w); });
  docking::register_panel_body(state, "scripts",
                               [](AppState& s, uikit::Window& w, std::string_view) { show_scripts_panel(s, w); });
}

}  // namespace qw::desktop
