#pragma once
// The command harness's steps: what each is drawn from (the table's rows,
// their descriptions, the active document) and how an answer is held to the
// change it names.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/commands/harness.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/param_keys.hpp"

namespace qw::commands::harness {

struct Step {
  std::string command;
  json::Value params;
};

// Writes a file of the bytes; false when it could not.
bool write_bytes(const std::filesystem::path& path, std::string_view bytes);

// The files steps read: a picture, a text file, a table of records, a
// document, a swatch-free style source; in `scratch`.
void write_scratch_files(const std::filesystem::path& scratch);

// Draws steps: a row of the table and parameters from its description,
// valid or with one edge; a row the engine would not run yet is often
// preceded by a step that makes it available (something selected, the
// caret in a story or a table).
class Steps {
 public:
  // `learned` gives parameters a row took before (null when none).
  using Learned = std::function<const json::Value*(const engine::CommandDescriptor&)>;
  Steps(Choices& choices, std::filesystem::path scratch, const std::vector<const engine::CommandDescriptor*>& rows,
        Learned learned);
  Step next(const engine::Engine& engine);

 private:
  Choices& choices_;
  std::filesystem::path scratch_;
  const std::vector<const engine::CommandDescriptor*>& rows_;
  Learned learned_;
  const engine::CommandDescriptor* pending_ = nullptr;
  int prepared_ = 0;
};

// Valid parameters for the row as drawn from its description: every member
// it lists, each with a value of its kind.
json::Value drawn_parameters(Choices& choices, const std::filesystem::path& scratch, const engine::CommandDescriptor& row,
                             const engine::Engine& engine);

// A value for one described member of the row, as drawn_parameters draws
// it.
json::Value drawn_value(Choices& choices, const std::filesystem::path& scratch, const engine::CommandDescriptor& row,
                        const engine::Engine& engine, const engine::DescribedParameter& member);

// The parameters mended after the refusal `error` (its display text) says
// what it wanted: a member of another type, a value among the ones it
// names, an object that exists, a field it knows. False when the refusal
// says nothing to mend.
bool mend_parameters(Choices& choices, const engine::Engine& engine, std::string_view command, json::Value& params,
                     std::string_view error);

// The parameters as no step may leave them: a print is a dry run, a script
// runs a script of harmless steps.
void keep_inside(std::string_view command, json::Value& params);

// The row with valid parameters and, one step each, every number in them
// put as 1e40, 2147483648, 1e-320 and -5, every name as empty and as one
// holding a NUL. With `under` (a dotted path: "insets", "rule.weight"), only
// the values at it and inside it.
std::vector<Step> edge_steps(const engine::CommandDescriptor& row, const json::Value& base,
                             std::string_view under = {});
// For the sweep: the steps that give the engine what `refusal` says it
// lacks and the fixture does not hold (a book or a library open, a step to
// redo, something copied, a saved file, a transform to repeat, a picture in
// the place cursor, a guide, an endnote, a hyperlink, bookmarks, a colour
// group, a text variable), and `params` mended where it names what the
// fixture holds under another kind of id (layers, notes) or what the setup
// made, run on `engine` to learn its ids. Nothing when the refusal names
// nothing of the kind.
std::optional<std::vector<Step>> sweep_setup(const std::filesystem::path& scratch, engine::Engine engine,
                                             std::string_view refusal, json::Value& params);

// A step that makes the row available on the engine as it is; none when it
// is, or when nothing here can make it so.
std::optional<Step> step_preparation(Choices& choices, const engine::CommandDescriptor& row,
                                     const engine::Engine& engine);

// How many objects (groups' children among them, parent pages' too) are
// new in `after` or differ from what they were (a group when anything in
// it did), and how many of those stand on their spreads themselves.
struct ItemChanges {
  std::size_t top = 0, all = 0;
};
ItemChanges items_changed(const doc::Document& before, const doc::Document& after);

// The document.json text less the stories' edit counters (what a saved
// file holds of the document), and the first line where two such texts
// differ, both ways.
std::string content_text(const doc::Document& d);
std::string first_difference(std::string_view a, std::string_view b);

// Why the answer of a success does not match the change: ids it gives that
// name nothing, a count of changes the document does not show (an object
// command's count of the objects it changed or moved lies within
// items_changed's two counts),
// pages it counts that are not there, a story, table or object id the
// document never handed out. None when it matches.
std::optional<std::string> answer_mismatch(const Step& step, const json::Value& answer, const doc::Document& before,
                                           const doc::Document& after, bool changed);

// Why the schema `describe` shows for a command's parameters (or a member
// of it, at `path`) refuses `v`, by the first fault found; none when it
// takes it. A member given as null where its schema takes no null counts
// as left out, as the gate reads it; a number past a side the schema says
// is clamped is taken.
std::optional<std::string> schema_refusal(const json::Value& schema, const json::Value& v, const std::string& path);

// The schema of the member at a declared path ("attrs.kerning",
// "anchors[].p") within a command's schema, and whether the call must give
// it; none where the schema lists no such member.
const json::Value* member_schema(const json::Value& schema, std::string_view path, bool& required);

// The values a member is probed with to hold what its handler takes to
// what `describe` lists: one of each JSON type, each bound and the nearest
// number past it, a fraction where a whole number is wanted, a word of its
// enumeration and one of none, lists of each element type and of counts
// past what it takes, and a record's members each of another type.
std::vector<json::Value> member_probes(const engine::ParamDecl& d);

}  // namespace qw::commands::harness
