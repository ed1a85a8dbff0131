#pragma once
// The open-source notices of the software the program is built from, and
// the page that lists them with a "Copy all" button.
#include <span>
#include <string>
#include <vector>

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct Notice {
  std::string title;
  std::string text;
};
// The program's own licences and notice, then one notice per outside
// component: the copyright file of the package it comes from.
const std::vector<Notice>& open_source_notices();

// What "Copy all" puts on the clipboard: each notice as its title, two line
// feeds and its text, the notices joined by two line feeds.
std::string notices_clipboard_text(std::span<const Notice> notices);

// The page: a heading, a hint with the "Copy all" button at the row's far
// end, and the notices in a scroll area. In English when `left_to_right`,
// else in Arabic; laid out from the right in Arabic and whenever `rtl`.
void show_licences_dialog(uikit::Window& window, std::span<const Notice> notices, bool left_to_right,
                          bool rtl = false);

}  // namespace qw::desktop
