#include "qw/desktop/panels/area/story_editor.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/draw_slots.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/style_pickers.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::area {

namespace {

constexpr float kStyleColumnWidth = 130;
constexpr ImU32 kOversetRed = IM_COL32(230, 40, 40, 255);

bool boundary(std::string_view s, std::size_t at) { return utf8::is_boundary(s, at); }

// The story the editor names, when its document is the active one.
const doc::Story* target_story(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  const std::optional<std::uint64_t> named = state.transients.story_editor_story;
  if (!slot || !slot->document || !named || slot->uid != state.transients.story_editor_document) return nullptr;
  return doc::story_by_id(*slot->document, StoryId{*named});
}

void close_story_editor(AppState& state) { state.transients.story_editor_story.reset(); }

// The text the box was left with at the end of its last frame, kept while
// it is being edited.
std::string* edited_text_memo(uikit::Window& window, ImGuiID box, bool make) {
  const auto key = static_cast<uikit::WidgetStore::Id>(ImHashStr("##edited-text", 0, box));
  if (std::string* found = window.widget_store().find<std::string>(key)) return found;
  if (!make) return nullptr;
  window.widget_store().insert<std::string>(key, std::string());
  return window.widget_store().find<std::string>(key);
}

// The box being edited works on the toolkit's copy of the text. When the
// story's text differs from what the box left last frame, the story changed
// outside it (an undo from the menu or a control client, a command): the
// copy takes the story's text, or the toolkit would write its stale copy
// back as a new edit.
void follow_outside_change(uikit::Window& window, ImGuiID box, const std::string& text) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(box);
  std::string* left = edited_text_memo(window, box, false);
  if (!state || ImGui::GetActiveID() != box || !left || *left == text) return;
  const int length = static_cast<int>(text.size());
  if (state->TextW.Size < length + 1) state->TextW.resize(length + 1);
  const char* end = nullptr;
  state->CurLenW = ImTextStrFromUtf8(state->TextW.Data, state->TextW.Size, text.c_str(), nullptr, &end);
  state->CurLenA = static_cast<int>(end - text.c_str());
  state->TextA.resize(length + 1);
  std::copy(text.c_str(), text.c_str() + length + 1, state->TextA.Data);
  state->TextAIsValid = true;
  state->CursorClamp();
  // The box's own undo steps were steps of the text it no longer holds.
  state->Stb.undostate.undo_point = 0;
  state->Stb.undostate.undo_char_point = 0;
  state->Stb.undostate.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  state->Stb.undostate.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

// After the box: what it was left with, while it is being edited.
void remember_edited_text(uikit::Window& window, ImGuiID box, const std::string& text) {
  if (ImGui::GetActiveID() == box)
    *edited_text_memo(window, box, true) = text;
  else if (std::string* left = edited_text_memo(window, box, false); left && !left->empty())
    left->clear();
}

}  // namespace

PendingStoryEdit single_range_edit(std::string_view before, std::string_view after) {
  const std::size_t a = before.size(), b = after.size(), m = std::min(a, b);
  std::size_t p = 0;
  while (p < m && before[p] == after[p]) ++p;
  while (p > 0 && (!boundary(before, p) || !boundary(after, p))) --p;
  std::size_t s = 0;
  while (s < m - p && before[a - 1 - s] == after[b - 1 - s]) ++s;
  while (s > 0 && (!boundary(before, a - s) || !boundary(after, b - s))) --s;
  return {p, a - s, std::string(after.substr(p, b - s - p))};
}

std::size_t count_words(std::string_view text) {
  std::size_t words = 0;
  bool in_word = false;
  for (std::size_t at = 0; at < text.size();) {
    const bool space = utf8::is_white_space(utf8::decode(text, at));
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

std::string story_editor_title(std::size_t words) { return fmt::format("Story Editor \u2014 {} words", words); }

std::size_t overset_characters(std::string_view text, std::size_t overset_start) {
  if (overset_start >= text.size()) return 0;
  return utf8::count_chars(text.substr(overset_start));
}

float story_editor_text_size(float setting) {
  return std::isfinite(setting) ? std::clamp(setting, 8.0f, 36.0f) : 14.0f;
}

std::size_t style_column_lines(std::size_t paragraph_bytes) { return 1 + paragraph_bytes / 60; }

void show_overset_note(AppState& state, uikit::Window& window, std::string_view text, std::size_t overset_start,
                       ImU32 secondary) {
  bidi_label(window, tr(state, "OVERSET"), semibold_format(12, kOversetRed));
  ImGui::SameLine();
  std::string note(tr(state, "{count} characters don't fit"));
  if (std::size_t at = note.find("{count}"); at != std::string::npos)
    note.replace(at, 7, std::to_string(overset_characters(text, overset_start)));
  const WidgetResponse r = bidi_label(window, note, text_format(12, secondary));
  uikit::record_drawn(window.widget_store(), {.name = "story_editor.overset", .rect = {{r.min, r.max}}, .value = note});
}

void show_story_editing_body(AppState& state, uikit::Window& window, const doc::Story& story, float text_size,
                             ImU32 style_color, std::optional<PendingStoryEdit>& edit) {
  const float size = story_editor_text_size(text_size);
  const float line = size * 1.25f;
  const float rows_height = std::max(20 * line, ImGui::GetContentRegionAvail().y - 40);

  // The style column keeps roughly in step with the wrapped lines.
  ImGui::BeginGroup();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  const std::vector<doc::ByteRange> paragraphs = doc::story_paragraph_ranges(story);
  const float column_top = ImGui::GetCursorScreenPos().y;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    const std::string style = i < story.paras.size() ? story.paras[i].style : std::string(doc::kBasicParagraph);
    const float label_width = kStyleColumnWidth - 6;
    ImGui::PushID(static_cast<int>(i));
    ImGui::BeginChild("##style", ImVec2(label_width, line), false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoInputs);
    bidi_label(window, paragraph_style_face(state.ui.language, style, false), text_format(11, style_color), true);
    ImGui::EndChild();
    ImGui::PopID();
    const std::size_t extra = style_column_lines(paragraphs[i].second - paragraphs[i].first) - 1;
    if (extra > 0) ImGui::Dummy(ImVec2(label_width, line * static_cast<float>(extra)));
  }
  ImGui::Dummy(ImVec2(kStyleColumnWidth - 6, std::max(0.0f, column_top + rows_height - ImGui::GetCursorScreenPos().y)));
  ImGui::PopStyleVar();
  ImGui::EndGroup();
  ImGui::SameLine();
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine();

  std::string text = story.text;
  const float base = std::max(window.font_size_points(), 1.0f);
  ImGui::SetWindowFontScale(size / base);
  // The toolkit's id of the box kit::text_box draws.
  const ImGuiID box = ImGui::GetID("##story_editor.text");
  follow_outside_change(window, box, text);
  const bool changed = kit::text_box(window, "story_editor.text", text,
                                     ImVec2(std::max(ImGui::GetContentRegionAvail().x, 60.0f), rows_height));
  remember_edited_text(window, box, text);
  ImGui::SetWindowFontScale(1.0f);
  uikit::record_drawn(window.widget_store(), {.name = "story_editor.text", .value = text});
  if (changed && text != story.text) edit = single_range_edit(story.text, text);
}

void show_story_editor(AppState& state, uikit::Window& window) {
  if (!state.transients.story_editor_story) return;
  const doc::Story* found = target_story(state);
  if (!found) {
    close_story_editor(state);
    return;
  }
  const doc::Story story = *found;
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  std::optional<std::size_t> overset;
  if (compose::CompositionCache* cache = engine::composition_cache_of(state.engine))
    if (compose::ComposedStoryRef composed = compose::compose_story_cached(*cache, *slot->document, StoryId{story.id}))
      if (composed->overset) overset = static_cast<std::size_t>(*composed->overset);

  const std::string title = story_editor_title(count_words(story.text)) + "###story_editor";
  ImGui::SetNextWindowSize(ImVec2(560, 520), ImGuiCond_FirstUseEver);
  bool open = true;
  std::optional<PendingStoryEdit> edit;
  if (ImGui::Begin(title.c_str(), &open)) {
    uikit::record_drawn(window.widget_store(),
                        {.name = "story_editor.title", .value = title.substr(0, title.find("###"))});
    const ImU32 secondary = kit::weak_text(window);
    ImGui::BeginChild("##story_scroll", ImVec2(0, 0), false);
    show_story_editing_body(state, window, story, state.ui.story_editor_size, secondary, edit);
    if (overset) {
      ImGui::Dummy(ImVec2(0, 6));
      show_overset_note(state, window, story.text, *overset, secondary);
    }
    ImGui::EndChild();
  }
  ImGui::End();
  if (edit)
    (void)run_command_from_gui(state, "story.replaceRange",
                               json::Value::object({{"story", story.id},
                                                    {"start", static_cast<std::uint64_t>(edit->start)},
                                                    {"end", static_cast<std::uint64_t>(edit->end)},
                                                    {"text", edit->text}}));
  if (!open) close_story_editor(state);
}

void install_story_editor(AppState& state) {
  state.services.draw.story_editor = [](AppState& s, uikit::Window& w) { show_story_editor(s, w); };
}

}  // namespace qw::desktop::area
