#pragma once
// The rules between values that hold on a document's state, whichever
// command made it: a text frame's insets and columns within the frame, a
// paragraph's indents within its column, a cell's insets within the cell.
// Each is kept where it breaks (the text has no room, its lines are set
// 1 pt wide) and said in the words of the rule its setting command
// declares, so that a resize or a column width that makes the same state
// is warned of as setting the value directly is.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"

namespace qw::engine {

// What a text frame's insets and columns leave of it: "frame {id}: the
// left and right insets (… pt) are wider than the frame (… pt): its text
// has no room", or its columns' gutters as wide as the frame inside its
// insets; none when its text has room (or it sets type on a path).
std::optional<std::string> text_frame_breach(const doc::Item& item);

// The breaches `after` holds that `before` did not hold in the same words,
// in the records the edit changed (its spreads' text frames, its stories,
// and the stories of the frames it changed), each said once.
std::vector<std::string> new_rule_breaches(const doc::Document& before, const doc::Document& after);

// Whether a command's answer says the breach among its warnings, in the
// words of the rule its command declares (which name a cell without its
// table).
bool breach_said(const json::Value& answer, std::string_view breach);

}  // namespace qw::engine
