#pragma once
// The parameters the output commands share, declared once: the options of
// a PDF (exported or printed) and where an export goes.
#include <string_view>

#include "qw/engine/name_params.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands::output_params {

using T = engine::DeclaredType;

inline constexpr engine::ParamDecl kPath{.name = "path", .type = T::kString};
// A publication's metadata, as long as the document's own title; a
// language tag as long as a name.
inline constexpr engine::ParamDecl kTitle{.name = "title", .type = T::kString, .length = engine::kHeadingLength};
inline constexpr engine::ParamDecl kAuthor{.name = "author", .type = T::kString, .length = engine::kHeadingLength};
inline constexpr engine::ParamDecl kLanguage{.name = "language", .type = T::kString, .length = engine::kNameLength};
// "1-3,5", a page number or a list of them (1-based positions), read by
// parse_pages_param in its words.
inline constexpr T kPagesForms[] = {T::kString, T::kInteger, T::kArray};
inline constexpr engine::ParamDecl kPages{.name = "pages", .type = T::kAny, .element = T::kInteger, .own_check = true,
                                          .hint = "1-3,5 or 1, 3; counted from 1; default all", .forms = kPagesForms};

// The words of a PDF's standard: none, PDF/X-4 by its four names, PDF/A-2b
// by its two. A text is read by its ASCII letters and digits in either
// case, so that "PDF/X-4:2010" is "pdfx42010"; a text with none is none.
inline constexpr std::string_view kStandards[] = {"none", "x4", "pdfx4", "pdfx42008", "pdfx42010", "a2b", "pdfa2b"};

// The printer's marks chosen one by one, their weight and their offset
// from the page within a page side (an offset of 1e40 pushed the page box
// past what a PDF holds).
inline constexpr engine::ParamDecl kMarkMembers[] = {
    {.name = "crop", .type = T::kBool, .fallback = "false"},
    {.name = "bleed", .type = T::kBool, .fallback = "false"},
    {.name = "pageInfo", .type = T::kBool, .fallback = "false"},
    {.name = "weight", .type = T::kNumber, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt", .fallback = "0.25"},
    {.name = "offset", .type = T::kNumber, .minimum = 0, .maximum = engine::kMaxPageSide, .unit = "pt", .fallback = "6"},
};

// What parse_pdf_options reads. The marks are true (all of them), false
// (none) or the record of those wanted.
inline constexpr engine::ParamDecl kPdfOptionParams[] = {
    kPages,
    {.name = "spreads", .type = T::kBool, .fallback = "false"},
    {.name = "bleed", .type = T::kBool, .fallback = "false"},
    {.name = "marks", .type = T::kAny, .members = kMarkMembers, .entry = engine::Entry::kFlag},
    // Any text: parse_pdf_standard reads its letters and digits in either
    // case ("PDF/X-4" is x4) and refuses one that names no standard in its
    // words, so the words are offered as examples, not as all it takes.
    {.name = "standard", .type = T::kString, .suggested = kStandards},
    {.name = "compressImages", .type = T::kBool, .fallback = "false"},
    {.name = "tagged", .type = T::kBool, .fallback = "false"},
    {.name = "media", .type = T::kBool, .fallback = "false"},
    kTitle,
    kAuthor,
};

}  // namespace qw::commands::output_params
