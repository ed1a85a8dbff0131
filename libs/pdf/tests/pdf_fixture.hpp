#pragma once
// Small documents for the PDF export tests, and the checking tools
// (qpdf, pdffonts, pdftotext, pdfinfo) run on written files.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/pdf/export.hpp"

namespace qw::pdf::testing {

struct TestDoc {
  doc::Document d;
  std::uint64_t next = 5000;

  explicit TestDoc(std::uint64_t pages = 1, bool facing = false) {
    doc::NewDocumentOptions o;
    o.pages = pages;
    o.facing_pages = facing;
    d = doc::new_document(o);
  }

  LayerId layer() const { return d.layers.front().id; }

  doc::Item& add_item(std::size_t spread, doc::Item item) {
    auto& items = d.spreads.at(spread).mut().items;
    items.push_back(doc::ItemRef(std::move(item)));
    return items.back().mut();
  }

  doc::Item& rect(std::size_t spread, Box b, std::string fill) {
    doc::Item it = doc::new_item(ItemId(++next), layer(), doc::Shape::kRectangle,
                                 geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
    it.fill.swatch = std::move(fill);
    return add_item(spread, std::move(it));
  }

  // A text frame holding a new story with `text`; the story's id.
  std::uint64_t text_frame(std::size_t spread, Box b, std::string_view text) {
    doc::Item it = doc::new_item(ItemId(++next), layer(), doc::Shape::kRectangle,
                                 geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
    const std::uint64_t frame = next;
    const std::uint64_t story = ++next;
    doc::TextFrame tf;
    tf.story = StoryId(story);
    tf.options = doc::default_text_frame_options();
    it.content.value = tf;
    add_item(spread, std::move(it));
    doc::Story s = doc::new_story_with_text(story, text, {});
    s.frames = {frame};
    d.stories[StoryId(story)] = doc::StoryRef(std::move(s));
    return story;
  }

  // A graphic frame showing a new asset with `bytes`.
  doc::Item& graphic(std::size_t spread, Box b, std::string name, std::string mime, std::vector<std::uint8_t> bytes,
                     double w, double h) {
    doc::Asset a;
    a.id = ++next;
    a.name = std::move(name);
    a.mime = std::move(mime);
    a.data = doc::AssetBytes(std::move(bytes));
    d.assets[a.id] = doc::AssetRef(a);
    doc::Item it = doc::new_item(ItemId(++next), layer(), doc::Shape::kRectangle,
                                 geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
    doc::Graphic g;
    g.asset = a.id;
    g.size = {w, h};
    g.xf = Transform{b.width() / w, 0, 0, b.height() / h, b.x0, b.y0};
    it.content.value = g;
    return add_item(spread, std::move(it));
  }

  void swatch(std::string name, doc::SwatchValue value) {
    doc::Swatch s;
    s.name = std::move(name);
    s.value = std::move(value);
    d.swatches.push_back(std::move(s));
  }
};

inline std::string run_tool(const std::string& command) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
  if (!pipe) return out;
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe.get())) > 0) out.append(buf.data(), n);
  return out;
}

// Writes the bytes to a file of the test's own under the temporary folder.
inline std::string write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qw_pdf_tests";
  std::filesystem::create_directories(dir);
  const std::filesystem::path p = dir / name;
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

inline std::string text_of(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace qw::pdf::testing
