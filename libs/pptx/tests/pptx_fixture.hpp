#pragma once
// Small documents for the PPTX tests and the tools that check the package
// (unzip, python3 with zipfile and ElementTree, LibreOffice, pdftotext).
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"
#include "writer.hpp"

namespace qw::pptx::testing {

struct TestDoc {
  doc::Document d;
  std::uint64_t next = 5000;

  explicit TestDoc(std::uint64_t pages = 1) {
    doc::NewDocumentOptions o;
    o.pages = pages;
    o.facing_pages = false;
    o.title = "Slides";
    d = doc::new_document(o);
  }

  LayerId layer() const { return d.layers.front().id; }

  doc::Item& add_item(std::size_t spread, doc::Item item) {
    auto& items = d.spreads.at(spread).mut().items;
    items.push_back(doc::ItemRef(std::move(item)));
    return items.back().mut();
  }

  doc::Item item(Box b, doc::Shape shape = doc::Shape::kRectangle) {
    return doc::new_item(ItemId(++next), layer(), shape, geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
  }

  doc::Item& rect(std::size_t spread, Box b, std::string fill) {
    doc::Item it = item(b);
    it.fill.swatch = std::move(fill);
    return add_item(spread, std::move(it));
  }

  doc::Story& text_frame(std::size_t spread, Box b, std::string_view text) {
    doc::Item it = item(b);
    const std::uint64_t frame = it.id.value;
    const std::uint64_t story = ++next;
    doc::TextFrame tf;
    tf.story = StoryId(story);
    tf.options = doc::default_text_frame_options();
    it.content.value = tf;
    add_item(spread, std::move(it));
    doc::Story s = doc::new_story_with_text(story, text, {});
    s.frames = {frame};
    d.stories[StoryId(story)] = doc::StoryRef(std::move(s));
    return d.stories[StoryId(story)].mut();
  }

  // A frame whose story is "Before" and a 2 × 2 table whose first row is
  // one cell over both columns.
  void table_frame(std::size_t spread, Box b) {
    doc::Story& story = text_frame(spread, b, "Before\n\U0000E009");
    doc::Table table;
    table.id = 11;
    table.rows.resize(2);
    table.columns.assign(2, doc::Column{100});
    table.cells.resize(4);
    table.cells[0].col_span = 2;
    table.cells[0].text = doc::new_story_with_text(0, "Wide head", {});
    table.cells[2].text = doc::new_story_with_text(0, "Left cell", {});
    table.cells[3].text = doc::new_story_with_text(0, "Right cell", {});
    story.tables[11] = qw::Shared<doc::Table>(table);
    story.paras[1].table = 11;
  }

  doc::AssetId asset(std::string name, std::string mime, std::vector<std::uint8_t> bytes) {
    doc::Asset a;
    a.id = ++next;
    a.name = std::move(name);
    a.mime = std::move(mime);
    a.data = doc::AssetBytes(std::move(bytes));
    d.assets[a.id] = doc::AssetRef(a);
    return a.id;
  }

  doc::Item& graphic(std::size_t spread, Box b, doc::AssetId asset, Transform xf, double w, double h) {
    doc::Item it = item(b);
    doc::Graphic g;
    g.asset = asset;
    g.size = {w, h};
    g.xf = xf;
    it.content.value = g;
    return add_item(spread, std::move(it));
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

// A folder of this test process's own, removed when the process ends, so
// that test runs side by side do not share files.
struct ProcessTempDir {
  std::filesystem::path path;
  explicit ProcessTempDir(const std::string& prefix)
      : path(std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))) {
    std::filesystem::create_directories(path);
  }
  ~ProcessTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

inline std::filesystem::path temp_dir() {
  static const ProcessTempDir dir("qw_pptx_tests_");
  return dir.path;
}

inline std::string write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  const std::filesystem::path p = temp_dir() / name;
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string entry_text(const std::string& zip, const std::string& entry) {
  return run_tool("unzip -p '" + zip + "' '" + entry + "'");
}

inline // The texts of a shape tree's runs, each paragraph on a line.
std::string run_texts(const std::string& xml) {
  std::string out;
  std::size_t at = 0;
  while (true) {
    const std::size_t t = xml.find("<a:t>", at), p = xml.find("</a:p>", at);
    if (t == std::string::npos && p == std::string::npos) break;
    if (t != std::string::npos && t < p) {
      const std::size_t end = xml.find("</a:t>", t);
      out += xml.substr(t + 5, end - t - 5);
      at = end;
    } else {
      out += '\n';
      at = p + 1;
    }
  }
  return out;
}

// A writer over the document with one slide started on its first page.
struct WriterFixture {
  TestDoc t;
  compose::CompositionCacheRef cache = compose::make_composition_cache();
  std::optional<SlideWriter> w;

  SlideWriter& writer(PptxOptions options = {}) {
    w.emplace(new_slide_writer(t.d, *cache, options));
    w->slide_area = {-1e6, -1e6, 1e6, 1e6};
    return *w;
  }
};

}  // namespace qw::pptx::testing
