/*
 * Maps path geometry to and from JSON. An anchor passes through AnchorFile, where a handle may be
 * missing: writing drops a handle that coincides with its point, and reading puts the point back
 * in its place. The geometry types are described by records built on first use and shared from
 * then on.
 */
#include "qw/doc/path_json.hpp"

#include <optional>

namespace qw::doc {

namespace j = qw::json;

namespace {

// The anchor as it stands in the file.
struct AnchorFile {
  Point p;
  std::optional<Point> in;
  std::optional<Point> out;
  AnchorKind kind = AnchorKind::kCorner;
};

// A handle point: [x, y] or {"x": x, "y": y}; null counts as not given.
struct HandlePoint {
  static Status read(j::Value& v, std::optional<Point>& out, const j::ReadContext& ctx) {
    // The reset matters when out already holds a value: null must leave it empty.
    if (v.is_null()) {
      out.reset();
      return j::detail::ok();
    }
    Point p;
    // The point is read into a local first, so a failed read leaves out as it was.
    if (auto s = j::FlexPoint::read(v, p, ctx); !s) return s;
    out = p;
    return j::detail::ok();
  }
  static void write(j::Writer& w, const std::optional<Point>& p) {
    if (p) j::FlexPoint::write(w, *p);
    else w.null();
  }
  static j::Value to_value(const std::optional<Point>& p) {
    return p ? j::FlexPoint::to_value(*p) : j::Value();
  }
};

const j::Record<AnchorFile>& anchor_record() {
  static const auto r = j::Record<AnchorFile>("AnchorRepr")
                            .field("p", &AnchorFile::p, j::as<j::FlexPoint>)
                            .field("in", &AnchorFile::in, j::as<HandlePoint>, j::defaulted)
                            .field("out", &AnchorFile::out, j::as<HandlePoint>, j::defaulted)
                            .field("kind", &AnchorFile::kind, j::defaulted, j::omit_if_default);
  return r;
}

// A handle is written unless it is exactly its point; a NaN coordinate
// never equals, so such a handle is always written.
std::optional<Point> handle_in_file(Point handle, Point p) {
  // The comparison has no tolerance: for the point (10, 20) a handle at (10, 20) is dropped, while
  // one at (10, 20.001) is kept.
  if (handle.x == p.x && handle.y == p.y) return std::nullopt;
  return handle;
}

AnchorFile to_file(const AnchorRepr& a) {
  return {a.p, handle_in_file(a.in, a.p), handle_in_file(a.out, a.p), a.kind};
}

}  // namespace

Status AnchorForm::read(j::Value& v, AnchorRepr& out, const j::ReadContext& ctx) const {
  AnchorFile f;
  // Reading into f keeps the caller's anchor unchanged when the record fails.
  if (auto s = anchor_record().read(v, f, ctx); !s) return s;
  // With p (10, 20), no "in" and an "out" of (15, 20), the anchor gets in (10, 20) and out (15,
  // 20).
  out = {f.p, f.in.value_or(f.p), f.out.value_or(f.p), f.kind};
  return j::detail::ok();
}

void AnchorForm::write(j::Writer& w, const AnchorRepr& a) const { anchor_record().write(w, to_file(a)); }

j::Value AnchorForm::to_value(const AnchorRepr& a) const { return anchor_record().to_value(to_file(a)); }

}  // namespace qw::doc

namespace qw::geom {

namespace j = qw::json;

// These overloads stand in the namespace of the types they describe, so argument-dependent lookup
// through j::Of<T> can find them.
const doc::AnchorForm& describe_json(j::Of<AnchorRepr>) {
  static const doc::AnchorForm f;
  return f;
}

const j::Record<SubPath>& describe_json(j::Of<SubPath>) {
  static const auto r = j::Record<SubPath>("SubPath")
                            .field("anchors", &SubPath::anchors)
                            .field("closed", &SubPath::closed, j::defaulted);
  return r;
}

const j::Record<PathData>& describe_json(j::Of<PathData>) {
  static const auto r = j::Record<PathData>("PathData").field("subpaths", &PathData::subpaths);
  return r;
}

const j::Record<Corner>& describe_json(j::Of<Corner>) {
  static const auto r = j::Record<Corner>("Corner")
                            .field("shape", &Corner::shape)
                            .field("size", &Corner::size);
  return r;
}

const j::Record<CornerOptions>& describe_json(j::Of<CornerOptions>) {
  static const auto r =
      j::Record<CornerOptions>("CornerOptions").field("corners", &CornerOptions::corners);
  return r;
}

}  // namespace qw::geom
