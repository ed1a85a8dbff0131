// A small program that shows the interface layer at work: a window with a
// menu, a modal, a text field, a table, a painted mesh and shaped text in
// several scripts. It draws a few frames, writes a screenshot PNG of the
// window's size to the path it is given and exits 0; it exits 1 on any
// failure, including a text it could not show in full.
#include <cstdint>
#include <cstdio>
#include <string>
#include <fmt/format.h>

#include "qw/uikit/painter.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

using namespace qw::uikit;

namespace {

const char* const kTexts[] = {"Quirewright — layout", "שלום עולם 2024", "مرحبا بالعالم", "組版 レイアウト 조판",
                              "A caption far too long for its box is cut short with an ellipsis"};

// Whether every text has a face for each of its characters; says which
// one does not.
bool texts_shown_in_full(Window& w) {
  for (const char* t : kTexts) {
    auto layout = w.fonts().layout(LayoutJob{t, "ui", 18});
    if (!layout || !layout->missing.empty()) {
      std::fprintf(stderr, "cannot show \"%s\" in full\n", t);
      return false;
    }
  }
  return true;
}

void menu_bar() {
  if (ImGui::BeginMainMenuBar()) {
    if (ImGui::BeginMenu("File")) {
      ImGui::MenuItem("Open...");
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Edit")) ImGui::EndMenu();
    ImGui::EndMainMenuBar();
  }
}

void pages_table() {
  if (ImGui::BeginTable("pages", 3, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) {
    ImGui::TableSetupColumn("Page");
    ImGui::TableSetupColumn("Master");
    ImGui::TableSetupColumn("Frames");
    ImGui::TableHeadersRow();
    for (int r = 1; r <= 4; ++r) {
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::Text("%d", r);
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(r % 2 ? "A-Master" : "B-Master");
      ImGui::TableNextColumn();
      ImGui::Text("%d", r * 3);
    }
    ImGui::EndTable();
  }
}

// The shaped texts from `o` down, the last cut short; a failure is kept
// in `failure`.
void shaped_texts(Window& win, ImDrawList* dl, ImVec2 o, std::string& failure) {
  float y = o.y + 10;
  for (int i = 0; i < 4; ++i) {
    auto size = draw_text(win, dl, LayoutJob{kTexts[i], "ui", 18}, ImVec2(o.x, y), IM_COL32(235, 235, 235, 255));
    if (!size) failure = size.error().message;
    else y += size->y + 4;
  }
  LayoutJob cut{kTexts[4], "ui", 16, 260};
  cut.max_lines = 1;
  cut.elide = true;
  if (auto size = draw_text(win, dl, cut, ImVec2(o.x, y), IM_COL32(170, 190, 255, 255)); !size)
    failure = size.error().message;
}

// A painted mesh (a triangle fan with a colour per corner), a rounded box
// and a dashed line beside and below the texts at `o`.
void painted_shapes(ImDrawList* dl, ImVec2 o, std::string& failure) {
  ImVec2 c(o.x + 320, o.y + 60);
  const MeshVertex verts[] = {{c, IM_COL32(255, 255, 255, 255)},
                              {ImVec2(c.x - 50, c.y - 40), IM_COL32(220, 40, 40, 255)},
                              {ImVec2(c.x + 50, c.y - 40), IM_COL32(40, 180, 40, 255)},
                              {ImVec2(c.x + 50, c.y + 40), IM_COL32(40, 40, 220, 255)},
                              {ImVec2(c.x - 50, c.y + 40), IM_COL32(220, 180, 40, 255)}};
  const std::uint16_t idx[] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1};
  if (auto s = draw_mesh(dl, verts, idx); !s) failure = s.error().message;
  fill_rounded_rect(dl, ImVec2(o.x, o.y + 180), ImVec2(o.x + 180, o.y + 240), {0, 12, 24, 4},
                    IM_COL32(200, 210, 240, 255));
  dashed_line(dl, ImVec2(o.x, o.y + 250), ImVec2(o.x + 380, o.y + 250), 6, 4, IM_COL32(90, 90, 90, 255), 1);
}

void document_window(Window& win, char (&field)[128], std::string& failure) {
  ImGui::SetNextWindowPos(ImVec2(20, 40));
  ImGui::SetNextWindowSize(ImVec2(420, 520));
  ImGui::Begin("Document", nullptr, ImGuiWindowFlags_NoCollapse);
  ImGui::InputText("Title", field, sizeof field);
  pages_table();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const ImVec2 o = ImGui::GetCursorScreenPos();
  shaped_texts(win, dl, o, failure);
  painted_shapes(dl, o, failure);
  ImGui::End();
}

// The modal, opened on the first frame.
void export_modal(Window& win, bool& open_modal) {
  if (open_modal) {
    ImGui::OpenPopup("Export");
    open_modal = false;
  }
  ImGui::SetNextWindowPos(ImVec2(470, 200));
  if (ImGui::BeginPopupModal("Export", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::TextUnformatted("Export the document as PDF?");
    ImGui::Button("Export");
    ImGui::SameLine();
    ImGui::Button("Cancel");
    ImGui::SameLine();
    shaped_button(win, "##export-ar", LayoutJob{"تصدير", "ui", 14});
    ImGui::EndPopup();
  }
}

// The window's picture written to `path`; false (said) when it cannot be.
bool write_screenshot(Window& w, const char* path) {
  auto shot = w.screenshot(w.pixels_per_point());
  if (!shot) {
    std::fprintf(stderr, "%s\n", shot.error().message.c_str());
    return false;
  }
  if (auto s = write_png(*shot, path); !s) {
    std::fprintf(stderr, "%s\n", s.error().message.c_str());
    return false;
  }
  std::printf("%dx%d %s\n", shot->width, shot->height, path);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qw_uikit_demo OUT.png\n");
    return 2;
  }
  auto window = Window::open(WindowOptions{"Interface demo", 800, 600, false});
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().message.c_str());
    return 1;
  }
  Window& w = **window;
  if (!texts_shown_in_full(w)) return 1;
  char field[128] = "Spring issue";
  std::string failure;
  bool open_modal = true;
  auto build = [&](Window& win) {
    menu_bar();
    document_window(win, field, failure);
    export_modal(win, open_modal);
  };
  // The first frames settle the layout and fill the glyph atlas.
  for (int i = 0; i < 3; ++i) w.frame(build);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  return write_screenshot(w, argv[1]) ? 0 : 1;
}
