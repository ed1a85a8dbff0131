/*
 * Checks loading the fonts that lie beside a document: the limits on number and size, unreadable
 * files, duplicates, access checks and the lifetime of a loaded set. load_document_fonts takes a
 * folder and a callback that allows or refuses a path, and reports warnings, a face count and a
 * set id. That id passed to get_font_resolver gives a resolver that sees the set's faces, until
 * unregister_document_fonts drops it.
 */
#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "qw/fonts/document_fonts.hpp"

namespace qw::fonts {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestFont;

// An empty Status means the path may be read; an error refuses it, and its message ends up among
// the warnings.
Status allow_all(const std::string&) { return {}; }

// The family and style are name ids 1 and 2. They are all that tells these fonts apart.
testing::Bytes font_named(const std::string& family, const std::string& style = "Regular") {
  TestFont f;
  f.names = {{1, family}, {2, style}};
  return f.build();
}

// A valid font padded with zeros to `size` bytes (sparse on disk).
void write_padded_font(const fs::path& p, const std::string& family, std::uint64_t size) {
  // The font must be written first, since truncate only resizes an existing file. Growing it adds
  // a hole that reads as zeros, so hundreds of megabytes cost little disk space.
  testing::write_file(p, font_named(family));
  ASSERT_EQ(truncate(p.c_str(), static_cast<off_t>(size)), 0);
}

// The database is built over an empty folder of its own, so fonts written to `dir_` can reach it
// only as document fonts. Members are destroyed in reverse order, which ends `db_` before the two
// folders it was used with.
class DocumentFonts : public ::testing::Test {
 protected:
  void SetUp() override { db_ = build_font_database({empty_.path().string()}); }
  DocumentFontsReport load(const fs::path& folder) { return load_document_fonts(*db_, folder.string(), allow_all); }
  std::vector<std::string> families(std::uint32_t id) {
    std::vector<std::string> out;
    auto r = get_font_resolver(*db_, id);
    // The list is null for an id with no registered set, and the result is then empty.
    if (r.document_faces)
      for (const auto& f : *r.document_faces) out.push_back(f->family);
    return out;
  }
  TempDir empty_;
  TempDir dir_;
  std::unique_ptr<FontDatabase> db_;
};

TEST_F(DocumentFonts, LoadsAtMostTwoHundredFilesInPathOrder) {
  // Zero-padded numbers make path order the same as numeric order, so exactly Doc 000 to Doc 199
  // are expected. The 50 left over share a single warning.
  for (int i = 0; i < 250; ++i) testing::write_file(dir_.path() / fmt::format("f{:03}.ttf", i), font_named(fmt::format("Doc {:03}", i)));
  auto report = load(dir_.path());
  EXPECT_EQ(report.face_count, 200u);
  ASSERT_EQ(report.warnings.size(), 1u);
  EXPECT_EQ(report.warnings.back(), "50 more font files not loaded (at most 200 are)");
  auto names = families(report.set_id);
  ASSERT_EQ(names.size(), 200u);
  EXPECT_EQ(names.front(), "Doc 000");
  EXPECT_EQ(names.back(), "Doc 199");
}

TEST_F(DocumentFonts, SizeLimitsPerFileAndPerFolder) {
  // a and b take 400 million bytes together; c would make it 600 million, over the 512 MB for the
  // folder. At 300 million, `huge.ttf` breaks the 256 MB limit for one file, and it is reported
  // for that even though the folder's total would not hold it either.
  write_padded_font(dir_.path() / "a.ttf", "Doc A", 200000000);
  write_padded_font(dir_.path() / "b.ttf", "Doc B", 200000000);
  write_padded_font(dir_.path() / "c.ttf", "Doc C", 200000000);
  write_padded_font(dir_.path() / "huge.ttf", "Doc Huge", 300000000);
  auto report = load(dir_.path());
  EXPECT_EQ(report.warnings, (std::vector<std::string>{"c.ttf: over the 512 MB the folder's fonts may take in all",
                                                       "huge.ttf: larger than 256 MB"}));
  EXPECT_EQ(families(report.set_id), (std::vector<std::string>{"Doc A", "Doc B"}));
}

TEST_F(DocumentFonts, BrokenFilesAreReportedAndSkipped) {
  testing::write_file(dir_.path() / "notes.ttf", {'h', 'e', 'l', 'l', 'o', '\n'});
  testing::write_file(dir_.path() / "empty.otf", {});
  auto truncated = font_named("Doc Cut");
  // 40 bytes hold the 12-byte header and one whole table record; a second record would end at byte
  // 44, so the directory is cut in the middle.
  truncated.resize(40);
  testing::write_file(dir_.path() / "cut.ttc", truncated);
  testing::write_file(dir_.path() / "readme.txt", {'x'});
  // A folder with a font extension is passed over without a warning, just like `readme.txt`. The
  // warnings come in path order, not in the order the files were written.
  fs::create_directory(dir_.path() / "sub.ttf");
  testing::write_file(dir_.path() / "z.ttf", font_named("Doc Z"));
  auto report = load(dir_.path());
  EXPECT_EQ(report.warnings, (std::vector<std::string>{"cut.ttc: not a font Quirewright can read",
                                                       "empty.otf: not a font Quirewright can read",
                                                       "notes.ttf: not a font Quirewright can read"}));
  EXPECT_EQ(report.face_count, 1u);
}

TEST_F(DocumentFonts, SameFamilyAndStyleContributeOnce) {
  testing::write_file(dir_.path() / "1.ttf", font_named("Doc", "Bold"));
  // "DOC bold" equals "Doc Bold" when case is ignored, so the earlier path, `1.ttf`, is kept and
  // the second file adds neither a face nor a warning.
  testing::write_file(dir_.path() / "2.ttf", font_named("DOC", "bold"));
  auto report = load(dir_.path());
  ASSERT_EQ(report.face_count, 1u);
  auto r = get_font_resolver(*db_, report.set_id);
  EXPECT_EQ(r.document_faces->front()->origin.path, (dir_.path() / "1.ttf").string());
  EXPECT_EQ(r.document_faces->front()->origin.kind, FontOriginKind::document);
  // Document faces are searched first, and only through their own resolver.
  EXPECT_EQ(resolve_font_face(r, "Doc", "Bold"), r.document_faces->front());
  // Id 0 stands for no document set, so "Doc" is unknown here and resolution falls back to another
  // family.
  EXPECT_EQ(resolve_font_face(get_font_resolver(*db_, 0), "Doc", "Bold")->family, "Source Sans 3");
}

TEST_F(DocumentFonts, EmptyFoldersAndRefusals) {
  fs::create_directory(dir_.path() / "only-a-folder");
  // Having nothing to load is not an error: an empty or missing folder gives a report with no
  // warnings, no faces and set id 0.
  EXPECT_EQ(load(dir_.path()), DocumentFontsReport{});
  EXPECT_EQ(load(dir_.path() / "missing"), DocumentFontsReport{});

  testing::write_file(dir_.path() / "a.ttf", font_named("Doc A"));
  auto refuse_folder = [](const std::string&) -> Status { return error("reading is not allowed here"); };
  auto report = load_document_fonts(*db_, dir_.path().string(), refuse_folder);
  // Refusing the folder ends the load with one warning; the files in it get none of their own.
  EXPECT_EQ(report, (DocumentFontsReport{{"reading is not allowed here"}, 0, 0}));

  const std::string folder = dir_.path().string();
  auto refuse_files = [&](const std::string& p) -> Status {
    // The folder has to pass, or its files would never be asked about. With every file refused no
    // face is left, and the set id stays 0.
    if (p == folder) return {};
    return error(fmt::format("`{}` is outside the granted folders", fs::path(p).filename().string()));
  };
  report = load_document_fonts(*db_, folder, refuse_files);
  EXPECT_EQ(report, (DocumentFontsReport{{"`a.ttf` is outside the granted folders"}, 0, 0}));
}

TEST_F(DocumentFonts, LinksAreCheckedWhereTheyLead) {
  TempDir outside;
  testing::write_file(outside.path() / "secret.ttf", font_named("Outside"));
  testing::write_file(dir_.path() / "own.ttf", font_named("Inside"));
  fs::create_symlink(outside.path() / "secret.ttf", dir_.path() / "link.ttf");
  // The temporary path may itself contain links. The callback compares prefixes with resolved
  // paths, so the granted folder has to be resolved as well.
  const std::string granted = fs::canonical(dir_.path()).string();
  auto inside_only = [&](const std::string& p) -> Status {
    // The added slash keeps a neighbour that merely starts with the same name from matching, such
    // as `/tmp/ab` when `/tmp/a` is granted.
    if (p == granted || p.starts_with(granted + "/")) return {};
    return error(fmt::format("`{}` is outside the granted folders", p));
  };
  auto report = load_document_fonts(*db_, granted, inside_only);
  ASSERT_EQ(report.warnings.size(), 1u);
  // The warning names the target, not `link.ttf`, which shows that the callback was asked about
  // the place the link leads to.
  EXPECT_TRUE(report.warnings[0].find("secret.ttf") != std::string::npos) << report.warnings[0];
  EXPECT_EQ(families(report.set_id), (std::vector<std::string>{"Inside"}));

  // The folder itself reached through a link.
  fs::create_directory_symlink(dir_.path(), outside.path() / "fonts-link");
  // The link lies under `outside`, which this callback allows, but it leads to `dir_`, which it
  // does not. Asking only about the path as given would let the load through.
  auto via_link = load_document_fonts(*db_, (outside.path() / "fonts-link").string(), [&](const std::string& p) -> Status {
    if (p.starts_with(outside.path().string())) return {};
    return error("refused");
  });
  EXPECT_EQ(via_link, (DocumentFontsReport{{"refused"}, 0, 0}));
}

TEST_F(DocumentFonts, ReopeningUnchangedFilesSharesTheirFaces) {
  testing::write_file(dir_.path() / "a.ttf", font_named("Doc A"));
  auto first = load(dir_.path());
  auto second = load(dir_.path());
  ASSERT_NE(first.set_id, 0u);
  // Each load registers a set of its own, yet the faces inside are the same objects while the file
  // is unchanged. Dropping the first set must therefore leave the second one usable.
  EXPECT_NE(first.set_id, second.set_id);
  auto a = get_font_resolver(*db_, first.set_id).document_faces;
  auto b = get_font_resolver(*db_, second.set_id).document_faces;
  EXPECT_EQ(a->front(), b->front());
  unregister_document_fonts(*db_, first.set_id);
  EXPECT_EQ(get_font_resolver(*db_, first.set_id).document_faces, nullptr);
  EXPECT_TRUE(a->front());  // held faces stay valid
}

}  // namespace
}  // namespace qw::fonts
