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

doc::AssetId intern(doc::Document& d, doc::Asset asset) {
  asset.id = ++d.next_id;
  return doc::intern_asset(d.assets, std::move(asset));
}

// The given frame, else the first selected item that is empty or holds a
// graphic. A point given (a drop, a script's x/y) asks for a new frame
// there: the selected frame keeps its picture.
std::optional<ItemId> resolve_place_frame(const engine::DocumentSlot& slot, const json::Value& params) {
  if (std::optional<std::uint64_t> frame = read_id_param(engine::DeclaredView(params), "frame")) return ItemId{*frame};
  const engine::DeclaredView declared(params);
  if (declared.has("x") || declared.has("y")) return std::nullopt;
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

// Interns the asset as one edit and points the place cursor at it.
CommandResult load_place_cursor(Engine& engine, doc::Asset asset, const Extent& extent) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  std::string name = asset.name;
  auto pixels = asset.pixels.value_or(std::pair<std::uint32_t, std::uint32_t>{0, 0});
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::AssetId id = intern(edited, std::move(asset));
  engine::SelectionState selection = (*slot)->selection;
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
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

CommandResult place_media_file(Engine& engine, const json::Value& params, const std::string& name,
                               std::string_view mime, std::vector<std::uint8_t> bytes,
                               const std::optional<std::string>& path) {
  const bool video = mime.starts_with("video/");
  const engine::DeclaredView declared(params);
  const double width = declared.number("width").value_or(video ? 320 : 200);
  const double height = declared.number("height").value_or(video ? 180 : 48);
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  auto frame = resolve_place_frame(**slot, params);
  auto spread = engine::read_spread_param(engine::DeclaredView(params), kPlace);
  if (!spread) return fail(spread.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::AssetId asset = intern(edited, make_asset(name, std::string(mime), std::move(bytes), path, std::nullopt, 0));
  doc::Graphic g;
  g.asset = asset;
  ItemId id;
  if (frame) {
    auto target = graphic_target(edited, *frame);
    if (!target) return fail(std::move(target.error()));
    doc::Item* item = *target;
    Box b = doc::path_box(item->path);
    g.size = {b.x1 - b.x0, b.y1 - b.y0};
    g.xf = Transform::translate(b.x0, b.y0);
    item->content.value = std::move(g);
    id = *frame;
  } else {
    const doc::Spread* target = doc::spread_by_ref(edited, *spread);
    if (!target) return fail(CommandError::message(fmt::format("no spread {}", spread->index)));
    if (auto open = engine::check_active_layer_takes_items(edited, (*slot)->active_layer, kPlace); !open)
      return fail(open.error());
    Point corner = new_frame_corner(*target, declared.number("x"), declared.number("y"));
    g.size = {width, height};
    g.xf = Transform::translate(corner.x, corner.y);
    auto added = add_graphic_frame(edited, *spread, LayerId((*slot)->active_layer),
                                   Box{corner.x, corner.y, corner.x + width, corner.y + height}, std::move(g));
    if (!added) return fail(added.error());
    id = *added;
  }
  doc::Item* item = doc::item_by_id_mut(edited, id);
  item->media = doc::MediaOptions{.play_on_page_load = false, .loop = false, .controls = true, .poster = {}};
  engine::commit_document(engine, **slot, std::move(edited), frame_selection(id));
  return json::Value::object({{"asset", asset}, {"id", id.value}, {"media", true}});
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
      return images::svg_refusal(bytes);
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
Result<Extent, CommandError> graphic_extent(const json::Value& params, const std::vector<std::uint8_t>& bytes,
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
    if (const json::Value* c = engine::typed_member(engine::DeclaredView(params), "pdfCrop", engine::ParamType::String); c) {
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

CommandResult place_graphic_file(Engine& engine, const json::Value& params, const std::string& name,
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
    auto asked = pdf_page_param(engine::DeclaredView(params), bytes);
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
  auto spread = engine::read_spread_param(engine::DeclaredView(params), kPlace);
  if (!spread) return fail(spread.error());
  const engine::DeclaredView declared(params);
  const std::optional<double> x = declared.number("x"), y = declared.number("y"), width = declared.number("width");
  std::string mime(images::sniff_mime_type(bytes));
  doc::Asset asset = make_asset(name, std::move(mime), std::move(bytes), path, pixels, page);
  if (!frame && !x && !y && declared.flag("loadCursor").value_or(false))
    return load_place_cursor(engine, std::move(asset), extent);

  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  doc::AssetId asset_id = intern(edited, std::move(asset));
  ItemId id;
  if (frame) {
    if (auto filled = fill_frame(edited, *frame, asset_id, extent.width, extent.height); !filled)
      return fail(filled.error());
    id = *frame;
  } else {
    const doc::Spread* target = doc::spread_by_ref(edited, *spread);
    if (!target) return fail(invalid(kPlace, "no such spread"));
    if (auto open = engine::check_active_layer_takes_items(edited, (*slot)->active_layer, kPlace); !open)
      return fail(open.error());
    const double placed = width.value_or(std::min(extent.width, kMaxPageShare * edited.settings.page_width));
    const double s = placed / extent.width;
    Point corner = new_frame_corner(*target, x, y);
    Box box{corner.x, corner.y, corner.x + s * extent.shown_width(), corner.y + s * extent.shown_height()};
    auto added = add_graphic_frame(edited, *spread, LayerId((*slot)->active_layer), box,
                                   scaled_graphic(asset_id, extent, s, corner));
    if (!added) return fail(added.error());
    id = *added;
  }
  engine::commit_document(engine, **slot, std::move(edited), frame_selection(id));
  return json::Value::object({{"asset", asset_id}, {"id", id.value}});
}

CommandResult cmd_place_load(Engine& engine, const json::Value& params) {
  auto source = read_source_param(engine::DeclaredView(params));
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

CommandResult cmd_place_drop(Engine& engine, const json::Value& params) {
  if (!engine.place_cursor) return fail(invalid(kDrop, "nothing loaded in the place cursor"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const Engine::PlaceCursor cursor = *engine.place_cursor;
  if (!(*slot)->document->assets.contains(cursor.asset)) {
    engine.place_cursor.reset();
    return fail(invalid(kDrop, "the loaded graphic is no longer in the document"));
  }
  auto spread = engine::read_spread_param(engine::DeclaredView(params), kDrop);
  if (!spread) return fail(spread.error());
  Extent extent{cursor.width, cursor.height, std::nullopt};
  if (cursor.crop)
    extent.crop = images::PageBox{cursor.crop->x0, cursor.crop->y0, cursor.crop->x1 - cursor.crop->x0,
                                  cursor.crop->y1 - cursor.crop->y0};
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  ItemId id;
  if (auto frame = read_id_param(engine::DeclaredView(params), "frame")) {
    id = ItemId{*frame};
    if (auto filled = fill_frame(edited, id, cursor.asset, cursor.width, cursor.height); !filled)
      return fail(filled.error());
  } else {
    double s = 1;
    const engine::DeclaredView declared(params);
    Point corner{declared.number("x").value_or(0), declared.number("y").value_or(0)};
    const double w = extent.shown_width(), h = extent.shown_height();
    if (auto rect = engine::read_rect_param(engine::DeclaredView(params), "rect"); rect && rect->x1 - rect->x0 > 2 && rect->y1 - rect->y0 > 2) {
      s = std::min((rect->x1 - rect->x0) / w, (rect->y1 - rect->y0) / h);
      corner = {rect->x0, rect->y0};
    }
    if (!doc::spread_by_ref(edited, *spread))
      return fail(CommandError::message(fmt::format("no spread {}", spread->index)));
    if (auto open = engine::check_active_layer_takes_items(edited, (*slot)->active_layer, kDrop); !open)
      return fail(open.error());
    Box box{corner.x, corner.y, corner.x + s * w, corner.y + s * h};
    auto added = add_graphic_frame(edited, *spread, LayerId((*slot)->active_layer), box,
                                   scaled_graphic(cursor.asset, extent, s, corner));
    if (!added) return fail(added.error());
    id = *added;
  }
  engine::commit_document(engine, **slot, std::move(edited), frame_selection(id));
  engine.place_cursor.reset();
  engine::activate_tool(engine, "selection");
  return json::Value::object({{"id", id.value}});
}

namespace {

using namespace file_params;
const engine::ParamDecl kDropMembers[] = {
    engine::kSpreadParam,
    kX,
    kY,
    {.name = "rect", .type = T::kArray, .minimum = -kReach, .maximum = kReach, .unit = "pt", .element = T::kNumber,
     .own_check = true},
    // A frame to place into, by its id (read by read_id_param, in its words).
    {.name = "frame", .type = T::kInteger, .minimum = 0, .own_check = true},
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
