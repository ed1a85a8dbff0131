#pragma once
// Making a document from nothing: the page-size presets and new_document.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/doc/document.hpp"

namespace qw::doc {

struct NewDocumentOptions {
  std::string title = "Untitled-1";
  double page_width = 612;
  double page_height = 792;
  std::uint64_t pages = 1;
  std::uint32_t columns = 1;
  double gutter = 12;
  Margins margins{36, 36, 36, 36};
  PageInsets bleed;
  PageInsets slug;
  std::uint32_t start_number = 1;
  bool facing_pages = true;
  bool primary_text_frame = false;
  Intent intent = Intent::kPrint;
  Unit units = Unit::kPicas;
  bool operator==(const NewDocumentOptions&) const = default;
};

struct DocumentPreset {
  std::string_view name;
  double width;   // points
  double height;  // points
  Unit unit;
  Intent intent;
};

extern const std::array<DocumentPreset, 17> page_presets;

// The options of the first preset whose name equals `name` with ASCII
// letters folded to lower case; nothing when no preset has that name.
std::optional<NewDocumentOptions> new_document_options_from_preset(std::string_view name);

// A complete document: settings, styles, swatches, one section, the first
// layer, the parent spread "A-Parent", the pages repaginated into spreads
// and, when asked for, a threaded text frame on every page. Options out of
// range are clamped; nothing fails.
Document new_document(const NewDocumentOptions& options);

}  // namespace qw::doc
