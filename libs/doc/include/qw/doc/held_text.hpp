#pragma once
// Text read from another program's file held to what a document stores,
// before it joins one: each number of its attribute sets (its paragraphs',
// runs', notes' and cells', and its styles') brought within the range its
// attribute declares, each of its tables' numbers within their records'
// ranges, each change said in the words the document reader uses
// ("{where}, paragraph 2: leftIndent 5e+09 is outside -15552..15552, read
// as 15552"). A file's value past any page would be refused by the first
// edit that placed it, and the rest of the file with it.
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/story.hpp"

namespace qw::doc {

std::vector<std::string> hold_text_fields(Story& story, std::string_view where);
std::vector<std::string> hold_attr_fields(ParaAttrs& para, CharAttrs& chars, std::string_view where);

}  // namespace qw::doc
