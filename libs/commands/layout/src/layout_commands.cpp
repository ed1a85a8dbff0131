/*
 * Turns calls from the engine into changes to pages, parent spreads, page sizes and numbering
 * sections. A `cmd_` handler reads plain values out of the call's DeclaredView and checks those
 * that depend on the open document. It then calls an `apply_` function, which clones the active
 * document, edits the clone through `doc::` calls and passes it to commit_document. A refusal
 * returned before that commit drops the clone, so the open document stays as it was. The small
 * parameter readers at the top serve the layer handlers too, and layout_commands ties command ids,
 * help texts, handlers and parameter declarations together in one table.
 */
#include "qw/commands/layout/layout_commands.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "layout_params.hpp"
#include "qw/base/ascii.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/record_params.hpp"

namespace qw::commands {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// What an empty result means is left to the caller: cmd_section refuses the call, cmd_layer_set
// goes on with id 0, and cmd_pages_insert keeps its count of 1.
std::optional<std::uint64_t> uint_param(const engine::DeclaredView& view, std::string_view key) {
  return engine::uint_member(view, key);
}

// The member is read as a view, and the copy made here lets the result outlive the text it came
// from. An empty optional passes through transform unchanged, so a key that gave no text stays
// distinct from one that gave an empty string.
std::optional<std::string> string_param(const engine::DeclaredView& view, std::string_view key) {
  return engine::text_member(view, key).transform([](std::string_view text) { return std::string(text); });
}

std::optional<double> number_param(const engine::DeclaredView& view, std::string_view key) {
  return engine::number_member(view, key);
}

// Nothing is copied: the pointer leads into the call's own JSON and is good only as long as that
// data lives. Null means there is no array to read, so callers have to test it before use.
const json::Array* array_param(const engine::DeclaredView& view, std::string_view key) {
  const json::Value* v = engine::typed_member(view, key, engine::ParamType::Array);
  return v ? v->as_array() : nullptr;
}

// No list and an empty list both come back as an empty vector, so callers can't tell them apart.
// cmd_page_size refuses the empty vector, cmd_layer_merge then depends on `into`, and
// cmd_pages_delete and cmd_pages_apply_parent hand it on to the model.
std::vector<std::uint64_t> uint_list_param(const engine::DeclaredView& view, std::string_view key) {
  const json::Array* list = array_param(view, key);
  return list ? engine::collect_json_uints_checked(*list, key) : std::vector<std::uint64_t>{};
}

// The three states matter. apply_layer_set writes a flag only when a value is present, so a call
// without `locked` keeps the lock as it is. cmd_layer_others compares with true instead, which
// makes false and not given the same.
std::optional<bool> bool_param(const engine::DeclaredView& view, std::string_view key) {
  return engine::bool_member(view, key);
}

// Sorts the `parent` key into four outcomes so that callers can treat "not given" and "none"
// differently. Null is tested first, because a null has no text and would otherwise be taken for a
// key that was not given. Names are compared exactly, case included, and the first match in
// document order wins. For a parent with prefix "A" and name "Parent", both "A" and "A-Parent"
// give its spread id, while "a" gives Unknown.
ParentRef resolve_parent_param(const doc::Document& document, const engine::DeclaredView& view) {
  if (view.given_as_null("parent")) return {ParentRef::Kind::NoParent, 0};
  const std::optional<std::string_view> text = view.text("parent");
  if (!text) return {ParentRef::Kind::NotGiven, 0};
  if (*text == "[None]") return {ParentRef::Kind::NoParent, 0};
  for (const doc::SpreadHandle& spread : document.parents) {
    // The parent details are optional on a spread, so one without them is passed over before the
    // dereference below; it has no prefix that a call could name.
    if (!spread->parent) continue;
    const doc::ParentInfo& info = *spread->parent;
    if (*text == info.prefix || *text == info.prefix + "-" + info.name)
      return {ParentRef::Kind::Parent, spread->id};
  }
  return {ParentRef::Kind::Unknown, 0};
}

namespace {

// "no parent `B`": a name that names no parent page is refused, not read as
// [None] (which took the parent off the pages).
CommandError unknown_parent(std::string_view command, const engine::DeclaredView& view) {
  // Callers come here only after resolve_parent_param answered Unknown, which needs a text that
  // matched nothing, so the message quotes the name as the caller gave it. The empty fallback just
  // satisfies the optional.
  return engine::invalid_params_error_owned(
      command, fmt::format("no parent `{}` (a prefix such as \"A\", a full name such as \"A-Parent\", or \"[None]\")",
                           view.text("parent").value_or("")));
}

// Declared ahead because cmd_pages_delete and cmd_section stand before the functions they call.
// The signatures here and at the definitions have to change together, or the handlers would bind
// to an overload that has no body.
CommandResult apply_layout_pages_delete(Engine& engine, const std::vector<std::uint64_t>& pages);
CommandResult apply_layout_section(Engine& engine, std::uint64_t start, const engine::DeclaredView& params);

// ---- pages ----

// `count` pages after page `after`, taking the geometry of the page before
// them and the parent given; the pages inserted and the document's total.
CommandResult apply_layout_pages_insert(Engine& engine, std::uint64_t after, std::uint64_t count,
                                        std::optional<std::uint64_t> parent) {
  // The handler has already looked the slot up, but this function takes only the engine and
  // fetches it again, so it depends on nothing but its arguments and the document open now.
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  // insert_pages works on the clone and can still refuse. In that case the function returns before
  // the commit, and whatever was done to the clone is thrown away with it.
  auto ids = doc::insert_pages(edited, after, count, parent);
  if (!ids) return fail(from_doc(ids.error()));
  // The answer is built before the commit because `edited` is moved from there and must not be
  // read afterwards. `total` is therefore the count with the new pages in it: 3 pages put into a
  // document of 8 answer {"pages": 3, "total": 11}.
  json::Value result = json::Value::object({{"pages", ids->size()}, {"total", doc::total_pages(edited)}});
  engine::commit_document(engine, **slot, std::move(edited));
  return result;
}

CommandResult cmd_pages_insert(Engine& engine, const engine::DeclaredView& view) {
  // A count that is no whole number, none at all or more than one call
  // inserts is refused by name: 0 inserted a page, and 2147483648 quietly
  // inserted 9999.
  std::uint64_t count = 1;
  if (const std::optional<std::uint64_t> n = uint_param(view, "count"))
    if (engine::check_number_in_range("count", *view.value("count"), 1, static_cast<double>(kMaxInsertPages)))
      count = *n;
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& current = *(*slot)->document;
  const std::size_t total = doc::total_pages(current);
  // `after` is an index from 0, so the default for a document of 8 pages is 7, the last page. The
  // test for an empty document keeps the unsigned `total - 1` from wrapping round to a huge index.
  const std::uint64_t after = view.integer<std::uint64_t>("after").value_or(total > 0 ? total - 1 : 0);
  // The kinds part ways here: a parent that was named is used, a key not given takes the
  // document's first parent if there is one, and null or "[None]" leaves the optional empty, so
  // the pages get no parent. Folding NoParent and NotGiven together would put a parent on pages
  // for which the caller asked for none.
  std::optional<std::uint64_t> parent;
  const ParentRef ref = resolve_parent_param(current, view);
  if (ref.kind == ParentRef::Kind::Unknown) return fail(unknown_parent("layout.pages.insert", view));
  if (ref.kind == ParentRef::Kind::Parent) {
    parent = ref.id;
  } else if (ref.kind == ParentRef::Kind::NotGiven && !current.parents.empty()) {
    parent = current.parents.front()->id;
  }
  // Pages inserted inside a spread that keeps its pages together stay in
  // it; refuse before anything is copied when that spread would overflow.
  const std::size_t at = after >= total ? total : static_cast<std::size_t>(after) + 1;
  // `at` is the index the first new page would take, held to the end of the document. A position
  // above 0 means that index falls inside a spread. With spreads of pages {0}, {1, 2} and {3, 4},
  // inserting after page 1 gives `at` 2, the second place of its spread, so the limit is checked.
  // Inserting after page 2 gives `at` 3, the start of the next spread, and no check is needed.
  if (auto pos = doc::page_position(current, at); pos && pos->second > 0) {
    const doc::Spread& spread = *current.spreads[pos->first];
    // Only a spread that does not shuffle has to hold all its pages plus the new ones. With 8
    // pages in it, 2 more make 10 and pass, and 3 more make 11 and are refused. Spreads that may
    // shuffle can pass pages on to others, so they are left out of this test.
    if (!spread.allow_shuffle && spread.pages.size() + count > kMaxSpreadPages)
      return fail(CommandError::message("a spread holds at most 10 pages"));
  }

  return apply_layout_pages_insert(engine, after, count, parent);
}

// Page indexes count from 0 here. The whole list is checked before the deletion starts, so one bad
// index refuses the call and no page is lost.
CommandResult cmd_pages_delete(Engine& engine, const engine::DeclaredView& params) {
  const std::vector<std::uint64_t> pages = uint_list_param(params, "pages");
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const std::size_t total = doc::total_pages(*(*slot)->document);
  // The last valid index is one below the total: a document of 4 pages accepts 0 to 3 and refuses
  // 4. An empty list has nothing to check and goes on to apply_layout_pages_delete.
  for (std::uint64_t page : pages)
    if (page >= total)
      return fail(engine::invalid_params_error_owned(
          "layout.pages.delete", fmt::format("no page at index {} (the document has {} pages)", page, total)));
  return apply_layout_pages_delete(engine, pages);
}

// The pages deleted with what lies on them; the selection keeps what still
// exists.
CommandResult apply_layout_pages_delete(Engine& engine, const std::vector<std::uint64_t>& pages) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  // The deletion comes before the selection is filtered, because the tests below ask the edited
  // copy what is left. Asking the current document instead would find all the deleted objects
  // still there.
  if (auto done = doc::delete_pages(edited, pages); !done) return fail(from_doc(done.error()));

  // The selection keeps what still exists, in its order.
  engine::SelectionState selection = (*slot)->selection;
  // Erasing in place keeps the order of the ids that stay. With objects 12, 15 and 9 selected and
  // 15 on a deleted page, the selection becomes 12, 9.
  std::erase_if(selection.items, [&](std::uint64_t id) { return !doc::item_by_id(edited, ItemId(id)); });
  // The key object is stored apart from the item list, so it needs its own test; filtering the
  // items does not clear it. The same goes for the anchors, the text range, the table cells and
  // the page below.
  if (selection.key && !doc::item_by_id(edited, ItemId(*selection.key))) selection.key.reset();
  std::erase_if(selection.anchors, [&](const engine::AnchorRef& a) { return !doc::item_by_id(edited, ItemId(a.item)); });
  // Text and cell selections point at a story, not at a page object, so they are looked up by
  // story. A story that outlives the deletion keeps its selection.
  if (selection.text && !doc::story_by_id(edited, selection.text->story)) selection.text.reset();
  if (selection.cells && !doc::story_by_id(edited, selection.cells->story)) selection.cells.reset();
  // The selected page is an index from 0, compared with the new total. If 4 of 8 pages are
  // deleted, a selected index of 5 is past the end and is cleared, while an index of 2 is still in
  // range and stays.
  if (selection.page && *selection.page >= doc::total_pages(edited)) selection.page.reset();
  // The filtered selection goes in with the document in the same commit, so the slot does not hold
  // the shorter document together with ids that no longer exist in it.
  engine::commit_document(engine, **slot, std::move(edited), std::move(selection));
  return json::Value();
}


// The page at `from` moved to index `to`, the spreads rebuilt.
CommandResult apply_layout_pages_move(Engine& engine, std::uint64_t from, std::uint64_t to) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  // Both positions go to the model unchecked; its refusal is put into the command's error form by
  // from_doc, and the clone is dropped.
  if (auto done = doc::move_page(edited, from, to); !done) return fail(from_doc(done.error()));
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value();
}

// Both positions count from 0, so 0 is a real page and the tests ask whether a value is there, not
// whether it is above 0. `from` is tested first, so a call without either key is told about
// `from`.
CommandResult cmd_pages_move(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "layout.pages.move";
  const auto from = view.integer<std::uint64_t>("from");
  if (!from) return fail(engine::invalid_params_error(kId, "missing from"));
  const auto to = view.integer<std::uint64_t>("to");
  if (!to) return fail(engine::invalid_params_error(kId, "missing to"));
  return apply_layout_pages_move(engine, *from, *to);
}

// The pages take the parent, or none; nothing is repaginated.
CommandResult apply_layout_pages_apply_parent(Engine& engine, const std::vector<std::uint64_t>& pages,
                                              std::optional<std::uint64_t> parent) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  // An empty `parent` is a request of its own here: it takes the parent off the listed pages. It
  // does not mean "leave as it is".
  if (auto done = doc::apply_parent_to_pages(edited, pages, parent); !done) return fail(from_doc(done.error()));
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value();
}

// The name is resolved against the open document before anything is cloned, so an unknown parent
// costs no copy and changes no page.
CommandResult cmd_pages_apply_parent(Engine& engine, const engine::DeclaredView& view) {
  const std::vector<std::uint64_t> pages = uint_list_param(view, "pages");
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const ParentRef ref = resolve_parent_param(*(*slot)->document, view);
  if (ref.kind == ParentRef::Kind::Unknown) return fail(unknown_parent("layout.pages.applyParent", view));
  // Any kind but Parent leaves this empty, which removes the parent from the pages. This differs
  // from cmd_pages_insert, where a key not given means the first parent. The declaration marks
  // `parent` as required, so that removal has to be asked for with null or "[None]".
  std::optional<std::uint64_t> parent;
  if (ref.kind == ParentRef::Kind::Parent) parent = ref.id;
  return apply_layout_pages_apply_parent(engine, pages, parent);
}

// A parent spread of one page under the prefix given or the next free one,
// with the first page's margins and columns; its id and prefix.
CommandResult apply_layout_parents_new(Engine& engine, const engine::DeclaredView& params, std::string name) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  std::string prefix;
  if (const std::optional<std::string_view> given = params.text("prefix")) {
    // Pages name their parent by its prefix.
    if (!engine::check_found_name("prefix", *given)) return fail(CommandError::message("bad prefix"));
    // The text is copied into `prefix` because the comparison below, the new spread and the answer
    // all use it. The comparison is exact, so "A" and "a" count as two prefixes, in line with how
    // resolve_parent_param looks them up.
    prefix = *given;
    // A second parent under one prefix could never be applied by it.
    for (const doc::SpreadHandle& parent : edited.parents)
      if (parent->parent && parent->parent->prefix == prefix)
        return fail(engine::invalid_params_error_owned("layout.parents.new",
                                                       fmt::format("a parent with prefix `{}` exists", prefix)));
  } else {
    // A generated prefix is taken as it comes only when it is a single capital letter. Anything
    // else is replaced by "P" and the number of parents plus one, so with 26 parents in the
    // document the new one would be P27. The length is tested first, which keeps the letter test
    // to one-character strings.
    prefix = doc::next_parent_prefix(edited);
    if (prefix.size() != 1 || prefix[0] < 'A' || prefix[0] > 'Z')
      prefix = fmt::format("P{}", edited.parents.size() + 1);
  }
  // These values hold only for a document without a first page; otherwise all three are
  // overwritten from that page just below.
  doc::Margins margins{36, 36, 36, 36};
  std::uint32_t columns = 1;
  double gutter = 12;
  // `first` points into `edited`, so the values are copied out here, before add_parent_spread
  // changes the same document. Keeping the pointer past that call would rely on the page not
  // moving in memory.
  if (const doc::Page* first = doc::page_at(edited, 0)) {
    margins = first->margins;
    columns = first->columns.count;
    gutter = first->columns.gutter;
  }
  // `name` is moved because this is its last use, but `prefix` is passed as it is, since the
  // answer below still reports it. The caller needs that when the prefix was generated.
  const std::uint64_t id = doc::add_parent_spread(edited, prefix, std::move(name), columns, gutter, margins);
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value::object({{"id", id}, {"prefix", prefix}});
}

// The default name makes the full name of a parent with prefix "A" read "A-Parent", the form
// resolve_parent_param accepts and unknown_parent gives as its example. The default goes through
// the same name check as a name that was given.
CommandResult cmd_parents_new(Engine& engine, const engine::DeclaredView& params) {
  std::string name(params.text("name").value_or("Parent"));
  if (!engine::check_found_name("name", name)) return fail(CommandError::message("bad name"));
  return apply_layout_parents_new(engine, params, std::move(name));
}

// Moves page number `page` (from 1) into spread `spread`. {"spreads"}.
CommandResult apply_layout_pages_to_spread(Engine& engine, std::uint64_t page, std::uint64_t spread) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // Page 0 names no page: refused in the model's words, with the number given.
  if (page == 0) return fail(from_doc(doc::DocError::no_such_page(0)));
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  // The command counts pages from 1 and the model from 0, so page 1 becomes index 0. The refusal
  // of page 0 above has to stay ahead of this subtraction, because the unsigned value would wrap
  // to the largest index.
  if (auto done = doc::move_page_to_spread(edited, page - 1, spread); !done) return fail(from_doc(done.error()));
  // Counted after the move and before `edited` is given away, so the caller learns how many
  // spreads the document has now.
  json::Value result = json::Value::object({{"spreads", edited.spreads.size()}});
  engine::commit_document(engine, **slot, std::move(edited));
  return result;
}

// The two keys count differently: `page` from 1 and `spread` from 0. Spread 0 is therefore a valid
// target, and only an absent value is refused here. {"page": 3, "spread": 0} moves the page at
// index 2 into the first spread.
CommandResult cmd_pages_to_spread(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "layout.pages.toSpread";
  const auto page = uint_param(view, "page");
  if (!page) return fail(engine::invalid_params_error(kId, "missing page"));
  const auto spread = view.integer<std::uint64_t>("spread");
  if (!spread) return fail(engine::invalid_params_error(kId, "missing spread"));
  return apply_layout_pages_to_spread(engine, *page, *spread);
}

// Lets spread `index` take part in page shuffling or not; allowing it
// repaginates the spreads at once.
CommandResult apply_layout_spread_shuffle(Engine& engine, std::uint64_t index, bool allow) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // The range test must come before the lookup of spreads[index] that follows; that index is not
  // checked by the vector. A document with 3 spreads accepts 0, 1 and 2.
  if (index >= (*slot)->document->spreads.size())
    return fail(engine::invalid_params_error("layout.spreadShuffle", "no such spread"));
  // As it is already: nothing changes, and the spreads keep their ids.
  if ((*slot)->document->spreads[index]->allow_shuffle == allow) return json::Value();
  // From here on there is a real change to make, so the cost of the clone and an extra commit is
  // not paid for a call that would alter nothing.
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  // mut() gives a spread that may be written to, which keeps the change within the clone and
  // leaves the spread of the open document alone.
  edited.spreads[index].mut().allow_shuffle = allow;
  // The flag is set first so that repagination already sees the spread as one that may shuffle.
  // Turning shuffling off needs no such pass: the pages stay where they are and are kept together
  // from then on.
  if (allow) doc::repaginate_spreads(edited);
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value();
}

// Without keys this allows the first spread to shuffle. The defaults 0 and true are stated again
// as fallbacks in kShuffleMembers, so the two places have to change together.
CommandResult cmd_spread_shuffle(Engine& engine, const engine::DeclaredView& view) {
  return apply_layout_spread_shuffle(engine, view.integer<std::uint64_t>("spread").value_or(0),
                                     view.flag("allow").value_or(true));
}

// ---- page size ----

std::optional<doc::DocumentPreset> find_page_preset(std::string_view name) {
  // Both sides are put in lower case, so "a4" finds a preset named "A4". Only ASCII letters are
  // folded; other characters have to match exactly. The wanted name is folded once, outside the
  // loop.
  const auto fold = [](std::string_view s) { return lower_ascii(s); };
  const std::string wanted = fold(name);
  for (const doc::DocumentPreset& preset : doc::page_presets)
    if (fold(preset.name) == wanted) return preset;
  // No match is left to the caller to word: cmd_page_size refuses the call and quotes the name as
  // it was typed.
  return std::nullopt;
}

// The pages numbered (from 1) resized about the anchor (0 to 8, left to
// right and top to bottom), their objects carried along.
CommandResult apply_layout_page_size(Engine& engine, const std::vector<std::uint64_t>& pages,
                                     std::optional<double> width, std::optional<double> height, unsigned anchor) {
  // The page numbers are taken as checked: cmd_page_size has already held them to 1 up to the page
  // count. The resize is done on the clone first, and the rule then compares the open document
  // with the result, so a breach is found before the commit.
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  resize_pages(edited, pages, width, height, anchor);
  // Pages made smaller than their margins are refused by the rule.
  if (std::optional<std::string> breach = doc::new_page_rule_breach(*(*slot)->document, edited))
    return fail(engine::invalid_params_error_owned("layout.pageSize", std::move(*breach)));
  engine::commit_document(engine, **slot, std::move(edited));
  // The answer is the length of the list that was given, not a count of distinct pages: [2, 3]
  // answers 2, and so does [2, 2].
  return json::Value::object({{"pages", pages.size()}});
}

// Checks everything that needs the open document or the preset list, so apply_layout_page_size is
// left with numbers it can use directly. A side that is not given stays empty and is passed on
// that way, not filled in from the page.
CommandResult cmd_page_size(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "layout.pageSize";
  const std::vector<std::uint64_t> pages = uint_list_param(view, "pages");
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& current = *(*slot)->document;
  const std::size_t total = doc::total_pages(current);
  // Page numbers count from 1 here, so a document of 4 pages takes 1 to 4 and refuses both 0 and
  // 5. The empty list is tested separately because any_of finds nothing wrong with it.
  if (pages.empty() || std::ranges::any_of(pages, [&](std::uint64_t n) { return n == 0 || n > total; }))
    return fail(engine::invalid_params_error(kId, "give `pages` (1-based)"));

  std::optional<double> width = number_param(view, "width"), height = number_param(view, "height");
  // Read after `width` and `height` on purpose: a preset replaces both sides, so a call with a
  // preset and a width gets the preset's width. Swapping the order would let the sizes given
  // override it.
  if (const std::optional<std::string_view> name = view.text("preset")) {
    auto preset = find_page_preset(*name);
    if (!preset) return fail(engine::invalid_params_error_owned(kId, fmt::format("no preset `{}`", *name)));
    width = preset->width;
    height = preset->height;
  }
  // Anchor 0 is the top-left reference point, so a call that does not name one resizes with that
  // corner staying put.
  return apply_layout_page_size(engine, pages, width, height, view.integer<unsigned>("anchor").value_or(0));
}

// ---- sections ----

// What a style given as null is read as: no style, which the decoder refuses.
const json::Value kNullStyle;

// Takes a page number counted from 1 and passes on an index counted from 0: page 5 starts a
// section at index 4. The test for 0 comes before the subtraction, which would otherwise wrap
// round.
CommandResult cmd_section(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "layout.section";
  const std::optional<std::uint64_t> page = uint_param(view, "page");
  if (!page) return fail(engine::invalid_params_error(kId, "missing page"));
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& current = *(*slot)->document;
  if (*page == 0 || *page > doc::total_pages(current))
    return fail(engine::invalid_params_error_owned(kId, fmt::format("no page {}", *page)));
  return apply_layout_section(engine, *page - 1, view);
}

// The section starting at page index `start` made or changed from
// `params`, or removed; the display numbers of all pages after it.
CommandResult apply_layout_section(Engine& engine, std::uint64_t start, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "layout.section";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  // `current` refers to the document in the slot, so it is read only up to the commit. The edits
  // go to a separate clone that is made after all parameters have been accepted.
  const doc::Document& current = *(*slot)->document;

  // The new section starts from the one already there, else from the
  // defaults; the first page always keeps a section.
  doc::Section section;
  auto same_start = [&](const doc::Section& s) { return s.start == start; };
  // Starting from a copy of the existing section is what makes the command a partial update: a
  // call that gives only `marker` keeps the number, style and prefix already set. Without a
  // section at this page the defaults of doc::Section are used.
  if (auto it = std::ranges::find_if(current.sections, same_start); it != current.sections.end()) section = *it;
  section.start = start;
  // Removal ends the command here, so other keys in the same call have no effect. For the first
  // page the condition fails and the call goes on as an ordinary change, since index 0 keeps its
  // section.
  if (params.flag("remove") == true && start != 0) {
    doc::Document edited = engine::clone_document_snapshot(current);
    std::erase_if(edited.sections, same_start);
    // The section list has changed, so the spreads are rebuilt before the commit, as they are
    // after an added or changed section below.
    doc::repaginate_spreads(edited);
    engine::commit_document(engine, **slot, std::move(edited));
    return json::Value();
  }
  // null goes back to numbering on from the section before.
  if (params.given_as_null("startNumber")) {
    // `startNumber` has three readings: null clears the number, an integer sets it, and a key not
    // given leaves what the copied section had. Testing for null first keeps it from being
    // mistaken for a key that was not given.
    section.start_number.reset();
  } else if (const std::optional<std::uint32_t> n = params.integer<std::uint32_t>("startNumber")) {
    section.start_number = *n;
  }
  // A style of null names none and is refused, as the decoder words it.
  if (const json::Value* v = params.given_as_null("style") ? &kNullStyle : params.value("style")) {
    // The value is decoded here because the declaration gives `style` no fixed type. A failure
    // returns while `section` is still a local copy, so settings read before it are lost along
    // with it and the document does not change.
    auto style = doc::read_enum<doc::NumberStyle>(*v);
    if (!style) return fail(engine::invalid_params_error_owned(kId, style.error().message));
    section.style = *style;
  }
  if (const std::optional<std::string_view> prefix = params.text("prefix")) section.prefix = *prefix;
  if (const std::optional<bool> b = params.flag("includePrefix")) section.include_prefix = *b;
  if (const std::optional<std::string_view> marker = params.text("marker")) section.marker = *marker;

  doc::Document edited = engine::clone_document_snapshot(current);
  // The old section at this start is taken out before the new one goes in, so there is at most one
  // per start. The sort then restores page order: with sections at 0 and 8, adding one at 4 gives
  // 0, 8, 4 and, once sorted, 0, 4, 8.
  std::erase_if(edited.sections, same_start);
  edited.sections.push_back(std::move(section));
  std::ranges::stable_sort(edited.sections, {}, &doc::Section::start);
  doc::repaginate_spreads(edited);
  json::Array names;
  // The names are made from the edited copy, after the sections and spreads are final, and they
  // cover the whole document from the first page, not just the pages of this section.
  for (std::size_t i = 0, n = doc::total_pages(edited); i < n; ++i)
    names.emplace_back(doc::format_page_number(edited, i));
  engine::commit_document(engine, **slot, std::move(edited));
  return json::Value::object({{"names", json::Value(std::move(names))}});
}

constexpr std::string_view kFileMenu[] = {"File"};

}  // namespace

namespace {

using T = engine::DeclaredType;
// Several message texts below spell this limit out as 216 in or 15552 pt (216 x 72), so a change
// of the constant has to be carried into those texts by hand.
constexpr double kSide = engine::kMaxPageSide;
constexpr std::string_view kBindings[] = {"leftToRight", "rightToLeft"};
constexpr std::string_view kIntents[] = {"print", "web", "mobile"};
// These are the names the declaration offers for `style`. apply_layout_section decodes the value
// with doc::read_enum, so a name added here also has to be one that the decoder knows.
constexpr std::string_view kNumberStyles[] = {"arabic",       "upperRoman",        "lowerRoman",
                                              "upperLetters", "lowerLetters",      "arabicLeadingZero",
                                              "arabicThreeDigits", "arabicFourDigits", "symbols"};

}  // namespace

// A bleed or a slug: one side for all four, or [top, bottom, inside,
// outside].
constexpr engine::DeclaredType kSideOrSides[] = {T::kNumber, T::kArray};
// A call without keys asks for the setup and changes nothing: no default
// is filled in.
const engine::ParamDecl kDocumentSetupMembers[] = {
    // The handler refuses a page side out of range in its own words; a page
    // count past its range or a bleed below it is brought into it, and a
    // page count or a first page number of 0 is 1.
    {.name = "width", .type = T::kNumber, .minimum = 0.01, .maximum = kSide, .unit = "pt",
     .own_words = "page size out of range (0 < size \u2264 216 in)",
     .above_words = "page size out of range (0 < size \u2264 216 in)"},
    {.name = "height", .type = T::kNumber, .minimum = 0.01, .maximum = kSide, .unit = "pt",
     .own_words = "page size out of range (0 < size \u2264 216 in)",
     .above_words = "page size out of range (0 < size \u2264 216 in)"},
    {.name = "pages", .type = T::kInteger, .minimum = 1, .maximum = static_cast<double>(kMaxInsertPages),
     .clamp = engine::Clamp::kAbove, .special = 0, .special_words = "one page", .hint = "how many",
     .fault_words = "`pages` must be a non-negative integer"},
    {.name = "startPage", .type = T::kInteger, .minimum = 1, .maximum = engine::kMaxPageNumber, .special = 0,
     .special_words = "the first page numbered 1", .hint = "a page number",
     .fault_words = "`startPage` must be a non-negative integer", .above_words = "`startPage` must be at most 999999, not {}"},
    {.name = "facingPages", .type = T::kBool},
    {.name = "binding", .type = T::kString, .values = kBindings, .own_words = "`binding` must be \"leftToRight\" or \"rightToLeft\", not \"{}\""},
    {.name = "intent", .type = T::kAny, .values = kIntents},
    {.name = "bleed", .type = T::kAny, .minimum = 0, .maximum = kSide, .unit = "pt", .element = T::kNumber,
     .clamp = engine::Clamp::kBelow,
     .forms = kSideOrSides, .fault_words = "`bleed` must be a number or an array of four numbers [top, bottom, inside, outside]",
     .above_words = "`bleed` must be from 0 to 15552 pt, not {}", .items = {4, 4}},
    {.name = "slug", .type = T::kAny, .minimum = 0, .maximum = kSide, .unit = "pt", .element = T::kNumber,
     .clamp = engine::Clamp::kBelow,
     .forms = kSideOrSides, .fault_words = "`slug` must be a number or an array of four numbers [top, bottom, inside, outside]",
     .above_words = "`slug` must be from 0 to 15552 pt, not {}", .items = {4, 4}},
    {.name = "adjustLayout", .type = T::kBool},
};
const engine::ParamList kDocumentSetup{kDocumentSetupMembers};

namespace {

// `page` has no maximum because the last page depends on the open document; cmd_section compares
// the two. `startNumber` is nullable because null is an order to continue the numbering, which is
// different from leaving the key out.
const engine::ParamDecl kSectionMembers[] = {
    {.name = "page", .type = T::kInteger, .required = true, .minimum = 1, .own_check = true,
     .hint = "a page number; starts a section there", .form_start = engine::FormStart::kSelectionPage},
    // 0 numbers from 1; past the largest number a folio shows is refused.
    {.name = "startNumber", .type = T::kInteger, .minimum = 1, .maximum = engine::kMaxPageNumber, .nullable = true,
     .clamp = engine::Clamp::kBelow, .hint = "a number, or empty to continue",
     .fault_words = "`startNumber` must be an integer or null",
     .above_words = "`startNumber` must be at most 999999, not {}"},
    {.name = "style", .type = T::kAny, .values = kNumberStyles},
    // Drawn before the folios, and the marker where a variable shows it.
    {.name = "prefix", .type = T::kString, .length = engine::kAffixLength},
    {.name = "includePrefix", .type = T::kBool},
    {.name = "marker", .type = T::kString, .length = engine::kHeadingLength},
    {.name = "remove", .type = T::kBool},
};
const engine::ParamList kSection{kSectionMembers};

// Indexes count from 0, hence the minimum. The upper end is tested in cmd_pages_delete, where the
// page count is known.
const engine::ParamDecl kPagesDeleteMembers[] = {
    {.name = "pages", .type = T::kArray, .required = true, .minimum = 0, .element = T::kInteger},
};
const engine::ParamList kPagesDelete{kPagesDeleteMembers};

// The name is optional: without it apply_layer_new picks the next free "Layer {n}".
const engine::ParamDecl kLayerNewMembers[] = {{.name = "name", .type = T::kString, .length = engine::kFoundNameLength}};
const engine::ParamList kLayerNew{kLayerNewMembers};

// The fallback is written as JSON text, which is why the quotes are part of the string.
// cmd_parents_new fills in the same name itself, so both places have to agree. `prefix` states no
// fallback because its default depends on the parents already in the document.
const engine::ParamDecl kParentsNewMembers[] = {
    {.name = "prefix", .type = T::kString, .length = engine::kFoundNameLength},
    {.name = "name", .type = T::kString, .fallback = "\"Parent\"", .length = engine::kFoundNameLength},
};
const engine::ParamList kParentsNew{kParentsNewMembers};

// Page indexes or numbers read by collect_json_uints_checked, which
// refuses one below 0 in its words ("`pages` must hold whole numbers from
// 0, not -1").
constexpr engine::ParamDecl kPageList{.name = "pages", .type = T::kArray, .minimum = 0, .element = T::kInteger,
                                      .own_check = true};
// The minimum of 0 suits commands that count pages from 0, such as applyParent. It is shared with
// pageSize, which counts from 1, so a 0 there is left for cmd_page_size to refuse.
constexpr engine::ParamDecl kRequiredPageList{.name = "pages", .type = T::kArray, .required = true, .minimum = 0,
                                              .element = T::kInteger, .own_check = true};
// A parent by its prefix or full name, or null (or "[None]") for none.
constexpr engine::ParamDecl kParent{.name = "parent", .type = T::kString, .nullable = true, .own_check = true,
                                    .length = engine::kNameLength, .lookup = engine::Lookup::kParentPage};
// Required and nullable together mean that the key has to be sent, though its value may be null. A
// call that just forgot the parent is thus told apart from one that wants it removed.
constexpr engine::ParamDecl kRequiredParent{.name = "parent", .type = T::kString, .required = true, .nullable = true,
                                            .own_check = true, .length = engine::kNameLength,
                                            .lookup = engine::Lookup::kParentPage};
constexpr engine::ParamDecl kSpreadIndex{.name = "spread", .type = T::kInteger, .minimum = 0, .fallback = "0",
                                         .hint = "a position, counted from 0"};
// Unlike kSpreadIndex this has no fallback, so a call without a target does not drop the page into
// the first spread by default.
constexpr engine::ParamDecl kRequiredSpread{.name = "spread", .type = T::kInteger, .required = true, .minimum = 0,
                                            .hint = "counted from 0"};
// No maximum is given because an id is a name, not a position: the layer handlers look it up in
// the document's layers and answer "no such layer" when it is not there.
constexpr engine::ParamDecl kLayerId{.name = "id", .type = T::kInteger, .required = true, .minimum = 0};

// `after` states its default in the hint only, since the last page differs from document to
// document; cmd_pages_insert works it out.
const engine::ParamDecl kPagesInsertMembers[] = {
    {.name = "count", .type = T::kInteger, .minimum = 1, .maximum = static_cast<double>(kMaxInsertPages),
     .fallback = "1", .own_check = true},
    {.name = "after", .type = T::kInteger, .minimum = 0, .hint = "page position, counted from 0; default: last"},
    kParent,
};
// A document holds at most as many pages as one call inserts: repeated
// inserts stop there.
std::optional<engine::RuleBreach> pages_past_the_limit(const Engine& engine, const engine::DeclaredView& call) {
  // This rule reads the call before the handler does. With no open document there is no page count
  // to compare, so it reports no breach.
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  // The same default as in cmd_pages_insert: a call without `count` inserts one page and has to be
  // measured as one.
  const std::uint64_t count = call.integer<std::uint64_t>("count").value_or(1);
  // One past what a call inserts is the handler's to refuse, in its words.
  if (count > kMaxInsertPages) return std::nullopt;
  const std::size_t total = doc::total_pages(*slot->document);
  // The return above bounds `count`, so this sum can't overflow. With the limit of 9999 that the
  // rule's text gives, 9990 pages plus 9 make 9999 and pass, while 9990 plus 10 make 10000 and are
  // a breach.
  if (total + count <= kMaxDocumentPages) return std::nullopt;
  return engine::RuleBreach{fmt::format("the document has {} pages and holds at most {}: {} more is too many", total,
                                        kMaxDocumentPages, count)};
}
// The text states the rule in words and the function tests it. The 9999 is typed out, so it has to
// follow kMaxDocumentPages if that changes.
constexpr engine::ValueRule kPagesInsertRules[] = {
    {"the document's pages + `count` <= 9999", pages_past_the_limit}};
const engine::ParamList kPagesInsert{.members = kPagesInsertMembers, .rules = kPagesInsertRules};
// Whole quarter turns (the handler refuses another angle, null too, in its
// words).
const engine::ParamDecl kRotateMembers[] = {
    kSpreadIndex,
    {.name = "angle", .type = T::kInteger, .fallback = "90", .nullable = true, .own_check = true,
     .hint = "default 90; clockwise; or -90, 180, 0 to clear"},
};
const engine::ParamList kRotate{kRotateMembers};
// Both are positions from 0 without a maximum; one past the end goes through to doc::move_page,
// whose error the handler passes on.
const engine::ParamDecl kPagesMoveMembers[] = {
    {.name = "from", .type = T::kInteger, .required = true, .minimum = 0},
    {.name = "to", .type = T::kInteger, .required = true, .minimum = 0},
};
const engine::ParamList kPagesMove{kPagesMoveMembers};
const engine::ParamDecl kDuplicateMembers[] = {
    kSpreadIndex,
    {.name = "atEnd", .type = T::kBool, .fallback = "false"},
    {.name = "to", .type = T::kInteger, .minimum = 0, .hint = "page position, counted from 0 the copied pages move to"},
};
const engine::ParamList kDuplicate{kDuplicateMembers};
const engine::ParamDecl kApplyParentMembers[] = {kRequiredPageList, kRequiredParent};
const engine::ParamList kApplyParent{kApplyParentMembers};
const engine::ParamDecl kParentsEditMembers[] = {{.name = "on", .type = T::kBool}};
const engine::ParamList kParentsEdit{kParentsEditMembers};
// A column count past its range is brought into it; the handler refuses a
// gutter or a margin past the largest page in its words.
const engine::ParamDecl kMarginsMembers[] = {
    kPageList,
    {.name = "parent", .type = T::kInteger, .minimum = 0,
     .hint = "a position, counted from 0; edit that parent spread instead; `pages` then index its pages"},
    engine::margins_param(),
    {.name = "columns", .type = T::kInteger, .minimum = 1, .maximum = doc::kMaxColumns, .clamp = engine::Clamp::kBoth,
     .fault_words = "`columns` must be a non-negative integer"},
    {.name = "gutter", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .clamp = engine::Clamp::kBelow},
    {.name = "adjustLayout", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kMargins{kMarginsMembers};
const engine::ParamDecl kToSpreadMembers[] = {
    {.name = "page", .type = T::kInteger, .required = true, .minimum = 1, .own_check = true, .hint = "a page number"},
    kRequiredSpread,
};
const engine::ParamList kToSpread{kToSpreadMembers};
const engine::ParamDecl kShuffleMembers[] = {kSpreadIndex, {.name = "allow", .type = T::kBool, .fallback = "true"}};
const engine::ParamList kShuffle{kShuffleMembers};
// A side past its range is brought into it; a preset or an anchor of none
// is refused in the handler's words.
const engine::ParamDecl kPageSizeMembers[] = {
    kRequiredPageList,
    {.name = "width", .type = T::kNumber, .minimum = 1, .maximum = kSide, .unit = "pt", .own_check = true, .clamp = engine::Clamp::kBoth},
    {.name = "height", .type = T::kNumber, .minimum = 1, .maximum = kSide, .unit = "pt", .own_check = true, .clamp = engine::Clamp::kBoth},
    {.name = "preset", .type = T::kString, .length = engine::kNameLength, .hint = "A4 or Letter or …"},
    {.name = "anchor", .type = T::kInteger, .minimum = 0, .maximum = 8, .fallback = "0", .nullable = true,
     .hint = "0–8; reference point that stays put, row-major from the top-left; default 0",
     .fault_words = "`anchor`: 0\u20138", .above_words = "`anchor`: 0\u20138"},
};
const engine::ParamList kPageSize{kPageSizeMembers};
const engine::ParamDecl kPageOptionsMembers[] = {kRequiredPageList, {.name = "showParentOverlay", .type = T::kBool}};
const engine::ParamList kPageOptions{kPageOptionsMembers};
const engine::ParamDecl kSelectPageMembers[] = {
    {.name = "page", .type = T::kInteger, .required = true, .minimum = 1, .nullable = true, .own_check = true,
     .hint = "a page number, or empty"},
    {.name = "ids", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true,
     .hint = "item ids, parted by commas; objects selected with it: the Page tool on an object-based page",
     .ids_of = engine::IdsOf::kObjects},
};
const engine::ParamList kSelectPage{kSelectPageMembers};
// `to` needs no maximum because apply_layer_move holds it to the end of the list. With 3 layers,
// taking one out leaves 2, so a `to` of 9 becomes 2 and the layer goes to the bottom.
const engine::ParamDecl kLayerMoveMembers[] = {kLayerId, {.name = "to", .type = T::kInteger, .minimum = 0, .fallback = "0",
                                               .hint = "a position, counted from 0; 0 = top/frontmost"}};
const engine::ParamList kLayerMove{kLayerMoveMembers};
// Shared by layer.selectItems, layer.delete and layer.activate, which take nothing but the id; a
// key added here would be accepted by all three.
const engine::ParamDecl kLayerIdMembers[] = {kLayerId};
const engine::ParamList kLayerIdOnly{kLayerIdMembers};
// The layer's colour as [r, g, b] of 0 to 255; another form is passed over.
// The flags are read by the handler, in its words.
const engine::ParamDecl kLayerSetMembers[] = {
    kLayerId,
    {.name = "name", .type = T::kString, .length = engine::kFoundNameLength},
    {.name = "visible", .type = T::kBool, .own_check = true},
    {.name = "locked", .type = T::kBool, .own_check = true},
    {.name = "printable", .type = T::kBool, .own_check = true},
    {.name = "color", .type = T::kArray, .minimum = 0, .maximum = 255, .element = T::kInteger, .own_check = true,
     .hint = "r, g, b"},
};
const engine::ParamList kLayerSet{kLayerSetMembers};
// Layer ids left out are none: with no `into` either, there are no layers
// to merge ("no layers"); with `into` alone, nothing moves.
const engine::ParamDecl kLayerMergeMembers[] = {
    {.name = "ids", .type = T::kArray, .minimum = 0, .fallback = "[]", .element = T::kInteger, .own_check = true,
     .hint = "layer ids, parted by commas", .ids_of = engine::IdsOf::kLayers},
    {.name = "into", .type = T::kInteger, .minimum = 0, .hint = "layer id; default: the first"},
};
const engine::ParamList kLayerMerge{kLayerMergeMembers};
// The flags may be combined, and their order in apply_layer_others decides the outcome: `show`
// with `hide` first makes all layers visible and then hides the others, so just the layer `id`
// stays visible.
const engine::ParamDecl kLayerOthersMembers[] = {
    kLayerId,
    {.name = "hide", .type = T::kBool, .fallback = "false"},
    {.name = "lock", .type = T::kBool, .fallback = "false"},
    {.name = "show", .type = T::kBool, .fallback = "false"},
    {.name = "unlock", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kLayerOthers{kLayerOthersMembers};

}  // namespace

// The fields are given by position, so two neighbours of one type, such as the paired flags, can
// be swapped without an error from the compiler. The second flag is false for layout.parents.edit,
// layout.selectPage, layer.selectItems and layer.activate; the handlers of the last two change the
// slot and its generation without calling commit_document. A row's help text, parameter list and
// handler describe the same keys and have to be kept in step.
std::vector<engine::CommandDescriptor> layout_commands() {
  using engine::require_document;
  // In table order.
  return {
      {"Cmd+Shift+P", "layout.pages.insert", "Insert Pages\u2026", kPagesMenu,
       "{count?: 1, after?: page index (default: last), parent?: \"A\"|null}", require_document, cmd_pages_insert,
       true, true, {}, &kPagesInsert},
      {std::nullopt, "layout.rotateSpreadView", "Rotate Spread", {},
       "{spread?: index (0), angle: 90 (clockwise) | -90 | 180 | 0 (clear)} \u2014 turn one spread on screen (output "
       "is unaffected)",
       require_document, cmd_rotate_spread_view, true, true, "angle", &kRotate},
      {std::nullopt, "layout.pages.delete", "Delete Pages", kPagesMenu, "{pages: [index]}", require_document,
       cmd_pages_delete, true, true, {}, &kPagesDelete},
      {std::nullopt, "layout.pages.move", "Move Pages\u2026", kPagesMenu, "{from, to}", require_document,
       cmd_pages_move, true, true, {}, &kPagesMove},
      {std::nullopt, "layout.pages.duplicateSpread", "Duplicate Spread", kPagesMenu,
       "{spread, atEnd?: bool (Duplicate Spread at End of Document; the Pages panel's New Page button takes a "
       "dropped page there), to?: page index the copied pages move to, in the same undo step (the Pages panel's "
       "Alt-drag)} \u2192 {page: the copy's first page (0-based)} \u2014 the spread's pages (size, margins, columns, "
       "guides, liquid rule) and items",
       require_document, cmd_duplicate_spread, true, true, "spread", &kDuplicate},
      {std::nullopt, "layout.pages.applyParent", "Apply Parent to Pages\u2026", kPagesMenu,
       "{pages: [index], parent: \"A\"|null}", require_document, cmd_pages_apply_parent, true, true, {}, &kApplyParent},
      {std::nullopt, "layout.parents.new", "New Parent\u2026", kPagesMenu, "{prefix?, name?: \"Parent\"}",
       require_document, cmd_parents_new, true, true, {}, &kParentsNew},
      {std::nullopt, "layout.parents.edit", "Edit Parents", {}, "{on: bool} \u2014 show parent spreads on the canvas",
       require_document, cmd_parents_edit, true, false, "on", &kParentsEdit},
      {std::nullopt, "layout.marginsAndColumns", "Margins and Columns\u2026", kRodoveMenu,
       "{pages?: [index] (default all), parent?: index (edit that parent spread instead; `pages` then index its "
       "pages), margins?: number|{top,bottom,inside,outside}, columns?, gutter?, adjustLayout?: bool (objects follow "
       "the margins)}",
       require_document, cmd_margins_and_columns, true, true, {}, &kMargins},
      {"Cmd+Alt+P", "layout.documentSetup", "Document Setup\u2026", kFileMenu,
       "{width?, height?, pages?: count, startPage?: n, facingPages?, binding?: leftToRight|rightToLeft, intent?: "
       "print|web|mobile, bleed?, slug?: n | [top, bottom, inside, outside], adjustLayout?: bool (objects follow the "
       "new page size)} \u2192 the document setup",
       require_document, cmd_document_setup, true, true, {}, &kDocumentSetup},
      {std::nullopt, "layout.pages.toSpread", "Add Page to Spread", kPagesMenu,
       "{page (1-based), spread (0-based)} \u2014 the page joins that spread (up to 10 pages; the spread stops "
       "shuffling)",
       require_document, cmd_pages_to_spread, true, true, {}, &kToSpread},
      {std::nullopt, "layout.spreadShuffle", "Allow Selected Spread to Shuffle", kPagesMenu,
       "{spread (0-based), allow: bool} \u2014 off keeps the spread's pages together when pages are added or removed",
       require_document, cmd_spread_shuffle, true, true, "spread allow", &kShuffle},
      {std::nullopt, "layout.pageSize", "Page Size", {},
       "{pages: [1-based page numbers], width?, height?, preset?: \"A4\"|\"Letter\"|\u2026, anchor?: 0\u20138 "
       "(reference point that stays put, row-major from the top-left; default 0)} \u2014 pages of their own size "
       "(Page tool); objects keep their place relative to the anchor, or follow the page's liquid rule",
       require_document, cmd_page_size, true, true, {}, &kPageSize},
      {std::nullopt, "layout.pageOptions", "Page Options", {},
       "{pages: [1-based], showParentOverlay?: bool} \u2014 Page tool options (Show Parent Page Overlay: the parent "
       "page's size drawn over the page)",
       require_document, cmd_page_options, true, true, {}, &kPageOptions},
      {std::nullopt, "layout.selectPage", "Select Page", {},
       "{page: 1-based | null, ids?: [item ids] (objects selected with it: the Page tool on an object-based page)} "
       "\u2014 the page the Page tool selects (its handles, the Control panel)",
       require_document, cmd_select_page, true, false, {}, &kSelectPage},
      {std::nullopt, "layout.section", "Numbering & Section Options\u2026", kRodoveMenu,
       "{page (1-based; starts a section there), startNumber?: n|null (continue), style?: "
       "arabic|upperRoman|lowerRoman|upperLetters|lowerLetters, prefix?, includePrefix?, marker?, remove?: bool}",
       require_document, cmd_section, true, true, {}, &kSection},
      {std::nullopt, "layer.move", "Move Layer", {}, "{id, to: index (0 = top/frontmost)}", require_document,
       cmd_layer_move, true, true, "to", &kLayerMove},
      {std::nullopt, "layer.selectItems", "Select All on Layer", {}, "{id}", require_document, cmd_layer_select_items,
       true, false, {}, &kLayerIdOnly},
      {std::nullopt, "layer.new", "New Layer\u2026", {}, "{name?}", require_document, cmd_layer_new, true, true, {}, &kLayerNew},
      {std::nullopt, "layer.set", "Layer Options\u2026", {},
       "{id, name?, visible?, locked?, printable?, color?: [r,g,b]}", require_document, cmd_layer_set, true, true, {}, &kLayerSet},
      {std::nullopt, "layer.delete", "Delete Layer", {}, "{id}", require_document, cmd_layer_delete, true, true, {}, &kLayerIdOnly},
      {std::nullopt, "layer.merge", "Merge Layers", {},
       "{ids: [layer ids], into?: layer id (default: the first)} \u2014 their objects move to `into`, the other "
       "layers are deleted",
       require_document, cmd_layer_merge, true, true, "ids", &kLayerMerge},
      {std::nullopt, "layer.deleteUnused", "Delete Unused Layers", {},
       "{} \u2014 layers without objects (one layer always stays)", require_document, cmd_layer_delete_unused, true,
       true, {}, &engine::kNoParams},
      {std::nullopt, "layer.others", "Hide/Lock Others", {},
       "{id, hide?: bool, lock?: bool, show?: true (Show All Layers), unlock?: true (Unlock All Layers)} \u2014 Hide "
       "Others / Lock Others act on every layer but `id`",
       require_document, cmd_layer_others, true, true, {}, &kLayerOthers},
      {std::nullopt, "layer.activate", "Set Active Layer", {}, "{id}", require_document, cmd_layer_activate, true,
       false, {}, &kLayerIdOnly},
  };
}

}  // namespace qw::commands
