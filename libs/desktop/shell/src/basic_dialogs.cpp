#include "qw/desktop/shell/basic_dialogs.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

enum class Answer { none, primary, secondary, cancel };

std::string field_text(const json::Value& fields, std::string_view key) {
  if (std::optional<std::string_view> s = fields[key].get_string()) return std::string(*s);
  if (const json::Value* v = fields.find(key); v && v->is_number()) return json::to_compact(*v).value_or("");
  return {};
}

// A text of the box: through the toolkit's bidi layout when it holds
// right-to-left text or the interface reads from the right (so Arabic is
// joined and in reading order), wrapped at the box's width, against the
// right edge in a right-to-left language; else as the toolkit draws it.
void box_text(uikit::Window& window, std::string_view text, std::string_view family, bool rtl, float width) {
  if (!rtl && !uikit::text_has_bidi(text)) {
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(text.data(), text.data() + text.size());
    ImGui::PopTextWrapPos();
    return;
  }
  uikit::TextFormat format;
  format.family = std::string(family);
  format.size = ImGui::GetFontSize();
  format.color = ImGui::GetColorU32(ImGuiCol_Text);
  uikit::BidiJob job = uikit::single_line_job(std::string(text), format);
  job.max_width = std::max(1.f, width);
  uikit::BidiTextRef laid = uikit::layout_bidi_job(window, std::move(job));
  const float x = rtl ? std::max(0.f, width - laid->width) : 0.f;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + x);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(laid->width, std::max(laid->height, ImGui::GetTextLineHeight())));
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid, at);
}

// A button of the box with its caption shaped when it holds right-to-left
// text, its rectangle recorded as "basic_dialog.<English caption>"; true
// when clicked.
struct BoxButton {
  std::string english, shown;
  uikit::BidiTextRef laid;  // none: the toolkit's own caption
  float width = 0;
};

BoxButton box_button(uikit::Window& window, std::string_view language, std::string_view english) {
  BoxButton b{std::string(english), std::string(translate_ui_text(language, english)), nullptr, 0};
  const float pad = 2 * ImGui::GetStyle().FramePadding.x;
  if (uikit::text_has_bidi(b.shown)) {
    uikit::TextFormat format;
    format.size = ImGui::GetFontSize();
    format.color = ImGui::GetColorU32(ImGuiCol_Text);
    b.laid = uikit::layout_bidi_text(window, b.shown, format);
    b.width = b.laid->width + pad;
  } else {
    b.width = ImGui::CalcTextSize(b.shown.c_str()).x + pad;
  }
  return b;
}

bool draw_box_button(uikit::Window& window, const BoxButton& b) {
  const std::string name = "basic_dialog." + b.english;
  bool clicked = false;
  if (b.laid) {
    clicked = ImGui::Button(("##" + name).c_str(), ImVec2(b.width, ImGui::GetFrameHeight()));
    const ImVec2 min = ImGui::GetItemRectMin();
    uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *b.laid,
                          ImVec2(min.x + ImGui::GetStyle().FramePadding.x,
                                 min.y + (ImGui::GetFrameHeight() - b.laid->height) / 2));
  } else {
    clicked = ImGui::Button((b.shown + "##" + name).c_str());
  }
  record_widget_rect(window.widget_store(), name, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  return clicked;
}

// A modal box in the middle of the window with a title, lines of text and
// up to three buttons; the keys answer too. The buttons run from the left
// with the primary first, or in a right-to-left language from the right
// edge with the primary rightmost (as every dialog's footer keeps OK at
// its right end).
Answer modal(AppState& state, uikit::Window& window, const std::string& title, const std::vector<std::string>& lines,
             std::string_view primary, std::string_view secondary, std::string_view cancel,
             const std::function<void(bool rtl, float width)>& body = {}) {
  const std::string_view language = state.ui.language;
  const bool rtl = right_to_left_language(language);
  ImGuiIO& io = ImGui::GetIO();
  std::vector<uikit::Event>& events = window.frame_events();
  Answer answer = Answer::none;
  const uikit::Modifiers ctrl{false, true, false, false, true};
  if (consume_shortcut(events, io, uikit::kKeyReturn, {}) || consume_shortcut(events, io, uikit::kKeyKeypadEnter, {}))
    answer = Answer::primary;
  else if (!secondary.empty() && consume_shortcut(events, io, uikit::kKeyA + ('d' - 'a'), ctrl))
    answer = Answer::secondary;
  else if (consume_escape(events, io))
    answer = cancel.empty() ? Answer::primary : Answer::cancel;

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2),
                          ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(440, 0));
  ImGui::Begin("##basic-dialog", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_AlwaysAutoResize);
  const float width = ImGui::GetContentRegionAvail().x;
  ImGui::PushFont(window.widget_font("heading"));
  const ImVec2 title_at = ImGui::GetCursorScreenPos();
  box_text(window, title, "semibold", rtl, width);
  record_widget_rect(window.widget_store(), "basic_dialog.title", title_at,
                     ImVec2(title_at.x + width, ImGui::GetItemRectMax().y));
  ImGui::PopFont();
  ImGui::Spacing();
  for (const std::string& line : lines) box_text(window, line, "proportional", rtl, width);
  if (body) body(rtl, width);
  ImGui::Spacing();
  std::vector<std::pair<BoxButton, Answer>> buttons;
  for (auto [label, a] : {std::pair{primary, Answer::primary}, std::pair{secondary, Answer::secondary},
                          std::pair{cancel, Answer::cancel}})
    if (!label.empty()) buttons.emplace_back(box_button(window, language, label), a);
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  const float start = ImGui::GetCursorPosX();
  float right = start + width;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    if (rtl) {
      right -= buttons[i].first.width;
      const float x = std::max(start, right);
      if (i == 0) ImGui::SetCursorPosX(x);
      else ImGui::SameLine(x);
      right -= spacing;
    } else if (i > 0) {
      ImGui::SameLine();
    }
    if (draw_box_button(window, buttons[i].first)) answer = buttons[i].second;
  }
  ImGui::End();
  return answer;
}

void close_document_question(AppState& state, uikit::Window& window) {
  const json::Value fields = state.dialog->fields;
  const std::string_view language = state.ui.language;
  // The quoted name keeps its own direction, so an English name leaves an
  // Arabic sentence reading from the right.
  std::string title = "\u201c" + field_text(fields, "title") + "\u201d";
  if (right_to_left_language(language)) title = "\u2068" + title + "\u2069";
  const Answer a = modal(state, window, std::string(translate_ui_text(language, "Save changes?")),
                         {title + " " +
                          std::string(translate_ui_text(language, "has changes that are not saved."))},
                         "Save", "Don't Save", "Cancel");
  if (a == Answer::primary || a == Answer::secondary) (void)commit_close_document(state, a == Answer::secondary);
  else if (a == Answer::cancel) state.dialog.reset();
}

void alert(AppState& state, uikit::Window& window) {
  const json::Value& fields = state.dialog->fields;
  std::vector<std::string> lines;
  if (std::string file = field_text(fields, "file"); !file.empty()) lines.push_back(file);
  lines.push_back(field_text(fields, "message"));
  if (modal(state, window, std::string(translate_ui_text(state.ui.language, field_text(fields, "title"))), lines,
            "OK", "", "") != Answer::none)
    state.dialog.reset();
}

}  // namespace

CommandOutcome commit_pdf_import(AppState& state, std::uint32_t page, std::string crop) {
  if (!state.dialog || state.dialog->id != "pdfImport") return fail(std::string("PDF import cancelled: no pending file"));
  const json::Value fields = state.dialog->fields;
  state.dialog.reset();
  if (fields["async"] == json::Value(true)) return confirm_pdf_import(state, page, std::move(crop));
  if (CommandOutcome back = activate_origin_document(state, fields["target"].get_u64()); !back) return back;
  return place_file(state, json::Value::object({{"path", fields["path"]}, {"pdfPage", page}, {"pdfCrop", std::move(crop)}}));
}

void show_basic_dialog(AppState& state, uikit::Window& window) {
  if (!state.dialog) return;
  const std::string id = state.dialog->id;
  if (id == "closeDocument") return close_document_question(state, window);
  if (id == "alert") return alert(state, window);
  if (modal(state, window, id, {}, "", "", "Cancel") == Answer::cancel) state.dialog.reset();
}

}  // namespace qw::desktop
