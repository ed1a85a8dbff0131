// The declared parameters of the edit, document, data merge, file, output,
// layout and style commands, each checked by the one reader before its
// command runs: a number at its bound is taken and one past it refused by
// name, a key the command does not take is refused with the keys it does,
// and a required one left out is named; nothing is changed by a refusal.
#include <gtest/gtest.h>

#include <string_view>

#include "sample_document.hpp"

namespace qw::commands {
namespace {

constexpr std::string_view kDeck = R"(selection.set {"ids": [25]})";

TEST(DeclaredParams, EditAndDocument) {
  const CallCase cases[] = {
      {"", "selection.set", R"({"ids": [25], "ad": true})", "unknown parameter `ad` (ids, add, content)"},
      {"", "selection.set", R"({"ids": [25, "a"]})", "no object with id \"a\""},
      {"", "selection.toggle", "{}", "missing id"},
      {"layout.pages.insert {}", "edit.undo", R"({"n": 1})", "unknown parameter `n` (none)"},
      {"", "edit.paste", R"({"text": "x", "at": [155521, 0]})", "`at[0]` must be from -155520 to 155520 pt"},
      {"", "edit.paste", R"({"text": "x", "at": [155520, 0]})", ""},
      {kDeck, "edit.clear", R"({"ids": [25], "all": true})", "unknown parameter `all` (ids, id)"},
      {"", "tool.select", R"({"tool": "type", "mode": 1})", "unknown parameter `mode` (tool)"},
      {"", "document.inspect", R"({"x": 1})", "unknown parameter `x` (none)"},
      {"", "index.generate", R"({"rect": [0, 0, 155521, 10]})", "`rect[2]` must be from -155520 to 155520 pt"},
  };
  run_call_cases(cases);
}

TEST(DeclaredParams, DataMerge) {
  const CallCase cases[] = {
      {"", "data.source.select", R"({"path": "x.csv", "delimter": "tab"})", "unknown parameter `delimter`"},
      {"", "data.placeholder.add", "{}", "missing `field`"},
      {"", "data.preview", R"({"recrod": 1})", "unknown parameter `recrod` (record)"},
      // The spread a merge once took is refused in its own words.
      {"", "data.merge", R"({"spread": 0})", "the spread parameter has been removed"},
      {"", "data.merge", R"({"rows": [["a"], ["1"]], "limit": 1000001})", "`limit` must be from 1 to 1000000"},
  };
  run_call_cases(cases);
}

TEST(DeclaredParams, FilesAndOutput) {
  const CallCase cases[] = {
      {"", "file.new", R"({"pages": 3, "colums": 2})", "unknown parameter `colums`"},
      {"", "file.new", R"({"gutter": 15553})", "`gutter` must be from 0 to 15552 pt, not 15553"},
      {"", "file.new", R"({"gutter": 15552, "bleed": 0})", ""},
      {"", "file.saveAs", "{}", "missing `path`"},
      {"", "file.close", R"({"index": -1})", "`index` must be a non-negative integer"},
      // A page shown for more than an hour wrote a 44-digit /Dur.
      {"", "file.exportPdf", R"({"advanceSeconds": 1e40})", "`advanceSeconds` must be at most 3600 s, not 1e+40"},
      {"", "file.exportPdf", R"({"advanceSeconds": 3600, "pages": [1]})", ""},
      {"", "file.exportPdf", R"({"marks": {"crop": true, "offset": 1e40}})", "`marks.offset` must be from 0 to 15552 pt"},
      {"", "file.exportPdf", R"({"standart": "x4"})", "unknown parameter `standart`"},
      {"", "file.printBooklet", R"({"spaceBetween": -1})", "`spaceBetween` must be from 0 to 15552 pt, not -1"},
      {"", "preflight.run", R"({"minPpi": 9601})", "`minPpi` must be from 0 to 9600 ppi, not 9601"},
      {"", "file.package", "{}", "missing `dir`"},
  };
  run_call_cases(cases);
}

TEST(DeclaredParams, Layout) {
  const CallCase cases[] = {
      {"", "layout.pages.insert", R"({"count": 2, "aftr": 0})", "unknown parameter `aftr` (count, after, parent)"},
      {"", "layout.pageSize", R"({"pages": [1], "anchor": 9})", "`anchor`: 0\u20138"},
      {"", "layout.pageSize", R"({"pages": [1], "anchor": 8, "width": 400})", ""},
      {"", "guide.add", R"({"orientation": "vertical", "position": 155521})",
       "`position` must be from -155520 to 155520 pt for a vertical guide"},
      {"", "layout.createGuides", R"({"rows": 1001})", "`rows` must not exceed 1000"},
      {"", "layer.set", R"({"id": 999, "nmae": "Art"})", "unknown parameter `nmae`"},
      {"", "bookmark.rename", R"({"index": 0})", "missing name"},
      {"", "page.transition", R"({"pages": [1], "kind": "fade", "duration": 60})", ""},
      {"", "xml.newTag", R"({"name": "Chapter", "color": [0, 0, 256]})", "`color[2]` must be from 0 to 255, not 256"},
  };
  run_call_cases(cases);
}

TEST(DeclaredParams, Styles) {
  const CallCase cases[] = {
      {"", "style.paragraph.create", R"({"name": "Body 2", "prar": {}})", "unknown parameter `prar`"},
      {kDeck, "object.gradient", R"({"angle": 361})", "`angle` must be from -360 to 360\u00b0, not 361"},
      {"", "style.compositeFont.set", R"({"name": "Mixed", "entries": [{"family": "Serif", "relativ": 1}]})",
       "unknown key `entries[0].relativ`"},
      {"", "font.replace", R"({"family": "Serif"})", "missing toFamily"},
      {"", "swatch.renameColorGroup", R"({"name": "Brand", "to": "Mark", "too": 1})", "unknown parameter `too` (name, to)"},
      {"", "color.convert", R"({"color": {"model": "rgb", "r": 1, "g": 0, "b": 0}, "to": "lab", "from": "rgb"})",
       "unknown parameter `from` (color, to)"},
  };
  run_call_cases(cases);
}

}  // namespace
}  // namespace qw::commands
