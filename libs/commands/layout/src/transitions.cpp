// Page transitions for interactive PDF: set on spreads chosen by page
// numbers, spread index or all at once, and listed per spread.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "layout_params.hpp"
#include "qw/commands/layout/transition_commands.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/params.hpp"
#include "qw/engine/queries_pages.hpp"

namespace qw::commands {
namespace {

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;

// Shared by the command and apply_page_transition, so a spread index out of range is reported
// under this command's id whoever makes the call.
constexpr std::string_view kId = "page.transition";

// The position of `name` in the enum's name table, cast to the enum: the table must list the names
// in the order of the enumerators, counted from 0, or a name would give another kind. The
// comparison is exact, case included. The caller deals with "none" before it comes here.
std::optional<doc::TransitionKind> transition_kind(std::string_view name) {
  const auto& names = doc::EnumTraits<doc::TransitionKind>::names;
  for (std::size_t i = 0; i < std::size(names); ++i)
    if (names[i] == name) return static_cast<doc::TransitionKind>(i);
  return std::nullopt;
}

// The spreads holding the 1-based page numbers, a run of equal indices
// kept once.
std::vector<std::size_t> spreads_of_pages(const doc::Document& d, const std::vector<std::uint64_t>& pages) {
  std::vector<std::size_t> out = engine::spread_indices_of_page_numbers(pages, d.spreads);
  // std::unique joins only neighbours, so indices 1, 1, 2, 1 become 1, 2, 1. An index that comes
  // back later is harmless to the document, as the same transition is stored on that spread again.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Settles the transition first, then the target spreads, and opens the edit last, so a refused
// kind or a call without targets never starts one. Of the three ways to choose spreads, `all` wins
// over `spread`, and `spread` over `pages`.
CommandResult cmd_page_transition(Engine& engine, const engine::DeclaredView& view) {
  const std::string kind_name = string_param(view, "kind").value_or("none");
  std::optional<doc::PageTransition> transition;
  // "none" leaves `transition` empty, and storing the empty value is what takes a transition off a
  // page.
  if (kind_name != "none") {
    auto kind = transition_kind(kind_name);
    if (!kind) return fail(engine::invalid_params_error_owned(kId, fmt::format("unknown kind `{}`", kind_name)));
    doc::PageTransition t;
    t.kind = *kind;
    t.duration = 1;
    // Brought into 0 to 60 rather than refused: -3 becomes 0 and 75 becomes 60. Left out, the
    // duration stays at the 1 set above.
    if (const std::optional<double> duration = number_param(view, "duration"))
      t.duration = std::min(std::max(*duration, 0.0), 60.0);
    t.horizontal = view.flag("horizontal").value_or(false);
    transition = t;
  }
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& d = *slot->document;

  std::vector<std::size_t> targets;
  const std::vector<std::uint64_t> page_numbers = uint_list_param(view, "pages");
  if (view.flag("all").value_or(false)) {
    for (std::size_t i = 0; i < d.spreads.size(); ++i) targets.push_back(i);
  } else if (auto spread = view.integer<std::uint64_t>("spread")) {
    // The cap matters where size_t is narrower than 64 bits: a plain cast could wrap a huge number
    // round to the index of a real spread. The capped value is past the end, so
    // apply_page_transition refuses it.
    targets.push_back(static_cast<std::size_t>(std::min<std::uint64_t>(*spread, SIZE_MAX)));
  } else if (!page_numbers.empty()) {
    targets = spreads_of_pages(d, page_numbers);
  } else {
    return fail(engine::invalid_params_error(kId, "give `pages` (1-based), `spread` or `all`"));
  }
  // The indices were worked out on the document as it stood before the edit; apply_page_transition
  // checks them again against the one being edited.
  return edit_active_document(engine, [&](doc::Document& edited) -> CommandResult {
    if (auto r = apply_page_transition(edited, targets, transition); !r) return fail(r.error());
    return json::Value::object({{"spreads", targets.size()}});
  });
}

// The entry of spread `index`: the transition of its first page, none
// when it has no pages or that page has none.
std::optional<json::Value> transition_entry_json(std::size_t index, const doc::Spread& spread) {
  if (spread.pages.empty() || !spread.pages.front().transition) return std::nullopt;
  const doc::PageTransition& t = *spread.pages.front().transition;
  // JSON has no infinity or NaN, so a duration that isn't finite is listed as null.
  return json::Value::object({{"spread", index},
                              {"kind", json::to_value(t.kind)},
                              {"duration", std::isfinite(t.duration) ? json::Value(t.duration) : json::Value()},
                              {"horizontal", t.horizontal}});
}

// Spreads without a transition get no entry, so a row's place in the array isn't its spread's
// index; callers must read the `spread` member.
CommandResult cmd_page_transitions(Engine& engine, const engine::DeclaredView&) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  json::Array out;
  const auto& spreads = slot->document->spreads;
  for (std::size_t i = 0; i < spreads.size(); ++i)
    if (std::optional<json::Value> entry = transition_entry_json(i, *spreads[i])) out.push_back(std::move(*entry));
  return json::Value(std::move(out));
}

}  // namespace

Result<void, CommandError> apply_page_transition(doc::Document& d, const std::vector<std::size_t>& spreads,
                                                 const std::optional<doc::PageTransition>& transition) {
  // All indices are checked before the first write, so one bad index leaves the document as it was
  // instead of half changed.
  for (std::size_t i : spreads)
    if (i >= d.spreads.size()) return fail(engine::invalid_params_error_owned(kId, fmt::format("no spread {}", i)));
  for (std::size_t i : spreads) {
    if (d.spreads[i]->pages.empty()) continue;
    // A spread's transition lives on its first page, which is also the one transition_entry_json
    // reads. An empty optional clears it; a spread without pages has nowhere to keep one and is
    // passed over.
    d.spreads[i].mut().pages.front().transition = transition;
  }
  return {};
}

namespace {

using T = engine::DeclaredType;
// Must stay in step with the enum's name table: a kind listed here but missing there would still
// be refused by transition_kind. "none" belongs here because the command accepts it as the way to
// clear.
constexpr std::string_view kKinds[] = {"blinds", "box",  "comb",    "cover",  "dissolve", "fade",   "push",
                                       "split",  "uncover", "wipe", "zoomIn", "zoomOut",  "none"};
// A duration past its range is brought into it.
const engine::ParamDecl kTransitionMembers[] = {
    {.name = "pages", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true},
    {.name = "spread", .type = T::kInteger, .minimum = 0},
    {.name = "all", .type = T::kBool, .fallback = "false"},
    {.name = "kind", .type = T::kString, .fallback = "\"none\"", .values = kKinds, .own_words = "unknown kind `{}`"},
    {.name = "duration", .type = T::kNumber, .minimum = 0, .maximum = 60, .unit = "s", .fallback = "1",
     .own_check = true, .clamp = engine::Clamp::kBoth},
    {.name = "horizontal", .type = T::kBool, .fallback = "false"},
};
const engine::ParamList kTransition{kTransitionMembers};

}  // namespace

std::vector<engine::CommandDescriptor> transition_commands() {
  using engine::require_document;
  return {
      {std::nullopt, "page.transition", "Page Transition", {},
       "{pages?: [1-based] | spread? | all?: bool, kind: "
       "blinds|box|comb|cover|dissolve|fade|push|split|uncover|wipe|zoomIn|zoomOut|none, duration?: seconds (1), "
       "horizontal?: bool} \u2014 for interactive PDF",
       require_document, cmd_page_transition, true, true, {}, &kTransition},
      {std::nullopt, "page.transitions", "Page Transitions", {}, "{} \u2192 [{spread, kind, duration, horizontal}]",
       require_document, cmd_page_transitions, false, false, {}, &engine::kNoParams},
  };
}

}  // namespace qw::commands
