// Widgets the interface paints itself fade inside a disabled scope as the
// toolkit's own widgets do: a greyed block (the liquid layout panel's
// object constraints) reads as greyed, box and label both.
#include <gtest/gtest.h>

#include <algorithm>

#include <imgui.h>

#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

// The highest alpha among the vertices a ticked check box adds.
int check_box_alpha(uikit::Window& window, bool disabled) {
  int alpha = 0;
  window.frame([&](uikit::Window& w) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 100));
    ImGui::Begin("check_box_probe");
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int first = dl->VtxBuffer.Size;
    bool ticked = true;
    ImGui::BeginDisabled(disabled);
    (void)check_box(w, "probe", ticked, "Height");
    ImGui::EndDisabled();
    for (int i = first; i < dl->VtxBuffer.Size; ++i)
      alpha = std::max(alpha, static_cast<int>((dl->VtxBuffer[i].col >> IM_COL32_A_SHIFT) & 0xFF));
    ImGui::End();
  });
  return alpha;
}

TEST(DisabledWidgets, ACheckBoxFadesInsideADisabledScope) {
  auto window = uikit::Window::open_offscreen(300, 100);
  ASSERT_TRUE(window) << window.error().message;
  const int enabled = check_box_alpha(**window, false), disabled = check_box_alpha(**window, true);
  EXPECT_EQ(enabled, 255);
  EXPECT_LE(disabled, static_cast<int>(255 * ImGui::GetStyle().DisabledAlpha) + 1);
}

// A greyed number field reads as greyed to assistive technology and to
// the control clients that find fields by their records: greyed by its own
// flag or by the block it is drawn in (the flex layout's fields with no
// container selected read as fields to type in).
TEST(DisabledWidgets, AGreyedNumberFieldIsRecordedAsDisabled) {
  auto window = uikit::Window::open_offscreen(300, 100);
  ASSERT_TRUE(window) << window.error().message;
  struct Case {
    const char* name;
    bool enabled, in_disabled_block, disabled;
  } cases[] = {
      {"enabled", true, false, false},
      {"greyed by its flag", false, false, true},
      {"in a greyed block", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (*window)->frame([&](uikit::Window& w) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(300, 100));
      ImGui::Begin("spin_probe");
      SpinFieldSpec spec;
      spec.value = 12;
      spec.id_source = "probe_field";
      spec.enabled = c.enabled;
      ImGui::BeginDisabled(c.in_disabled_block);
      (void)spin_field(w, spec, uikit::AccessibleName("Probe"));
      ImGui::EndDisabled();
      ImGui::End();
    });
    const std::optional<uikit::WidgetRect> r = uikit::find_widget_rect((*window)->widget_store(), "probe_field");
    ASSERT_TRUE(r);
    EXPECT_EQ((r->access.states & uikit::access_state::disabled) != 0, c.disabled);
  }
}

}  // namespace
}  // namespace qw::desktop
