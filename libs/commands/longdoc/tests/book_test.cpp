// Books through their rows: the book file, chapter listing, pagination and
// style synchronisation through the staging folder, and the refusals that
// leave every chapter file as it was.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "qw/commands/longdoc/book_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/pages.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"
#include "qw/images/pdf.hpp"
#include "qw/package/package.hpp"
#include "qw/pdf/export.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

// The book PDF over the plain PDF export (the program lends the output
// layer's whole-document export).
Result<std::vector<std::uint8_t>, std::string> export_plain(doc::Document& chapter, std::string_view) {
  // Each call gets its own cache, so nothing composed for one chapter is carried into the next
  // one.
  const compose::CompositionCacheRef cache = compose::make_composition_cache();
  auto r = pdf::export_pdf_guarded(chapter, *cache, pdf::PdfOptions{});
  // The result's error type is a plain string, so the export error is turned into its display text
  // here and its type is lost to the caller.
  if (!r) return fail(r.error().display());
  return std::move(r->bytes);
}
// Binds the exporter above to the book export, which leaves a handler of the two-argument shape
// that a command row takes.
engine::CommandResult cmd_export_plain(engine::Engine& e, const engine::DeclaredView& p) {
  return run_book_export_pdf(e, p, export_plain);
}
// The PDF row is added separately from the rows of book_commands() because its handler has to
// carry an exporter of the caller's choice.
std::vector<engine::CommandDescriptor> book_group() {
  auto rows = book_commands();
  rows.push_back(book_export_pdf_row(cmd_export_plain));
  return rows;
}

// Built on the first call and shared by the engine of every Fixture; being static, it outlives
// them.
const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {book_group};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// Reads the raw bytes. A file that cannot be opened gives an empty string and no failure, so a
// comparison against a known text is what shows it is there.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A private folder that is also TMPDIR, so staging folders are seen here.
struct Fixture {
  fs::path dir;
  fs::path tmp;
  // Empty when TMPDIR was unset, which is how the destructor tells whether to restore it or remove
  // it.
  std::string old_tmpdir;
  engine::Engine engine = engine::create_engine(module_table());

  Fixture() {
    // A writable array, since mkdtemp replaces the X's in place with the name it picked.
    char name[] = "/tmp/qw-book-test-XXXXXX";
    dir = mkdtemp(name);
    tmp = dir / "tmp";
    // The folder has to exist before TMPDIR names it, because staging folders are created inside
    // it and not above it.
    fs::create_directory(tmp);
    if (const char* t = std::getenv("TMPDIR")) old_tmpdir = t;
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  // Fixtures may overlap in one test: each gives back the TMPDIR it found, which comes out right
  // because locals are destroyed in reverse order.
  ~Fixture() {
    if (old_tmpdir.empty()) unsetenv("TMPDIR");
    else setenv("TMPDIR", old_tmpdir.c_str(), 1);
    fs::remove_all(dir);
  }
  // Saves a chapter file and returns its path. With a page count, a new document is built that
  // takes only the styles and swatches of `d`; with 0 and a `d` that has spreads, `d` is saved as
  // it stands; with 0 and no spreads, the chapter has no pages.
  std::string chapter(std::string_view name, std::uint64_t pages, doc::Document d = {}) {
    if (pages > 0 || d.spreads.empty()) {
      doc::NewDocumentOptions options;
      // A document is made with at least one page even when none is wanted; the spreads are
      // cleared afterwards.
      options.pages = std::max<std::uint64_t>(pages, 1);
      options.facing_pages = false;
      doc::Document made = doc::new_document(options);
      if (pages == 0) made.spreads.clear();
      // Copied only when there are some, so that a default `d` leaves the new document's own
      // styles in place.
      if (!d.styles->paragraph.empty()) made.styles = d.styles;
      if (!d.swatches.empty()) made.swatches = d.swatches;
      d = std::move(made);
    }
    auto bytes = package::save_document_package(d);
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                             static_cast<std::streamsize>(bytes->size()));
    return p.string();
  }
  // Gives the compact JSON of a success or the display text of an error, so one string comparison
  // covers both outcomes. `params` must be valid JSON.
  std::string run(std::string_view id, const std::string& params = "{}") {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  std::string book() { return (dir / "b.qwbook").string(); }
  // A failed ASSERT here returns from this helper only; the calling test goes on. Calling it again
  // in one test starts an empty book at the same path.
  void open_book(const std::vector<std::string>& chapters) {
    ASSERT_EQ(run("book.new", fmt::format(R"({{"path":"{}"}})", book())), "null");
    for (const std::string& c : chapters) ASSERT_EQ(run("book.add", fmt::format(R"({{"path":"{}"}})", c)), "null");
  }
  // Counts the entries under TMPDIR by name prefix; each comparison adds 0 or 1. A test expects 0
  // after an update, whether it succeeded or was refused.
  std::size_t staging_folders() const {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(tmp)) n += e.path().filename().string().starts_with(".quirewright-book-");
    return n;
  }
};

// A chapter that does not load is recorded as a failure, and an empty document is returned so that
// the test can go on to its other checks.
doc::Document load(const std::string& path) {
  auto d = load_chapter(path);
  EXPECT_TRUE(d) << (d ? "" : d.error().display());
  return d ? std::move(*d) : doc::Document{};
}

// Chapters of 2, 0 and 5 pages: the first starts at 1, the second at 1 + 2 = 3, and since it adds
// nothing the third starts at 3 as well, 7 pages in all.
TEST(Book, FileListAndPagination) {
  Fixture f;
  const std::string a = f.chapter("a.quirewright", 2), b = f.chapter("b.quirewright", 0),
                    c = f.chapter("c.quirewright", 5);
  f.open_book({a, c});
  // Index 1 puts the chapter between the two already there, so the order becomes a, b, c.
  EXPECT_EQ(f.run("book.add", fmt::format(R"({{"path":"{}","at":1}})", b)), "null");
  // The whole text is compared: chapters in book order with their full paths, two-space indents
  // and no newline at the end.
  EXPECT_EQ(read_all(f.book()), fmt::format("{{\n  \"documents\": [\n    \"{}\",\n    \"{}\",\n    \"{}\"\n  ],\n"
                                            "  \"styleSource\": 0\n}}",
                                            a, b, c));
  EXPECT_EQ(f.run("book.list"),
            fmt::format(R"({{"documents":[{{"firstPage":1,"pages":2,"path":"{}"}},{{"firstPage":3,"pages":0,"path":"{}"}},)"
                        R"({{"firstPage":3,"pages":5,"path":"{}"}}],"path":"{}","styleSource":0}})",
                        a, b, c, f.book()));
  EXPECT_EQ(f.run("book.paginate"), R"({"pages":7})");
  const std::uint32_t starts[] = {1, 3, 3};
  const std::string paths[] = {a, b, c};
  for (int i = 0; i < 3; ++i) {
    const doc::Document d = load(paths[i]);
    // This holds for the chapter without pages too: pagination gives it an opening section. The
    // ASSERT guards the element access below.
    ASSERT_FALSE(d.sections.empty()) << paths[i];
    EXPECT_EQ(d.sections[0].start, 0u);
    EXPECT_EQ(d.sections[0].start_number, starts[i]) << paths[i];
  }
  EXPECT_EQ(f.staging_folders(), 0u);
  // Reopened, the book is the same.
  EXPECT_EQ(f.run("book.close"), "null");
  // Without an open book the command is refused as unavailable, with the reason after the colon.
  EXPECT_EQ(f.run("book.list"), "command `book.list` is not available right now: no book open");
  EXPECT_EQ(f.run("book.open", fmt::format(R"({{"path":"{}"}})", f.book())), R"({"documents":3})");
}

// A chapter of `pages` pages whose numbering restarts at `number` on the
// page at index `at`.
doc::Document chapter_restarting(std::uint64_t pages, std::uint64_t at, std::uint32_t number) {
  doc::NewDocumentOptions options;
  options.pages = pages;
  options.facing_pages = false;
  doc::Document d = doc::new_document(options);
  // The page index counts from 0 while the number is the one shown, so (2, 1) makes the third page
  // show 1.
  d.sections.push_back(doc::Section{at, number, doc::NumberStyle::kArabic, "", "", false});
  return d;
}

// A book numbered on past the largest number a section starts at is
// refused, every chapter as it was: a chapter of two pages that restarts
// on its second page at 999,999 would have the next start at 1,000,000,
// which its file would not open as it is.
TEST(Book, PaginationPastTheLargestStartNumberIsRefused) {
  Fixture f;
  // The page count must be 0 here: any other count would build a new document and drop the
  // restarting section.
  const std::string a = f.chapter("a.quirewright", 0, chapter_restarting(2, 1, 999999));
  const std::string b = f.chapter("b.quirewright", 3);
  f.open_book({a, b});
  const std::string was_a = read_all(a), was_b = read_all(b);
  // The first chapter's last page shows 999,999, so the second would start at 999,999 + 1. The
  // refusal names the second chapter, whose start is out of range, not the one that caused it.
  EXPECT_EQ(f.run("book.paginate"),
            fmt::format("invalid parameters for `book.paginate`: chapter {}: section at 0: startNumber 1000000 is "
                        "outside 1..999999, which a document file does not hold",
                        b));
  // The first chapter had nothing wrong with it. That it is unchanged shows that no chapter is
  // replaced before all of them are accepted.
  EXPECT_EQ(read_all(a), was_a);
  EXPECT_EQ(read_all(b), was_b);
  EXPECT_EQ(f.staging_folders(), 0u);
}

// Numbering runs on from the number the chapter's last page shows: a
// chapter of 11 pages that restarts at 1 on its third page ends at 9, so
// the next chapter starts at 10, not at 12.
TEST(Book, PaginationGoesOnFromTheLastPagesNumber) {
  Fixture f;
  const std::string a = f.chapter("a.quirewright", 0, chapter_restarting(11, 2, 1));
  const std::string b = f.chapter("b.quirewright", 3);
  f.open_book({a, b});
  // The listing reports the same starts before the book is paginated, so it works them out from
  // the chapters and not from numbers stored earlier.
  EXPECT_EQ(f.run("book.list"),
            fmt::format(R"({{"documents":[{{"firstPage":1,"pages":11,"path":"{}"}},{{"firstPage":10,"pages":3,"path":"{}"}}],)"
                        R"("path":"{}","styleSource":0}})",
                        a, b, f.book()));
  // This counts pages, 11 + 3, and is not the last page number, which is 12.
  EXPECT_EQ(f.run("book.paginate"), R"({"pages":14})");
  const doc::Document first = load(a), second = load(b);
  // Index 10 is the last of 11 pages; the restart at index 2 shows 1, so it shows 1 + (10 - 2) =
  // 9.
  EXPECT_EQ(doc::section_page_number(first, 10), 9u);
  // One section opens the chapter at its first page and the other is the restart.
  EXPECT_EQ(first.sections.size(), 2u);  // the restart stays
  EXPECT_EQ(second.sections[0].start_number, 10u);
  EXPECT_EQ(doc::section_page_number(second, 2), 12u);
}

TEST(Book, MissingChapterIsListedWithItsError) {
  Fixture f;
  const std::string a = f.chapter("a.quirewright", 2), c = f.chapter("c.quirewright", 3);
  f.open_book({a, c});
  // Removed only once the book holds it, so this is a chapter that went missing and not one
  // refused by `book.add`.
  fs::remove(a);
  const std::string listed = f.run("book.list");
  // Only the start of the row is matched, because the rest of the reason is not fixed by this
  // test.
  EXPECT_NE(listed.find(R"({"error":")"), std::string::npos) << listed;
  // The missing chapter counts as 0 pages, so the next one still starts at 1.
  EXPECT_NE(listed.find(fmt::format(R"("firstPage":1,"pages":0,"path":"{}")", a)), std::string::npos) << listed;
  EXPECT_NE(listed.find(fmt::format(R"({{"firstPage":1,"pages":3,"path":"{}"}})", c)), std::string::npos) << listed;
}

TEST(Book, RemoveKeepsTheStyleSourceChapter) {
  Fixture f;
  const std::string a = f.chapter("a.quirewright", 1), b = f.chapter("b.quirewright", 1),
                    c = f.chapter("c.quirewright", 1);
  f.open_book({a, b, c});
  // Indexes count from 0, so 3 is one past the last of the three chapters.
  EXPECT_EQ(f.run("book.styleSource", R"({"index":3})"), "invalid parameters for `book.styleSource`: no document 3");
  EXPECT_EQ(f.run("book.styleSource", "{}"), "null");  // the first chapter
  EXPECT_EQ(f.engine.book->book.style_source, 0u);
  EXPECT_EQ(f.run("book.styleSource", R"({"index":2})"), "null");
  EXPECT_EQ(f.run("book.remove", R"({"index":0})"), "null");  // c is still the source, now at 1
  // The source was at 2 and a chapter before it went, so its index drops to 1 and it still names
  // the same chapter.
  EXPECT_EQ(f.engine.book->book.style_source, 1u);
  EXPECT_EQ(f.run("book.remove", R"({"index":1})"), "null");  // the source itself, the last one: 0
  EXPECT_EQ(f.engine.book->book.style_source, 0u);
  // A string of digits is not taken as a number.
  EXPECT_EQ(f.run("book.remove", R"({"index":"0"})"), "invalid parameters for `book.remove`: `index` must be a non-negative integer");
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // book is opened.
  std::ofstream(f.dir / "bad.qwbook") << R"({"styleSource":-1})";
  EXPECT_TRUE(f.run("book.open", fmt::format(R"({{"path":"{}"}})", (f.dir / "bad.qwbook").string()))
                  .starts_with("invalid parameters for `book.open`: not a book: "));
  EXPECT_EQ(f.engine.book->path, f.book());  // the open book stays
}

// The source is the first chapter, as a new book has it. Each other chapter loses its styles that
// share a name with one of the source's and then gets the source's styles at the end, in the
// source's order.
TEST(Book, SyncStylesBySourceOrderAndLockedSwatches) {
  Fixture f;
  auto styled = [](std::vector<std::string> names, std::string swatch_value_name, bool locked) {
    doc::Document d;
    // Starts from an empty style list, so that the names compared later are just those given and
    // those synchronised.
    d.styles = Shared<doc::Styles>(doc::Styles{});
    for (auto& n : names) {
      doc::ParagraphStyle s;
      s.name = n;
      doc::styles_make_mut(d).paragraph.push_back(s);
    }
    doc::Swatch w;
    w.name = "Brand";
    w.named = true;
    // The hidden flag serves as a mark: only the source's swatch has it, so it shows afterwards
    // whose "Brand" a chapter holds.
    w.hidden = swatch_value_name == "hidden";
    w.locked = locked;
    d.swatches = {w};
    return d;
  };
  const std::string source = f.chapter("s.quirewright", 1, styled({"Head", "Caption"}, "hidden", false));
  const std::string open = f.chapter("o.quirewright", 1, styled({"Body", "Head", "Note"}, "", false));
  const std::string locked = f.chapter("l.quirewright", 1, styled({"Head", "Head"}, "", true));
  f.open_book({source, open, locked});
  // Two, since the source itself is not counted.
  EXPECT_EQ(f.run("book.syncStyles"), R"({"synced":2})");
  auto names = [](const doc::Document& d) {
    std::vector<std::string> out;
    for (const auto& s : d.styles->paragraph) out.push_back(s.name);
    return out;
  };
  const doc::Document o = load(open);
  // Of Body, Head, Note the Head goes; Head and Caption then follow what is left.
  EXPECT_EQ(names(o), (std::vector<std::string>{"Body", "Note", "Head", "Caption"}));
  EXPECT_TRUE(o.swatches.at(0).hidden);  // unlocked: takes the source's swatch
  const doc::Document l = load(locked);
  EXPECT_EQ(names(l), (std::vector<std::string>{"Head", "Caption"}));  // both old Heads go
  EXPECT_FALSE(l.swatches.at(0).hidden);  // locked: kept
  EXPECT_EQ(f.staging_folders(), 0u);
}

TEST(Book, RefusedUpdateLeavesEveryChapterAndNoStagingFolder) {
  Fixture f;
  const std::string a = f.chapter("a.quirewright", 2), b = f.chapter("b.quirewright", 3),
                    c = f.chapter("c.quirewright", 1);
  // The last chapter is open in the engine under another form of its path.
  fs::create_symlink(c, f.dir / "link.quirewright");
  f.open_book({a, b, c});
  // The slot's path is the symbolic link, while the book holds the real path. The open chapter
  // must still be recognised, so comparing the two texts would not be enough.
  engine::add_document_slot(f.engine, engine::make_document_slot(load(c), (f.dir / "link.quirewright").string()));
  const std::string before[] = {read_all(a), read_all(b), read_all(c)};
  // The message gives the path as the book holds it, not the link under which the document was
  // opened.
  EXPECT_EQ(f.run("book.paginate"),
            fmt::format("invalid parameters for `book.paginate`: chapter {} is open; close it before updating the book", c));
  EXPECT_EQ(read_all(a), before[0]);
  EXPECT_EQ(read_all(b), before[1]);
  EXPECT_EQ(read_all(c), before[2]);
  EXPECT_EQ(f.staging_folders(), 0u);

  // A FIFO as a chapter neither hangs the listing nor the update.
  const fs::path fifo = f.dir / "pipe.quirewright";
  // Opening a FIFO for reading blocks until something opens it for writing, so the kind of file
  // must be checked before it is opened.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The second fixture takes TMPDIR over, so staging folders now appear under `g`; on its
  // destruction it hands the value of `f` back.
  Fixture g;
  const std::string d = g.chapter("d.quirewright", 1);
  g.open_book({d});
  // Put straight into the open book, past whatever `book.add` would say about such a path.
  g.engine.book->book.documents.push_back(fifo.string());
  EXPECT_NE(g.run("book.list").find(R"("pages":0,"path":")" + fifo.string()), std::string::npos);
  EXPECT_EQ(g.run("book.paginate"),
            fmt::format("invalid parameters for `book.paginate`: chapter {} is not a regular file", fifo.string()));
  // This file is never created: the refusal comes from the extension alone, and one in capitals
  // counts.
  g.engine.book->book.documents.back() = (g.dir / "part.IDML").string();
  EXPECT_EQ(g.run("book.paginate"),
            fmt::format("invalid parameters for `book.paginate`: cannot change imported IDML chapter {}; convert it "
                        "to a native Omvex Rodove document first",
                        (g.dir / "part.IDML").string()));
  EXPECT_EQ(g.staging_folders(), 0u);
}

// Page widths of a PDF in page order.
std::vector<double> page_widths(const std::vector<std::uint8_t>& bytes) {
  // An unreadable PDF gives no widths and an unreadable page gives the width of a default size, so
  // either shows as a mismatch and not as a crash.
  std::vector<double> out;
  const images::Bytes view(bytes);
  for (std::uint32_t i = 0; i < images::count_pdf_pages(view).value_or(0); ++i)
    out.push_back(images::read_pdf_page_size(view, i).value_or(images::NaturalSize{}).width);
  return out;
}

TEST(BookPdf, ChaptersJoinInBookOrder) {
  Fixture f;
  // Each chapter's pages have a width of their own, so the order shows.
  const auto sized = [](double width, std::uint64_t pages) {
    doc::NewDocumentOptions o;
    o.page_width = width;
    o.pages = pages;
    o.facing_pages = false;
    return doc::new_document(o);
  };
  const std::string a = f.chapter("a.quirewright", 0, sized(300, 3)), b = f.chapter("b.quirewright", 0, sized(400, 4));
  // The book order is the reverse of the order in which the files were made and of their names, so
  // neither of those can pass for it.
  f.open_book({b, a});
  const std::string out = (f.dir / "book.pdf").string();
  const std::string written = f.run("book.exportPdf", fmt::format(R"({{"path":"{}"}})", out));
  const std::string bytes = read_all(out);
  EXPECT_EQ(written, fmt::format(R"({{"bytes":{},"pages":7,"path":"{}"}})", bytes.size(), out));
  EXPECT_EQ(page_widths({bytes.begin(), bytes.end()}), (std::vector<double>{400, 400, 400, 400, 300, 300, 300}));

  // A path that is not a string is refused by name.
  auto refused = engine::execute_command(f.engine, "book.exportPdf", json::parse(R"({"path":7})").value());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `book.exportPdf`: `path` must be a string");
  // It takes no page range: the whole book is exported.
  auto ranged = engine::execute_command(f.engine, "book.exportPdf", json::parse(R"({"pages":"1-2"})").value());
  ASSERT_FALSE(ranged);
  EXPECT_EQ(ranged.error().display(), "invalid parameters for `book.exportPdf`: unknown parameter `pages` (path)");
  // Without a path the PDF comes back as Base64 of "bytes" bytes.
  for (const char* params : {"{}", R"({"path":null})"}) {
    auto r = engine::execute_command(f.engine, "book.exportPdf", json::parse(params).value());
    ASSERT_TRUE(r) << params;
    const engine::Bytes decoded = engine::decode_base64(*r->find("base64")->as_string());
    // The count is of the PDF's bytes and not of the Base64 text, which is about a third longer.
    EXPECT_EQ(r->find("bytes")->get_u64(), decoded.size()) << params;
    EXPECT_EQ(page_widths(decoded).size(), 7u) << params;
    EXPECT_EQ(r->find("path"), nullptr) << params;
  }
}

// The joined file goes to its path as it is made, chapter by chapter, and
// is the one the answer carries without a path; a write the file system
// refuses midway fails the call with the file's name, leaving the old file
// and no temporary beside it.
TEST(BookPdf, AFileWrittenAsItIsMadeIsTheOneMadeInMemory) {
  Fixture f;
  f.open_book({f.chapter("a.quirewright", 3), f.chapter("b.quirewright", 2)});
  auto in_memory = engine::execute_command(f.engine, "book.exportPdf", json::parse("{}").value());
  ASSERT_TRUE(in_memory) << in_memory.error().display();
  const engine::Bytes made = engine::decode_base64(*in_memory->find("base64")->as_string());
  // A folder that holds nothing but the export, so the count at the end would show a leftover
  // temporary.
  const fs::path folder = f.dir / "out";
  fs::create_directories(folder);
  const std::string out = (folder / "book.pdf").string();
  const std::string params = fmt::format(R"({{"path":"{}"}})", out);
  const std::string written = f.run("book.exportPdf", params);
  const std::string bytes = read_all(out);
  EXPECT_EQ(written, fmt::format(R"({{"bytes":{},"pages":5,"path":"{}"}})", bytes.size(), out));
  // Compared as a bool, so a mismatch prints the message and not two whole PDFs. It needs two
  // exports of one book to give identical bytes.
  EXPECT_TRUE(bytes == std::string(made.begin(), made.end())) << "the file is the one made in memory";

  struct rlimit limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
  // Half the finished size makes the write fail partway. Only the soft limit is lowered: an
  // unprivileged process could not raise the hard one again.
  const struct rlimit small {bytes.size() / 2, limit.rlim_max};
  // Going over the limit raises SIGXFSZ, which ends the process by default; ignored, the write
  // returns an error instead.
  const auto signal_was = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The answer is only kept here and is judged after the limit and the signal are restored, since
  // both hold for the whole process.
  const std::string stopped = f.run("book.exportPdf", params);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, signal_was);
  // The error names the destination asked for, not a temporary.
  EXPECT_TRUE(stopped.starts_with(out + ": ")) << stopped;
  EXPECT_EQ(read_all(out), bytes) << "the old file stays";
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 1) << "no temporary is left";
}

TEST(BookPdf, RefusalsWriteNothing) {
  Fixture f;
  const std::string out = (f.dir / "book.pdf").string();
  const std::string params = fmt::format(R"({{"path":"{}"}})", out);
  f.open_book({});
  EXPECT_EQ(f.run("book.exportPdf", params), "nothing to export (no pages selected)");
  // A chapter without pages adds nothing; alone it leaves nothing to join.
  f.open_book({f.chapter("empty.quirewright", 0)});
  EXPECT_EQ(f.run("book.exportPdf", params), "nothing to export (no pages selected)");
  const std::string missing = f.chapter("gone.quirewright", 1);
  f.open_book({f.chapter("a.quirewright", 2), missing});
  fs::remove(missing);
  // The first chapter can be exported, so this failure comes with a good chapter before it, and
  // still no file may be at the output path.
  EXPECT_NE(f.run("book.exportPdf", params).find(missing), std::string::npos);
  EXPECT_FALSE(fs::exists(out));
  f.run("book.close");
  EXPECT_EQ(f.run("book.exportPdf", params), "command `book.exportPdf` is not available right now: no book open");
}

TEST(Book, StagingIsPrivateAndLimited) {
  Fixture f;
  // The limit is tested on both sides, 4097 and 4096, without making that many files: the number
  // passed is only the announced count.
  EXPECT_EQ(ChapterStage::begin_chapter_stage(4097, "book.paginate").error().display(),
            "invalid parameters for `book.paginate`: a book update supports at most 4096 chapters");
  auto stage = ChapterStage::begin_chapter_stage(4096, "book.paginate");
  ASSERT_TRUE(stage);
  struct stat st {};
  ASSERT_EQ(stat(stage->folder().c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions: the owner alone may enter the
  // folder, and below, alone may read the staged files.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(stage->folder().parent_path(), f.tmp);
  ASSERT_TRUE(stage->stage_chapter("x", doc::new_document({})));
  for (const auto& e : fs::directory_iterator(stage->folder())) {
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << e.path();
    EXPECT_TRUE(e.path().filename().string().starts_with("chapter-"));
  }
  // A copy of the path, taken before the stage is moved from. The stage then dies with the inner
  // block, and its folder must go with it, staged chapter included.
  const fs::path folder = stage->folder();
  { ChapterStage dropped = std::move(*stage); }
  EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace qw::commands
