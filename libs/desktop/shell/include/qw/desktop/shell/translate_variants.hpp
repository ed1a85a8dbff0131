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

// A shortcut as the language's keyboards print it ("Shift+Ctrl+S":
// "Umschalt+Strg+S"): the modifiers and the keys' names translated, a
// letter, a digit or a function key ("F11") as it is.
std::string translate_key_names(std::string_view language, std::string_view shortcut);

// A message another part of the program made from one of `templates`
// ("Overset text: {} characters") with its values filled in, translated:
// the template's translation with the same values in the same order. A
// message none of them makes is given as it is.
std::string translate_filled_message(std::string_view language, std::string_view message,
                                     std::span<const std::string_view> templates);

// A message for the status line or an alert, which the program may make of
// parts ("Table: " and a command's reason, a file's name, ": " and why it
// cannot be opened) or from a template of the tables ("command `{}` is not
// available right now: " and the reason), translated line by line: a line
// the tables hold whole is its translation; a line made from a template is
// the template's translation with its values, a reason after it
// translated in turn; else what comes before the first ": " and the rest
// are translated each in the same way. What the tables lack (a file's name,
// a reader's own words) is kept as it is.
std::string translate_message(std::string_view language, std::string_view message);
// The same for a text that may be in the language already (a dialog's
// status: a command's refusal, or a count it said in the language): a line
// with nothing the tables know is kept as it is, without asking the lookup
// for it.
std::string translate_known_parts(std::string_view language, std::string_view message);

// "3 Pages", or "Сторінки: 3" in Ukrainian and Georgian.
std::string translate_with_count(std::string_view language, std::string_view label, std::uint64_t count);

// The built-in workspaces' names, in the order the menus list them.
std::span<const std::string_view> builtin_workspace_names();

// A built-in workspace's name translated; a saved one as the user named it.
std::string translate_workspace_name(std::string_view language, std::string_view name);

}  // namespace qw::desktop
