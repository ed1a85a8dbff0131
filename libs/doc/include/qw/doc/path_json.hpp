#pragma once
// document.json form of an item's geometry: the path as sub-paths of
// anchors, and the corner options.
#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/geom_color.hpp"

namespace qw::doc {

// An anchor in the file leaves out a handle that lies exactly on its point
// and the kind "Corner"; reading puts a missing handle back on the point.
class AnchorForm {
 public:
  Status read(json::Value& v, AnchorRepr& out, const json::ReadContext& ctx) const;
  bool read_from(json::Cursor& c, AnchorRepr& out, const json::ReadContext& ctx) const;
  void write(json::Writer& w, const AnchorRepr& a) const;
  json::Value to_value(const AnchorRepr& a) const;
};

}  // namespace qw::doc

// The hooks live in the records' own namespace, where the codec finds them.
namespace qw::geom {

const doc::AnchorForm& describe_json(json::Of<AnchorRepr>);
const json::Record<SubPath>& describe_json(json::Of<SubPath>);
const json::Record<PathData>& describe_json(json::Of<PathData>);
const json::Record<Corner>& describe_json(json::Of<Corner>);
const json::Record<CornerOptions>& describe_json(json::Of<CornerOptions>);

}  // namespace qw::geom
