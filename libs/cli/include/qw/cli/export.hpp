#pragma once
// Exports chosen by the ending of the output name, shared by the run and
// script sub-commands: one table on the ending in lower case, so that
// "sample.PDF" is a PDF and never a PNG under a PDF name.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/engine.hpp"

namespace qw::cli {

enum class ExportKind : std::uint8_t { kPdf, kEpub, kPptx, kHtml, kIdml, kNative, kJpeg, kPng };

// .pdf, .epub, .pptx, .html, .idml, .quirewright (a save), .png, .jpg and
// .jpeg by the ending of the name's last component, compared in lower case;
// a name without an ending is a PNG page image. Any other ending (a typing
// slip such as ".pfd") is the error "{name}: can't export files ending in
// `{ending}` (the endings known: …)", so that nothing is written under a
// name the user did not mean.
Result<ExportKind, std::string> export_kind_of(std::string_view name);

// The engine command of a document export, or nothing for page images.
std::string_view export_command_of(ExportKind kind);

struct PageImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double millis = 0;
  std::uint64_t glyphs = 0;
};

// Draws page `page` (counted from 0 over all document spreads) of the
// active document with its bleed at `scale` pixels per point, as JPEG at
// quality 90 or as PNG, and writes it atomically. Errors: "no active
// document", "no such page", "{path}: {system message}".
Result<PageImage, std::string> export_page_image(const engine::Engine& engine, const std::string& path,
                                                 std::uint64_t page, double scale, bool jpeg);

// Every page of the active document as `{folder}/page-001.png`,
// `page-002.png`, … at `scale`, drawn and encoded side by side on up to
// `threads` threads (each page by a renderer of its own) and written in
// order: `wrote` is told of each page once it is written, and the first
// failure ends the export with the pages before it written. The files are
// the same whatever the number of threads.
Result<void, std::string> export_all_page_images(const engine::Engine& engine, const std::string& folder, double scale,
                                                 std::size_t threads,
                                                 const std::function<void(const std::string&, const PageImage&)>& wrote);

// A value of a command result as compact JSON, "null" when absent.
std::string compact_or_null(const json::Value* value);

}  // namespace qw::cli
