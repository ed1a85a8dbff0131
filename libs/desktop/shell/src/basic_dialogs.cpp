#include "qw/desktop/shell/basic_dialogs.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/quit_confirmation.hpp"
#include "qw/desktop/shell/translate.hpp"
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

// A modal box in the middle of the window with a title, lines of text and
// up to three buttons; the keys answer too.
Answer modal(AppState& state, uikit::Window& window, const std::string& title, const std::vector<std::string>& lines,
             std::string_view primary, std::string_view secondary, std::string_view cancel,
             const std::function<void()>& body = {}) {
  const std::string_view language = state.ui.language;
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
  ImGui::PushFont(window.widget_font("heading"));
  ImGui::TextUnformatted(title.c_str());
  ImGui::PopFont();
  ImGui::Spacing();
  ImGui::PushTextWrapPos(0);
  for (const std::string& line : lines) ImGui::TextUnformatted(line.c_str());
  ImGui::PopTextWrapPos();
  if (body) body();
  ImGui::Spacing();
  auto button = [&](std::string_view label, Answer a) {
    if (label.empty()) return;
    const std::string shown(translate_ui_text(language, label));
    if (ImGui::Button(shown.c_str())) answer = a;
    ImGui::SameLine();
  };
  button(primary, Answer::primary);
  button(secondary, Answer::secondary);
  button(cancel, Answer::cancel);
  ImGui::NewLine();
  ImGui::End();
  return answer;
}

void close_document_question(AppState& state, uikit::Window& window) {
  const json::Value fields = state.dialog->fields;
  const std::string_view language = state.ui.language;
  const std::string title = field_text(fields, "title");
  const Answer a = modal(state, window, std::string(translate_ui_text(language, "Save changes?")),
                         {"\u201c" + title + "\u201d " +
                          std::string(translate_ui_text(language, "has changes that are not saved."))},
                         "Save", "Don't Save", "Cancel");
  if (a == Answer::primary || a == Answer::secondary) (void)commit_close_document(state, a == Answer::secondary);
  else if (a == Answer::cancel) state.dialog.reset();
}

void pdf_import_question(AppState& state, uikit::Window& window) {
  json::Value& fields = state.dialog->fields;
  const std::string_view language = state.ui.language;
  const std::uint64_t pages = fields["pages"].get_u64().value_or(1);
  std::string page = field_text(fields, "page");
  char buffer[16] = {};
  std::copy_n(page.begin(), std::min<std::size_t>(page.size(), sizeof buffer - 1), buffer);
  const std::string name = fields.find("name") ? field_text(fields, "name") : field_text(fields, "path");
  const Answer a = modal(state, window, std::string(translate_ui_text(language, "Place PDF")),
                         {name, std::string(translate_ui_text(language, "Pages")) + ": " + std::to_string(pages)},
                         "Place", "", "Cancel", [&] {
                           ImGui::SetNextItemWidth(80);
                           if (ImGui::InputText(std::string(translate_ui_text(language, "Page")).c_str(), buffer,
                                                sizeof buffer, ImGuiInputTextFlags_CharsDecimal))
                             fields.set("page", std::string(buffer));
                         });
  if (a == Answer::primary) {
    const unsigned long chosen = std::strtoul(field_text(fields, "page").c_str(), nullptr, 10);
    const auto n = static_cast<std::uint32_t>(std::clamp<unsigned long>(chosen, 1, std::max<std::uint64_t>(pages, 1)));
    const std::string crop = fields.find("crop") ? field_text(fields, "crop") : "crop";
    (void)commit_pdf_import(state, n, crop);
  } else if (a == Answer::cancel) {
    state.dialog.reset();
  }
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
  if (id == "pdfImport") return pdf_import_question(state, window);
  if (id == "alert") return alert(state, window);
  if (modal(state, window, id, {}, "", "", "Cancel") == Answer::cancel) state.dialog.reset();
}

}  // namespace qw::desktop
