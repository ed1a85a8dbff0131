#pragma once
// document.json form of the page item and everything it holds: its content
// (text frame, placed graphic, group), text frame options and type on a
// path, text wrap, liquid rules, export options and flex layout.
//
// An item of a spread is read straight from the parsed tree; the items of a
// group, with every record inside them, are read from the group's collected
// members (json::ReadContext::buffered), where tags may be variant indexes.
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/interactive_json.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/paint_json.hpp"
#include "qw/doc/path_json.hpp"

namespace qw::doc {

// The content union, tagged by "type". Groups nest at most kMaxItemDepth
// levels when read or written: a deeper tree fails with an error instead of
// exhausting the stack. Its text and graphic variants name
// their records plainly in messages ("struct TextFrame with 2 elements"),
// the group variant as "struct variant Content::Group".
class ContentForm {
 public:
  Status read(json::Value& v, Content& out, const json::ReadContext& ctx) const;
  // From the bytes, where the type stands first (as written); false
  // otherwise, for the tree to read.
  bool read_from(json::Cursor& c, Content& out, const json::ReadContext& ctx) const;
  void write(json::Writer& w, const Content& c) const;
  json::Value to_value(const Content& c) const;
};

const json::Record<TextWrap>& describe_json(json::Of<TextWrap>);
const json::Record<ObjectLiquid>& describe_json(json::Of<ObjectLiquid>);
const json::Record<ExportOptions>& describe_json(json::Of<ExportOptions>);
const json::Record<FlexLayout>& describe_json(json::Of<FlexLayout>);
const json::Record<PathType>& describe_json(json::Of<PathType>);
const NumberArrayForm<FrameBaselineGrid, 2>& describe_json(json::Of<FrameBaselineGrid>);
const json::Record<TextFrameOptions>& describe_json(json::Of<TextFrameOptions>);
const json::Record<TextFrame>& describe_json(json::Of<TextFrame>);
const NumberArrayForm<Size, 2>& describe_json(json::Of<Size>);
const json::Record<Graphic>& describe_json(json::Of<Graphic>);
const ContentForm& describe_json(json::Of<Content>);
const json::Record<Item>& describe_json(json::Of<Item>);

}  // namespace qw::doc
