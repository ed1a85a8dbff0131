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
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/desktop/widgets/style_pickers.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/widgets.hpp"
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
// The byte offset of the `index`-th character of `text` and back: the box
// counts its caret in characters.
std::size_t byte_of_character(std::string_view text, int index) {
  std::size_t at = 0;
  for (int i = 0; i < index && at < text.size(); ++i) at = utf8::clamp_forward(text, at + 1);
  return at;
}
int character_of_byte(std::string_view text, std::size_t at) {
  return static_cast<int>(utf8::count_chars(text.substr(0, std::min(at, text.size()))));
}

// The story offset the caret stands at after the box's last edit, kept
// until the box takes the edited story back.
uikit::WidgetStore::Id edit_caret_key(ImGuiID box) {
  return static_cast<uikit::WidgetStore::Id>(ImHashStr("##edit-caret", 0, box));
}

void follow_outside_change(uikit::Window& window, ImGuiID box, const std::string& text) {
  ImGuiInputTextState* state = ImGui::GetInputTextState(box);
  std::string* left = edited_text_memo(window, box, false);
  const std::optional<std::size_t> after_edit = window.widget_store().take<std::size_t>(edit_caret_key(box));
  if (!state || ImGui::GetActiveID() != box || !left || *left == text) return;
  // The caret and the selection keep their place in the story, the lines
  // wrapping elsewhere in the new text; after the box's own edit the caret
  // stands after what it typed (a Backspace at a wrapped line's start
  // deleted the character before the break, which the box's copy still
  // holds).
  auto moved = [&](int index) {
    return character_of_byte(text, shown_offset_of(text, story_offset_of(*left, byte_of_character(*left, index))));
  };
  int cursor = moved(state->Stb.cursor), select_start = moved(state->Stb.select_start),
      select_end = moved(state->Stb.select_end);
  if (after_edit) cursor = select_start = select_end = character_of_byte(text, shown_offset_of(text, *after_edit));
  const int length = static_cast<int>(text.size());
  if (state->TextW.Size < length + 1) state->TextW.resize(length + 1);
  const char* end = nullptr;
  state->CurLenW = ImTextStrFromUtf8(state->TextW.Data, state->TextW.Size, text.c_str(), nullptr, &end);
  state->CurLenA = static_cast<int>(end - text.c_str());
  state->TextA.resize(length + 1);
  std::copy(text.c_str(), text.c_str() + length + 1, state->TextA.Data);
  state->TextAIsValid = true;
  state->Stb.cursor = cursor;
  state->Stb.select_start = select_start;
  state->Stb.select_end = select_end;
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

std::string soft_wrapped(std::string_view text, const std::function<std::size_t(std::string_view)>& line_length) {
  // A story that holds a "\r" of its own is shown as it is.
  if (text.find('\r') != std::string_view::npos) return std::string(text);
  std::string shown;
  shown.reserve(text.size() + text.size() / 16);
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view paragraph = text.substr(at, end - at);
    while (!paragraph.empty()) {
      std::size_t line = std::min(line_length(paragraph), paragraph.size());
      if (line == 0) line = std::max<std::size_t>(utf8::clamp_forward(paragraph, 1), 1);
      while (line < paragraph.size() && !utf8::is_boundary(paragraph, line)) ++line;
      shown.append(paragraph.substr(0, line));
      paragraph.remove_prefix(line);
      if (!paragraph.empty()) shown += "\r\n";
    }
    if (end == text.size()) break;
    shown += '\n';
    at = end + 1;
  }
  return shown;
}

std::size_t story_offset_of(std::string_view shown, std::size_t at) {
  at = std::min(at, shown.size());
  std::size_t dropped = 0;
  for (std::size_t i = shown.find('\r'); i != std::string_view::npos && i < at; i = shown.find('\r', i + 1))
    dropped += (i + 1 < at && i + 1 < shown.size() && shown[i + 1] == '\n') ? 2 : 1;
  return at - dropped;
}

std::size_t shown_offset_of(std::string_view shown, std::size_t story_at) {
  std::size_t story = 0, at = 0;
  while (at < shown.size()) {
    if (shown[at] == '\r') {
      at += at + 1 < shown.size() && shown[at + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (story == story_at) break;
    ++at;
    ++story;
  }
  return at;
}

std::optional<PendingStoryEdit> story_edit_of(std::string_view story, std::string_view shown, std::string_view edited) {
  PendingStoryEdit edit = single_range_edit(shown, edited);
  std::size_t start = story_offset_of(shown, edit.start), end = story_offset_of(shown, edit.end);
  std::erase(edit.text, '\r');
  if (start == end && edit.text.empty()) {
    if (edit.end <= edit.start) return std::nullopt;
    // Only a soft break went: the key meant the character beside it.
    if (shown[edit.start] == '\n') {
      if (start == 0) return std::nullopt;
      start = utf8::clamp_back(story, start - 1);
    } else {
      if (end >= story.size()) return std::nullopt;
      end = utf8::clamp_forward(story, end + 1);
    }
  }
  return PendingStoryEdit{start, end, std::move(edit.text)};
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
  const std::string note = fill_placeholder(std::string(tr(state, "{count} characters don't fit")), "count",
                                            std::to_string(overset_characters(text, overset_start)));
  const WidgetResponse r = bidi_label(window, note, text_format(12, secondary));
  uikit::region({.name = "story_editor.overset", .label = note, .value = note}, r.min, r.max);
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

  const float base = std::max(window.font_size_points(), 1.0f);
  ImGui::SetWindowFontScale(size / base);
  const float box_width = std::max(ImGui::GetContentRegionAvail().x, 60.0f);
  // Long paragraphs wrap at the box's width, less its padding and the room
  // its scroll bar takes.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float wrap_width = std::max(box_width - 2 * style.FramePadding.x - style.ScrollbarSize - 2, 8.0f);
  ImFont* font = ImGui::GetFont();
  const float scale = ImGui::GetFontSize() / std::max(font->FontSize, 1.0f);
  const std::string shown = soft_wrapped(story.text, [&](std::string_view rest) {
    const char* end = font->CalcWordWrapPositionA(scale, rest.data(), rest.data() + rest.size(), wrap_width);
    std::size_t line = static_cast<std::size_t>(end - rest.data());
    // The blanks after the line's last word stay on it.
    while (line < rest.size() && (rest[line] == ' ' || rest[line] == '\t')) ++line;
    return line;
  });
  std::string text = shown;
  // The toolkit's id of the box kit::text_box draws.
  const ImGuiID box = ImGui::GetID("##story_editor.text");
  follow_outside_change(window, box, text);
  // Showing the story's text as it stands, not its wrapped lines.
  const bool changed =
      kit::text_box(window, "story_editor.text", uikit::AccessibleName(tr(state, "Story")), text,
                    ImVec2(box_width, rows_height), {}, 0, story.text);
  remember_edited_text(window, box, text);
  ImGui::SetWindowFontScale(1.0f);
  std::optional<PendingStoryEdit> typed;
  if (changed && text != shown) typed = story_edit_of(story.text, shown, text);
  if (typed) {
    window.widget_store().insert<std::size_t>(edit_caret_key(box), typed->start + typed->text.size());
    edit = std::move(typed);
  }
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
  // 560 × 520 where the screen has room; on a smaller one the first
  // showing stays on it, its bottom edge and grip not beyond the window's.
  const ImVec2 screen = ImGui::GetMainViewport()->WorkSize;
  ImGui::SetNextWindowSize(ImVec2(std::min(560.0f, std::max(screen.x - 80, 200.0f)),
                                  std::min(520.0f, std::max(screen.y - 80, 150.0f))),
                           ImGuiCond_FirstUseEver);
  bool open = true;
  std::optional<PendingStoryEdit> edit;
  if (ImGui::Begin(title.c_str(), &open)) {
    // The title bar, named and showing what it says: a place that takes no
    // input, so a label.
    const std::string shown_title = title.substr(0, title.find("###"));
    uikit::region({.name = "story_editor.title", .label = shown_title, .value = shown_title},
                  ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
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
