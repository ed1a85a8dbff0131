/*
 * Builds the object group's command list: it calls each family's row function, gathers the
 * descriptors into one vector, drops those whose id the order table does not list and sorts the
 * rest by their place in that table. The table is therefore both the filter and the sort key, and
 * the order in which the families are called shows only between rows that share an id. Nothing is
 * kept between calls, so object_commands builds a fresh vector each time.
 */
#include <algorithm>
#include <iterator>
#include <string_view>

#include "families.hpp"
#include "qw/commands/object/object_commands.hpp"

namespace qw::commands {
namespace {

// The object group's rows in table order. Each family lists its own rows;
// a row listed here but not (yet) provided by a family is left out.
constexpr std::string_view kObjectRowOrder[] = {
    "frame.create",          "line.create",          "transform.move",         "transform.resize",
    "transform.rotate",      "transform.scale",      "transform.again",        "transform.clear",
    "transform.shear",       "object.matchAttributes", "transform.flip",       "transform.set",
    "transform.info",        "object.arrange",       "object.bringToFront",    "object.bringForward",
    "object.sendBackward",   "object.sendToBack",    "object.group",           "object.ungroup",
    "object.lock",           "object.unlockAll",     "object.hide",            "object.showAll",
    "object.setFlags",       "object.fill",          "object.swapFillStroke",  "object.defaultFillStroke",
    "object.stroke",         "object.opacity",       "object.dropShadow",      "object.innerShadow",
    "object.outerGlow",      "object.exportOptions", "object.innerGlow",       "object.bevel",
    "object.satin",          "object.directionalFeather", "object.feather",    "object.content",
    "object.textFrameOptions", "object.cornerOptions", "object.textWrap",      "object.fit",
    "object.fittingOptions", "object.rename",        "edit.stepAndRepeat",     "path.create",
    "path.appendAnchor",     "path.setAnchor",       "path.reverse",           "path.close",
    "path.moveAnchors",      "object.align",         "object.distribute",      "tool.polygonSettings",
    "gap.move",              "frame.grid",           "object.clippingPath",    "object.primaryTextFrame",
    "object.attributes",     "object.globalLight",   "object.label",           "object.altText",
    "object.transparencyGroup", "object.findByLabel", "object.setLayer",
};
// The count is written out so that a name added or lost by accident stops the build; change the
// number together with the table.
static_assert(std::size(kObjectRowOrder) == 67);

// The id's index in the table, or the table's size (67) when it is not listed, since std::find
// then gives the end. "frame.create" ranks 0 and "line.create" 1. The caller tells an unlisted id
// by that size.
std::size_t row_rank(std::string_view id) {
  const auto* at = std::find(std::begin(kObjectRowOrder), std::end(kObjectRowOrder), id);
  return static_cast<std::size_t>(at - std::begin(kObjectRowOrder));
}

}  // namespace

std::vector<engine::CommandDescriptor> object_commands() {
  using Family = std::vector<engine::CommandDescriptor> (*)();
  static constexpr Family kFamilies[] = {
      object_detail::creation_rows,
      object_detail::transform_rows,
      object_detail::arrange_rows,
      object_detail::flag_rows,
      object_detail::text_frame_rows,
      object_detail::paint_rows,
      object_detail::metadata_rows,
      object_detail::fitting_rows,
  };
  std::vector<engine::CommandDescriptor> rows;
  for (Family family : kFamilies) {
    std::vector<engine::CommandDescriptor> more = family();
    rows.insert(rows.end(), more.begin(), more.end());
  }
  // A family's new command stays out of the result, without an error, until its id is added to
  // kObjectRowOrder.
  std::erase_if(rows, [](const engine::CommandDescriptor& row) { return row_rank(row.id) == std::size(kObjectRowOrder); });
  // Being stable, the sort keeps two rows of the same id in the order their families gave them.
  std::stable_sort(rows.begin(), rows.end(), [](const engine::CommandDescriptor& a, const engine::CommandDescriptor& b) {
    return row_rank(a.id) < row_rank(b.id);
  });
  return rows;
}

}  // namespace qw::commands
