#pragma once
// What the text service dialogs' buttons say and count: Find/Change's
// status texts and Find/Replace Font's missing fonts.
#include <string>
#include <string_view>

#include "qw/base/json.hpp"

namespace qw::desktop {

// "3 replacement(s) made" from the result's "count" (its JSON text), in
// the interface language `language`.
std::string change_all_status(std::string_view language, const json::Value& result);
// "2 match(es)": the elements of an array result, else 0.
std::string count_status(std::string_view language, const json::Value& result);
// A font record whose "missing", or else "styleMissing", is true.
bool font_is_missing(const json::Value& font);

}  // namespace qw::desktop
