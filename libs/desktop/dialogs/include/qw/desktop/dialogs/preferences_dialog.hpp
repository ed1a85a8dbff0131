#pragma once
// Preferences: the application's preferences (prefs.json), the settings of
// the interface alone, and, with a document open, that document's
// preferences, on seventeen pages (eleven without a document). Everything
// is read into the dialog's fields when it opens and written back on OK by
// one command or action per kind of setting.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

// The section list: the long one when the fields hold a document's
// preferences ("horizontalUnits"), the short one otherwise.
std::span<const std::pair<std::string_view, std::string_view>> preferences_sections(const json::Value& fields);

// Autocorrect pairs from one pair a line, "from → to" or "from -> to",
// both sides trimmed as typed; lines without both sides are skipped.
std::vector<std::pair<std::string, std::string>> autocorrect_pairs_from_text(std::string_view text);
// Lines split at "\n" or "\r\n", empty lines kept, a final line break
// adding none.
std::vector<std::string> split_lines(std::string_view text);

// What OK sends: the application preferences for "prefs.set", and the
// document preferences for "document.preferences"; an error names the
// first field whose text is no value.
Result<json::Value, std::string> application_preferences_params(const DialogState& dialog);
Result<json::Value, std::string> document_preferences_params(const DialogState& dialog);

DialogKind preferences_dialog_kind();

}  // namespace qw::desktop
