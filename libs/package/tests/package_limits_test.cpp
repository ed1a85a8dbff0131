// The loader's refusals: entry counts, declared and actual sizes against
// the limits and the load's budget, duplicate names, damaged entries,
// format versions and the upgrade of format 1, and the error texts.
#include <gtest/gtest.h>

#include "package_support.hpp"
#include "qw/base/json.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "raw_zip.hpp"

namespace qw::package::test {
namespace {

std::span<const std::uint8_t> span_of(const Bytes& b) { return {b.data(), b.size()}; }

// A version-1 style document: its root paragraph style leaves keepAllLines unset.
std::string small_document() {
  doc::Document d = doc::new_document({});
  return doc::document_to_json_pretty(d).value();
}

std::string load_error(const Bytes& bytes, const LoadLimits& limits = {}) {
  auto r = load_document_package_report(span_of(bytes), limits);
  return r ? "ok" : fmt_package_error(r.error());
}

TEST(PackageLimits, EntryCount) {
  const std::string text = small_document();
  auto archive = [&](std::size_t n) {
    std::vector<RawEntry> entries = {{"document.json", text, true}};
    for (std::size_t i = 1; i < n; ++i) entries.push_back({"e/" + std::to_string(i), ""});
    return raw_zip(entries);
  };
  EXPECT_EQ(load_error(archive(100000)), "ok");
  EXPECT_EQ(load_error(archive(100001)), "not a Quirewright document: 100001 entries (at most 100000)");
  // A count forged in the end record is refused before the entries are read.
  Bytes forged = archive(2);
  forged[forged.size() - 12] = 0x60;
  forged[forged.size() - 11] = 0xea;  // 60000
  LoadLimits limits;
  limits.max_entries = 100;
  EXPECT_EQ(load_error(forged, limits), "not a Quirewright document: 60000 entries (at most 100)");
}

TEST(PackageLimits, DeclaredAndActualSizes) {
  const std::string text = small_document();
  LoadLimits small;
  small.document_bytes = text.size() - 1;
  const std::string over = fmt::format(
      "document.json is larger than the {}-byte limit (or the archive is larger than 4294967296 bytes)",
      text.size() - 1);
  // Declared too large: refused before anything is inflated.
  EXPECT_EQ(load_error(raw_zip({{"document.json", text, true}}), small), over);
  // Declared small but inflating to more: the read stops at the allowance.
  auto lying = raw_zip({{"document.json", text, true, 10}});
  std::string e = load_error(lying, small);
  EXPECT_TRUE(e == over || e.starts_with("not a Quirewright document: document.json is damaged: ")) << e;
  // Declared larger than it is: a damaged entry, named as such with how.
  EXPECT_EQ(load_error(raw_zip({{"document.json", text, true, static_cast<std::uint32_t>(text.size() + 5)}})),
            fmt::format("not a Quirewright document: document.json is damaged: it holds {} bytes where the archive "
                        "declares {} (the file was changed or cut short)",
                        text.size(), text.size() + 5));
  // An entry that is not there at all is still missing.
  EXPECT_EQ(load_error(raw_zip({{"meta.json", R"({"version":2})"}})), "not a Quirewright document: missing document.json");

  // meta.json has its own limit.
  LoadLimits meta_limit;
  meta_limit.meta_bytes = 4;
  EXPECT_EQ(load_error(raw_zip({{"meta.json", R"({"version":2})"}, {"document.json", text}}), meta_limit),
            "meta.json is larger than the 4-byte limit (or the archive is larger than 4294967296 bytes)");

  // The budget of the whole load: the second asset no longer fits.
  doc::Document d = doc::new_document({});
  add_asset(d, 1, "image/png", "");
  add_asset(d, 2, "image/png", "");
  const std::string with_assets = doc::document_to_json_pretty(d).value();
  LoadLimits budget;
  budget.total_bytes = with_assets.size() + 150;
  auto zip = raw_zip({{"document.json", with_assets, true},
                      {"assets/1.png", std::string(100, 'a'), true},
                      {"assets/2.png", std::string(100, 'b'), true}});
  // The bare document text, read as one tree, keeps the limit of the text a
  // package holds.
  const Bytes bare(text.begin(), text.end());
  EXPECT_EQ(load_error(bare, small),
            fmt::format("the document is {} bytes, more than the {}-byte limit of a document's text", text.size(),
                        text.size() - 1));
  EXPECT_EQ(load_error(bare), "ok");
  EXPECT_EQ(load_error(zip, budget),
            fmt::format("assets/2.png is larger than the 1073741824-byte limit (or the archive is larger "
                        "than {} bytes)",
                        budget.total_bytes));
  EXPECT_EQ(load_error(zip), "ok");
}

// A save keeps the limits of the load that would open it again: under any
// limits a document saves exactly when the package it makes opens under
// them, at each limit and one byte (or entry) past it; a refused save names
// what is too large and gives no bytes.
TEST(PackageLimits, ASaveIsRefusedWhereItsLoadWouldBe) {
  const doc::Document d = sample_document();
  const Bytes saved = save_document_package(d).value();
  const std::vector<EntryInfo> entries = entries_of(saved);
  ASSERT_EQ(entries.size(), 5u);  // mimetype, meta.json, document.json, assets/3.png, assets/5.bin
  const std::uint64_t meta = entries[1].data.size(), text = entries[2].data.size();
  const std::uint64_t read = meta + text + entries[3].data.size() + entries[4].data.size();
  auto with = [](auto set) {
    LoadLimits l;
    set(l);
    return l;
  };
  const std::string refused = "the document can't be saved: ";
  struct Case {
    std::string name;
    LoadLimits limits;
    std::string refusal;  // empty: saved
  };
  const std::vector<Case> cases = {
      {"document.json at its limit", with([&](LoadLimits& l) { l.document_bytes = text; }), ""},
      {"document.json past its limit", with([&](LoadLimits& l) { l.document_bytes = text - 1; }),
       fmt::format("{}document.json would be {} bytes, more than its {}-byte limit, so it could not be opened again",
                   refused, text, text - 1)},
      {"an asset at its limit", with([&](LoadLimits& l) { l.asset_bytes = 21; }), ""},
      {"an asset past its limit", with([&](LoadLimits& l) { l.asset_bytes = 20; }),
       refused + "assets/3.png would be 21 bytes, more than the 20-byte limit of an asset, so it could not be opened "
                 "again"},
      {"entries at their limit", with([&](LoadLimits& l) { l.max_entries = 5; }), ""},
      {"an entry past their limit", with([&](LoadLimits& l) { l.max_entries = 4; }),
       refused + "it would hold 5 entries (at most 4), so it could not be opened again"},
      {"all that is read at its limit", with([&](LoadLimits& l) { l.total_bytes = read; }), ""},
      {"all that is read past its limit", with([&](LoadLimits& l) { l.total_bytes = read - 1; }),
       fmt::format("{}its entries would be {} bytes together, more than the {}-byte limit, so it could not be opened "
                   "again",
                   refused, read, read - 1)},
      // Placed pictures past the file-read limit of other files together:
      // the package file has a limit of its own, which its open reads up to.
      {"the package file at its limit", with([&](LoadLimits& l) { l.file_bytes = saved.size(); }), ""},
      {"the package file past its limit", with([&](LoadLimits& l) { l.file_bytes = saved.size() - 1; }),
       fmt::format("{}the package would be {} bytes, more than the {}-byte limit of a package file, so it could not "
                   "be opened again",
                   refused, saved.size(), saved.size() - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto again = save_document_package(d, c.limits);
    EXPECT_EQ(again ? std::string() : fmt_package_error(again.error()), c.refusal);
    if (again) {
      EXPECT_EQ(*again, saved);
    }
    EXPECT_EQ(load_error(saved, c.limits) == "ok", c.refusal.empty()) << load_error(saved, c.limits);
  }
}

TEST(PackageLimits, DuplicateNamesAndBrokenArchives) {
  const std::string text = small_document();
  EXPECT_EQ(load_error(raw_zip({{"document.json", text}, {"document.json", "{}"}})),
            "not a Quirewright document: invalid Zip archive: duplicate entry name document.json");
  Bytes broken = raw_zip({{"document.json", text}});
  broken.resize(broken.size() - 10);
  EXPECT_TRUE(load_error(broken).starts_with("not a Quirewright document: invalid Zip archive: "))
      << load_error(broken);
  EXPECT_EQ(load_error(Bytes{'P', 'K'}).substr(0, 28), "not a Quirewright document: ");
  EXPECT_EQ(load_error(raw_zip({{"other.json", text}})), "not a Quirewright document: missing document.json");
  EXPECT_EQ(load_error(raw_zip({{"document.json", "{\"title\": "}})),
            "not a Quirewright document: EOF while parsing a value at line 1 column 10");
  json::Value tree = json::parse(text).value();
  tree.as_object()->erase("nextId");
  EXPECT_EQ(load_error(raw_zip({{"document.json", json::to_compact(tree).value()}})),
            "not a Quirewright document: missing field `nextId`");
  tree.set("nextId", json::Value(std::uint64_t{1} << 60));
  EXPECT_TRUE(load_error(raw_zip({{"document.json", json::to_compact(tree).value()}}))
                  .starts_with("not a Quirewright document: "));
  // Inputs that do not start with "PK" are bare JSON.
  EXPECT_EQ(load_error(Bytes{}), "not a Quirewright document: EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(load_error(Bytes{'P'}), "not a Quirewright document: expected value at line 1 column 1");
}

// A member of the wrong type is refused naming the member it stood in, in
// the package and as bare JSON alike (the reader's own message names only
// what it found and what it expected).
TEST(PackageLimits, AMemberOfTheWrongTypeIsRefusedByItsPlace) {
  json::Value tree = json::parse(small_document()).value();
  json::Value& page = (*(*tree.find("spreads")->as_array())[0].find("pages")->as_array())[0];
  page.set("width", "wide");
  const std::string text = json::to_compact(tree).value();
  const std::string said =
      "not a Quirewright document: invalid type: string \"wide\", expected f64 (in `spreads.pages.width`)";
  EXPECT_EQ(load_error(raw_zip({{"document.json", text, true}})), said);
  EXPECT_EQ(load_error(Bytes(text.begin(), text.end())), said);
  // A record's own missing member says which it is, as it did.
  json::Value top = json::parse(small_document()).value();
  top.as_object()->erase("nextId");
  EXPECT_EQ(load_error(raw_zip({{"document.json", json::to_compact(top).value()}})),
            "not a Quirewright document: missing field `nextId`");
}

// A 100 MB document.json of one array of zeros deflates to about 100 KB;
// read into a value tree it would take some 3 GB. The reader refuses it
// near its start, in the package and as bare JSON alike.
TEST(PackageLimits, AmplifyingDocumentIsRefusedEarly) {
  std::string text = "{\"title\":[0";
  text.reserve(100'663'309);
  while (text.size() < 100'663'300) text += ",0";
  text += "]}";
  const Bytes zip = raw_zip({{"mimetype", "application/x-quirewright"}, {"document.json", text, true}});
  ASSERT_LT(zip.size(), 1'000'000u);
  const std::string prefix =
      "not a Quirewright document: too many values for the size of the text: holding its lists and objects would take more than 16 bytes of memory for each byte of text (as a long list of one-digit numbers would) at line 1 column ";
  for (const std::string& e : {load_error(zip), load_error(Bytes(text.begin(), text.end()))}) {
    ASSERT_TRUE(e.starts_with(prefix)) << e;
    EXPECT_LT(std::stoull(e.substr(prefix.size())), 1'000'000u) << e;
  }
}

TEST(PackageLimits, DamagedAssetEntryKeepsItsRecord) {
  doc::Document d = doc::new_document({});
  add_asset(d, 1, "image/png", "");
  add_asset(d, 2, "image/png", "");
  const std::string text = doc::document_to_json_pretty(d).value();
  auto zip = raw_zip({{"document.json", text, true},
                      {"assets/1.png", "good bytes", true},
                      {"assets/2.png", "bad checksum", true, std::nullopt, 12345}});
  auto loaded = load_document_package_report(span_of(zip));
  ASSERT_TRUE(loaded) << fmt_package_error(loaded.error());
  EXPECT_EQ(loaded->damaged_assets, std::vector<doc::AssetId>{2});
  EXPECT_EQ(loaded->document.assets.size(), 2u);
  EXPECT_TRUE(loaded->document.assets.at(2)->data->empty());
  EXPECT_EQ(loaded->document.assets.at(1)->data->size(), 10u);
  // The next save keeps the asset's record.
  auto saved = save_document_package(loaded->document);
  ASSERT_TRUE(saved);
  auto again = load_document_package(span_of(*saved));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->assets.count(2), 1u);
}

TEST(PackageLimits, FormatVersions) {
  const std::string text = small_document();
  struct Row {
    std::optional<std::string> meta;
    std::string outcome;  // "migrated", "kept" or the error
  };
  for (const Row& row : std::vector<Row>{
           {std::nullopt, "migrated"},
           {R"({"version":1})", "migrated"},
           {R"({"version":2})", "kept"},
           {R"({"version":"2"})", "migrated"},
           {R"({"version":2.5})", "migrated"},
           {R"({"version":-2})", "migrated"},
           {"not json", "migrated"},
           {R"([2])", "migrated"},
           {R"({"version":3})", "document is from a newer Quirewright (format 3); please update"},
           {R"({"version":99999999999})",
            "document is from a newer Quirewright (format 4294967295); please update"},
       }) {
    std::vector<RawEntry> entries;
    if (row.meta) entries.push_back({"meta.json", *row.meta, true});
    entries.push_back({"document.json", text, true});
    auto r = load_document_package(span_of(raw_zip(entries)));
    std::string outcome;
    if (!r) {
      outcome = fmt_package_error(r.error());
    } else {
      const auto& root = r->styles->paragraph.front();
      outcome = root.para.keep_all_lines == std::optional<bool>(true) ? "migrated" : "kept";
    }
    EXPECT_EQ(outcome, row.outcome) << row.meta.value_or("(no meta.json)");
  }
  // Bare JSON counts as format 1.
  auto bare = load_document_package(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->styles->paragraph.front().para.keep_all_lines, std::optional<bool>(true));
  EXPECT_EQ(bare->styles->paragraph.front().para.drop_cap_align_left, std::optional<bool>(false));
}

TEST(PackageLimits, VerticalStoriesOnLoad) {
  doc::Document d = doc::new_document({.primary_text_frame = true});
  json::Value tree = json::parse(doc::document_to_json_pretty(d).value()).value();
  // Make the first text frame vertical and drop the stories' "vertical".
  bool found = false;
  for (auto& item : *tree.find("spreads")->as_array()->at(0).find("items")->as_array()) {
    json::Value* content = item.find("content");
    if (!content || (*content)["type"] != json::Value("text")) continue;
    content->find("options")->set("vertical", json::Value(true));
    found = true;
  }
  ASSERT_TRUE(found);
  for (auto& m : tree.find("stories")->as_object()->members_for_move()) m.value.as_object()->erase("vertical");
  std::string text = json::to_compact(tree).value();
  auto r = load_document_package(span_of(raw_zip({{"meta.json", R"({"version":2})"}, {"document.json", text}})));
  ASSERT_TRUE(r) << fmt_package_error(r.error());
  ASSERT_FALSE(r->stories.empty());
  EXPECT_TRUE(r->stories.begin()->second->vertical);
}

// A table of more cells than a table holds (one an earlier version let a
// Tab grow) opens whole, the open saying so; it saves as it opened.
TEST(PackageLimits, ATablePastTheMostCellsOpensWholeAndSaysSo) {
  doc::Document d = doc::new_document({});
  doc::Story story = doc::new_story(4);
  doc::insert_table_into_story(story, 0, doc::new_table(9, 141, 1000, 0, 0, 1000));
  d.stories.emplace(StoryId{4}, doc::StoryRef(std::move(story)));
  const Bytes saved = save_document_package(d).value();
  auto r = load_document_package_report(span_of(saved));
  ASSERT_TRUE(r) << fmt_package_error(r.error());
  EXPECT_EQ(r->warnings, std::vector<std::string>{"story 4, table 9: 141000 cells, more than the 140000 a table "
                                                  "holds, read whole: rows and columns can be taken out of it, none "
                                                  "added"});
  const doc::Table& table = *r->document.stories.at(StoryId{4})->extras->tables.at(9);
  EXPECT_EQ(table.rows.size() * table.columns.size(), 141000u);
  EXPECT_EQ(save_document_package(r->document).value(), saved);
}

}  // namespace
}  // namespace qw::package::test
