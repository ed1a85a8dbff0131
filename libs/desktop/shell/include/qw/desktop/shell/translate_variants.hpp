#pragma once
// Translations a plain lookup cannot give: an English word translated
// differently in two places, a label with a number in the order the
// language writes them, and workspace names, of which only the built-in
// ones are translated.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qw::desktop {

// The translation for a place named by a context word ("table",
// "selection"); the plain translation where the language makes no
// difference.
std::string translate_ui_text_in_context(std::string_view language, std::string_view english, std::string_view context);

// "3 Pages", or "Сторінки: 3" in Ukrainian and Georgian.
std::string translate_with_count(std::string_view language, std::string_view label, std::uint64_t count);

// The built-in workspaces' names, in the order the menus list them.
std::span<const std::string_view> builtin_workspace_names();

// A built-in workspace's name translated; a saved one as the user named it.
std::string translate_workspace_name(std::string_view language, std::string_view name);

}  // namespace qw::desktop
