/*
 * Turns the fields of a find/change dialog into the query for its commands, and parses the search
 * scope out of that same query, so the scope is read from the very values the query carries.
 */
#include "find_change_scope.hpp"

#include "qw/commands/textservices/find_commands.hpp"
#include "qw/desktop/dialogs/dialog_fields.hpp"

namespace qw::desktop {

json::Value build_find_change_query(const DialogState& dialog) {
  json::Value query = json::Value::object({
      {"find", json_field_text(dialog.fields, "find")},
      {"change", json_field_text(dialog.fields, "change")},
      {"grep", get_json_field_as_bool(dialog.fields, "grep")},
      {"caseSensitive", get_json_field_as_bool(dialog.fields, "caseSensitive")},
      {"wholeWord", get_json_field_as_bool(dialog.fields, "wholeWord")},
      {"scope", json_field_text(dialog.fields, "scope")},
  });
  // Copied as it stands, and only when the field exists, so the query otherwise has no such
  // member.
  if (const json::Value* story = dialog.fields.find("story")) query.set("story", *story);
  return query;
}

engine::SearchScope find_change_scope(const DialogState& dialog) {
  return commands::parse_search_scope(build_find_change_query(dialog));
}

}  // namespace qw::desktop
