// PDF/A-2b validation of a written file, on its parsed objects (read by
// qpdf in the PDF object module): the XMP identification, the output
// intent, embedded fonts, no encryption, a file identifier, no
// interpolation, and no transparency group blending in a device space the
// output intent doesn't describe.
#include "pdfa.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "qw/images/pdf_objects_module.hpp"

namespace qw::pdf {

std::vector<std::string> pdfa2b_findings(std::string_view file) {
  std::vector<std::string> out;
  auto module = images::pdf_objects_module();
  if (!module) {
    out.push_back(fmt::format("the file couldn't be checked: {}", module.error().message));
    return out;
  }
  (*module)->pdfa2b_findings(reinterpret_cast<const std::uint8_t*>(file.data()), file.size(), images::append_text,
                             &out);
  return out;
}

}  // namespace qw::pdf
