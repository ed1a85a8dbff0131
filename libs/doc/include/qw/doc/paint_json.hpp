#pragma once
// document.json form of the paint records of page items and object styles:
// fill, stroke, stroke type, named stroke styles and the transparency
// effects; also the four-number forms (Insets, gradient vectors) that many
// records share.
#include <array>
#include <cstddef>

#include "qw/base/json_codec.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/paint.hpp"

namespace qw::doc {

// A record held as a fixed array of numbers: Insets [top, left, bottom,
// right], a gradient axis [x1, y1, x2, y2], a band [offset, width]. The
// expectation names the array in messages ("an array of length 4", "a tuple
// of size 2").
template <class T, std::size_t N>
class NumberArrayForm {
 public:
  using Get = std::array<double, N> (*)(const T&);
  using Set = T (*)(const std::array<double, N>&);
  NumberArrayForm(std::string_view expected, Get get, Set set)
      : expected_(expected), get_(get), set_(set) {}

  Status read(json::Value& v, T& out, const json::ReadContext& ctx) const {
    std::array<double, N> n{};
    if (auto s = json::detail::read_fixed(v, n, expected_, ctx); !s) return s;
    out = set_(n);
    return json::detail::ok();
  }
  bool read_from(json::Cursor& c, T& out, const json::ReadContext& ctx) const {
    std::array<double, N> n{};
    if (!json::detail::read_fixed_from(c, n, ctx)) return false;
    out = set_(n);
    return true;
  }
  void write(json::Writer& w, const T& x) const { json::Codec<std::array<double, N>>::write(w, get_(x)); }
  json::Value to_value(const T& x) const { return json::Codec<std::array<double, N>>::to_value(get_(x)); }

 private:
  std::string_view expected_;
  Get get_;
  Set set_;
};

const NumberArrayForm<Insets, 4>& describe_json(json::Of<Insets>);
const NumberArrayForm<PointPair, 4>& describe_json(json::Of<PointPair>);
const NumberArrayForm<StrokeBand, 2>& describe_json(json::Of<StrokeBand>);

const json::Record<Fill>& describe_json(json::Of<Fill>);
const json::Tagged<StrokeType>& describe_json(json::Of<StrokeType>);
const json::Record<Stroke>& describe_json(json::Of<Stroke>);
const json::Record<StrokeStyleDef>& describe_json(json::Of<StrokeStyleDef>);

// A stroke type as commands answer it: an object with "kind" and, for the
// dashed, striped and named kinds, their data member.
json::Value stroke_type_to_value(const StrokeType& type);

const json::Record<DropShadow>& describe_json(json::Of<DropShadow>);
const json::Record<InnerShadow>& describe_json(json::Of<InnerShadow>);
const json::Record<OuterGlow>& describe_json(json::Of<OuterGlow>);
const json::Record<GradientFeather>& describe_json(json::Of<GradientFeather>);
const json::Record<InnerGlow>& describe_json(json::Of<InnerGlow>);
const json::Record<Bevel>& describe_json(json::Of<Bevel>);
const json::Record<Satin>& describe_json(json::Of<Satin>);
const json::Record<DirectionalFeather>& describe_json(json::Of<DirectionalFeather>);
const json::Record<Effects>& describe_json(json::Of<Effects>);

}  // namespace qw::doc
