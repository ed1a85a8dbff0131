#pragma once
// A document's own font folder ("Document Fonts" beside the document file):
// its files are loaded within fixed limits into a document font set, which
// serves that document only (see get_font_resolver).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::fonts {

inline constexpr std::size_t kDocumentFontFileCount = 200;
inline constexpr std::uint64_t kDocumentFontFileBytes = 268435456;     // 256 MB
inline constexpr std::uint64_t kDocumentFontFolderBytes = 536870912;  // 512 MB

// Answers whether a path may be read; the error's text becomes a warning.
using ReadAccessCheck = std::function<Status(const std::string& path)>;

struct DocumentFontsReport {
  std::vector<std::string> warnings;
  std::uint32_t face_count = 0;
  std::uint32_t set_id = 0;  // 0 when no face was loaded
  bool operator==(const DocumentFontsReport&) const = default;
};

// Never fails: every file left out becomes a warning (or is passed over
// when it is not a font file by name).
DocumentFontsReport load_document_fonts(FontDatabase& db, const std::string& folder, const ReadAccessCheck& check);

}  // namespace qw::fonts
