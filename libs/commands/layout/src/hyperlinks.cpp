// The hyperlink and bookmark rows: hyperlinks from the selected text or
// frames to a web address, a mail address or a page, and the PDF bookmarks
// of the document's top-level list.
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/commands/layout/hyperlink_commands.hpp"
#include "qw/doc/hyperlinks.hpp"
#include "qw/doc/interactive_json.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/new_names.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// Handlers read parameters, and those that change the document call the apply functions inside
// edit_active_document, while listing reads the active slot directly. Page numbers are 1-based in
// commands and 0-based once read; messages add the 1 back. Hyperlinks are found by id, bookmarks
// by their place in the list, so a deletion renumbers the bookmarks after it. Creating and editing
// a link share the reading of its destination. Going to a link's source changes only the slot's
// selection, not the document.
const std::string_view kHyperlinkMenu[] = {"Type", "Hyperlinks & Cross-References"};

// The page index of a 1-based "page" parameter (0 stays the first page).
std::optional<std::uint64_t> page_index_param(const engine::DeclaredView& view) {
  // Pages 0 and 1 both give index 0, and page 5 gives 4. The zero case is split off because
  // subtracting 1 from an unsigned 0 would wrap to the largest value.
  auto n = uint_param(view, "page");
  if (!n) return std::nullopt;
  return *n == 0 ? 0 : *n - 1;
}

// "no page N" for a page destination past the document's last page.
std::optional<CommandError> missing_page(std::string_view command, const doc::Document& d,
                                         const std::optional<doc::HyperlinkDest>& dest) {
  // The pointer is null for an absent destination and for a web or mail address, and those pass
  // without a test.
  const auto* page = dest ? std::get_if<doc::HyperlinkDest::Page>(&dest->value) : nullptr;
  // In a document of five pages the indexes 0 to 4 pass. Index 5 is refused as "no page 6", the
  // number as the user gave it.
  if (!page || page->value < doc::total_pages(d)) return std::nullopt;
  return engine::invalid_params_error_owned(command, fmt::format("no page {}", page->value + 1));
}

// The destination, its page and the sources are all settled before the edit starts, so a refused
// request never opens one.
CommandResult cmd_hyperlink_create(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "hyperlink.create";
  auto dest = read_hyperlink_destination(view);
  if (!dest) return fail(engine::invalid_params_error(kId, "give `url`, `email` or `page`"));
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  if (std::optional<CommandError> no_page = missing_page(kId, *slot->document, dest)) return fail(*no_page);

  std::vector<doc::HyperlinkSource> sources;
  // Given ids replace the selection altogether. If none of them is usable the list stays empty and
  // the command is refused; it does not fall back to what is selected.
  if (const json::Array* ids = array_param(view, "ids")) {
    for (std::uint64_t id : engine::collect_json_uints(*ids))
      sources.push_back({doc::HyperlinkSource::Item{ItemId(id)}});
  } else if (const auto& text = slot->selection.text; text && text->anchor != text->focus) {
    // A text source is a range of the story, which a cell's text is not
    // part of: the link would cover the story's text at the cell's offsets.
    if (text->cell) return fail(engine::invalid_params_error(kId, "select text outside tables"));
    // The focus lies before the anchor when text was selected backwards, and a source needs its
    // start first: anchor 9 and focus 4 become 4 to 9.
    sources.push_back({doc::HyperlinkSource::Text{text->story, std::min(text->anchor, text->focus),
                                                  std::max(text->anchor, text->focus)}});
  } else {
    // Also reached with a bare caret, where anchor equals focus: an empty range is no source, so
    // the selected items are used.
    for (std::uint64_t id : slot->selection.items) sources.push_back({doc::HyperlinkSource::Item{ItemId(id)}});
  }
  if (sources.empty()) return fail(engine::invalid_params_error(kId, "select text or frames first"));
  // Left empty when not given, so that apply_hyperlink_create can tell a missing name from a
  // chosen one.
  auto name = string_param(view, "name");
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult {
    json::Array out;
    for (std::uint64_t id : apply_hyperlink_create(d, sources, *dest, name)) out.emplace_back(id);
    return json::Value::object({{"ids", json::Value(std::move(out))}});
  });
}

CommandResult cmd_hyperlink_delete(Engine& engine, const engine::DeclaredView& view) {
  auto id = uint_param(view, "id");
  if (!id) return fail(engine::invalid_params_error("hyperlink.delete", "missing id"));
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult {
    // The existence test belongs here because apply_hyperlink_delete does nothing for an unknown
    // id, which would otherwise look like success.
    if (std::ranges::none_of(d.hyperlinks, [&](const doc::Hyperlink& h) { return h.id == *id; }))
      return fail(engine::invalid_params_error_owned("hyperlink.delete", fmt::format("no hyperlink {}", *id)));
    apply_hyperlink_delete(d, *id);
    return json::Value();
  });
}

CommandResult cmd_hyperlink_edit(Engine& engine, const engine::DeclaredView& view) {
  auto id = uint_param(view, "id");
  if (!id) return fail(engine::invalid_params_error("hyperlink.edit", "missing id"));
  // Unlike creation, an edit may come without a destination: an absent destination or name leaves
  // the stored one as it is, and a request with neither only confirms that the link exists.
  auto dest = read_hyperlink_destination(view);
  auto name = string_param(view, "name");
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult {
    // Tested before the link is touched, so a page that does not exist changes neither the
    // destination nor the name.
    if (std::optional<CommandError> no_page = missing_page("hyperlink.edit", d, dest)) return fail(*no_page);
    if (auto r = apply_hyperlink_edit(d, *id, dest, name); !r) return fail(r.error());
    return json::Value();
  });
}

CommandResult cmd_hyperlink_list(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  json::Array out;
  for (const doc::Hyperlink& h : slot->document->hyperlinks) out.push_back(doc::hyperlink_to_value(h));
  return json::Value(std::move(out));
}

// Writes to the slot's selection without edit_active_document, since the document itself stays as
// it is.
CommandResult cmd_hyperlink_go_to_source(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "hyperlink.goToSource";
  auto id = uint_param(view, "id");
  if (!id) return fail(engine::invalid_params_error(kId, "missing id"));
  engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;
  auto it = std::ranges::find_if(d.hyperlinks, [&](const doc::Hyperlink& h) { return h.id == *id; });
  if (it == d.hyperlinks.end())
    return fail(engine::invalid_params_error_owned(kId, fmt::format("no hyperlink {}", *id)));
  // Starts empty, so whatever was selected before is dropped and only the link's source ends up
  // selected.
  engine::SelectionState selection;
  if (const auto* text = std::get_if<doc::HyperlinkSource::Text>(&it->source.value)) {
    std::optional<ItemId> frame;
    // The caret is given the first frame in the story's list, if there is one. A story that is
    // gone or has no frames still gets its text range selected, just without a frame.
    if (auto story = d.stories.find(text->story); story != d.stories.end() && !story->second->frames.empty())
      frame = ItemId(story->second->frames.front());
    selection.text = engine::TextCaret{text->story, static_cast<std::size_t>(text->start),
                                       static_cast<std::size_t>(text->end), frame, std::nullopt};
  } else {
    // std::get throws if the source holds another alternative, so this relies on a source being
    // either text or an item. A new kind of source would need its own branch before this one.
    selection.items = {std::get<doc::HyperlinkSource::Item>(it->source.value).id.value};
  }
  slot->selection = std::move(selection);
  // Bumped after the selection is replaced. The addition saturates, so at its largest value the
  // counter stays there and does not wrap to 0.
  slot->generation = engine::saturating_add(slot->generation, 1);
  return json::Value();
}

CommandResult cmd_bookmark_add(Engine& engine, const engine::DeclaredView& view) {
  // Already 0-based here; a missing page means the first.
  std::uint64_t page = page_index_param(view).value_or(0);
  auto name = string_param(view, "name");
  // A bookmark is addressed by its place in the list: an empty name is
  // stored as given; any other is held to the rules of a name in a list.
  if (name && !name->empty() && !engine::check_found_name("name", *name))
    return fail(engine::invalid_params_error("bookmark.add", "bad name"));
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult {
    // The index is compared with the document being edited, and the message adds 1 to name the
    // page as the user counts it.
    if (page >= doc::total_pages(d))
      return fail(engine::invalid_params_error_owned("bookmark.add", fmt::format("no page {}", page + 1)));
    // The index is what bookmark.rename and bookmark.delete take, and it holds until an earlier
    // bookmark is deleted.
    return json::Value::object({{"index", apply_bookmark_add(d, name, page)}});
  });
}

CommandResult cmd_bookmark_rename(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "bookmark.rename";
  auto index = uint_param(view, "index");
  if (!index) return fail(engine::invalid_params_error(kId, "missing index"));
  auto given = string_param(view, "name");
  // Trimmed before the tests, so "  Intro  " is stored as "Intro" and a name of blanks alone
  // counts as missing. An absent name becomes an empty string and gets the same answer.
  std::string name = given ? std::string(engine::trim_white_space(*given)) : std::string();
  if (name.empty()) return fail(engine::invalid_params_error(kId, "missing name"));
  if (!engine::check_found_name("name", name)) return fail(engine::invalid_params_error(kId, "bad name"));
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult {
    // An index past the end is refused by apply_bookmark_rename, so it is not tested here as well.
    if (auto r = apply_bookmark_rename(d, name, static_cast<std::size_t>(*index)); !r) return fail(r.error());
    return json::Value();
  });
}

CommandResult cmd_bookmark_delete(Engine& engine, const engine::DeclaredView& view) {
  auto index = uint_param(view, "index");
  if (!index) return fail(engine::invalid_params_error("bookmark.delete", "missing index"));
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult {
    // Compared as a 64-bit number before the cast to size_t, so a huge index cannot be cut down to
    // a valid one. The test is also what turns a bad index into an error, since
    // apply_bookmark_delete ignores it.
    if (*index >= d.bookmarks.size())
      return fail(engine::invalid_params_error_owned("bookmark.delete", fmt::format("no bookmark {}", *index)));
    apply_bookmark_delete(d, static_cast<std::size_t>(*index));
    return json::Value();
  });
}

CommandResult cmd_bookmark_list(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  // Kept in the document's order: a bookmark's position in this array is the index the other
  // bookmark commands expect.
  json::Array out;
  for (const doc::Bookmark& b : slot->document->bookmarks) out.push_back(json::to_value(b));
  return json::Value(std::move(out));
}

using T = engine::DeclaredType;

// Ids, indexes and pages are read in the handlers' own words ("missing id",
// "`page` must be a non-negative integer"); a page past the document's
// last is "no page N", and a name is checked as a name that finds its
// bookmark again.
constexpr engine::ParamDecl kLinkId{.name = "id", .type = T::kInteger, .required = true, .minimum = 0,
                                    .fault_words = "`id` must be a non-negative integer", .missing_words = "missing id"};
// Neither this nor `email` or `page` is marked as required, because any one of the three will do;
// cmd_hyperlink_create refuses a request that has none.
constexpr engine::ParamDecl kUrl{.name = "url", .type = T::kString, .own_check = true, .length = engine::kAddressLength};
constexpr engine::ParamDecl kEmail{
    .name = "email", .type = T::kString, .own_check = true, .length = engine::kAddressLength};
// 1-based; 0 stays the first page.
constexpr engine::ParamDecl kPage{.name = "page", .type = T::kInteger, .minimum = 0, .own_check = true,
                                  .hint = "a page number; default: current selection's page or 1"};
// A link's and a bookmark's names are shown in the panels' lists and held
// to the names rule (left out, a link is named by its destination and a
// bookmark is "Bookmark N").
constexpr engine::ParamDecl kLinkName{.name = "name", .type = T::kString, .own_check = true,
    .length = engine::kFoundNameLength};
constexpr engine::ParamDecl kBookmarkName{.name = "name", .type = T::kString, .own_check = true,
    .length = engine::kFoundNameLength};
constexpr engine::ParamDecl kBookmarkIndex{.name = "index", .type = T::kInteger, .required = true, .minimum = 0,
                                           .fault_words = "`index` must be a non-negative integer",
                                           .missing_words = "missing index"};

// Of the ids, those that are no id are passed over; none left is "select
// text or frames first". An id that names no object is refused.
constexpr engine::ParamDecl kSourceIds{
    .name = "ids", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true, .skips_non_ids = true,
    .ids_of = engine::IdsOf::kObjects};
// The ParamList objects here are referred to by address from the descriptors, so they and their
// arrays must outlive the call to hyperlink_commands.
const engine::ParamDecl kCreateMembers[] = {kUrl, kEmail, kPage, kLinkName, kSourceIds};
const engine::ParamList kCreate{kCreateMembers};
// Shared by hyperlink.delete and hyperlink.goToSource, which need nothing but the link's id.
const engine::ParamDecl kLinkIdMembers[] = {kLinkId};
const engine::ParamList kLinkIdOnly{kLinkIdMembers};
const engine::ParamDecl kEditMembers[] = {kLinkId, kLinkName, kUrl, kEmail, kPage};
const engine::ParamList kEdit{kEditMembers};
// The name is declared anew here because renaming requires one, while kBookmarkName may be left
// out when a bookmark is added.
const engine::ParamDecl kRenameMembers[] = {
    kBookmarkIndex, {.name = "name", .type = T::kString, .required = true, .own_check = true,
        .length = engine::kFoundNameLength}};
const engine::ParamList kRename{kRenameMembers};
// Without a name, "Bookmark N"; without a page, the first.
const engine::ParamDecl kBookmarkAddMembers[] = {kBookmarkName, kPage};
const engine::ParamList kBookmarkAdd{kBookmarkAddMembers};
const engine::ParamDecl kBookmarkIndexMembers[] = {kBookmarkIndex};
const engine::ParamList kBookmarkIndexOnly{kBookmarkIndexMembers};

}  // namespace

// The first one found wins, in the order url, email, page; the rest are ignored without an error.
// The page in the result is 0-based and has not been compared with the document, so callers go
// through missing_page before they store it.
std::optional<doc::HyperlinkDest> read_hyperlink_destination(const engine::DeclaredView& view) {
  if (auto url = string_param(view, "url")) return doc::HyperlinkDest{doc::HyperlinkDest::Url{std::move(*url)}};
  if (auto email = string_param(view, "email"))
    return doc::HyperlinkDest{doc::HyperlinkDest::Email{std::move(*email)}};
  if (auto page = page_index_param(view)) return doc::HyperlinkDest{doc::HyperlinkDest::Page{*page}};
  return std::nullopt;
}

// One destination and one name serve for all the sources. The page of the destination must already
// be known to exist.
std::vector<std::uint64_t> apply_hyperlink_create(doc::Document& document,
                                                  const std::vector<doc::HyperlinkSource>& sources,
                                                  const doc::HyperlinkDest& dest, const std::optional<std::string>& name) {
  // A link to a page is named after it in the document's words.
  if (const auto* page = std::get_if<doc::HyperlinkDest::Page>(&dest.value); page && !name)
    return doc::add_hyperlinks(document, sources, dest, engine::numbered_new_name(document, "Page", page->value + 1));
  // Web and mail addresses come here, with or without a name, as do page links that were given
  // one. Only an unnamed page link takes the branch above, where page index 4 is numbered 5.
  return doc::add_hyperlinks(document, sources, dest, name);
}

// An unknown id removes nothing and is not reported; a caller that wants an error has to look for
// the link first.
void apply_hyperlink_delete(doc::Document& document, std::uint64_t id) {
  std::erase_if(document.hyperlinks, [&](const doc::Hyperlink& h) { return h.id == id; });
}

// The link is looked up before anything is assigned, so a failure leaves the document unchanged.
Result<void, CommandError> apply_hyperlink_edit(doc::Document& document, std::uint64_t id,
                                                const std::optional<doc::HyperlinkDest>& dest,
                                                const std::optional<std::string>& name) {
  auto it = std::ranges::find_if(document.hyperlinks, [&](const doc::Hyperlink& h) { return h.id == id; });
  if (it == document.hyperlinks.end())
    return fail(engine::invalid_params_error_owned("hyperlink.edit", fmt::format("no hyperlink {}", id)));
  if (name) it->name = *name;
  // Only the destination changes: without a new name, a link keeps its old one even when it now
  // leads elsewhere.
  if (dest) it->dest = *dest;
  return {};
}

// Expects a 0-based page that the caller has already compared with the document's page count.
std::size_t apply_bookmark_add(doc::Document& document, const std::optional<std::string>& name, std::uint64_t page) {
  // Read before the append, so it is the place the new bookmark will take. With two bookmarks
  // present the index is 2 and an unnamed one is numbered 3.
  std::size_t index = document.bookmarks.size();
  document.bookmarks.push_back(doc::Bookmark{name ? *name : engine::numbered_new_name(document, "Bookmark", index + 1), page, {}});
  return index;
}

// Stores the name as it is given; trimming and the rules for names are the handler's part.
Result<void, CommandError> apply_bookmark_rename(doc::Document& document, std::string name, std::size_t index) {
  if (index >= document.bookmarks.size())
    return fail(engine::invalid_params_error_owned("bookmark.rename", fmt::format("no bookmark {}", index)));
  document.bookmarks[index].name = std::move(name);
  return {};
}

// An index past the end is ignored, so erase never gets an invalid iterator. Later bookmarks move
// down one place: with index 0 deleted, the former 1 becomes 0.
void apply_bookmark_delete(doc::Document& document, std::size_t index) {
  if (index < document.bookmarks.size()) document.bookmarks.erase(document.bookmarks.begin() + static_cast<std::ptrdiff_t>(index));
}

// The handler and the parameter list in a row must match: a handler asks for parameters by name,
// so a new one has to be added to the list, the handler and the help text alike.
std::vector<engine::CommandDescriptor> hyperlink_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "hyperlink.create", "New Hyperlink\u2026", kHyperlinkMenu,
       "{url? | email? | page? (1-based), name?, ids?} \u2014 from the selected text, or the selected frames",
       require_document, cmd_hyperlink_create, true, true, {}, &kCreate},
      {std::nullopt, "hyperlink.delete", "Delete Hyperlink", {}, "{id}", require_document, cmd_hyperlink_delete, true,
       true, {}, &kLinkIdOnly},
      {std::nullopt, "hyperlink.list", "Hyperlinks", {}, "{}", require_document, cmd_hyperlink_list, false, false, {},
       &engine::kNoParams},
      {std::nullopt, "hyperlink.edit", "Hyperlink Options\u2026", {}, "{id, name?, url? | email? | page? (1-based)}",
       require_document, cmd_hyperlink_edit, true, true, {}, &kEdit},
      {std::nullopt, "hyperlink.goToSource", "Go To Source", {}, "{id} \u2014 selects the hyperlink's text or frame",
       require_document, cmd_hyperlink_go_to_source, true, false, {}, &kLinkIdOnly},
      {std::nullopt, "bookmark.rename", "Rename Bookmark", {}, "{index, name}", require_document, cmd_bookmark_rename,
       true, true, {}, &kRename},
      {std::nullopt, "bookmark.add", "New Bookmark", {},
       "{name?, page? (1-based; default: current selection's page or 1)}", require_document, cmd_bookmark_add, true,
       true, {}, &kBookmarkAdd},
      {std::nullopt, "bookmark.delete", "Delete Bookmark", {}, "{index}", require_document, cmd_bookmark_delete, true,
       true, {}, &kBookmarkIndexOnly},
      {std::nullopt, "bookmark.list", "Bookmarks", {}, "{}", require_document, cmd_bookmark_list, false, false, {},
       &engine::kNoParams},
  };
}

}  // namespace qw::commands
