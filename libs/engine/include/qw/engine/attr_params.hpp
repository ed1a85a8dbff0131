#pragma once
// The character and paragraph attribute sets as declared parameters: a
// member per attribute of the document's attribute tables, with the type
// its kind gives and the range the tables declare (qw/doc/attr_ranges.hpp),
// for the commands that take attributes (type.char, type.para, the style
// creators). The records are open: an attribute may also be named by its
// setter key, which the attribute reader matches itself.
#include <span>

#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// One member per attribute, in table order.
std::span<const ParamDecl> char_attr_params();
std::span<const ParamDecl> para_attr_params();

// Whether a member is a text an attribute draws (a ruby, an emphasis mark,
// a bullet, a list's number expression and what follows it): its spaces
// and tabs are part of it, where the texts that name a style, a swatch or
// a font are read without those at their ends.
bool is_drawn_attr_text(const ParamDecl& d);

// {attrs: {…}} or the attributes themselves at the top level, as type.char
// and type.para take them.
const ParamList& char_attrs_call();
const ParamList& para_attrs_call();

}  // namespace qw::engine
