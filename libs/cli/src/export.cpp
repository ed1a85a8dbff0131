#include "qw/cli/export.hpp"

#include <chrono>

#include <fmt/format.h>

#include "qw/base/ascii.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/page_image.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::cli {

namespace {

struct Ending {
  std::string_view text;
  ExportKind kind;
};
constexpr Ending kEndings[] = {
    {".pdf", ExportKind::kPdf},   {".epub", ExportKind::kEpub}, {".pptx", ExportKind::kPptx},
    {".html", ExportKind::kHtml}, {".idml", ExportKind::kIdml}, {".quirewright", ExportKind::kNative},
    {".png", ExportKind::kPng},   {".jpg", ExportKind::kJpeg},  {".jpeg", ExportKind::kJpeg},
};

// The ending of the name's last path component from its last full stop; a
// leading full stop (".hidden") is no ending.
std::string_view ending_of(std::string_view name) {
  std::string_view base = name.substr(name.find_last_of('/') + 1);
  std::size_t dot = base.find_last_of('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return base.substr(dot);
}

}  // namespace

Result<ExportKind, std::string> export_kind_of(std::string_view name) {
  std::string_view ending = ending_of(name);
  if (ending.empty()) return ExportKind::kPng;
  for (const Ending& e : kEndings)
    if (ending.size() == e.text.size() && ends_with_ignoring_ascii_case(ending, e.text)) return e.kind;
  std::string known;
  for (const Ending& e : kEndings) {
    if (!known.empty()) known += ", ";
    known += e.text;
  }
  return fail(fmt::format("{}: can't export files ending in `{}` (the endings known: {})", name, ending, known));
}

std::string_view export_command_of(ExportKind kind) {
  switch (kind) {
    case ExportKind::kPdf: return "file.exportPdf";
    case ExportKind::kEpub: return "file.exportEpub";
    case ExportKind::kPptx: return "file.exportPptx";
    case ExportKind::kHtml: return "file.exportHtml";
    case ExportKind::kIdml: return "file.exportIdml";
    case ExportKind::kNative: return "file.saveAs";
    case ExportKind::kJpeg:
    case ExportKind::kPng: return {};
  }
  return {};
}

std::string compact_or_null(const json::Value* value) {
  if (!value) return "null";
  auto text = json::to_compact(*value);
  return text ? *text : "null";
}

Result<PageImage, std::string> export_page_image(const engine::Engine& engine, const std::string& path,
                                                 std::uint64_t page, double scale, bool jpeg) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot || !slot->document) return fail(std::string("no active document"));
  std::unique_ptr<render::PageRenderer> renderer = render::create_page_renderer();
  auto start = std::chrono::steady_clock::now();

  compose::CompositionCache* cache = engine::composition_cache_of(engine);
  render::StoryComposer composer =
      cache ? render::cached_story_composer(*cache) : render::uncached_story_composer();
  render::RenderOptions options;
  options.output = true;
  options.rich_black = engine.prefs.rich_black_output;
  std::optional<images::Pixmap> picture =
      page > SIZE_MAX ? std::nullopt
                      : render::render_page_to_pixmap(*renderer, *slot->document, composer,
                                                      static_cast<std::size_t>(page), true, scale, options);
  if (!picture) {
    if (page < doc::total_pages(*slot->document))
      return fail(fmt::format("page {} is too large to render at scale {}", page, scale));
    return fail(std::string("no such page"));
  }

  std::vector<std::uint8_t> bytes =
      render::encode_page_image(*picture, jpeg ? render::PageImageFormat::Jpeg : render::PageImageFormat::Png);
  if (bytes.empty()) return fail(path + ": the picture could not be encoded");
  std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (auto written = engine::write_file_atomically(path, data); !written)
    return fail(path + ": " + written.error());

  PageImage out;
  out.width = picture->width;
  out.height = picture->height;
  out.millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  out.glyphs = renderer->glyphs_drawn;
  return out;
}

}  // namespace qw::cli
