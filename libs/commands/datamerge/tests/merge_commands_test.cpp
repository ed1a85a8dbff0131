// The data-merge rows through the engine's entry point: the source, the
// placeholders and their upkeep after edits, the options, the preview and
// the merged document.
#include "merge_fixture.hpp"
#include "merge_support.hpp"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "qw/doc/story_markers.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/recovery.hpp"

namespace qw::commands::merge_test {
namespace {

namespace fs = std::filesystem;

fs::path scratch() {
  const fs::path dir = fs::temp_directory_path() / fmt::format("qw_merge_{}", ::getpid());
  fs::create_directories(dir);
  return dir;
}

TEST(DataSource, SelectFieldsUpdateAndRemove) {
  MergeFixture f;
  EXPECT_EQ(f.run("data.fields"), "[]");
  EXPECT_EQ(f.run("data.source.update"), invalid("data.source.update", "select a data source"));
  EXPECT_EQ(f.select_csv("Name,City\nAnn,Oslo\n"),
            R"({"fields":[{"kind":"text","name":"Name"},{"kind":"text","name":"City"}],"records":1,"warnings":[]})");
  const std::uint64_t id = f.doc().data_merge.sources.at(0).id;
  // A second source keeps the first one's id.
  EXPECT_NE(f.select_csv("@Photo;Name\nx.png;Bo\n", "list.txt").find("\"records\":1"), std::string::npos);
  EXPECT_EQ(f.doc().data_merge.sources.size(), 1u);
  EXPECT_EQ(f.doc().data_merge.sources[0].id, id);
  EXPECT_EQ(f.doc().data_merge.sources[0].delimiter, doc::Delimiter::kSemicolon);
  EXPECT_EQ(f.run("data.source.update"), invalid("data.source.update", "this source has no file to update"));

  // Parameters naming a source are only read, not attached.
  EXPECT_EQ(f.run("data.fields", R"({"csv":"a,b\n1,2"})"),
            R"([{"kind":"text","name":"a","uses":0},{"kind":"text","name":"b","uses":0}])");
  EXPECT_EQ(f.doc().data_merge.sources[0].fields.size(), 2u);

  struct Refused {
    const char* id;
    const char* params;
    const char* message;
  } refused[] = {
      {"data.source.select", R"({})", "pass path or bytes"},
      {"data.source.select", R"({"bytes":"YQ=="})", "missing `name`"},
      {"data.source.select", R"({"bytes":"YQ==","name":"a","delimiter":"pipe"})", "unknown delimiter \"pipe\""},
      {"data.source.select", R"({"bytes":"YQ==","name":"a.xls"})", "xls workbooks are not supported"},
      {"data.source.select", R"({"path":"/nonexistent/x.csv"})", "/nonexistent/x.csv: the file is missing"},
      {"data.fields", R"({"rows":null})", "rows must be an array"},
      {"data.fields", R"({"csv":3})", "csv must be a string"},
  };
  auto before = f.slot().document;
  for (const Refused& r : refused) EXPECT_EQ(f.run(r.id, r.params), invalid(r.id, r.message)) << r.params;
  EXPECT_EQ(f.slot().document, before);

  // A file source: re-read after a change, missing after deletion.
  const fs::path file = scratch() / "people.csv";
  std::ofstream(file) << "Name\nAnn\n";
  EXPECT_NE(f.run_value("data.source.select", json::Value::object({{"path", file.string()}})).find("\"records\":1"),
            std::string::npos);
  EXPECT_EQ(f.doc().data_merge.sources[0].name, "people.csv");
  std::ofstream(file) << "Name\nAnn\nBob\n";
  EXPECT_NE(f.run("data.source.update").find("\"records\":2"), std::string::npos);
  fs::remove(file);
  EXPECT_EQ(f.run("data.source.update"), invalid("data.source.update", file.string() + ": the file is missing"));
  EXPECT_EQ(f.doc().data_merge.sources[0].rows.size(), 2u);
  EXPECT_EQ(f.run("data.source.remove"), "null");
  EXPECT_EQ(f.run("data.source.remove"), "null");
}

// A FIFO named as the data file is refused at once: opening it must not
// wait for a writer that never comes.
TEST(DataSource, AFifoIsRefusedWithoutWaiting) {
  const fs::path fifo = scratch() / "rows.csv";
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  MergeFixture f;
  const std::string out = f.run_value("data.source.select", json::Value::object({{"path", fifo.string()}}));
  EXPECT_NE(out.find("not a regular file"), std::string::npos) << out;
  EXPECT_TRUE(f.doc().data_merge.sources.empty());
  fs::remove(fifo);
}

TEST(DataSource, ReadsAreConfined) {
  const fs::path inside = scratch() / "in", outside = scratch() / "out.csv";
  fs::create_directories(inside);
  std::ofstream(outside) << "a\n1\n";
  MergeFixture f;
  auto policy = engine::build_file_access_policy(inside.string(), std::nullopt);
  ASSERT_TRUE(policy);
  engine::ScopedAutomationPolicy scope(*policy);
  const std::string got = f.run_value("data.source.select", json::Value::object({{"path", outside.string()}}));
  EXPECT_NE(got.find("outside the read root"), std::string::npos) << got;
  EXPECT_TRUE(f.doc().data_merge.sources.empty());
}

TEST(DataOptions, ApplyAndCheck) {
  MergeFixture f;
  const std::string defaults =
      R"({"arrange":"rows","center":false,"columnSpacing":0.0,"fitting":"fitProportionally",)"
      R"("insets":[36.0,36.0,36.0,36.0],"linkImages":true,"one":1,"perPage":"single","range":"","records":"all",)"
      R"("rowSpacing":0.0})";
  EXPECT_EQ(f.run("data.options"), defaults);
  struct Case {
    const char* params;
    const char* message;  // nullptr: accepted
  } cases[] = {
      // Records are numbered from 1, and no source holds more than a million.
      {R"({"one":0})", "record 0 is out of range"},
      {R"({"one":1.0})", "`one` must be an integer, not 1.0"},
      {R"({"one":-1})", "record -1 is out of range"},
      {R"({"one":2147483648})", "`one` must be from 1 to 1000000, not 2147483648"},
      {R"({"one":1000000})", nullptr},
      {R"({"insets":[1,2,3]})", "insets need four numbers"},
      {R"({"columnSpacing":"x"})", "`columnSpacing` must be a number"},
      // Spaces and insets stay within the largest page; the insets are
      // margins and the records stand apart.
      {R"({"columnSpacing":1e40})", "`columnSpacing` must be from 0 to 15552 pt, not 1e+40"},
      {R"({"rowSpacing":2147483648})", "`rowSpacing` must be from 0 to 15552 pt, not 2147483648"},
      {R"({"rowSpacing":-5})", "`rowSpacing` must be from 0 to 15552 pt, not -5"},
      {R"({"insets":[1e40,0,0,0]})", "`insets[0]` must be from 0 to 15552 pt, not 1e+40"},
      {R"({"insets":[36,36,36,-5]})", "`insets[3]` must be from 0 to 15552 pt, not -5"},
      {R"({"columnSpacing":12,"rowSpacing":6,"insets":[0,0,0,0]})", nullptr},
      {R"({"limit":0})", "limit must be at least 1"},
      {R"({"limit":0.5})", "`limit` must be an integer, not 0.5"},
      {R"({"limit":2147483648})", "`limit` must be from 1 to 1000000, not 2147483648"},
      {R"({"perPage":"many"})", "unknown perPage value \"many\""},
      {R"({"records":"some"})", "unknown records value \"some\""},
      {R"({"arrange":"diagonal"})", "unknown arrange value \"diagonal\""},
      {R"({"fitting":"stretch"})", "unknown fitting \"stretch\""},
      {R"({"records":5})", "`records` must be a string"},
      {R"({"limit":3,"center":true})", nullptr},
      {R"({"limit":null})", nullptr},
  };
  for (const Case& c : cases) {
    auto before = f.slot().document;
    const std::string got = f.run("data.options", c.params);
    if (c.message) {
      EXPECT_EQ(got, invalid("data.options", c.message)) << c.params;
      EXPECT_EQ(f.slot().document, before) << c.params;
    } else {
      EXPECT_EQ(got.find("invalid"), std::string::npos) << c.params << got;
    }
  }
  EXPECT_EQ(f.doc().data_merge.options.one, 1000000u);
  EXPECT_TRUE(f.doc().data_merge.options.center);
  EXPECT_FALSE(f.doc().data_merge.options.limit);
}

// A record number of 0 and a limit of 0 are refused by the merge and by
// the options in the record selection's words, inside the command's
// parameter error, and the options keep what they held.
TEST(DataOptions, RecordZeroAndLimitZeroInTheSelectionsWords) {
  MergeFixture f;
  const std::string options_before = f.run("data.options");
  const struct {
    const char* id;
    const char* params;
    const char* answer;
  } cases[] = {
      {"data.merge", R"({"rows":[{"a":"1"},{"a":"2"}],"records":"one","one":0})",
       "invalid parameters for `data.merge`: record 0 is out of range"},
      {"data.merge", R"({"rows":[{"a":"1"},{"a":"2"}],"records":"one","one":3})",
       "invalid parameters for `data.merge`: record 3 is out of range"},
      {"data.merge", R"({"rows":[{"a":"1"},{"a":"2"}],"limit":0})",
       "invalid parameters for `data.merge`: limit must be at least 1"},
      {"data.options", R"({"records":"one","one":0})", "invalid parameters for `data.options`: record 0 is out of range"},
      {"data.options", R"({"limit":0})", "invalid parameters for `data.options`: limit must be at least 1"},
  };
  for (const auto& c : cases) {
    auto before = f.slot().document;
    EXPECT_EQ(f.run(c.id, c.params), c.answer) << c.id << " " << c.params;
    EXPECT_EQ(f.slot().document, before) << c.params;
  }
  EXPECT_EQ(f.run("data.options"), options_before);
  EXPECT_EQ(f.doc().data_merge.options.one, 1u);
  EXPECT_FALSE(f.doc().data_merge.options.limit);
}

TEST(Placeholders, TextMarkersAndTheirRanges) {
  MergeFixture f(1, "Dear friend");
  EXPECT_EQ(f.run("data.placeholder.add", R"({"field":"City"})"), invalid("data.placeholder.add", "select a data source"));
  ASSERT_NE(f.select_csv("City,@Photo,#Code,Name\nOslo,a.png,q,Ann\n").find("records"), std::string::npos);
  f.caret(5, 5);
  const std::string added = f.run("data.placeholder.add", R"({"field":"City"})");
  ASSERT_EQ(added.find("{\"id\":"), 0u) << added;
  EXPECT_EQ(f.text(), "Dear <<City>>friend");
  const auto& p = f.doc().data_merge.placeholders.at(0);
  const auto& range = std::get<doc::PlaceholderAnchor::Text>(p.anchor.value);
  EXPECT_EQ(range.end - range.start, 8u);

  // A selected word: the marker goes in front and the word stays; the
  // existing placeholder's range moves by the new marker's length.
  f.caret(0, 4);
  ASSERT_EQ(f.run("data.placeholder.add", R"({"field":"Name"})").find("{\"id\":"), 0u);
  EXPECT_EQ(f.text(), "<<Name>>Dear <<City>>friend");
  const auto& city = std::get<doc::PlaceholderAnchor::Text>(f.doc().data_merge.placeholders.at(0).anchor.value);
  EXPECT_EQ(f.text().substr(city.start, city.end - city.start), "<<City>>");

  // `at` past the end puts the marker at the end.
  ASSERT_EQ(f.run("data.placeholder.add", fmt::format(R"({{"field":"Name","story":{},"at":999}})", f.t.story.value))
                .find("{\"id\":"),
            0u);
  EXPECT_TRUE(f.text().ends_with("friend<<Name>>"));

  struct Refused {
    const char* params;
    std::string message;
  } refused[] = {
      {R"({})", "missing `field`"},
      {R"({"field":"Nope"})", "unknown field \"Nope\""},
      {R"({"field":"City","role":"sound"})", "unknown role \"sound\""},
      {R"({"field":"Photo","role":"image"})", "image and qr placeholders bind to a frame"},
      {R"({"field":"City","item":999999})", "say which role to use on this frame"},
      {R"({"field":"Photo","item":999999})", "no object with id 999999"},
      {R"({"field":"City","role":"text","item":1})", "text placeholders go in a story"},
      {R"({"field":"City","story":999999})", "no story"},
  };
  auto before = f.slot().document;
  for (const Refused& r : refused)
    EXPECT_EQ(f.run("data.placeholder.add", r.params), invalid("data.placeholder.add", r.message)) << r.params;
  // The merge would put the picture in place of the frame's text.
  EXPECT_EQ(f.run("data.placeholder.add", fmt::format(R"({{"field":"Photo","item":{}}})", f.t.text_frame.value)),
            invalid("data.placeholder.add", "image and qr placeholders bind to a frame that holds no text"));
  EXPECT_EQ(f.slot().document, before);
  // A caret in a table cell: the cell's text is not the story's.
  f.slot().selection.text = engine::TextCaret{f.t.story, 0, 0, std::nullopt, engine::CellRef{1, 0, 0}};
  EXPECT_EQ(f.run("data.placeholder.add", R"({"field":"City"})"),
            invalid("data.placeholder.add", "select text outside tables"));
  EXPECT_EQ(f.slot().document, before);
  f.slot().selection.text.reset();
  EXPECT_EQ(f.run("data.placeholder.add", R"({"field":"City"})"),
            invalid("data.placeholder.add", "select text or a frame"));
}

// Fields inserted at a caret one after another stand in that order; a
// selected word stays selected behind its marker.
TEST(Placeholders, TheCaretMovesBehindTheMarker) {
  MergeFixture f(1, "Dear friend");
  ASSERT_NE(f.select_csv("City,Name\nOslo,Ann\n").find("records"), std::string::npos);
  f.caret(5, 5);
  ASSERT_EQ(f.run("data.placeholder.add", R"({"field":"Name"})").find("{\"id\":"), 0u);
  ASSERT_EQ(f.run("data.placeholder.add", R"({"field":"City"})").find("{\"id\":"), 0u);
  EXPECT_EQ(f.text(), "Dear <<Name>><<City>>friend");
  const engine::TextCaret behind{f.t.story, 21, 21, std::nullopt, std::nullopt};
  EXPECT_EQ(f.slot().selection.text, behind);

  f.caret(25, 21);  // "frie", selected backwards
  ASSERT_EQ(f.run("data.placeholder.add", R"({"field":"Name"})").find("{\"id\":"), 0u);
  EXPECT_EQ(f.text(), "Dear <<Name>><<City>><<Name>>friend");
  const engine::TextCaret word{f.t.story, 33, 29, std::nullopt, std::nullopt};
  EXPECT_EQ(f.slot().selection.text, word);

  // A marker put elsewhere by `story` and `at` leaves a caret before it alone.
  f.caret(2, 2);
  ASSERT_EQ(f.run("data.placeholder.add", fmt::format(R"({{"field":"City","story":{},"at":5}})", f.t.story.value))
                .find("{\"id\":"),
            0u);
  EXPECT_EQ(f.text().substr(0, 13), "Dear <<City>>");
  const engine::TextCaret before{f.t.story, 2, 2, std::nullopt, std::nullopt};
  EXPECT_EQ(f.slot().selection.text, before);
}

TEST(Placeholders, FramesAndHyperlinks) {
  MergeFixture f;
  ASSERT_NE(f.select_csv("City,@Photo,Site\nOslo,a.png,x.org\n").find("records"), std::string::npos);
  f.slot().selection.items = {f.t.box.value};
  EXPECT_EQ(f.run("data.placeholder.add", R"({"field":"City"})"),
            invalid("data.placeholder.add", "say which role to use on this frame"));
  ASSERT_EQ(f.run("data.placeholder.add", R"({"field":"Photo"})").find("{\"id\":"), 0u);
  EXPECT_EQ((*doc::item_by_id(f.doc(), f.t.box))->extras->label, "<<Photo>>");
  EXPECT_EQ(f.doc().data_merge.placeholders.back().role, doc::PlaceholderRole::kImage);
  // `item` with `story`: the frame wins.
  ASSERT_EQ(f.run("data.placeholder.add", fmt::format(R"({{"field":"Site","role":"hyperlink","item":{},"story":1}})",
                                                      f.t.box.value))
                .find("{\"id\":"),
            0u);
  EXPECT_TRUE(std::holds_alternative<doc::PlaceholderAnchor::Item>(f.doc().data_merge.placeholders.back().anchor.value));
  // A hyperlink over selected text inserts nothing.
  f.slot().selection.items.clear();
  f.caret(0, 4);
  ASSERT_EQ(f.run("data.placeholder.add", R"({"field":"Site","role":"hyperlink"})").find("{\"id\":"), 0u);
  EXPECT_EQ(f.text(), "Dear ");
  // Deleting the image frame drops its placeholder at the next edit.
  doc::Document d = *f.slot().document;
  ASSERT_TRUE(doc::remove_item_by_id(d, f.t.box));
  engine::commit_document(f.engine, f.slot(), std::move(d));
  for (const doc::Placeholder& p : f.doc().data_merge.placeholders)
    EXPECT_NE(p.field, "Photo");
}

TEST(Placeholders, UpkeepAfterEditsAndRemoval) {
  MergeFixture f(1, "");
  ASSERT_NE(f.select_csv("City,Name\nOslo,Ann\n").find("records"), std::string::npos);
  f.caret(0, 0);
  const std::string first_id = f.run("data.placeholder.add", R"({"field":"City"})");
  ASSERT_EQ(first_id, R"({"id":)" + std::to_string(f.doc().next_id) + "}");
  f.caret(8, 8);
  ASSERT_NE(f.run("data.placeholder.add", R"({"field":"Name"})").find("id"), std::string::npos);
  EXPECT_EQ(f.text(), "<<City>><<Name>>");
  const auto range = [&](std::size_t i) {
    const auto& r = std::get<doc::PlaceholderAnchor::Text>(f.doc().data_merge.placeholders.at(i).anchor.value);
    return f.text().substr(r.start, r.end - r.start);
  };
  // Typing in front moves both ranges back onto their markers.
  f.type_over("Hi <<City>> and <<Name>>");
  EXPECT_EQ(range(0), "<<City>>");
  EXPECT_EQ(range(1), "<<Name>>");
  // Removing the first deletes its marker and moves the second back.
  const std::uint64_t first = f.doc().data_merge.placeholders[0].id;
  EXPECT_EQ(f.run("data.placeholder.remove", fmt::format(R"({{"id":{}}})", first)), "null");
  EXPECT_EQ(f.text(), "Hi  and <<Name>>");
  EXPECT_EQ(range(0), "<<Name>>");
  EXPECT_EQ(f.run("data.placeholder.remove", fmt::format(R"({{"id":{}}})", first)),
            invalid("data.placeholder.remove", "no placeholder"));
  EXPECT_EQ(f.run("data.placeholder.remove"), invalid("data.placeholder.remove", "missing `id`"));
  // The same marker typed in front of a placeholder's own is text: the
  // placeholder stays on its own marker.
  f.type_over("<<Name>> and <<Name>>");
  EXPECT_EQ(range(0), "<<Name>>");
  EXPECT_EQ(std::get<doc::PlaceholderAnchor::Text>(f.doc().data_merge.placeholders.at(0).anchor.value).start, 13u);
  // Its own marker gone with all the text around it, a marker found twice
  // is dropped; the text stays.
  f.type_over("<<Name>> <<Name>>.");
  EXPECT_TRUE(f.doc().data_merge.placeholders.empty());
  EXPECT_EQ(f.text(), "<<Name>> <<Name>>.");
}

// Fields far apart in a story of several pieces: each marker goes where it
// is put, a record fills every field in place and a field taken out takes
// its marker along, every edit reading the bytes it changes, never the
// whole text joined into one string.
TEST(Placeholders, FieldsInALongStoryAreFilledAndRemovedInPlace) {
  std::string letter;
  for (int line = 0; letter.size() < 3 * doc::PieceText::kPieceBytes; ++line)
    letter += fmt::format("line {} of a long letter\n", line);
  MergeFixture f(1, letter);
  ASSERT_GE(f.doc().stories.at(f.t.story)->text.piece_count(), 2u);
  ASSERT_NE(f.select_csv("Name,City\nAnn,Oslo\nBo,Rome\n").find("records"), std::string::npos);
  const std::uint64_t joins = doc::piece_text_joins();
  // From the end back, so that each offset is still the letter's.
  struct Field {
    std::size_t at;
    std::string name;
  };
  const Field fields[] = {{letter.size(), "City"}, {140'000, "Name"}, {70'000, "City"}, {0, "Name"}};
  std::string template_text = letter, filled = letter;
  std::vector<std::uint64_t> ids;
  for (const Field& field : fields) {
    const std::string added = f.run("data.placeholder.add", fmt::format(R"({{"field":"{}","story":{},"at":{}}})",
                                                                        field.name, f.t.story.value, field.at));
    ASSERT_EQ(added.find("{\"id\":"), 0u) << added;
    ids.push_back(f.doc().next_id);
    template_text.insert(field.at, "<<" + field.name + ">>");
    filled.insert(field.at, field.name == "City" ? "Rome" : "Bo");
  }
  auto story_is = [&](const std::string& want) { return f.doc().stories.at(f.t.story)->text == want; };
  EXPECT_TRUE(story_is(template_text));
  EXPECT_EQ(f.run("data.preview", R"({"record":2})"), R"({"record":2})");
  EXPECT_TRUE(story_is(filled));
  EXPECT_EQ(f.run("data.preview.stop"), "null");
  EXPECT_TRUE(story_is(template_text));
  // The field at 70,000 goes, and its marker with it.
  EXPECT_EQ(f.run("data.placeholder.remove", fmt::format(R"({{"id":{}}})", ids[2])), "null");
  template_text.erase(70'000 + std::string_view("<<Name>>").size(), std::string_view("<<City>>").size());
  EXPECT_TRUE(story_is(template_text));
  EXPECT_EQ(doc::piece_text_joins(), joins);
}

TEST(Preview, RecordNumbersAndRestore) {
  MergeFixture f(1, "");
  std::string csv = "Name\n";
  for (int i = 1; i <= 12; ++i) csv += fmt::format("P{}\n", i);
  ASSERT_NE(f.select_csv(csv).find("records"), std::string::npos);
  f.caret(0, 0);
  ASSERT_NE(f.run("data.placeholder.add", R"({"field":"Name"})").find("id"), std::string::npos);
  struct Case {
    const char* params;
    const char* record;
    const char* text;
  } cases[] = {
      {R"({"record":0})", R"({"record":1})", "P1"},       {R"({"record":1000})", R"({"record":12})", "P12"},
      {R"({"record":-3})", R"({"record":1})", "P1"},      {R"({"record":"2"})", "invalid parameters for `data.preview`: `record` must be an integer", "P1"},
      {R"({"record":2})", R"({"record":2})", "P2"},       {R"({"record":3})", R"({"record":3})", "P3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.run("data.preview", c.params), c.record) << c.params;
    EXPECT_EQ(f.text(), c.text) << c.params;
  }
  const std::size_t undo = f.slot().undo_list.size();
  EXPECT_EQ(f.run("data.preview.stop"), "null");
  EXPECT_EQ(f.text(), "<<Name>>");
  EXPECT_EQ(f.slot().undo_list.size(), undo);
  EXPECT_EQ(f.run("data.preview.stop"), "null");
  // An edit during a preview lands in the template.
  EXPECT_EQ(f.run("data.preview", R"({"record":5})"), R"({"record":5})");
  EXPECT_EQ(f.run("data.options", R"({"center":true})").find("invalid"), std::string::npos);
  EXPECT_EQ(f.text(), "<<Name>>");
  EXPECT_TRUE(f.doc().data_merge.options.center);
}

TEST(Merge, RecordsOnTwoPageTemplate) {
  MergeFixture f(2, "Dear ");
  ASSERT_NE(f.select_csv("Name,#Code,Site\nAnn,A-1,ann@example.org\nBob,B-2,https://b.example\nCy,,ftp://c\n")
                .find("records"),
            std::string::npos);
  f.caret(5, 5);
  ASSERT_NE(f.run("data.placeholder.add", R"({"field":"Name"})").find("id"), std::string::npos);
  ASSERT_NE(f.run("data.placeholder.add", fmt::format(R"({{"field":"Code","item":{}}})", f.t.box.value)).find("id"),
            std::string::npos);
  ASSERT_NE(f.run("data.placeholder.add", fmt::format(R"({{"field":"Site","role":"hyperlink","item":{}}})",
                                                      f.t.text_frame.value))
                .find("id"),
            std::string::npos);
  const auto templ = f.slot().document;
  const std::size_t slots = f.engine.slots.size();
  EXPECT_EQ(f.run("data.merge", R"({"spread":null})"), invalid("data.merge", "the spread parameter has been removed"));
  EXPECT_EQ(f.run("data.merge", R"({"records":"range","range":"4"})"), invalid("data.merge", "record 4 is out of range"));
  EXPECT_EQ(f.run("data.merge", R"({"perPage":"multiple"})"),
            invalid("data.merge", "multiple records on a page need one page with facing pages off"));
  EXPECT_EQ(f.engine.slots.size(), slots);

  const std::string result = f.run("data.merge");
  EXPECT_EQ(result,
            R"({"missingImages":[],"oversetStories":0,"pages":6,"records":3,)"
            R"("warnings":["Record 3, field Code: the QR cell is empty."]})");
  ASSERT_EQ(f.engine.slots.size(), slots + 1);
  const doc::Document& merged = f.doc();
  EXPECT_EQ(merged.title, "Letters merged");
  EXPECT_TRUE(merged.data_merge.placeholders.empty());
  std::vector<std::string> texts;
  for (const auto& [id, story] : merged.stories) texts.push_back(story->text);
  std::ranges::sort(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"Dear Ann", "Dear Bob", "Dear Cy"}));
  std::size_t codes = 0;
  for (const doc::SpreadHandle& s : merged.spreads)
    for (const doc::ItemRef& item : s->items)
      if (const auto* g = item->content.group(); g && g->items.size() == 1) {
        ++codes;
        EXPECT_TRUE(g->items[0]->extras->alt_text->starts_with("QR code: "));
      }
  EXPECT_EQ(codes, 2u);
  ASSERT_EQ(merged.hyperlinks.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<doc::HyperlinkDest::Email>(merged.hyperlinks[0].dest.value));
  // The template is untouched.
  EXPECT_EQ(f.engine.slots[slots - 1].document, templ);
  // The merged document is in no file yet: it is unsaved from the start, so
  // a crash before its first save leaves it in the recovery folder.
  EXPECT_TRUE(f.slot().modified());
  const fs::path dir = scratch() / "merged-recovery";
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto saved = engine::save_recovery_data(f.engine, dir.string());
  ASSERT_TRUE(saved) << saved.error().message;
  EXPECT_EQ(*saved, 2u);  // the edited template and the merged document
  const json::Value listed = engine::recovery_listing(dir.string());
  ASSERT_TRUE(listed.as_array() && listed.as_array()->size() == 2u) << json::to_compact(listed).value_or("");
  EXPECT_EQ(json::to_compact(*listed.as_array()->back().find("title")).value_or(""), "\"Letters merged\"");
  fs::remove_all(dir);
}

TEST(Merge, MissingLinkedFileUsesCachedRows) {
  const fs::path file = scratch() / "linked.csv";
  std::ofstream(file) << "Name\nAnn\nBob\n";
  MergeFixture f(1, "");
  ASSERT_NE(f.run_value("data.source.select", json::Value::object({{"path", file.string()}})).find("records"),
            std::string::npos);
  fs::remove(file);
  const std::size_t undo = f.slot().undo_list.size();
  const std::string result = f.run("data.merge");
  EXPECT_NE(result.find(R"("warnings":["The data file is missing. This merge used the cached rows."])"),
            std::string::npos)
      << result;
  EXPECT_NE(result.find(R"("pages":2)"), std::string::npos) << result;
  EXPECT_EQ(f.engine.slots[0].document->data_merge.sources[0].status, doc::SourceStatus::kMissing);
  EXPECT_EQ(f.engine.slots[0].undo_list.size(), undo);  // the status is no step to undo
}

TEST(Merge, SeveralRecordsOnOnePage) {
  MergeFixture f(1, "");
  f.caret(0, 0);
  ASSERT_NE(f.select_csv("Name\nA\nB\nC\nD\nE\n").find("records"), std::string::npos);
  ASSERT_NE(f.run("data.placeholder.add", R"({"field":"Name"})").find("id"), std::string::npos);
  // The cell is the union of the frames (50..400 × 50..400) on a 612 × 792
  // page with 36 pt insets: one column of two rows per page.
  std::string result = f.run("data.merge", R"({"perPage":"multiple"})");
  EXPECT_EQ(result, R"({"missingImages":[],"oversetStories":0,"pages":3,"records":5,"warnings":[]})");
  std::vector<std::string> texts;
  for (const auto& [id, story] : f.doc().stories) texts.push_back(story->text);
  std::ranges::sort(texts);
  EXPECT_EQ(texts, (std::vector<std::string>{"A", "B", "C", "D", "E"}));
  // With 100 pt between rows only one record fits on a page.
  f.engine.active = 0;
  result = f.run("data.merge", R"({"perPage":"multiple","rowSpacing":100})");
  EXPECT_EQ(result, R"({"missingImages":[],"oversetStories":0,"pages":5,"records":5,)"
                    R"("warnings":["Only one record fits on the page, so each record has its own page."]})");
}

// The stories counted as overset are those of the records whose text does
// not fit the frame, however many records there are.
TEST(Merge, CountsTheOversetRecordsOfALargeMerge) {
  MergeFixture f(1, "");
  std::string csv = "Name\n";
  std::size_t long_ones = 0;
  for (int i = 0; i < 200; ++i) {
    const bool overflows = i % 3 == 0 || i == 199;
    long_ones += overflows ? 1 : 0;
    csv += overflows ? std::string(4000, 'w') + "\n" : fmt::format("Name {}\n", i);
  }
  ASSERT_NE(f.select_csv(csv).find("records"), std::string::npos);
  f.caret(0, 0);
  ASSERT_NE(f.run("data.placeholder.add", R"({"field":"Name"})").find("id"), std::string::npos);
  EXPECT_EQ(f.run("data.merge"), fmt::format(R"({{"missingImages":[],"oversetStories":{},"pages":200,"records":200,)"
                                             R"("warnings":[]}})",
                                             long_ones));
}

// The copies of a template item share its outline and its member records
// (paint, corners, wrap, export options, effects, a frame's options) with
// it until one of them is edited: a copy costs what its record changes, and
// an edit of one copy leaves the template and the other copies as they were.
TEST(Merge, CopiesShareWhatTheRecordLeavesAsItWas) {
  MergeFixture f(1, "Dear ");
  {
    doc::Document d = *f.slot().document;
    doc::Item& box = *doc::item_by_id_mut(d, f.t.box);
    box.extras.mut().effects->feather = 4;
    box.stroke->swatch = "[Black]";
    box.stroke->weight = 3;
    box.fill->swatch = "[Paper]";
    box.extras.mut().wrap->mode = doc::WrapMode::kBoundingBox;
    box.name = "Ruled box";
    box.object_style = "Box style";
    box.extras.mut().label = "kept";
    box.extras.mut().xml_tag = "figure";
    box.extras.mut().pdf_hidden_layers = std::vector<std::string>{"Notes"};
    doc::item_by_id_mut(d, f.t.text_frame)->content.text()->options->columns = 2;
    // A marker record at the story's end, which the records' text leaves alone.
    doc::Story& story = d.stories.at(f.t.story).mut();
    doc::insert_index_marker(story, story.text.size(), doc::IndexRef{{"Letters"}, {}, {}});
    f.slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  ASSERT_NE(f.select_csv("Name\nAnn\nBob\nCy\n").find("records"), std::string::npos);
  f.caret(5, 5);
  ASSERT_NE(f.run("data.placeholder.add", R"({"field":"Name"})").find("id"), std::string::npos);
  const auto templ = f.slot().document;
  const doc::ItemRef box_ref = *doc::item_by_id(*templ, f.t.box);
  const doc::ItemRef frame_ref = *doc::item_by_id(*templ, f.t.text_frame);
  const doc::Item& box = *box_ref;
  const doc::TextFrame& frame = *frame_ref->content.text();
  const doc::StoryRef template_story = templ->stories.at(f.t.story);
  ASSERT_NE(f.run("data.merge").find(R"("pages":3)"), std::string::npos);
  std::size_t boxes = 0, frames = 0;
  for (const doc::SpreadHandle& s : f.doc().spreads)
    for (const doc::ItemRef& item : s->items) {
      if (const doc::TextFrame* copy = item->content.text()) {
        ++frames;
        EXPECT_TRUE(copy->options.same_as(frame.options));
        EXPECT_TRUE(item->name.same_as(frame_ref->name));
        const doc::Story& story = *f.doc().stories.at(copy->story);
        EXPECT_TRUE(story.extras->index_refs.same_as(template_story->extras->index_refs));
        EXPECT_EQ(story.extras->index_refs.size(), 1u);
        EXPECT_TRUE(story.extras->tables.same_as(template_story->extras->tables));
        EXPECT_TRUE(story.extras->notes.same_as(template_story->extras->notes));
        // The marker records and links as one record, the template's; the
        // one frame in place; the paragraphs the template's.
        EXPECT_TRUE(story.extras.same_as(template_story->extras));
        EXPECT_EQ(story.frames.size(), 1u);
        EXPECT_EQ(story.frames.capacity(), 1u);
        EXPECT_TRUE(story.paras.shares(template_story->paras));
        continue;
      }
      ++boxes;
      EXPECT_TRUE(item->path.subpaths.shares(box.path.subpaths));
      // The rarely set members are one record, the template's.
      EXPECT_TRUE(item->extras.same_as(box.extras));
      EXPECT_TRUE(item->extras->effects.same_as(box.extras->effects));
      EXPECT_TRUE(item->fill.same_as(box.fill));
      EXPECT_TRUE(item->stroke.same_as(box.stroke));
      EXPECT_TRUE(item->extras->corners.same_as(box.extras->corners));
      EXPECT_TRUE(item->extras->wrap.same_as(box.extras->wrap));
      EXPECT_TRUE(item->extras->export_options.same_as(box.extras->export_options));
      EXPECT_TRUE(item->name.same_as(box.name));
      EXPECT_TRUE(item->object_style.same_as(box.object_style));
      EXPECT_TRUE(item->extras->label.same_as(box.extras->label));
      EXPECT_TRUE(item->extras->xml_tag.same_as(box.extras->xml_tag));
      EXPECT_TRUE(item->extras->pdf_hidden_layers.same_as(box.extras->pdf_hidden_layers));
      EXPECT_EQ(item->object_style, "Box style");
      EXPECT_EQ(item->extras->effects->feather, 4);
      EXPECT_EQ(item->extras->label, "kept");
      EXPECT_EQ(item->stroke->weight, 3);
    }
  EXPECT_EQ(boxes, 3u);
  EXPECT_EQ(frames, 3u);
  // Editing one copy leaves the template and the other copies as they were.
  doc::Document merged = f.doc();
  const doc::ItemRef other = merged.spreads.front()->items.back();
  doc::Item& copy = doc::item_make_mut(merged.spreads.back().mut().items.back());
  ASSERT_FALSE(copy.content.text());
  copy.path.subpaths[0].anchors.pop_back();
  copy.extras.mut().effects->feather = 1;
  copy.stroke->weight = 5;
  copy.extras.mut().wrap->mode = doc::WrapMode::kNone;
  copy.name = "Lid";
  copy.object_style = "[None]";
  copy.extras.mut().pdf_hidden_layers.mut().push_back("Proofs");
  EXPECT_FALSE(copy.stroke.same_as(box.stroke));
  EXPECT_FALSE(copy.extras.same_as(box.extras));
  EXPECT_TRUE(copy.extras->label.same_as(box.extras->label));
  EXPECT_TRUE(other->extras.same_as(box.extras));
  EXPECT_TRUE(copy.fill.same_as(box.fill));
  for (const doc::Item* unchanged : {&box, &*other}) {
    EXPECT_EQ(unchanged->path.subpaths[0].anchors.size(), 4u);
    EXPECT_EQ(unchanged->extras->effects->feather, 4);
    EXPECT_EQ(unchanged->stroke->weight, 3);
    EXPECT_EQ(unchanged->extras->wrap->mode, doc::WrapMode::kBoundingBox);
    EXPECT_EQ(unchanged->name, "Ruled box");
    EXPECT_EQ(unchanged->object_style, "Box style");
    EXPECT_EQ(unchanged->extras->pdf_hidden_layers.size(), 1u);
    EXPECT_EQ(unchanged->extras->label, "kept");
  }
  EXPECT_EQ(copy.name, "Lid");
  EXPECT_TRUE(copy.object_style.same_as(doc::Item().object_style));
  EXPECT_EQ(copy.stroke->weight, 5);
  doc::Item& frame_copy = doc::item_make_mut(merged.spreads.back().mut().items.front());
  ASSERT_TRUE(frame_copy.content.text());
  frame_copy.content.text()->options->columns = 3;
  EXPECT_EQ(frame.options->columns, 2u);
  EXPECT_EQ(merged.spreads.front()->items.front()->content.text()->options->columns, 2u);
  // A marker list edited in one copy's story leaves the template's and the others' as they were.
  doc::Story& story_copy = merged.stories.at(frame_copy.content.text()->story).mut();
  doc::insert_index_marker(story_copy, 0, doc::IndexRef{{"Copies"}, {}, {}});
  EXPECT_EQ(story_copy.extras->index_refs.size(), 2u);
  EXPECT_EQ(template_story->extras->index_refs.size(), 1u);
  const doc::Story& other_story = *merged.stories.at(merged.spreads.front()->items.front()->content.text()->story);
  EXPECT_EQ(other_story.extras->index_refs.size(), 1u);
  EXPECT_FALSE(story_copy.extras.same_as(template_story->extras));
  EXPECT_TRUE(other_story.extras.same_as(template_story->extras));
  EXPECT_TRUE(story_copy.extras->notes.same_as(template_story->extras->notes));
}

// A merge the memory budget cannot hold is refused before a copy is made,
// naming the data and the figure; the estimate grows with the records, and
// on a grid it counts only the items of the cell.
TEST(Merge, RefusesAMergeTheMemoryBudgetCannotHold) {
  MergeFixture f(1, "Dear ");
  {
    doc::Document d = *f.slot().document;
    for (int i = 0; i < 2000; ++i)
      ASSERT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0),
                                          rectangle(ItemId(++d.next_id), d.layers.front().id, 10, 10, 20, 20)));
    f.slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  const doc::Document& templ = f.doc();
  const std::uint64_t one = datamerge::estimate_merged_bytes(templ, 1, false);
  EXPECT_GT(one, 2000 * sizeof(doc::Item));
  EXPECT_EQ(datamerge::estimate_merged_bytes(templ, 1000, false), 1000 * one);
  const std::uint64_t budget = datamerge::merge_memory_budget();
  const std::uint64_t records = budget / one + 1;
  std::string csv = "Name\n";
  for (std::uint64_t i = 0; i < records; ++i) csv += "A\n";
  ASSERT_NE(f.select_csv(csv).find("records"), std::string::npos);
  const auto before = f.slot().document;
  const std::size_t slots = f.engine.slots.size();
  const std::string refusal = f.run("data.merge");
  EXPECT_EQ(refusal, datamerge::merge_memory_refusal(*before, "people.csv", records, false, budget));
  EXPECT_TRUE(refusal.starts_with(fmt::format("Merging the {} records of people.csv would take about ", records)))
      << refusal;
  EXPECT_NE(refusal.find(fmt::format("more than the {} MiB a merged document may take", budget / 1048576)),
            std::string::npos)
      << refusal;
  EXPECT_EQ(f.engine.slots.size(), slots);
  EXPECT_EQ(f.slot().document, before);
  // One record fewer than the figure allows is not refused (nothing runs).
  EXPECT_FALSE(datamerge::merge_memory_refusal(*before, "people.csv", records - 1, false, budget));
  // A grid copies only the items on the page: one far off it costs nothing.
  doc::Document off = *before;
  const std::uint64_t grid = datamerge::estimate_merged_bytes(off, 10, true);
  ASSERT_TRUE(doc::add_item_to_spread(off, doc::SpreadRef::doc(0),
                                      rectangle(ItemId(++off.next_id), off.layers.front().id, 5000, 10, 5010, 20)));
  EXPECT_EQ(datamerge::estimate_merged_bytes(off, 10, true), grid);
  EXPECT_GT(datamerge::estimate_merged_bytes(off, 10, false), datamerge::estimate_merged_bytes(*before, 10, false));
}

}  // namespace
}  // namespace qw::commands::merge_test

namespace qw::commands::merge_test {
namespace {

// Image values: a relative name found beside the data file, a web address,
// a 0-byte file and a missing name; linked or embedded.
TEST(Merge, ImagesFromTheDataFolder) {
  const fs::path dir = scratch() / "images";
  fs::create_directories(dir);
  fs::copy_file(QW_TEST_DATA_DIR "/red.png", dir / "red.png", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "empty.png").close();
  std::ofstream(dir / "people.csv") << "Name,@Photo\nAnn,red.png\nBob,https://x.example/red.png\nCy,empty.png\n"
                                       "Di,nowhere.png\nEd,red.png\n";
  MergeFixture f;
  ASSERT_NE(f.run_value("data.source.select", json::Value::object({{"path", (dir / "people.csv").string()}}))
                .find("records"),
            std::string::npos);
  ASSERT_NE(f.run("data.placeholder.add", fmt::format(R"({{"field":"Photo","item":{}}})", f.t.box.value)).find("id"),
            std::string::npos);
  const std::string result = f.run("data.merge");
  EXPECT_NE(result.find(R"("missingImages":[{"field":"Photo","path":"https://x.example/red.png","record":2},)"
                        R"({"field":"Photo","path":"empty.png","record":3},)"
                        R"({"field":"Photo","path":"nowhere.png","record":4}])"),
            std::string::npos)
      << result;
  EXPECT_NE(result.find("Record 4, field Photo: missing image nowhere.png."), std::string::npos) << result;
  // Two records name the same picture: one asset, linked to the file.
  const doc::Document& merged = f.doc();
  std::size_t graphics = 0;
  for (const doc::SpreadHandle& s : merged.spreads)
    for (const doc::ItemRef& item : s->items)
      if (const doc::Graphic* g = item->content.graphic()) {
        ++graphics;
        EXPECT_EQ(merged.assets.at(g->asset)->link, std::optional<std::string>((dir / "red.png").string()));
      }
  EXPECT_EQ(graphics, 2u);
  // Embedded when links are off.
  f.engine.active = 0;
  ASSERT_EQ(f.run("data.merge", R"({"linkImages":false,"records":"one","one":1})").find("{\"missing"), 0u);
  for (const auto& [id, asset] : f.doc().assets) EXPECT_FALSE(asset->link);

  // A data file named without a folder is in the working folder, and so are
  // the pictures its records name.
  struct WorkIn {
    fs::path was = fs::current_path();
    explicit WorkIn(const fs::path& dir) { fs::current_path(dir); }
    ~WorkIn() { fs::current_path(was); }
  } work_in(dir);
  MergeFixture bare;
  ASSERT_NE(bare.run("data.source.select", R"({"path":"people.csv"})").find("records"), std::string::npos);
  ASSERT_NE(bare.run("data.placeholder.add", fmt::format(R"({{"field":"Photo","item":{}}})", bare.t.box.value))
                .find("id"),
            std::string::npos);
  const std::string from_bare = bare.run("data.merge");
  EXPECT_NE(from_bare.find(R"("missingImages":[{"field":"Photo","path":"https://x.example/red.png","record":2},)"),
            std::string::npos)
      << from_bare;
  EXPECT_EQ(from_bare.find(R"("path":"red.png")"), std::string::npos) << from_bare;
}

}  // namespace
}  // namespace qw::commands::merge_test

namespace qw::commands::merge_test {
namespace {

// A field's marker put in front of a hyperlink placeholder and of a
// document hyperlink on the same word moves each of them once, by the
// marker's length, and its removal moves them back.
TEST(Placeholders, AMarkerMovesTheRangesAfterItOnce) {
  MergeFixture f(1, "Dear friend");
  ASSERT_NE(f.select_csv("City,Site\nOslo,x.org\n").find("records"), std::string::npos);
  f.caret(5, 11);
  ASSERT_EQ(f.run("data.placeholder.add", R"({"field":"Site","role":"hyperlink"})").find("{\"id\":"), 0u);
  doc::Document d = *f.slot().document;
  doc::Hyperlink link;
  link.id = ++d.next_id;
  link.source.value = doc::HyperlinkSource::Text{f.t.story, 5, 11};
  link.dest.value = doc::HyperlinkDest::Url{"https://x.org"};
  d.hyperlinks.push_back(link);
  engine::commit_document(f.engine, f.slot(), std::move(d));
  const auto covered = [&] {
    const auto& p = std::get<doc::PlaceholderAnchor::Text>(f.doc().data_merge.placeholders.at(0).anchor.value);
    const auto& h = std::get<doc::HyperlinkSource::Text>(f.doc().hyperlinks.at(0).source.value);
    return f.text().substr(p.start, p.end - p.start) + "|" + f.text().substr(h.start, h.end - h.start);
  };
  ASSERT_EQ(covered(), "friend|friend");
  f.caret(0, 0);
  ASSERT_EQ(f.run("data.placeholder.add", R"({"field":"City"})").find("{\"id\":"), 0u);
  EXPECT_EQ(f.text(), "<<City>>Dear friend");
  EXPECT_EQ(covered(), "friend|friend");
  const std::uint64_t city = f.doc().data_merge.placeholders.back().id;
  EXPECT_EQ(f.run("data.placeholder.remove", fmt::format(R"({{"id":{}}})", city)), "null");
  EXPECT_EQ(f.text(), "Dear friend");
  EXPECT_EQ(covered(), "friend|friend");
}

}  // namespace
}  // namespace qw::commands::merge_test
