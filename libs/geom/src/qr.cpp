#include "qw/geom/qr.hpp"

#include <cmath>
#include <memory>
#include <string>

#include <qrencode.h>

namespace qw::geom {
namespace {

struct QrDeleter {
  void operator()(QRcode* code) const { QRcode_free(code); }
};
using QrPtr = std::unique_ptr<QRcode, QrDeleter>;

struct QrInputDeleter {
  void operator()(QRinput* input) const { QRinput_free(input); }
};

QrPtr encode(const std::string& text, int version, QRecLevel level) {
  // The empty text fits the smallest symbol (no data, the terminator and
  // padding alone), but both of the generator's text entry points refuse a
  // length of 0: its input of no segments is encoded instead.
  if (text.empty()) {
    const std::unique_ptr<QRinput, QrInputDeleter> input(QRinput_new2(version, level));
    return QrPtr(input ? QRcode_encodeInput(input.get()) : nullptr);
  }
  // A text holding NUL cannot go through the C-string entry point; it is
  // encoded as 8-bit data instead.
  if (text.find('\0') != std::string::npos)
    return QrPtr(QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()),
                                   version, level));
  return QrPtr(QRcode_encodeString(text.c_str(), version, level, QR_MODE_8, 1));
}

}  // namespace

std::optional<QrSymbol> encode_qr_symbol(std::string_view text) {
  std::string owned(text);
  QrPtr code = encode(owned, 0, QR_ECLEVEL_M);
  if (!code) return std::nullopt;
  for (QRecLevel level : {QR_ECLEVEL_Q, QR_ECLEVEL_H}) {
    QrPtr higher = encode(owned, code->version, level);
    if (!higher || higher->version != code->version) break;
    code = std::move(higher);
  }
  QrSymbol symbol;
  symbol.version = code->version;
  symbol.size = code->width;
  std::size_t count = std::size_t(code->width) * std::size_t(code->width);
  symbol.dark.resize(count);
  for (std::size_t i = 0; i < count; ++i) symbol.dark[i] = (code->data[i] & 1) != 0;
  return symbol;
}

std::optional<PathData> build_qr_code_paths(std::string_view text, const Box& rect) {
  auto symbol = encode_qr_symbol(text);
  if (!symbol) return std::nullopt;
  double height = rect.y1 - rect.y0, width = rect.x1 - rect.x0;
  double side = std::isnan(height) ? width : std::min(height, width);
  int n = symbol->size;
  double m = side / (n + 4);
  double x = (rect.x0 + rect.x1) / 2 - side / 2 + 2 * m;
  double y = (rect.y0 + rect.y1) / 2 - side / 2 + 2 * m;
  PathData data;
  for (int r = 0; r < n; ++r) {
    int c = 0;
    while (c < n) {
      if (!symbol->is_dark(c, r)) {
        ++c;
        continue;
      }
      int i = c;
      while (c < n && symbol->is_dark(c, r)) ++c;
      int j = c;
      data.subpaths.push_back(SubPath{{AnchorRepr::corner({x + i * m, y + r * m}),
                                            AnchorRepr::corner({x + j * m, y + r * m}),
                                            AnchorRepr::corner({x + j * m, y + (r + 1) * m}),
                                            AnchorRepr::corner({x + i * m, y + (r + 1) * m})},
                                           true});
    }
  }
  return data;
}

}  // namespace qw::geom
