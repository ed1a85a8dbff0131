// The declared rules between values, each tried at its edge and one past
// it: at the edge the call is taken without a word, past it refused by
// name with the document as it was, or taken and said in its warnings
// where the rule keeps such a call.
#include <string>
#include <vector>

#include <fmt/format.h>

#include "qw/base/json.hpp"
#include "qw/commands/harness.hpp"
#include "qw/commands/registry.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/script.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::harness {

namespace {

// One rule's pair of calls. Both start from the same set-up but each runs on an engine of its own,
// so what the first call changes cannot shift the edge for the second.
struct RuleEdge {
  std::string_view command;
  // Matched as a prefix of the declared text, so it must be long enough to tell a command's rules
  // apart: "`start` <= `end`" and "`start` and `end` fall between characters" both belong to
  // story.replaceRange.
  std::string_view rule;   // the start of the declared rule's text; empty: a rule of the records it edits
  std::string_view setup;  // script lines, on a new document (or the sample, when they open it)
  // The parameters as JSON text. They may refer to set-up results as "$n.member", where n counts
  // script lines from 0: after a leading file.new, "$1" is the line that follows it.
  std::string_view at_edge, past;
  // Chooses what is demanded past the edge: a non-empty `warnings` list when true, a refusal with
  // the document unchanged when false. At the edge a warning is a failure either way.
  bool kept = false;  // past the edge the call is kept and said, not refused
};

// A text frame 100 × 50 pt; a table of two columns 100 pt wide in a frame
// (its story and table in steps 1 and 2); two frames in a Flex Rodove row
// 80 pt wide, its left edge at 10, no gaps.
constexpr std::string_view kFrame = "file.new {}\nframe.create {\"rect\": [0, 0, 100, 50], \"content\": \"text\"}\n";
constexpr std::string_view kTable =
    "file.new {}\nframe.create {\"rect\": [0, 0, 400, 400], \"content\": \"text\", \"caret\": true}\n"
    "table.insert {\"rows\": 2, \"cols\": 2, \"width\": 200}\n";
// Three columns of 100 pt, so that setting two of them leaves one as it was: 2 × 7726 + 100 =
// 15552, the same total table.insertColumn reaches on kTable with 200 + 2 × 7676.
constexpr std::string_view kThreeColumns =
    "file.new {}\nframe.create {\"rect\": [0, 0, 400, 400], \"content\": \"text\", \"caret\": true}\n"
    "table.insert {\"rows\": 2, \"cols\": 3, \"width\": 300}\n";
// The frames are steps 1 and 2, so the container that flex.set edits is "$3", the answer of
// flex.add. Gaps and padding are set to 0 here, leaving the padding of the tried call as the only
// addition to the row's 80 pt.
constexpr std::string_view kFlex =
    "file.new {}\nframe.create {\"rect\": [10, 10, 50, 50]}\nframe.create {\"rect\": [50, 10, 90, 50]}\n"
    "flex.add {\"ids\": [\"$1.id\", \"$2.id\"]}\nflex.set {\"gapH\": 0, \"gapV\": 0, \"padding\": 0}\n";

// A text frame whose story reads "aéb": é is bytes 1 to 3.
constexpr std::string_view kAccented =
    "file.new {}\nframe.create {\"rect\": [0, 0, 100, 50], \"content\": \"text\", \"text\": \"a\u00e9b\"}\n";

// A text frame 100 pt wide with the caret in its story: one column of 100.
constexpr std::string_view kCaretFrame =
    "file.new {}\nframe.create {\"rect\": [0, 0, 100, 50], \"content\": \"text\", \"caret\": true}\n";

// The values sit as close to the limit as the rule's steps allow, and a sum equal to the limit is
// not treated alike everywhere. Three page columns with a gutter of 150 fill 300 pt exactly (2 ×
// 150) and are taken, while three text columns with a gutter of 50 fill the 100 pt frame exactly
// and are already past, so their edge is 49.9. Indents of 50 + 10 + 39 = 99 pass in a 100 pt
// column, 99.5 do not. In "aéb" offset 2 falls inside é. A change to a set-up's sizes means
// working out its pair again.
constexpr RuleEdge kEdges[] = {
    {"variables.define", "a runningHeader's `style` names", "file.new {}",
     R"({"name": "H", "type": "runningHeader", "style": "[Basic Paragraph]"})",
     R"({"name": "H", "type": "runningHeader", "style": "Basic Paragraph"})"},
    {"story.replaceRange", "`start` <= `end`", "file.newSample {}",
     R"({"story": 26, "start": 20, "end": 20, "text": "X"})", R"({"story": 26, "start": 20, "end": 19, "text": "X"})",
     true},
    {"story.replaceRange", "`start` and `end` fall between characters", kAccented,
     R"({"story": "$1.story", "start": 1, "end": 3, "text": "e"})", R"({"story": "$1.story", "start": 2, "end": 3, "text": "e"})"},
    {"spelling.change", "`start` and `end` fall between characters", kAccented,
     R"({"story": "$1.story", "start": 1, "end": 3, "to": "e"})", R"({"story": "$1.story", "start": 1, "end": 2, "to": "e"})"},
    {"frame.grid", "(`cols` - 1) x `gutter`", "file.new {}", R"({"rect": [0, 0, 100, 100], "cols": 10, "gutter": 11.1})",
     R"({"rect": [0, 0, 100, 100], "cols": 10, "gutter": 11.2})"},
    {"type.pathOptions", "`start` <= `end`",
     "file.new {}\npath.create {\"anchors\": [{\"p\": [0, 0]}, {\"p\": [300, 0]}]}\n"
     "type.onPath {\"id\": \"$1.id\", \"text\": \"abc\"}\n",
     R"({"id": "$1.id", "start": 100, "end": 100})", R"({"id": "$1.id", "start": 100.5, "end": 100})"},
    {"object.textFrameOptions", "`inset`", kFrame, R"({"ids": ["$1.id"], "columns": 3, "gutter": 49.9})",
     R"({"ids": ["$1.id"], "columns": 3, "gutter": 50})", true},
    {"layout.pages.insert", "the document's pages + `count`", "file.new {\"pages\": 9990}", R"({"count": 9})",
     R"({"count": 10})"},
    // The page's own rules, checked on the pages a command edits.
    {"file.new", "", "", R"({"width": 100, "height": 100, "margins": 50})",
     R"({"width": 100, "height": 100, "margins": 50.5})"},
    {"layout.marginsAndColumns", "", "file.new {\"width\": 300, \"height\": 300, \"margins\": 0}",
     R"({"columns": 3, "gutter": 150})", R"({"columns": 3, "gutter": 150.5})"},
    {"object.textFrameOptions", "`inset`", kFrame, R"({"ids": ["$1.id"], "inset": 25})",
     R"({"ids": ["$1.id"], "inset": [25.5, 0, 25, 0]})", true},
    {"table.setCell", "`insets`", kTable, R"({"story": "$1.story", "table": "$2.table", "row": 0, "col": 0, "insets": 50})",
     R"({"story": "$1.story", "table": "$2.table", "row": 0, "col": 0, "insets": [0, 50.5, 0, 50]})", true},
    {"table.insertColumn", "the table's columns", kTable,
     R"({"story": "$1.story", "table": "$2.table", "col": 0, "count": 2, "width": 7676})",
     R"({"story": "$1.story", "table": "$2.table", "col": 0, "count": 2, "width": 7677})", true},
    {"table.insertColumnLeft", "the table's columns", kTable, R"({"story": "$1.story", "table": "$2.table", "col": 0, "count": 153})",
     R"({"story": "$1.story", "table": "$2.table", "col": 0, "count": 154})", true},
    {"table.insertColumnRight", "the table's columns", kTable,
     R"({"story": "$1.story", "table": "$2.table", "col": 0, "count": 153})",
     R"({"story": "$1.story", "table": "$2.table", "col": 0, "count": 154})", true},
    {"table.setColumnWidth", "the table's columns", kThreeColumns,
     R"({"story": "$1.story", "table": "$2.table", "cols": [0, 1], "width": 7726})",
     R"({"story": "$1.story", "table": "$2.table", "cols": [0, 1], "width": 7726.5})", true},
    {"type.para", "`leftIndent` + `firstLineIndent` + `rightIndent`", kCaretFrame,
     R"({"attrs": {"leftIndent": 50, "firstLineIndent": 10, "rightIndent": 39}})",
     R"({"attrs": {"leftIndent": 50, "firstLineIndent": 10, "rightIndent": 39.5}})", true},
    {"type.para", "`leftIndent` + `firstLineIndent` + `rightIndent`",
     "file.new {}\nframe.create {\"rect\": [0, 0, 400, 400], \"content\": \"text\", \"caret\": true}\n"
     "table.insert {\"rows\": 2, \"cols\": 2, \"width\": 200}\n"
     "table.select {\"story\": \"$1.story\", \"table\": \"$2.table\", \"row\": 1, \"col\": 0, \"what\": \"cell\"}\n",
     R"({"attrs": {"leftIndent": 91}})", R"({"attrs": {"leftIndent": 91.5}})", true},
    {"flex.set", "the container", kFlex, R"({"ids": ["$3.id"], "padding": [0, 77715, 0, 77715]})",
     R"({"ids": ["$3.id"], "padding": [0, 77715, 0, 77716]})"},
};

// An engine with a set-up already run on it, and the answers so far, which later calls can refer
// to. Check `fault` before using it: a set-up that stopped early leaves the engine partly
// prepared.
struct Run {
  engine::Engine engine = make_engine();
  // One entry a call, in order; the position is the number a "$n" reference uses.
  std::vector<json::Value> results;
  std::string fault;

  explicit Run(std::string_view setup) {
    auto steps = engine::parse_script_steps(setup);
    if (!steps) {
      fault = steps.error();
      return;
    }
    // The first refused step ends the set-up, since later steps may refer to its answer.
    for (const engine::ScriptStep& step : *steps)
      if (auto r = call(step.command, step.params); !r) {
        fault = fmt::format("{}: {}", step.command, r.error().display());
        return;
      }
  }
  engine::CommandResult call(std::string_view id, const json::Value& params) {
    // References are resolved against earlier answers only, as this call's own is added
    // afterwards. One that does not resolve comes back as a refusal of the call, and the command
    // is not run.
    auto resolved = engine::resolve_script_references(params, results);
    engine::CommandResult r = resolved ? engine::execute_command(engine, id, *resolved)
                                       : engine::CommandResult(fail(engine::CommandError::message(resolved.error())));
    // A refused call adds a null, so the answers after it keep their numbers.
    results.push_back(r ? *r : json::Value());
    return r;
  }
};

// An answer that is no object, or whose `warnings` is absent, not a list or empty, counts as no
// warning.
bool warns(const json::Value& answer) {
  const json::Value* listed = answer.is_object() ? answer.find("warnings") : nullptr;
  return listed && listed->is_array() && listed->size() > 0;
}

}  // namespace

// First looks for declared rules that no row of kEdges covers, then runs every row. `cases` is
// added to, not reset, and grows by one a row, even where the set-up fails or two rows edge the
// same rule.
std::vector<Failure> edge_value_rules(std::size_t& cases) {
  std::vector<Failure> found;
  // The script holds the set-up once and then both calls, so the "$n" references in them still
  // point at the set-up's lines.
  auto failure = [&](const RuleEdge& e, std::string what) {
    found.push_back({Invariant::kDeclaredRangeHeld, std::string(e.command), std::move(what),
                     fmt::format("{}\n{} {}\n{} {}", e.setup, e.command, e.at_edge, e.command, e.past)});
  };
  // Every rule a command declares has its edges here.
  for (const engine::CommandDescriptor& row : get_command_table().rows()) {
    if (!row.declared) continue;
    for (const engine::ValueRule& rule : row.declared->rules) {
      // Rows with an empty `rule` are left out here: every text starts with an empty one, so such
      // a row would pass for an edge of all its command's rules.
      const bool edged = std::ranges::any_of(kEdges, [&](const RuleEdge& e) {
        return e.command == row.id && !e.rule.empty() && rule.text.starts_with(e.rule);
      });
      // There is no call to show, so the script stays empty. Declaring a new rule therefore fails
      // this check until a row is added to kEdges.
      if (!edged) found.push_back({Invariant::kDeclaredRangeHeld, std::string(row.id),
                                   fmt::format("rule \"{}\" is not edged", rule.text), ""});
    }
  }
  for (const RuleEdge& e : kEdges) {
    ++cases;
    Run at(e.setup);
    if (!at.fault.empty()) {
      failure(e, "set-up: " + at.fault);
      continue;
    }
    auto taken = at.call(e.command, json::parse(e.at_edge).value());
    // A refusal here means the limit is stricter than the row says, a warning that the rule
    // already speaks up at its edge.
    if (!taken) failure(e, "at the edge refused: " + taken.error().display());
    else if (warns(*taken)) failure(e, "at the edge warned: " + json::to_compact(*taken).value_or("?"));

    // A fresh engine with the set-up that has just gone through in `at`.
    Run past(e.setup);
    const engine::DocumentSlot* slot = engine::active_slot(past.engine);
    // Taken before the call, to compare with afterwards. With no active document it is an empty
    // value, so a refused call that opened a document all the same is noticed too.
    const auto before = slot ? slot->document : decltype(slot->document){};
    auto beyond = past.call(e.command, json::parse(e.past).value());
    // A kept call is held only to being taken with some warning; neither the warning's wording nor
    // the resulting document is looked at.
    if (e.kept) {
      if (!beyond) failure(e, "past the edge refused, where the rule keeps it: " + beyond.error().display());
      else if (!warns(*beyond)) failure(e, "past the edge taken without a word");
    } else if (beyond) {
      // Taking the call is a failure here even if it warned.
      failure(e, "past the edge taken: " + json::to_compact(*beyond).value_or("?"));
    } else if (const engine::DocumentSlot* after = engine::active_slot(past.engine);
               (after ? after->document : decltype(after->document){}) != before) {
      // The active slot was looked up again after the call, so a refusal that switched to another
      // document is compared by what is active now.
      failure(e, "refused past the edge, the document changed");
    }
  }
  return found;
}

}  // namespace qw::commands::harness
