/*
 * Checks how the layers of a placed PDF are listed and hidden by name, using small PDFs assembled
 * in memory. The fixture places one PDF with layers, one without, and a text frame, and keeps
 * their ids for the tests. Commands run through the engine's entry point with JSON text in and
 * text out, so results and refusals are compared in the same way. Where it matters what was
 * stored, the tests read the hidden list from the item itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>

#include "qw/commands/edit/edit.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands {
namespace {

// A one-page PDF with the layers "A" (shown by default) and "B" (hidden by
// default), or with no optional content at all.
std::vector<std::uint8_t> pdf_with_layers(bool layers) {
  // An object's number is its index plus one, and the references inside the strings rely on it:
  // the catalog must stay first, and the layers must stay at 4 and 5. Without layers those two
  // objects are still written, but the catalog no longer refers to them.
  std::vector<std::string> objects = {
      layers ? "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [4 0 R 5 0 R] /D << /Order [4 0 R 5 0 R] "
               "/OFF [5 0 R] >> >> >>"
             : "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] >>",
      "<< /Type /OCG /Name (A) >>",
      "<< /Type /OCG /Name (B) >>",
  };
  std::string out = "%PDF-1.5\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, because the cross-reference table needs the byte
    // position at which each object starts.
    offsets.push_back(out.size());
    out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const std::size_t xref = out.size();
  // The count includes the free entry 0, so five objects give 6. The space before each line end
  // matters, as it brings an entry to the fixed 20 bytes of the format.
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (std::size_t o : offsets) out += fmt::format("{:010} 00000 n \n", o);
  out += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
  return {out.begin(), out.end()};
}

struct Fixture {
  engine::Engine e;
  ItemId layered, plain_pdf, text;
};

Fixture make_fixture() {
  static const engine::GroupBuilder groups[] = {edit_commands, pdf_layer_commands};
  Fixture f{engine::create_engine(engine::build_command_table(groups)), {}, {}, {}};
  doc::Document d = doc::new_document({});
  LayerId layer = d.layers.front().id;
  // Places one PDF as a 100 by 100 frame and returns the item's id. It works on d by reference, so
  // it can be used only until the document is moved into the slot.
  auto graphic_frame = [&](std::vector<std::uint8_t> bytes) {
    doc::Asset asset;
    // Asset and item ids are drawn from the same counter, raised before each use, so the two
    // cannot collide.
    asset.id = ++d.next_id;
    asset.name = "layers.pdf";
    asset.mime = "application/pdf";
    asset.data = doc::AssetBytes(std::move(bytes));
    d.assets[asset.id] = doc::AssetRef(asset);
    doc::Item item = doc::new_item(ItemId{++d.next_id}, layer, doc::Shape::kRectangle,
                                   geom::make_rect_path({0, 0}, {100, 100}));
    doc::Graphic g;
    g.asset = asset.id;
    g.size = {100, 100};
    item.content.value = g;
    return *doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(item));
  };
  f.layered = graphic_frame(pdf_with_layers(true));
  f.plain_pdf = graphic_frame(pdf_with_layers(false));
  // Placed at 200 to 300 down, below the PDF frames, which both cover 0 to 100.
  f.text = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {0, 200}, {100, 300}, layer, "Hi",
                                             doc::default_para_format())
               ->first;
  engine::add_document_slot(f.e, engine::make_document_slot(std::move(d), std::nullopt));
  return f;
}

// Success gives compact JSON and failure the error's display text, so a test can compare either
// with one string. The params must be valid JSON.
std::string run(Fixture& f, std::string_view id, std::string_view params) {
  auto r = engine::execute_command(f.e, id, json::parse(params).value());
  if (!r) return r.error().display();
  return json::to_compact(*r).value();
}

TEST(PdfLayers, ListedWithTheirDefaultsAndHiddenByName) {
  Fixture f = make_fixture();
  const std::string id = std::to_string(f.layered.value);
  // With no id in the params the command falls back on the selection. The later call with an
  // explicit id must reach the same frame.
  f.e.slots[0].selection.items = {f.layered.value};
  EXPECT_EQ(run(f, "object.pdfLayers", "{}"),
            R"([{"default":true,"name":"A","visible":true},{"default":false,"name":"B","visible":false}])");
  // Hiding A shows every other layer, B included.
  EXPECT_EQ(run(f, "object.layerOptions", R"({"hidden":["A",3,"B"]})"), R"({"hidden":["A","B"]})");
  // The list replaces the previous one and is not added to it: after "A" and "B", naming "A" alone
  // brings B back. The number 3 in the call before was skipped, not refused.
  EXPECT_EQ(run(f, "object.layerOptions", R"({"hidden":["A"]})"), R"({"hidden":["A"]})");
  EXPECT_EQ(run(f, "object.pdfLayers", "{\"id\":" + id + "}"),
            R"([{"default":true,"name":"A","visible":false},{"default":false,"name":"B","visible":true}])");
  // An empty list is no order to show every layer. It removes the override, so B would be hidden
  // again by the file's default.
  EXPECT_EQ(run(f, "object.layerOptions", R"({"hidden":[]})"), R"({"hidden":[]})");
  EXPECT_TRUE((*doc::item_by_id(*f.e.slots[0].document, f.layered))->extras->pdf_hidden_layers.empty());
  // A call without names goes back to the file's own settings as [] does.
  EXPECT_EQ(run(f, "object.layerOptions", R"({"hidden":["B"]})"), R"({"hidden":["B"]})");
  EXPECT_EQ(run(f, "object.layerOptions", "{}"), R"({"hidden":[]})");
  EXPECT_TRUE((*doc::item_by_id(*f.e.slots[0].document, f.layered))->extras->pdf_hidden_layers.empty());

  // A PDF without layers lists none; the list goes on a text frame too
  // when a placed PDF is among the targets.
  EXPECT_EQ(run(f, "object.pdfLayers", "{\"id\":" + std::to_string(f.plain_pdf.value) + "}"), "[]");
  EXPECT_EQ(run(f, "object.layerOptions",
                fmt::format(R"({{"ids":[{},{}],"hidden":["B"]}})", f.layered.value, f.text.value)),
            R"({"hidden":["B"]})");
  // The text frame has no layers, yet it stores the name because the call as a whole had a placed
  // PDF among its ids.
  EXPECT_EQ((*doc::item_by_id(*f.e.slots[0].document, f.text))->extras->pdf_hidden_layers,
            std::vector<std::string>{"B"});
}

TEST(PdfLayers, Refusals) {
  Fixture f = make_fixture();
  f.e.slots[0].selection.items = {f.text.value};
  EXPECT_EQ(run(f, "object.pdfLayers", "{}"), "invalid parameters for `object.pdfLayers`: not a placed PDF");
  // An id that names nothing gets the same answer as an item that is no PDF.
  EXPECT_EQ(run(f, "object.pdfLayers", R"({"id":999999})"),
            "invalid parameters for `object.pdfLayers`: not a placed PDF");
  // Unlike the mixed call in the other test, the only target here is the text frame, so the
  // command refuses.
  EXPECT_EQ(run(f, "object.layerOptions", R"({"hidden":["A"]})"),
            "invalid parameters for `object.layerOptions`: select a placed PDF");
  // The refusal must come before anything is written to the item.
  EXPECT_TRUE((*doc::item_by_id(*f.e.slots[0].document, f.text))->extras->pdf_hidden_layers.empty());
}

}  // namespace
}  // namespace qw::commands
