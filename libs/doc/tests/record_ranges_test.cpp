// The ranges of the stored records' numbers and of the attribute sets:
// every number a record holds has one, and a number past it is found (a
// stored document) or refused by name (an attribute set by key).
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "qw/base/json_codec.hpp"
#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/attr_set.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/styles.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::doc {
namespace {

// A member added to a record without a range beside its codec entry
// fails here; so does a range whose path names no member.
TEST(RecordRanges, EveryNumberOfEveryStoredRecordHasOne) {
  for (const RecordRanges* ranges : stored_record_ranges()) {
    const auto numbers = record_numbers(ranges->sample());
    EXPECT_FALSE(numbers.empty()) << ranges->record;
    for (const auto& [path, value] : numbers) {
      const bool declared = std::ranges::any_of(ranges->fields, [&](const FieldRange& f) { return f.key == path; });
      EXPECT_TRUE(declared) << ranges->record << "." << path << " has no declared range";
    }
    for (const FieldRange& f : ranges->fields) {
      const bool held = std::ranges::any_of(numbers, [&](const auto& n) { return n.first == f.key; });
      EXPECT_TRUE(held) << ranges->record << ": the range of `" << f.key << "` names no member";
    }
    // The defaults lie in range.
    EXPECT_EQ(record_range_fault(*ranges, ranges->sample()), std::nullopt) << ranges->record;
  }
}

TEST(RecordRanges, StoredNumbersPastTheirRangeAreFound) {
  struct Case {
    const char* what;
    void (*edit)(Document&);
    const char* fault;  // nullptr: none
  };
  const Case cases[] = {
      {"nothing", [](Document&) {}, nullptr},
      {"a section numbering past any folio", [](Document& d) { d.sections.front().start_number = 4294967295u; },
       "section at 0: startNumber 4294967295 is outside 1..999999"},
      {"a colour of 1e38 ink",
       [](Document& d) { d.swatches.push_back({"Far", {color::SwatchColor{color::Color::cmyk(1e38f, 0, 0, 0)}}}); },
       "swatch Far: c "},
      {"a colour below none", [](Document& d) { d.swatches.push_back({"Neg", {color::SwatchColor{color::Color::rgb(-5, 0, 0)}}}); },
       "swatch Neg: r -5.0 is outside 0..1"},
      {"a merged record past any source", [](Document& d) { d.data_merge.options.one = 2147483648u; },
       "data merge options: one 2147483648 is outside 1..1000000"},
      {"a footnote rule below zero", [](Document& d) { d.footnote_options.rule.weight = -5; },
       "footnote options: rule.weight -5.0 is outside 0..15552"},
      {"a view turned five quarter turns, that is one",
       [](Document& d) { d.spreads.front().mut().pages.front().view_rotation = 5; }, nullptr},
      {"a reading longer than a line",
       [](Document& d) { d.styles.mut().paragraph.front().chars.ruby = std::string(300, 'a'); },
       "paragraph style [No Paragraph Style]: ruby must be at most 255 characters, not 300"},
  };
  for (const Case& c : cases) {
    Document d = new_document(NewDocumentOptions{});
    if (d.sections.empty()) d.sections.push_back(Section{});
    c.edit(d);
    const std::set<std::string> faults = document_range_faults(d);
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : *faults.begin());
      continue;
    }
    const bool found = std::ranges::any_of(faults, [&](const std::string& f) { return f.starts_with(c.fault); });
    EXPECT_TRUE(found) << c.what << ": " << (faults.empty() ? "none" : *faults.begin());
  }
}

// Footnote 40, its one letter scaled to 100 times its width, past the
// range of a character's scale.
Shared<Footnote> note_scaled_past_its_range() {
  Footnote note;
  note.id = 40;
  note.text.text = "N";
  note.text.chars = SharedVector<CharRun>(std::vector{CharRun{.len = 1, .format = CharFormat{.over = CharAttrs{}}}});
  note.text.chars.mut()[0].format.mut().over.h_scale = 100;
  return Shared<Footnote>(std::move(note));
}

// A document read from a file brings its text's attributes back into
// their ranges as its other records: each change said once for the text,
// at the first paragraph that has it, the paragraphs that shared a format
// sharing the held one, and nothing left for the check to find.
TEST(RecordRanges, StoredAttributesPastTheirRangeAreHeldOnRead) {
  Document d = new_document(NewDocumentOptions{});
  Story story;
  story.id = 7;
  story.text = "One\nTwo\nThree";
  ParaFormat far;
  far.para.left_indent = 1e40;
  ParaFormat tabs;
  tabs.para.tabs = std::vector<TabStop>{{.position = 72}, {.position = -1e40}};
  story.paras = SharedList<ParaFormat>(std::vector{far, tabs, far});
  story.paras.set(2, story.paras.ref(0));
  CharFormat big;
  big.over.size = 5000;
  story.chars = SharedVector<CharRun>(std::vector{CharRun{.len = 8}, CharRun{.len = 5, .format = big}});
  story.extras.mut().notes.mut().push_back(note_scaled_past_its_range());
  d.stories.emplace(StoryId{7}, StoryRef(std::move(story)));
  d.styles.mut().paragraph.front().chars.font_family = std::string(300, 'a');
  d.styles.mut().character.push_back(CharacterStyle{.name = "Lean", .chars = CharAttrs{.h_scale = 0.0}});

  std::vector<std::string> said = hold_stored_fields(d);
  std::ranges::sort(said);
  const std::vector<std::string> expected = {
      "character style Lean: hScale 0.0 is outside 0.01..10, read as 0.01",
      "paragraph style [No Paragraph Style]: fontFamily of 300 characters is longer than 255, cut to its first 255",
      "story 7, footnote 40, paragraph 1: hScale 100.0 is outside 0.01..10, read as 10",
      "story 7, paragraph 1: leftIndent 1e+40 is outside -15552..15552, read as 15552",
      "story 7, paragraph 2: tabs.position -1e+40 is outside -15552..15552, read as -15552",
      "story 7, paragraph 3: size 5000.0 is outside 0.1..1296, read as 1296",
  };
  EXPECT_EQ(said, expected);
  EXPECT_EQ(document_range_faults(d), std::set<std::string>{});
  const Story& held = *d.stories.at(StoryId{7});
  EXPECT_EQ(held.paras[0].para.left_indent, 15552);
  EXPECT_TRUE(held.paras.same_record(0, held.paras, 2));
  EXPECT_EQ(held.paras[1].para.tabs->at(0).position, 72);
  EXPECT_EQ(held.chars[1].format->over.size, 1296);
  EXPECT_EQ(d.styles->paragraph.front().chars.font_family->size(), 255u);
  // Read again, nothing is left to say.
  EXPECT_EQ(hold_stored_fields(d), std::vector<std::string>{});
}

// An item's own numbers, its wrap, its picture, a cell's insets, a path
// type's order and the endnotes' numbering, edited by hand past what any
// command stores, are read back into range, each change said once; the
// page a warning names is the one the Pages panel shows.
TEST(RecordRanges, HandEditedItemsAndCellsAreHeldOnRead) {
  struct Case {
    const char* what;
    void (*edit)(Document&, Item&);
    const char* said;  // the start of the first warning
    bool (*held)(const Document&, const Item&);
  };
  const Case cases[] = {
      {"an opacity of 50", [](Document&, Item& i) { i.opacity = 50; }, "item 90: opacity 50.0 is outside 0..1, read as 1",
       [](const Document&, const Item& i) { return i.opacity == 1; }},
      {"a transform of all zeros", [](Document&, Item& i) { i.xf = Transform{0, 0, 0, 0, 0, 0}; },
       "item 90: xf a * d - b * c != 0 does not hold: xf read as [1, 0, 0, 1, 0, 0]",
       [](const Document&, const Item& i) { return i.xf == Transform{}; }},
      {"a transform of 1e300", [](Document&, Item& i) { i.xf = Transform{1e300, 0, 0, 1e300, 0, 0}; },
       "item 90: xf 1e+300 is outside -155520..155520, read as 155520",
       [](const Document&, const Item& i) { return i.xf == Transform{}; }},
      {"a frame moved past the widest spread", [](Document&, Item& i) { i.xf = Transform::translate(155500, 0); },
       "item 90: bounds [155510, 10, 155610, 110] lie outside -155520..155520, moved by -90, 0",
       [](const Document&, const Item& i) { return i.xf == Transform::translate(155410, 0); }},
      {"a wrap offset of -1e40", [](Document&, Item& i) { i.extras.mut().wrap.mut().offsets.top = -1e40; },
       "item 90: wrap.offsets -1e+40 is outside -15552..15552, read as -15552",
       [](const Document&, const Item& i) { return i.extras->wrap->offsets.top == -15552; }},
      {"a picture cropped by 1e40",
       [](Document&, Item& i) { i.content.value = SharedMember<Graphic>(Graphic{.size = {10, 10}, .crop = {1e40, 0, 0, 0}}); },
       "item 90: content.crop 1e+40 is outside -15552..15552, read as 15552",
       [](const Document&, const Item& i) { return i.content.graphic()->crop.top == 15552; }},
      {"a picture of a size below none",
       [](Document&, Item& i) { i.content.value = SharedMember<Graphic>(Graphic{.size = {-5, 10}}); },
       "item 90: content.size -5.0 is outside 0..1555200, read as 0",
       [](const Document&, const Item& i) { return i.content.graphic()->size == Size{100, 10}; }},
      {"a picture of no size, scaled by half",
       [](Document&, Item& i) {
         i.content.value = SharedMember<Graphic>(Graphic{.size = {0, 0}, .xf = Transform{0.5, 0, 0, 0.5, 10, 10}});
       },
       "item 90: content.size [0, 0] has no extent, read as [200, 200]",
       [](const Document&, const Item& i) { return i.content.graphic()->size == Size{200, 200}; }},
      {"a name holding a direction override", [](Document&, Item& i) { i.name = "Logo\u202Egpj.exe"; },
       "item 90: name holds a control character (U+202E), taken out",
       [](const Document&, const Item& i) { return *i.name == "Logogpj.exe"; }},
      {"a name of white space", [](Document&, Item& i) { i.name = " \t "; },
       "item 90: name holds a control character (U+0009), taken out",
       [](const Document&, const Item& i) { return i.name->empty(); }},
      {"a name of 300 characters", [](Document&, Item& i) { i.name = std::string(300, 'n'); },
       "item 90: name of 300 characters is longer than 255, cut to its first 255",
       [](const Document&, const Item& i) { return *i.name == std::string(255, 'n'); }},
      {"a title holding a NUL", [](Document& d, Item&) { d.title = std::string("Spring\0Issue", 12); },
       "document: title holds a control character (U+0000), taken out",
       [](const Document& d, const Item&) { return d.title == "SpringIssue"; }},
      {"a path type ending before it starts",
       [](Document&, Item& i) {
         i.content.value = TextFrame{.story = StoryId{0}, .options = TextFrameOptions{.path = PathType{300, 200.0}}};
       },
       "text frame 90: path.start <= path.end does not hold: path.end read as 300",
       [](const Document&, const Item& i) { return i.content.text()->options->path->end == 300.0; }},
      {"endnotes numbered past the largest number",
       [](Document& d, Item&) {
         d.endnote_options.start_at = 4294967295u;
         Story s;
         s.id = 8;
         for (std::uint64_t n : {1, 2}) s.extras.mut().endnotes.mut().push_back(Shared<Footnote>(Footnote{.id = n}));
         d.stories.emplace(StoryId{8}, StoryRef(std::move(s)));
       },
       "endnote options: startAt 4294967295 numbers 2 endnotes past 4294967295, read as 4294967294",
       [](const Document& d, const Item&) { return d.endnote_options.start_at == 4294967294u; }},
      {"a style based on itself",
       [](Document& d, Item&) {
         ParagraphStyle& s = d.styles.mut().paragraph.front();
         s.based_on = s.name;
       },
       "paragraph style \"[No Paragraph Style]\" is based on itself: read as based on none",
       [](const Document& d, const Item&) { return !d.styles->paragraph.front().based_on; }},
      {"two styles based on each other",
       [](Document& d, Item&) {
         d.styles.mut().character.push_back(CharacterStyle{.name = "A", .based_on = "B"});
         d.styles.mut().character.push_back(CharacterStyle{.name = "B", .based_on = "A"});
       },
       "character style \"A\" is based on \"B\", which comes back to it: read as based on none",
       [](const Document& d, const Item&) { return *d.styles->character.back().based_on == "A"; }},
      {"a title of 100,000 characters",
       [](Document& d, Item&) { d.title = std::string(99'999, 'a') + '\0'; },
       "document: title holds a control character (U+0000), taken out",
       [](const Document& d, const Item&) { return d.title == std::string(1024, 'a'); }},
      {"a page wider than any", [](Document& d, Item&) { d.spreads.front().mut().pages.front().width = 1e300; },
       "page 1: width 1e+300 is outside 0.0099..15552, read as 15552",
       [](const Document& d, const Item&) { return d.spreads.front()->pages.front().width == 15552; }},
  };
  for (const Case& c : cases) {
    Document d = new_document(NewDocumentOptions{});
    Item item = new_item(ItemId{90}, d.layers.front().id, Shape::kRectangle, geom::make_rect_path({10, 10}, {110, 110}));
    c.edit(d, item);
    d.spreads.front().mut().items.push_back(ItemRef(std::move(item)));
    const std::vector<std::string> said = hold_stored_fields(d);
    ASSERT_FALSE(said.empty()) << c.what;
    EXPECT_TRUE(said.front().starts_with(c.said)) << c.what << ": " << said.front();
    EXPECT_TRUE(c.held(d, *d.spreads.front()->items.back())) << c.what;
    EXPECT_EQ(document_range_faults(d), std::set<std::string>{}) << c.what;
    EXPECT_EQ(hold_stored_fields(d), std::vector<std::string>{}) << c.what << ": said again";
  }
}

// The read walks every item of a long document: an item whose records
// equal those of items read before it in range is in range too, but one
// that differs from them in a single number past its range is still held
// and said, whichever records came before it; so is an outline whose one
// point lies past the widest spread among outlines that do not.
TEST(RecordRanges, AnItemAmongManyAlikeIsHeldByItsOwnNumbers) {
  struct Case {
    const char* what;
    void (*edit)(Item&);
    const char* said;    // the first warning's start
    std::size_t faults;  // the outline past the spread lies past it too
  };
  const Case cases[] = {
      {"a stroke too heavy", [](Item& i) { i.stroke.mut().weight = 1e9; }, "item 150: stroke.weight 1000000000.0 is outside", 1},
      {"a fill tint of 3", [](Item& i) { i.fill.mut().tint = 3; }, "item 150: fill.tint 3.0 is outside 0..1, read as 1", 1},
      {"an opacity of 50", [](Item& i) { i.opacity = 50; }, "item 150: opacity 50.0 is outside 0..1, read as 1", 1},
      {"one point past the widest spread",
       [](Item& i) { i.path = geom::make_rect_path({10, 10}, {200533.8, 110}); },
       "item 150: path.subpaths[].anchors[].p 200533.8 is outside -155520..155520", 2},
  };
  for (const Case& c : cases) {
    Document d = new_document(NewDocumentOptions{});
    auto add = [&](std::uint64_t id, void (*edit)(Item&)) {
      Item item = new_item(ItemId{id}, d.layers.front().id, Shape::kRectangle,
                           geom::make_rect_path({10, 10}, {110, static_cast<double>(id)}));
      if (edit) edit(item);
      d.spreads.front().mut().items.push_back(ItemRef(std::move(item)));
    };
    for (std::uint64_t id = 100; id < 150; ++id) add(id, nullptr);
    add(150, c.edit);
    for (std::uint64_t id = 151; id < 160; ++id) add(id, nullptr);
    EXPECT_EQ(document_range_faults(d).size(), c.faults) << c.what;
    const std::vector<std::string> said = hold_stored_fields(d);
    ASSERT_EQ(said.size(), c.faults) << c.what;
    EXPECT_TRUE(said.front().starts_with(c.said)) << c.what << ": " << said.front();
    EXPECT_EQ(document_range_faults(d), std::set<std::string>{}) << c.what;
    EXPECT_EQ(hold_stored_fields(d), std::vector<std::string>{}) << c.what << ": said again";
  }
}

// A story whose text alone an edit changed says nothing it held before
// (a paragraph and a note past their ranges); a paragraph format, a run's
// format or a note the edit made past its range is found by name.
TEST(RecordRanges, AnEditOfAStorysTextIsFoundByWhatItChanged) {
  Document before = new_document(NewDocumentOptions{});
  Story story;
  story.id = 7;
  story.text = "One\nTwo";
  ParaFormat far;
  far.para.left_indent = 1e40;
  story.paras = SharedList<ParaFormat>(std::vector{far, ParaFormat{}});
  story.chars = SharedVector<CharRun>(std::vector{CharRun{.len = 7}});
  story.extras.mut().notes.mut().push_back(note_scaled_past_its_range());
  before.stories.emplace(StoryId{7}, StoryRef(std::move(story)));

  auto typed = [&](void (*edit)(Story&)) {
    Document after = before;
    Story& s = story_make_mut(after.stories.at(StoryId{7}));
    s.text.insert(1, "x");
    s.chars.mut()[0].len += 1;
    if (edit) edit(s);
    return new_stored_fault(before, after);
  };
  EXPECT_EQ(typed(nullptr), std::nullopt);
  EXPECT_EQ(typed([](Story& s) { s.paras.edit(1).para.right_indent = -1e40; }),
            "story 7, paragraph 2: rightIndent must be from -15552 to 15552, not -1e+40, "
            "which a document file does not hold");
  EXPECT_EQ(typed([](Story& s) { s.chars.mut()[0].format.mut().over.size = 5000; }),
            "story 7, paragraph 1: size must be from 0.1 to 1296, not 5000.0, which a document file does not hold");
  EXPECT_EQ(typed([](Story& s) {
              s.extras.mut().notes.mut()[0].mut().text.chars.mut()[0].format.mut().over.h_scale = 0;
            }),
            "story 7, footnote 40, paragraph 1: hScale must be from 0.01 to 10, not 0.0, "
            "which a document file does not hold");
}

// An edit that leaves what a file would not open as it is, and the
// document before it did not hold, is found by name; what the document
// held before is not the edit's.
TEST(RecordRanges, AnEditPastWhatAFileHoldsIsFound) {
  Document before = new_document(NewDocumentOptions{});
  before.spreads.front().mut().items.push_back(ItemRef(
      new_item(ItemId{90}, before.layers.front().id, Shape::kRectangle, geom::make_rect_path({10, 10}, {110, 110}))));
  EXPECT_EQ(new_stored_fault(before, before), std::nullopt);

  Document far = before;
  far.spreads.front().mut().items.front().mut().path = geom::make_rect_path({10, 10}, {200533.8, 110});
  EXPECT_EQ(new_stored_fault(before, far),
            "item 90: path.subpaths[].anchors[].p 200533.8 is outside -155520..155520, which a document file does not "
            "hold");
  // Already so before, an edit elsewhere is not refused for it.
  Document elsewhere = far;
  elsewhere.settings.keyboard_increment = 9;
  EXPECT_EQ(new_stored_fault(far, elsewhere), std::nullopt);

  Document notes = before;
  notes.endnote_options.start_at = 4294967295u;
  EXPECT_EQ(new_stored_fault(before, notes), std::nullopt);
  Story s;
  s.id = 8;
  for (std::uint64_t n : {1, 2}) s.extras.mut().endnotes.mut().push_back(Shared<Footnote>(Footnote{.id = n}));
  notes.stories.emplace(StoryId{8}, StoryRef(std::move(s)));
  EXPECT_EQ(new_stored_fault(before, notes),
            "endnotes from 4294967295 would be numbered up to 4294967296, past the largest number, 4294967295");

  Document pages = before;
  const Spread first = *pages.spreads.front();
  while (total_pages(pages) < kMaxDocumentPages) pages.spreads.push_back(SpreadHandle(first));
  EXPECT_EQ(new_stored_fault(before, pages), std::nullopt);
  Document more = pages;
  more.spreads.push_back(SpreadHandle(first));
  EXPECT_EQ(new_stored_fault(pages, more), "the document would hold 10000 pages, more than the 9999 a document holds");
  // A file of more pages (a data merge makes them) opens with all of them:
  // only an edit that adds pages to it is refused.
  EXPECT_EQ(hold_stored_fields(more), std::vector<std::string>{});
  EXPECT_EQ(total_pages(more), 10000u);
}

// A table holds 140,000 cells: an edit that takes one past that is
// refused, whatever made it; one a file held past it opens whole, said,
// and may shrink or have its text edited, but not grow.
TEST(RecordRanges, ATablePastTheMostCellsIsRefusedToAnEditAndReadWhole) {
  Document before = new_document(NewDocumentOptions{});
  auto with_table = [](Document d, std::size_t rows) {
    Story story;
    story.id = 5;
    story.extras.mut().tables.mut().emplace(1, Shared<Table>(new_table(1, rows, 1000, 0, 0, 1000)));
    d.stories.insert_or_assign(StoryId{5}, StoryRef(std::move(story)));
    return d;
  };
  auto table_of = [](Document& d) -> Table& {
    return story_make_mut(d.stories.at(StoryId{5})).extras.mut().tables.mut().at(1).mut();
  };
  {
    const Document full = with_table(before, 140);
    EXPECT_EQ(new_stored_fault(before, full), std::nullopt);
    EXPECT_EQ(document_range_faults(full), std::set<std::string>{});
    Document grown = full;
    insert_table_rows(table_of(grown), 140, 1);
    EXPECT_EQ(new_stored_fault(full, grown),
              "story 5, table 1 would hold 141000 cells, more than the 140000 a table holds");
    // Made past the bound at once (a paste, a placed table) it is refused too.
    EXPECT_EQ(new_stored_fault(before, grown), new_stored_fault(full, grown));
    EXPECT_EQ(document_range_faults(grown),
              std::set<std::string>{"story 5, table 1: 141000 cells, more than the 140000 a table holds"});
  }

  // As a file holds it: read whole and said.
  Document read = with_table(before, 142);
  EXPECT_EQ(hold_stored_fields(read),
            std::vector<std::string>{"story 5, table 1: 142000 cells, more than the 140000 a table holds, read whole: "
                                     "rows and columns can be taken out of it, none added"});
  EXPECT_EQ(table_of(read).rows.size(), 142u);
  Document shrunk = read;
  delete_table_rows(table_of(shrunk), 0, 1);
  EXPECT_EQ(new_stored_fault(read, shrunk), std::nullopt);
  Document typed = read;
  story_make_mut(typed.stories.at(StoryId{5})).text = "x";
  EXPECT_EQ(new_stored_fault(read, typed), std::nullopt);
  read = typed = Document{};
  Document wider = shrunk;
  insert_table_columns(table_of(wider), 0, 1, 10);
  EXPECT_EQ(new_stored_fault(shrunk, wider),
            "story 5, table 1 would hold 141141 cells, more than the 140000 a table holds");
}

// A document defines at most 256 text variables, one marker each: an edit
// that defines more is refused; a file defining more opens with all of
// them, said.
TEST(RecordRanges, TextVariablesPastTheMostAreRefusedToAnEditAndReadWhole) {
  Document full = new_document(NewDocumentOptions{});
  full.text_variables.resize(kMaxTextVariables, full.text_variables.front());
  Document before = new_document(NewDocumentOptions{});
  EXPECT_EQ(new_stored_fault(before, full), std::nullopt);
  Document more = full;
  more.text_variables.push_back(more.text_variables.front());
  EXPECT_EQ(new_stored_fault(full, more),
            "the document would define 257 text variables, more than the 256 a document holds");
  EXPECT_EQ(document_range_faults(more),
            std::set<std::string>{"text variables: 257 defined, more than the 256 a document holds"});
  Document fewer = more;
  fewer.text_variables.pop_back();
  fewer.text_variables.pop_back();
  EXPECT_EQ(new_stored_fault(more, fewer), std::nullopt);
  EXPECT_EQ(hold_stored_fields(more),
            std::vector<std::string>{"text variables: 257 defined, more than the 256 a document holds, read whole: "
                                     "those past the last show in no text"});
  EXPECT_EQ(more.text_variables.size(), 257u);
}

// The document-wide records (title, settings, swatches, note and merge
// options) are checked where an edit changed them: a fault an edit puts
// into one is found, one a record held before is not the edit's, whatever
// else the edit changes.
TEST(RecordRanges, AnEditPastWhatAFileHoldsInADocumentWideRecordIsFound) {
  const Document before = new_document(NewDocumentOptions{});
  struct Case {
    const char* name;
    void (*edit)(Document&);
    const char* fault_starts;
  };
  const Case cases[] = {
      {"title", [](Document& d) { d.title = "Book\x07"; }, "document: title holds a control character (U+0007)"},
      {"settings", [](Document& d) { d.settings.page_width = 1e40; }, "document settings: "},
      {"swatch",
       [](Document& d) {
         for (Swatch& s : d.swatches)
           if (auto* c = std::get_if<color::SwatchColor>(&s.value.value)) {
             c->color = color::Color::rgb(7, 0, 0);
             return;
           }
       },
       "swatch "},
      {"footnote options", [](Document& d) { d.footnote_options.space_before = 1e40; }, "footnote options: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Document after = before;
    c.edit(after);
    const std::optional<std::string> fault = new_stored_fault(before, after);
    ASSERT_TRUE(fault.has_value());
    EXPECT_TRUE(fault->starts_with(c.fault_starts)) << *fault;
    // Held before, the fault is not that of a later edit, of the settings
    // (the record that holds it, for the settings' own) or of a story.
    Document later = after;
    later.settings.keyboard_increment = 9;
    EXPECT_EQ(new_stored_fault(after, later), std::nullopt);
  }
}

// Each attribute number past its declared range is refused by name, at
// its bound it is kept; a tint and a point size are brought into theirs.
TEST(AttrRanges, SetByKeyKeepsEveryNumberInItsRange) {
  struct Case {
    bool para;
    const char* key;
    std::string value;
    const char* error;  // nullptr: kept
  };
  // A JSON text of `unit` written `n` times.
  auto repeated = [](std::string_view unit, std::size_t n) {
    std::string out = "\"";
    for (std::size_t i = 0; i < n; ++i) out += unit;
    return out + "\"";
  };
  const Case cases[] = {
      {true, "wordSpaceMin", "1e40", "wordSpaceMin: must be from 0 to 10, not 1e+40"},
      {true, "wordSpaceMax", "10", nullptr},
      {true, "letterSpaceDesired", "-1.5", "letterSpaceDesired: must be from -1 to 5, not -1.5"},
      {true, "glyphScaleMin", "3.4e38", "glyphScaleMin: must be from 0.5 to 2, not 3.4e+38"},
      {true, "autoLeading", "1e308", "autoLeading: must be from 0 to 5, not 1e+308"},
      {true, "hyphWeight", "2", "hyphWeight: must be from 0 to 1, not 2"},
      {true, "paragraphKashidaWidth", "1e40", "paragraphKashidaWidth: must be from 0 to 10, not 1e+40"},
      {true, "dropCapLines", "2147483648", "dropCapLines: must be from 0 to 25, not 2147483648"},
      {true, "dropCapChars", "150", nullptr},
      {true, "hyphMinWord", "2147483648", "hyphMinWord: must be from 1 to 25, not 2147483648"},
      {true, "hyphLimit", "26", "hyphLimit: must be from 0 to 25, not 26"},
      {true, "keepFirst", "2147483648", "keepFirst: must be from 1 to 50, not 2147483648"},
      {true, "startAt", "2147483648", "startAt: must be from 0 to 99999999, not 2147483648"},
      {true, "tabs", R"([{"position": 72}, {"position": 1e40}])", "tabs: `position` must be from -15552 to 15552"},
      // Counts of their record's unsigned 32-bit type, 0 included.
      {true, "nestedStyles", R"([{"style": "[None]", "count": 4294967295}])", nullptr},
      {true, "nestedStyles", R"([{"style": "[None]", "count": 0}])", nullptr},
      {true, "nestedLineStyles", R"([{"style": "[None]", "lines": 4294967296}])", "4294967296"},
      {true, "spanColumns", R"({"kind": "span", "columns": 2147483648})", "spanColumns: `columns` must be from 0 to 40"},
      {false, "diacriticXOffset", "1e40", "diacriticXOffset: must be from -1296 to 1296, not 1e+40"},
      {false, "tsume", "3.4e38", "tsume: must be from 0 to 1, not 3.4e+38"},
      {false, "leadingAki", "1e40", "leadingAki: must be from 0 to 1, not 1e+40"},
      {false, "tateChuYokoYOffset", "-1297", "tateChuYokoYOffset: must be from -1296 to 1296, not -1297"},
      {false, "warichuSize", "1e40", "warichuSize: must be from 1 to 1000, not 1e+40"},
      {false, "warichuLines", "2147483648", "warichuLines: must be from 2 to 16, not 2147483648"},
      {false, "warichuCharsAfterBreak", "100", nullptr},
      {false, "kerning", R"({"kind": "manual", "value": 1e40})", "kerning: must be from -1000 to 10000"},
      {false, "size", "1e6", nullptr},
      {false, "fillTint", "5", nullptr},
      // Texts drawn again and again, by their length in characters (not
      // bytes); an empty reading removes the ruby.
      {false, "ruby", R"("")", nullptr},
      {false, "ruby", repeated("a", 255), nullptr},
      {false, "ruby", repeated("a", 256), "ruby: must be at most 255 characters, not 256"},
      {false, "ruby", repeated("\u3042", 255), nullptr},
      {false, "ruby", repeated("a", 100000), "ruby: must be at most 255 characters, not 100000"},
      // A name an attribute holds is as long as a name a list row shows.
      {false, "fontFamily", repeated("\u00e9", 255), nullptr},
      {false, "fontFamily", repeated("a", 300), "fontFamily: must be at most 255 characters, not 300"},
      {true, "listName", repeated("a", 256), "listName: must be at most 255 characters, not 256"},
      {false, "kentenCharacter", repeated("\u25cf", 1), nullptr},
      {false, "kentenCharacter", repeated("a", 20000), "kentenCharacter: must be at most 8 characters, not 20000"},
      {true, "bulletChar", repeated("\u2022", 8), nullptr},
      {true, "bulletChar", repeated("a", 9), "bulletChar: must be at most 8 characters, not 9"},
      {true, "numberExpression", repeated("^#", 127), nullptr},
      {true, "numberExpression", repeated("^#", 128), "numberExpression: must be at most 255 characters, not 256"},
      {true, "listSeparator", repeated("\\t", 256), "listSeparator: must be at most 255 characters, not 256"},
  };
  for (const Case& c : cases) {
    const json::Value value = json::parse(c.value).value();
    std::string got = "<ok>";
    if (c.para) {
      ParaAttrs a;
      if (auto s = set_para_attr_by_key(a, c.key, value); !s) got = s.error().message;
      else EXPECT_EQ(para_attrs_out_of_range(a), std::nullopt) << c.key;
    } else {
      CharAttrs a;
      if (auto s = set_char_attr_by_key(a, c.key, value); !s) got = s.error().message;
      else EXPECT_EQ(char_attrs_out_of_range(a), std::nullopt) << c.key;
    }
    if (c.error) EXPECT_NE(got.find(c.error), std::string::npos) << c.key << " " << c.value << ": " << got;
    else EXPECT_EQ(got, "<ok>") << c.key << " " << c.value;
  }
}

}  // namespace
}  // namespace qw::doc
