/*
 * Reads and checks the parameters of commands, and decides from the active document slot whether a
 * command has what it needs to run. Readers return an empty result both for a value that was left
 * out and for many that were refused; a refusal is told apart by the message kept in the thread's
 * innermost ParamFaultScope, so a scope has to be alive while parameters are read. The
 * precondition checks instead return the reason as text, and the readers of target ids and spreads
 * can fail with a CommandError. Names of styles, swatches, layers and the like are checked by
 * walking the declared parameters beside the call and stopping at the first name that is not
 * found.
 */
#include "qw/engine/checks.hpp"

#include <cmath>

#include <fmt/format.h>

#include "declared_reading.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_faults.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {
namespace {

constexpr std::string_view kNoDocument = "no document open";

// One per thread, so commands running on different threads never see each other's faults. Null
// means no scope is alive, and faults noted then are dropped.
thread_local ParamFaultScope* current_param_scope = nullptr;

}  // namespace

// Scopes form a stack through outer_, so a command run from within another gets a scope of its
// own. They must end in the reverse order of their creation, on the thread that created them, or
// the pointer would be left on the wrong scope.
ParamFaultScope::ParamFaultScope() : outer_(current_param_scope) { current_param_scope = this; }

// The fault of the ending scope is not handed to the outer one; whoever wants it must ask before
// this point.
ParamFaultScope::~ParamFaultScope() { current_param_scope = outer_; }

// Answers for the innermost scope alone: a fault held by an outer scope is not reported while an
// inner one is alive.
std::optional<std::string> running_command_param_fault() {
  return current_param_scope ? current_param_scope->fault() : std::nullopt;
}

void note_param_fault(std::string message) {
  // The first fault stays. A later one is often only a consequence of it, and would hide the
  // parameter that has to be corrected first.
  if (current_param_scope && !current_param_scope->fault_) current_param_scope->fault_ = std::move(message);
}

void note_wrong_param_type(std::string_view key, std::string_view expected) {
  // The scope and its fault are tested here as well as in note_param_fault, so the message is not
  // formatted when it would be dropped.
  if (current_param_scope && !current_param_scope->fault()) note_param_fault(fmt::format("`{}` must be {}", key, expected));
}

// Null counts as left out, and so does every key when `params` is not an object. The pointer
// returned points into `params`, so it must not outlive it.
const json::Value* given_param(const json::Value& params, std::string_view key) {
  const json::Value* v = params.is_object() ? params.find(key) : nullptr;
  return v && !v->is_null() ? v : nullptr;
}

namespace {

bool has_type(const json::Value& v, ParamType type) {
  switch (type) {
    case ParamType::String: return v.is_string();
    case ParamType::Bool: return v.is_bool();
    case ParamType::Number: return v.is_number();
    case ParamType::Integer: return v.is_integer();
    case ParamType::Uint: return v.is_u64();
    case ParamType::Array: return v.is_array();
    case ParamType::Object: return v.is_object();
  }
  return false;
}

// Each phrase completes "`key` must be …" in note_wrong_param_type, which is why it carries its
// own article.
std::string_view type_words(ParamType type) {
  switch (type) {
    case ParamType::String: return "a string";
    case ParamType::Bool: return "true or false";
    case ParamType::Number: return "a number";
    case ParamType::Integer: return "an integer";
    case ParamType::Uint: return "a non-negative integer";
    case ParamType::Array: return "an array";
    case ParamType::Object: return "an object";
  }
  return "a value";
}

}  // namespace

// A null result has two meanings: the value was left out, with no fault noted, or it was of the
// wrong type, with one noted.
const json::Value* typed_param(const json::Value& params, std::string_view key, ParamType type) {
  const json::Value* v = given_param(params, key);
  if (!v) return nullptr;
  if (has_type(*v, type)) return v;
  note_wrong_param_type(key, type_words(type));
  return nullptr;
}

std::optional<float> read_f32_param(const DeclaredView& view, std::string_view key) {
  const std::optional<double> d = number_member(view, key);
  if (!d) return std::nullopt;
  // A number can be finite as a double and still not fit a float: 1e39 is past 3.4e38, so it is
  // refused here rather than becoming infinite in later arithmetic.
  const std::optional<float> f = json::finite_f32(*d);
  if (!f) note_param_fault("`" + std::string(key) + "` must be a finite number within ±3.4e38");
  return f;
}

bool check_number_in_range(std::string_view key, const json::Value& value, double minimum, double maximum,
                           std::string_view unit) {
  // A value that is not a number passes, since its type is for the caller to check; this function
  // judges the range alone. The test also has to come before the dereference on the next line.
  if (!value.is_number()) return true;
  const double n = *value.get_f64();
  // Both bounds are allowed values: with 0 to 100, 100 passes and 100.5 does not.
  if (std::isfinite(n) && n >= minimum && n <= maximum) return true;
  // The value is quoted as it stands in the call; the plain formatting of the double steps in when
  // it cannot be written as JSON.
  note_param_fault(fmt::format("`{}` must be from {} to {}{}, not {}", key, minimum, maximum, unit,
                               json::to_compact(value).value_or(fmt::format("{}", n))));
  return false;
}

bool check_number_at_most(std::string_view key, const json::Value& value, double maximum, std::string_view unit) {
  if (!value.is_number()) return true;
  const double n = *value.get_f64();
  // There is no lower bound, so -5 passes for a maximum of 10, but negative infinity is still
  // refused by the finiteness test.
  if (std::isfinite(n) && n <= maximum) return true;
  note_param_fault(fmt::format("`{}` must be at most {}{}, not {}", key, maximum, unit,
                               json::to_compact(value).value_or(fmt::format("{}", n))));
  return false;
}

std::optional<double> read_number_in_range(const DeclaredView& view, std::string_view key, double minimum,
                                           double maximum, std::string_view unit) {
  // The type is settled before the range, so a text given for a number never reaches the range
  // check, which would let it through.
  const json::Value* v = typed_member(view, key, ParamType::Number);
  if (!v || !check_number_in_range(key, *v, minimum, maximum, unit)) return std::nullopt;
  return v->get_f64();
}

std::optional<double> read_length_param(const DeclaredView& view, std::string_view key) {
  // Negative lengths are accepted, down to one full page side, so a caller that needs a positive
  // length must check the sign itself.
  return read_number_in_range(view, key, -kMaxPageSide, kMaxPageSide, " pt");
}

std::optional<std::uint64_t> read_uint_param(const json::Value& params, std::string_view key) {
  const json::Value* v = typed_param(params, key, ParamType::Uint);
  return v ? v->get_u64() : std::nullopt;
}

// The checks from here to always_available share one convention: no value means the command may
// run, and a text is the reason it may not.
std::optional<std::string> require_document(const Engine& engine) {
  if (!active_slot(engine)) return std::string(kNoDocument);
  return std::nullopt;
}

std::optional<std::string> require_selection(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return std::string(kNoDocument);
  if (slot->selection.items.empty()) return std::string("nothing selected");
  return std::nullopt;
}

std::optional<std::string> require_text_target(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return std::string(kNoDocument);
  // A text selection is enough by itself, and the selected items are then not looked at.
  if (slot->selection.text) return std::nullopt;
  // One item with text content suffices, even among others without any. An id that no longer leads
  // to an item is passed over rather than treated as a failure.
  for (std::uint64_t id : slot->selection.items) {
    std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(*slot->document, ItemId{id});
    if (!loc) continue;
    const doc::Item* item = doc::item_at(*slot->document, *loc);
    if (item && item->content.text()) return std::nullopt;
  }
  return std::string("select text or a text frame");
}

std::optional<std::string> require_insertion_point(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return std::string(kNoDocument);
  if (!slot->selection.text) return std::string("no text insertion point");
  return std::nullopt;
}

std::optional<std::string> always_available(const Engine&) { return std::nullopt; }

namespace {

// The ids given, or "no object with id N" for the first that names no
// object of the active document: read as nothing to do, the call would
// answer success ({"changed": 0}).
Result<std::vector<std::uint64_t>, CommandError> known_object_ids(const Engine& engine,
                                                                  std::vector<std::uint64_t> ids) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return ids;  // the command says there is no document
  // Anchored objects are looked up separately, so an id is refused only when both searches miss.
  // One unknown id refuses the whole call: with object 5 present and 99 not, [5, 99] answers "no
  // object with id 99" and nothing is returned for 5.
  for (std::uint64_t id : ids)
    if (!doc::item_by_id(*slot->document, ItemId{id}) && !doc::find_anchored_item(*slot->document, ItemId{id}))
      return fail(CommandError::message(fmt::format("no object with id {}", id)));
  return ids;
}

}  // namespace

// The sources are tried in order: `ids`, then `id`, then the selection. An array in `ids` settles
// the matter even when it is empty: the result is then an empty list, not the selection.
Result<std::vector<std::uint64_t>, CommandError> resolve_target_ids(const Engine& engine, const DeclaredView& view) {
  if (const json::Value* list = view.value("ids")) {
    if (const json::Array* elements = list->as_array()) {
      std::vector<std::uint64_t> ids;
      for (const auto& v : *elements)
        if (const std::uint64_t* n = v.as_u64()) ids.push_back(*n);
      return known_object_ids(engine, std::move(ids));
    }
    // The search goes on to `id` and the selection after this, so the result alone does not show
    // that `ids` was malformed; the noted fault does.
    note_wrong_param_type("ids", "an array of object ids");
  }
  if (std::optional<std::uint64_t> n = uint_member(view, "id"))
    return known_object_ids(engine, std::vector<std::uint64_t>{*n});
  // Ids from the selection are returned as they are, without the lookup that ids given in the call
  // go through.
  if (const DocumentSlot* slot = active_slot(engine)) return slot->selection.items;
  return fail(CommandError::no_active_document());
}

namespace {

std::optional<Point> point_of(const json::Value* v, std::string_view key) {
  if (!v) return std::nullopt;
  const json::Array* a = v->as_array();
  // The size is tested before the elements are indexed. Elements after the second are ignored, so
  // [1, 2, 3] reads as the point (1, 2).
  if (!a || a->size() < 2 || !(*a)[0].is_number() || !(*a)[1].is_number()) {
    note_wrong_param_type(key, "an array of two numbers [x, y]");
    return std::nullopt;
  }
  // A place on a spread: within the widest spread (ten pages of the largest
  // side) either way; past it a coordinate of 1e40 swallows the object's
  // own size.
  constexpr double reach = kMaxPageSide * kMaxSpreadPages;
  // The index becomes part of the key, so a y out of range in `at` is reported as `at[1]`. The
  // first coordinate that fails ends the reading.
  for (std::size_t i = 0; i < 2; ++i)
    if (!check_number_in_range(fmt::format("{}[{}]", key, i), (*a)[i], -reach, reach, " pt")) return std::nullopt;
  return Point{*(*a)[0].get_f64(), *(*a)[1].get_f64()};
}

}  // namespace

std::optional<Point> read_point_param(const DeclaredView& view, std::string_view key) {
  return point_of(view.value(key), key);
}

namespace {

std::optional<Box> rect_of(const json::Value* v, std::string_view key) {
  if (!v) return std::nullopt;
  const json::Array* a = v->as_array();
  bool numbers = a && a->size() >= 4;
  // The loop stops at the first element that is not a number, and does not start when the array is
  // missing or has fewer than four elements, so no index goes past its end.
  for (std::size_t i = 0; numbers && i < 4; ++i) numbers = (*a)[i].is_number();
  if (!numbers) {
    note_wrong_param_type(key, "an array of four numbers [x0, y0, x1, y1]");
    return std::nullopt;
  }
  constexpr double reach = kMaxPageSide * kMaxSpreadPages;  // as a point's
  for (std::size_t i = 0; i < 4; ++i)
    if (!check_number_in_range(fmt::format("{}[{}]", key, i), (*a)[i], -reach, reach, " pt")) return std::nullopt;
  // The corners are taken in the order given: x0 may be greater than x1, and y0 than y1. Code that
  // needs an ordered box has to sort them.
  return Box{*(*a)[0].get_f64(), *(*a)[1].get_f64(), *(*a)[2].get_f64(), *(*a)[3].get_f64()};
}

}  // namespace

std::optional<Box> read_rect_param(const DeclaredView& view, std::string_view key) { return rect_of(view.value(key), key); }

double read_number_param(const DeclaredView& view, std::string_view key, double fallback) {
  return view.number(key).value_or(fallback);
}

namespace {

// CR LF and a lone CR as LF.
std::string with_line_feeds(std::optional<std::string_view> text) {
  std::string out;
  // A missing text reads as an empty one, so callers cannot tell the two apart from the result.
  if (!text) return out;
  out.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i) {
    char c = (*text)[i];
    if (c == '\r') {
      out.push_back('\n');
      // Skips the LF of a CR LF pair, which would otherwise count as a second line break.
      // "a\r\nb\rc" becomes "a\nb\nc", while "\r\r\n" becomes two line feeds, one for the lone CR
      // and one for the pair.
      if (i + 1 < text->size() && (*text)[i + 1] == '\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string read_text_param_normalized(const DeclaredView& view, std::string_view key) {
  return with_line_feeds(text_member(view, key));
}

// Only the form of the value is checked, not whether such a spread exists, so the caller must
// still compare the index with the document. Faults are returned as errors here rather than noted
// in the scope.
Result<doc::SpreadRef, CommandError> read_spread_param(const DeclaredView& view, std::string_view command) {
  // null is refused with the long message, not read as absent.
  static const json::Value kNull;
  const json::Value* v = view.given_as_null("spread") ? &kNull : view.value("spread");
  // A spread left out means the first document spread.
  if (!v) return doc::SpreadRef::doc(0);
  if (const std::uint64_t* n = v->as_u64()) return doc::SpreadRef::doc(static_cast<std::size_t>(*n));
  // Reached by numbers that are not unsigned integers, such as -1; they get a shorter message than
  // values of an entirely different type.
  if (v->is_number()) return fail(invalid_params_error(command, "`spread` must be a non-negative integer"));
  if (v->is_object()) {
    // The index is examined before the kind, so an object with neither right is told about the
    // index first. The kind has no default: {"index": 2} alone is refused.
    const json::Value* index = v->find("index");
    if (!index) return fail(invalid_params_error(command, "missing `spread.index`"));
    const std::uint64_t* n = index->as_u64();
    if (!n) return fail(invalid_params_error(command, "`spread.index` must be a non-negative integer"));
    const json::Value* kind = v->find("kind");
    const std::string* k = kind ? kind->as_string() : nullptr;
    if (k && *k == "doc") return doc::SpreadRef::doc(static_cast<std::size_t>(*n));
    if (k && *k == "parent") return doc::SpreadRef::parent(static_cast<std::size_t>(*n));
    return fail(invalid_params_error(command, "`spread.kind` must be `doc` or `parent`"));
  }
  return fail(invalid_params_error(command, "`spread` must be a non-negative integer or {kind: doc|parent, index}"));
}

json::Value clone_params_with_field(const json::Value& params, std::string_view key, json::Value value) {
  // Works on a copy, so the caller's parameters stay unchanged. Parameters that are not an object
  // are replaced by an empty one, since a field can only be set on an object.
  json::Value out = params.is_object() ? params : json::Value::empty_object();
  out.set(std::string(key), std::move(value));
  return out;
}

std::optional<std::string> near_swatch_name(const doc::Document& document, std::string_view name) {
  auto normal = [](std::string_view text) {
    // Outer spaces go first, because a bracket behind a space would not be at the end of the text.
    // " [Black] " becomes "black", but the spaces inside "[ Black ]" stay, so that one does not
    // match "Black".
    text = trim_ascii_space(text);
    while (!text.empty() && text.front() == '[') text.remove_prefix(1);
    while (!text.empty() && text.back() == ']') text.remove_suffix(1);
    return to_lower_full(text);
  };
  const std::string wanted = normal(name);
  // The first match in the document's order wins when several swatches differ only in case or
  // brackets, and the name is returned as the document spells it.
  for (const doc::Swatch& swatch : document.swatches)
    if (normal(swatch.name) == wanted) return swatch.name;
  return std::nullopt;
}

std::string unknown_swatch_hint(const doc::Document& document, std::string_view name) {
  const std::optional<std::string> near = near_swatch_name(document, name);
  return near ? fmt::format(" (did you mean `{}`?)", *near) : std::string();
}

namespace {

template <class T>
bool holds_named(const std::vector<T>& records, std::string_view name) {
  return std::ranges::any_of(records, [&](const T& r) { return r.name == name; });
}

// One walk over one call. `document` may be null, and once `fault` is set the rest of the walk
// does nothing, so at most one name is reported.
struct LookupWalk {
  const doc::Document* document;
  std::optional<std::string> fault;

  // What follows the refusal: the swatch of a near spelling, the forms a
  // parent page is named in, what a language is.
  std::string unknown_name_hint(Lookup lookup, std::string_view name) const {
    // Needs a document. That holds because text() returns early for every kind but a language when
    // there is none, and a language does not come to this branch.
    if (lookup == Lookup::kSwatch || lookup == Lookup::kRuleColor) return unknown_swatch_hint(*document, name);
    if (lookup == Lookup::kParentPage)
      return " (a prefix such as \"A\", a full name such as \"A-Parent\", or \"[None]\")";
    if (lookup == Lookup::kLanguage) return fmt::format(" ({})", kLanguageWords);
    return {};
  }

  void text(const std::string& path, Lookup lookup, const json::Value& v) {
    const std::string* name = v.as_string();
    // A value that is not a text is left alone: its type is not this walk's concern.
    if (fault || !name) return;
    // A language is read without a document, and the empty text is none
    // of them; the other kinds are the document's, the empty text none.
    if (lookup == Lookup::kLanguage) {
      if (doc::names_a_language(*name)) return;
    } else if (!document || name->empty() || names_a_record(*document, lookup, *name)) {
      return;
    }
    // A command's own `name` is what it acts on, said without the key.
    fault = fmt::format("{}no {} `{}`{}", path == "name" ? std::string() : fmt::format("`{}`: ", path),
                        lookup_words(lookup), *name, unknown_name_hint(lookup, *name));
  }

  // The declaration is the program's own and nests a few levels: the walk
  // goes no deeper than it does.
  void members(const std::string& prefix, std::span<const ParamDecl> declared, const json::Object& given) {
    // The order of the declaration, not that of the call, decides which of several unknown names
    // is reported. Keys of the call that are not declared are never looked at.
    for (const ParamDecl& d : declared) {
      if (fault) return;
      const json::Value* v = given.find(d.name);
      if (!v) continue;
      const std::string path = prefix + std::string(d.name);
      if (d.lookup != Lookup::kNone) {
        // A list's texts each; a list given in another form is its
        // reader's to refuse.
        if (d.type == DeclaredType::kArray) {
          if (const json::Array* a = v->as_array())
            for (std::size_t i = 0; i < a->size(); ++i) text(fmt::format("{}[{}]", path, i), d.lookup, (*a)[i]);
        } else {
          text(path, d.lookup, *v);
        }
      }
      if (d.members.empty()) continue;
      // The prefix grows with each level, so a fault names its full place: the style of the second
      // record in `nestedStyles` is `nestedStyles[1].style`.
      if (const json::Object* o = v->as_object()) members(path + ".", d.members, *o);
      else if (const json::Array* a = v->as_array(); a && d.element == DeclaredType::kObject) {
        // Records the handler reads are read whole before any name in them
        // is looked up: a record its reader refuses is refused first, not
        // a later record's name.
        if (d.own_check && !std::ranges::all_of(*a, [&](const json::Value& e) { return reads_as_declared_record(d, e); }))
          continue;
        for (std::size_t i = 0; i < a->size(); ++i)
          if (const json::Object* r = (*a)[i].as_object()) members(fmt::format("{}[{}].", path, i), d.members, *r);
      }
    }
  }
};

}  // namespace

bool similar_command_id(std::string_view id, std::string_view wanted) {
  // The area is what stands before the first dot and the name what follows the last. Without a dot
  // both are the whole text, as the npos from rfind plus one wraps to 0.
  const auto area = [](std::string_view s) { return s.substr(0, s.find('.')); };
  const auto name = [](std::string_view s) { return s.substr(std::min(s.size(), s.rfind('.') + 1)); };
  if (id == wanted) return false;
  // A wanted id without a dot is taken as an area: "text" is similar to each "text.…" command, but
  // "insert" is not similar to "text.insert".
  if (wanted.find('.') == std::string_view::npos) return area(id) == wanted;
  // Either half may match, so a slip in one half still finds its neighbours: "txt.insert" reaches
  // "text.insert" by the name, and "text.insrt" reaches it by the area.
  return area(id) == area(wanted) || name(id) == name(wanted);
}

bool names_a_record(const doc::Document& document, Lookup lookup, std::string_view name) {
  // Built-in names count for a document that holds no record of them, so they are tried before its
  // own lists.
  if (std::ranges::find(built_in_names(lookup), name) != built_in_names(lookup).end()) return true;
  const doc::Styles& styles = *document.styles;
  switch (lookup) {
    case Lookup::kNone: return true;
    case Lookup::kParagraphStyle: return holds_named(styles.paragraph, name);
    case Lookup::kCharacterStyle: return holds_named(styles.character, name);
    case Lookup::kObjectStyle: return holds_named(styles.object, name);
    case Lookup::kTableStyle: return holds_named(styles.table, name);
    case Lookup::kCellStyle: return holds_named(styles.cell, name);
    case Lookup::kSwatch:
    case Lookup::kRuleColor: return doc::swatch_by_name(document, name) != nullptr;
    case Lookup::kLayer: return holds_named(document.layers, name);
    case Lookup::kList: return holds_named(document.settings.lists, name);
    case Lookup::kCondition: return holds_named(document.conditions, name);
    case Lookup::kVariable: return holds_named(document.text_variables, name);
    case Lookup::kParentPage:
      return std::ranges::any_of(document.parents, [&](const doc::SpreadHandle& spread) {
        const std::optional<doc::ParentInfo>& info = spread->parent;
        // A parent with prefix "A" and name "Parent" answers to "A" and "A-Parent", but not to
        // "Parent" alone. Spreads without parent information are skipped.
        return info && (name == info->prefix || name == info->prefix + "-" + info->name);
      });
    case Lookup::kLanguage: return doc::names_a_language(name);
  }
  return true;
}

// Gives the message for the first unknown name, or nothing when all are known or the call is not
// an object. Without a document only language names can be refused, as the other kinds have
// nothing to be compared with.
std::optional<std::string> unnamed_lookup(const doc::Document* document, const ParamList& declared,
                                          const json::Value& call) {
  const json::Object* given = call.as_object();
  if (!given) return std::nullopt;
  LookupWalk walk{document, std::nullopt};
  walk.members({}, declared.members, *given);
  return std::move(walk.fault);
}

CommandError invalid_params_error(std::string_view command, std::string_view message) {
  return CommandError::invalid_params(std::string(command), std::string(message));
}

// Takes the message by value and moves it on, which spares a copy for messages that were just
// formatted.
CommandError invalid_params_error_owned(std::string_view command, std::string message) {
  return CommandError::invalid_params(std::string(command), std::move(message));
}

}  // namespace qw::engine
