#pragma once
// The About window: a modal box with the About page (the animated mark,
// name, version, tagline, web link, trademark notice, credit lines and a
// Reduce motion switch) and the credits page (the open-source licences, the
// contributors and the models).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/base/version.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct UiState;

// The texts the About page shows. The name, version and channel are the
// build's; the web address, the notices and the credit lines are settings
// of the program, empty until given (an empty one is left out).
struct AboutTexts {
  std::string name = "Omvex Rodove";
  std::string version = std::string(kProductVersion);
  std::string channel = "Alpha";
  std::string description = "Page layout for print and screen.";  // translated when shown
  std::string web_address;
  std::string trademark_notice;
  std::string rights_notice;
  std::string founder_credit;      // name and role joined by " · "
  std::string founder_credit_ar;   // the same in Arabic
  std::string assistants_line;     // the coding assistants used to build the program
  std::string assistants_line_ar;
};
// What the About page's user asked for.
enum class AboutRequest : std::uint8_t { None = 0, OpenWebAddress = 1, ShowLicences = 2 };

// The About page's main view: the mark in a band 150 high (still with
// reduce motion), the name, version, description, link, notice and the
// "Open-source licences" button.
AboutRequest show_about_main_view(uikit::Window& window, const AboutTexts& texts, std::string_view language,
                                  double elapsed, bool reduce_motion, bool rtl);
// The rights notice, the founder credit and the coding-assistants line.
void show_about_credit_lines(uikit::Window& window, const AboutTexts& texts, bool rtl);

// What the window hands the body each frame.
struct AboutBoxState {
  bool& credits_page;
  bool& open;
  bool& reduce_motion;
  std::uint8_t& credits_tab;  // 0 licences, 1 contributors, 2 models
  std::vector<std::string>& urls_to_open;
  bool latin = true;  // false only for the interface language "ar"
  double elapsed = 0;  // seconds since the window opened
  std::string_view language;
  const AboutTexts* texts = nullptr;  // the program's texts (the defaults when none)
};
// The body: 520 points wide on the About page, 660 on the credits page.
void show_about_body(uikit::Window& window, AboutBoxState& state);
inline constexpr float kAboutPageWidth = 520;
inline constexpr float kCreditsPageWidth = 660;

// What the interface keeps for the About window besides the settings.
struct AboutWindowState {
  bool open_licences_directly = false;
  std::uint8_t credits_tab = 0;
  // The program's texts; the application sets the build's version and
  // address at start-up.
  AboutTexts texts;
};
// Once a frame: shows the box as a modal while `ui.about_open` is on; a click
// on the backdrop or Escape (no drop-down open) closes it. The opening time
// is forgotten every frame it is closed.
void show_about_window(uikit::Window& window, UiState& ui, AboutWindowState& about, double now);

// "help.about" {tab?, open?}: the tab by name ("About", "Contributors",
// "Models", in any case of letters) and whether the window is shown (on
// without "open"); gives whether it is open, or an error that changes
// nothing.
Result<json::Value, std::string> help_about_action(UiState& ui, AboutWindowState& about, const json::Value& params);

// The link label's text: the address without its leading "https://".
std::string web_address_label(std::string_view address);

}  // namespace qw::desktop
