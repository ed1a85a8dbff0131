#pragma once
// The IDML export: one document as the bytes of an IDML package. The
// package is built in memory part by part and written as a zip archive
// with the stored "mimetype" entry first; a refused archive entry is an
// error, never a shorter package.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {
struct CompositionCache;
}

namespace qw::idml {

using Bytes = std::vector<std::uint8_t>;

// One entry of the package after "mimetype": its name and its bytes.
struct PackagePart {
  std::string name;
  std::string content;
};

// The archive the package is written into.
class PackageArchive {
 public:
  virtual ~PackageArchive() = default;
  virtual Status add_entry(std::string_view name, std::string_view bytes, bool stored) = 0;
  virtual Res<Bytes> finish() = 0;
};

// A zip archive in memory: entries dated 1980-01-01 00:00, without extra
// fields, file modes or data descriptors; stored or deflated.
std::unique_ptr<PackageArchive> make_zip_archive();

inline constexpr std::string_view kIdmlMediaType = "application/vnd.adobe.indesign-idml-package";

// The parts of the package in entry order (every entry but "mimetype").
// Fails only when the document's ids run out. The stories' compositions
// (which give the rows their heights) come from `compositions`, shared
// with the other readers of the document; without it each is composed
// afresh.
Res<std::vector<PackagePart>> assemble_package_parts(const doc::Document& document, bool embed_images,
                                                     compose::CompositionCache* compositions = nullptr);

// "mimetype" stored, then every part deflated.
Res<Bytes> write_package(const std::vector<PackagePart>& parts, PackageArchive& archive);

// The complete package. Nothing in the document changes.
Res<Bytes> export_idml(const doc::Document& document, bool embed_images,
                       compose::CompositionCache* compositions = nullptr);
Res<Bytes> export_idml(const doc::Document& document, bool embed_images, PackageArchive& archive,
                       compose::CompositionCache* compositions = nullptr);

// What the package cannot hold of the document, one warning each: the
// endnote references are left out of the story text (their notes' text
// stays in the endnote story, unlinked), and so are the editorial notes,
// the form fields (their frames stay, as plain frames) and the hyperlinks.
std::vector<std::string> export_warnings(const doc::Document& document);

}  // namespace qw::idml
