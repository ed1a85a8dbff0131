/*
 * Gathers the licence texts of the program and its components, and shows them in a dialog whose
 * text can be selected or copied whole. The notices are built once, on first request, and the
 * dialog takes them as a span, so the screen and the clipboard draw on the same list. The heading
 * and hint row follow the reading direction, while the scrolled list below is drawn from the left
 * in every language.
 */
#include "qw/desktop/widgets/licences.hpp"

#include <algorithm>
#include <limits>
#include <optional>

#include <fmt/format.h>
#include <imgui.h>

#include "notice_data.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

namespace {

constexpr std::string_view kMitLicence =
    "MIT License\n\n"
    "Copyright (c) the Omvex Rodove authors\n\n"
    "Permission is hereby granted, free of charge, to any person obtaining a copy\n"
    "of this software and associated documentation files (the \"Software\"), to deal\n"
    "in the Software without restriction, including without limitation the rights\n"
    "to use, copy, modify, merge, publish, distribute, sublicense, and/or sell\n"
    "copies of the Software, and to permit persons to whom the Software is\n"
    "furnished to do so, subject to the following conditions:\n\n"
    "The above copyright notice and this permission notice shall be included in all\n"
    "copies or substantial portions of the Software.\n\n"
    "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
    "IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,\n"
    "FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE\n"
    "AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER\n"
    "LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,\n"
    "OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE\n"
    "SOFTWARE.\n";

std::vector<Notice> build_notices() {
  std::vector<Notice> out;
  out.push_back({"LICENSE-MIT", std::string(kMitLicence)});
  out.push_back({"LICENSE-APACHE", std::string(apache_licence_text())});
  std::string notice =
      "Omvex Rodove is published under the MIT License or the Apache License, Version 2.0, at your choice.\n\n"
      "It is built with these outside components, each under its own licence, given in full below:\n";
  for (const PackageNotice& p : package_notices())
    notice += fmt::format("- {} (Debian package {})\n", p.component, p.package);
  out.push_back({"NOTICE", std::move(notice)});
  for (const PackageNotice& p : package_notices())
    out.push_back({fmt::format("{} ({})", p.component, p.package), std::string(p.copyright)});
  return out;
}

// A label whose text the reader can select and copy: a read-only text field
// without its frame, as tall as its lines, in `font` (the current one when
// null) and `color` (the text colour when none), heard as `heard`. A label
// out of view is only its space.
void selectable_label(const std::string& name, const uikit::AccessibleName& heard, const char* id,
                      const std::string& text, ImFont* font, std::optional<ImU32> color = std::nullopt) {
  // The font goes on before anything is measured, because the height below depends on its line
  // height. Font and colour are popped under the same conditions at the end.
  if (font) ImGui::PushFont(font);
  if (color) ImGui::PushStyleColor(ImGuiCol_Text, *color);
  // Counts line breaks, not lines with text: "a\nb\n" gives 3, since a multi-line field also has
  // an empty line after a final break.
  const auto lines = static_cast<float>(1 + std::count(text.begin(), text.end(), '\n'));
  const ImVec2 size(ImGui::GetContentRegionAvail().x, lines * ImGui::GetTextLineHeight());
  // Tests a box of this size at the cursor. The long texts out of view cost only an empty item of
  // equal height, so the scroll range stays the same as they come and go.
  if (ImGui::IsRectVisible(size)) {
    // Without padding or border the text needs exactly its lines times the line height, so the
    // field has nothing of its own to scroll vertically.
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 0);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    // The field wants a string it could write to, so it gets a copy, made only for labels in view.
    std::string shown = text;
    uikit::input_text_multiline(uikit::made_as({.name = name}, uikit::kind::selectable_text()), heard, id, shown, size,
                                ImGuiInputTextFlags_ReadOnly);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar(2);
  } else {
    ImGui::Dummy(size);
  }
  if (color) ImGui::PopStyleColor();
  if (font) ImGui::PopFont();
}

}  // namespace

// Built on the first call and kept until the program ends, so references and spans to the list
// stay valid.
const std::vector<Notice>& open_source_notices() {
  static const std::vector<Notice> notices = build_notices();
  return notices;
}

// A blank line parts each title from its text and each notice from the next, with none at the end:
// titles A and B with texts x and y give "A\n\nx\n\nB\n\ny".
std::string notices_clipboard_text(std::span<const Notice> notices) {
  std::string out;
  for (std::size_t i = 0; i < notices.size(); ++i) {
    if (i > 0) out += "\n\n";
    out += notices[i].title;
    out += "\n\n";
    out += notices[i].text;
  }
  return out;
}

// `left_to_right` being false selects the Arabic page, with its own wording, and forces the
// right-to-left layout. `rtl` on its own mirrors the heading and hint row but still looks the
// texts up, as another right-to-left language needs.
void show_licences_dialog(uikit::Window& window, std::span<const Notice> notices, bool left_to_right, bool rtl) {
  const bool arabic = !left_to_right;
  rtl = rtl || arabic;
  // The Arabic page keeps its own words; every other language looks its
  // texts up.
  const std::string_view language = window_language(window);
  const std::string heading(arabic ? "تراخيص البرمجيات مفتوحة المصدر" : translate_ui_text(language, "Open-source licences"));
  const std::string hint(arabic ? "حدّد النص لنسخه." : translate_ui_text(language, "Select text to copy."));
  const std::string copy(arabic ? "نسخ الكل" : translate_ui_text(language, "Copy all"));

  show_mixed_direction_label(window, {}, heading, style_format(window, TextStyle::Body, ColorRole::Strong, 18),
             reading_start(rtl));

  // The hint row: the hint at the reading start, the button at the far end
  // (the left end in Arabic), both centred on the row.
  const ImGuiStyle& style = ImGui::GetStyle();
  // Taken after the heading, so it marks the hint row's left edge; the positions below are
  // reckoned from it in both directions.
  const ImVec2 row = ImGui::GetCursorScreenPos();
  const float row_w = ImGui::GetContentRegionAvail().x;
  const uikit::TextFormat button_format = style_format(window, TextStyle::Button, ColorRole::Text);
  uikit::BidiTextRef button_text = uikit::layout_bidi_text(window, copy, button_format);
  // The button is measured before it is drawn, because the hint needs to know the room left and
  // the button must end at the row's edge. Text 90 wide with padding 8 makes 106, and a short
  // label still gets 84.
  const float button_w = std::max(button_text->width + 2 * style.FramePadding.x, 84.0f);
  const float button_h = std::max({28.0f, ImGui::GetFrameHeight(), button_text->height + 2 * style.FramePadding.y});
  uikit::TextFormat hint_format = style_format(window, TextStyle::Small, ColorRole::Text);
  hint_format.color = ImGui::GetColorU32(ImGuiCol_TextDisabled);
  uikit::BidiJob hint_job = uikit::single_line_layout_job(hint, hint_format);
  // The hint wraps in what the button leaves: 194 in a row of 300 with a button of 106. The floor
  // of 10 keeps the width positive in a very narrow dialog.
  hint_job.max_width = std::max(row_w - button_w, 10.0f);
  uikit::BidiTextRef hint_text = bidi_widget_text(window, std::move(hint_job));
  const float hint_w = std::min(hint_text->width, std::max(row_w - button_w, 10.0f));
  const float row_h = std::max(ImGui::GetFrameHeight(), button_h);
  // Right to left, the hint ends at the row's right edge: a hint 120 wide in a row of 300 starts
  // at 180.
  const ImVec2 hint_at(rtl ? row.x + row_w - hint_w : row.x, row.y + (row_h - hint_text->height) / 2);
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), align_rows(*hint_text, hint_w, reading_start(rtl)),
                        hint_at);
  ImGui::SetCursorScreenPos(ImVec2(rtl ? row.x : row.x + row_w - button_w, row.y + (row_h - button_h) / 2));
  if (mixed_direction_button(window, "om_licences_copy_all", copy, ButtonLook::Standard, 84, 28).clicked)
    ImGui::SetClipboardText(notices_clipboard_text(notices).c_str());
  // The button may have stood at either end, so the cursor is put back at the left edge, below the
  // taller of button and frame.
  ImGui::SetCursorScreenPos(ImVec2(row.x, row.y + row_h + style.ItemSpacing.y));

  // The notices, left to right in every language.
  const float list_h = std::clamp(ImGui::GetMainViewport()->WorkSize.y - 240, 120.0f, 480.0f);
  if (ImGui::BeginChild("om_licences_documents", ImVec2(0, list_h), false)) {
    ImFont* small = window.widget_font("small");
    const ImU32 strong = style_format(window, TextStyle::Body, ColorRole::Strong).color;
    for (std::size_t i = 0; i < notices.size(); ++i) {
      // The labels use the same two ids for every notice, so the index has to tell them apart.
      ImGui::PushID(static_cast<int>(i));
      ImGui::Dummy(ImVec2(0, 8));
      // Heard as the page's heading: a notice's title is a file's name or a
      // component's, which the interface does not translate.
      const uikit::AccessibleName heard(heading);
      selectable_label(fmt::format("om_licences_title_{}", i), heard, "##title", notices[i].title, nullptr, strong);
      selectable_label(fmt::format("om_licences_text_{}", i), heard, "##text", notices[i].text, small);
      ImGui::Separator();
      ImGui::PopID();
    }
  }
  // Stands outside the condition because ImGui wants EndChild even when BeginChild returns false.
  ImGui::EndChild();
}

}  // namespace qw::desktop
