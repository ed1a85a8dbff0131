// Snippets: the selection written as a package, and packages placed back.
#include "qw/commands/file/snippets.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "copy_in.hpp"
#include "qw/commands/file/file_commands.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/clipboard_document.hpp"
#include "qw/engine/result_rows.hpp"
#include "file_params.hpp"

namespace qw::commands {
namespace {

using engine::CommandResult;
using engine::Engine;

constexpr std::string_view kExport = "snippet.export";
constexpr std::string_view kPlace = "snippet.place";

// The snippet's items `ids` copied onto the spread in one edit, moved by
// (dx, dy), with the swatches and text styles the document lacks; the new
// items become the selection.
// What the reader brought back into range in the snippet is said in the
// answer's warnings.
CommandResult apply_snippet_place(Engine& engine, const doc::Document& snippet, const std::vector<ItemId>& ids,
                                  doc::SpreadRef spread, double dx, double dy, std::vector<std::string> warnings) {
  // A failed placement returns before the answer is built, so the reader's warnings are dropped
  // with it.
  auto placed = apply_file_place(engine, snippet, ids, spread, dx, dy);
  if (!placed) return fail(placed.error());
  json::Array out;
  for (ItemId id : *placed) out.emplace_back(id.value);
  json::Value answer = json::Value::object({{"ids", json::Value(std::move(out))}});
  // The prefix goes on before the list is moved into the answer: a reader's `x` is answered as
  // `snippet: x`.
  for (std::string& w : warnings) w.insert(0, "snippet: ");
  engine::add_answer_warnings(answer, std::move(warnings));
  return answer;
}

}  // namespace

// Gives the same package as the export command, but as raw bytes and without writing a file. The
// packager's own error is wrapped as a message so that both failure paths return a CommandError.
Result<engine::Bytes, CommandError> selection_snippet_bytes(const Engine& engine) {
  auto clip = engine::build_clipboard_document(engine);
  if (!clip) return fail(clip.error());
  auto bytes = package_document_bytes(**clip);
  if (!bytes) return fail(CommandError::message(bytes.error()));
  return std::move(*bytes);
}

// The package is complete in memory before `path` is looked at, so a selection that can't be
// packaged touches no file. With a path the bytes are written and counted; without one they come
// back as base64.
CommandResult cmd_snippet_export(Engine& engine, const engine::DeclaredView& params) {
  auto clip = engine::build_clipboard_document(engine);
  if (!clip) return fail(clip.error());
  auto bytes = package_document_bytes(**clip);
  if (!bytes) return fail(CommandError::message(bytes.error()));
  // Counts the package and not its base64 text: a package of 6 bytes answers 6 although its base64
  // has 8 characters.
  const std::uint64_t size = bytes->size();
  if (const std::optional<std::string_view> path = params.text("path")) {
    std::string where(*path);
    if (auto written = engine::write_file_checked(where, *bytes); !written)
      return fail(CommandError::message(fmt::format("can't write {}: {}", where, written.error())));
    // Only the first spread is counted, and the empty test must come first because front() on an
    // empty vector is undefined.
    const std::uint64_t items = (*clip)->spreads.empty() ? 0 : (*clip)->spreads.front()->items.size();
    return json::Value::object({{"bytes", size}, {"items", items}, {"path", where}});
  }
  return json::Value::object({{"base64", engine::encode_base64(*bytes)}, {"bytes", size}});
}

// Reads the source, the spread and the position, and refuses what it can't use, before
// apply_snippet_place is given the engine to edit.
CommandResult cmd_snippet_place(Engine& engine, const engine::DeclaredView& declared) {
  auto source = read_source_param(declared);
  if (!source) return fail(source.error());
  std::vector<std::string> warnings;
  auto loaded = load_document_bytes(source->bytes, &warnings);
  if (!loaded) return fail(loaded.error());
  doc::Document& snippet = *loaded;
  // Placing never brings data-merge rows or placeholders along.
  snippet.data_merge.sources.clear();
  snippet.data_merge.placeholders.clear();
  // The order of the two tests matters, since front() needs a spread. Items on later spreads are
  // neither counted here nor placed.
  if (snippet.spreads.empty() || snippet.spreads.front()->items.empty())
    return fail(engine::invalid_params_error(kPlace, "the snippet is empty"));
  auto spread = engine::read_spread_param(declared, kPlace);
  if (!spread) return fail(spread.error());
  std::vector<ItemId> ids;
  // Starting at infinity lets the first finite bound win: x0 values of 40 and 25 leave `left` at
  // 25.
  double left = std::numeric_limits<double>::infinity(), top = left;
  for (const auto& item : snippet.spreads.front()->items) {
    ids.push_back(item->id);
    const Box b = doc::item_bounds(*item);
    left = std::min(left, b.x0);
    top = std::min(top, b.y0);
  }
  // Without a finite corner the shift would be infinite or not a number; with 0 it becomes the
  // given x or y itself.
  if (!std::isfinite(left)) left = 0;
  if (!std::isfinite(top)) top = 0;
  double dx = 0, dy = 0;
  // The position counts only as a pair; with one of the two, both shifts stay 0. For a corner at
  // (30, 20), x 100 and y 50 give a shift of 70 and 30.
  const std::optional<double> x = declared.number("x"), y = declared.number("y");
  if (x && y) {
    dx = *x - left;
    dy = *y - top;
    // The corner is within the widest spread, but an object's own origin
    // may lie beyond its drawn corner: placed at the edge, it was stored
    // past the reach of every position.
    constexpr double kSlack = 1e-6;  // the rounding of the corner's subtraction
    for (const auto& item : snippet.spreads.front()->items)
      if (std::abs(item->xf.e + dx) > file_params::kReach + kSlack ||
          std::abs(item->xf.f + dy) > file_params::kReach + kSlack)
        return fail(engine::invalid_params_error_owned(
            kPlace, fmt::format("at x {} and y {} the objects would lie past {} pt from the spread's origin", *x, *y,
                                file_params::kReach)));
  }
  return apply_snippet_place(engine, snippet, ids, *spread, dx, dy, std::move(warnings));
}

namespace {

using namespace file_params;
// The command row below keeps a pointer to kPlaceSnippet, so the list needs static storage to
// outlive the call that builds the rows.
const engine::ParamDecl kPlaceSnippetMembers[] = {kPath, kBase64, kName, engine::kSpreadParam, kX, kY};
const engine::ParamList kPlaceSnippet{kPlaceSnippetMembers};

}  // namespace

std::vector<engine::CommandDescriptor> snippet_commands() {
  // Static, so that a row referring to the array rather than copying it stays valid after the
  // return.
  static constexpr std::string_view kExportMenu[] = {"File", "Export"};
  return {
      {std::nullopt, kExport, "Export Selection as Snippet", kExportMenu,
       "{path?} \u2014 the selected items (with their stories, styles and images) as a .quirewright snippet; no "
       "path: {base64}",
       engine::require_selection, cmd_snippet_export, false, false, {}, &kPathOnly},
      {std::nullopt, "place.styles", "Import Options: Styles", {},
       "{path | base64, name} \u2192 {paragraph: [name], character: [name], conflicts: [name]} \u2014 the styles a "
       "Word/RTF file brings (for styleMap / styleConflicts)",
       engine::require_document, cmd_place_styles, false, false, "name", &kSource},
      {std::nullopt, kPlace, "Place Snippet", {},
       "{path | base64, spread?, x?, y?} \u2014 items keep their positions unless x/y given (top-left)",
       engine::require_document, cmd_snippet_place, true, true, {}, &kPlaceSnippet},
  };
}

}  // namespace qw::commands
