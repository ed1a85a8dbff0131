// The layers (optional content groups) of placed PDF files: listing them
// for one item and choosing, per item, the ones to hide.
#include <algorithm>
#include <cstring>

#include "qw/commands/edit/edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/images/pdf_layers.hpp"

namespace qw::commands {
namespace {

// Both ids are repeated in the descriptor rows and must match them, as errors carry the command id
// from here.
constexpr std::string_view kList = "object.pdfLayers";
constexpr std::string_view kOptions = "object.layerOptions";

// The bytes of the PDF the item shows, or nothing when it shows none.
const std::vector<std::uint8_t>* placed_pdf_bytes(const doc::Document& d, const doc::Item& item) {
  // The pointer returned refers to bytes held by the document's asset, so it is good only while
  // that asset stays in place. A missing graphic and an unknown asset both give null.
  const doc::Graphic* g = item.content.graphic();
  if (!g) return nullptr;
  auto asset = d.assets.find(g->asset);
  if (asset == d.assets.end()) return nullptr;
  const std::vector<std::uint8_t>& bytes = *asset->second->data;
  // Size is tested first so that memcmp does not read past the end of a file of, say, 3 bytes.
  // Only the opening four bytes count, so a damaged PDF still passes.
  if (bytes.size() < 4 || std::memcmp(bytes.data(), "%PDF", 4) != 0) return nullptr;
  return &bytes;
}

// The file's layers as (name, shown); empty for a file that cannot be read.
std::vector<engine::PdfLayer> list_pdf_layers(const std::vector<std::uint8_t>& pdf) {
  std::vector<engine::PdfLayer> layers;
  for (const images::PdfLayer& layer : images::read_pdf_layers(pdf)) layers.push_back({layer.name, layer.visible});
  return layers;
}

}  // namespace

engine::CommandResult cmd_object_pdf_layers(engine::Engine& engine, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  ItemId id;
  // A given id wins over the selection, and 0 counts as given because the optional is tested, not
  // its value.
  if (const std::optional<std::uint64_t> given = params.integer<std::uint64_t>("id")) {
    id = ItemId{*given};
  } else if (!(*slot)->selection.items.empty()) {
    // With items 7 and 9 selected, in that order, only the layers of 7 are listed.
    id = ItemId{(*slot)->selection.items.front()};
  } else {
    return fail(engine::invalid_params_error(kList, "no selection"));
  }
  auto item = doc::item_by_id(d, id);
  // An unknown id and an item without a PDF end in the same error. Past that test `item` is known
  // to be set.
  const std::vector<std::uint8_t>* bytes = item ? placed_pdf_bytes(d, **item) : nullptr;
  if (!bytes) return fail(engine::invalid_params_error(kList, "not a placed PDF"));
  const std::vector<std::string>& hidden = (*item)->extras->pdf_hidden_layers;
  return json::Value(engine::pdf_layer_rows(list_pdf_layers(*bytes), hidden));
}

engine::CommandResult cmd_object_layer_options(engine::Engine& engine, const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  auto ids = engine::resolve_target_ids(engine, params);
  if (!ids) return fail(ids.error());
  const std::vector<std::string> hidden = engine::collect_json_string_items(params.list("hidden"));
  const doc::Document& d = *(*slot)->document;
  // One placed PDF among the targets is enough, and the whole id list is then passed on, not just
  // the PDFs.
  const bool any_pdf = std::any_of(ids->begin(), ids->end(), [&](std::uint64_t raw) {
    auto item = doc::item_by_id(d, ItemId{raw});
    return item && placed_pdf_bytes(d, **item);
  });
  if (!any_pdf) return fail(engine::invalid_params_error(kOptions, "select a placed PDF"));
  return apply_object_layer_options(engine, *ids, hidden);
}

engine::CommandResult apply_object_layer_options(engine::Engine& engine, const std::vector<std::uint64_t>& ids,
                                                 const std::vector<std::string>& hidden) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // The changes go into a clone, so the slot's document stays as it was until the single commit
  // after the loop.
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  // Ids not found are passed over. The list is replaced, not merged: [A, B] followed by [C] leaves
  // [C], and an empty list clears it.
  for (std::uint64_t raw : ids)
    if (doc::Item* item = doc::item_by_id_mut(edited, ItemId{raw})) item->extras.mut().pdf_hidden_layers = hidden;
  engine::commit_document(engine, **slot, std::move(edited));
  json::Array echoed;
  for (const std::string& name : hidden) echoed.emplace_back(name);
  return json::Value::object({{"hidden", json::Value(std::move(echoed))}});
}

}  // namespace qw::commands
