#pragma once
// A command parameter holding paragraph attributes ("para" of
// "style.paragraph.edit") read into a ParaAttrs in which exactly the named
// attributes are set.
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// Missing, null or not-an-object parameters give the empty set; a value
// that is not an object fails with "{param} must be an object of
// attributes"; the first member the setter refuses fails with
// "{param}: {message}". A partial ruleAbove or ruleBelow object keeps the
// base's other rule settings.
Result<doc::ParaAttrs, CommandError> read_para_attrs_param(std::string_view command, std::string_view param,
                                                           const DeclaredView& view, const doc::ParaProps& base);

}  // namespace qw::engine
