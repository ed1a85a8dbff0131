// Placing one page of another layout document (native or IDML): that
// page's visible objects are copied in (with the swatches and styles they
// need) and, when there are several, grouped.
#include <fmt/format.h>

#include <filesystem>

#include "copy_in.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/idml_commands.hpp"
#include "qw/commands/file/place_graphics.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/queries_items.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPlace = "file.place";

// The spread index and the page within it of a page counted from 1 over
// all document spreads.
struct PageAt {
  std::size_t spread = 0;
  std::size_t page = 0;
};

std::optional<PageAt> find_page(const doc::Document& document, std::uint64_t number) {
  std::uint64_t before = 0;
  for (std::size_t s = 0; s < document.spreads.size(); ++s) {
    const std::size_t pages = document.spreads[s]->pages.size();
    if (number - 1 < before + pages) return PageAt{s, static_cast<std::size_t>(number - 1 - before)};
    before += pages;
  }
  return std::nullopt;
}

}  // namespace

engine::CommandResult place_layout_page(engine::Engine& engine, const engine::DeclaredView& params,
                                        std::span<const std::uint8_t> bytes) {
  auto loaded = load_document_bytes(bytes);
  if (!loaded) return fail(loaded.error());
  return place_layout_page(engine, params, std::move(*loaded));
}

engine::CommandResult place_idml_layout_page(engine::Engine& engine, const engine::DeclaredView& params,
                                             std::span<const std::uint8_t> bytes,
                                             const std::optional<std::string>& path) {
  std::optional<std::string> base_folder;
  if (path) base_folder = fs::path(*path).parent_path().string();
  // The import's warnings are not the placing's concern.
  auto imported = import_idml_document(build_idml_reader(), bytes, base_folder);
  if (!imported) return fail(std::move(imported.error()));
  return place_layout_page(engine, params, std::move(imported->document));
}

engine::CommandResult place_layout_page(engine::Engine& engine, const engine::DeclaredView& params, doc::Document source) {
  // Placing never reads data-merge rows or placeholders.
  source.data_merge.sources.clear();
  source.data_merge.placeholders.clear();
  const std::uint64_t count = doc::total_pages(source);
  const std::uint64_t number = read_id_param(params, "layoutPage").value_or(1);
  const std::optional<PageAt> at = number == 0 ? std::nullopt : find_page(source, number);
  if (!at)
    return fail(engine::invalid_params_error_owned(kPlace, fmt::format("the document has {} page(s)", count)));
  const doc::Spread& spread = *source.spreads[at->spread];
  std::vector<ItemId> ids;
  for (std::uint64_t id : engine::visible_items_centred_on_page(spread, at->page)) ids.push_back(ItemId{id});
  if (ids.empty())
    return fail(engine::invalid_params_error_owned(kPlace, fmt::format("page {} has no objects", number)));

  auto target = engine::read_spread_param(params, kPlace);
  if (!target) return fail(target.error());
  // The page's top-left corner lands on (x, y), or on the spread's origin.
  const double page_x = spread.pages[at->page].x;
  const std::optional<double> x = params.number("x"), y = params.number("y");
  const double dx = (x && y ? *x : 0) - page_x, dy = x && y ? *y : 0;

  auto placed = apply_file_place(engine, source, ids, *target, dx, dy);
  if (!placed) return fail(placed.error());
  json::Array new_ids;
  for (ItemId id : *placed) new_ids.emplace_back(id.value);
  const std::uint64_t items = placed->size();
  if (items == 1) return json::Value::object({{"id", placed->front().value}, {"items", items}});
  auto group =
      engine::execute_command(engine, "object.group", json::Value::object({{"ids", json::Value(std::move(new_ids))}}));
  if (!group) return fail(group.error());
  return json::Value::object({{"id", (*group)["id"]}, {"items", items}});
}

}  // namespace qw::commands
