#pragma once
// The sample document: a four-page magazine issue built entirely in code
// (styles, swatches, a gradient, generated pictures, threaded article text,
// a pull quote, a footnote and a table), opened by "file.newSample".
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/spread.hpp"

namespace qw::commands {

// The sample; when building it fails (it cannot with its fixed inputs, but
// a document operation may refuse), the failure is logged and a plain new
// Letter document is returned instead.
doc::Document new_sample_document();

// The builder; the error of the first document operation that failed.
Res<doc::Document> build_sample_document();

// Draws the dusk landscape of `width` × `height` pixels (the variant shifts
// the sky and the hills), stores it as a PNG asset named `name` and returns
// the asset's id. Each picture is drawn and encoded once a process; later
// calls for it share its bytes.
Res<doc::AssetId> make_sample_image(doc::Document& doc, const std::string& name, std::uint32_t width,
                                    std::uint32_t height, float variant);

// The RGBA pixels of that picture, row by row.
std::vector<std::uint8_t> draw_sample_image(std::uint32_t width, std::uint32_t height, float variant);

// One of the sample's generated pictures: its size in pixels and the
// variant of the landscape drawn.
struct SamplePicture {
  std::uint32_t width, height;
  float variant;
  auto operator<=>(const SamplePicture&) const = default;
};
// The cover's dusk and the feature's hills.
inline constexpr SamplePicture kSamplePictures[] = {{1400, 1812, 0}, {1200, 760, 0.6f}};

// The picture drawn and encoded as the sample stores it (a PNG made fast,
// not small); nothing when encoding fails. Not shared: each call makes it.
std::optional<doc::AssetBytes> encode_sample_image(const SamplePicture& picture);

// Starts drawing and encoding the sample's pictures on threads of their
// own, unless already started, and returns at once. They are made once a
// process: every sample opened after shares their bytes.
void prepare_sample_pictures();

// A graphic frame over `rect` on the document spread whose picture fills it
// (scaled uniformly, centred), with automatic fitting about the centre.
Res<ItemId> add_sample_graphic_frame(doc::Document& doc, std::size_t spread, const Box& rect,
                                     doc::AssetId asset, std::uint32_t pixel_width, std::uint32_t pixel_height);

// A text frame over `rect` with a new story holding `text` in the
// paragraph style, on the first layer.
Res<ItemId> add_sample_text_frame(doc::Document& doc, doc::SpreadRef spread, const Box& rect,
                                  const std::string& text, const std::string& paragraph_style);

}  // namespace qw::commands
