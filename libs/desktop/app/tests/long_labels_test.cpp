// Labels that run longer than the English, in the smallest window: a
// panel's hint wraps at the panel's width where it does not fit on one
// line, and stays on one line where it does.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "program_window.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/widget_rects.hpp"

namespace qw::desktop {
namespace {

std::optional<uikit::DrawnText> drawn(ProgramWindow& p, std::string_view text) {
  for (const uikit::DrawnText& t : uikit::recent_plain_texts(p.window->widget_store()))
    if (t.text == text) return t;
  return std::nullopt;
}

void show_panel(ProgramWindow& p, std::string_view command, std::string_view panel) {
  ASSERT_TRUE(run_command_from_gui(p.state(), command, json::Value::object({{"panel", std::string(panel)}})));
  p.frames(4);
}

TEST(LongLabels, AHintWrapsAtItsPanelsWidthOnlyWhereItRunsLonger) {
  struct Case {
    const char* panel;
    const char* command;
    const char* hint;
  };
  const Case cases[] = {
      {"color", "window.panel.dock", "Select an object or text to color its fill or stroke."},
      {"gradient", "window.panel", "Select an object to give its fill a gradient."},
      {"buttons", "window.panel", "Select an object to make it a button."},
  };
  for (const Case& c : cases)
    for (const char* language : {"en", "ka"}) {
      SCOPED_TRACE(std::string(c.panel) + " in " + language);
      ProgramWindow p({.width = 900, .height = 600, .language = language});
      p.window->keep_plain_texts(true);
      show_panel(p, c.command, c.panel);
      const std::string shown(translate_ui_text(language, c.hint));
      const std::optional<uikit::DrawnText> t = drawn(p, shown);
      ASSERT_TRUE(t) << shown;
      EXPECT_LE(t->cut, 0.5f);
      const float line = 15;
      if (std::string_view(language) == "en")
        EXPECT_LT(t->max.y - t->min.y, 1.5f * line) << "English stays on one line";
      else
        EXPECT_GT(t->max.y - t->min.y, 1.5f * line) << shown << " goes on more than one line";
    }
}

}  // namespace
}  // namespace qw::desktop
