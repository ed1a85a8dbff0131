#pragma once
// Whether a spread's transparency must, may or cannot be composited in the
// document's CMYK blend space for one render.
#include <cstdint>

#include "qw/doc/document.hpp"
#include "qw/doc/item.hpp"
#include "qw/render/render_options.hpp"

namespace qw::render {

enum class TransparencyClass : std::uint8_t {
  NoTransparency = 0,   // nothing to composite in CMYK, or not asked for
  CompositeInCmyk = 1,  // something visible uses transparency, all of it supported
  CannotComposite = 2,  // a non-separable blend mode, or nesting too deep
};

// The class of the spread or parent spread `ref` for a render with
// `options`; for a spread the parent items shown on its pages count too.
TransparencyClass spread_transparency_class(const doc::Document& doc, doc::SpreadRef ref,
                                            const RenderOptions& options);

// Examines `item`, its group children (the active state's only, when it has
// states) and the anchored objects of its story. False: it cannot be
// composited. `uses_transparency` is set, never cleared, when something
// drawn uses transparency. `depth` is 0 for a top-level item.
bool item_transparency_scan(const doc::Document& doc, const doc::Item& item,
                            const RenderOptions& options, unsigned depth, bool& uses_transparency);

}  // namespace qw::render
