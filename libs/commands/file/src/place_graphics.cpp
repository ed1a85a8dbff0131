// Placing graphics and media, and the place cursor.
#include "qw/commands/file/place_graphics.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "names.hpp"
#include "qw/base/ascii.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/edit_routines.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/queries_pages.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/eps.hpp"
#include "qw/images/pdf.hpp"
#include "qw/images/pdf_objects_module.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"
#include "qw/images/svg.hpp"
#include "qw/images/vector_module.hpp"
#include "file_params.hpp"

namespace qw::commands {
namespace {

using engine::CommandResult;
using engine::Engine;

constexpr std::string_view kPlace = "file.place";
constexpr std::string_view kLoad = "place.load";
constexpr std::string_view kDrop = "place.drop";
// Share of the page width a new image takes at most when no width is given.
constexpr double kMaxPageShare = 0.6;
constexpr double kNoPageCorner = 36;

CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}

bool starts_with_pdf(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == '%' && bytes[1] == 'P' && bytes[2] == 'D' && bytes[3] == 'F';
}

// A ZIP package: Word, Excel and IDML files are read by their endings
// before this, so one reaching the pictures is another kind of package.
bool starts_with_zip(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4;
}

// A graphic's natural size and the part of it shown.
struct Extent {
  double width = 0;
  double height = 0;
  std::optional<images::PageBox> crop;
  double shown_width() const { return crop ? crop->width : width; }
  double shown_height() const { return crop ? crop->height : height; }
};

doc::Asset make_asset(const std::string& name, std::string mime, std::vector<std::uint8_t> bytes,
                      const std::optional<std::string>& path, std::optional<images::PixelSize> pixels,
                      std::uint32_t page_index) {
  doc::Asset asset;
  asset.name = name;
  asset.mime = std::move(mime);
  asset.link = path;
  if (pixels) asset.pixels = std::pair{pixels->width, pixels->height};
  // The record counts pages from 1 and leaves the first page unset.
  if (page_index > 0) asset.page = page_index + 1;
  asset.data = doc::AssetBytes(std::move(bytes));
  return asset;
}

// An asset the document holds already is shared, and hands out no id:
// the same picture loaded again changes nothing.
doc::AssetId intern(doc::Document& d, doc::Asset asset) {
  asset.id = d.next_id + 1;
  const doc::AssetId id = doc::intern_asset(d.assets, std::move(asset));
  if (id == d.next_id + 1) ++d.next_id;
  return id;
}

// The given frame, else the first selected item that is empty or holds a
// graphic. A point given (a drop, a script's x/y) asks for a new frame
// there: the selected frame keeps its picture.
std::optional<ItemId> resolve_place_frame(const engine::DocumentSlot& slot, const engine::DeclaredView& params) {
  if (std::optional<std::uint64_t> frame = read_id_param(params, "frame")) return ItemId{*frame};
  if (params.has("x") || params.has("y")) return std::nullopt;
  for (std::uint64_t raw : slot.selection.items) {
    auto item = doc::item_by_id(*slot.document, ItemId{raw});
    if (!item) continue;
    auto kind = (*item)->content.kind();
    if (kind == doc::ContentKind::kUnassigned || kind == doc::ContentKind::kGraphic) return ItemId{raw};
  }
  return std::nullopt;
}

// The top-left corner of a new frame: the given coordinates, each missing
// one from the margin box of the spread's first page (36 points without a
// page).
Point new_frame_corner(const doc::Spread& spread, std::optional<double> x, std::optional<double> y) {
  Point corner{kNoPageCorner, kNoPageCorner};
  if (!spread.pages.empty()) {
    Box margins = engine::page_margin_box(spread.pages.front());
    corner = {margins.x0, margins.y0};
  }
  return {x.value_or(corner.x), y.value_or(corner.y)};
}

// A new rectangle frame on top of the spread holding the graphic; the
// frame becomes the selection.
Result<ItemId, CommandError> add_graphic_frame(doc::Document& d, doc::SpreadRef spread, LayerId layer, Box frame,
                                               doc::Graphic graphic) {
  const ItemId id(++d.next_id);
  doc::Item item = doc::new_item(id, layer, doc::Shape::kRectangle,
                                 geom::make_rect_path({frame.x0, frame.y0}, {frame.x1, frame.y1}));
  item.object_style = d.styles->default_graphic_frame;
  item.content.value = std::move(graphic);
  auto added = doc::add_item_to_spread(d, spread, std::move(item));
  if (!added) return fail(engine::command_error_from_doc_error(added.error()));
  return id;
}

// The frame a picture goes into, refused when it holds text or is a
// group: its content would be replaced, leaving its story naming a frame
// without text (a file that no longer opens) or dropping the group's items.
Result<doc::Item*, CommandError> graphic_target(doc::Document& d, ItemId frame) {
  doc::Item* item = doc::item_by_id_mut(d, frame);
  if (!item) return fail(engine::command_error_from_doc_error(doc::DocError::no_such_item(frame)));
  switch (item->content.kind()) {
    case doc::ContentKind::kText:
      return fail(invalid(kPlace, fmt::format("frame {} is a text frame: place the picture in an empty or graphic "
                                              "frame, or make this one a graphic frame first (object.content)",
                                              frame.value)));
    case doc::ContentKind::kGroup:
      return fail(invalid(kPlace, fmt::format("item {} is a group: place the picture in an empty or graphic frame",
                                              frame.value)));
    case doc::ContentKind::kUnassigned:
    case doc::ContentKind::kGraphic:
      break;
  }
  return item;
}

// The graphic covering the frame's path bounds, centred in them.
Result<void, CommandError> fill_frame(doc::Document& d, ItemId frame, doc::AssetId asset, double width,
                                      double height) {
  auto target = graphic_target(d, frame);
  if (!target) return fail(std::move(target.error()));
  doc::Item* item = *target;
  Box b = doc::path_box(item->path);
  double s = std::max((b.x1 - b.x0) / width, (b.y1 - b.y0) / height);
  if (!std::isfinite(s) || s <= 0) s = 1;
  doc::Graphic g;
  g.asset = asset;
  g.size = {width, height};
  g.xf = Transform{s, 0, 0, s, (b.x0 + b.x1) / 2 - s * width / 2, (b.y0 + b.y1) / 2 - s * height / 2};
  item->content.value = std::move(g);
  return {};
}

doc::Graphic scaled_graphic(doc::AssetId asset, const Extent& extent, double s, Point corner) {
  doc::Graphic g;
  g.asset = asset;
  g.size = {extent.width, extent.height};
  double cx = extent.crop ? extent.crop->x : 0, cy = extent.crop ? extent.crop->y : 0;
  g.xf = Transform{s, 0, 0, s, corner.x - s * cx, corner.y - s * cy};
  return g;
}

engine::SelectionState frame_selection(ItemId id) {
  engine::SelectionState s;
  s.items = {id.value};
  return s;
}

// Enters the asset in the active document as an edit of its own, the
// selection kept; the asset's id (an equal asset's when one is there).
Result<doc::AssetId, CommandError> apply_file_place_5(Engine& engine, doc::Asset asset) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::AssetId id = intern(edited, std::move(asset));
  engine::SelectionState selection = (*slot)->selection;
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
  return id;
}

// Interns the asset as one edit and points the place cursor at it.
CommandResult load_place_cursor(Engine& engine, doc::Asset asset, const Extent& extent) {
  std::string name = asset.name;
  auto pixels = asset.pixels.value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
  auto entered = apply_file_place_5(engine, std::move(asset));
  if (!entered) return fail(entered.error());
  const doc::AssetId id = *entered;
  Engine::PlaceCursor cursor{id, extent.width, extent.height, std::nullopt};
  if (extent.crop) {
    const auto& c = *extent.crop;
    cursor.crop = Box{c.x, c.y, c.x + c.width, c.y + c.height};
  }
  engine::activate_tool(engine, "placeGun");
  engine.place_cursor = cursor;
  return json::Value::object({{"asset", id},
                              {"height", std::uint64_t{pixels.second}},
                              {"loaded", true},
                              {"name", name},
                              {"width", std::uint64_t{pixels.first}}});
}

// A video or sound on its way to the page: the file, and where it goes
// (into `frame`, else onto `spread` at `x`, `y`) at what size.
struct MediaPlacement {
  std::vector<std::uint8_t> bytes;
  std::string name;
  std::string mime;
  std::optional<std::string> path;
  std::optional<ItemId> frame;
  doc::SpreadRef spread;
  std::optional<double> x, y;
  double width = 0, height = 0;
  LayerId layer;
};

Result<MediaPlacement, CommandError> read_media_placement(Engine& engine, const engine::DeclaredView& params,
                                                          const std::string& name, std::string_view mime,
                                                          std::vector<std::uint8_t> bytes,
                                                          const std::optional<std::string>& path) {
  const bool video = mime.starts_with("video/");
  MediaPlacement placement{.bytes = std::move(bytes), .name = name, .mime = std::string(mime), .path = path};
  placement.width = engine::read_number_param(params, "width", video ? 320 : 200);
  placement.height = engine::read_number_param(params, "height", video ? 180 : 48);
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  placement.layer = LayerId((*slot)->active_layer);
  placement.frame = resolve_place_frame(**slot, params);
  auto spread = engine::read_spread_param(params, kPlace);
  if (!spread) return fail(spread.error());
  placement.spread = *spread;
  // Into a frame, the place on the spread is not read.
  if (!placement.frame) {
    placement.x = params.number("x");
    placement.y = params.number("y");
  }
  return placement;
}

// Enters the file as an asset and shows it in the frame at the frame's
// size, or on a new frame of the placement's size, with controls on.
// {"asset", "id", "media": true}.
CommandResult apply_file_place_4(Engine& engine, MediaPlacement placement) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::AssetId asset = intern(edited, make_asset(placement.name, std::move(placement.mime), std::move(placement.bytes),
                                                 placement.path, std::nullopt, 0));
  doc::Graphic g;
  g.asset = asset;
  ItemId id;
  if (placement.frame) {
    auto target = graphic_target(edited, *placement.frame);
    if (!target) return fail(std::move(target.error()));
    doc::Item* item = *target;
    Box b = doc::path_box(item->path);
    g.size = {b.x1 - b.x0, b.y1 - b.y0};
    g.xf = Transform::translate(b.x0, b.y0);
    item->content.value = std::move(g);
    id = *placement.frame;
  } else {
    const doc::Spread* target = doc::spread_by_ref(edited, placement.spread);
    if (!target) return fail(CommandError::message(fmt::format("no spread {}", placement.spread.index)));
    if (auto open = engine::check_active_layer_takes_items(edited, placement.layer.value, kPlace); !open)
      return fail(open.error());
    Point corner = new_frame_corner(*target, placement.x, placement.y);
    g.size = {placement.width, placement.height};
    g.xf = Transform::translate(corner.x, corner.y);
    auto added = add_graphic_frame(edited, placement.spread, placement.layer,
                                   Box{corner.x, corner.y, corner.x + placement.width, corner.y + placement.height},
                                   std::move(g));
    if (!added) return fail(added.error());
    id = *added;
  }
  doc::Item* item = doc::item_by_id_mut(edited, id);
  item->extras.mut().media =
      doc::MediaOptions{.play_on_page_load = false, .loop = false, .controls = true, .poster = {}};
  engine::commit_document(engine, **slot, std::move(edited), frame_selection(id));
  return json::Value::object({{"asset", asset}, {"id", id.value}, {"media", true}});
}

// A video or sound file onto the page: its placement read from the
// parameters, then placed as one edit.
CommandResult place_media_file(Engine& engine, const engine::DeclaredView& params, const std::string& name,
                               std::string_view mime, std::vector<std::uint8_t> bytes,
                               const std::optional<std::string>& path) {
  auto placement = read_media_placement(engine, params, name, mime, std::move(bytes), path);
  if (!placement) return fail(placement.error());
  return apply_file_place_4(engine, std::move(*placement));
}

}  // namespace

namespace {

// The page of a placed PDF the parameters ask for (pdfPage, from 1), the
// first by default.
Result<std::uint32_t, CommandError> pdf_page_param(const engine::DeclaredView& params,
                                                   const std::vector<std::uint8_t>& bytes) {
  std::uint32_t page = 0;
  if (const json::Value* p = engine::typed_member(params, "pdfPage", engine::ParamType::Uint); p) {
    std::uint64_t count = images::count_pdf_pages(bytes).value_or(1);
    std::uint64_t asked = *p->as_u64();
    if (asked == 0 || asked - 1 >= count || asked - 1 >= (std::uint64_t{1} << 32))
      return fail(invalid(kPlace, fmt::format("the PDF has {} page(s)", count)));
    page = static_cast<std::uint32_t>(asked - 1);
  }
  return page;
}

// The placed content's size in pixels (of page `page` of a PDF), or why
// it can't be placed: a module missing, a PDF or SVG refused, a package
// that is no picture, content no reader will draw.
Result<images::PixelSize, CommandError> measure_graphic(const std::vector<std::uint8_t>& bytes,
                                                         const std::string& name, bool pdf, std::uint32_t page) {
  std::optional<images::PixelSize> pixels;
  // Say so when it is a module, not the file, that is at fault, or when a
  // PDF or an SVG is refused before it is read.
  const auto module_fault = [&]() -> std::optional<std::string> {
    if (pdf) {
      if (auto module = images::pdf_objects_module(); !module) return module.error().message;
      return images::pdf_refusal(bytes);
    } else if (images::looks_like_svg(bytes)) {
      if (auto module = images::vector_module(); !module) return module.error().message;
      return images::placed_content_refusal(bytes);
    }
    return std::nullopt;
  };
  if (page > 0) {
    auto size = images::read_pdf_page_size(bytes, page);
    if (!size) return fail(invalid(kPlace, module_fault().value_or("can't read that PDF page")));
    auto side = [](double v) {
      return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, 4294967295.0));
    };
    pixels = images::PixelSize{side(size->width), side(size->height)};
  } else {
    pixels = images::measure_placed_content(bytes);
    if (!pixels && starts_with_zip(bytes))
      return fail(invalid(kPlace, fmt::format("can't place `{}`: a package that is neither a picture nor a text file "
                                              "(.txt, .text, .md, .rtf, .docx, .xlsx) or IDML",
                                              name)));
    if (!pixels) return fail(invalid(kPlace, module_fault().value_or("unsupported or corrupt image")));
    // Content that measures but that no reader will draw is refused here,
    // where the failure is said, not placed as a frame that stays empty (a
    // 100,000-deep SVG, a PNG claiming 30,000 × 30,000 pixels; the export
    // alone said why).
    if (std::optional<std::string> refused = images::placed_content_refusal(bytes))
      return fail(invalid(kPlace, fmt::format("can't place `{}`: {}", name, *refused)));
  }
  return *pixels;
}

// The content's natural extent: an EPS's preview size, the page's own
// size, or its pixels; the PDF box the parameters crop it to (pdfCrop).
Result<Extent, CommandError> graphic_extent(const engine::DeclaredView& params, const std::vector<std::uint8_t>& bytes,
                                            bool pdf, std::uint32_t page, const images::PixelSize& pixels,
                                            const std::optional<images::NaturalSize>& eps_size) {
  Extent extent{static_cast<double>(pixels.width), static_cast<double>(pixels.height), std::nullopt};
  if (eps_size) {
    extent.width = eps_size->width;
    extent.height = eps_size->height;
  } else if (auto natural = images::measure_placed_page(bytes, page)) {
    extent.width = natural->width;
    extent.height = natural->height;
  }
  if (pdf) {
    if (const json::Value* c = engine::typed_member(params, "pdfCrop", engine::ParamType::String); c) {
      std::string_view box = *c->as_string();
      if (box != "crop" && box != "trim" && box != "bleed" && box != "media" && box != "art")
        return fail(invalid(kPlace, fmt::format("unknown pdfCrop `{}` (crop, trim, bleed, art, media)", box)));
      auto rect = images::read_pdf_page_box(bytes, page, box);
      if (rect && rect->width > 0 && rect->height > 0) extent.crop = *rect;
    }
  }
  return extent;
}

}  // namespace

namespace {

// A graphic on its way to the page: the file, what was measured of it, and
// where it goes (into `frame`, else onto `spread` at `x`, `y`).
struct GraphicPlacement {
  std::vector<std::uint8_t> bytes;
  std::string name;
  std::optional<std::string> path;
  std::uint32_t page = 0;
  images::PixelSize pixels;
  std::optional<double> width;
  Extent extent;
  std::optional<ItemId> frame;
  doc::SpreadRef spread;
  std::optional<double> x, y;
  LayerId layer;
};

// Enters the graphic as an asset and fills the frame with it, or puts it on
// a new frame no wider than 0.6 of a page; the frame becomes the selection.
// {"asset", "id"}.
CommandResult apply_file_place_3(Engine& engine, GraphicPlacement placement) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const Extent& extent = placement.extent;
  std::string mime(images::sniff_mime_type(placement.bytes));
  doc::Asset asset = make_asset(placement.name, std::move(mime), std::move(placement.bytes), placement.path,
                                placement.pixels, placement.page);
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::AssetId asset_id = intern(edited, std::move(asset));
  ItemId id;
  if (placement.frame) {
    if (auto filled = fill_frame(edited, *placement.frame, asset_id, extent.width, extent.height); !filled)
      return fail(filled.error());
    id = *placement.frame;
  } else {
    const doc::Spread* target = doc::spread_by_ref(edited, placement.spread);
    if (!target) return fail(invalid(kPlace, "no such spread"));
    if (auto open = engine::check_active_layer_takes_items(edited, placement.layer.value, kPlace); !open)
      return fail(open.error());
    const double placed = placement.width.value_or(std::min(extent.width, kMaxPageShare * edited.settings.page_width));
    const double s = placed / extent.width;
    Point corner = new_frame_corner(*target, placement.x, placement.y);
    Box box{corner.x, corner.y, corner.x + s * extent.shown_width(), corner.y + s * extent.shown_height()};
    auto added = add_graphic_frame(edited, placement.spread, placement.layer, box,
                                   scaled_graphic(asset_id, extent, s, corner));
    if (!added) return fail(added.error());
    id = *added;
  }
  engine::commit_document(engine, **slot, std::move(edited), frame_selection(id));
  return json::Value::object({{"asset", asset_id}, {"id", id.value}});
}

}  // namespace

CommandResult place_graphic_file(Engine& engine, const engine::DeclaredView& params, const std::string& name,
                                 std::vector<std::uint8_t> bytes, const std::optional<std::string>& path) {
  if (name.size() >= 12 && equal_ignoring_ascii_case(std::string_view(name).substr(name.size() - 12), ".quirewright"))
    return place_layout_page(engine, params, bytes);
  if (has_idml_extension(name)) return place_idml_layout_page(engine, params, bytes, path);
  std::optional<images::NaturalSize> eps_size;
  if (images::is_eps(bytes)) {
    if (!images::eps_bounding_box(bytes)) return fail(invalid(kPlace, "the EPS has no bounding box"));
    auto preview = images::render_eps_preview(bytes);
    if (!preview) return fail(invalid(kPlace, "unsupported or corrupt image"));
    eps_size = images::NaturalSize{preview->width, preview->height};
    bytes = std::move(preview->bytes);
  }
  if (auto mime = doc::media_type_for_file_name(name)) return place_media_file(engine, params, name, *mime, std::move(bytes), path);

  const bool pdf = starts_with_pdf(bytes);
  std::uint32_t page = 0;
  if (pdf) {
    auto asked = pdf_page_param(params, bytes);
    if (!asked) return fail(asked.error());
    page = *asked;
  }
  auto measured = measure_graphic(bytes, name, pdf, page);
  if (!measured) return fail(measured.error());
  const std::optional<images::PixelSize> pixels = *measured;
  auto found_extent = graphic_extent(params, bytes, pdf, page, *pixels, eps_size);
  if (!found_extent) return fail(found_extent.error());
  const Extent extent = *found_extent;

  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  auto frame = resolve_place_frame(**slot, params);
  auto spread = engine::read_spread_param(params, kPlace);
  if (!spread) return fail(spread.error());
  const std::optional<double> x = params.number("x"), y = params.number("y"), width = params.number("width");
  if (!frame && !x && !y && params.flag("loadCursor").value_or(false)) {
    std::string mime(images::sniff_mime_type(bytes));
    return load_place_cursor(engine, make_asset(name, std::move(mime), std::move(bytes), path, pixels, page), extent);
  }
  return apply_file_place_3(engine, GraphicPlacement{.bytes = std::move(bytes),
                                                     .name = name,
                                                     .path = path,
                                                     .page = page,
                                                     .pixels = *pixels,
                                                     .width = width,
                                                     .extent = extent,
                                                     .frame = frame,
                                                     .spread = *spread,
                                                     .x = x,
                                                     .y = y,
                                                     .layer = LayerId((*slot)->active_layer)});
}

CommandResult cmd_place_load(Engine& engine, const engine::DeclaredView& params) {
  auto source = read_source_param(params);
  if (!source) return fail(source.error());
  auto pixels = images::measure_placed_content(source->bytes);
  if (!pixels) return fail(invalid(kLoad, "unsupported or corrupt image"));
  Extent extent{static_cast<double>(pixels->width), static_cast<double>(pixels->height), std::nullopt};
  if (auto natural = images::measure_placed_page(source->bytes, 0)) {
    extent.width = natural->width;
    extent.height = natural->height;
  }
  std::string mime(images::sniff_mime_type(source->bytes));
  return load_place_cursor(engine, make_asset(source->name, std::move(mime), std::move(source->bytes), source->path,
                                              pixels, 0),
                           extent);
}

namespace {

// What a drop puts down: the loaded graphic (its natural size, its crop
// within that size) and where the click or the drag went.
struct PlaceDrop {
  std::optional<ItemId> frame;
  double width = 0, height = 0;
  doc::AssetId asset = 0;
  std::optional<Box> crop;
  std::optional<Box> rect;
  double x = 0, y = 0;
  LayerId layer;
  doc::SpreadRef spread;
};

// Fills the target frame with the graphic, or makes a frame for it at the
// click (natural size) or over the drag (the whole source fitted in it);
// the frame becomes the selection. {"id"}.
CommandResult apply_place_drop(Engine& engine, const PlaceDrop& drop) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  Extent extent{drop.width, drop.height, std::nullopt};
  if (drop.crop)
    extent.crop = images::PageBox{drop.crop->x0, drop.crop->y0, drop.crop->x1 - drop.crop->x0,
                                  drop.crop->y1 - drop.crop->y0};
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  ItemId id;
  if (drop.frame) {
    id = *drop.frame;
    if (auto filled = fill_frame(edited, id, drop.asset, drop.width, drop.height); !filled)
      return fail(filled.error());
  } else {
    double s = 1;
    Point corner{drop.x, drop.y};
    const double w = extent.shown_width(), h = extent.shown_height();
    if (const auto& rect = drop.rect; rect && rect->x1 - rect->x0 > 2 && rect->y1 - rect->y0 > 2) {
      s = std::min((rect->x1 - rect->x0) / w, (rect->y1 - rect->y0) / h);
      corner = {rect->x0, rect->y0};
    }
    if (!doc::spread_by_ref(edited, drop.spread))
      return fail(CommandError::message(fmt::format("no spread {}", drop.spread.index)));
    if (auto open = engine::check_active_layer_takes_items(edited, drop.layer.value, kDrop); !open)
      return fail(open.error());
    Box box{corner.x, corner.y, corner.x + s * w, corner.y + s * h};
    auto added = add_graphic_frame(edited, drop.spread, drop.layer, box, scaled_graphic(drop.asset, extent, s, corner));
    if (!added) return fail(added.error());
    id = *added;
  }
  engine::commit_document(engine, **slot, std::move(edited), frame_selection(id));
  return json::Value::object({{"id", id.value}});
}

}  // namespace

CommandResult cmd_place_drop(Engine& engine, const engine::DeclaredView& declared) {
  if (!engine.place_cursor) return fail(invalid(kDrop, "nothing loaded in the place cursor"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const Engine::PlaceCursor cursor = *engine.place_cursor;
  if (!(*slot)->document->assets.contains(cursor.asset)) {
    engine.place_cursor.reset();
    return fail(invalid(kDrop, "the loaded graphic is no longer in the document"));
  }
  auto spread = engine::read_spread_param(declared, kDrop);
  if (!spread) return fail(spread.error());
  PlaceDrop drop{.width = cursor.width,
                 .height = cursor.height,
                 .asset = cursor.asset,
                 .crop = cursor.crop,
                 .layer = LayerId((*slot)->active_layer),
                 .spread = *spread};
  // A drop into a frame reads no place on the spread.
  if (auto frame = read_id_param(declared, "frame")) {
    drop.frame = ItemId{*frame};
  } else {
    drop.x = engine::read_number_param(declared, "x", 0);
    drop.y = engine::read_number_param(declared, "y", 0);
    drop.rect = engine::read_rect_param(declared, "rect");
  }
  auto dropped = apply_place_drop(engine, drop);
  if (!dropped) return dropped;
  engine.place_cursor.reset();
  engine::activate_tool(engine, "selection");
  return dropped;
}

namespace {

using namespace file_params;
const engine::ParamDecl kDropMembers[] = {
    engine::kSpreadParam,
    kX,
    kY,
    engine::rect_param("rect", "x0, y0, x1, y1"),
    // A frame to place into, by its id.
    {.name = "frame", .type = T::kInteger, .minimum = 0, .hint = "id; place into"},
};
const engine::ParamList kDropCall{kDropMembers};

}  // namespace

std::vector<engine::CommandDescriptor> place_cursor_commands() {
  return {
      {std::nullopt, kLoad, "Load Place Cursor", {},
       "{path | base64, name?} \u2014 load a graphic into the place cursor (then click/drag with the placeGun tool)",
       engine::require_document, cmd_place_load, true, true, {}, &kSource},
      {std::nullopt, kDrop, "Place Loaded Graphic", {},
       "{spread?, x, y, rect?: [x0,y0,x1,y1], frame?: id}", engine::require_document, cmd_place_drop, true, true,
       "x y", &kDropCall},
  };
}

}  // namespace qw::commands
