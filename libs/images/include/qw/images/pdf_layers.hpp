#pragma once
// Optional-content groups ("layers") of placed PDF files. An item that
// shows a placed PDF page keeps the names of the layers the user turned off;
// the page is drawn from a copy of the file in which exactly those layers are
// off and every other layer on. The copy is the untouched file followed by an
// incremental update (a new catalog, a one-entry cross-reference section and
// a trailer pointing back at the file's own), so no layer logic is needed
// where pages are drawn. Copies are cached process-wide, keyed by the
// identity of the source buffer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qw/base/shared.hpp"
#include "qw/images/image.hpp"

namespace qw::images {

// The shared bytes of a placed file (the same holder the document's assets
// use), compared by identity in the caches.
using SharedBytes = Shared<std::vector<std::uint8_t>>;

struct PdfLayer {
  // The group's "Name" string read as UTF-8, invalid sequences replaced by
  // U+FFFD; empty when the group has none.
  std::string name;
  // The object number of the group's reference in /OCGs (generations play
  // no part in matching).
  std::uint32_t object_number = 0;
  // Shown under the file's default configuration.
  bool visible = true;
  bool operator==(const PdfLayer&) const = default;
};

// The object number of the catalog that a layer switch appends; the new
// trailer's /Size is one more.
inline constexpr std::uint32_t kLayerSwitchObjectNumber = 9999000;

// The layers of the file in /OCGs order; empty for a file that cannot be
// read or has no layers.
std::vector<PdfLayer> read_pdf_layers(Bytes pdf);

// The whole input followed by an update that turns the layers named in
// `hidden` off and every other layer on. None when the file cannot be read,
// has no layers, has no indirect page tree, its previous cross-reference
// cannot be found, or it is encrypted (an unencrypted update to an encrypted
// file would hide its encryption and draw blank), or its object numbers may
// already reach the one the update uses.
std::optional<std::vector<std::uint8_t>> apply_pdf_hidden_layers(Bytes pdf, const std::vector<std::string>& hidden);

// The cached switched copy of `source` for `hidden`, or `source` itself when
// no copy can be made. Never fails; safe from any thread. The cache is
// emptied wholesale when it holds more than 64 entries at a miss.
SharedBytes layer_switched_pdf(const SharedBytes& source, const std::vector<std::string>& hidden);
// Entries in the process-wide cache (for tests and diagnostics).
std::size_t layer_switched_pdf_cache_size();

// The hidden layer names of the item whose graphic the calling thread is
// drawing; empty between graphics. The item drawing sets them around the
// drawing of a graphic that hides layers and clears them after.
void set_current_hidden_pdf_layers(const std::vector<std::string>& names);
void clear_current_hidden_pdf_layers();
const std::vector<std::string>& current_hidden_pdf_layers();

// The bytes to draw a placed file from: the layer-switched copy when the
// hidden list is not empty and the bytes begin "%PDF", else the asset's own
// bytes. The first form takes the calling thread's hidden list.
SharedBytes placed_bytes_for_drawing(const SharedBytes& asset);
SharedBytes placed_bytes_for_drawing(const SharedBytes& asset, std::span<const std::string> hidden);

// Sets the calling thread's hidden list for the life of the scope.
class HiddenPdfLayersScope {
 public:
  explicit HiddenPdfLayersScope(const std::vector<std::string>& names) { set_current_hidden_pdf_layers(names); }
  ~HiddenPdfLayersScope() { clear_current_hidden_pdf_layers(); }
  HiddenPdfLayersScope(const HiddenPdfLayersScope&) = delete;
  HiddenPdfLayersScope& operator=(const HiddenPdfLayersScope&) = delete;
};

}  // namespace qw::images
