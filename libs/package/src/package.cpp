#include "qw/package/package.hpp"
#include "qw/package/crc32.hpp"
#include "qw/package/zip_writer.hpp"

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "qw/base/background_release.hpp"
#include "qw/base/jobs.hpp"
#include "qw/base/json.hpp"
#include "qw/base/memory_budget.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/document_json_split.hpp"
#include "qw/doc/document_migrate.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/validate.hpp"

namespace qw::package {

namespace {

using doc::AssetBytes;
using doc::AssetId;
using doc::Document;

constexpr std::string_view kAssetPrefix = "assets/";

std::unexpected<PackageError> not_a_document(std::string message) {
  return std::unexpected(PackageError{PackageError::NotADocument{std::move(message)}});
}
std::unexpected<PackageError> other(std::string message) {
  return std::unexpected(PackageError{PackageError::Other{std::move(message)}});
}

struct MediaType {
  std::string_view mime;
  std::string_view extension;
  bool stored;  // already compressed: not deflated again
};
constexpr std::array<MediaType, 7> kMediaTypes{{
    {"image/jpeg", "jpg", true},
    {"image/webp", "webp", true},
    {"image/png", "png", true},
    {"image/gif", "gif", true},
    {"image/tiff", "tif", false},
    {"image/svg+xml", "svg", false},
    {"application/pdf", "pdf", false},
}};

const MediaType* media_type(std::string_view mime) {
  for (const auto& m : kMediaTypes)
    if (m.mime == mime) return &m;
  return nullptr;
}

// ---- reading ----

class ZipReader {
 public:
  explicit ZipReader(std::span<const std::uint8_t> bytes) {
    zip_error_init(&error_);
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error_);
    if (!src) return;
    za_ = zip_open_from_source(src, ZIP_RDONLY, &error_);
    if (!za_) zip_source_free(src);
  }
  ~ZipReader() {
    if (za_) zip_discard(za_);
    zip_error_fini(&error_);
  }
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  zip_t* archive() const { return za_; }

  // The archive reader's message for a refused archive.
  std::string open_message() {
    int code = zip_error_code_zip(&error_);
    std::string reason = zip_error_strerror(&error_);
    switch (code) {
      case ZIP_ER_COMPNOTSUPP:
      case ZIP_ER_ENCRNOTSUPP:
      case ZIP_ER_MULTIDISK:
        return "unsupported Zip archive: " + reason;
      case ZIP_ER_NOPASSWD:
      case ZIP_ER_WRONGPASSWD:
        return "provided password is incorrect";
      case ZIP_ER_READ:
      case ZIP_ER_SEEK:
      case ZIP_ER_MEMORY:
        return "i/o error";
      default:
        return "invalid Zip archive: " + reason;
    }
  }

 private:
  zip_error_t error_;
  zip_t* za_ = nullptr;
};

// The entry count the end of the archive declares, found before the archive
// reader builds its table of entries, so that a forged count is refused
// before anything is allocated for it. Nothing when no end record is found
// (the archive reader then gives its own message).
std::optional<std::uint64_t> declared_entry_count(std::span<const std::uint8_t> b) {
  auto u16 = [&](std::size_t at) { return static_cast<std::uint64_t>(b[at] | (b[at + 1] << 8)); };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  auto u64 = [&](std::size_t at) { return u32(at) | (u32(at + 4) << 32); };
  constexpr std::size_t kEndRecord = 22;
  if (b.size() < kEndRecord) return std::nullopt;
  // The end record is followed by a comment of at most 65535 bytes.
  std::size_t lowest = b.size() > kEndRecord + 65535 ? b.size() - kEndRecord - 65535 : 0;
  for (std::size_t at = b.size() - kEndRecord + 1; at-- > lowest;) {
    if (u32(at) != 0x06054b50) continue;
    std::uint64_t count = u16(at + 10);
    // Zip64: the locator right before the end record leads to the 64-bit count.
    if (count == 0xffff && at >= 20 && u32(at - 20) == 0x07064b50) {
      std::uint64_t z64 = u64(at - 20 + 8);
      if (b.size() >= 56 && z64 <= b.size() - 56 && u32(z64) == 0x06064b50) count = u64(z64 + 32);
    }
    return count;
  }
  return std::nullopt;
}

enum class EntryState : std::uint8_t { kRead, kAbsent, kDamaged };

// Bytes inflated into memory that was never cleared first: a long
// document's text is tens of megabytes, and clearing them on one thread
// before the threads inflate into them took longer than the inflating.
struct Inflated {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t size = 0;
};

struct Entry {
  EntryState state = EntryState::kAbsent;
  Bytes bytes;
  // How a damaged entry is damaged, as the reader found it.
  std::string damage;
  // The bytes of an entry read in pieces, in place of `bytes`.
  Inflated pieces;
};

std::span<const std::uint8_t> entry_bytes(const Entry& e) {
  if (e.pieces.data) return {e.pieces.data.get(), e.pieces.size};
  return e.bytes;
}

// An entry's bytes as the one byte vector the records keep.
Bytes take_entry_bytes(Entry& e) {
  if (!e.pieces.data) return std::move(e.bytes);
  Bytes out(e.pieces.data.get(), e.pieces.data.get() + e.pieces.size);
  e.pieces = Inflated();
  return out;
}

// A damaged entry, described from the archive reader's error code.
Entry damaged_entry(int zip_code, std::string_view reader_text) {
  std::string how;
  switch (zip_code) {
    case ZIP_ER_CRC: how = "its checksum does not match its contents (the file was changed or cut short)"; break;
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA: how = "its compressed data can't be read (the file was changed or cut short)"; break;
    case ZIP_ER_COMPNOTSUPP: how = "it is compressed with a method this program doesn't read"; break;
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD: how = "it is encrypted"; break;
    default: how = reader_text.empty() ? std::string("it can't be read") : std::string(reader_text); break;
  }
  return Entry{EntryState::kDamaged, {}, std::move(how)};
}

// The budget of one load: what may still be inflated.
struct Budget {
  std::uint64_t remaining = 0;
  std::uint64_t total = 0;
};

std::unexpected<PackageError> over_limit(std::string_view name, std::uint64_t limit,
                                         std::uint64_t total) {
  return other(fmt::format("{} is larger than the {}-byte limit (or the archive is larger than {} bytes)",
                           name, limit, total));
}

// The threads an indexed entry is inflated on. Inflating a long
// document's text takes less time than the page faults of the memory it
// goes into, and threads faulting in one process's memory at once wait on
// each other: past four, more threads took more processor time and no
// less wall time.
constexpr std::size_t kInflateThreads = 4;

struct FreeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Inflates one piece of an indexed entry into `out`, which it must fill
// exactly, using every byte of the piece: the last piece ends the stream,
// every other ends on the empty stored block of a sync flush. A whole
// buffer inflater takes a stream that ends, so a piece not the last is
// given an empty final block after its own bytes; one that ended the
// stream early leaves those bytes unread and is refused.
bool inflate_piece(std::span<const std::uint8_t> piece, bool last, std::span<std::uint8_t> out) {
  thread_local std::unique_ptr<libdeflate_decompressor, FreeDecompressor> inflater(libdeflate_alloc_decompressor());
  if (!inflater) return false;
  std::span<const std::uint8_t> in = piece;
  thread_local std::vector<std::uint8_t> ended;
  if (!last) {
    // The empty final block, with fixed codes: its header, then the
    // seven-bit end-of-block code.
    ended.assign(piece.begin(), piece.end());
    ended.insert(ended.end(), {0x03, 0x00});
    in = ended;
  }
  std::size_t used = 0;
  const libdeflate_result r =
      libdeflate_deflate_decompress_ex(inflater.get(), in.data(), in.size(), out.data(), out.size(), &used, nullptr);
  return r == LIBDEFLATE_SUCCESS && used == in.size();
}

// An indexed entry's pieces inflated side by side, when its piece index is
// whole and agrees with the entry: none otherwise (and on any failure of
// the pieces), when the entry is read in one stream instead, which finds
// every fault a damaged entry has. The index is outside input: the size is
// checked against the allowance before anything is made for it, and the
// pieces must cover the compressed data exactly, inflate to exactly their
// size each (the last one ending the stream) and sum to the entry's CRC.
std::optional<Inflated> read_indexed_entry(zip_t* za, zip_uint64_t idx, const zip_stat_t& st, std::uint64_t allowance) {
  zip_uint16_t length = 0;
  const zip_uint8_t* field = zip_file_extra_field_get_by_id(za, idx, kPieceIndexField, 0, &length, ZIP_FL_CENTRAL);
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
  if (!field || length < 12 || length % 4 != 0 || (st.valid & kNeeded) != kNeeded || st.comp_method != ZIP_CM_DEFLATE ||
      st.size > allowance)
    return std::nullopt;
  auto u32 = [&](std::size_t at) {
    return std::uint64_t{field[at]} | std::uint64_t{field[at + 1]} << 8 | std::uint64_t{field[at + 2]} << 16 |
           std::uint64_t{field[at + 3]} << 24;
  };
  const std::uint64_t piece = u32(0);
  const std::size_t count = (length - 4) / 4;
  if (piece < 4096 || piece > (std::uint64_t{1} << 26) || (st.size + piece - 1) / piece != count) return std::nullopt;
  std::vector<std::uint64_t> starts(count + 1, 0);  // in the compressed data
  for (std::size_t i = 0; i < count; ++i) starts[i + 1] = starts[i] + u32(4 + 4 * i);
  // Deflate grows no text by more than a few bytes a block: a larger
  // compressed size is a damaged index, refused before it is allocated.
  if (starts[count] != st.comp_size || st.comp_size > st.size + st.size / 64 + 64 * count + 1024) return std::nullopt;

  zip_file_t* f = zip_fopen_index(za, idx, ZIP_FL_COMPRESSED);
  if (!f) return std::nullopt;
  Bytes packed(static_cast<std::size_t>(st.comp_size));
  const zip_int64_t got = zip_fread(f, packed.data(), packed.size());
  zip_fclose(f);
  if (got < 0 || static_cast<std::uint64_t>(got) != st.comp_size) return std::nullopt;

  // Each piece's pages are first touched by the thread inflating it.
  Inflated inflated{std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(st.size)),
                    static_cast<std::size_t>(st.size)};
  std::uint8_t* const out = inflated.data.get();
  std::vector<std::uint32_t> crcs(count, 0);
  std::vector<char> ok(count, 0);
  run_on_threads(count, [&](std::size_t i) {
    const std::uint64_t from = i * piece, size = std::min<std::uint64_t>(piece, st.size - from);
    const bool last = i + 1 == count;
    if (!inflate_piece({packed.data() + starts[i], static_cast<std::size_t>(starts[i + 1] - starts[i])}, last,
                       {out + from, static_cast<std::size_t>(size)}))
      return;
    crcs[i] = crc32_of(0, {out + from, static_cast<std::size_t>(size)});
    ok[i] = 1;
  }, kInflateThreads);
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (!ok[i]) return std::nullopt;
    const std::uint64_t size = std::min<std::uint64_t>(piece, st.size - i * piece);
    crc = i == 0 ? crcs[0] : static_cast<std::uint32_t>(crc32_combine(crc, crcs[i], static_cast<z_off_t>(size)));
  }
  if (crc != st.crc) return std::nullopt;
  return inflated;
}

// Reads one entry by index: the declared size is checked against the
// allowance before anything is inflated, and no more than allowance + 1
// bytes are ever inflated.
Result<Entry, PackageError> read_entry_at(zip_t* za, zip_uint64_t idx, std::string_view name,
                                          std::uint64_t limit, Budget& budget) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, idx, 0, &st) != 0) return Entry{EntryState::kAbsent, {}, {}};
  std::uint64_t allowance = std::min(limit, budget.remaining);
  if ((st.valid & ZIP_STAT_SIZE) && st.size > allowance) return over_limit(name, limit, budget.total);
  if (std::optional<Inflated> pieces = read_indexed_entry(za, idx, st, allowance)) {
    budget.remaining -= pieces->size;
    return Entry{EntryState::kRead, {}, {}, std::move(*pieces)};
  }
  zip_file_t* f = zip_fopen_index(za, idx, 0);
  if (!f) return damaged_entry(zip_error_code_zip(zip_get_error(za)), zip_strerror(za));
  Bytes out;
  if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(st.size, allowance)));
  std::array<std::uint8_t, 65536> chunk;
  std::optional<Entry> damage;
  while (out.size() <= allowance) {
    std::uint64_t want = std::min<std::uint64_t>(chunk.size(), allowance + 1 - out.size());
    zip_int64_t n = zip_fread(f, chunk.data(), want);
    if (n < 0) {
      damage = damaged_entry(zip_error_code_zip(zip_file_get_error(f)), zip_file_strerror(f));
      break;
    }
    if (n == 0) break;
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
  }
  if (int code = zip_fclose(f); code != 0 && out.size() <= allowance && !damage) damage = damaged_entry(code, {});
  if (out.size() > allowance) return over_limit(name, limit, budget.total);
  if (damage) return std::move(*damage);
  // An entry that inflates to another size than it declares is damaged.
  if ((st.valid & ZIP_STAT_SIZE) && out.size() != st.size)
    return Entry{EntryState::kDamaged, {},
                 fmt::format("it holds {} bytes where the archive declares {} (the file was changed or cut short)",
                             out.size(), st.size)};
  budget.remaining -= out.size();
  return Entry{EntryState::kRead, std::move(out), {}};
}

// read_package_entry: an entry by its exact name; absent when the archive
// cannot find it.
Result<Entry, PackageError> read_package_entry(zip_t* za, const char* name, std::uint64_t limit,
                                               Budget& budget) {
  zip_int64_t idx = zip_name_locate(za, name, ZIP_FL_ENC_RAW);
  if (idx < 0) return Entry{EntryState::kAbsent, {}, {}};
  return read_entry_at(za, static_cast<zip_uint64_t>(idx), name, limit, budget);
}

std::string_view as_text(std::span<const std::uint8_t> b) {
  return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The package format number of meta.json: 1 unless it holds a non-negative
// integer "version".
std::uint32_t format_of(const Entry& meta) {
  if (meta.state != EntryState::kRead) return 1;
  auto v = json::parse(as_text(entry_bytes(meta)));
  if (!v || !v->is_object()) return 1;
  const json::Value* version = v->find("version");
  if (!version || !version->is_u64()) return 1;
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(*version->as_u64(), std::numeric_limits<std::uint32_t>::max()));
}

// An asset id as entry names and "assetData" keys give it: digits, with
// one optional leading "+".
std::optional<AssetId> parse_asset_id(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (c < '0' || c > '9') return std::nullopt;
  AssetId id = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), id);
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return id;
}

// The id of an "assets/" entry, up to the first full stop.
std::optional<AssetId> asset_id_of_entry(std::string_view name) {
  if (!name.starts_with(kAssetPrefix)) return std::nullopt;
  name.remove_prefix(kAssetPrefix.size());
  return parse_asset_id(name.substr(0, name.find('.')));
}

// Gives equal byte contents one shared buffer. The hash only sorts the
// buffers into lists; equal bytes decide, so a word-at-a-time hash serves
// (a byte-at-a-time one was a third of opening a package with images).
class BufferPool {
 public:
  AssetBytes share(Bytes bytes) {
    auto& list = by_hash_[std::hash<std::string_view>{}(as_text(bytes))];
    for (const auto& b : list)
      if (*b == bytes) return b;
    list.emplace_back(std::move(bytes));
    return list.back();
  }

 private:
  std::unordered_map<std::size_t, std::vector<AssetBytes>> by_hash_;
};

// The records are read within a budget in proportion to the text they are
// read from: a small text cannot make a large document. A refusal of that
// budget is the message alone, the other failures are not documents.
std::unexpected<PackageError> unread_document(doc::DocumentTextError e) {
  if (e.kind == doc::DocumentTextError::Kind::kBudget) return other(std::move(e.message));
  return not_a_document(std::move(e.message));
}
constexpr std::string_view kDocumentEntry = "document.json";
constexpr std::size_t kTextReleasedInBackground = std::size_t{1} << 20;

Result<Document, PackageError> read_document_tree(json::Value tree, std::uint64_t text_bytes) {
  auto d = doc::read_document_value(std::move(tree), kDocumentEntry, text_bytes);
  if (!d) return unread_document(std::move(d.error()));
  return std::move(*d);
}

Status validated(const Document& d) {
  auto v = doc::validate_document(d);
  if (!v) return error(v.error().text());
  return {};
}

Result<LoadedPackage, PackageError> load_package(std::span<const std::uint8_t> bytes,
                                                 const LoadLimits& limits) {
  if (bytes.size() > limits.file_bytes)
    return other(fmt::format("the package is {} bytes, more than the {}-byte limit of a package file", bytes.size(),
                             limits.file_bytes));
  if (auto declared = declared_entry_count(bytes); declared && *declared > limits.max_entries)
    return not_a_document(fmt::format("{} entries (at most {})", *declared, limits.max_entries));
  ZipReader zip(bytes);
  zip_t* za = zip.archive();
  if (!za) return not_a_document(zip.open_message());

  zip_int64_t count = zip_get_num_entries(za, 0);
  if (count < 0) return not_a_document("invalid Zip archive: no central directory");
  if (static_cast<std::uint64_t>(count) > limits.max_entries)
    return not_a_document(fmt::format("{} entries (at most {})", count, limits.max_entries));

  // Names must be unique: a second entry of one name could otherwise stand
  // unseen behind the first.
  std::vector<std::string_view> names(static_cast<std::size_t>(count));
  {
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
      const char* n = zip_get_name(za, i, ZIP_FL_ENC_RAW);
      if (!n) return not_a_document(fmt::format("invalid Zip archive: {}", zip_strerror(za)));
      names[i] = n;
      if (!seen.insert(names[i]).second)
        return not_a_document(fmt::format("invalid Zip archive: duplicate entry name {}", names[i]));
    }
  }

  Budget budget{limits.total_bytes, limits.total_bytes};
  auto meta = read_package_entry(za, "meta.json", limits.meta_bytes, budget);
  if (!meta) return std::unexpected(std::move(meta.error()));
  std::uint32_t format = format_of(*meta);
  if (format > kFormatVersion) return std::unexpected(PackageError{PackageError::NewerFormat{format}});

  auto text = read_package_entry(za, "document.json", limits.document_bytes, budget);
  if (!text) return std::unexpected(std::move(text.error()));
  if (text->state == EntryState::kDamaged) return not_a_document("document.json is damaged: " + text->damage);
  if (text->state != EntryState::kRead) return not_a_document("missing document.json");
  auto document = doc::read_document_text(as_text(entry_bytes(*text)), kDocumentEntry);
  // A book's text is tens of megabytes, whose pages the system takes back
  // for milliseconds.
  if (entry_bytes(*text).size() >= kTextReleasedInBackground)
    release_in_background(std::exchange(*text, Entry()));
  else
    *text = Entry();
  if (!document) return unread_document(std::move(document.error()));
  Document& d = *document;

  std::vector<AssetId> damaged;
  BufferPool pool;
  for (zip_uint64_t i = 0; i < names.size(); ++i) {
    auto id = asset_id_of_entry(names[i]);
    if (!id) continue;
    auto it = d.assets.find(*id);
    if (it == d.assets.end()) continue;
    auto entry = read_entry_at(za, i, names[i], limits.asset_bytes, budget);
    if (!entry) return std::unexpected(std::move(entry.error()));
    if (entry->state == EntryState::kDamaged) {
      // The record stays, without bytes; the caller reports it missing.
      if (std::find(damaged.begin(), damaged.end(), *id) == damaged.end()) damaged.push_back(*id);
      continue;
    }
    if (entry->state != EntryState::kRead) continue;
    it->second.mut().data = pool.share(take_entry_bytes(*entry));
    std::erase(damaged, *id);
  }

  doc::migrate_format_1(d, format);
  // Equal assets become one, every reference following the one kept; a
  // damaged one merged into another is reported by the one kept.
  doc::dedupe_assets(d);
  std::erase_if(damaged, [&](AssetId id) { return !d.assets.contains(id); });
  std::vector<std::string> warnings = doc::hold_stored_fields(d);
  if (auto v = validated(d); !v) return not_a_document(v.error().message);
  return LoadedPackage{std::move(d), std::move(damaged), std::move(warnings)};
}

Result<LoadedPackage, PackageError> load_bare_json(std::span<const std::uint8_t> bytes, const LoadLimits& limits) {
  // The bare text is read as one value tree: no larger than the text a
  // package holds.
  if (bytes.size() > limits.document_bytes)
    return other(fmt::format("the document is {} bytes, more than the {}-byte limit of a document's text",
                             bytes.size(), limits.document_bytes));
  auto tree = json::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!tree) return not_a_document(tree.error().message);
  // The record reader skips "assetData"; it is read here, after the record.
  std::optional<json::Value> asset_data;
  if (auto* root = tree->as_object()) asset_data = root->take("assetData");
  auto document = read_document_tree(std::move(*tree), bytes.size());
  if (!document) return std::unexpected(std::move(document.error()));
  Document& d = *document;

  if (asset_data && asset_data->is_object()) {
    for (const json::Member& m : *asset_data->as_object()) {
      auto id = parse_asset_id(m.key);
      if (!id) continue;
      auto it = d.assets.find(*id);
      if (it == d.assets.end()) continue;
      const std::string* s = m.value.as_string();
      if (!s) continue;
      it->second.mut().data = AssetBytes(decode_base64_lenient(*s));
    }
  }
  doc::migrate_format_1(d, 1);
  doc::dedupe_assets(d);
  std::vector<std::string> warnings = doc::hold_stored_fields(d);
  if (auto v = validated(d); !v) return not_a_document(v.error().message);
  return LoadedPackage{std::move(d), {}, std::move(warnings)};
}

}  // namespace

std::string fmt_package_error(const PackageError& e) {
  return std::visit(
      [](const auto& x) -> std::string {
        using X = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<X, PackageError::NotADocument>)
          return "not a Quirewright document: " + x.message;
        else if constexpr (std::is_same_v<X, PackageError::NewerFormat>)
          return fmt::format("document is from a newer Quirewright (format {}); please update", x.format);
        else
          return x.message;
      },
      e.value);
}

std::string asset_entry_name(const doc::Asset& asset) {
  const MediaType* m = media_type(asset.mime);
  return fmt::format("{}{}.{}", kAssetPrefix, asset.id, m ? m->extension : std::string_view("bin"));
}

Bytes decode_base64_lenient(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 4 * 3 + 3);
  std::uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+' || c == '-') v = 62;
    else if (c == '/' || c == '_') v = 63;
    else continue;
    acc = (acc << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

namespace {

// The text of document.json is handed to the archive in runs of this size,
// each deflated as it comes: a long document's text is never held whole.
constexpr std::size_t kTextRunBytes = std::size_t{1} << 20;

// A save refused before anything is written: what a load of it would refuse.
std::unexpected<PackageError> too_large_to_open(std::string what) {
  return other(fmt::format("the document can't be saved: {}, so it could not be opened again", what));
}

}  // namespace

Result<Bytes, PackageError> save_document_package(const doc::Document& doc, const LoadLimits& limits) {
  // A snapshot: the large members are shared, the caller's record untouched.
  Document copy = doc;
  doc::prune_unused_assets(copy);

  const std::string meta = fmt::format(R"({{"format":"quirewright","generator":"{}","version":{}}})",
                                       kGenerator, kFormatVersion);
  // The limits a load keeps, checked before the text is written where the
  // sizes are known already.
  std::uint64_t entries = 3, asset_bytes = 0;
  for (const auto& [id, asset] : copy.assets) {
    const std::uint64_t size = asset->data->size();
    if (size == 0) continue;
    ++entries;
    asset_bytes += size;
    if (size > limits.asset_bytes)
      return too_large_to_open(fmt::format("{} would be {} bytes, more than the {}-byte limit of an asset",
                                           asset_entry_name(*asset), size, limits.asset_bytes));
  }
  if (entries > limits.max_entries)
    return too_large_to_open(fmt::format("it would hold {} entries (at most {})", entries, limits.max_entries));

  // document.json is written with its members and the elements of its lists
  // and maps a line each, each compact within, and deflated as it is
  // written. Past its limit nothing more is kept; the writing goes on only
  // to count its size.
  IndexedEntry text;
  std::uint64_t text_bytes = 0;
  {
    json::Writer w(json::Style::outline);
    w.stream_to(
        [&](std::string_view run) {
          text_bytes += run.size();
          if (text_bytes <= limits.document_bytes)
            text.append(run);
          else if (text.size() > 0)
            text = IndexedEntry();
        },
        kTextRunBytes);
    json::write(w, copy);
    if (auto written = std::move(w).finish(); !written) return other(written.error().message);
  }
  if (text_bytes > limits.document_bytes)
    return too_large_to_open(fmt::format("document.json would be {} bytes, more than its {}-byte limit", text_bytes,
                                         limits.document_bytes));
  if (const std::uint64_t total = meta.size() + text_bytes + asset_bytes; total > limits.total_bytes)
    return too_large_to_open(fmt::format("its entries would be {} bytes together, more than the {}-byte limit",
                                         total, limits.total_bytes));

  ZipWriter zip;
  if (auto s = zip.open_status(); !s) return other(s.error().message);
  auto add = [&](const std::string& name, const void* data, std::size_t size, bool stored) {
    return zip.add(name, {static_cast<const std::uint8_t*>(data), size}, stored);
  };
  if (auto s = add("mimetype", kMimeType.data(), kMimeType.size(), true); !s) return other(s.error().message);
  if (auto s = add("meta.json", meta.data(), meta.size(), false); !s) return other(s.error().message);
  // The document is read in pieces side by side when opened again.
  if (auto s = zip.add_indexed("document.json", std::move(text)); !s) return other(s.error().message);
  for (const auto& [id, asset] : copy.assets) {
    const auto& data = *asset->data;
    if (data.empty()) continue;
    const MediaType* m = media_type(asset->mime);
    if (auto s = add(asset_entry_name(*asset), data.data(), data.size(), m && m->stored); !s)
      return other(s.error().message);
  }
  auto bytes = zip.finish();
  if (!bytes) return other(bytes.error().message);
  if (bytes->size() > limits.file_bytes)
    return too_large_to_open(fmt::format("the package would be {} bytes, more than the {}-byte limit of a package file",
                                         bytes->size(), limits.file_bytes));
  return std::move(*bytes);
}

Result<LoadedPackage, PackageError> load_document_package_report(std::span<const std::uint8_t> bytes,
                                                                 const LoadLimits& limits) {
  if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == 'K') return load_package(bytes, limits);
  return load_bare_json(bytes, limits);
}

Result<doc::Document, PackageError> load_document_package(std::span<const std::uint8_t> bytes) {
  auto loaded = load_document_package_report(bytes);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  return std::move(loaded->document);
}

}  // namespace qw::package
