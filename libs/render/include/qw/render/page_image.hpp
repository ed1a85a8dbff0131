#pragma once
// The file a picture of one page is written to: its format follows the
// name's extension, and a name that promises another format is refused
// rather than given a picture under it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/images/image.hpp"

namespace qw::render {

enum class PageImageFormat : std::uint8_t { Png, Jpeg };

// .jpg and .jpeg (any case) are JPEG; .png and a name without an extension
// PNG. Any other extension is refused, saying which commands make the
// formats that are not pictures of a page (file.exportPdf for a PDF).
Result<PageImageFormat, std::string> page_image_format(std::string_view path);

// The picture in that format (JPEG at kPageJpegQuality); empty when it
// could not be encoded.
std::vector<std::uint8_t> encode_page_image(const images::Pixmap& picture, PageImageFormat format);

}  // namespace qw::render
