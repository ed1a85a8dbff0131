#pragma once
// The native document package (.quirewright): a zip archive holding
// "mimetype" (stored, first), "meta.json", "document.json" and one
// "assets/<id>.<ext>" entry per asset with bytes. Saving and loading are pure
// conversions between a Document and bytes, built and read in memory; the
// callers do all file access. The loader also takes the bare document JSON,
// whose "assetData" member may carry asset bytes in Base64.
//
// A package is outside input: every limit is checked against the sizes the
// archive declares before anything is inflated, and reads are capped at the
// allowance, so a lying or hostile archive costs at most what the limits
// allow. A load that fails returns only the error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"

namespace qw::package {

inline constexpr std::string_view kMimeType = "application/vnd.quirewright+zip";
inline constexpr std::string_view kGenerator = "Quirewright 0.8.0";
// The package format this code writes; newer ones are refused.
inline constexpr std::uint32_t kFormatVersion = 2;

struct PackageError {
  struct NotADocument {
    std::string message;
    bool operator==(const NotADocument&) const = default;
  };
  struct NewerFormat {
    std::uint32_t format = 0;
    bool operator==(const NewerFormat&) const = default;
  };
  struct Other {
    std::string message;
    bool operator==(const Other&) const = default;
  };
  std::variant<NotADocument, NewerFormat, Other> value;
  bool operator==(const PackageError&) const = default;
};

// "not a Quirewright document: {}", "document is from a newer Quirewright
// (format {}); please update", or an Other's own message.
std::string fmt_package_error(const PackageError& e);

// The limits of a package: what one load reads at most, and so what a save
// writes at most (a save past them is refused by name, before anything is
// written, as the load of it would be refused).
struct LoadLimits {
  std::uint64_t max_entries = 100000;
  std::uint64_t meta_bytes = 268435456;        // inflated meta.json
  // Inflated document.json: the outline a merge of 60,000 letters writes
  // (its spreads and stories read from their bytes or on threads, never as
  // one value tree of the whole text).
  std::uint64_t document_bytes = 1073741824;
  std::uint64_t asset_bytes = 1073741824;      // one inflated asset entry
  std::uint64_t total_bytes = 4294967296;      // everything one load inflates
  // The package file itself: what one load inflates at most and the
  // archive's own records beside it, so that the file of any package a save
  // writes is read whole by an open, past the file-read limit of other
  // files (placed pictures larger than it together make such a package).
  std::uint64_t file_bytes = 4294967296 + 67108864;
};

// A loaded document and what the loader could not restore: assets whose
// entry is present but damaged keep their record, without bytes, and are
// listed here so that the caller can report them as missing.
// What the loader brought back into the ranges the records declare (a
// page 1e300 pt wide, a stroke weight of -1) or named anew (a layer an
// item names and the document lacks) is said in `warnings`, one a repair.
struct LoadedPackage {
  doc::Document document;
  std::vector<doc::AssetId> damaged_assets;
  std::vector<std::string> warnings;
};

using Bytes = std::vector<std::uint8_t>;

// The package, or the refusal of a document past `limits` (those of the
// load that would open it again).
Result<Bytes, PackageError> save_document_package(const doc::Document& doc, const LoadLimits& limits = {});

Result<doc::Document, PackageError> load_document_package(std::span<const std::uint8_t> bytes);
Result<LoadedPackage, PackageError> load_document_package_report(
    std::span<const std::uint8_t> bytes, const LoadLimits& limits = {});

// The entry name of an asset's bytes: "assets/" + id + "." + the extension
// of its media type ("bin" for an unknown one).
std::string asset_entry_name(const doc::Asset& asset);
// Lenient Base64: both alphabets, every other character skipped, leftover
// bits dropped.
Bytes decode_base64_lenient(std::string_view text);

}  // namespace qw::package
