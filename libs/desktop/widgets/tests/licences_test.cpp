// The open-source notices: what they cover and the text "Copy all" puts on
// the clipboard.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "qw/desktop/widgets/licences.hpp"

namespace qw::desktop {
namespace {

TEST(Licences, CopyAllJoinsTitleAndTextOfEachNotice) {
  struct Case {
    std::vector<Notice> notices;
    std::string copied;
  };
  const Case cases[] = {
      {{}, ""},
      {{{"A", "alpha"}}, "A\n\nalpha"},
      {{{"A", "alpha\n"}, {"B", ""}}, "A\n\nalpha\n\n\nB\n\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(notices_clipboard_text(c.notices), c.copied);
}

TEST(Licences, TheNoticesAreTheProgramsLicencesAndTheCopyrightFilesOfWhatItUses) {
  const auto& notices = open_source_notices();
  // Stops the test here on a short list, since the checks below index notices 0 to 2 directly.
  ASSERT_GE(notices.size(), 4u);
  EXPECT_EQ(notices[0].title, "LICENSE-MIT");
  EXPECT_EQ(notices[1].title, "LICENSE-APACHE");
  EXPECT_NE(notices[1].text.find("Apache License"), std::string::npos);
  EXPECT_EQ(notices[2].title, "NOTICE");
  for (const char* component : {"SDL2", "Dear ImGui", "HarfBuzz", "ICU", "FreeType", "Inter", "Noto"}) {
    // The " (" ends the name, so "Inter" can't match a longer title that merely begins with those
    // letters. The search for "- " plus the same text holds the notice file to the same names.
    const std::string title_start = std::string(component) + " (";
    const auto it = std::find_if(notices.begin(), notices.end(),
                                 [&](const Notice& n) { return n.title.rfind(title_start, 0) == 0; });
    ASSERT_NE(it, notices.end()) << component;
    EXPECT_NE(notices[2].text.find("- " + title_start), std::string::npos) << "the notice file lists " << component;
    EXPECT_FALSE(it->text.empty()) << component;
  }
  // A notice is its package's copyright file as it is.
  const auto sdl = std::find_if(notices.begin(), notices.end(), [](const Notice& n) { return n.title == "SDL2 (libsdl2-dev)"; });
  ASSERT_NE(sdl, notices.end());
  std::ifstream in("/usr/share/doc/libsdl2-dev/copyright", std::ios::binary);
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_EQ(sdl->text, file.str());
}

}  // namespace
}  // namespace qw::desktop
