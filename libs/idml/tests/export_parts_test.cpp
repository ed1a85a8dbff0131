// The part writers on small documents: spreads and their pages, margin
// columns, page items, placed graphics, tables, story markers, styles, the
// graphic resources and the designmap's formats and index.
#include <gtest/gtest.h>

#include <regex>

#include "idml_test_support.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/text_variables.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/base/utf8.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

using testing::element_text;

// The values of one attribute over the text, in order.
std::vector<std::string> attr_values(const std::string& text, const std::string& name) {
  // Values come back as they stand in the XML, with entities still escaped, so expectations spell
  // "&lt;" and "&gt;". An absent attribute gives an empty vector: tests compare with empty() to
  // show that nothing is written, and an index such as [0] presumes that the attribute occurs.
  std::vector<std::string> out;
  // The space before the name keeps a short name from matching the tail of a longer one: "Name"
  // does not match inside "FontName=". The name goes into the pattern unescaped, so it must hold
  // no regex metacharacters.
  std::regex re(" " + name + "=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[1]);
  return out;
}

// The names of the root's child elements.
std::vector<std::string> child_names(const std::string& part) {
  // The text must be a whole well-formed part with one root. pugixml's default parsing drops
  // whitespace between elements as well as processing instructions, so indentation adds no empty
  // names to the list.
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_string(part.c_str()));
  std::vector<std::string> out;
  for (auto c : xml.document_element().children()) out.emplace_back(c.name());
  return out;
}

// The fixed 612 by 792 size is what the expected numbers rest on: half the height is the 396 in
// the page transforms, and half the width is the 306 used when one page stands alone.
doc::Page page(std::uint64_t id, double x, doc::PageSide side) {
  doc::Page p;
  p.id = id;
  p.width = 612;
  p.height = 792;
  p.x = x;
  p.side = side;
  return p;
}

// The written origin is the point where the spine crosses the middle of the page height, here
// (612, 396). Page 7 at x = 0 becomes -612 -396, page 8 at x = 612 becomes 0 -396, and the item
// placed at (612, 396) lands on 0 0. The order of values is the spread, its pages, then its items.
TEST(IdmlSpreads, FacingPagesMeetAtTheSpine) {
  doc::Document d;
  doc::Spread s;
  s.id = 5;
  s.pages = {page(7, 0, doc::PageSide::kLeft), page(8, 612, doc::PageSide::kRight)};
  doc::Item item;
  item.id = ItemId(9);
  item.xf = Transform::translate(612, 396);
  s.items.emplace_back(item);
  d.settings.facing_pages = true;
  // The second argument says whether placed files are embedded, as the placed graphics test shows
  // by running both values. Nothing is placed here, so it has no bearing on this result.
  ExportContext ctx(d, true);
  std::string text = element_text([&](XmlElement holder) { write_spread(ctx, holder, s, false, 0); });
  EXPECT_EQ(attr_values(text, "ItemTransform"),
            (std::vector<std::string>{"1 0 0 1 0 0", "1 0 0 1 -612 -396", "1 0 0 1 0 -396", "1 0 0 1 0 0"}));
  EXPECT_EQ(attr_values(text, "BindingLocation"), std::vector<std::string>{"1"});
  // The last argument of write_spread is the zero-based index of the spread's first page in the
  // document: 0 names the pages 1 and 2, and the 3 passed further down names its page 4. The item
  // has no name and gets "$ID/".
  EXPECT_EQ(attr_values(text, "Name"), (std::vector<std::string>{"1", "2", "$ID/"}));

  // Without facing pages the spine is the middle of the pages' extent.
  d.settings.facing_pages = false;
  s.pages = {page(7, 0, doc::PageSide::kRight)};
  ExportContext single(d, true);
  text = element_text([&](XmlElement holder) { write_spread(single, holder, s, false, 3); });
  // Index 0 is the transform of the spread itself, so the page is at index 1. One page from 0 to
  // 612 has its middle at 306, hence -306.
  EXPECT_EQ(attr_values(text, "ItemTransform")[1], "1 0 0 1 -306 -396");
  EXPECT_EQ(attr_values(text, "Name")[0], "4");
}

// Ids are written as "u" and lower-case hex, so 31 is u1f. Guides take the Self of their page with
// a running suffix that starts at 1, which makes them depend on the page id and on the order of
// the guides vector.
TEST(IdmlSpreads, GuidesAndParentSpreads) {
  doc::Document d;
  doc::Spread s;
  s.id = 31;
  s.parent = doc::ParentInfo{"A", "Parent", std::nullopt};
  // The page starts at x = -50 so that the spread and page coordinates of a vertical guide differ.
  // A guide at 100 in the spread is 100 - (-50) = 150 from the page's left edge, which is the
  // Location expected below.
  doc::Page p = page(7, -50, doc::PageSide::kSingle);
  // The two guides carry opposite flags, so a writer that swapped or ignored them would fail the
  // FitToPage check.
  p.guides.push_back({doc::Orientation::kVertical, 100, true, false, std::nullopt, false});
  p.guides.push_back({doc::Orientation::kHorizontal, 40, false, true, LayerId(2), false});
  s.pages = {p};
  ExportContext ctx(d, true);
  std::string text = element_text([&](XmlElement holder) { write_spread(ctx, holder, s, true, 0); });
  EXPECT_EQ(attr_values(text, "Self"), (std::vector<std::string>{"u1f", "u7", "u7g1", "u7g2"}));
  EXPECT_EQ(attr_values(text, "Location"), (std::vector<std::string>{"150", "40"}));
  EXPECT_EQ(attr_values(text, "FitToPage"), (std::vector<std::string>{"false", "true"}));
  // The spread joins prefix and name to "A-Parent", while its page carries the prefix alone.
  EXPECT_EQ(attr_values(text, "Name"), (std::vector<std::string>{"A-Parent", "A"}));
  // "n" stands for no reference. The single value also shows that the attribute occurs once, for
  // the one page.
  EXPECT_EQ(attr_values(text, "AppliedMaster"), std::vector<std::string>{"n"});
  EXPECT_TRUE(attr_values(text, "BindingLocation").empty());
}

// Positions come in pairs, the start and end of each column, measured from the left edge of the
// text area rather than of the page. With 612 - 72 - 72 = 468 and two columns with a gutter of 12,
// each column is (468 - 12) / 2 = 228 wide, giving 0 228 240 468.
TEST(IdmlSpreads, MarginColumns) {
  struct Case {
    std::uint32_t count;
    double gutter;
    double inside, outside;
    doc::PageSide side;
    std::string_view positions;
  };
  // The left page has unequal margins with the same sum, 100 + 44 = 144, and so the same
  // positions. A count of 0 counts as 1. Margins of 400 + 400 exceed the page, so the column width
  // stops at 0 instead of going negative, and three columns then advance by the gutter alone: 0,
  // 10, 20.
  const Case cases[] = {
      {1, 12, 72, 72, doc::PageSide::kRight, "0 468"},
      {2, 12, 72, 72, doc::PageSide::kRight, "0 228 240 468"},
      {2, 12, 100, 44, doc::PageSide::kLeft, "0 228 240 468"},
      {0, 12, 72, 72, doc::PageSide::kRight, "0 468"},
      {1, 12, 400, 400, doc::PageSide::kRight, "0 0"},
      {3, 10, 400, 400, doc::PageSide::kRight, "0 0 10 10 20 20"},
  };
  for (const auto& c : cases) {
    doc::Page p = page(1, 0, c.side);
    p.columns.count = c.count;
    p.columns.gutter = c.gutter;
    p.margins.inside = c.inside;
    p.margins.outside = c.outside;
    std::string text = element_text([&](XmlElement holder) { write_margin_preference(holder, p); });
    EXPECT_EQ(attr_values(text, "ColumnsPositions")[0], c.positions) << c.count << " " << c.inside;
    // The column count must agree with the number of position pairs, so a count of 0 is written as
    // 1 here too.
    EXPECT_EQ(attr_values(text, "ColumnCount")[0], std::to_string(c.count == 0 ? 1 : c.count));
  }
}

TEST(IdmlPageItems, TextFramesThreadAndShapesCarryTheirGeometry) {
  doc::Document d;
  doc::Story st;
  st.id = 4;
  // The threading neighbours come from the story's list of frames and not from the item. Frame 11
  // (ub) sits between 10 (ua) and 12 (uc), so both links are present.
  st.frames = {10, 11, 12};
  d.stories.emplace(StoryId(4), doc::StoryRef(std::move(st)));
  ExportContext ctx(d, true);
  doc::Item frame;
  frame.id = ItemId(11);
  frame.content.value = doc::TextFrame{StoryId(4), doc::default_text_frame_options()};
  // An empty object style name must still give a reference that resolves, so it is written as the
  // built-in "[None]" style.
  frame.object_style = "";
  std::string text = element_text([&](XmlElement h) { write_page_item(ctx, h, frame, frame.xf); });
  // The prefix comparison also fixes the order of the attributes. A change in the order in which
  // the writer appends them breaks it, even though the XML means the same.
  EXPECT_TRUE(text.starts_with("<TextFrame Self=\"ub\" ParentStory=\"u4\" PreviousTextFrame=\"ua\" "
                               "NextTextFrame=\"uc\" ContentType=\"TextType\" Name=\"$ID/\""))
      << text;
  EXPECT_EQ(attr_values(text, "AppliedObjectStyle")[0], "ObjectStyle/$ID/[None]");

  doc::Item box;
  box.id = ItemId(20);
  // The flag after the points says that the subpath is closed. The file states the opposite sense,
  // so true here becomes PathOpen "false".
  box.path.subpaths.push_back({{geom::AnchorRepr::corner({0, 0}), geom::AnchorRepr::corner({10, 0}),
                                geom::AnchorRepr::corner({10, 10}), geom::AnchorRepr::corner({0, 10})},
                               true});
  // Corner 2 is the bottom right one, the same place as the third point of the path, (10, 10),
  // because y grows downwards.
  box.extras.mut().corners->corners[2] = {geom::CornerShape::kRounded, 4};
  // The vector runs 10 to the right and 10 up, since y points down. Its length is the square root
  // of 200, 14.142135624, and its angle is written as +45: the file counts angles anticlockwise,
  // so the sign of y is turned.
  box.fill->gradient_vector = doc::PointPair{{0, 0}, {10, -10}};
  // A stroke without a colour is expected with weight 0, although the model still holds 3. The
  // model's weight is therefore lost in the file whenever the swatch is "[None]".
  box.stroke->swatch = "[None]";
  box.stroke->weight = 3;
  box.extras.mut().effects->drop_shadow.on = true;
  // The angle gives the direction of the light and the shadow falls on the other side. The offsets
  // are -cos(120°) * 10 = 5 and sin(120°) * 10 = 8.660254038, with y downwards.
  box.extras.mut().effects->drop_shadow.angle = 120;
  box.extras.mut().effects->drop_shadow.distance = 10;
  text = element_text([&](XmlElement h) { write_page_item(ctx, h, box, box.xf); });
  EXPECT_TRUE(text.starts_with("<Rectangle Self=\"u14\" ContentType=\"Unassigned\"")) << text;
  EXPECT_EQ(attr_values(text, "PathOpen"), std::vector<std::string>{"false"});
  EXPECT_EQ(attr_values(text, "Anchor").size(), 4u);
  EXPECT_EQ(attr_values(text, "GradientFillLength")[0], "14.142135624");
  EXPECT_EQ(attr_values(text, "GradientFillAngle")[0], "45");
  EXPECT_EQ(attr_values(text, "StrokeWeight")[0], "0");
  EXPECT_EQ(attr_values(text, "BottomRightCornerOption")[0], "RoundedCorner");
  EXPECT_EQ(attr_values(text, "XOffset")[0], "5");
  EXPECT_EQ(attr_values(text, "YOffset")[0], "8.660254038");
  // The opening tag ends the first line, so after the line feed comes one tab and then the child.
  // That puts "<Properties>" exactly two characters past the first line feed, and another child
  // ahead of it would move it.
  EXPECT_EQ(text.find("<Properties>"), text.find('\n') + 2) << "Properties is the first child";
}

TEST(IdmlPageItems, GroupsKeepTheirMembersTransformsAndStopAtTheDepthLimit) {
  doc::Document d;
  ExportContext ctx(d, true);
  // A chain of groups deeper than the model's limit.
  doc::Item leaf;
  leaf.id = ItemId(1000);
  leaf.xf = Transform::translate(5, 6);
  // The chain is built from the inside out: each pass wraps the previous item in a new group. The
  // last group made is therefore the outermost and has the highest id, kMaxItemDepth + 10.
  doc::ItemRef inner(leaf);
  for (std::uint64_t i = 0; i < doc::kMaxItemDepth + 10; ++i) {
    doc::Item group;
    group.id = ItemId(i + 1);
    group.shape = doc::Shape::kGroup;
    group.xf = Transform::translate(100, 100);
    group.content.value = doc::Content::Group{{inner}};
    inner = doc::ItemRef(group);
  }
  std::string text = element_text([&](XmlElement h) { write_page_item(ctx, h, *inner, inner->xf); });
  // The second value is that of the first nested group. It stays at 100 100 and is not added up to
  // 200 200, because a member's transform is relative to its group.
  EXPECT_EQ(attr_values(text, "ItemTransform")[1], "1 0 0 1 100 100");
  // The outermost group is depth 0, so the writer emits kMaxItemDepth + 1 groups and then stops.
  // The rest of the chain is left out, including the leaf, whose id 1000 is u3e8.
  EXPECT_EQ(attr_values(text, "ItemTransform").size(), static_cast<std::size_t>(doc::kMaxItemDepth + 1));
  EXPECT_EQ(text.find("u3e8"), std::string::npos);
  // The outermost id is 0x4a = 74, which is the limit of 64 plus the 10 extra groups. Changing
  // kMaxItemDepth means changing this literal.
  EXPECT_TRUE(text.starts_with("<Group Self=\"u4a\" Name=\"$ID/\"")) << text.substr(0, 80);
}

TEST(IdmlPlacedGraphics, Base64LinesLinksAndEmbedding) {
  // 57 bytes are 19 groups of three, or 19 * 4 = 76 characters, exactly one full line. The 58th
  // byte opens a second line of four characters, "AA==" for a single zero byte. The line feed
  // separates lines and does not end them, so a full last line has none after it.
  std::vector<std::uint8_t> bytes57(57, 0xff), bytes58(58, 0);
  std::string one = encode_base64_lines(bytes57);
  EXPECT_EQ(one.size(), 76u);
  EXPECT_EQ(one.find('\n'), std::string::npos);
  std::string two = encode_base64_lines(bytes58);
  EXPECT_EQ(two.size(), 76u + 1 + 4);
  EXPECT_EQ(two[76], '\n');
  EXPECT_TRUE(two.ends_with("AA=="));
  EXPECT_EQ(encode_base64_lines({}), "");

  doc::Asset a;
  a.name = "logo.png";
  a.mime = "image/png";
  // An asset without a link falls back to its name as a relative file URI.
  EXPECT_EQ(link_resource_uri(a), "file:logo.png");
  // Paths get forward slashes and percent escapes for space, "#" and "%", which would otherwise
  // change the meaning of the URI. A link that already has a web scheme passes through unchanged,
  // even with a space in it, so nothing is escaped twice.
  for (auto [link, uri] : {std::pair{"C:\\Art\\logo 1.tif", "file:C:/Art/logo%201.tif"},
                           std::pair{"/home/a b#1%.png", "file:/home/a%20b%231%25.png"},
                           std::pair{"https://example.com/a b.png", "https://example.com/a b.png"}}) {
    a.link = link;
    EXPECT_EQ(link_resource_uri(a), uri) << link;
  }

  doc::Document d;
  // Fresh ids start above next_id: with 1000 the first one handed out is 1257, or u4e9, and the
  // next is u4ea. Other tests that set 1000 rest on the same numbers.
  d.next_id = 1000;
  doc::Asset pic;
  pic.mime = "application/pdf";
  pic.link = "/art/p.pdf";
  // The resolution follows from pixels over placed size in points: 600 / (144 / 72) = 300 across
  // and 300 / (72 / 72) = 300 down.
  pic.pixels = std::pair{600u, 300u};
  // The model counts pages of the placed file from 0 and the file counts them from 1, so 2 is
  // written as 3.
  pic.page = 2;
  pic.data = doc::AssetBytes(std::vector<std::uint8_t>{1, 2, 3});
  doc::Graphic g;
  g.size = {144, 72};
  // Each pass makes its own context, so the ids start again and both passes expect the same Self
  // values. What differs is the stored state and the presence of the contents, where the bytes 1,
  // 2, 3 read "AQID".
  for (bool embed : {false, true}) {
    ExportContext ctx(d, embed);
    std::string text = element_text([&](XmlElement h) { write_placed_graphic(ctx, h, pic, g); });
    EXPECT_EQ(attr_values(text, "Self"), (std::vector<std::string>{"u4e9", "u4ea"}));
    EXPECT_EQ(attr_values(text, "ActualPpi")[0], "300 300");
    EXPECT_EQ(attr_values(text, "StoredState")[0], embed ? "Embedded" : "Normal");
    EXPECT_EQ(text.find("<Contents><![CDATA[AQID]]></Contents>") != std::string::npos, embed);
    EXPECT_EQ(attr_values(text, "PageNumber")[0], "3");
  }
}

// Cells are stored row by row, one slot for each row and column, including slots that a span will
// cover. The vector must hold rows * columns entries, and cell (row, column) is at row * columns +
// column. Id 12 makes the table's Self "uc".
doc::Table grid_table(std::vector<doc::RowKind> kinds, std::size_t columns) {
  doc::Table t;
  t.id = 12;
  for (auto k : kinds) t.rows.push_back({3, doc::RowHeightMode::kAtLeast, k});
  t.columns.assign(columns, doc::Column{20});
  t.cells.assign(kinds.size() * columns, doc::Cell{});
  return t;
}

TEST(IdmlTables, RowCountsAndSpannedSlots) {
  using K = doc::RowKind;
  struct Case {
    std::vector<K> kinds;
    std::string header, footer, body;
  };
  // Only the unbroken header rows at the top and the footer rows at the bottom count as such. In
  // the second case the header row stands between body rows, so it is counted as body and the
  // three numbers still add up to the number of rows.
  const Case cases[] = {
      {{K::kHeader, K::kHeader, K::kBody, K::kFooter}, "2", "1", "1"},
      {{K::kBody, K::kHeader, K::kBody}, "0", "0", "3"},
      {{K::kHeader, K::kHeader}, "2", "0", "0"},
  };
  doc::Document d;
  ExportContext ctx(d, true);
  for (const auto& c : cases) {
    doc::Table t = grid_table(c.kinds, 1);
    std::string text = element_text([&](XmlElement h) { write_table(ctx, h, t); });
    EXPECT_EQ(attr_values(text, "HeaderRowCount")[0], c.header);
    EXPECT_EQ(attr_values(text, "FooterRowCount")[0], c.footer);
    EXPECT_EQ(attr_values(text, "BodyRowCount")[0], c.body);
  }
  doc::Table t = grid_table({K::kBody, K::kBody}, 2);
  t.rows[0].height = 2;
  // The first cell covers slots 0 and 1, so slot 1 is not written. The other cells keep the index
  // of their slot, which gives uci0, uci2, uci3 with a gap rather than a renumbered run.
  t.cells[0].col_span = 2;
  t.style = "";
  std::string text = element_text([&](XmlElement h) { write_table(ctx, h, t); });
  std::vector<std::string> cells;
  // An "i" occurs in the Self of cells, while the hex digits of the ids and the "u" before them
  // cannot supply one. The filter thus picks the cells out of the table's rows and columns.
  for (const auto& self : attr_values(text, "Self"))
    if (self.find('i') != std::string::npos) cells.push_back(self);
  EXPECT_EQ(cells, (std::vector<std::string>{"uci0", "uci2", "uci3"}));
  EXPECT_EQ(attr_values(text, "ColumnSpan")[0], "2");
  // The first row is set to a height of 2, which shows up in MinimumHeight, while SingleRowHeight
  // is expected as 3.
  EXPECT_EQ(attr_values(text, "SingleRowHeight")[0], "3");
  EXPECT_EQ(attr_values(text, "MinimumHeight")[0], "2");
  EXPECT_EQ(attr_values(text, "AppliedTableStyle")[0], "TableStyle/$ID/[Basic Table]");
  EXPECT_EQ(attr_values(text, "AppliedCellStyle")[0], "CellStyle/$ID/[None]");
  // Rows come first, then columns, then cells. A cell is named column before row, so slot 2, the
  // first cell of the second row, is "0:1".
  EXPECT_EQ(attr_values(text, "Name"), (std::vector<std::string>{"0", "1", "0", "1", "0:0", "0:1", "1:1"}));
  // A cell without strokes of its own writes no edge attributes, which leaves the edges to its
  // style.
  EXPECT_TRUE(attr_values(text, "TopEdgeStrokeWeight").empty());
  for (auto name : {"StartRowFillCount", "EndColumnFillCount", "StartRowStrokeCount", "EndColumnStrokeCount"})
    EXPECT_EQ(attr_values(text, name), std::vector<std::string>{"0"}) << name;
}

TEST(IdmlStories, RangesBreaksAndSpecialCharacters) {
  doc::Document d;
  ExportContext ctx(d, true);
  doc::Story s;
  s.id = 1;
  // The bytes ee 80 84 are the marker U+E004 in UTF-8. The literal is split after \x84 because a
  // hex escape takes in every hex digit that follows, and the "c" and "d" would become part of it.
  // Where "y" or "z" follows no split is needed.
  s.text = "Ab\xee\x80\x84" "cd\nx\xee\x80\x81y\xee\x80\x8fz";
  // Run lengths count UTF-8 bytes, not characters, so s.text.size() makes one run cover the whole
  // text, markers included.
  s.chars = {doc::CharRun{s.text.size(), doc::CharFormat{"[None]", {}}}};
  // One format serves two paragraphs here. The second paragraph is still written in a range of its
  // own, with the default style.
  s.paras = {doc::ParaFormat{}};
  std::string text = element_text([&](XmlElement h) { write_story_content(ctx, h, s); });
  const std::string_view csr = "<CharacterStyleRange AppliedCharacterStyle=\"CharacterStyle/$ID/[No character style]\"";
  // The page break marker gets a character range of its own with a Br, and the paragraph goes on
  // after it. The line feed becomes a Br inside the range of the text before it and closes the
  // paragraph. U+E001 turns into the ACE 19 instruction within the content, and U+E00F leaves no
  // trace.
  const std::string expected = std::string("<ParagraphStyleRange AppliedParagraphStyle=\"ParagraphStyle/$ID/NormalParagraphStyle\">\n") +
      "\t" + std::string(csr) + ">\n\t\t<Content>Ab</Content>\n\t</CharacterStyleRange>\n" +
      "\t" + std::string(csr) + " ParagraphBreakType=\"NextPage\">\n\t\t<Br/>\n\t</CharacterStyleRange>\n" +
      "\t" + std::string(csr) + ">\n\t\t<Content>cd</Content>\n\t\t<Br/>\n\t</CharacterStyleRange>\n" +
      "</ParagraphStyleRange>\n" +
      "<ParagraphStyleRange AppliedParagraphStyle=\"ParagraphStyle/$ID/NormalParagraphStyle\">\n" +
      "\t" + std::string(csr) + ">\n\t\t<Content>x<?ACE 19?>yz</Content>\n\t</CharacterStyleRange>\n" +
      "</ParagraphStyleRange>\n";
  EXPECT_EQ(text, expected);
}

// An empty paragraph is written in the format of its own line feed, not in
// that of the paragraph before it; the empty last paragraph after a final
// line feed takes the format of that line feed.
TEST(IdmlStories, EmptyParagraphsKeepTheirRunsFormat) {
  doc::Document d;
  ExportContext ctx(d, true);
  auto sized = [](double size) {
    doc::CharFormat f{"[None]", {}};
    f.over.size = size;
    return f;
  };
  doc::Story s;
  s.id = 1;
  s.text = "a\n\nb\n";
  // The runs cut "a\n\nb\n" into "a\n" at 12, the empty paragraph's "\n" at 14, "b" at 12 and the
  // final "\n" at 16. The comparison is with the whole list, so neither a merged range nor a fifth
  // value would pass.
  s.chars = {doc::CharRun{2, sized(12)}, doc::CharRun{1, sized(14)}, doc::CharRun{1, sized(12)},
             doc::CharRun{1, sized(16)}};
  s.paras = {doc::ParaFormat{}, doc::ParaFormat{}, doc::ParaFormat{}, doc::ParaFormat{}};
  const std::string text = element_text([&](XmlElement h) { write_story_content(ctx, h, s); });
  EXPECT_EQ(attr_values(text, "PointSize"), (std::vector<std::string>{"12", "14", "12", "16"})) << text;
}

TEST(IdmlStories, FootnoteReferenceMark) {
  doc::Document d;
  d.footnote_options.separator = "\t";
  d.footnote_options.ref_position = doc::Position::kSuperscript;
  ExportContext ctx(d, true);
  doc::Story s;
  s.id = 1;
  s.text = "a\xee\x80\x8a";
  s.chars = {doc::CharRun{s.text.size(), doc::CharFormat{"[None]", {}}}};
  doc::Footnote note;
  note.text.text = "Note";
  note.text.chars = {doc::CharRun{4, doc::CharFormat{"[None]", {}}}};
  // Markers and records are matched by order: the first U+E00A in the text belongs to the first
  // note in the list. The text and the list must therefore be changed together.
  s.extras.mut().notes.mut().emplace_back(note);
  std::string text = element_text([&](XmlElement h) { write_story_content(ctx, h, s); });
  EXPECT_NE(text.find("Position=\"Superscript\">\n\t\t<Footnote>"), std::string::npos) << text;
  // The note's own text holds neither number nor separator. The writer puts the ACE 4 instruction
  // and the document's separator, here a tab, in front of its first content.
  EXPECT_NE(text.find("<Content><?ACE 4?>\tNote</Content>"), std::string::npos) << text;

  // An empty note gets a Content of its own for the mark.
  doc::Footnote empty;
  empty.text.text = "";
  s.extras.mut().notes.mut()[0] = qw::Shared<doc::Footnote>(empty);
  text = element_text([&](XmlElement h) { write_story_content(ctx, h, s); });
  EXPECT_NE(text.find("<Content><?ACE 4?>\t</Content>"), std::string::npos) << text;
}

// Two notes each numbering their anchor 1 (as notes and cells do) write two
// destinations of their own: the second takes a fresh Self and key, where the
// package held one Self twice.
TEST(IdmlStories, AnchorsOfOneIdInTwoNotesWriteDestinationsOfTheirOwn) {
  doc::Document d;
  d.next_id = 1000;
  ExportContext ctx(d, true);
  doc::Story s;
  s.id = 1;
  s.text = "a\xee\x80\x8a" "b\xee\x80\x8a";
  s.chars = {doc::CharRun{s.text.size(), doc::CharFormat{"[None]", {}}}};
  for (const char* word : {"one", "two"}) {
    doc::Footnote note;
    note.text.text = std::string("\xee\x80\x8b") + word;
    note.text.chars = {doc::CharRun{note.text.text.size(), doc::CharFormat{"[None]", {}}}};
    note.text.extras.mut().anchors.mut().emplace_back(doc::TextAnchor{1, word});
    s.extras.mut().notes.mut().emplace_back(note);
  }
  const std::string text = element_text([&](XmlElement h) { write_story_content(ctx, h, s); });
  const std::vector<std::string> selves = attr_values(text, "Self");
  std::vector<std::string> destinations;
  // Other elements in the output carry a Self as well, so the destinations are picked out by their
  // prefix.
  for (const std::string& self : selves)
    if (self.starts_with("HyperlinkTextDestination/")) destinations.push_back(self);
  ASSERT_EQ(destinations.size(), 2u) << text;
  EXPECT_EQ(destinations[0], "HyperlinkTextDestination/a1");
  // The first anchor keeps the id from the model. For the second the test asks just for a
  // different value, so the way fresh ids are chosen can change without breaking it.
  EXPECT_NE(destinations[1], destinations[0]);
  const std::vector<std::string> keys = attr_values(text, "DestinationUniqueKey");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], "1");
  EXPECT_NE(keys[1], keys[0]);
}

// The file opens with the default text variables only: a marker of one of
// them stays a marker, while a variable of the document's own (or a default
// one it changed) is written as the text it shows, which would otherwise be
// lost when the file is opened again.
TEST(IdmlStories, TextVariablesOfTheDocumentBecomeTheirText) {
  doc::Document d;
  d.text_variables = doc::default_text_variables();
  // A marker's code point is the first marker plus the variable's position in the list. The size
  // before the push is thus the index of the new variable, and inserting a variable earlier in the
  // list would shift the meaning of the markers after it.
  const std::size_t custom = d.text_variables.size();
  d.text_variables.push_back({"Edition", doc::Custom{"Spring"}, "", ""});
  // The search has no end check and relies on the default variables holding a chapter number.
  std::size_t chapter = 0;
  while (!std::holds_alternative<doc::ChapterNumber>(d.text_variables[chapter].kind)) ++chapter;
  std::string marker, kept;
  utf8::append(marker, doc::kFirstTextVariableMarker + static_cast<char32_t>(custom));
  utf8::append(kept, doc::kFirstTextVariableMarker + static_cast<char32_t>(chapter));
  std::string missing;
  // Position 200 lies past the end of the list. Such a marker is dropped, so "c" and "d" end up
  // next to each other in the expected content.
  utf8::append(missing, doc::kFirstTextVariableMarker + 200);
  doc::Story s;
  s.id = 4;
  s.text = "a" + marker + "b" + kept + "c" + missing + "d";
  s.chars = {doc::CharRun{s.text.size(), doc::CharFormat{"[None]", {}}}};
  s.paras = {doc::ParaFormat{}};
  {
    ExportContext ctx(d, true);
    const std::string text = element_text([&](XmlElement h) { write_story_content(ctx, h, s); });
    EXPECT_NE(text.find("<Content>aSpringb" + kept + "cd</Content>"), std::string::npos) << text;
  }
  // Any difference from the default counts as a change, here just the text before the number. The
  // marker then gives way to that text followed by the variable's value.
  d.text_variables[chapter].before = "Ch. ";
  ExportContext ctx(d, true);
  const std::string text = element_text([&](XmlElement h) { write_story_content(ctx, h, s); });
  EXPECT_EQ(text.find(kept), std::string::npos) << "a changed default variable is written as its text: " << text;
  EXPECT_NE(text.find("<Content>aSpringbCh. "), std::string::npos) << text;
}

TEST(IdmlStories, MarkersInTheText) {
  doc::Document d;
  d.next_id = 1000;
  d.xref_formats = {{"Page", "<pageNum/>"}};
  doc::Story s;
  s.id = 3;
  // Two text anchors for one record, a cross-reference to a missing
  // anchor, a see-also index entry and an anchored object.
  s.text = "a\xee\x80\x8b" "b\xee\x80\x8b" "c\xee\x80\x8c" "d\xee\x80\x8d" "e\xee\x80\x8e";
  s.chars = {doc::CharRun{s.text.size(), doc::CharFormat{"[None]", {}}}};
  // 4294967297 is 2^32 + 1, a value that does not fit 32 bits. The Self keeps the full number,
  // while the expected key is 1, the value of its low 32 bits.
  s.extras.mut().anchors.mut().emplace_back(doc::TextAnchor{4294967297, "Top"});
  s.extras.mut().xrefs.mut().emplace_back(doc::CrossRef{77, "Missing"});
  doc::IndexRef ref;
  ref.topics = {"Animals", "Cats"};
  ref.range.kind = doc::IndexRange::Kind::kSeeAlso;
  ref.range.topic = "Felines";
  s.extras.mut().index_refs.mut().emplace_back(ref);
  doc::AnchoredObject object;
  object.item.id = ItemId(40);
  object.position =
      doc::CustomPosition{doc::AnchorRelative::kPageEdge, doc::AnchorRelative::kAnchor, 1, 2, 9, 7, true, true};
  s.extras.mut().objects.mut().emplace_back(object);
  ExportContext ctx(d, true);
  std::string text = element_text([&](XmlElement h) { write_story_content(ctx, h, s); });
  EXPECT_EQ(attr_values(text, "DestinationUniqueKey"), std::vector<std::string>{"1"});
  EXPECT_NE(text.find("Self=\"HyperlinkTextDestination/a4294967297\" Name=\"Top\""), std::string::npos);
  EXPECT_NE(text.find("<Content>b</Content>"), std::string::npos) << "the second anchor still splits the text";
  // Fresh ids are handed out in text order, so the cross-reference takes u4e9 and the index entry
  // after it u4ea.
  EXPECT_NE(text.find("<CrossReferenceSource Self=\"u4e9\" AppliedFormat=\"n\" Name=\"Cross-Reference 1\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<Content>?" "?</Content>"), std::string::npos);
  EXPECT_NE(text.find("<PageReference Self=\"u4ea\" PageReferenceType=\"CurrentPage\" "
                      "ReferencedTopic=\"ixTopicnAnimalsTopicnCats\" Id=\"1\"/>"),
            std::string::npos)
      << text;
  // Writing a story also gathers data in the context: see-also entries, topic sort keys and the
  // sources of cross-references with the anchor ids they point to. write_index reads the first two
  // from there, so stories have to be written before the index.
  EXPECT_EQ(ctx.index_xrefs.size(), 1u);
  EXPECT_EQ(ctx.index_sort_keys.size(), 2u);
  EXPECT_EQ(ctx.xref_sources, (std::vector<std::pair<std::string, std::uint64_t>>{{"u4e9", 77}}));
  // The model's two reference frames map to different words: the page edge becomes "PageEdge"
  // across, and the anchor becomes "LineBaseline" down.
  for (auto [name, value] : {std::pair{"AnchorPoint", "BottomRightAnchor"}, std::pair{"HorizontalAlignment", "CenterAlign"},
                             std::pair{"VerticalAlignment", "BottomAlign"}, std::pair{"HorizontalReferencePoint", "PageEdge"},
                             std::pair{"VerticalReferencePoint", "LineBaseline"}, std::pair{"PinPosition", "true"},
                             std::pair{"SpineRelative", "true"}})
    EXPECT_EQ(attr_values(text, name), std::vector<std::string>{value}) << name;
}

TEST(IdmlDesignmap, CrossReferenceBuildingBlocks) {
  // An unclosed tag, an unknown tag and one in the wrong case are kept as literal text instead of
  // being dropped. "< PageNum />" fails because of its capital P and not its spaces, since the
  // last format has spaces around the name and is recognised.
  const std::vector<doc::XrefFormat> formats = {
      {"Page", "see <pageNum/> (<partialPara delim=\".\" includeDelim=\"true\"/>)"},
      {"Odd", "Page <pageNum"},
      {"Other", "a > b<unknownTag/>< PageNum /><partialPara/>"},
      // No-break and ideographic spaces around a tag name are white space too.
      {"Spaced", "<\u00a0pageNum\u00a0/><\u3000paraText\u3000style=x/>"},
  };
  std::string text = element_text([&](XmlElement h) { write_xref_format_elements(h, formats); });
  EXPECT_EQ(attr_values(text, "BlockType"),
            (std::vector<std::string>{"CustomStringBuildingBlock", "PageNumberBuildingBlock",
                                      "CustomStringBuildingBlock", "PartialParagraphBuildingBlock",
                                      "CustomStringBuildingBlock", "CustomStringBuildingBlock",
                                      "CustomStringBuildingBlock", "CustomStringBuildingBlock",
                                      "CustomStringBuildingBlock", "CustomStringBuildingBlock",
                                      "PartialParagraphBuildingBlock", "PageNumberBuildingBlock",
                                      "ParagraphTextBuildingBlock"}));
  // The values line up with the block types above, one for each block. Blocks that take their text
  // from the document have no literal and write "$ID/" instead.
  EXPECT_EQ(attr_values(text, "CustomText"),
            (std::vector<std::string>{"see ", "$ID/", " (", "$ID/", ")", "Page ", "&lt;pageNum", "a &gt; b",
                                      "&lt;unknownTag/&gt;", "&lt; PageNum /&gt;", "$ID/", "$ID/", "$ID/"}));
  // Block 3 is the partial paragraph of the first format, with both attributes given. Block 10 is
  // that of the third format, without attributes, where including the delimiter defaults to false.
  EXPECT_EQ(attr_values(text, "AppliedDelimiter")[3], ".");
  EXPECT_EQ(attr_values(text, "IncludeDelimiter")[3], "true");
  EXPECT_EQ(attr_values(text, "IncludeDelimiter")[10], "false");
  // The Self list also holds the formats: f0 and its five blocks take places 0 to 5, so f1 is at 6
  // and its first block at 7. Blocks are numbered from 0 within each format.
  EXPECT_EQ(attr_values(text, "Self")[6], "CrossReferenceFormat/f1");
  EXPECT_EQ(attr_values(text, "Self")[7], "CrossReferenceFormat/f1BuildingBlock0");
}

TEST(IdmlDesignmap, IndexTopics) {
  const std::vector<std::string> path = {"A:B", "50%"};
  // Each level adds "Topicn" and its escaped name. ":" becomes %3a, and "%" becomes %25 so that a
  // name containing a percent sign cannot read like an escape. An empty path gives the index's own
  // id.
  EXPECT_EQ(index_topic_id(path), "ixTopicnA%3aBTopicn50%25");
  EXPECT_EQ(index_topic_id({}), "ix");

  doc::Document d;
  d.next_id = 1000;
  ExportContext ctx(d, true);
  ctx.index_sort_keys[{"Animals"}] = "";
  ctx.index_sort_keys[{"Animals", "Dogs"}] = "";
  ctx.index_sort_keys[{"Animals", "Cats"}] = "";
  ctx.index_sort_keys[{"Zebra"}] = "";
  ctx.index_sort_keys[{"apple"}] = "";
  ctx.index_sort_keys[{"Felines"}] = "";
  // "Cats" at the top level is not among the sort keys. The writer adds a topic for it all the
  // same, since the reference from "Felines" would otherwise point to nothing.
  ctx.index_xrefs.push_back({{"Felines"}, "See", "Cats"});
  std::string text = element_text([&](XmlElement h) { write_index(ctx, h); });
  // Each topic is followed by its own children and references before the next one begins. Siblings
  // with empty sort keys follow the byte order of their names, so "Zebra" comes before "apple".
  EXPECT_EQ(attr_values(text, "Self"),
            (std::vector<std::string>{"ix", "ixTopicnAnimals", "ixTopicnAnimalsTopicnCats", "ixTopicnAnimalsTopicnDogs",
                                      "ixTopicnCats", "ixTopicnFelines", "u4e9", "ixTopicnZebra", "ixTopicnapple"}));
  EXPECT_EQ(attr_values(text, "ReferencedTopic"), std::vector<std::string>{"ixTopicnCats"});
}

TEST(IdmlDesignmap, StoryListInIdOrder) {
  doc::Document d;
  // The ids are chosen so that numeric and text order differ: as text "u1a" would come before
  // "u3", but the list has to follow 3, 26, 31.
  for (std::uint64_t id : {31, 26, 3}) {
    doc::Story st;
    st.id = id;
    d.stories.emplace(StoryId(id), doc::StoryRef(std::move(st)));
  }
  ExportContext ctx(d, true);
  EXPECT_EQ(attr_values(write_designmap(ctx, {}, {}, {}), "StoryList"), std::vector<std::string>{"u3 u1a u1f"});
}

TEST(IdmlDesignmap, EmptyDocument) {
  doc::Document d;
  ExportContext ctx(d, true);
  std::string text = write_designmap(ctx, {}, {}, {});
  EXPECT_TRUE(text.starts_with(std::string(kXmlDeclaration) +
                               "<?aid style=\"50\" type=\"document\" readerVersion=\"6.0\" featureSet=\"257\" "
                               "product=\"16.0(1)\" ?>\n<Document "));
  EXPECT_EQ(attr_values(text, "StoryList"), std::vector<std::string>{""});
  // Without layers or stories the attributes are still written, as "n" for no layer and as an
  // empty list.
  EXPECT_EQ(attr_values(text, "ActiveLayer"), std::vector<std::string>{"n"});
  EXPECT_NE(text.find("Self=\"dTextVariablen&lt;?AID 001b?&gt;TV XRefChapterNumber\""), std::string::npos);
  EXPECT_EQ(child_names(text),
            (std::vector<std::string>{"Language", "Language", "idPkg:Graphic", "idPkg:Fonts", "idPkg:Styles",
                                      "NumberingList", "idPkg:Preferences", "TextVariable", "TextVariable",
                                      "ColorGroup"}));
}

TEST(IdmlDesignmap, LayersSectionsAndTheRootColourGroup) {
  doc::Document d;
  d.next_id = 1000;
  // The two colours differ by one step in blue. The first matches a named colour exactly and is
  // written as "LightBlue", while the second is near it but is written as three numbers. The
  // layers come out in reverse order, and the active one is the first of the model.
  d.layers = {doc::Layer{LayerId(10), "A", {43, 155, 255}}, doc::Layer{LayerId(11), "B", {43, 155, 254}}};
  doc::Spread s;
  for (std::uint64_t i = 0; i < 5; ++i) s.pages.push_back(page(100 + i, 0, doc::PageSide::kSingle));
  d.spreads.emplace_back(s);
  doc::Section at2;
  at2.start = 2;
  doc::Section at0;
  at0.start = 0;
  at0.start_number = 1;
  // The sections are given out of order on purpose. They are written by start page, and each runs
  // to the next start or the end of the five pages: 0 to 1 has length 2 and 2 to 4 has length 3.
  // The starts are pages 100 and 102, u64 and u66.
  d.sections = {at2, at0};
  auto red = color::Swatch{"Red", {color::SwatchColor{color::Color::rgb(1, 0, 0), color::ColorType::kProcess}}};
  d.swatches = {red, red, color::Swatch{"[None]", {color::SwatchNone{}}}};
  ExportContext ctx(d, true);
  std::string text = write_designmap(ctx, {}, {}, {});
  EXPECT_EQ(attr_values(text, "ActiveLayer"), std::vector<std::string>{"ua"});
  EXPECT_LT(text.find("Name=\"B\""), text.find("Name=\"A\""));
  EXPECT_NE(text.find("<LayerColor type=\"enumeration\">LightBlue</LayerColor>"), std::string::npos);
  EXPECT_NE(text.find("<ListItem type=\"double\">254</ListItem>"), std::string::npos);
  EXPECT_EQ(attr_values(text, "Length"), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(attr_values(text, "PageStart"), (std::vector<std::string>{"u64", "u66"}));
  // A section with a start number of its own does not continue the numbering; one without does.
  EXPECT_EQ(attr_values(text, "ContinueNumbering"), (std::vector<std::string>{"false", "true"}));
  // Two sections take 1257 and 1258; the colour group takes 1259.
  EXPECT_EQ(attr_values(text, "SwatchItemRef"), (std::vector<std::string>{"Color/Red", "Swatch/None"}));
  EXPECT_NE(text.find("Self=\"u4ebColorGroupSwatch1\""), std::string::npos) << text;
}

TEST(IdmlStyles, TableOfContentsStyleAndRootGroupIds) {
  doc::Document d = doc::new_document({});
  doc::Story contents;
  contents.id = 77;
  d.stories.emplace(StoryId(77), doc::StoryRef(std::move(contents)));
  doc::Toc toc;
  toc.story = 77;
  toc.page_numbers = true;
  toc.entries.push_back({"Heads", 1, std::nullopt, doc::TocPageNumber::kAfter, std::string("a^b\t")});
  toc.entries.push_back({"Sub", 3, std::nullopt, doc::TocPageNumber::kBefore, std::nullopt});
  d.toc = toc;
  ExportContext ctx(d, true);
  // The counter is set by hand so that the ids can be told exactly. It is raised before use, so
  // the first id is 1001, u3e9. The styles part takes five ids without a table of contents and two
  // more with one, which gives 1007 here and 1005 further down.
  ctx.id_counter = 1000;
  std::string text = write_styles_part(ctx);
  EXPECT_EQ(ctx.id_counter, 1007u);
  std::vector<std::string> roots;
  for (const auto& self : attr_values(text, "Self"))
    if (std::regex_match(self, std::regex("u[0-9a-f]+"))) roots.push_back(self);
  EXPECT_EQ(roots, (std::vector<std::string>{"u3e9", "u3ea", "u3eb", "u3ec", "u3ed", "u3ee", "u3ef"}));

  // A table of contents whose story is gone takes no ids and writes nothing.
  d.toc->story = 78;
  ExportContext gone(d, true);
  gone.id_counter = 1000;
  EXPECT_EQ(write_styles_part(gone).find("TOCStyle"), std::string::npos);
  EXPECT_EQ(gone.id_counter, 1005u);
  // These checks read the first export again, not the one with the missing story. In a separator
  // "^" is the escape character, so it is doubled, and a tab becomes "^t". The entry without a
  // separator gets a plain tab.
  EXPECT_EQ(attr_values(text, "Separator"), (std::vector<std::string>{"a^^b^t", "^t"}));
  EXPECT_EQ(attr_values(text, "FormatStyle"),
            (std::vector<std::string>{"ParagraphStyle/TOC Level 1", "ParagraphStyle/TOC Level 3"}));
  EXPECT_EQ(attr_values(text, "TitleStyle"), std::vector<std::string>{"ParagraphStyle/TOC Title"});
  EXPECT_EQ(attr_values(text, "PageNumberPosition"), (std::vector<std::string>{"AfterEntry", "BeforeEntry"}));
}

TEST(IdmlStyles, StyleGroupsAndReferences) {
  doc::Document d;
  doc::Styles styles;
  // A slash splits a name into groups and a style. In the file it becomes ":" in names and "%3a"
  // in ids. "A//B" gives a group with an empty name inside "A", while a name in square brackets is
  // no path and stays at the root, though its slash is still rewritten.
  for (std::string name : {"Body", "Heads/Title", "Heads/Sub/Small", "A//B", "[Old/Spare]"}) {
    doc::ParagraphStyle p;
    p.name = name;
    if (name == "Heads/Title") p.based_on = "[Basic Paragraph]";
    styles.paragraph.push_back(p);
  }
  doc::CellStyle cell;
  cell.name = "Header/Dark";
  cell.insets = doc::Insets{1, 2, 3, 4};
  // Overrides are indexed in the order top, left, bottom, right, as the insets are. Index 1
  // therefore replaces the left inset, and the expected values are 1, 9, 3, 4.
  cell.inset_overrides[1] = 9;
  cell.stroke = doc::CellStroke{};
  // The override for edge 0 sets the top edge on its own, and its weight of 2 wins over the
  // default stroke.
  cell.strokes[0].weight = 2;
  styles.cell.push_back(cell);
  doc::TableStyle table;
  table.name = "[Basic Table]";
  table.column_strokes.next_stroke.kind = doc::StrokeType::of(doc::StrokeKind::kDashed);
  table.row_strokes.next_stroke.kind = doc::StrokeType::of(doc::StrokeKind::kDashed);
  styles.table.push_back(table);
  d.styles = qw::Shared<doc::Styles>(styles);
  ExportContext ctx(d, true);
  std::string text = write_styles_part(ctx);
  for (std::string_view part :
       {"<ParagraphStyleGroup Self=\"ParagraphStyleGroup/Heads\" Name=\"Heads\">",
        "<ParagraphStyle Self=\"ParagraphStyle/Heads%3aTitle\" Name=\"Heads:Title\" Imported=\"false\" "
        "NextStyle=\"ParagraphStyle/Heads%3aTitle\">",
        "<BasedOn type=\"object\">ParagraphStyle/$ID/NormalParagraphStyle</BasedOn>",
        "<ParagraphStyleGroup Self=\"ParagraphStyleGroup/Heads%3aSub\" Name=\"Sub\">",
        "Self=\"ParagraphStyle/Heads%3aSub%3aSmall\"", "<ParagraphStyleGroup Self=\"ParagraphStyleGroup/A%3a\" Name=\"\">",
        "<ParagraphStyle Self=\"ParagraphStyle/[Old%3aSpare]\" Name=\"[Old:Spare]\"",
        "<CellStyle Self=\"CellStyle/Header%3aDark\" Name=\"Header:Dark\" TopInset=\"1\" LeftInset=\"9\" "
        "BottomInset=\"3\" RightInset=\"4\" TopEdgeStrokeWeight=\"2\"",
        "EndRowStrokeType=\"StrokeStyle/$ID/Dashed\"", "EndColumnLineStyle=\"StrokeStyle/$ID/Dashed\">"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Rows and columns name the same property differently: "EndRowStrokeType" but
  // "EndColumnLineStyle". This check keeps the row spelling from being carried over to columns.
  EXPECT_EQ(text.find("EndColumnStrokeType"), std::string::npos);
  // The built-in "[No table style]" comes first; "[Basic Table]" is the
  // document's own and is not added a second time.
  EXPECT_EQ(text.find("TableStyle/$ID/[Basic Table]"), text.rfind("TableStyle/$ID/[Basic Table]"));
  EXPECT_LT(text.find("TableStyle/$ID/[No table style]"), text.find("TableStyle/$ID/[Basic Table]"));
  // Styles come before the subgroups inside a group: "Body" and "[Old/Spare]" first.
  EXPECT_LT(text.find("ParagraphStyle/[Old%3aSpare]"), text.find("ParagraphStyleGroup/Heads"));
  // The default object styles complete the document's (here none).
  EXPECT_NE(text.find("ObjectStyle/$ID/[Normal Text Frame]"), std::string::npos);
}

TEST(IdmlResources, GraphicPartOfANewDocument) {
  doc::Document d = doc::new_document({});
  ExportContext ctx(d, true);
  pugi::xml_document xml;
  XmlElement root = new_part_root(xml, "Graphic");
  write_graphic_part(ctx, root);
  std::string text = write_xml_part(root);
  std::vector<std::string> expected = {"Color", "Color", "Color", "Ink", "Ink", "Ink", "Ink", "Swatch"};
  expected.insert(expected.end(), 18, "StrokeStyle");
  auto names = child_names(text);
  // The new document's own colour swatches come after the fixed three.
  std::vector<std::string> without_own;
  std::size_t colors = 0;
  for (const auto& n : names)
    if (n != "Color" || colors++ < 3) without_own.push_back(n);
  EXPECT_EQ(without_own, expected);
  // The fixed colours come first in a set order, so the index alone identifies them: black at 0,
  // and at 2 the one with all four inks at 100.
  EXPECT_EQ(attr_values(text, "ColorValue")[0], "0 0 0 100");
  EXPECT_EQ(attr_values(text, "ColorValue")[2], "100 100 100 100");
}

}  // namespace
}  // namespace qw::idml
