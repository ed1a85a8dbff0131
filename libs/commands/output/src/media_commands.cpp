/*
 * Changes and reports the playback settings of placed video and sound. The options command
 * resolves its targets and reads any poster image first, then edits a copy of the document and
 * commits it once, so a failure on the way leaves the open document as it was. The get command
 * changes nothing and describes a single item, named by id or taken from the selection. The
 * parameter tables near the end are tied to both handlers by the descriptors that the last
 * function returns.
 */
#include "qw/commands/output/media_commands.hpp"

#include "qw/doc/lookup.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/source_param.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/sniff.hpp"
#include "output_params.hpp"

namespace qw::commands {
namespace {

constexpr std::string_view kOptions = "media.options";
constexpr std::string_view kGet = "media.get";


// A poster image read and measured before anything changes.
struct NewPoster {
  // Holds the bytes and name that later become the asset's data and name.
  engine::SourceFile source;
  images::PixelSize size;
};

// On a snapshot: the new poster becomes an asset, and every target that
// plays media takes the flags given and, when `set_poster`, the poster (or
// none); nothing is kept when no target plays media.
engine::CommandResult apply_media_options(engine::Engine& engine, const std::vector<std::uint64_t>& ids,
                                          bool set_poster, const std::optional<NewPoster>& poster,
                                          const engine::DeclaredView& params) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // Edits below go to this copy; the engine's document stays untouched until the commit.
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  std::optional<std::uint64_t> poster_id;
  if (poster) {
    // The counter is raised before use, so it holds the last id taken: from 41, the poster gets 42
    // and the counter stays at 42.
    poster_id = ++edited.next_id;
    doc::Asset asset;
    asset.id = *poster_id;
    asset.name = poster->source.name;
    // The type is worked out from the bytes, so a misleading file name has no effect on it.
    asset.mime = std::string(images::sniff_mime_type(poster->source.bytes));
    asset.pixels = std::pair{poster->size.width, poster->size.height};
    asset.data = doc::AssetBytes(std::vector<std::uint8_t>(poster->source.bytes.begin(), poster->source.bytes.end()));
    edited.assets[asset.id] = doc::AssetRef(std::move(asset));
  }
  // Each flag is optional: one left out stays empty and keeps the item's current value, which
  // differs from passing false.
  const std::optional<bool> play = params.flag("playOnPageLoad");
  const std::optional<bool> loop = params.flag("loop");
  const std::optional<bool> controls = params.flag("controls");
  bool any = false;
  for (std::uint64_t id : ids) {
    doc::Item* item = doc::item_by_id_mut(edited, ItemId(id));
    // Unknown ids and items without media are skipped, so a mixed selection still works as long as
    // one target plays media.
    if (item == nullptr || !item->extras->media) continue;
    any = true;
    if (play) item->extras.mut().media->play_on_page_load = *play;
    if (loop) item->extras.mut().media->loop = *loop;
    if (controls) item->extras.mut().media->controls = *controls;
    // With no new poster the id is empty, so this same assignment clears the old poster when null
    // was passed.
    if (set_poster) item->extras.mut().media->poster = poster_id;
  }
  // Returning here drops the copy together with the poster asset added to it, so no unused asset
  // is left in the document.
  if (!any) return fail(engine::invalid_params_error(kOptions, "select a video or sound"));
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value();
}

}  // namespace

// Checks the targets, the document and the poster in that order, and hands over to the edit when
// all three hold.
engine::CommandResult cmd_media_options(engine::Engine& engine, const engine::DeclaredView& view) {
  auto ids = engine::resolve_target_ids(engine, view);
  if (!ids) return fail(ids.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());

  // The poster: an image read from a file or Base64 content, or null to
  // show the placeholder again.
  std::optional<NewPoster> new_poster;
  // Entered when the poster is given with members; null and a missing poster both skip the read
  // and are told apart below.
  if (view.members("poster")) {
    auto read = engine::read_source_param(view.record("poster"));
    if (!read) return fail(read.error());
    // Measuring doubles as the check that the content is an image, and the size is kept for the
    // asset's pixel dimensions.
    const std::optional<images::PixelSize> size = images::measure_placed_content(read->bytes);
    if (!size) return fail(engine::invalid_params_error(kOptions, "the poster isn't a readable image"));
    new_poster = NewPoster{std::move(*read), *size};
  }
  // Three cases: an image sets the poster, an explicit null clears it, and leaving it out keeps
  // the present one.
  const bool set_poster = new_poster.has_value() || view.given_as_null("poster");
  return apply_media_options(engine, *ids, set_poster, new_poster, view);
}

// An explicit id takes precedence over the selection; without one, the first selected item is
// described.
engine::CommandResult cmd_media_get(engine::Engine& engine, const engine::DeclaredView& view) {
  std::optional<std::uint64_t> id;
  if (const json::Value* v = engine::typed_member(view, "id", engine::ParamType::Integer); v) id = v->get_u64();
  auto slot = engine::get_active_document_slot(engine);
  if (!id) {
    // Without an id, a missing document is reported as "no selection"; with an id, the slot's own
    // error is returned further down.
    if (!slot || (*slot)->selection.items.empty()) return fail(engine::invalid_params_error(kGet, "no selection"));
    id = (*slot)->selection.items.front();
  }
  if (!slot) return fail(slot.error());
  const doc::Document& d = *(*slot)->document;
  const std::optional<doc::ItemRef> item = doc::item_by_id(d, ItemId(*id));
  const doc::Graphic* graphic = item ? (*item)->content.graphic() : nullptr;
  // Both parts are needed: the graphic leads to the asset, and the media options hold the
  // settings. The null test comes first, which also guards the item access after it.
  if (graphic == nullptr || !(*item)->extras->media)
    return fail(engine::invalid_params_error(kGet, "not a video or sound"));
  const doc::MediaOptions& media = *(*item)->extras->media;

  // Both stay null if the asset isn't in the document; kind also stays null for a type outside
  // "video/" and "audio/".
  json::Value kind, name;
  if (auto a = d.assets.find(graphic->asset); a != d.assets.end()) {
    const std::string& mime = a->second->mime;
    if (mime.size() >= 6 && mime.starts_with("video/")) kind = json::Value("video");
    else if (mime.size() >= 6 && mime.starts_with("audio/")) kind = json::Value("audio");
    name = json::Value(a->second->name);
  }
  json::Value out = json::Value::empty_object();
  out.set("controls", media.controls);
  out.set("kind", std::move(kind));
  out.set("loop", media.loop);
  out.set("name", std::move(name));
  out.set("playOnPageLoad", media.play_on_page_load);
  // Reports the poster's asset id, or null when the placeholder is shown.
  out.set("poster", media.poster ? json::Value(*media.poster) : json::Value());
  return out;
}

namespace {

using namespace output_params;
// An image read from a file or from its bytes (base64) and name; null
// shows the placeholder again.
constexpr engine::ParamDecl kPosterMembers[] = {
    kPath,
    {.name = "base64", .type = T::kString},
    {.name = "name", .type = T::kString, .length = engine::kNameLength},
};
// The poster is nullable so that null can reach the handler as a request to clear it.
const engine::ParamDecl kMediaOptionMembers[] = {
    engine::kIdsParam,
    engine::kIdParam,
    {.name = "playOnPageLoad", .type = T::kBool},
    {.name = "loop", .type = T::kBool},
    {.name = "controls", .type = T::kBool},
    {.name = "poster", .type = T::kObject, .members = kPosterMembers, .nullable = true,
     .hint = "{path or base64+name}, or empty to placeholder"},
};
// Descriptors keep a pointer to this list, so it lives at namespace scope and outlasts the
// function that builds them.
const engine::ParamList kMediaOptions{kMediaOptionMembers};
const engine::ParamDecl kMediaGetMembers[] = {engine::kIdParam};
const engine::ParamList kMediaGet{kMediaGetMembers};

}  // namespace

// Both commands carry the selection check, and each name here must match the one its handler uses
// in error messages.
std::vector<engine::CommandDescriptor> media_commands() {
  return {
      {std::nullopt, "media.options", "Media Options", {},
       "{ids?, playOnPageLoad?, loop?, controls?, poster?: {path | base64+name} | null (placeholder)} \u2014 for placed "
       "video and sound",
       engine::require_selection, cmd_media_options, true, true, {}, &kMediaOptions},
      {std::nullopt, "media.get", "Media", {}, "{id?} \u2192 {kind, name, playOnPageLoad, loop, controls, poster}",
       engine::require_selection, cmd_media_get, false, false, {}, &kMediaGet},
  };
}

}  // namespace qw::commands
