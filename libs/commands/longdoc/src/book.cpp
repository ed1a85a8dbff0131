// Book files and the book commands: creating, opening and changing the
// book, listing its chapters, and the chapter updates that number pages on
// through the book and spread the style source's styles and swatches.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "longdoc_params.hpp"
#include "qw/base/ascii.hpp"
#include "qw/commands/longdoc/book_commands.hpp"
#include "qw/doc/library_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/package_file.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/result_rows.hpp"
#include "qw/idml/import.hpp"
#include "qw/images/pdf.hpp"
#include "qw/package/package.hpp"
#include "qw/pdf/export.hpp"
#include "qw/pdf/sink.hpp"

namespace qw::commands {
namespace {

using longdoc::invalid;
using longdoc::plain;
using longdoc::string_member;
using longdoc::uint_member;

using engine::CommandError;
using engine::CommandResult;
using engine::Engine;


// A null result means the command is available; otherwise the text is the reason it is not. The
// handlers that read `engine.book` test it again themselves, so they don't rely on this having run
// before them.
std::optional<std::string> book_open_check(const Engine& engine) {
  if (engine.book) return std::nullopt;
  return std::string("no book open");
}

// Turns the whole book into text and writes it in one call. "book.new" and every later change go
// through here, so their write errors read alike.
Result<void, CommandError> save_book_file(const std::string& path, const doc::Book& book) {
  auto written = engine::write_file_checked(path, doc::book_to_file_text(book));
  if (!written) return fail(plain(written.error()));
  return {};
}

// Saves the changed copy; the engine's book changes only when that worked.
CommandResult commit_book(Engine& engine, doc::Book book) {
  // Needs an open book, because the path comes from `engine.book`; the callers test that first and
  // pass a changed copy. An early return here leaves the list in memory as it was, still matching
  // the last book saved.
  if (auto saved = save_book_file(engine.book->path, book); !saved) return fail(saved.error());
  engine.book->book = std::move(book);
  return json::Value();
}

// Takes the error number as an argument, so the caller reads `errno` at once, before another call
// can overwrite it.
std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

// A chapter's own input or output error: "{path}: {text}".
CommandError chapter_io_error(std::string_view path, std::string_view text) {
  return plain(fmt::format("{}: {}", path, text));
}

// Whether the existing file at `path` opens for writing; false when it is
// not a regular file once open, an error text when it can't be opened or
// the automation policy refuses it. Opened without blocking and without
// creating or truncating: a FIFO swapped in after the check can't hold the
// engine.
Result<bool, std::string> open_for_writing_checked(const std::string& path) {
  // The policy is asked before the file is touched, so a refused path is not even opened.
  if (auto refused = engine::check_automation_write(path)) return fail(*refused);
  // With O_NONBLOCK, opening a FIFO that has no reader fails at once instead of waiting for one.
  // O_NOFOLLOW refuses a symbolic link as the last component, so callers must pass a resolved
  // path, as check_chapter_writable does.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return fail(errno_text(errno));
  struct stat st {};
  // The type is read from the descriptor, not from the path again, so the answer is about the very
  // file that was opened. A failing fstat counts as not regular.
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

// Replaces the chapter file at `path` with the staged `file`'s content.
Result<void, std::string> install_staged_chapter(const std::string& path, const std::filesystem::path& file) {
  return engine::copy_file_checked(path, file);
}

// The extension of the path's file name, none for "..", no full stop or
// only a leading one.
std::string_view extension_of(std::string_view path) {
  // For "/b/ch.1.idml" the name is "ch.1.idml", its last full stop is at 4 and the result is
  // "idml"; ".idml" has its full stop at 0 and gives none. The result points into `path`, which
  // must outlive it.
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "..") return {};
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  return name.substr(dot + 1);
}

// Paths are written as JSON strings, so one that holds a comma or a quote can still be told from
// its neighbours: two paths give ["a", "b"], and no paths give []. A path that can't be written as
// JSON shows as "".
std::string quoted_list(const std::vector<std::string>& paths) {
  std::string out = "[";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (i) out += ", ";
    out += json::to_compact(json::Value(paths[i])).value_or("\"\"");
  }
  return out + "]";
}

CommandResult cmd_book_new(Engine& engine, const engine::DeclaredView& view) {
  auto path = string_member(view, "path");
  if (!path) return fail(invalid("book.new", "`path` required"));
  // The empty book is written first, so when that fails the book open until now stays open.
  // Replacing that book loses no changes, since each one was saved when it was made.
  if (auto saved = save_book_file(*path, doc::Book{}); !saved) return fail(saved.error());
  engine.book = Engine::OpenBook{*path, doc::Book{}};
  return json::Value();
}

CommandResult cmd_book_open(Engine& engine, const engine::DeclaredView& view) {
  auto path = string_member(view, "path");
  if (!path) return fail(invalid("book.open", "`path` required"));
  // Reading and parsing both finish before `engine.book` is assigned, so a bad file leaves the
  // current book in place. The chapters themselves are not loaded here; one that can't be read
  // shows up in "book.list".
  auto text = engine::read_text_file_checked(*path);
  if (!text) return fail(plain(text.error()));
  auto book = doc::book_from_text(*text);
  if (!book) return fail(invalid("book.open", fmt::format("not a book: {}", book.error().message)));
  // Counted before the book is moved into the engine, since the list may be empty after the move.
  const std::size_t count = book->documents.size();
  engine.book = Engine::OpenBook{*path, std::move(*book)};
  return json::Value::object({{"documents", std::uint64_t{count}}});
}

CommandResult cmd_book_close(Engine& engine, const engine::DeclaredView&) {
  // Nothing needs saving here, because commit_book has already written every change. Resetting
  // when no book is open does nothing.
  engine.book.reset();
  return json::Value();
}

CommandResult cmd_book_add(Engine& engine, const engine::DeclaredView& view) {
  if (!engine.book) return fail(invalid("book", "no book open"));
  auto path = string_member(view, "path");
  if (!path) return fail(invalid("book.add", "`path` required"));
  std::vector<std::string> warnings;
  // The chapter is loaded only to prove that it can be, and the document is dropped at once; a
  // path that doesn't load never enters the book. The warnings are kept for the answer.
  if (auto loaded = load_chapter(*path, &warnings); !loaded) return fail(loaded.error());
  doc::Book book = engine.book->book;
  // Tested before the insertion, so a book of 4095 chapters still takes one more and a book of
  // 4096 takes none.
  if (book.documents.size() >= kMaxBookChapters)
    return fail(invalid("book.add", fmt::format("a book holds at most {} documents", kMaxBookChapters)));
  std::size_t at = book.documents.size();
  // `at` still holds the chapter count here, so the minimum caps the position at the end. With
  // three chapters, 1 inserts before the second and 10 becomes 3, which appends; without the
  // parameter the chapter is appended too.
  if (auto i = uint_member(view, "at")) at = static_cast<std::size_t>(std::min<std::uint64_t>(*i, at));
  book.documents.insert(book.documents.begin() + static_cast<std::ptrdiff_t>(at), *path);
  CommandResult committed = commit_book(engine, std::move(book));
  // Warnings go only into a successful answer; when saving the book fails, the error is returned
  // alone.
  if (committed) engine::add_answer_warnings(*committed, std::move(warnings));
  return committed;
}

CommandResult cmd_book_remove(Engine& engine, const engine::DeclaredView& view) {
  if (!engine.book) return fail(invalid("book", "no book open"));
  auto index = uint_member(view, "index");
  if (!index) return fail(invalid("book.remove", "`index` required"));
  doc::Book book = engine.book->book;
  // The comparison is made on the full 64-bit value, before it is narrowed for the iterator, and
  // it also refuses every index when the book is empty.
  if (*index >= book.documents.size()) return fail(invalid("book.remove", fmt::format("no document {}", *index)));
  book.documents.erase(book.documents.begin() + static_cast<std::ptrdiff_t>(*index));
  // Removing a chapter before the style source keeps the same chapter as
  // the source: its index moves down with it.
  if (*index < book.style_source) --book.style_source;
  // Removing the source itself leaves its index alone, so the chapter that moves into its place
  // becomes the source. When the source was last there is none: with three chapters and source 2,
  // removing 2 leaves two chapters, 2 is past the end and the source becomes 0. An emptied book
  // ends at 0 as well.
  if (book.style_source >= book.documents.size()) book.style_source = 0;
  return commit_book(engine, std::move(book));
}

CommandResult cmd_book_style_source(Engine& engine, const engine::DeclaredView& view) {
  if (!engine.book) return fail(invalid("book", "no book open"));
  const std::uint64_t index = uint_member(view, "index").value_or(0);
  doc::Book book = engine.book->book;
  // An empty book refuses every index, the default 0 included, so a stored source is in range at
  // the time it is set.
  if (index >= book.documents.size())
    return fail(invalid("book.styleSource", fmt::format("no document {}", index)));
  book.style_source = index;
  return commit_book(engine, std::move(book));
}

// Makes the chapter's page numbers start at `first` (its first section, made
// when it has none at its first page) and gives the number the next chapter
// starts at: the one after the number its last page shows, so a section that
// restarts the numbering inside the chapter restarts the book's too.
Result<std::uint64_t, CommandError> number_chapter_from(doc::Document& d, std::uint64_t first) {
  // Edits the document it is given, even when it then returns an error, so it must get a private
  // copy. The new section goes to the front because it starts at page 0, and insert returns its
  // position, so `section` is valid on both ways.
  auto section = std::find_if(d.sections.begin(), d.sections.end(), [](const doc::Section& s) { return s.start == 0; });
  if (section == d.sections.end()) section = d.sections.insert(d.sections.begin(), doc::Section{});
  const std::uint64_t pages = doc::total_pages(d);
  // The number after the chapter's last page must fit too: it is the next
  // chapter's first number.
  if (pages > UINT32_MAX || first + pages > UINT32_MAX)
    return fail(invalid("book.paginate", "too many pages for continuous numbering"));
  // The cast can't lose digits: the test above has shown that even `first` + `pages` fits in 32
  // bits.
  section->start_number = static_cast<std::uint32_t>(first);
  // A chapter without pages uses up no number, so the next one starts at the same `first`; it also
  // keeps `pages - 1` below from wrapping.
  if (pages == 0) return first;
  // Has to follow the assignment of the start number, which this result depends on. With `first`
  // 11 and ten pages in one section the last page shows 20 and 21 is returned; if a section
  // restarts at 1 on the sixth page, the last page shows 5 and 6 is returned.
  const std::uint64_t last = doc::section_page_number(d, static_cast<std::size_t>(pages - 1));
  if (last >= UINT32_MAX) return fail(invalid("book.paginate", "too many pages for continuous numbering"));
  return last + 1;
}

CommandResult cmd_book_list(Engine& engine, const engine::DeclaredView&) {
  if (!engine.book) return fail(invalid("book", "no book open"));
  json::Array rows;
  std::uint64_t first = 1;
  for (const std::string& path : engine.book->book.documents) {
    std::vector<std::string> warnings;
    auto loaded = load_chapter(path, &warnings);
    // A chapter that doesn't load counts as 0 pages, so the chapter after it is listed with the
    // same first page.
    const std::uint64_t pages = loaded ? doc::total_pages(*loaded) : 0;
    // The number the chapter starts at once paginated, as book.paginate
    // counts it.
    std::uint64_t next = first + pages;
    // The renumbering touches only the loaded copy, which is dropped after its row; "book.list"
    // writes no file. If the numbers no longer fit, `next` keeps the plain sum and the listing
    // goes on instead of failing.
    if (loaded)
      if (auto after = number_chapter_from(*loaded, first)) next = *after;
    json::Object row;
    // A chapter that does not load is shown with its reason, not as an
    // empty chapter.
    if (!loaded) row.set("error", loaded.error().display());
    row.set("firstPage", first);
    row.set("pages", pages);
    row.set("path", path);
    if (!warnings.empty()) row.set("warnings", json::Value(json::Array(warnings.begin(), warnings.end())));
    rows.emplace_back(std::move(row));
    first = next;
  }
  return json::Value::object({{"documents", json::Value(std::move(rows))},
                              {"path", engine.book->path},
                              {"styleSource", engine.book->book.style_source}});
}

// Runs `change` on every chapter but `skip`, staging each, then installs
// them all; returns the number staged.
// What the reader brought back into range in a chapter is added to
// `warnings`: the chapter is saved held. A change that leaves a chapter
// what its file would not open as it is (a page number past what a
// section starts at) is refused by name, every chapter left as it was, as
// an edit of the open document is.
template <class Change>
Result<std::size_t, CommandError> update_chapters(Engine& engine, std::string_view command, std::optional<std::size_t> skip,
                                                  std::vector<std::string>& warnings, Change&& change) {
  // Needs an open book. The chapters are visited strictly in this order, which "book.paginate"
  // relies on, as each chapter's first number comes from the one before.
  const std::vector<std::string> documents = engine.book->book.documents;
  auto stage = ChapterStage::begin_chapter_stage(documents.size(), command);
  if (!stage) return fail(stage.error());
  std::size_t count = 0;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    // A skipped chapter is neither checked for writing nor loaded here. That is why the style
    // source may be an IDML file or be open in the engine while the other chapters are updated.
    if (skip && i == *skip) continue;
    // Checked before loading, so a chapter that can't be replaced is refused before the work of
    // reading and changing it.
    if (auto ok = stage->check_chapter_writable(engine, documents[i]); !ok) return fail(ok.error());
    auto loaded = load_chapter(documents[i], &warnings);
    if (!loaded) return fail(loaded.error());
    // The state before the change is kept for the comparison below, which is given both. Both
    // documents are let go at the end of each turn, so the whole book is never held in memory at
    // once.
    const doc::Document before = *loaded;
    if (auto changed = change(*loaded); !changed) return fail(changed.error());
    if (std::optional<std::string> fault = doc::new_stored_fault(before, *loaded))
      return fail(invalid(command, fmt::format("chapter {}: {}", documents[i], *fault)));
    if (auto staged = stage->stage_chapter(documents[i], *loaded); !staged) return fail(staged.error());
    ++count;
  }
  // This is the first point at which a chapter file is written. Any return above destroys `stage`,
  // and the staging folder goes with it.
  if (auto committed = std::move(*stage).commit_chapter_stage(); !committed) return fail(committed.error());
  return count;
}

CommandResult cmd_book_paginate(Engine& engine, const engine::DeclaredView&) {
  if (!engine.book) return fail(invalid("book", "no book open"));
  // Answered here so that an empty book needs no staging folder.
  if (engine.book->book.documents.empty()) return json::Value::object({{"pages", std::uint64_t{0}}});
  // The lambda carries both from chapter to chapter. They are separate counts: chapters of ten and
  // five pages start at 1 and 11 and leave `next` at 16 and `total` at 15, but a section that
  // restarts the numbering lowers `next` and not `total`.
  std::uint64_t next = 1, total = 0;
  std::vector<std::string> warnings;
  auto updated = update_chapters(engine, "book.paginate", std::nullopt, warnings,
                                 [&](doc::Document& d) -> Result<void, CommandError> {
                                   auto after = number_chapter_from(d, next);
                                   if (!after) return fail(after.error());
                                   next = *after;
                                   total += doc::total_pages(d);
                                   return {};
                                 });
  if (!updated) return fail(updated.error());
  json::Value answer = json::Value::object({{"pages", total}});
  engine::add_answer_warnings(answer, std::move(warnings));
  return answer;
}

CommandResult cmd_book_sync_styles(Engine& engine, const engine::DeclaredView&) {
  constexpr std::string_view kId = "book.syncStyles";
  if (!engine.book) return fail(invalid("book", "no book open"));
  const doc::Book& book = engine.book->book;
  // update_chapters has the same limit through its stage; testing it here refuses an overlong book
  // before the style source is loaded.
  if (book.documents.size() > kMaxBookChapters)
    return fail(invalid(kId, fmt::format("a book update supports at most {} chapters", kMaxBookChapters)));
  // With no chapters the source is 0 and so is the count, so this catches the empty book and
  // guards the index used below.
  if (book.style_source >= book.documents.size()) return fail(invalid(kId, "the book is empty"));
  const std::size_t source_index = static_cast<std::size_t>(book.style_source);
  std::vector<std::string> warnings;
  auto source = load_chapter(book.documents[source_index], &warnings);
  if (!source) return fail(source.error());
  const Shared<doc::Styles> styles = source->styles;
  const std::vector<doc::Swatch> swatches = source->swatches;
  auto updated = update_chapters(engine, kId, source_index, warnings, [&](doc::Document& d) -> Result<void, CommandError> {
    // The styles are held through a shared handle, so they are edited through this call rather
    // than directly.
    doc::Styles& own = doc::styles_make_mut(d);
    for (const doc::ParagraphStyle& s : styles->paragraph) {
      // Every style of that name is dropped and the source's is added at the end, so replaced
      // styles change their place. A chapter with A, B, C and a source with B, D gives A, C, B, D;
      // styles that only the chapter has stay.
      std::erase_if(own.paragraph, [&](const doc::ParagraphStyle& p) { return p.name == s.name; });
      own.paragraph.push_back(s);
    }
    for (const doc::CharacterStyle& s : styles->character) {
      std::erase_if(own.character, [&](const doc::CharacterStyle& c) { return c.name == s.name; });
      own.character.push_back(s);
    }
    for (const doc::Swatch& s : swatches) {
      // Unlike the styles, a swatch is replaced where it stands, so the order of the chapter's
      // swatches holds. A swatch the chapter has locked keeps its own values, and one it lacks is
      // added at the end.
      auto it = std::find_if(d.swatches.begin(), d.swatches.end(), [&](const doc::Swatch& w) { return w.name == s.name; });
      if (it == d.swatches.end()) {
        d.swatches.push_back(s);
      } else if (!it->locked) {
        *it = s;
      }
    }
    return {};
  });
  if (!updated) return fail(updated.error());
  // The count leaves out the style source, which was skipped: a book of five chapters answers 4.
  json::Value answer = json::Value::object({{"synced", std::uint64_t{*updated}}});
  engine::add_answer_warnings(answer, std::move(warnings));
  return answer;
}

constexpr std::string_view kNewMenu[] = {"File", "New"};

// The sizes of the pages [first, end) that can be read; the others are
// left out, so later sizes move up.
std::vector<std::pair<float, float>> pdf_page_sizes(images::Bytes pdf, std::uint32_t first, std::uint32_t end) {
  std::vector<std::pair<float, float>> sizes;
  for (std::uint32_t i = first; i < end; ++i)
    if (auto size = images::read_pdf_page_size(pdf, i))
      sizes.emplace_back(static_cast<float>(size->width), static_cast<float>(size->height));
  return sizes;
}

}  // namespace

Result<doc::Document, CommandError> load_chapter(std::string_view path, std::vector<std::string>* warnings) {
  // The extension alone picks the reader, in any letter case, so "A.IDML" is imported as well.
  // Everything else is read as a native package, and a file of another kind fails there with the
  // package error.
  const bool idml = equal_ignoring_ascii_case(extension_of(path), "idml");
  auto bytes = idml ? engine::read_file_checked(path) : engine::read_package_file(path);
  if (!bytes) return fail(plain(bytes.error()));
  if (idml) {
    // The importer asks for linked files through this function, so they pass the same checked read
    // as the chapter. A link that can't be read gives no bytes and raises no error here.
    auto reader = [](std::string_view link) -> std::optional<std::vector<std::uint8_t>> {
      auto linked = engine::read_file_checked(link);
      if (!linked) return std::nullopt;
      return std::move(*linked);
    };
    auto imported = idml::import_idml(*bytes, reader);
    if (!imported) return fail(plain(fmt::format("{}: {}", path, imported.error().display())));
    return std::move(imported->document);
  }
  auto loaded = package::load_document_package_report(*bytes);
  if (!loaded) return fail(plain(fmt::format("{}: {}", path, package::fmt_package_error(loaded.error()))));
  // A null `warnings` means the caller doesn't want them. The path is put before each because
  // callers gather the warnings of several chapters in one list.
  if (warnings)
    for (const std::string& w : loaded->warnings) warnings->push_back(fmt::format("{}: {}", path, w));
  return std::move(loaded->document);
}

Result<ChapterStage, CommandError> ChapterStage::begin_chapter_stage(std::size_t chapters, std::string_view command) {
  if (chapters > kMaxBookChapters)
    return fail(invalid(command, fmt::format("a book update supports at most {} chapters", kMaxBookChapters)));
  std::error_code ec;
  const std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
  if (ec) return fail(plain(fmt::format("{}: cannot stage chapter changes: {}", command, ec.message())));
  // mkdtemp makes the folder with mode 0700 under a name no one else has.
  std::string name = (tmp / ".quirewright-book-XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, which is why it gets the
  // string's own buffer and why `name` is the real folder afterwards.
  if (!mkdtemp(name.data()))
    return fail(plain(fmt::format("{}: cannot stage chapter changes: {}", command, errno_text(errno))));
  // From here the folder belongs to the stage, so every later way out removes it.
  ChapterStage stage(name, std::string(command));
  stage.staged_.reserve(chapters);
  return stage;
}

ChapterStage::ChapterStage(ChapterStage&& other) noexcept
    : folder_(std::move(other.folder_)), command_(std::move(other.command_)), staged_(std::move(other.staged_)) {
  // A moved-from path has no promised value. Without this, the destructor of the old object could
  // delete the folder the new one is still using.
  other.folder_.clear();
}

ChapterStage::~ChapterStage() {
  // An empty path marks a stage that was moved from and owns no folder.
  if (folder_.empty()) return;
  std::error_code ec;
  // The form with an error code is used so that a failed removal doesn't throw out of the
  // destructor; the error is ignored.
  std::filesystem::remove_all(folder_, ec);
}

Result<void, CommandError> ChapterStage::check_chapter_writable(const Engine& engine, std::string_view path) const {
  // IDML can be imported but not written back: stage_chapter saves native packages, which would
  // put the wrong kind of content under an .idml name.
  if (equal_ignoring_ascii_case(extension_of(path), "idml")) {
    return fail(invalid(command_, fmt::format("cannot change imported IDML chapter {}; convert it to a native Omvex "
                                              "Rodove document first",
                                              path)));
  }
  std::error_code ec;
  // Resolves links and relative parts and fails when the file doesn't exist. Both sides of the
  // comparison below are resolved this way, so an open document is recognised even when its path
  // is spelt differently.
  const std::filesystem::path canonical = std::filesystem::canonical(std::filesystem::path(path), ec);
  if (ec) return fail(chapter_io_error(path, ec.message()));
  for (const engine::DocumentSlot& slot : engine.slots) {
    // A slot without a path has no file that could be the chapter. A slot whose path no longer
    // resolves is passed over below for the same reason.
    if (!slot.path) continue;
    std::error_code slot_ec;
    const std::filesystem::path open = std::filesystem::canonical(*slot.path, slot_ec);
    if (!slot_ec && open == canonical)
      return fail(invalid(command_, fmt::format("chapter {} is open; close it before updating the book", path)));
  }
  const std::string canon = canonical.string();
  const auto not_regular = [&] { return invalid(command_, fmt::format("chapter {} is not a regular file", path)); };
  // The read policy is asked before the metadata, so a refused path is not looked at. The refusal
  // is reported in the same words as a file of the wrong type.
  if (engine::check_automation_read(canon)) return fail(not_regular());
  auto meta = engine::file_metadata_checked(canon);
  if (!meta || meta->type != std::filesystem::file_type::regular) return fail(not_regular());
  // Gets the resolved path because the open refuses links. An error here is the system's or the
  // policy's text; false means the file that opened is not regular.
  auto writable = open_for_writing_checked(canon);
  if (!writable) return fail(chapter_io_error(path, writable.error()));
  if (!*writable) return fail(not_regular());
  if (!canonical.has_filename() || !canonical.has_parent_path())
    return fail(invalid(command_, fmt::format("chapter {} has no parent folder", path)));
  // Creating a file and removing it again is the direct test that the folder takes new files, as
  // permission bits don't show a read-only or full file system. It finds the trouble while every
  // chapter is still untouched.
  std::string probe = (canonical.parent_path() / (".quirewright-book-check-" + std::string("XXXXXX"))).string();
  const int probe_fd = ::mkstemp(probe.data());
  if (probe_fd < 0) return fail(chapter_io_error(path, errno_text(errno)));
  ::close(probe_fd);
  ::unlink(probe.c_str());
  return {};
}

Result<void, CommandError> ChapterStage::stage_chapter(std::string_view path, const doc::Document& document) {
  // The whole package is built in memory first, so a document that can't be saved leaves no file
  // in the folder.
  auto bytes = package::save_document_package(document);
  if (!bytes) return fail(plain(fmt::format("{}: {}", path, package::fmt_package_error(bytes.error()))));
  // mkstemp gives the staged file mode 0600.
  std::string name = (folder_ / "chapter-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(plain(fmt::format("{}: cannot stage changes: {}", path, errno_text(errno))));
  std::size_t done = 0;
  std::string failure;
  // A write may take fewer bytes than asked: if 4096 of 10000 go through, `done` is 4096 and the
  // next call offers the remaining 5904. A call interrupted by a signal is simply repeated.
  while (done < bytes->size()) {
    const ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n == 0 ? "failed to write whole buffer" : fmt::format("{}: {}", name, errno_text(errno));
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Closing is part of the test, since some file systems report a failed write only then. After an
  // earlier failure the file is closed too, but the first error is the one kept.
  if (failure.empty() && ::close(fd) != 0) failure = fmt::format("{}: {}", name, errno_text(errno));
  else if (!failure.empty()) ::close(fd);
  if (!failure.empty()) {
    ::unlink(name.c_str());
    return fail(plain(fmt::format("{}: cannot stage changes: {}", path, failure)));
  }
  // Recorded only once the file is complete and closed, so the commit never meets a partly written
  // chapter.
  staged_.push_back(StagedChapter{std::string(path), name});
  return {};
}

Result<void, CommandError> ChapterStage::commit_chapter_stage() && {
  std::vector<std::string> completed;
  for (const StagedChapter& s : staged_) {
    // Stops at the first failure. The chapters installed before it keep their new content, which
    // is why the message lists their paths; the rest keep their old files.
    if (auto installed = install_staged_chapter(s.path, s.file); !installed) {
      return fail(plain(fmt::format("{}: failed to save chapter {}: {}; completed chapter paths: {}", command_, s.path,
                                    installed.error(), quoted_list(completed))));
    }
    completed.push_back(s.path);
    std::error_code ec;
    // An error here doesn't matter, because the destructor removes the whole folder later.
    std::filesystem::remove(s.file, ec);
  }
  return {};
}

engine::CommandResult run_book_export_pdf(Engine& engine, const engine::DeclaredView& params, ChapterPdfExport export_chapter) {
  if (!engine.book) return fail(invalid("book", "no book open"));
  // A copy: the chapters are read one after another, each export finished
  // and its pages joined before the next chapter is loaded, and let go.
  const std::vector<std::string> documents = engine.book->book.documents;
  std::uint64_t pages = 0;
  std::vector<std::string> warnings;
  // Shared by both ways of answering: with a sink the joined PDF goes out through it, and with
  // null the bytes come back in the result. It also fills `pages` and `warnings`, so they are
  // complete only after it has run.
  const auto join = [&](pdf::PdfSink* sink) -> Result<pdf::ByteVec, CommandError> {
    pdf::PdfJoiner joiner(std::nullopt, sink);
    for (const std::string& path : documents) {
      auto loaded = load_chapter(path, &warnings);
      if (!loaded) return fail(loaded.error());
      auto exported = export_chapter(*loaded, path);
      if (!exported) return fail(plain(std::move(exported.error())));
      pdf::MergeInput input;
      // The bytes are moved into the input before they are counted, so everything below must read
      // `input.bytes`, no longer `*exported`.
      input.bytes = std::move(*exported);
      const images::Bytes bytes(input.bytes);
      const std::uint32_t count = images::count_pdf_pages(bytes).value_or(0);
      input.page_sizes = pdf_page_sizes(bytes, 0, count);
      pages += count;
      if (auto added = joiner.add(input); !added) return fail(plain(added.error().display()));
    }
    auto joined = joiner.finish();
    if (!joined) return fail(plain(joined.error().display()));
    return std::move(*joined);
  };
  json::Value out = json::Value::empty_object();
  if (const std::optional<std::string_view> path = params.text("path")) {
    // The joined file goes to its file as it is made; a failure leaves the
    // old file.
    std::optional<CommandError> join_failed;
    std::uint64_t size = 0;
    auto written = engine::write_file_streamed_checked(
        *path, [&](engine::FileStream& stream) -> Result<void, std::string> {
          pdf::StreamSink sink(stream);
          auto joined = join(&sink);
          // Tested before the join's own result, so a failed write to the file is reported as such
          // and not as the join error it may have led to.
          if (!stream.failure().empty()) return fail(stream.failure());
          if (!joined) {
            join_failed = std::move(joined.error());
            // This function can return only a text, so the full error waits in `join_failed` and
            // the text stays empty.
            return fail(std::string());
          }
          size = stream.size();
          return {};
        });
    // Has to come before the test of `written`, which in this case holds only the empty text.
    if (join_failed) return fail(std::move(*join_failed));
    if (!written) return fail(plain(written.error()));
    out.set("bytes", size);
    out.set("pages", pages);
    out.set("path", std::string(*path));
  } else {
    auto joined = join(nullptr);
    if (!joined) return fail(std::move(joined.error()));
    out.set("bytes", static_cast<std::uint64_t>(joined->size()));
    out.set("pages", pages);
    out.set("base64", engine::encode_base64(*joined));
  }
  engine::add_answer_warnings(out, std::move(warnings));
  return out;
}

namespace {

// Without a path the PDF comes back in the answer.
const engine::ParamDecl kExportPdfMembers[] = {{.name = "path", .type = engine::DeclaredType::kString}};
const engine::ParamList kExportPdf{kExportPdfMembers};

}  // namespace

engine::CommandDescriptor book_export_pdf_row(engine::CommandHandler run) {
  return {std::nullopt, "book.exportPdf", "Export Book to PDF\u2026", {},
          "{path?} \u2014 every document in order as one PDF \u2192 {path, bytes, pages} (no path: {base64, \u2026})",
          book_open_check, run, true, false, {}, &kExportPdf};
}

namespace {

using T = engine::DeclaredType;

// A path and an index, read in the handlers' words ("`path` required").
constexpr engine::ParamDecl kPath{.name = "path", .type = T::kString, .required = true, .own_check = true};
constexpr engine::ParamDecl kPathMembers[] = {kPath};
const engine::ParamList kPathOnly{kPathMembers};
// An index past the end adds the document last.
const engine::ParamDecl kAddMembers[] = {kPath, {.name = "at", .type = T::kInteger, .minimum = 0,
                                         .hint = "a position, counted from 0",
                                         .fault_words = "`at` must be a non-negative integer"}};
const engine::ParamList kAdd{kAddMembers};
// The index is required here and has no fallback, so a call that leaves it out can't remove a
// chapter. The minimum of 0 fits the handler, which reads it as an unsigned number.
const engine::ParamDecl kRemoveMembers[] = {
    {.name = "index", .type = T::kInteger, .required = true, .minimum = 0,
     .fault_words = "`index` must be a non-negative integer"}};
const engine::ParamList kRemove{kRemoveMembers};
// The fallback repeats the 0 that cmd_book_style_source uses when there is no index; the two must
// stay equal.
const engine::ParamDecl kStyleSourceMembers[] = {
    {.name = "index", .type = T::kInteger, .minimum = 0, .fallback = "0",
     .fault_words = "`index` must be a non-negative integer"}};
const engine::ParamList kStyleSource{kStyleSourceMembers};

}  // namespace

std::vector<engine::CommandDescriptor> book_commands() {
  using engine::always_available;
  // Only "book.new" and "book.open" work without an open book, so they alone are always available;
  // the other rows go through book_open_check.
  return {
      {std::nullopt, "book.new", "New Book", kNewMenu, "{path} — an empty book file (.qwbook)", always_available,
       cmd_book_new, true, false, {}, &kPathOnly},
      {std::nullopt, "book.open", "Open Book", {}, "{path} → {documents}", always_available, cmd_book_open, true, false,
       {}, &kPathOnly},
      {std::nullopt, "book.close", "Close Book", {}, "{}", book_open_check, cmd_book_close, true, false, {},
       &engine::kNoParams},
      {std::nullopt, "book.add", "Add Document", {}, "{path, at?: index}", book_open_check, cmd_book_add, true, false,
       {}, &kAdd},
      {std::nullopt, "book.remove", "Remove Document", {}, "{index}", book_open_check, cmd_book_remove, true, false,
       {}, &kRemove},
      {std::nullopt, "book.styleSource", "Style Source", {}, "{index}", book_open_check, cmd_book_style_source, true,
       false, "index", &kStyleSource},
      {std::nullopt, "book.list", "Book", {}, "{} → {path, styleSource, documents: [{path, pages, firstPage}]}",
       book_open_check, cmd_book_list, false, false, {}, &engine::kNoParams},
      {std::nullopt, "book.paginate", "Update Numbering", {},
       "{} — each document starts numbering where the previous one ended (files are saved)", book_open_check,
       cmd_book_paginate, true, false, {}, &engine::kNoParams},
      {std::nullopt, "book.syncStyles", "Synchronize Book", {},
       "{} — paragraph and character styles and swatches of the style source go into every document (by name)",
       book_open_check, cmd_book_sync_styles, true, false, {}, &engine::kNoParams},
  };
}

}  // namespace qw::commands
