// Equal paragraph formats and run formats as one record: what the story
// operations share, what they copy, and what a document read from its text
// holds, within the budget of that text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "qw/base/json.hpp"
#include "qw/base/memory_budget.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/anchored.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_memory.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/story_slice.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/typed_text.hpp"

namespace qw::doc {
namespace {

ParaFormat styled(std::string style) {
  ParaFormat f;
  f.style = std::move(style);
  return f;
}

std::string lines(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += i ? "\nline" : "line";
  return text;
}

std::size_t distinct_run_formats(const Story& s) {
  std::set<const CharFormat*> seen;
  for (const CharRun& r : s.chars) seen.insert(r.format.operator->());
  return seen.size();
}

// Typing line feeds, new stories and slices share the formats they copy;
// an edit copies each distinct format once, and only where it changes it.
TEST(StorySharing, EditsShareWhatTheyCopy) {
  Story s = new_story_with_text(1, lines(1000), styled("Body"));
  EXPECT_EQ(s.paras.size(), 1000u);
  EXPECT_EQ(s.paras.distinct_records(), 1u);
  // The story holds a reference per paragraph, not a format.
  EXPECT_LT(story_heap_bytes(s), s.text.size() + 1000 * sizeof(Shared<ParaFormat>) + 2 * sizeof(ParaFormat) + 256);

  insert_text_at(s, 10, "\n\n\n");
  EXPECT_EQ(s.paras.size(), 1003u);
  EXPECT_EQ(s.paras.distinct_records(), 1u);

  // Half the paragraphs take another style: two records, whatever the count.
  edit_paragraphs_in_range(s, 0, s.text.size() / 2, [](ParaFormat& p) { p.style = "Head"; });
  EXPECT_EQ(s.paras.front().style, "Head");
  EXPECT_EQ(s.paras.back().style, "Body");
  EXPECT_EQ(s.paras.distinct_records(), 2u);
  rename_style_in_story(s, StyleKind::kParagraph, "Body", "Text");
  EXPECT_EQ(s.paras.back().style, "Text");
  EXPECT_EQ(s.paras.distinct_records(), 2u);

  // A slice holds the story's records; pasted, they stay the same records.
  const StorySlice slice = extract_story_slice(s, s.text.size() - 200, s.text.size());
  EXPECT_TRUE(slice.paras.same_record(0, s.paras, s.paras.size() - 1));
  Story target = new_story_with_text(2, "a\nb", styled("Text"));
  insert_story_slice(target, 1, slice);
  EXPECT_TRUE(target.paras.same_record(1, s.paras, s.paras.size() - 1));

  // Runs: every run of one format holds one record, split or not.
  edit_char_runs_in_range(s, 0, 5, [](CharFormat& f) { f.style = "Emphasis"; });
  edit_char_runs_in_range(s, 20, 25, [](CharFormat& f) { f.style = "Emphasis"; });
  ASSERT_EQ(s.chars.size(), 4u);
  EXPECT_TRUE(std::as_const(s.chars)[0].format.same_as(std::as_const(s.chars)[2].format));
  EXPECT_EQ(distinct_run_formats(s), 2u);
}

// Read from document.json, equal formats of all stories are one record.
TEST(StorySharing, DocumentTextReadsEqualFormatsAsOneRecord) {
  Document d = new_document({});
  for (std::uint64_t id : {1u, 2u}) {
    Story s = new_story_with_text(id, lines(500), styled("Body"));
    edit_paragraphs_in_range(s, 0, 40, [](ParaFormat& p) { p.para.left_indent = 12.0; });
    edit_char_runs_in_range(s, 0, 4, [](CharFormat& f) { f.over.underline = true; });
    d.stories[StoryId(id)] = StoryRef(std::move(s));
  }
  auto text = document_to_json_pretty(d);
  ASSERT_TRUE(text);
  MemoryBudget budget("document.json", text->size());
  auto back = deserialize_document(json::parse(*text).value(), &budget);
  ASSERT_TRUE(back) << back.error().message;
  const Story& a = *back->stories.at(StoryId(1));
  const Story& b = *back->stories.at(StoryId(2));
  EXPECT_EQ(a.paras.size(), 500u);
  EXPECT_EQ(a.paras.distinct_records(), 2u);
  EXPECT_TRUE(a.paras.same_record(0, b.paras, 0));
  EXPECT_TRUE(a.paras.same_record(499, b.paras, 499));
  EXPECT_TRUE(std::as_const(a.chars)[0].format.same_as(std::as_const(b.chars)[0].format));
  EXPECT_EQ(a, *d.stories.at(StoryId(1)));
  EXPECT_LT(budget.used(), text->size());
}

// What most stories hold none of (the marker records, the links) is one
// record: every story without any shares it, read from document.json or
// made, and edits that add none leave it shared; a story's copies share
// its own record until one of them sets something.
TEST(StorySharing, StoriesWithoutMarkerRecordsShareOneRecord) {
  Document d = new_document({});
  for (std::uint64_t id : {1u, 2u}) d.stories[StoryId(id)] = StoryRef(new_story_with_text(id, "plain", styled("Body")));
  Story noted = new_story_with_text(3, "noted", styled("Body"));
  insert_footnote(noted, 2, "a note", styled("Body"));
  noted.extras.mut().link = StoryLink{1, 4};
  d.stories[StoryId(3)] = StoryRef(std::move(noted));
  auto text = document_to_json_pretty(d);
  ASSERT_TRUE(text);
  auto back = deserialize_document(json::parse(*text).value(), nullptr);
  ASSERT_TRUE(back) << back.error().message;
  const Story& a = *back->stories.at(StoryId(1));
  const Story& b = *back->stories.at(StoryId(2));
  const Story& c = *back->stories.at(StoryId(3));
  EXPECT_TRUE(a.extras.same_as(b.extras));
  EXPECT_TRUE(a.extras.same_as(Story().extras));
  EXPECT_TRUE(d.stories.at(StoryId(1))->extras.same_as(a.extras));
  EXPECT_FALSE(c.extras.same_as(a.extras));
  ASSERT_EQ(c.extras->notes.size(), 1u);
  EXPECT_EQ(c.extras->link, (StoryLink{1, 4}));
  EXPECT_EQ(c, *d.stories.at(StoryId(3)));
  EXPECT_EQ(document_to_json_pretty(*back).value(), *text);

  Story plain = a;
  insert_text_at(plain, 0, "more\n");
  delete_story_range(plain, 1, 3);
  rename_style_in_story(plain, StyleKind::kParagraph, "Body", "Text");
  sync_marker_records(plain);
  EXPECT_EQ(plain.text, "me\nplain");
  EXPECT_TRUE(plain.extras.same_as(a.extras));

  Story copy = c;
  EXPECT_TRUE(copy.extras.same_as(c.extras));
  copy.extras.mut().link.reset();
  EXPECT_FALSE(copy.extras.same_as(c.extras));
  EXPECT_TRUE(copy.extras->notes.same_as(c.extras->notes));
  EXPECT_EQ(c.extras->link, (StoryLink{1, 4}));
  insert_footnote(copy, 0, "another", styled("Body"));
  EXPECT_EQ(copy.extras->notes.size(), 2u);
  EXPECT_EQ(c.extras->notes.size(), 1u);
}

// A short text that spells many distinct formats would build a document
// out of proportion to it: refused with the budget's message, and refused
// the same way within a smaller budget; the same formats repeated read.
TEST(StorySharing, DocumentTextOutOfProportionIsRefused) {
  auto document_with = [](std::size_t paragraphs, bool distinct) {
    Document d = new_document({});
    Story s = new_story_with_text(1, lines(paragraphs), styled("Body"));
    if (distinct)
      for (std::size_t i = 0; i < paragraphs; ++i) {
        ParaFormat f = s.paras[i];
        f.para.left_indent = static_cast<double>(i);
        s.paras.set(i, std::move(f));
      }
    d.stories[StoryId(1)] = StoryRef(std::move(s));
    return *document_to_json_pretty(d);
  };
  const std::string distinct = document_with(20000, true);
  MemoryBudget budget("document.json", distinct.size(), distinct.size() * 8);
  auto refused = deserialize_document(json::parse(distinct).value(), &budget);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, budget.refusal());

  const std::string repeated = document_with(20000, false);
  MemoryBudget enough("document.json", repeated.size(), repeated.size() * 8);
  EXPECT_TRUE(deserialize_document(json::parse(repeated).value(), &enough));
}

// A shared story made editable is copied whole, every member included and
// its records shared, its text's pieces too: keystrokes then go into the
// copy, and the snapshot that shared it keeps its text.
TEST(StorySharing, EditableCopyIsTheSameStoryTypedApartFromTheSnapshot) {
  Story s = new_story_with_text(7, lines(50), styled("Body"));
  s.frames = {11, 12};
  s.direction = TextDirection::kRightToLeft;
  s.vertical = true;
  s.rev = 9;
  s.extras.mut().tables.mut()[3] = Shared<Table>(Table{});
  s.extras.mut().notes.mut().push_back(Shared<Footnote>(Footnote{}));
  s.extras.mut().endnotes.mut().push_back(Shared<Footnote>(Footnote{}));
  s.extras.mut().anchors.mut().push_back(Shared<TextAnchor>(TextAnchor{}));
  s.extras.mut().xrefs.mut().push_back(Shared<CrossRef>(CrossRef{}));
  s.extras.mut().index_refs.mut().push_back(Shared<IndexRef>(IndexRef{}));
  s.extras.mut().objects.mut().push_back(Shared<AnchoredObject>(AnchoredObject{}));
  s.extras.mut().editorial.mut().push_back(Shared<EditorialNote>(EditorialNote{}));
  s.extras.mut().link = std::pair<std::uint64_t, std::uint64_t>{4, 5};
  s.extras.mut().file_link = TextFileLink{};
  s.extras.mut().file_link->path = "chapter.txt";

  Document d = new_document({});
  d.stories[StoryId(7)] = StoryRef(s);
  const Document snapshot = d;
  Story* edited = story_by_id_mut(d, StoryId(7));
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(*edited, s);
  EXPECT_FALSE(d.stories.at(StoryId(7)).same_as(snapshot.stories.at(StoryId(7))));
  EXPECT_TRUE(edited->extras->tables.at(3).same_as(snapshot.stories.at(StoryId(7))->extras->tables.at(3)));
  EXPECT_TRUE(edited->paras.shares(snapshot.stories.at(StoryId(7))->paras));

  // Its tables are copied in turn when one is edited.
  Table* table = story_table_mut(*edited, 3);
  ASSERT_NE(table, nullptr);
  table->rows.emplace_back();
  EXPECT_FALSE(edited->extras->tables.at(3).same_as(snapshot.stories.at(StoryId(7))->extras->tables.at(3)));
  EXPECT_TRUE(snapshot.stories.at(StoryId(7))->extras->tables.at(3)->rows.empty());
  EXPECT_EQ(story_table_mut(*edited, 3), table);  // its own now: edited in place

  for (std::size_t at : {3u, 4u, 200u}) insert_text_at(*edited, at, "x");
  EXPECT_EQ(edited->text.size(), s.text.size() + 3);
  EXPECT_EQ(snapshot.stories.at(StoryId(7))->text, lines(50));
  // Not shared any more: edited where it stands.
  EXPECT_EQ(&story_make_mut(d.stories.at(StoryId(7))), edited);
}


// Letters typed into a story another snapshot holds make the story that
// copying it and then typing makes, at every kind of place, and leave the
// snapshot's story as it was; a text that adds a paragraph or a record is
// typed by the usual road.
TEST(StorySharing, TypingIntoASharedStoryMakesTheStoryCopyingThenTypingMakes) {
  Story plain = new_story_with_text(5, lines(6), styled("Body"));
  CharFormat bold;
  bold.over.font_style = std::string("Bold");
  Story runs = plain;
  insert_text_with_format(runs, 5, "bold", bold);
  insert_text_with_format(runs, 0, "lead", bold);
  Story tabled = plain;
  (void)insert_table_into_story(tabled, 10, new_table(3, 2, 2, 0, 0, 200));
  ASSERT_TRUE(validate_story(tabled).has_value());
  struct Case {
    const char* what;
    const Story* story;
    std::size_t at;
    std::string text;
  };
  const Case cases[] = {
      {"a letter at the start", &plain, 0, "x"},
      {"a letter at the end", &plain, plain.text.size(), "x"},
      {"a letter past the end", &plain, plain.text.size() + 9, "x"},
      {"a character of two bytes", &plain, 0, "\xC3\xA9"},
      {"a word before a line feed", &plain, 4, "word "},
      {"at the end of a run of another format", &runs, 4, "y"},
      {"at the start of a run of another format", &runs, 9, "y"},
      {"inside a run of another format", &runs, 11, "y"},
      {"in a story with a table", &tabled, 2, "z"},
      {"a line feed", &plain, 3, "a\nb"},
      {"a marker", &plain, 3, marker_text(kTextAnchorMarker)},
      {"nothing", &plain, 3, ""},
  };
  for (const Case& c : cases) {
    Story expected = *c.story;
    insert_text_at(expected, c.at, c.text);
    StoryRef held(*c.story);
    const StoryRef snapshot = held;
    insert_text_into(held, c.at, c.text);
    EXPECT_EQ(*held, expected) << c.what;
    EXPECT_EQ(*snapshot, *c.story) << c.what;
    EXPECT_FALSE(held.same_as(snapshot)) << c.what;
    EXPECT_TRUE(validate_story(*held).has_value()) << c.what;
  }
  // A story no one else holds is typed into where it stands.
  StoryRef own(plain);
  const Story* record = &*own;
  insert_text_into(own, 2, "x");
  EXPECT_EQ(&*own, record);
  EXPECT_EQ(own->text.substr(0, 4), "lixn");
}

}  // namespace
}  // namespace qw::doc
