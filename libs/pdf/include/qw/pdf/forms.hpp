#pragma once
// Form fields and media of the exported pages, appended to a finished file
// as one incremental update: the widgets (one field per name, a widget on
// each page it appears on), their appearances, the embedded media with
// their renditions and screen annotations, and the AcroForm.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/pdf/export.hpp"
#include "qw/pdf/writer.hpp"

namespace qw::pdf {

// x0, y0, x1, y1 in page coordinates (points, y up from the media box's
// bottom edge).
struct PageRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const PageRect&) const = default;
};

struct FormFieldExport {
  PageRect rect;
  std::uint64_t page = 0;  // position among the exported pages
  std::string name;
  std::string value;
  std::vector<std::string> options;
  double font_size = 0;
  bool multiline = false;
  bool required = false;
  doc::FieldKind kind = doc::FieldKind::kTextField;
};

struct MediaExport {
  std::string file_name;
  std::string mime;
  doc::AssetBytes data;
  std::uint64_t page = 0;
  PageRect rect;
  std::optional<std::uint64_t> poster;
  bool play_on_page_load = false;
  bool loop = false;
  bool controls = false;
};

// The fields and the placed videos and sounds of the planned pages; an item
// on two exported pages gives a record for each.
std::vector<FormFieldExport> collect_form_fields(const doc::Document& document, const std::vector<PlannedPage>& pages);
std::vector<MediaExport> collect_media(const doc::Document& document, const std::vector<PlannedPage>& pages);

// The update; a copy of the file when both lists are empty, none when the
// file can't be read back.
std::optional<ByteVec> add_forms_and_media(const ByteVec& file, const std::vector<FormFieldExport>& fields,
                                           const std::vector<MediaExport>& media);

}  // namespace qw::pdf
