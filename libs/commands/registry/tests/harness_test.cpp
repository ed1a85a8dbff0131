// The command harness on a fixed seed: sequences of steps drawn from every
// command of the table, checked after every step (qw/commands/harness.hpp).
// A failure prints the sequence as a script to run with quirewright-cli.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <fmt/format.h>

#include "qw/base/testing/fuzz_smoke.hpp"
#include "qw/base/testing/tests_folder.hpp"
#include "qw/commands/harness.hpp"
#include "qw/commands/registry.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::harness {
namespace {

// A scratch folder of this process's own: the harness empties its folder when
// it starts, and the suite of another checkout may run the same test at once.
std::filesystem::path scratch(const char* name) {
  return std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()));
}

TEST(Harness, AFixedSeedBreaksNothing) {
  Options options;
  options.scratch = scratch("qw-harness-test");
  Harness harness(options);
  SeededChoices choices(20261230);
  std::size_t failed = 0;
  for (int sequence = 0; sequence < 150 && failed < 5; ++sequence)
    if (auto f = harness.run_sequence(choices)) {
      ++failed;
      ADD_FAILURE() << f->script;
    }
  const Counts& c = harness.counts();
  std::string by_invariant;
  for (std::size_t i = 0; i < kInvariants; ++i) by_invariant += " " + std::to_string(c.failures[i]);
  std::printf("harness: %zu commands, %zu sequences, %zu steps (%zu refused), %zu documents checked, %zu states held "
              "to the rules between values; failures by invariant:%s\n",
              c.commands, c.sequences, c.steps, c.refused, c.checked, c.state_rules, by_invariant.c_str());
  if (!failed) std::filesystem::remove_all(options.scratch);
}

// Sequences from fresh seeds, for a long run outside the suite: set
// QW_HARNESS_SEED to the first seed and QW_HARNESS_SECONDS to how long to
// run; seed after seed, each runs a batch of sequences, printed with its
// counts, and every failure is printed as its script. Skipped otherwise.
// QW_HARNESS_TRACE=1 prints each step before it runs, for a step that does
// not end; QW_HARNESS_STEPS sets the most steps a sequence takes (12), for
// the larger documents longer sequences reach.
TEST(Harness, FreshSeedsForALongRun) {
  const char* first = std::getenv("QW_HARNESS_SEED");
  const char* seconds = std::getenv("QW_HARNESS_SECONDS");
  if (!first || !seconds) GTEST_SKIP() << "set QW_HARNESS_SEED and QW_HARNESS_SECONDS for a long run";
  Options options;
  options.scratch = scratch("qw-harness-long");
  const char* trace = std::getenv("QW_HARNESS_TRACE");
  options.trace = trace && std::string_view(trace) == "1";
  if (const char* steps = std::getenv("QW_HARNESS_STEPS")) options.steps = std::max(1ull, std::strtoull(steps, nullptr, 10));
  Harness harness(options);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(std::strtoull(seconds, nullptr, 10));
  std::size_t failed = 0;
  for (std::uint64_t seed = std::strtoull(first, nullptr, 10); std::chrono::steady_clock::now() < until; ++seed) {
    SeededChoices choices(seed);
    const Counts before = harness.counts();
    for (int sequence = 0; sequence < 20 && std::chrono::steady_clock::now() < until; ++sequence)
      if (auto f = harness.run_sequence(choices)) {
        ++failed;
        ADD_FAILURE() << "seed " << seed << ", sequence " << sequence << ": " << invariant_name(f->invariant) << ": "
                      << f->command << ": " << f->what << "\n"
                      << f->script;
      }
    const Counts& c = harness.counts();
    std::printf("seed %llu: %zu sequences, %zu steps (%zu refused), %zu documents checked\n",
                static_cast<unsigned long long>(seed), c.sequences - before.sequences, c.steps - before.steps,
                c.refused - before.refused, c.checked - before.checked);
    std::fflush(stdout);
  }
  const Counts& c = harness.counts();
  std::printf("long run: %zu sequences, %zu steps (%zu refused), %zu documents checked, %zu failures\n", c.sequences,
              c.steps, c.refused, c.checked, failed);
  if (!failed) std::filesystem::remove_all(options.scratch);
}

// Each case a sequence of steps from the fixture, as a found case is kept:
// every step taken, and none breaking an invariant.
void sequences_hold(const char* name, const std::vector<std::vector<std::string_view>>& cases) {
  Options options;
  options.scratch = scratch(name);
  options.exports = false;
  Harness harness(options);
  for (const auto& steps : cases)
    if (auto f = harness.run_script(steps)) ADD_FAILURE() << f->script;
  EXPECT_EQ(harness.counts().refused, 0u);
  std::filesystem::remove_all(options.scratch);
}

// Text being composed is not yet the document's: a step that ends the
// composition and puts the same text there for good (a paste, typing) adds
// it, with its undo step, and that is no change the answer hides.
TEST(Harness, AStepThatCommitsComposedTextChangesTheDocument) {
  sequences_hold("qw-harness-compose",
                 {
                     {R"(text.select {"anchor":30,"focus":30,"story":"$1.story"})", R"(text.compose {"text":"été"})",
                      R"(edit.paste {"inPlace":true,"text":"été"})"},
                     {R"(text.select {"anchor":30,"focus":30,"story":"$1.story"})", R"(text.compose {"text":"été"})",
                      R"(text.insert {"text":"été"})"},
                     {R"(text.select {"anchor":30,"focus":30,"story":"$1.story"})", R"(text.compose {"text":"été"})",
                      R"(text.compose {"text":"été"})", R"(edit.paste {"text":"été"})", R"(edit.undo {})"},
                 });
}

// An object command's count holds a group and its child named together as
// two, and a copied group as one, though the group's record changes with
// its child and a copy of it brings its children.
TEST(Harness, CountsOfGroupsAndTheirChildrenMatchTheChange) {
  sequences_hold("qw-harness-groups", {
                                          {R"(object.swapFillStroke {"ids":[11,15,21,11,11]})"},
                                          {R"(object.matchAttributes {"from":13,"ids":[21,16]})"},
                                          {R"(edit.selectAll {})", R"(transform.move {"copy":true,"dx":263.0})"},
                                      });
}

// Every command with each number of its parameters given as the numbers
// callers get wrong, and each name empty or holding a NUL: nothing far past
// any page, no subnormal number and no such name is stored, whatever
// else the answers are.
TEST(Harness, EveryNumberAndNameAtItsEdges) {
  Options options;
  options.scratch = scratch("qw-harness-sweep");
  options.exports = false;
  Harness harness(options);
  const std::vector<Failure> found = harness.sweep_edges();
  std::set<std::string> commands;
  for (const Failure& f : found) {
    commands.insert(f.command);
    ADD_FAILURE() << invariant_name(f.invariant) << ": " << f.command << ": " << f.what << "\n"
                  << f.script.substr(f.script.rfind("# the steps"));
  }
  const Counts& c = harness.counts();
  std::printf("sweep: %zu steps (%zu optional keys edged alone, %zu at declared bounds, %zu of them texts' lengths, "
              "%zu rows set up first), %zu failures in %zu commands\n",
              c.steps, c.optional_keys, c.declared_edges, c.declared_lengths, c.set_up, found.size(), commands.size());
  engine::DeclarationCounts declared;
  std::size_t rows = 0;
  for (const engine::CommandDescriptor& row : get_command_table().rows())
    if (row.declared) {
      ++rows;
      engine::count_declaration(*row.declared, declared);
    }
  std::printf("declared: %zu of %zu commands, %zu parameters and members (%zu with a range, %zu optional by a "
              "default, %zu texts of which %zu have a length)\n",
              rows, get_command_table().size(), declared.declared, declared.ranged, declared.defaulted, declared.texts,
              declared.lengthed);
  if (found.empty()) std::filesystem::remove_all(options.scratch);
}

// Every declared number at each bound and one past it: past a side that
// refuses the command refuses, past one the declaration clamps it does
// what it does at the bound. The counts are the closing note's.
TEST(Harness, EveryDeclaredRangeHolds) {
  Options options;
  options.scratch = scratch("qw-harness-ranges");
  options.exports = false;
  Harness harness(options);
  std::size_t sides = 0;
  const std::vector<Failure> found = harness.check_declared_ranges(sides);
  std::set<std::string> commands;
  for (const Failure& f : found) {
    commands.insert(f.command);
    ADD_FAILURE() << f.command << ": " << f.what;
  }
  engine::DeclarationCounts declared;
  for (const engine::CommandDescriptor& row : get_command_table().rows())
    if (row.declared) engine::count_declaration(*row.declared, declared);
  std::printf("declared ranges: %zu parameters and members with a range, %zu refused past it, %zu clamped on a "
              "side; %zu sides tried, %zu not held in %zu commands\n",
              declared.ranged, declared.ranged - declared.clamped, declared.clamped, sides, found.size(),
              commands.size());
  if (found.empty()) std::filesystem::remove_all(options.scratch);
}

// Each row's call with each lookup naming nothing, each enumeration given
// a word of none, given twice, with each record given a key it lacks, and
// with a step to redo.
// The counts are the closing note's.
TEST(Harness, NamesRepeatsAndRecordsHold) {
  Options options;
  options.scratch = scratch("qw-harness-draws");
  options.exports = false;
  Harness harness(options);
  Harness::Drawn drawn;
  const std::vector<Failure> found = harness.check_names_repeats_and_records(drawn);
  for (const Failure& f : found)
    ADD_FAILURE() << invariant_name(f.invariant) << ": " << f.command << ": " << f.what << "\n" << f.script;
  engine::DeclarationCounts declared;
  for (const engine::CommandDescriptor& row : get_command_table().rows())
    if (row.declared) engine::count_declaration(*row.declared, declared);
  std::printf("draws: %zu lookups declared; %zu names that name nothing, %zu words of no enumeration, %zu calls given "
              "twice, %zu records given an unknown key, %zu calls with a step to redo; %zu not held\n",
              declared.lookups, drawn.names, drawn.words, drawn.repeats, drawn.records, drawn.after_undo, found.size());
  if (found.empty()) std::filesystem::remove_all(options.scratch);
}

// Each member whose handler reads its form itself takes what describe
// lists: a value its schema refuses (another type, past a bound, a
// fraction where whole, a word it lacks, a list of a count it does not
// take) is refused with nothing changed, and one it lists is not refused
// for its type or range.
// The members whose handlers read them otherwise than describe lists, each
// for a reason of its command: a value of another type passed over as left
// out, a range worded by another value, a record read in another form too.
struct Kept {
  std::string_view command;
  std::string_view path;
  std::string_view why;
};
constexpr Kept kKept[] = {
    {"article.options", "order", "entries that are no id are passed over"},
    {"button.set", "url", "read only when `action` is url; passed over otherwise"},
    {"color.convert", "color", "the colour record's members are its `model`'s"},
    {"edit.stepAndRepeat", "count", "passed over when rows and columns are given"},
    {"edit.stepAndRepeat", "rows", "rows \u00d7 columns at most 1000: a range by the other value"},
    {"edit.stepAndRepeat", "columns", "rows \u00d7 columns at most 1000: a range by the other value"},
    {"form.set", "options", "a value of another type is passed over"},
    {"guide.add", "position", "its range is the guide's orientation's"},
    {"hyperlink.create", "email", "a value of another type is passed over"},
    {"hyperlink.create", "page", "a value of another type is passed over"},
    {"layout.pages.applyParent", "parent", "a value of another type is passed over"},
    {"layout.pages.insert", "parent", "a value of another type is passed over"},
    {"layout.rotateSpreadView", "angle", "a multiple of 90 degrees, null among the refused"},
    {"links.relinkFolder", "assets", "a value of another type is passed over"},
    {"liquid.pageRule", "pages", "entries that are no page number are passed over"},
    {"list.define", "continueAcrossStories", "a value of another type counts as absent"},
    {"object.qrCode", "content", "read only for a url or text code; passed over otherwise"},
    {"object.rename", "ids", "entries that are no id are passed over"},
    {"page.transition", "pages", "entries that are no page number are passed over"},
    {"prefs.set", "autocorrectList", "a list of pairs, each pair's form the tuple reader's"},
    {"spelling.setWords", "words", "of the words, the strings are taken and the rest passed over"},
    {"style.paragraph.create", "para.grepStyles", "a record of the list read in its array form too"},
    {"style.paragraph.create", "para.kinsoku", "the kinsoku record read in its array form too"},
    {"style.paragraph.create", "para.nestedLineStyles", "a record of the list read in its array form too"},
    {"style.paragraph.create", "para.nestedStyles", "a record of the list read in its array form too"},
    {"style.paragraph.create", "para.ruleAbove", "the rule record read in its array form too"},
    {"style.paragraph.create", "para.ruleBelow", "the rule record read in its array form too"},
    {"table.dropCells", "from", "a coordinate that is no number is read as 0"},
    {"table.dropCells", "to", "a coordinate that is no number is read as 0"},
    {"table.options", "altCols", "true turns the default alternating fills on"},
    {"table.options", "altRows", "true turns the default alternating fills on"},
    {"type.openType", "stylisticSets", "entries that are no set number are passed over"},
    {"type.warichu", "charsAfterBreak", "a value of another kind is ignored"},
    {"type.warichu", "charsBeforeBreak", "a value of another kind is ignored"},
    {"type.warichu", "lines", "a value of another kind is ignored"},
};

const Kept* kept_for(const Failure& f) {
  for (const Kept& k : kKept) {
    if (f.command != k.command) continue;
    const std::string named = fmt::format("`{}", k.path);
    if (f.what.starts_with(named + "`") || f.what.starts_with(named + "[") ||
        f.what.find("which describe refuses: " + named) != std::string::npos)
      return &k;
  }
  return nullptr;
}

TEST(Harness, MembersReadByTheirHandlersTakeWhatDescribeLists) {
  Options options;
  options.scratch = scratch("qw-harness-described");
  options.exports = false;
  Harness harness(options);
  std::size_t probes = 0;
  const std::vector<Failure> found = harness.check_members_take_what_describe_lists(probes);
  std::set<std::string> commands;
  std::set<const Kept*> kept;
  std::size_t failed = 0;
  for (const Failure& f : found) {
    if (const Kept* k = kept_for(f)) {
      kept.insert(k);
      continue;
    }
    ++failed;
    commands.insert(f.command);
    ADD_FAILURE() << f.command << ": " << f.what;
  }
  std::printf("members read by their handlers: %zu calls probed, %zu not as described in %zu commands; %zu members "
              "kept as their commands read them\n",
              probes, failed, commands.size(), kept.size());
  EXPECT_GT(probes, 0u);
  if (found.empty()) std::filesystem::remove_all(options.scratch);
}

// Every call that grows a count of the document (its pages, its text
// variables) run on the fixture taken to the most it holds: refused, or
// leaving the count within it, and held to every invariant.
void growers_hold(const char* name, bool tables) {
  Options options;
  options.scratch = scratch(name);
  options.exports = false;
  Harness harness(options);
  std::size_t growers = 0;
  for (const Failure& f : harness.check_growers_at_bounds(tables, growers))
    ADD_FAILURE() << invariant_name(f.invariant) << ": " << f.command << ": " << f.what << "\n" << f.script;
  std::printf("growers at their bounds: %zu calls\n", growers);
  EXPECT_GT(growers, 0u);
  std::filesystem::remove_all(options.scratch);
}

TEST(Harness, EveryGrowerStopsAtTheBound) { growers_hold("qw-harness-bounds", false); }

// The same with a table at its most cells, which every step composes and
// saves whole: a long run's (QW_HARNESS_SEED set).
TEST(Harness, EveryGrowerStopsAtTheMostCellsOfATable) {
  if (!std::getenv("QW_HARNESS_SEED")) GTEST_SKIP() << "set QW_HARNESS_SEED for a long run";
  growers_hold("qw-harness-table-bounds", true);
}

// The package mutator's cases, a fixed sample of them in the suite (each
// saves and reads the sample twice); the counts are the closing note's.
void mutate_stored_fields_checked(std::size_t every) {
  MutationCounts counts;
  for (const Failure& f : mutate_stored_fields(counts, every)) ADD_FAILURE() << f.what;
  std::printf("package mutator: %zu cases, %zu opened with a warning, %zu refused, %zu with no record to hold them\n",
              counts.cases, counts.held, counts.refused, counts.no_site);
  EXPECT_GT(counts.held, 0u);
  EXPECT_GT(counts.refused, 0u);
}

TEST(Harness, StoredFieldsPastTheirRangeAreHeldOrRefusedOnRead) { mutate_stored_fields_checked(9); }

// Every case of the mutator, for the long run outside the suite: set
// QW_HARNESS_SECONDS (as for the fresh seeds). Skipped otherwise.
TEST(Harness, EveryStoredFieldPastItsRangeForALongRun) {
  if (!std::getenv("QW_HARNESS_SECONDS")) GTEST_SKIP() << "set QW_HARNESS_SECONDS for a long run";
  mutate_stored_fields_checked(1);
}

// document.json edited by hand: every stored field with a declared range
// past each end of it, of the wrong type, null and left out, each opened as
// a package, in a fixture the commands built from the sample to hold each
// of them.
TEST(Harness, HandEditedStoredFieldsOpenHeldOrAreRefusedByName) {
  HandEditCounts counts;
  for (const Failure& f : hand_edit_stored_fields(counts)) ADD_FAILURE() << f.what;
  std::printf("hand edits: %zu cases, %zu opened saying so, %zu opened with the default, %zu refused by name, %zu with "
              "no record to hold them\n",
              counts.cases, counts.held, counts.defaulted, counts.refused, counts.no_site);
  // Every ranged field is edited: the fixture holds it, or it is added to
  // a record of its kind.
  for (const std::string& f : counts.unheld) ADD_FAILURE() << f << ": no record of the fixture holds it";
  for (const std::string& f : counts.added) std::printf("  set by no step of the fixture, added: %s\n", f.c_str());
  EXPECT_GT(counts.held, 0u);
  EXPECT_GT(counts.defaulted, 0u);
}

// IDML files (and Word files placed into a frame) whose numbers lie past
// every field's range, nest deeper than items do or name things at great
// length: each refused with a message or
// opened as a whole document in range that saves and opens again the same.
// A fixed sample of the cases in the suite, all of them in a long run.
// The same for Word files placed into a frame.
void import_values_checked(const char* reader, std::vector<Failure> (*mutate)(ImportMutationCounts&, std::size_t),
                           std::size_t every) {
  ImportMutationCounts counts;
  for (const Failure& f : mutate(counts, every)) ADD_FAILURE() << f.what;
  std::printf("%s values: %zu cases, %zu imported, %zu refused\n", reader, counts.cases, counts.imported,
              counts.refused);
  EXPECT_GT(counts.imported, 0u);
}

TEST(Harness, IdmlValuesPastTheirRangeImportHeldOrAreRefused) { import_values_checked("IDML", mutate_idml_values, 7); }
TEST(Harness, WordValuesPastTheirRangePlaceHeldOrAreRefused) { import_values_checked("Word", mutate_docx_values, 3); }

TEST(Harness, EveryImportedValuePastItsRangeForALongRun) {
  if (!std::getenv("QW_HARNESS_SECONDS")) GTEST_SKIP() << "set QW_HARNESS_SECONDS for a long run";
  import_values_checked("IDML", mutate_idml_values, 1);
  import_values_checked("Word", mutate_docx_values, 1);
}

TEST(Harness, EveryRuleBetweenValuesHoldsAtItsEdge) {
  std::size_t cases = 0;
  for (const Failure& f : edge_value_rules(cases)) ADD_FAILURE() << f.command << ": " << f.what << "\n" << f.script;
  std::printf("rules between values: %zu edged\n", cases);
}

// The fuzz target's smoke corpus, each file the choices of one sequence as
// the target reads them: what a long run starts from breaks nothing.
TEST(Harness, TheFuzzCorpusBreaksNothing) {
  Options options;
  options.scratch = scratch("qw-harness-corpus");
  options.steps = 16;
  Harness harness(options);
  const std::vector<std::string> seeds = qw::testing::fuzz_corpus(qw::testing::tests_folder() / "../fuzz/corpus/harness");
  std::size_t failed = 0;
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    ByteChoices choices({reinterpret_cast<const std::uint8_t*>(seeds[i].data()), seeds[i].size()});
    if (auto f = harness.run_sequence(choices)) {
      ++failed;
      ADD_FAILURE() << "input " << i << ": " << f->script;
    }
  }
  EXPECT_GT(harness.counts().steps, seeds.size()) << "the seeds ran no sequence of steps";
  if (!failed) std::filesystem::remove_all(options.scratch);
}

}  // namespace
}  // namespace qw::commands::harness
