/*
 * Draws the About box as a modal ImGui popup with two pages: the main page with the animated mark,
 * the texts and a link, and a wider credits page with three tabs. show_about_window is called each
 * frame; it picks the page, places the popup and hands an AboutBoxState to show_about_body, which
 * draws the page and writes clicks back into that state. What must last from frame to frame sits
 * in AboutMemory in the window's widget store. help_about_action draws nothing: it sets the flags
 * that the next drawn frame reads.
 */
#include "qw/desktop/widgets/about_box.hpp"

#include <algorithm>
#include <chrono>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/ascii.hpp"
#include "qw/desktop/shell/brand_mark.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/ui_state.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/credits.hpp"
#include "qw/desktop/widgets/licences.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/desktop/widgets/text_blocks.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/window.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop {

namespace {

// What the About window keeps between frames.
struct AboutMemory {
  // The time of the first frame of this opening. It is cleared while the box is closed, so that
  // every opening runs the animation from zero.
  std::optional<double> animation_start;
  // The page to show next frame: the page flag in show_about_window is a local, so a click on a
  // page button would be lost without this copy.
  bool licences = false;
  std::optional<bool> shown_page;  // the page of the last frame, to centre the box when it changes
  float height = 0;                // the box's height as the last frame laid it out
  int centre_frames = 0;           // frames left in which the box is centred
};

// A paragraph centred in the available width.
WidgetResponse centred_text(uikit::Window& window, std::string_view id, std::string_view text,
                            const uikit::TextFormat& format) {
  return show_mixed_direction_label(window, id, text, format, RowAlign::Centre);
}

// Moves the cursor so that an item `width` wide stands in the middle: with 400 available and a
// width of 220 it moves by 90. An item wider than the space starts at the cursor, because the
// shift is held at zero.
void centre_next(float width) {
  const float avail = ImGui::GetContentRegionAvail().x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (avail - width) / 2));
}

}  // namespace

// Parameters that are not an object just open the box. A "tab" that is not a string is ignored,
// while an unknown name returns an error before either state is written, so a failed call changes
// nothing.
Result<json::Value, std::string> help_about_action(UiState& ui, AboutWindowState& about, const json::Value& params) {
  std::optional<std::uint8_t> tab;
  if (params.is_object()) {
    if (std::optional<std::string_view> name = params["tab"].get_string()) {
      const std::string lower = lower_ascii(*name);
      static constexpr std::string_view kTabs[] = {"about", "contributors", "models"};
      // The index in kTabs is the tab number kept in credits_tab. Contributors (1) and models (2)
      // make show_about_window choose the credits page; 0 by itself does not.
      for (std::uint8_t i = 0; i < 3; ++i)
        if (lower == kTabs[i]) tab = i;
      if (!tab) return std::unexpected(fmt::format("help.about: unknown tab `{}` (about, contributors, models)", *name));
    }
  }
  // Anything but a boolean "open" counts as true, so a call that names just a tab also opens the
  // box.
  const bool open = params.is_object() ? params["open"].get_bool().value_or(true) : true;
  if (tab) about.credits_tab = *tab;
  ui.about_open = open;
  return json::Value(open);
}

// Removes the scheme for display. The match is exact, so another scheme or other letter case
// stays, and an address shorter than the scheme simply fails to match.
std::string web_address_label(std::string_view address) {
  constexpr std::string_view scheme = "https://";
  if (address.substr(0, scheme.size()) == scheme) address.remove_prefix(scheme.size());
  return std::string(address);
}

// Draws from the cursor downwards and reports what was clicked without acting on it;
// show_about_body carries the request out. `rtl` here stands for the Arabic page, as the caller
// passes !latin, and not for every language that reads from the right.
AboutRequest show_about_main_view(uikit::Window& window, const AboutTexts& texts, std::string_view language,
                                  double elapsed, bool reduce_motion, bool rtl) {
  AboutRequest request = AboutRequest::None;
  const std::optional<UiPalette> palette = load_ui_palette(window.widget_store());
  const MarkStyle mark = mark_style(palette);
  const ImVec2 band = ImGui::GetCursorScreenPos();
  const float band_w = ImGui::GetContentRegionAvail().x;
  // The dummy reserves the band in the layout. Painting through the draw list does not move the
  // cursor, so without it the name would be drawn over the mark.
  ImGui::Dummy(ImVec2(band_w, 150));
  paint_brand_mark(ImGui::GetWindowDrawList(), build_brand_mark_shapes(), band, ImVec2(band.x + band_w, band.y + 150),
                   reduce_motion, elapsed, mark);
  ImGui::Dummy(ImVec2(0, 6));
  const uikit::TextFormat body = style_format(window, TextStyle::Body, ColorRole::Text);
  centred_text(window, {}, texts.name, style_format(window, TextStyle::Body, ColorRole::Strong, 24));
  centred_text(window, {}, texts.version + " · " + std::string(translate_ui_text(language, texts.channel)), body);
  ImGui::Dummy(ImVec2(0, 10));
  centred_text(window, {}, translate_ui_text(language, texts.description), body);
  if (!texts.web_address.empty()) {
    uikit::TextFormat link = body;
    // The theme's link colour: it reads on every scheme's panel, where the
    // pressed-button grey all but vanished on the light ones.
    link.color = palette.value_or(build_ui_palette(Brightness::MediumLight))[kPaletteLink];
    // The id is what makes this paragraph clickable; the plain paragraphs pass an empty one. The
    // label lacks the scheme, and the tooltip shows the whole address.
    const WidgetResponse r = centred_text(window, "about_link", web_address_label(texts.web_address), link);
    if (r.hovered) {
      ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
      show_tooltip(window, texts.web_address);
    }
    if (r.clicked) request = AboutRequest::OpenWebAddress;
  }
  ImGui::Dummy(ImVec2(0, 8));
  if (!texts.trademark_notice.empty())
    centred_text(window, {}, texts.trademark_notice, style_format(window, TextStyle::Small, ColorRole::Weak));
  ImGui::Dummy(ImVec2(0, 10));
  // The same 220 as the button's minimum width below; change both together or the button leaves
  // the middle.
  centre_next(220);
  // The Arabic page keeps its own words.
  const std::string licences(rtl ? "تراخيص البرمجيات مفتوحة المصدر" : translate_ui_text(language, "Open-source licences"));
  if (mixed_direction_button(window, "about_licences", licences, ButtonLook::Standard, 220, 30).clicked)
    request = AboutRequest::ShowLicences;
  return request;
}

// The Arabic wording replaces a credit line just when the page is Arabic and that wording is not
// empty; otherwise the ordinary line stands. Lines that are empty in the end take no space.
void show_about_credit_lines(uikit::Window& window, const AboutTexts& texts, bool rtl) {
  if (!texts.rights_notice.empty())
    centred_text(window, {}, texts.rights_notice, style_format(window, TextStyle::Body, ColorRole::Text));
  const std::string& founder = rtl && !texts.founder_credit_ar.empty() ? texts.founder_credit_ar : texts.founder_credit;
  if (!founder.empty()) centred_text(window, {}, founder, style_format(window, TextStyle::Body, ColorRole::Text, 13));
  const std::string& assistants =
      rtl && !texts.assistants_line_ar.empty() ? texts.assistants_line_ar : texts.assistants_line;
  if (!assistants.empty())
    centred_text(window, {}, assistants, style_format(window, TextStyle::Body, ColorRole::Weak, 12));
}

// The page is chosen once at the top, so a click that changes credits_page shows its effect in the
// next frame. Results leave through the fields of `s`: the page, the tab, the addresses to open
// and the open flag.
void show_about_body(uikit::Window& window, AboutBoxState& s) {
  // Arabic and Hebrew read from the right: the buttons and the tabs stand
  // from the right edge, texts start there.
  const bool rtl = !s.latin || right_to_left_language(s.language);
  const float width = s.credits_page ? kCreditsPageWidth : kAboutPageWidth;
  auto same_line = [](std::size_t) { ImGui::SameLine(); };
  ImGui::Dummy(ImVec2(width, 0));
  ImGui::PushItemWidth(width);
  ImGui::BeginGroup();
  if (s.credits_page) {
    const std::function<void()> back[] = {[&] {
      if (mixed_direction_button(window, "about_back", translate_ui_text(s.language, "Back to About"), ButtonLook::Standard)
              .clicked) {
        s.credits_page = false;
        // The tab must go back to 0 as well: with 1 or 2 left in it, show_about_window would
        // choose the credits page again next frame.
        s.credits_tab = 0;
      }
    }};
    uikit::directed_row("about_back_row", rtl, back, same_line);
    static constexpr const char* kTabs[] = {"Open-source licences", "Contributors", "Models"};
    std::vector<std::function<void()>> tabs;
    for (int t = 0; t < 3; ++t)
      tabs.push_back([&, t] {
        const std::string id = "about_tab_" + std::to_string(t);
        // A tab number above 2 marks the first tab, in step with the final branch below, which
        // shows the licences for any number but 1 and 2.
        const bool on = s.credits_tab == t || (t == 0 && s.credits_tab > 2);
        if (mixed_direction_button(window, id, translate_ui_text(s.language, kTabs[t]),
                        on ? ButtonLook::Selected : ButtonLook::Frameless)
                .clicked)
          s.credits_tab = static_cast<std::uint8_t>(t);
      });
    uikit::directed_row("about_tabs", rtl, tabs, same_line);
    const auto rows = built_in_credit_rows();
    // The tab fills the body's width and the height it is given.
    const float tab_height = std::clamp(ImGui::GetMainViewport()->WorkSize.y - 200, 240.0f, 520.0f);
    if (ImGui::BeginChild("about_credits", ImVec2(width, tab_height), false)) {
      if (s.credits_tab == 1) {
        show_credits_view(window, rows, kBuiltInCommitTotal, rtl);
      } else if (s.credits_tab == 2) {
        if (ImGui::BeginChild("about_models", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar))
          show_models_table(window, built_in_model_rows(), kModelShareTotal, rtl);
        ImGui::EndChild();
      } else {
        show_licences_dialog(window, open_source_notices(), s.latin, rtl);
      }
    }
    // ImGui wants EndChild whatever BeginChild returned, so it stands outside the condition,
    // unlike EndPopup further down.
    ImGui::EndChild();
  } else {
    ImGui::BeginGroup();
    // Stands in when the state carries no texts. It has to live as long as `texts`, which may
    // refer to it.
    const AboutTexts defaults;
    const AboutTexts& texts = s.texts ? *s.texts : defaults;
    const AboutRequest request =
        show_about_main_view(window, texts, s.language, s.elapsed, s.reduce_motion, !s.latin);
    ImGui::EndGroup();
    // The address is queued here and not opened while the box is being drawn.
    if (request == AboutRequest::OpenWebAddress) s.urls_to_open.push_back(texts.web_address);
    if (request == AboutRequest::ShowLicences) s.credits_page = true;
    ImGui::BeginGroup();
    show_about_credit_lines(window, texts, !s.latin);
    ImGui::EndGroup();
    const std::function<void()> motion[] = {[&] {
      check_box(window, "about_reduce_motion", s.reduce_motion, translate_ui_text(s.language, "Reduce motion"), rtl);
    }};
    uikit::directed_row("about_motion_row", rtl, motion, same_line);
    // Asks for the next animation frame, about 30 a second. With reduced motion nothing is asked
    // for, so the box causes no repaints of its own.
    if (!s.reduce_motion) window.request_repaint_after(std::chrono::milliseconds(33));
  }
  ImGui::Separator();
  const std::function<void()> close[] = {[&] {
    if (mixed_direction_button(window, "about_close", translate_ui_text(s.language, "  Close  "), ButtonLook::Standard).clicked)
      s.open = false;
  }};
  uikit::directed_row("about_close_row", rtl, close, same_line);
  ImGui::EndGroup();
  ImGui::PopItemWidth();
}

// Call it every frame, also while the box is closed: the closed branch dismisses a popup that is
// still up and resets the animation clock.
void show_about_window(uikit::Window& window, UiState& ui, AboutWindowState& about, double now) {
  constexpr const char* kPopup = "About##about";
  const ImGuiID id = ImGui::GetID("about");
  AboutMemory& memory = window.widget_store().get<AboutMemory>(id);
  if (!ui.about_open) {
    memory.animation_start.reset();
    // The flag may have been cleared from outside the box. CloseCurrentPopup acts on the popup
    // being drawn, so the popup is begun once more just to close it.
    if (ImGui::IsPopupOpen(kPopup)) {
      if (ImGui::BeginPopupModal(kPopup, nullptr, ImGuiWindowFlags_NoTitleBar)) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
      }
    }
    return;
  }
  if (!memory.animation_start) memory.animation_start = now;
  bool credits_page = about.open_licences_directly || memory.licences;
  if (about.credits_tab == 1 || about.credits_tab == 2) credits_page = true;

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  if (!ImGui::IsPopupOpen(kPopup)) ImGui::OpenPopup(kPopup);
  // Placed in the middle at first and whenever the page, and so its size,
  // changes; kept where the user left it otherwise.
  // (also the frame after, when the new page's height is known).
  if (memory.shown_page != credits_page) memory.centre_frames = 2;
  memory.shown_page = credits_page;
  // An empty shown_page differs from both pages, so the first frame counts as a change too. The
  // pivot of one half puts the box's own centre on the centre of the work area.
  if (memory.centre_frames > 0) {
    --memory.centre_frames;
    ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2),
                            ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  bool open = true;
  // The body's width is fixed by the page; the height follows the content.
  const float width = credits_page ? kCreditsPageWidth : kAboutPageWidth;
  const ImGuiStyle& style = ImGui::GetStyle();
  // Before the first layout the height is 0, which ImGui takes as a request to fit that axis
  // itself. Later frames use the height measured below.
  ImGui::SetNextWindowSize(ImVec2(width + 2 * style.WindowPadding.x, memory.height));
  if (ImGui::BeginPopupModal(kPopup, nullptr,
                             ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoScrollbar)) {
    // Named to assistive technology as its menu entry reads.
    uikit::describe_window(window.widget_store(), uikit::kind::dialog(),
                           translate_ui_text(ui.language, "About Omvex Rodove"));
    AboutBoxState body{credits_page,   open,  ui.omvex_reduce_motion, about.credits_tab, ui.pending_urls,
                       ui.language != "ar", now - *memory.animation_start, ui.language, &about.texts};
    show_about_body(window, body);
    // The cursor stands one item spacing below the last item, so that is taken off and the bottom
    // padding added: a cursor at 500 with spacing 4 and padding 8 gives 504.
    memory.height = ImGui::GetCursorPosY() - style.ItemSpacing.y + style.WindowPadding.y;
    // Closing: Escape or a click beside the box, while no drop-down of it
    // is open.
    ImGuiContext& g = *GImGui;
    // More popups open than begun at this point means that another one lies above the box; Escape
    // or a click then belongs to that one.
    const bool topmost = g.OpenPopupStack.Size <= g.BeginPopupStack.Size;
    if (topmost) {
      const ImGuiWindow* box = ImGui::GetCurrentWindow();
      if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) open = false;
      if (ImGui::IsMouseClicked(0) && !ImGui::IsMouseHoveringRect(box->Pos, ImVec2(box->Pos.x + box->Size.x,
                                                                                 box->Pos.y + box->Size.y),
                                                                  false))
        open = false;
    }
    if (!open) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  // The direct request serves one frame and is then handed to the memory, which keeps the credits
  // page up afterwards. Otherwise the page is stored as the body left it, including a click made
  // this frame.
  if (about.open_licences_directly) {
    memory.licences = true;
    about.open_licences_directly = false;
  } else {
    memory.licences = credits_page;
  }
  if (!open) ui.about_open = false;
}

}  // namespace qw::desktop
