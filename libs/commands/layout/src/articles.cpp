// Articles: named reading orders of page objects. Names compare byte for
// byte; where several articles share one, the first is meant (and
// deleting removes them all).
#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/commands/layout/article_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/settings_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/new_names.hpp"
#include "qw/engine/params.hpp"

namespace qw::commands {
namespace {

// The ids of `list` that `others` does not hold, in `list`'s order.
std::vector<ItemId> ids_not_in_list(const std::vector<ItemId>& list, const std::vector<std::uint64_t>& others) {
  // Keeps the survivors in their old relative order, which the reordering in
  // `apply_article_options` relies on for the items its caller did not list.
  std::vector<ItemId> kept;
  for (ItemId id : list)
    if (std::ranges::find(others, id.value) == others.end()) kept.push_back(id);
  return kept;
}

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

const std::string_view kArticlesMenu[] = {"Window", "Articles"};

// Takes the command's name because the edits share this refusal, and the error has to name the
// command that was run.
CommandError no_article(std::string_view command, std::string_view name) {
  return engine::invalid_params_error_owned(command, fmt::format("no article `{}`", name));
}

// The result points into `d.articles`, so it must not be used after an article is added or
// removed, which can move the elements. Null means that no article has the name.
doc::Article* find_article(doc::Document& d, std::string_view name) {
  auto it = std::ranges::find_if(d.articles, [&](const doc::Article& a) { return a.name == name; });
  return it == d.articles.end() ? nullptr : &*it;
}

// `ids` when it is an array (its non-negative integers), else the selection.
std::vector<std::uint64_t> ids_or_selection(const Engine& engine, const engine::DeclaredView& view) {
  // An empty array still counts as given: it yields no ids and does not fall back to the
  // selection. Without an active document the list is empty, and the refusal is left to later
  // steps.
  if (const json::Array* ids = array_param(view, "ids")) return engine::collect_json_uint_set(*ids);
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  return slot ? slot->selection.items : std::vector<std::uint64_t>{};
}

// Drops ids that name no object in the document, without an error, and keeps the order of the
// rest. A selection or a caller's list may thus hold outdated ids.
std::vector<std::uint64_t> existing(const doc::Document& d, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids)
    if (doc::item_by_id(d, ItemId(id))) out.push_back(id);
  return out;
}

// Adapts an edit that returns nothing on success to a command result: JSON null, or the edit's own
// error. The lambda spells out its return type because its two returns have different types.
template <class Apply>
CommandResult edit_returning_null(Engine& engine, Apply&& apply) {
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult {
    if (auto r = apply(d); !r) return fail(r.error());
    return json::Value();
  });
}

CommandResult cmd_article_list(Engine& engine, const engine::DeclaredView&) {
  // Reads the slot directly instead of going through `edit_active_document`, since listing changes
  // nothing. It therefore has to report a missing document itself.
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  json::Array out;
  for (const doc::Article& a : slot->document->articles) out.push_back(doc::article_to_value(a));
  return json::Value(std::move(out));
}

CommandResult cmd_article_new(Engine& engine, const engine::DeclaredView& view) {
  // The ids are settled before the edit starts, so the callback works on a fixed list and needs
  // only the document. A missing name stays empty here and makes `apply_article_new` choose one.
  auto ids = ids_or_selection(engine, view);
  auto name = string_param(view, "name");
  if (name && !engine::check_found_name("name", *name)) return fail(engine::CommandError::message("bad name"));
  return edit_active_document(engine, [&](doc::Document& d) -> CommandResult {
    auto made = apply_article_new(d, name, ids);
    if (!made) return fail(made.error());
    return json::Value::object({{"name", *made}});
  });
}

CommandResult cmd_article_add(Engine& engine, const engine::DeclaredView& view) {
  auto ids = ids_or_selection(engine, view);
  std::string name = string_param(view, "name").value_or("");
  return edit_returning_null(engine, [&](doc::Document& d) { return apply_article_add(d, name, ids); });
}

CommandResult cmd_article_remove(Engine& engine, const engine::DeclaredView& view) {
  auto ids = ids_or_selection(engine, view);
  std::string name = string_param(view, "name").value_or("");
  return edit_returning_null(engine, [&](doc::Document& d) { return apply_article_remove(d, name, ids); });
}

CommandResult cmd_article_options(Engine& engine, const engine::DeclaredView& view) {
  std::string name = string_param(view, "name").value_or("");
  auto to = string_param(view, "to");
  // Checked before the edit begins, so a bad new name is refused while the export flag and the
  // order are still untouched.
  if (to && !engine::check_found_name("to", *to)) return fail(engine::CommandError::message("bad name"));
  auto export_ = bool_param(view, "export");
  std::optional<std::vector<std::uint64_t>> order;
  // An absent order leaves the optional empty, which the edit takes as "keep the order".
  if (const json::Array* v = array_param(view, "order")) order = engine::collect_json_uint_set(*v);
  return edit_returning_null(engine,
                             [&](doc::Document& d) { return apply_article_options(d, name, to, export_, order); });
}

CommandResult cmd_article_delete(Engine& engine, const engine::DeclaredView& view) {
  std::string name = string_param(view, "name").value_or("");
  return edit_returning_null(engine, [&](doc::Document& d) { return apply_article_delete(d, name); });
}

}  // namespace

Result<std::string, CommandError> apply_article_new(doc::Document& d, const std::optional<std::string>& name,
                                                    const std::vector<std::uint64_t>& ids) {
  std::string chosen;
  if (name) {
    if (find_article(d, *name))
      return fail(engine::invalid_params_error_owned("article.new", fmt::format("an article named `{}` exists", *name)));
    chosen = *name;
  } else {
    // N articles can occupy at most N of N + 1 different candidates, so the loop reaches a free
    // name. With two articles it tries up to three names and stops at the first one not in use.
    for (std::size_t n = 1; n <= d.articles.size() + 1; ++n) {
      chosen = engine::numbered_new_name(d, "Article", n);
      if (!find_article(d, chosen)) break;
    }
  }
  doc::Article article;
  article.name = chosen;
  for (std::uint64_t id : existing(d, ids)) article.items.push_back(ItemId(id));
  article.export_ = true;
  d.articles.push_back(std::move(article));
  // Returned from the local variable because the article, with its own copy of the name, has
  // already been moved into the list. The caller needs the name when it was chosen here.
  return chosen;
}

Result<void, CommandError> apply_article_add(doc::Document& d, const std::string& name,
                                             const std::vector<std::uint64_t>& ids) {
  const std::vector<std::uint64_t> kept = existing(d, ids);
  doc::Article* a = find_article(d, name);
  if (!a) return fail(no_article("article.add", name));
  // Searches the list as it grows, so an id repeated in the request is added once: items 5 with
  // ids 7, 5, 7 become 5, 7. Objects already in the article keep their place.
  for (std::uint64_t id : kept)
    if (std::ranges::find(a->items, ItemId(id)) == a->items.end()) a->items.push_back(ItemId(id));
  return {};
}

Result<void, CommandError> apply_article_remove(doc::Document& d, const std::string& name,
                                                const std::vector<std::uint64_t>& ids) {
  doc::Article* a = find_article(d, name);
  if (!a) return fail(no_article("article.remove", name));
  // The ids are not checked against the document, so an entry whose object no longer exists can
  // still be taken out. Ids that the article does not hold are ignored, and removing nothing is a
  // success.
  std::erase_if(a->items, [&](ItemId id) { return std::ranges::find(ids, id.value) != ids.end(); });
  return {};
}

Result<void, CommandError> apply_article_options(doc::Document& d, const std::string& name,
                                                 const std::optional<std::string>& to, std::optional<bool> export_,
                                                 const std::optional<std::vector<std::uint64_t>>& order) {
  doc::Article* a = find_article(d, name);
  if (!a) return fail(no_article("article.options", name));
  if (export_) a->export_ = *export_;
  // Listed items come first, in the order given, then the unlisted ones in their old order. Items
  // 1, 2, 3 with order 3, 9, 1 become 3, 1, 2: the 9 is not in the article and is dropped, and 2
  // is kept at the end. An empty order changes nothing, so reordering cannot add or lose an
  // object.
  if (order) {
    std::vector<ItemId> items;
    for (std::uint64_t id : *order)
      if (std::ranges::find(a->items, ItemId(id)) != a->items.end()) items.push_back(ItemId(id));
    // Must read `a->items` before the assignment below replaces it, or the unlisted items would be
    // lost.
    for (ItemId id : ids_not_in_list(a->items, *order)) items.push_back(id);
    a->items = std::move(items);
  }
  if (to) a->name = *to;
  return {};
}

Result<void, CommandError> apply_article_delete(doc::Document& d, const std::string& name) {
  // The number of erased articles doubles as the lookup: zero means that the name was not found.
  if (std::erase_if(d.articles, [&](const doc::Article& a) { return a.name == name; }) == 0)
    return fail(no_article("article.delete", name));
  return {};
}

namespace {

using T = engine::DeclaredType;
// The objects of an article: `ids`, else the selection.
constexpr engine::ParamDecl kArticleIds{.name = "ids", .type = T::kArray, .minimum = 0, .element = T::kInteger,
                                        .own_check = true, .hint = "default: the selection",
                                        .ids_of = engine::IdsOf::kObjects};
// A missing name reads as the empty text, which no article has, so the
// refusal names the article that was not found. An article is found by
// its name, no longer than a list row shows; a new article's name and a
// new name are not empty either.
constexpr engine::ParamDecl kArticleName{.name = "name", .type = T::kString, .length = engine::kNameLength};
const engine::ParamDecl kArticleNewMembers[] = {
    {.name = "name", .type = T::kString, .length = engine::kFoundNameLength}, kArticleIds};
const engine::ParamList kArticleNew{kArticleNewMembers};
// Shared by "article.add" and "article.remove", so a change here alters the parameters of both.
const engine::ParamDecl kArticleItemsMembers[] = {kArticleName, kArticleIds};
const engine::ParamList kArticleItems{kArticleItemsMembers};
const engine::ParamDecl kArticleOptionsMembers[] = {
    kArticleName,
    {.name = "to", .type = T::kString, .length = engine::kFoundNameLength, .hint = "new name"},
    {.name = "export", .type = T::kBool},
    {.name = "order", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true,
     .hint = "ids, parted by commas; reorder"},
};
const engine::ParamList kArticleOptions{kArticleOptionsMembers};
const engine::ParamDecl kArticleNameMembers[] = {kArticleName};
const engine::ParamList kArticleNameOnly{kArticleNameMembers};

}  // namespace

// The rows keep pointers to the parameter lists above, which is why those lists are
// namespace-scope constants and not locals. "article.new" is the one row with a menu path. The two
// flags are false for the listing, which leaves the document alone, and true for the five rows
// that edit it.
std::vector<engine::CommandDescriptor> article_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "article.list", "Articles", {}, "{} \u2192 [{name, items, export}]", require_document,
       cmd_article_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "article.new", "New Article", kArticlesMenu, "{name?, ids? (default: the selection)} \u2192 {name}",
       require_document, cmd_article_new, true, true, {}, &kArticleNew},
      {std::nullopt, "article.add", "Add Selection to Article", {},
       "{name, ids? (default: the selection)} \u2014 appended in order", require_document, cmd_article_add, true, true,
       "name", &kArticleItems},
      {std::nullopt, "article.remove", "Remove from Article", {}, "{name, ids}", require_document, cmd_article_remove,
       true, true, "name ids", &kArticleItems},
      {std::nullopt, "article.options", "Article Options", {},
       "{name, to?: new name, export?: bool, order?: [ids] (reorder)}", require_document, cmd_article_options, true,
       true, "name", &kArticleOptions},
      {std::nullopt, "article.delete", "Delete Article", {}, "{name}", require_document, cmd_article_delete, true,
       true, "name", &kArticleNameOnly},
  };
}

}  // namespace qw::commands
