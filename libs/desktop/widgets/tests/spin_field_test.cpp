// The spin field's text rules: what typed text commits, what the arrows
// step to, how values are shown; and the thumbnail fit and chip colours.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <variant>

#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/spin_field.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using geom::Unit;

SpinFieldSpec number_field(std::optional<double> value, std::string suffix = "", std::uint16_t decimals = 2) {
  SpinFieldSpec s;
  s.value = value;
  s.format = NumberFormat{std::move(suffix), decimals};
  s.min = -1000;
  s.max = 1000;
  return s;
}

SpinFieldSpec length_field(std::optional<double> value, Unit unit) {
  SpinFieldSpec s;
  s.value = value;
  s.format = LengthFormat{unit};
  s.min = -10000;
  s.max = 10000;
  return s;
}

std::string describe(const SpinResult& r) {
  if (const auto* s = std::get_if<SpinSet>(&r)) return "Set " + std::to_string(s->value);
  if (std::holds_alternative<SpinCleared>(r)) return "Cleared";
  return "Unchanged";
}

TEST(SpinField, CommittingTypedText) {
  struct Case {
    const char* name;
    SpinFieldSpec spec;
    const char* typed;
    SpinResult expected;
  };
  SpinFieldSpec derived = length_field(12, Unit::kPoints);
  derived.derived = true;
  const Case cases[] = {
      {"percent suffix typed", number_field(50, "%"), "12%", SpinSet{12}},
      {"arithmetic", number_field(50, "%"), "2*3", SpinSet{6}},
      {"suffix with a space", number_field(1, " pt"), " 7.5 pt ", SpinSet{7.5}},
      {"no-break spaces round it", number_field(1, " pt"), "\u00A07.5 pt\u00A0", SpinSet{7.5}},
      {"degrees", number_field(0, "°", 1), "-45°", SpinSet{-45}},
      {"a comma refuses the text", number_field(50, "%"), "1,5", SpinUnchanged{}},
      {"letters refuse the text", number_field(50, "%"), "abc", SpinUnchanged{}},
      {"clamped to the bounds", number_field(50, "%"), "5000", SpinSet{1000}},
      {"the same value reports nothing", number_field(12, "%"), "12.0000000001", SpinUnchanged{}},
      {"emptied with a value", number_field(12, "%"), "  ", SpinCleared{}},
      {"emptied without a value", number_field(std::nullopt, "%"), "", SpinUnchanged{}},
      {"derived parentheses ignored", derived, "(14 pt)", SpinSet{14}},
      // Typed parentheses group arithmetic: only a pair round the whole
      // text is a derived value's.
      {"parentheses first", number_field(12, " pt", 1), "(10+2)/4", SpinSet{3}},
      {"parentheses last", number_field(12, " pt", 1), "2*(3+1)", SpinSet{8}},
      {"derived shown value", [] {
         SpinFieldSpec f = number_field(14.4, " pt", 1);
         f.derived = true;
         return f;
       }(), "(14.4 pt)", SpinUnchanged{}},
      {"parentheses in a length field", length_field(0, Unit::kMillimeters), "(10+2)/4",
       SpinSet{3 * 2.834645669291339}},
      {"unpaired parentheses refuse the text", number_field(12, " pt", 1), "(10+2/4", SpinUnchanged{}},
      {"pica notation", length_field(0, Unit::kPicas), "1p6", SpinSet{18}},
      {"millimetres", length_field(0, Unit::kPoints), "10mm", SpinSet{28.346456692913385}},
  };
  for (const Case& c : cases) {
    const SpinResult got = spin_commit(c.spec, c.typed);
    if (const auto* want = std::get_if<SpinSet>(&c.expected)) {
      const auto* set = std::get_if<SpinSet>(&got);
      ASSERT_NE(set, nullptr) << c.name << ": " << describe(got);
      EXPECT_NEAR(set->value, want->value, 1e-9) << c.name;
    } else {
      EXPECT_EQ(got, c.expected) << c.name << ": " << describe(got);
    }
  }
}

// A field takes its bounds from the number the command it sends declares,
// through the records a dotted name passes ("attrs.size"), in its own
// terms (a factor shown in per cent is 100 times it); a name that is no
// bounded number leaves the field's own.
TEST(SpinField, BoundsTakenFromTheCommandsDeclaration) {
  const engine::Engine engine = tools::make_engine();
  struct Case {
    const char* command;
    const char* parameter;
    double shown_per_sent;
    double min, max;
  };
  const Case cases[] = {
      {"file.new", "pages", 1, 1, 9999},
      {"type.char", "attrs.size", 1, 0.1, 1296},
      {"type.char", "attrs.hScale", 100, 1, 1000},
      {"type.para", "attrs.ruleAbove.weight", 1, 0, 800},
      {"object.opacity", "opacity", 100, 0, 100},
      {"type.char", "attrs", 1, -5, 5},            // a record
      {"type.char", "attrs.fontFamily", 1, -5, 5},  // a text
      {"type.char", "attrs.nothing", 1, -5, 5},
      {"transform.set", "ids", 1, -5, 5},  // open above
      {"no.command", "x", 1, -5, 5},
  };
  for (const Case& c : cases) {
    SpinFieldSpec spec = number_field(0);
    spec.min = -5;
    spec.max = 5;
    take_declared_bounds(spec, engine, c.command, c.parameter, c.shown_per_sent);
    EXPECT_DOUBLE_EQ(spec.min, c.min) << c.command << " " << c.parameter;
    EXPECT_DOUBLE_EQ(spec.max, c.max) << c.command << " " << c.parameter;
  }
}

// One rule for every numeric field: a text that is no value is refused
// naming the field and what it takes; a value out of range is brought into
// it, and the field says so.
TEST(SpinField, RefusedAndClampedValuesAreSaidAloud) {
  SpinFieldSpec size = number_field(12, " pt");
  size.name = "Font Size";
  size.min = 0.1;
  size.max = 1296;
  SpinFieldSpec width = length_field(72, Unit::kPoints);
  width.name = "W";
  width.min = 0;
  SpinFieldSpec unnamed = number_field(0, "%");
  unnamed.min = -1e12;
  unnamed.max = 1e12;
  struct Case {
    const char* name;
    const SpinFieldSpec& spec;
    const char* typed;
    std::optional<std::string> notice;
  } cases[] = {
      {"too large to read", size, "1e308", "Font Size takes 0.1 pt to 1296 pt, not \u201c1e308\u201d"},
      {"below the range", size, "-5", "Font Size takes 0.1 pt to 1296 pt: -5 became 0.1 pt"},
      {"above the range", size, "2000 pt", "Font Size takes 0.1 pt to 1296 pt: 2000 pt became 1296 pt"},
      {"letters", size, "big", "Font Size takes 0.1 pt to 1296 pt, not \u201cbig\u201d"},
      {"in range", size, "14", std::nullopt},
      {"emptied", size, " ", std::nullopt},
      {"a length below its least", width, "-3", "W takes 0 pt to 10000 pt: -3 became 0 pt"},
      {"a field without a name or bounds", unnamed, "1,5", "The field takes a number, not \u201c1,5\u201d"},
  };
  for (const Case& c : cases) EXPECT_EQ(spin_commit_notice(c.spec, c.typed), c.notice) << c.name;
  // The clamped value is what the field commits, so it shows at once.
  EXPECT_EQ(spin_commit(size, "-5"), SpinResult(SpinSet{0.1}));
}

TEST(SpinField, StepsByArrowsAndClicks) {
  // Shift+Down in a millimetre field without its own step: ten millimetres.
  SpinFieldSpec mm = length_field(10 * 2.834645669291339, Unit::kMillimeters);
  EXPECT_EQ(spin_display_text(mm), "10 mm");
  EXPECT_NEAR(spin_arrow(mm, spin_display_text(mm), -1, true), 0, 1e-9);
  // The typed text, not the value, is the base.
  SpinFieldSpec n = number_field(5);
  EXPECT_DOUBLE_EQ(spin_arrow(n, "(8)", 1, false), 9);
  EXPECT_DOUBLE_EQ(spin_arrow(n, "junk", 1, false), 6);
  // No value: a click on the up half sets the step, clamped.
  SpinFieldSpec empty = number_field(std::nullopt);
  empty.min = 2;
  empty.step = 1.5;
  EXPECT_DOUBLE_EQ(spin_click(empty, 1, false), 2);
  empty.min = 0;
  EXPECT_DOUBLE_EQ(spin_click(empty, 1, false), 1.5);
  EXPECT_DOUBLE_EQ(spin_click(empty, 1, true), 15);
  // The unit steps.
  EXPECT_DOUBLE_EQ(default_unit_step(Unit::kInches), 4.5);
  EXPECT_DOUBLE_EQ(default_unit_step(Unit::kPicas), 1);
  EXPECT_NEAR(default_unit_step(Unit::kQ), 2.834645669291339, 1e-12);
}

TEST(SpinField, ShownValues) {
  struct Case {
    SpinFieldSpec spec;
    const char* shown;
  };
  SpinFieldSpec derived = number_field(14.4, " pt", 1);
  derived.derived = true;
  const Case cases[] = {
      {number_field(-0.0, "%"), "0%"},
      {number_field(1.5, "%"), "1.5%"},
      {number_field(2, "%"), "2%"},
      {number_field(std::nullopt, "%"), ""},
      {derived, "(14.4 pt)"},
  };
  for (const Case& c : cases) EXPECT_EQ(spin_display_text(c.spec), c.shown);
  EXPECT_EQ(spin_display_text(length_field(18, Unit::kPicas)), "1p6");
}

TEST(SharedWidgets, FitImageToSize) {
  struct Case {
    std::uint32_t w, h, max, want_w, want_h;
  };
  const Case cases[] = {{4000, 1000, 256, 256, 64}, {1, 5000, 100, 1, 100}, {20, 10, 64, 20, 10}, {3, 3, 0, 1, 1}};
  for (const Case& c : cases) {
    ColorImage img{c.w, c.h, std::vector<std::uint32_t>(static_cast<std::size_t>(c.w) * c.h, 0xff0000ffu), {}};
    for (std::size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = static_cast<std::uint32_t>(i);
    ColorImage out = fit_image_to_size(img, c.max);
    EXPECT_EQ(out.width, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(out.height, c.want_h) << c.w << "x" << c.h;
    EXPECT_EQ(out.pixels.size(), static_cast<std::size_t>(c.want_w) * c.want_h);
    if (c.w == 4000) {
      // Nearest neighbour: column i takes source column i·4000/256.
      EXPECT_EQ(out.pixels[1], 15u);
      EXPECT_EQ(out.pixels[256], 15u * 4000u);
    }
  }
  // A buffer shorter than its size gives transparent black beyond its end.
  ColorImage short_buffer{600, 4, std::vector<std::uint32_t>(600, 7u), {}};
  ColorImage out = fit_image_to_size(short_buffer, 300);
  EXPECT_EQ(out.pixels.front(), 7u);
  EXPECT_EQ(out.pixels.back(), 0u);
}

TEST(SharedWidgets, GradientChipStrips) {
  const ImU32 black = IM_COL32(0, 0, 0, 255), white = IM_COL32(255, 255, 255, 255);
  EXPECT_EQ(gradient_strip_color(black, white, 0), black);
  EXPECT_EQ(gradient_strip_color(black, white, 11), white);
  // A one-stop gradient shows one colour in every strip.
  const ImU32 red = IM_COL32(200, 10, 10, 255);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(gradient_strip_color(red, red, i), red);
  const std::array<std::uint8_t, 3> stop{200, 10, 10};
  EXPECT_EQ(fill_preview_of(std::span(&stop, 1), true).gradient, (std::pair{red, red}));
  EXPECT_EQ(fill_preview_of({}, false), FillPreview{});
}

}  // namespace
}  // namespace qw::desktop

// The field in a window without a display: typed text commits on Enter,
// the arrow keys step while it has focus.
namespace qw::desktop {
namespace {

class SpinFieldInWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    auto w = uikit::Window::open_offscreen(300, 120);
    ASSERT_TRUE(w) << w.error().message;
    window = std::move(*w);
  }
  // One frame with the field at (20, 20); what it gave.
  SpinResult frame() {
    SpinResult out;
    window->frame([&](uikit::Window& win) {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(300, 120));
      ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      out = spin_field(win, spec, uikit::AccessibleName("Value"));
      ImGui::End();
    });
    if (const auto* s = std::get_if<SpinSet>(&out)) spec.value = s->value;
    return out;
  }
  // Frames until the injected input is used up; the last result that was
  // not Unchanged.
  SpinResult run(std::vector<uikit::Event> events) {
    window->inject(std::move(events));
    SpinResult seen;
    for (int i = 0; i < 8; ++i)
      if (SpinResult r = frame(); !std::holds_alternative<SpinUnchanged>(r)) seen = r;
    return seen;
  }
  std::unique_ptr<uikit::Window> window;
  SpinFieldSpec spec = number_field(50, "%", 0);
};

TEST_F(SpinFieldInWindow, TypingCommitsOnEnterAndArrowsStep) {
  spec.id_source = "opacity";
  spec.width = 80;
  frame();
  using namespace uikit;
  const float x = 70, y = 30;  // the text area, right of the spin halves
  EXPECT_EQ(run({mouse_move(x, y), mouse_press(x, y), mouse_release(x, y), key_press(kKeyA, kModCtrl),
                 key_release(kKeyA, kModCtrl), typed_text("2*3"), key_press(kKeyReturn), key_release(kKeyReturn)}),
            SpinResult(SpinSet{6}));
  EXPECT_EQ(run({mouse_press(x, y), mouse_release(x, y), key_press(kKeyUp), key_release(kKeyUp)}),
            SpinResult(SpinSet{7}));
  // A comma refuses the text: the value stays.
  EXPECT_EQ(run({key_press(kKeyA, kModCtrl), key_release(kKeyA, kModCtrl), typed_text("1,5"),
                 key_press(kKeyReturn), key_release(kKeyReturn)}),
            SpinResult(SpinUnchanged{}));
  EXPECT_EQ(spec.value, 7);
  // The up half of the spin part.
  EXPECT_EQ(run({mouse_move(28, 24), mouse_press(28, 24), mouse_release(28, 24)}), SpinResult(SpinSet{8}));
}

TEST_F(SpinFieldInWindow, ANarrowFieldTypesWhereverItsTextAreaIsClicked) {
  // 40 points: arrows 20–38, the text area 38–60, the middle at x 40.
  spec.id_source = "rows";
  spec.width = 40;
  frame();
  using namespace uikit;
  for (const float x : {40.0f, 39.0f, 58.0f}) {
    const float y = 30;
    EXPECT_EQ(run({mouse_move(x, y), mouse_press(x, y), mouse_release(x, y), key_press(kKeyA, kModCtrl),
                   key_release(kKeyA, kModCtrl), typed_text("3"), key_press(kKeyReturn), key_release(kKeyReturn)}),
              SpinResult(SpinSet{3}))
        << "a click at x " << x;
    spec.value = 50;
    frame();
  }
}

}  // namespace
}  // namespace qw::desktop
