// The rows of the text group of the command table.
#include "qw/commands/text/text_commands.hpp"

#include <fmt/format.h>

#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/engine/attr_params.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/name_params.hpp"
#include "qw/engine/text_offsets.hpp"

namespace qw::commands {
namespace {
// The menu path of story.setDirection. The similarly named parameter list kStoryDirection belongs
// to another command, type.storyDirection, so the two must not be paired.
constexpr std::string_view kStoryDirectionMenu[] = {"Type", "Story Column Direction"};
// Shared by the placeholder text and change case rows, which therefore sit in the same menu.
constexpr std::string_view kTypeMenu[] = {"Type"};

using T = engine::DeclaredType;

// Frames, stories and offsets are read in the handlers' own words ("missing
// frame", "`story` must be a non-negative integer"), a point within the
// widest spread, and the words of a direction, a unit or a case by the
// handler that names one it does not know; a flag that is no flag is
// refused here ("must be true or false").
constexpr engine::ParamDecl kFrame{.name = "frame", .type = T::kInteger, .required = true, .minimum = 0,
                                   .fault_words = "`frame` must be a non-negative integer"};
// The same frame without `required`, for commands that can find their story by another way. Both
// declarations carry the same fault words, so a change of wording has to be made in each.
constexpr engine::ParamDecl kFrameGiven{.name = "frame", .type = T::kInteger, .minimum = 0,
                                        .fault_words = "`frame` must be a non-negative integer"};
// The declaration for a point whose absence is reported as "missing `point`", with the backquotes;
// kUnitPoint differs from it only in that message.
constexpr engine::ParamDecl kPoint = engine::point_param("point", "x, y; spread coordinates", "missing `point`");
// Select Word and Select Text Unit name a point left out in their own words.
constexpr engine::ParamDecl kUnitPoint = engine::point_param("point", "x, y; spread coordinates", "missing point");
// Required here and optional in kStoryGiven, as with the two frames; a negative number gets the
// same words in both.
constexpr engine::ParamDecl kStory{.name = "story", .type = T::kInteger, .required = true, .minimum = 0,
                                   .fault_words = "`story` must be a non-negative integer"};
constexpr engine::ParamDecl kStoryGiven{.name = "story", .type = T::kInteger, .minimum = 0,
                                        .fault_words = "`story` must be a non-negative integer"};
// Used wherever text is taken as it comes, with no bound on its length. The ruby reading has a
// bound and a fallback, so it declares its own `text`.
constexpr engine::ParamDecl kText{.name = "text", .type = T::kString, .required = true};
// It has no fallback on purpose of the commands that toggle: a call without `on` must stay
// distinct from one with `on` false. A flag made by flag() loses that distinction, so it cannot
// stand in for this one.
constexpr engine::ParamDecl kOn{.name = "on", .type = T::kBool};

// A flag the handler reads as false when it is left out.
constexpr engine::ParamDecl flag(std::string_view name) {
  // The fallback is written as the literal's text, so false is "false" here and the string
  // fallbacks further down carry their own quotes, as in "\"word\"".
  return {.name = name, .type = T::kBool, .fallback = "false"};
}
// A byte offset into a story's text, any fault of it in `words`.
constexpr engine::ParamDecl offset(std::string_view name, bool required, std::string_view words) {
  // The range has only a lower bound, since a story's length is not known at declaration. The
  // `start` of kReplaceRange is spelled out instead of built here because it also needs a fallback
  // of 0.
  return {.name = name, .type = T::kInteger, .required = required, .minimum = 0, .fault_words = words};
}

// The arrays are kept apart from their lists so that declarations such as kFrame can be reused in
// several of them.
const engine::ParamDecl kPointMembers[] = {kFrame, kPoint};
// Used by five rows: placing the caret, extending the selection, and selecting a sentence, a
// paragraph or a story. A member added here reaches all of them. The rows store the address of a
// list, so each list has to live at namespace scope and outlast the table.
const engine::ParamList kAtPoint{kPointMembers};
const engine::ParamDecl kWordAtPointMembers[] = {kFrame, kUnitPoint};
// Kept apart from kAtPoint only for the wording of a missing point.
const engine::ParamList kWordAtPoint{kWordAtPointMembers};
// `moved` is required because it tells a drag from a click, and a guess would either move text or
// lose the drag; `copy` only refines a drag and is false when left out.
const engine::ParamDecl kReleaseMembers[] = {
    kFrame, kPoint, {.name = "moved", .type = T::kBool, .required = true}, flag("copy")};
const engine::ParamList kRelease{kReleaseMembers};
// The names appear again in the fault words of kSelectAt and in the usage text of text.selectAt,
// so a new unit has to be added in all three places.
constexpr std::string_view kUnits[] = {"word", "line", "paragraph", "story"};
// A call that names no unit selects a word. In the fault words `{}` marks the place of the name
// that was not recognised, so "page" would read "unknown unit `page` (word, line, paragraph or
// story)".
const engine::ParamDecl kSelectAtMembers[] = {
    kFrame, kUnitPoint, {.name = "unit", .type = T::kString, .fallback = "\"word\"", .values = kUnits, .own_words = "unknown unit `{}` (word, line, paragraph or story)"}};
const engine::ParamList kSelectAt{kSelectAtMembers};
// Offsets left out are the story's start; past its end, its end.
const engine::ParamDecl kSelectMembers[] = {kStory, offset("anchor", false, "`anchor` must be a UTF-8 byte offset (a non-negative integer)"), offset("focus", false, "`focus` must be a UTF-8 byte offset (a non-negative integer)")};
// Neither offset is required, so a call with just a story is valid. `anchor` and `focus` may come
// in either order, as no rule compares them, unlike the `start` and `end` of kReplaceRange.
const engine::ParamList kSelect{kSelectMembers};
// Text is the sole requirement; `raw` has to be given as true to keep straight quotes.
const engine::ParamDecl kInsertMembers[] = {kText, flag("raw")};
const engine::ParamList kInsert{kInsertMembers};
const engine::ParamDecl kTextMembers[] = {kText};
// For text.compose, which has no `raw` flag. Its text is required even to drop the composition:
// that is done with an empty string, not by leaving the member out.
const engine::ParamList kTextOnly{kTextMembers};
// Both flags are independent, which gives four deletions: either direction, by character or by
// word.
const engine::ParamDecl kDeleteMembers[] = {flag("forward"), flag("word")};
const engine::ParamList kDelete{kDeleteMembers};
// The usage text of text.move lists the same eight names by hand and has to follow a change here.
constexpr std::string_view kDirections[] = {"left",      "right",   "up",         "down",
                                            "lineStart", "lineEnd", "storyStart", "storyEnd"};
// The direction falls back to "right", so a call without members is valid and moves without
// extending or going by words.
const engine::ParamDecl kMoveMembers[] = {
    {.name = "dir", .type = T::kString, .fallback = "\"right\"", .values = kDirections, .own_words = "unknown dir `{}`"},
    flag("extend"),
    flag("word")};
const engine::ParamList kMove{kMoveMembers};
// A story by id, else a frame's, else the selection's.
const engine::ParamDecl kSetDirectionMembers[] = {
    kStoryGiven, kFrameGiven,
    {.name = "direction", .type = T::kString, .required = true, .values = doc::EnumTraits<doc::TextDirection>::names,
     .own_check = true}};
// The accepted directions come from the enum's own names and follow it by themselves; the usage
// text of story.setDirection spells them out and does not.
const engine::ParamList kSetDirection{kSetDirectionMembers};
// Both members are required: a call that leaves out the text is refused instead of being taken as
// a request to empty the story.
const engine::ParamDecl kSetTextMembers[] = {kStory, kText};
const engine::ParamList kSetText{kSetTextMembers};
// An end before the start inserts; offsets past the end are the end. A
// start left out (or given as null) is the story's start, an end left out
// the start.
const engine::ParamDecl kReplaceRangeMembers[] = {
    kStory,
    {.name = "start", .type = T::kInteger, .minimum = 0, .fallback = "0",
     .fault_words = "`start` must be a UTF-8 byte offset (a non-negative integer)"},
    offset("end", false, "`end` must be a UTF-8 byte offset (a non-negative integer)"), kText};
// An end before the start is kept (the text goes in at the start) and said.
std::optional<engine::RuleBreach> end_before_start(const Engine&, const engine::DeclaredView& call) {
  // Read as unsigned, which the declared minimum of 0 allows. A start of 0 can never be broken, as
  // no unsigned end lies below it.
  const std::optional<std::uint64_t> start = call.integer<std::uint64_t>("start");
  const std::optional<std::uint64_t> end = call.integer<std::uint64_t>("end");
  // Equal offsets are no breach: they are the normal way to insert without replacing. A missing
  // offset leaves nothing to compare, and an end left out means the start anyway.
  if (!start || !end || *end >= *start) return std::nullopt;
  // With `start` 9 and `end` 4 the message says that the text is inserted at 9, replacing nothing.
  // The start is passed twice because the sentence names it twice.
  return engine::RuleBreach{
      fmt::format("`end` {} is before `start` {}: the text is inserted at {}, replacing nothing", *end, *start, *start),
      true};
}
// Rules cover what a single declaration cannot, here the relation between two members. Each entry
// of this file's own pairs the rule's wording with the function that tests it; the second is
// shared from the engine.
constexpr engine::ValueRule kReplaceRangeRules[] = {
    {"`start` <= `end` (an end before the start inserts at the start)", end_before_start},
    engine::kStoryRangeBetweenCharacters};
// The one list in this file that has rules besides members, hence the named fields.
const engine::ParamList kReplaceRange{.members = kReplaceRangeMembers, .rules = kReplaceRangeRules};
// Neither member is required, so a call may name a story, a frame or nothing.
const engine::ParamDecl kStoryOrFrameMembers[] = {kStoryGiven, kFrameGiven};
// Shared by story.get and type.fillWithPlaceholder; a member added for one is accepted by the
// other as well.
const engine::ParamList kStoryOrFrame{kStoryOrFrameMembers};
// Left out, left aligned.
// The name is refused as the attributes' reader words one that is no
// alignment.
const engine::ParamDecl kAlignMembers[] = {{.name = "align", .type = T::kString, .fallback = "\"left\"",
                                            .values = doc::EnumTraits<doc::Align>::names, .map_form = true,
                                            .variant_words = true}};
// For type.align, the form that takes a name. The rows with a fixed alignment, such as
// type.alignLeft, have handlers of their own and take no parameters.
const engine::ParamList kAlign{kAlignMembers};
// Left out, the setting toggles.
const engine::ParamDecl kOnMembers[] = {kOn};
// Shared by bold, italic, tate-chu-yoko and kenten. Underline and all caps take no parameters, so
// a caller cannot ask those for a definite state through `on`.
const engine::ParamList kToggle{kOnMembers};
// An empty reading (as a call without one) removes the ruby; a reading is
// as long as the ruby attribute holds.
const engine::ParamDecl kRubyMembers[] = {{.name = "text", .type = T::kString, .fallback = "\"\"",
                                           .length = {0, static_cast<std::uint32_t>(doc::kMaxRubyChars)}}};
// The lower length bound of 0 is what lets the empty reading through to remove the ruby; raising
// it to 1 would take that use away.
const engine::ParamList kRuby{kRubyMembers};
// Numbers past their ranges are brought into them.
const engine::ParamDecl kWarichuMembers[] = {
    kOn,
    {.name = "lines", .type = T::kInteger, .minimum = 2, .maximum = 16, .own_check = true, .clamp = engine::Clamp::kBoth},
    {.name = "size", .type = T::kNumber, .minimum = 1, .maximum = 1000, .unit = "%", .own_check = true, .clamp = engine::Clamp::kBoth},
    {.name = "lineSpacing", .type = T::kNumber, .minimum = -10000, .maximum = 10000, .unit = "pt", .own_check = true, .clamp = engine::Clamp::kBoth},
    {.name = "align", .type = T::kString, .values = doc::EnumTraits<doc::WarichuAlignment>::names},
    {.name = "charsBeforeBreak", .type = T::kInteger, .minimum = 0, .maximum = 100, .own_check = true, .clamp = engine::Clamp::kBoth},
    {.name = "charsAfterBreak", .type = T::kInteger, .minimum = 0, .maximum = 100, .own_check = true, .clamp = engine::Clamp::kBoth},
};
// Every number clamps at both ends, so `lines` 40 becomes 16 and `lines` 1 becomes 2 instead of
// failing. No member has a fallback, so a setting left out can be told from one given, even where
// the given value is 0.
const engine::ParamList kWarichu{kWarichuMembers};
// Required, with no toggle: the caller has to state the direction. It turns the lines of a story,
// while kSetDirection concerns the order of its columns.
const engine::ParamDecl kStoryDirectionMembers[] = {
    {.name = "vertical", .type = T::kBool, .required = true}};
const engine::ParamList kStoryDirection{kStoryDirectionMembers};
// These names are repeated in the usage text of type.changeCase, which has to change with them.
constexpr std::string_view kCases[] = {"upper", "lower", "title", "sentence"};
// A call without a case sets upper case. Any other name is answered in the words given here, with
// the name in place of `{}`.
const engine::ParamDecl kChangeCaseMembers[] = {
    {.name = "case", .type = T::kString, .fallback = "\"upper\"", .values = kCases, .own_words = "unknown case `{}`"}};
const engine::ParamList kChangeCase{kChangeCaseMembers};
// "default" is a value like the others, so a caller can return to it by name; leaving `figures`
// out is a different call, as the member has no fallback.
constexpr std::string_view kFigureStyles[] = {"tabularLining", "proportionalOldstyle", "proportionalLining",
                                              "tabularOldstyle", "default"};
// A set number outside 1..20 is refused by the declared range.
const engine::ParamDecl kOpenTypeMembers[] = {
    {.name = "feature", .type = T::kString, .own_check = true, .length = engine::kNameLength,
     .hint = "dlig or frac or ordn or swsh or titl or calt or zero or ssNN or any tag"},
    kOn,
    {.name = "figures", .type = T::kString, .values = kFigureStyles, .own_words = "unknown figure style `{}`"},
    {.name = "stylisticSets", .type = T::kArray, .minimum = 1, .maximum = 20, .element = T::kInteger,
     .own_check = true, .hint = "1–20, parted by commas"},
};
// All members are optional, so one call can set a feature, the figures, the stylistic sets or
// several of them. The feature is bounded by its length and not by a list of values, since any tag
// may be given. Set numbers have no clamp: 21 is an error here, where the numbers of kWarichu
// would be brought into range.
const engine::ParamList kOpenType{kOpenTypeMembers};
// Repeated in the usage text of style.breakLink, so both have to change together.
constexpr std::string_view kStyleKinds[] = {"paragraph", "character"};
const engine::ParamDecl kBreakLinkMembers[] = {
    {.name = "kind", .type = T::kString, .fallback = "\"paragraph\"", .values = kStyleKinds, .own_words = "unknown kind `{}`"}};
// Without a `kind` the call breaks the paragraph style's link; a character style has to be asked
// for by name.
const engine::ParamList kBreakLink{kBreakLinkMembers};
// The features by their tags, each on or off.
const engine::ParamDecl kFeatureMembers[] = {
    {.name = "features", .type = T::kObject, .required = true, .open = true, .own_check = true}};
// The object is declared open because its keys are feature tags, which cannot be listed
// beforehand. It takes several features with a state for each, where kOpenType takes one `feature`
// and can toggle it.
const engine::ParamList kFeature{kFeatureMembers};

}  // namespace

// Builds a new vector on each call, but the rows point to the parameter lists above, so copies of
// a row share them. A command is added by declaring its list, writing its row here and naming its
// handler.
std::vector<engine::CommandDescriptor> text_commands() {
  using engine::require_document;
  using engine::require_insertion_point;
  using engine::require_text_target;
  // The fields are given by position: shortcut (nullopt for none), id, label, menu path, usage
  // text, the check before the call, the handler, two flags, parameter names, the parameter list
  // and options. The two flags are neighbours of the same type, so swapping them still compiles.
  // The usage text and the names, as in "anchor focus", are plain strings that the compiler does
  // not compare with the declarations; renaming a member means changing them by hand. Only
  // text.insert and text.compose set options.
  return {
      {std::nullopt, "text.placeCaret", "Place Caret", {},
       "{frame, point: [x,y] (spread coords)} \u2014 converts empty frames to text frames", require_document,
       cmd_text_place_caret, true, false, {}, &kAtPoint},
      {std::nullopt, "text.release", "Release", {},
       "{frame, point, moved: bool, copy?: bool} \u2014 ends a press in text: a drag that started in the selected "
       "text moves (copy: duplicates) it to the point; a click places the caret",
       require_document, cmd_text_release, true, true, {}, &kRelease},
      {std::nullopt, "text.extendTo", "Extend Text Selection", {}, "{frame, point}", require_document,
       cmd_text_extend_to, true, false, {}, &kAtPoint},
      {std::nullopt, "text.selectWord", "Select Word", {},
       "{frame, point} \u2014 the word (or run of spaces) under the point", require_document, cmd_text_select_word, true,
       false, {}, &kWordAtPoint},
      {std::nullopt, "text.selectAt", "Select Text Unit", {},
       "{frame, point, unit: word|line|paragraph|story} \u2014 what a double, triple, quadruple or quintuple click "
       "selects: the word (or run of spaces) under the point, its line, its paragraph with the paragraph return, or "
       "the whole story",
       require_document, cmd_text_select_at, true, false, "unit", &kSelectAt},
      {std::nullopt, "text.selectSentence", "Select Sentence", {}, "{frame, point} \u2014 the sentence under the point",
       require_document, cmd_text_select_sentence, true, false, {}, &kAtPoint},
      {std::nullopt, "text.selectParagraph", "Select Paragraph", {},
       "{frame, point} \u2014 the paragraph under the point, without its paragraph return", require_document,
       cmd_text_select_paragraph, true, false, {}, &kAtPoint},
      {std::nullopt, "text.selectStory", "Select Story", {},
       "{frame, point} \u2014 all the text of the story under the point, threaded frames included", require_document,
       cmd_text_select_story, true, false, {}, &kAtPoint},
      {std::nullopt, "text.select", "Select Text", {},
       "{story, anchor, focus} (UTF-8 byte offsets into the story text, as find.find reports them: \u00E1 or \u2014 "
       "counts 2 or 3)",
       require_document, cmd_text_select, true, false, "anchor focus", &kSelect},
      {std::nullopt, "text.insert", "Type", {}, "{text, raw?: bool (no typographer's quotes)} \u2014 replaces the selected text",
       require_insertion_point, cmd_text_insert, true, true, {}, &kInsert, {.joins_typing = true}},
      {std::nullopt, "text.compose", "Compose Text", {},
       "{text} \u2014 input-method text being composed (a dead key's accent), shown at the caret in the text's format "
       "until text.insert types the result; \"\" drops it",
       require_document, cmd_text_compose, false, false, {}, &kTextOnly, {.keeps_interaction = true}},
      {std::nullopt, "text.delete", "Delete Text", {}, "{forward?: bool, word?: bool}", require_insertion_point,
       cmd_text_delete, true, true, {}, &kDelete},
      {std::nullopt, "text.move", "Move Caret", {},
       "{dir: left|right|up|down|lineStart|lineEnd|storyStart|storyEnd, extend?, word?}", require_insertion_point,
       cmd_text_move, true, false, "dir", &kMove},
      {std::nullopt, "text.exitToFrame", "Select Frame", {}, "{}", require_document, cmd_text_exit_to_frame, true,
       false, {}, &engine::kNoParams},
      {std::nullopt, "story.setDirection", "Story Column Direction", kStoryDirectionMenu,
       "{story?, direction: leftToRight|rightToLeft} \u2014 column progression, independent of paragraph direction",
       require_document, cmd_story_set_direction, true, true, {}, &kSetDirection},
      {std::nullopt, "story.setText", "Set Story Text", {}, "{story, text} \u2014 replace a story's whole text",
       require_document, cmd_story_set_text, true, true, {}, &kSetText},
      {std::nullopt, "story.replaceRange", "Edit Story", {},
       "{story, start, end, text} \u2014 replace a byte range keeping surrounding formatting", require_document,
       cmd_story_replace_range, true, true, "start end", &kReplaceRange},
      {std::nullopt, "story.get", "Get Story", {}, "{story? | frame?} \u2192 text, frames, paragraphs, vertical, overset",
       require_document, cmd_story_get, false, false, {}, &kStoryOrFrame},
      {std::nullopt, "type.fillWithPlaceholder", "Fill with Placeholder Text", kTypeMenu,
       "{frame?}", check_fill_with_placeholder, cmd_type_fill_with_placeholder, true, true, {}, &kStoryOrFrame},
      {std::nullopt, "type.char", "Character Formatting", {},
       "{attrs: {fontFamily?, fontStyle?, size?, leading?: {kind:auto}|{kind:points,value}, tracking?, kerning?, "
       "hScale?, vScale?, baselineShift?, fill?, capitalization?, underline?, \u2026}}",
       require_text_target, cmd_type_char, true, true, "attrs", &engine::char_attrs_call()},
      {std::nullopt, "type.para", "Paragraph Formatting", {},
       "{attrs: {align?, leftIndent?, firstLineIndent?, spaceBefore?, spaceAfter?, dropCapLines?, dropCapChars?, "
       "dropCapStyle?, dropCapAlignLeft?, dropCapScaleDescenders?, hyphenate?: bool (default true), composer?, tabs?, "
       "ruleAbove?/ruleBelow?: {on?, weight?, color?, tint?, columnWidth?, offset?, leftIndent?, rightIndent?} (only "
       "the named rule fields change), \u2026}}",
       require_text_target, cmd_type_para, true, true, "attrs", &engine::para_attrs_call()},
      {std::nullopt, "type.align", "Align", {}, "{align: left|center|right|leftJustified|\u2026}", require_text_target,
       cmd_type_align, true, true, "align", &kAlign},
      {"Cmd+Shift+L", "type.alignLeft", "Align Left", {}, "{}", require_text_target, cmd_type_align_left, true, true,
       {}, &engine::kNoParams},
      {"Cmd+Shift+C", "type.alignCenter", "Align Center", {}, "{}", require_text_target, cmd_type_align_center, true,
       true, {}, &engine::kNoParams},
      {"Cmd+Shift+R", "type.alignRight", "Align Right", {}, "{}", require_text_target, cmd_type_align_right, true,
       true, {}, &engine::kNoParams},
      {"Cmd+Shift+J", "type.justify", "Justify Left", {}, "{}", require_text_target, cmd_type_justify, true, true,
       {}, &engine::kNoParams},
      {"Cmd+Shift+B", "type.bold", "Bold", {},
       "{on?: bool} \u2014 the family's bold style, keeping italic (style linking); toggles when `on` is left out",
       require_text_target, cmd_type_bold, true, true, {}, &kToggle},
      {"Cmd+Shift+I", "type.italic", "Italic", {},
       "{on?: bool} \u2014 the family's italic style, keeping the weight (style linking); toggles when `on` is left "
       "out",
       require_text_target, cmd_type_italic, true, true, {}, &kToggle},
      {std::nullopt, "type.swapFillStroke", "Swap Text Fill and Stroke", {},
       "{} \u2014 swap each selected character's resolved fill/stroke and tints; at a caret, swap the next typing's "
       "colors",
       require_text_target, cmd_type_swap_fill_stroke, true, true, {}, &engine::kNoParams},
      {"Cmd+Shift+U", "type.underline", "Underline", {}, "{}", require_text_target, cmd_type_underline, true, true,
       {}, &engine::kNoParams},
      {"Cmd+Shift+K", "type.allCaps", "All Caps", {}, "{}", require_text_target, cmd_type_all_caps, true, true,
       {}, &engine::kNoParams},
      {std::nullopt, "type.tateChuYoko", "Tate-Chu-Yoko", {},
       "{on?: bool} \u2014 set the selected text horizontally within one em of a vertical line (toggles by default)",
       require_text_target, cmd_type_tate_chu_yoko, true, true, {}, &kToggle},
      {std::nullopt, "type.ruby", "Ruby", {},
       "{text} \u2014 the reading set over the selected text (one group); empty removes it", require_text_target,
       cmd_type_ruby, true, true, "text", &kRuby},
      {std::nullopt, "type.kenten", "Kenten", {},
       "{on?: bool} \u2014 emphasis dots over the selected characters (toggles by default)", require_text_target,
       cmd_type_kenten, true, true, {}, &kToggle},
      {std::nullopt, "type.warichu", "Warichu", {},
       "{on?: bool, lines?: int, size?: number, lineSpacing?: number, align?: auto|left|center|right|justify, "
       "charsBeforeBreak?: int, charsAfterBreak?: int} \u2014 set the selection as an inline note in smaller lines "
       "inside one line height (toggles by default)",
       require_text_target, cmd_type_warichu, true, true, {}, &kWarichu},
      {std::nullopt, "type.storyDirection", "Story Direction", {},
       "{vertical: bool} \u2014 the stories of the text selection or the selected frames: vertical lines run top to "
       "bottom and follow each other right to left, in every frame of the thread",
       require_text_target, cmd_type_story_direction, true, true, {}, &kStoryDirection},
      {"Cmd+Shift+.", "type.sizeUp", "Increase Point Size", {}, "{}", require_text_target, cmd_type_size_up, true,
       true, {}, &engine::kNoParams},
      {"Cmd+Shift+,", "type.sizeDown", "Decrease Point Size", {}, "{}", require_text_target, cmd_type_size_down, true,
       true, {}, &engine::kNoParams},
      {std::nullopt, "type.changeCase", "Change Case", kTypeMenu,
       "{case: upper|lower|title|sentence} \u2014 the selected text, or the stories of selected frames (formatting "
       "kept)",
       require_text_target, cmd_type_change_case, true, true, {}, &kChangeCase},
      {std::nullopt, "type.openType", "OpenType", {},
       "{feature?: dlig|frac|ordn|swsh|titl|calt|zero|ssNN|any tag, on?: bool (default: toggle), figures?: "
       "tabularLining|proportionalOldstyle|proportionalLining|tabularOldstyle|default, stylisticSets?: [1\u201320]} "
       "\u2192 {features, figures}",
       require_text_target, cmd_type_open_type, true, true, {}, &kOpenType},
      {std::nullopt, "style.breakLink", "Break Link to Style", {},
       "{kind: paragraph|character} \u2014 the selected text keeps its look as local formatting, with [No Paragraph "
       "Style] / [None]",
       require_text_target, cmd_style_break_link, true, true, "kind", &kBreakLink},
      {std::nullopt, "type.selectionAttrs", "Selection Attributes", {},
       "{} \u2192 resolved character/paragraph attributes at the text selection, and its start as `selectedText` (one "
       "line, up to 60 characters)",
       require_document, cmd_type_selection_attrs, false, false, {}, &engine::kNoParams},
      {std::nullopt, "type.openTypeFeatures", "OpenType Features", {},
       "{} \u2192 the OpenType features and stylistic sets the selected text's fonts offer, each with its applied and "
       "available state (none, some or all of the selection)",
       require_document, cmd_type_open_type_features, false, false, {}, &engine::kNoParams},
      {std::nullopt, "type.feature", "Set OpenType Features", {},
       "{features: {tag: true|false, \u2026}} \u2014 turns OpenType features on or off across the selected text, "
       "keeping each run's other features",
       require_document, cmd_type_feature, true, true, {}, &kFeature},
  };
}

}  // namespace qw::commands
