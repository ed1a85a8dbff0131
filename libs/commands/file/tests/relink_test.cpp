#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "qw/commands/file/idml_commands.hpp"
#include "qw/commands/file/relink.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Candidates are in the order they are tried: the reference as given, a relative one under the
// base, the part from a "Links" folder onward, then the bare file name in the base and in its
// "Links". So "/Users/x/Project/Links/a/b.png" gives "B/Links/a/b.png", "B/b.png" and
// "B/Links/b.png". Duplicates are kept, "Links" matches in either case, backslashes also separate,
// and a reference with ".." is not joined to the base. One byte over `kMaxLinkBytes` yields no
// candidates.
TEST(LinkCandidates, Table) {
  struct Case {
    std::string reference;
    std::optional<std::string> base;
    Strings expected;
  } cases[] = {
      {"Links/photo.png", "B", {"Links/photo.png", "B/Links/photo.png", "B/Links/photo.png", "B/photo.png", "B/Links/photo.png"}},
      {"/Users/x/Project/Links/a/b.png", "B",
       {"/Users/x/Project/Links/a/b.png", "B/Links/a/b.png", "B/b.png", "B/Links/b.png"}},
      {"C:\\Work\\LINKS\\b.png", "B", {"C:\\Work\\LINKS\\b.png", "B/Links/b.png", "B/b.png", "B/Links/b.png"}},
      {"../pics/a.png", "B", {"../pics/a.png", "B/a.png", "B/Links/a.png"}},
      {"/x/Links", "B", {"/x/Links", "B/Links", "B/Links/Links"}},
      // A doubled or trailing separator names nothing between.
      {"pics//a.png", "B", {"pics//a.png", "B/pics/a.png", "B/a.png", "B/Links/a.png"}},
      {"", "B", {""}},
      {"Links/photo.png", std::nullopt, {"Links/photo.png"}},
      {std::string(kMaxLinkBytes + 1, 'a'), "B", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(link_candidates(c.reference, c.base), c.expected) << c.reference.substr(0, 40);
}

class Relink : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running side by side apart; leftovers under a reused id
    // are removed first.
    dir_ = fs::temp_directory_path() / ("qw_relink_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "project" / "Links");
    fs::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "project" / "Links" / "photo.png") << "beside";
    std::ofstream(dir_ / "outside" / "photo.png") << "outside";
  }
  void TearDown() override { fs::remove_all(dir_); }

 public:
  // Public because `stand_in_reader`, a free function, calls it too. The tests look the asset up
  // by its id, 50.
  static doc::Document with_link(std::string link) {
    doc::Document d = doc::new_document({});
    doc::Asset a;
    a.id = 50;
    a.name = "photo.png";
    a.mime = "image/png";
    a.link = std::move(link);
    d.assets.emplace(a.id, doc::AssetRef(std::move(a)));
    return d;
  }

 protected:
  std::string base() const { return (dir_ / "project").string(); }

  fs::path dir_;
};

TEST_F(Relink, MissingLinksPointAtTheFileBesideTheDocument) {
  doc::Document d = with_link("/gone/Links/photo.png");
  // The linked file is gone, but the part of the link from "Links" onward exists under the base,
  // so the link is rewritten to that.
  relink_assets_beside(d, base());
  EXPECT_EQ(d.assets.at(50)->link, (dir_ / "project" / "Links" / "photo.png").string());

  // A readable link is kept; no base folder changes nothing.
  doc::Document kept = with_link((dir_ / "outside" / "photo.png").string());
  relink_assets_beside(kept, base());
  EXPECT_EQ(kept.assets.at(50)->link, (dir_ / "outside" / "photo.png").string());
  doc::Document none = with_link("/gone/photo.png");
  relink_assets_beside(none, std::nullopt);
  EXPECT_EQ(none.assets.at(50)->link, "/gone/photo.png");
}

TEST_F(Relink, ALinkOutsideTheReadRootCountsAsMissing) {
  // Only the project folder may be read while this object lives. The outside picture exists, yet
  // the link to it is replaced by the one beside the document.
  engine::ScopedAutomationConfinement confined(engine::AutomationConfinement{dir_ / "project", std::nullopt});
  doc::Document d = with_link((dir_ / "outside" / "photo.png").string());
  relink_assets_beside(d, base());
  EXPECT_EQ(d.assets.at(50)->link, (dir_ / "project" / "Links" / "photo.png").string());
  EXPECT_NE(d.assets.at(50)->link, (dir_ / "outside" / "photo.png").string());
}

// A stand-in for the IDML reader: asks for one linked picture and makes a
// document whose asset links to it.
IdmlReader stand_in_reader(std::string reference) {
  // The reference is captured by value, as the reader outlives this call. Empty input fails before
  // the loader is asked, so each of the two error kinds can be provoked on its own.
  return [reference](std::span<const std::uint8_t> bytes,
                     const LinkedImageLoader& load) -> Result<IdmlImport, IdmlImportError> {
    if (bytes.empty()) return fail(IdmlImportError{IdmlImportError::Kind::kPart, "Spreads/a.xml", "truncated"});
    auto image = load(reference);
    if (!image) return fail(IdmlImportError{IdmlImportError::Kind::kInvalid, "", "no picture"});
    IdmlImport out{Relink::with_link(reference), {"designmap.xml lists a missing part"}};
    out.document.title = "from the reader";
    return out;
  };
}

TEST_F(Relink, IdmlOpenRelinksWhatTheReaderLoaded) {
  std::string package = (dir_ / "project" / "issue.final.idml").string();
  std::ofstream(package) << "zip";
  engine::Engine e = engine::create_engine(engine::CommandTable{});
  // The package's folder becomes the base, which lets the relative reference load. The title comes
  // from the file name without its last extension, replacing the reader's, and the slot gets no
  // path.
  auto opened = open_idml_document(e, qw::engine::DeclaredView(json::Value::object({{"path", package}})), stand_in_reader("Links/photo.png"));
  ASSERT_TRUE(opened) << opened.error().display();
  EXPECT_EQ((*opened)["warnings"], json::Value::array({"designmap.xml lists a missing part"}));
  const engine::DocumentSlot& slot = e.slots.at(0);
  EXPECT_EQ(slot.document->title, "issue.final");
  EXPECT_FALSE(slot.path);
  EXPECT_EQ(slot.document->assets.at(50)->link, (dir_ / "project" / "Links" / "photo.png").string());

  // Base64: no base folder, so only the reference itself is tried.
  auto bytes = open_idml_document(e, qw::engine::DeclaredView(json::Value::object({{"base64", engine::encode_base64(std::string_view("zip"))},
                                                          {"name", "a.idml.idml"}})),
                                  stand_in_reader("Links/photo.png"));
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error(), engine::CommandError::message("invalid IDML document: no picture"));
  // An empty `base64` still counts as given: the reader gets zero bytes and its part error comes
  // back, not the missing-parameter one.
  auto part = open_idml_document(e, qw::engine::DeclaredView(json::Value::object({{"base64", ""}})), stand_in_reader("x"));
  ASSERT_FALSE(part);
  EXPECT_EQ(part.error(), engine::CommandError::message("IDML part Spreads/a.xml: truncated"));
  auto missing = open_idml_document(e, qw::engine::DeclaredView(json::Value::empty_object()), stand_in_reader("x"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), engine::invalid_params_error("file.openIdml", "missing `path` or `base64`"));
  EXPECT_EQ(e.slots.size(), 1u);

  std::string absolute = (dir_ / "project" / "Links" / "photo.png").string();
  // An absolute reference needs no base folder, so the same kind of input now loads. Both ".idml"
  // endings are dropped from the name.
  auto named = open_idml_document(
      e, qw::engine::DeclaredView(json::Value::object({{"base64", engine::encode_base64(std::string_view("zip"))}, {"name", "a.idml.idml"}})),
      stand_in_reader(absolute));
  ASSERT_TRUE(named) << named.error().display();
  EXPECT_EQ(e.slots.back().document->title, "a");
}

TEST_F(Relink, IdmlExportWritesOrAnswersBase64) {
  engine::Engine e = engine::create_engine(engine::CommandTable{});
  std::vector<bool> embeds;
  IdmlWriter writer = [&](const doc::Document&, bool embed, compose::CompositionCache*) -> Result<engine::Bytes, std::string> {
    embeds.push_back(embed);
    return engine::Bytes{'P', 'K'};
  };
  auto none = export_idml_document(e, qw::engine::DeclaredView(json::Value::empty_object()), writer);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), engine::CommandError::no_active_document());
  e.slots.push_back(engine::make_document_slot(doc::new_document({}), std::nullopt));
  // The slot was pushed directly, so the active index is set by hand.
  e.active = 0;
  const engine::DocumentRef before = e.slots[0].document;

  struct Case {
    json::Value params;
    bool embed;
  } cases[] = {
      {json::Value::empty_object(), true},
      {json::Value::object({{"embedImages", "no"}}), true},
      {json::Value::object({{"embedImages", nullptr}}), true},
      {json::Value::object({{"embedImages", false}, {"path", 42}}), false},
  };
  // Only a real `false` turns embedding off; "no" and null leave it on. A `path` that is not a
  // string is ignored, so the reply carries the bytes: 'P', 'K' encode to "UEs=".
  for (const Case& c : cases) {
    auto r = export_idml_document(e, qw::engine::DeclaredView(c.params), writer);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, json::Value::object({{"base64", "UEs="}, {"bytes", 2}, {"warnings", json::Value(json::Array{})}}));
    EXPECT_EQ(embeds.back(), c.embed);
  }
  std::string path = (dir_ / "out.idml").string();
  auto written = export_idml_document(e, qw::engine::DeclaredView(json::Value::object({{"path", path}})), writer);
  ASSERT_TRUE(written);
  EXPECT_EQ(*written, json::Value::object({{"path", path}, {"bytes", 2}, {"warnings", json::Value(json::Array{})}}));
  EXPECT_EQ(fs::file_size(path), 2u);
  EXPECT_EQ(e.slots[0].document, before);
}

// "." and doubled separators can go without changing the target, but "c/.." must stay: if "c" is a
// symbolic link, its parent need not be "/a/b". A relative path is put under the current folder.
TEST(AbsoluteLinkPath, DropsDotsAndKeepsParents) {
  EXPECT_EQ(absolute_link_path("/a/./b//c/../d"), "/a/b/c/../d");
  EXPECT_EQ(absolute_link_path("x"), fs::current_path().string() + "/x");
}

}  // namespace
}  // namespace qw::commands
