#pragma once
// Books: an ordered list of chapter files in a small JSON file, whose
// chapters are numbered on through the book and share the styles of one
// chapter. Chapters are read privately, never opened as engine documents,
// and rewritten only through a staging folder, all or nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

// The book rows except "book.exportPdf", in table order.
std::vector<engine::CommandDescriptor> book_commands();

inline constexpr std::size_t kMaxBookChapters = 4096;

// One chapter as a finished PDF under the PDF export's default settings,
// prepared as a whole-document export is (the chapter's own fonts made
// available, effects the PDF drawing leaves out drawn first); the error is
// the export's plain text. The output layer lends it: the book commands
// sit beside, not above, the exports.
using ChapterPdfExport = Result<std::vector<std::uint8_t>, std::string> (*)(doc::Document& chapter,
                                                                             std::string_view chapter_path);

// "book.exportPdf": every chapter, loaded from its file in book order,
// exported with `export_chapter` and joined page by page into one PDF,
// written to "path" or returned as Base64.
engine::CommandResult run_book_export_pdf(engine::Engine& engine, const engine::DeclaredView& params,
                                          ChapterPdfExport export_chapter);
// The "book.exportPdf" row running `run`, which passes its exporter on to
// run_book_export_pdf; it follows the rows of book_commands().
engine::CommandDescriptor book_export_pdf_row(engine::CommandHandler run);

// A chapter file as a private document: native packages and document
// JSON, IDML packages imported; messages name the path. What the reader
// brought back into range is added to `warnings`, each after the path.
Result<doc::Document, engine::CommandError> load_chapter(std::string_view path,
                                                         std::vector<std::string>* warnings = nullptr);

// One chapter update: changed chapters are staged in a private folder
// (mode 0700, files 0600) and installed over the chapter files only when
// every chapter is staged. The folder goes with the object.
class ChapterStage {
 public:
  static Result<ChapterStage, engine::CommandError> begin_chapter_stage(std::size_t chapters, std::string_view command);
  ChapterStage(ChapterStage&&) noexcept;
  ChapterStage& operator=(ChapterStage&&) = delete;
  ChapterStage(const ChapterStage&) = delete;
  ~ChapterStage();

  // Refuses IDML chapters, chapters open in the engine, anything but a
  // writable regular file in a folder that takes new files.
  Result<void, engine::CommandError> check_chapter_writable(const engine::Engine& engine, std::string_view path) const;
  Result<void, engine::CommandError> stage_chapter(std::string_view path, const doc::Document& document);
  // Installs the staged files in staging order; consumes the stage.
  Result<void, engine::CommandError> commit_chapter_stage() &&;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  ChapterStage(std::filesystem::path folder, std::string command) : folder_(std::move(folder)), command_(std::move(command)) {}
  struct StagedChapter {
    std::string path;
    std::filesystem::path file;
  };
  std::filesystem::path folder_;
  std::string command_;
  std::vector<StagedChapter> staged_;
};

}  // namespace qw::commands
