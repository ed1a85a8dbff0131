// Layers of placed PDF files, read with qpdf (through the PDF object module);
// the switching update is written here byte by byte so that the file's own
// objects stay untouched.
#include "qw/images/pdf_layers.hpp"

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

#include "qw/base/utf8.hpp"
#include "qw/images/pdf_objects_module.hpp"

namespace qw::images {
namespace {

std::string lossy_utf8(std::string_view bytes) { return utf8::from_u32(utf8::to_u32(bytes)); }

// The file's layers, and in `file` what switching them needs; none when
// the bytes are empty, do not parse or the module can't be opened.
std::optional<std::vector<PdfLayer>> read_layers(Bytes bytes, PdfLayerFile* file) {
  if (bytes.empty()) return std::nullopt;
  auto module = pdf_objects_module();
  if (!module) return std::nullopt;
  std::vector<PdfLayer> layers;
  const auto add = [](void* context, std::uint32_t number, std::string_view name, bool visible) {
    static_cast<std::vector<PdfLayer>*>(context)->push_back(
        PdfLayer{.name = lossy_utf8(name), .object_number = number, .visible = visible});
  };
  if (!(*module)->layers(bytes.data(), bytes.size(), file, add, &layers)) return std::nullopt;
  return layers;
}

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The offset the file's last "startxref" names, looked for in its last 64
// bytes; when the keyword lies before them, their first word is taken.
std::optional<std::uint64_t> previous_xref_offset(Bytes bytes) {
  const std::size_t from = bytes.size() > 64 ? bytes.size() - 64 : 0;
  const std::string tail =
      lossy_utf8(std::string_view(reinterpret_cast<const char*>(bytes.data()) + from, bytes.size() - from));
  std::string_view rest = tail;
  if (const std::size_t at = rest.rfind("startxref"); at != std::string_view::npos) rest.remove_prefix(at + 9);
  std::size_t i = 0;
  while (i < rest.size() && is_space(static_cast<unsigned char>(rest[i]))) ++i;
  std::size_t end = i;
  while (end < rest.size() && !is_space(static_cast<unsigned char>(rest[end]))) ++end;
  std::string_view token = rest.substr(i, end - i);
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  if (token.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string join_references(const std::vector<PdfLayer>& layers, const std::vector<std::string>* only) {
  std::string out;
  for (const PdfLayer& layer : layers) {
    if (only && std::find(only->begin(), only->end(), layer.name) == only->end()) continue;
    if (!out.empty()) out += ' ';
    out += std::to_string(layer.object_number) + " 0 R";
  }
  return out;
}

}  // namespace

std::vector<PdfLayer> read_pdf_layers(Bytes bytes) {
  PdfLayerFile file;
  return read_layers(bytes, &file).value_or(std::vector<PdfLayer>{});
}

std::optional<std::vector<std::uint8_t>> apply_pdf_hidden_layers(Bytes bytes, const std::vector<std::string>& hidden) {
  PdfLayerFile file;
  auto read = read_layers(bytes, &file);
  if (!read) return std::nullopt;
  // The update's trailer carries no /Encrypt: readers would then take the
  // file's encrypted strings and streams as plain and draw nothing.
  if (file.encrypted) return std::nullopt;
  // Object numbers that may reach the appended catalog's would be shadowed
  // by it.
  if (file.has_size && file.size > static_cast<long long>(kLayerSwitchObjectNumber)) return std::nullopt;
  const std::vector<PdfLayer> layers = std::move(*read);
  if (layers.empty() || !file.pages_indirect) return std::nullopt;
  const long long page_tree_number = file.pages_number, page_tree_generation = file.pages_generation;
  const auto prev = previous_xref_offset(bytes);
  if (!prev) return std::nullopt;

  std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
  if (out.empty() || out.back() != '\n') out.push_back('\n');
  auto append = [&](std::string_view text) { out.insert(out.end(), text.begin(), text.end()); };
  const std::size_t catalog_offset = out.size();
  const std::string number = std::to_string(kLayerSwitchObjectNumber);
  append(number + " 0 obj\n<</Type/Catalog/Pages " + std::to_string(page_tree_number) + " " +
         std::to_string(page_tree_generation) + " R/OCProperties<</OCGs[" + join_references(layers, nullptr) +
         "]/D<</BaseState/ON/OFF[" + join_references(layers, &hidden) + "]>>>>>>\nendobj\n");
  const std::size_t xref_offset = out.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n\r\n", catalog_offset);
  append("xref\n" + number + " 1\n" + entry + "trailer\n<</Size " + std::to_string(kLayerSwitchObjectNumber + 1) +
         "/Root " + number + " 0 R/Prev " + std::to_string(*prev) + ">>\nstartxref\n" +
         std::to_string(xref_offset) + "\n%%EOF\n");
  return out;
}

namespace {

struct LayerSwitchedPdfCache {
  struct Entry {
    SharedBytes source;  // keeps the key's identity alive
    SharedBytes switched;
  };
  std::mutex mutex;
  std::map<std::pair<const void*, std::vector<std::string>>, Entry> entries;
};

LayerSwitchedPdfCache& switched_cache() {
  static LayerSwitchedPdfCache cache;
  return cache;
}

thread_local std::vector<std::string> t_hidden_layers;

}  // namespace

SharedBytes layer_switched_pdf(const SharedBytes& source, const std::vector<std::string>& hidden) {
  LayerSwitchedPdfCache& cache = switched_cache();
  std::lock_guard lock(cache.mutex);
  auto key = std::make_pair(static_cast<const void*>(source.ptr().get()), hidden);
  if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second.switched;
  if (cache.entries.size() > 64) cache.entries.clear();
  // Computed under the lock, so that one (buffer, names) pair is switched
  // once however many workers ask for it at the same time.
  auto copy = apply_pdf_hidden_layers(*source, hidden);
  SharedBytes result = copy ? SharedBytes(std::move(*copy)) : source;
  cache.entries.emplace(std::move(key), LayerSwitchedPdfCache::Entry{source, result});
  return result;
}

std::size_t layer_switched_pdf_cache_size() {
  LayerSwitchedPdfCache& cache = switched_cache();
  std::lock_guard lock(cache.mutex);
  return cache.entries.size();
}

void set_current_hidden_pdf_layers(const std::vector<std::string>& names) { t_hidden_layers = names; }
void clear_current_hidden_pdf_layers() { t_hidden_layers.clear(); }
const std::vector<std::string>& current_hidden_pdf_layers() { return t_hidden_layers; }

SharedBytes placed_bytes_for_drawing(const SharedBytes& asset) { return placed_bytes_for_drawing(asset, t_hidden_layers); }

SharedBytes placed_bytes_for_drawing(const SharedBytes& asset, std::span<const std::string> hidden) {
  const std::vector<std::uint8_t>& bytes = *asset;
  const bool pdf = bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "%PDF");
  if (hidden.empty() || !pdf) return asset;
  return layer_switched_pdf(asset, std::vector<std::string>(hidden.begin(), hidden.end()));
}

}  // namespace qw::images
