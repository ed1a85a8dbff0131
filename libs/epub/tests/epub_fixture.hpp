#pragma once
// Small documents for the EPUB and HTML tests, and the checking tools
// (epubcheck, xmllint, unzip, zipinfo) run on written files.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::epub::testing {

struct TestDoc {
  doc::Document d;
  std::uint64_t next = 5000;

  explicit TestDoc(std::uint64_t pages = 1) {
    doc::NewDocumentOptions o;
    o.pages = pages;
    o.facing_pages = false;
    o.title = "Test Book";
    d = doc::new_document(o);
    d.created = 1700000000;
  }

  LayerId layer() const { return d.layers.front().id; }

  doc::Item& add_item(std::size_t spread, doc::Item item) {
    auto& items = d.spreads.at(spread).mut().items;
    items.push_back(doc::ItemRef(std::move(item)));
    return items.back().mut();
  }

  doc::Item frame_item(Box b) {
    return doc::new_item(ItemId(++next), layer(), doc::Shape::kRectangle,
                         geom::make_rect_path({b.x0, b.y0}, {b.x1, b.y1}));
  }

  // A text frame holding a new story; the story for further editing.
  doc::Story& text_frame(std::size_t spread, Box b, std::string_view text) {
    doc::Item it = frame_item(b);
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

  doc::AssetId asset(std::string name, std::string mime, std::vector<std::uint8_t> bytes) {
    doc::Asset a;
    a.id = ++next;
    a.name = std::move(name);
    a.mime = std::move(mime);
    a.data = doc::AssetBytes(std::move(bytes));
    d.assets[a.id] = doc::AssetRef(a);
    return a.id;
  }

  doc::Item graphic_item(Box b, doc::AssetId asset) {
    doc::Item it = frame_item(b);
    doc::Graphic g;
    g.asset = asset;
    g.size = {b.width(), b.height()};
    g.xf = Transform{1, 0, 0, 1, b.x0, b.y0};
    it.content.value = g;
    return it;
  }

  doc::Item& graphic(std::size_t spread, Box b, doc::AssetId asset) {
    return add_item(spread, graphic_item(b, asset));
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

inline std::string write_temp(const std::vector<std::uint8_t>& bytes, const std::string& name) {
  static const ProcessTempDir dir("qw_epub_tests_");
  const std::filesystem::path p = dir.path / name;
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return p.string();
}

inline std::string write_temp_text(std::string_view text, const std::string& name) {
  return write_temp(std::vector<std::uint8_t>(text.begin(), text.end()), name);
}

// One entry of a zip file on disk.
inline std::string entry_text(const std::string& zip, const std::string& entry) {
  return run_tool("unzip -p '" + zip + "' '" + entry + "'");
}

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

}  // namespace qw::epub::testing
