/*
 * Describes how spreads, their pages and the records a page or section is made of are stored as
 * JSON. Each describe_json overload builds its description once, on first use, and hands out a
 * reference to it for reading and writing alike. Larger records reach the smaller ones through
 * their members' types, so a Page takes in its margins and columns by way of the overloads below.
 * SpreadRef differs in being stored as a kind with an index beside it.
 */
#include "qw/doc/spread_json.hpp"

namespace qw::doc {

namespace j = qw::json;

// Identity and content (id, pages, items) are plain fields, while the parent and the shuffle
// setting are marked j::defaulted and may fall back to the struct's own values.
const j::Record<Spread>& describe_json(j::Of<Spread>) {
  using S = Spread;
  static const auto r = j::Record<S>("Spread")
                            .field("id", &S::id)
                            .field("pages", &S::pages)
                            .field("items", &S::items)
                            .field("parent", &S::parent, j::defaulted)
                            .field("allowShuffle", &S::allow_shuffle, j::defaulted);
  return r;
}

const j::Record<ParentInfo>& describe_json(j::Of<ParentInfo>) {
  using P = ParentInfo;
  static const auto r = j::Record<P>("ParentInfo")
                            .field("prefix", &P::prefix)
                            .field("name", &P::name)
                            .field("basedOn", &P::based_on, j::defaulted);
  return r;
}

// The fields from id to columns have no flag, so a stored page must bring its geometry with it.
// Those after them are j::defaulted, and the ones with an omit flag can also be left out when
// written, which keeps an ordinary page short. Giving an omit flag to a field without j::defaulted
// would let the writer produce a page the reader turns down.
const j::Record<Page>& describe_json(j::Of<Page>) {
  using P = Page;
  static const auto r =
      j::Record<P>("Page")
          .field("id", &P::id)
          .field("width", &P::width)
          .field("height", &P::height)
          .field("x", &P::x)
          .field("margins", &P::margins)
          .field("columns", &P::columns)
          .field("parent", &P::parent, j::defaulted)
          .field("side", &P::side, j::defaulted)
          .field("overridden", &P::overridden, j::defaulted, j::omit_if_empty)
          .field("guides", &P::guides, j::defaulted, j::omit_if_empty)
          .field("showParentItems", &P::show_parent_items, j::defaulted)
          .field("liquid", &P::liquid, j::defaulted, j::omit_if_default)
          .field("showParentOverlay", &P::show_parent_overlay, j::defaulted, j::omit_if_false)
          .field("transition", &P::transition, j::defaulted)
          .field("viewRotation", &P::view_rotation, j::defaulted, j::omit_if_default);
  return r;
}

// Stored with named keys, unlike PageInsets, whose similar four numbers are stored as an array;
// the two shapes can't stand in for each other.
const j::Record<Margins>& describe_json(j::Of<Margins>) {
  static const auto r = j::Record<Margins>("Margins")
                            .field("top", &Margins::top)
                            .field("bottom", &Margins::bottom)
                            .field("inside", &Margins::inside)
                            .field("outside", &Margins::outside);
  return r;
}

// The count and gutter are needed, while positions is j::defaulted, so columns can be stored
// without explicit positions.
const j::Record<Columns>& describe_json(j::Of<Columns>) {
  static const auto r = j::Record<Columns>("Columns")
                            .field("count", &Columns::count)
                            .field("gutter", &Columns::gutter)
                            .field("positions", &Columns::positions, j::defaulted);
  return r;
}

const j::Record<Guide>& describe_json(j::Of<Guide>) {
  using G = Guide;
  static const auto r = j::Record<G>("Guide")
                            .field("orientation", &G::orientation)
                            .field("position", &G::position)
                            .field("spread", &G::spread, j::defaulted)
                            .field("locked", &G::locked, j::defaulted)
                            .field("layer", &G::layer, j::defaulted)
                            .field("liquid", &G::liquid, j::defaulted, j::omit_if_false);
  return r;
}

const j::Record<PageTransition>& describe_json(j::Of<PageTransition>) {
  using T = PageTransition;
  static const auto r = j::Record<T>("PageTransition")
                            .field("kind", &T::kind)
                            .field("duration", &T::duration, j::defaulted)
                            .field("horizontal", &T::horizontal, j::defaulted);
  return r;
}

// Only `start` is needed to place a section. It is read and written as j::Usize instead of by the
// codec its member type would pick. The numbering fields are j::defaulted, and an empty prefix or
// marker is left out.
const j::Record<Section>& describe_json(j::Of<Section>) {
  using S = Section;
  static const auto r = j::Record<S>("Section")
                            .field("start", &S::start, j::as<j::Usize>)
                            .field("startNumber", &S::start_number, j::defaulted)
                            .field("style", &S::style, j::defaulted)
                            .field("prefix", &S::prefix, j::defaulted, j::omit_if_empty)
                            .field("marker", &S::marker, j::defaulted, j::omit_if_empty)
                            .field("includePrefix", &S::include_prefix, j::defaulted);
  return r;
}

// Both kinds keep their number in the same `index` member, so the number means nothing without its
// kind: index 2 with kDoc and index 2 with kParent are different spreads. A further kind would
// need its own content line here.
const json::Adjacent<SpreadRef>& describe_json(json::Of<SpreadRef>) {
  static const auto a = json::Adjacent<SpreadRef>::by_kind("SpreadRef", "kind", "index", &SpreadRef::kind)
                            .content(SpreadRef::Kind::kDoc, &SpreadRef::index)
                            .content(SpreadRef::Kind::kParent, &SpreadRef::index);
  return a;
}

}  // namespace qw::doc
