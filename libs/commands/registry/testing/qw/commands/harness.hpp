#pragma once
// A harness that thinks of cases itself: every command of the table is run
// in sequences from a small document holding the objects the commands need
// (frames with text, a table, a picture, a path, a group, layers, styles,
// swatches, pages, a parent page, a note, a condition, the conveyor), with
// parameters drawn from the commands' descriptions and from the edges
// callers get wrong (0, -5, 1e-320, 1e40, 2147483648, empty and very long
// names, the declared bounds of numbers and of texts' lengths and one past
// each, repeated ids, ids and names that name nothing, wrong types, left
// out parameters, nested records with a key nobody reads). After every
// step it checks what users rely on:
//   1. what saves, opens: each document the step changed (the active one
//      and any other open one) saved and opened again is the one saved,
//      and it exports to PDF, PNG and IDML;
//   2. a refusal changes nothing: the documents, the selection and caret,
//      the conveyor, the clipboard, the undo lists and the modified flags;
//   3. a success shows what its answer names (the ids it gives exist, a
//      count of changes matches a changed document, the pages it counts
//      are there), and one that changed nothing leaves no undo step and no
//      modified flag;
//   4. nothing stored lies outside the range its record declares (the
//      attribute sets' and the stored records' ranges, qw/doc/attr_ranges.hpp
//      and qw/doc/record_ranges.hpp), far past any page (kMaxPageSide)
//      where no declaration reaches farther, or is
//      a number no one meant (1e-320); no name that must be found again
//      could not be typed or shown again, or names two objects of a kind;
//      an id list holds each id once; and no style is based on or
//      followed by a style the document lacks, nor does a text name a
//      text variable past those defined (a delete, a rename or a paste
//      leaving a reference behind);
//   5. every step ends within a bound of its input's size, in time (its
//      bytes and its document's pages) and in memory (64 times the input).
// A sequence that breaks one is given back as a script that
// `quirewright-cli script FILE --keep-going` runs.
//
// The test target runs a fixed seed; the fuzz target takes the choices of
// one sequence from each input.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qw::commands::harness {

// Where a run's choices come from.
class Choices {
 public:
  virtual ~Choices() = default;
  // A number below `n` (0 when n ≤ 1, and once the choices have run out).
  virtual std::uint64_t below(std::uint64_t n) = 0;
  virtual bool exhausted() const = 0;
};

// From a seeded generator: never runs out.
class SeededChoices final : public Choices {
 public:
  explicit SeededChoices(std::uint64_t seed) : rng_(seed) {}
  std::uint64_t below(std::uint64_t n) override;
  bool exhausted() const override { return false; }

 private:
  std::mt19937_64 rng_;
};

// From the bytes of an input, as few as each choice needs.
class ByteChoices final : public Choices {
 public:
  explicit ByteChoices(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t below(std::uint64_t n) override;
  bool exhausted() const override { return at_ >= bytes_.size(); }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

enum class Invariant : std::uint8_t {
  kSavesAndOpens,
  kRefusalChangesNothing,
  kAnswerShowsChange,
  kStoredValuesInRange,
  kBoundedStep,
  kDeclaredRangeHeld,
  kNamesNameSomething,
  kRepeatKeepsIds,
  kRecordKeysHeld,
  kTakesWhatDescribeLists,
};
inline constexpr std::size_t kInvariants = 10;
// "1 what saves, opens", "2 a refusal changes nothing", …
std::string_view invariant_name(Invariant invariant);

struct Failure {
  Invariant invariant = Invariant::kSavesAndOpens;
  std::string command;  // the step that broke it
  std::string what;     // how
  std::string script;   // the sequence, fixture first, as a command script
};

struct Counts {
  std::size_t commands = 0;   // rows of the table the steps are drawn from
  std::size_t sequences = 0;
  std::size_t steps = 0;      // the steps run, the fixture's not counted
  std::size_t refused = 0;    // of those, the refused ones
  std::size_t checked = 0;    // documents saved, opened and exported
  std::size_t learned = 0;    // rows whose parameters, learned from their refusals, they take
  // Described optional keys (nested ones too) the sweep gave edges one at a
  // time in a call the row takes, beside the keys of the learned call.
  std::size_t optional_keys = 0;
  // Rows the sweep edged only after steps that gave the engine what their
  // refusal said it lacked (a book or a library open, a step to redo…).
  std::size_t set_up = 0;
  // Steps that gave a declared number (a member of a declared record too)
  // one of its bounds or a number just past one.
  std::size_t declared_edges = 0;
  // Of those, the steps that gave a text of a declared length its shortest
  // or longest length or a character past it.
  std::size_t declared_lengths = 0;
  // Steps whose state was held to the rules between values (insets within
  // their frame, indents within their column, a cell's insets within it).
  std::size_t state_rules = 0;
  std::array<std::size_t, kInvariants> failures{};
};

struct Options {
  // Where the files the steps read and write go; made and emptied by the
  // harness. Every path a step is given lies inside it.
  std::filesystem::path scratch;
  std::size_t steps = 12;  // at most, a sequence
  // Exports to PDF, PNG and IDML after every step that changed the
  // document (else only saving and opening again).
  bool exports = true;
  // The bounds of invariant 5: a step may take this long and grow the
  // process by this much, plus 64 times its input (its parameters and the
  // saved document).
  double step_seconds = 30;
  // Prints each step to the standard error before it runs: a step that
  // never ends (a long run stopped by hand) is the last one printed.
  bool trace = false;
  std::uint64_t step_bytes = std::uint64_t{768} << 20;
};

class Harness {
 public:
  explicit Harness(Options options);
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  // One sequence from the fixture: steps drawn from `choices` until it runs
  // out or the sequence is long enough. The first failure ends it.
  std::optional<Failure> run_sequence(Choices& choices);
  // The steps of `lines` ("command {params}", as a failure's script writes
  // them, references to the fixture's results too) as one sequence from
  // the fixture: a case a run found, kept as a test.
  std::optional<Failure> run_script(std::span<const std::string_view> lines);
  // Every row once for each number its valid parameters hold (nested ones
  // too), given as each of the numbers callers get wrong (1e40,
  // 2147483648, 1e-320, -5), and once for each name given empty or with a
  // NUL; each a sequence of one step (after what makes the row available)
  // from the fixture. The optional keys its description lists (and those
  // of the records it describes) are edged too, each added alone to a call
  // the row takes: all of them at once are often refused for how they go
  // together, before any is read. Every failure found, in table order.
  std::vector<Failure> sweep_edges();
  // Every declared number (members of declared records too), in the call
  // each row takes, at each finite bound and one past it, each on the
  // fixture: past a side that refuses, the command must refuse; past a side
  // the declaration clamps, it must do what it does at the bound. Each
  // parameter side that does neither, in table order (`checked` counts the
  // sides tried).
  std::vector<Failure> check_declared_ranges(std::size_t& checked);
  // Each row's call (the one it takes) drawn three ways on the fixture:
  // each declared lookup given a name that names nothing, and each declared
  // enumeration a word that is none of its words, which must be refused;
  // the call given twice, whose second run, where it changes
  // nothing but ids, must keep the ids and add no undo step; and each
  // record the declaration holds (not an open one) given a key it lacks,
  // which must be refused or named in a warning. Every failure, in table
  // order; `drawn` counts the calls of each kind.
  struct Drawn {
    std::size_t names = 0, repeats = 0, records = 0;
    std::size_t words = 0;  // enumerations given a word that is none of theirs
    std::size_t after_undo = 0;  // calls made with a step to redo
  };
  std::vector<Failure> check_names_repeats_and_records(Drawn& drawn);
  // Each member whose handler reads its form itself, in the call its row
  // takes, given each of member_probes' values (every JSON type, past each
  // bound, fractional, null, lists of each count and element), each on the
  // fixture: a value the schema `describe` shows refuses must be refused
  // with nothing changed, and one it takes must not be refused for its
  // type or range (a refusal for what the document holds may be). Every
  // failure, in table order; `probes` counts the calls.
  std::vector<Failure> check_members_take_what_describe_lists(std::size_t& probes);
  // The counts a document holds at most of something (its pages, its text
  // variables, the cells of a table): the rows whose call grows one on the
  // fixture are found, then each is run on the fixture taken to that most,
  // held to every invariant, and must leave the count within it. `tables`
  // adds a table at its most cells, which each step composes and saves
  // whole (a long run's). Every failure, in table order; `growers` counts
  // the calls run at a bound.
  std::vector<Failure> check_growers_at_bounds(bool tables, std::size_t& growers);
  const Counts& counts() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The package mutator: each stored number whose record declares its range
// (qw/doc/record_ranges.hpp, the attribute sets' qw/doc/attr_ranges.hpp),
// and each text of a declared length, written just past each end of it
// into the sample's first record of its kind that holds it, the document
// saved as a package and read back: the reader must refuse it by name or
// open it saying what it brought back (naming the field), and what opened
// saves and opens again without a word. Each case that does not, in the
// order of the declarations. `every` takes each every-th case of that
// order (1: all of them), a fixed sample.
struct MutationCounts {
  std::size_t cases = 0;    // fields and ends written past
  std::size_t held = 0;     // opened with a warning
  std::size_t refused = 0;  // refused by the record's or the package's reader
  std::size_t no_site = 0;  // the sample holds no record with that field (or the field holds no such number)
};
std::vector<Failure> mutate_stored_fields(MutationCounts& counts, std::size_t every = 1);

// The hand edits of a package's document.json: each stored field whose
// record declares its range (the attribute sets' too) written past each
// finite end of its range, given a value of the wrong type, given null and
// left out, in the sample's first record of its kind that holds it, the
// package written again with that text. The reader must refuse it naming
// the field, or open it (past the range or of the wrong type, saying so by
// the field's name; null, saying so or as the field left out opens); what
// opened holds nothing outside its ranges, saves and opens again to the
// same document without a word, and a later edit of it is not refused for
// what it holds. Each case that does not, in the order of the
// declarations; `every` takes each every-th case (1: all of them).
enum class HandEdit : std::uint8_t { kPastItsRange, kBelowItsRange, kWrongType, kNull, kMissing };
struct HandEditCounts {
  std::size_t cases = 0;
  std::size_t held = 0;       // opened saying what it brought back
  std::size_t defaulted = 0;  // left out, opened with the field's default
  std::size_t refused = 0;    // refused by the reader, naming the field
  std::size_t no_site = 0;    // no record of the sample holds the field
  std::vector<std::string> unheld;  // those fields, as "{record} {path}"
  // The fields no step of the fixture sets, added to a record's JSON, as
  // "{record} {path}".
  std::vector<std::string> added;
};
std::vector<Failure> hand_edit_stored_fields(HandEditCounts& counts, std::size_t every = 1);

// The IDML reader's values that land in stored fields: the fixture the
// hand edits use exported as IDML, and in it the first attribute holding
// numbers of each element and attribute name of each kind of part given
// 1e40, -1e40, -1, 0, 4294967297, NaN and a word (in a list, its first
// number); a page item inside 200 groups; a name of 100,000 characters.
// Each package is read as a file opened: refused with a message, or a
// whole document holding nothing outside its ranges that saves and opens
// again the same without a word. Each case that does not; `every` takes
// each every-th case (1: all of them).
struct ImportMutationCounts {
  std::size_t cases = 0;
  std::size_t imported = 0;
  std::size_t refused = 0;
};
std::vector<Failure> mutate_idml_values(ImportMutationCounts& counts, std::size_t every = 1);
// The same for a Word file placed into a text frame: the first number of
// each element and attribute name of its body, styles and numbering given
// 99999999999, -99999999999, -1, 0, 1e40, NaN and a word; tables nested 100
// deep, a style's name of 100,000 characters, a paragraph of a million.
std::vector<Failure> mutate_docx_values(ImportMutationCounts& counts, std::size_t every = 1);

// Each rule between values a command declares (and the page's own rules,
// on the commands that edit pages), at its edge and one past it, each on
// a document of its own: at the edge the call is taken without a warning;
// past it refused by name with the document as it was, or taken with a
// warning where the rule keeps it. A declared rule without such a case is
// a failure too. `cases` counts the rules edged.
std::vector<Failure> edge_value_rules(std::size_t& cases);

// The fuzz target's body: the input's bytes are the choices of one
// sequence; a failure is printed with its script and ends the process, so
// that libFuzzer keeps the input.
void fuzz_one(const std::uint8_t* data, std::size_t size);

}  // namespace qw::commands::harness
