// The PresentationML package: content types, relationships, presentation,
// one master, one blank layout, one theme, the slides, document properties,
// embedded fonts and media, zipped in memory.
#include <cmath>

#include <fmt/format.h>

#include "qw/base/utc.hpp"
#include "qw/package/zip_writer.hpp"
#include "writer.hpp"

namespace qw::pptx {

namespace {

// Each XML part starts with this declaration.
constexpr std::string_view kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr std::string_view kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr std::string_view kNsP = "http://schemas.openxmlformats.org/presentationml/2006/main";
// The common prefix of the relationship types, ending in a slash so that rel_type can append a
// bare name such as "slide". The core properties type lies under another prefix and is written out
// in full where it is needed.
constexpr std::string_view kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kPkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string rel_type(std::string_view name) { return std::string(kRel) + std::string(name); }

// The namespace declarations for the root elements of presentation, slide, master, layout and view
// parts. The text starts with a space because it is placed directly after the element name.
std::string three_ns() {
  return fmt::format(R"( xmlns:a="{}" xmlns:r="{}" xmlns:p="{}")", kNsA, kNsR, kNsP);
}

// The group properties that must open a shape tree, before any shape. They take id 1, so shapes
// placed after them on a slide need other ids.
constexpr std::string_view kEmptyTreeOpening =
    R"(<p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/><a:chOff x="0" y="0"/><a:chExt cx="0" cy="0"/></a:xfrm></p:grpSpPr>)";

// A slide side in EMU, of which 914400 make an inch. PowerPoint accepts 1 to 56 inches, and 56 *
// 914400 is 51206400, so sizes outside are pulled to the nearer limit. A value that is not finite
// gets the lower limit before any conversion to an integer.
std::string slide_size(double v) {
  if (!std::isfinite(v)) return "914400";
  return std::to_string(std::clamp<std::int64_t>(to_emu(v), 914400, 51206400));
}

// Formats a time as W3CDTF in UTC. The year is held to 0 through 9999 because the form has four
// digits: year 12000 would otherwise print five and make the property invalid.
std::string utc_text(std::int64_t seconds) {
  const UtcTime t = utc_from_seconds(seconds);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", std::clamp<std::int64_t>(t.year, 0, 9999), t.month, t.day,
                     t.hour, t.minute, t.second);
}

// Builds the one theme that the master refers to. Its twelve colour names are those the master's
// colour map points at, and the schema wants all of them, in this order.
std::string theme() {
  std::string colors;
  for (const auto& [name, val] : {std::pair{"dk1", "000000"}, {"lt1", "FFFFFF"}, {"dk2", "44546A"}, {"lt2", "E7E6E6"},
                                  {"accent1", "4472C4"}, {"accent2", "ED7D31"}, {"accent3", "A5A5A5"},
                                  {"accent4", "FFC000"}, {"accent5", "5B9BD5"}, {"accent6", "70AD47"},
                                  {"hlink", "0563C1"}, {"folHlink", "954F72"}})
    colors += fmt::format(R"(<a:{0}><a:srgbClr val="{1}"/></a:{0}>)", name, val);
  const std::string font = R"(<a:latin typeface="Arial"/><a:ea typeface=""/><a:cs typeface=""/>)";
  // phClr stands for the colour given by whoever refers to the style, so one fill serves for all
  // colours.
  const std::string fill = R"(<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>)";
  // The format scheme needs at least three entries in each of its style lists, so the same plain
  // entry is repeated. The master's background reference 1001 picks the first entry of the
  // background fill list.
  const std::string fills = fill + fill + fill;
  const std::string line = R"(<a:ln w="6350">)" + fill + "</a:ln>";
  const std::string effect = "<a:effectStyle><a:effectLst/></a:effectStyle>";
  return fmt::format(
      R"({}<a:theme xmlns:a="{}" name="Omvex Rodove"><a:themeElements><a:clrScheme name="Quirewright">{}</a:clrScheme><a:fontScheme name="Quirewright"><a:majorFont>{}</a:majorFont><a:minorFont>{}</a:minorFont></a:fontScheme><a:fmtScheme name="Quirewright"><a:fillStyleLst>{}</a:fillStyleLst><a:lnStyleLst>{}{}{}</a:lnStyleLst><a:effectStyleLst>{}{}{}</a:effectStyleLst><a:bgFillStyleLst>{}</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>)",
      kDecl, kNsA, colors, font, font, fills, line, line, line, effect, effect, effect, fills);
}

// A view without a copy. The string must stay alive and unchanged until the zip is written, so a
// temporary must not be passed in.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

// Writes any relationship part, keeping the order given. Only the target is escaped; ids and types
// are inserted as they are and must already be valid attribute text.
std::string write_relationships(const std::vector<SlideRel>& rels) {
  std::string out = fmt::format(R"({}<Relationships xmlns="{}">)", kDecl, kPkgRel);
  for (const auto& r : rels)
    out += fmt::format(R"(<Relationship Id="{}" Type="{}" Target="{}"/>)", r.id, r.type, escape_pptx_text(r.target));
  return out + "</Relationships>";
}

namespace {

// The content types: of the parts by extension, and of each part that has
// its own (the presentation's, the slides').
std::string content_types(std::size_t n) {
  // The defaults go by extension and cover relationships, media and fonts. Media names must use
  // exactly these extensions, so a JPEG file ends in "jpeg". A new media format needs a line here
  // as well.
  std::string types = fmt::format(
      R"({}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/><Default Extension="jpeg" ContentType="image/jpeg"/><Default Extension="gif" ContentType="image/gif"/><Default Extension="svg" ContentType="image/svg+xml"/><Default Extension="fntdata" ContentType="application/x-fontdata"/>)",
      kDecl);
  const std::string_view ov = "application/vnd.openxmlformats-officedocument.";
  // The default for "xml" says only that a part is XML, so each part with a meaning of its own
  // needs an override. Part names here start with a slash, while the zip entries for the same
  // parts do not.
  for (const auto& [part, type] :
       {std::pair{"/ppt/presentation.xml", "presentationml.presentation.main+xml"},
        {"/ppt/slideMasters/slideMaster1.xml", "presentationml.slideMaster+xml"},
        {"/ppt/slideLayouts/slideLayout1.xml", "presentationml.slideLayout+xml"},
        {"/ppt/theme/theme1.xml", "theme+xml"},
        {"/ppt/presProps.xml", "presentationml.presProps+xml"},
        {"/ppt/viewProps.xml", "presentationml.viewProps+xml"},
        {"/ppt/tableStyles.xml", "presentationml.tableStyles+xml"}})
    types += fmt::format(R"(<Override PartName="{}" ContentType="{}{}"/>)", part, ov, type);
  types += R"(<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)";
  types += fmt::format(R"(<Override PartName="/docProps/app.xml" ContentType="{}extended-properties+xml"/>)", ov);
  // Slides are numbered from 1, as in the entry names and in the presentation's relationships.
  for (std::size_t i = 1; i <= n; ++i)
    types += fmt::format(R"(<Override PartName="/ppt/slides/slide{}.xml" ContentType="{}presentationml.slide+xml"/>)", i, ov);
  types += "</Types>";
  return types;
}

// The presentation part with its relationships: the master, the slides,
// the properties, the theme and the embedded fonts (whose files it names).
struct PresentationPart {
  std::string xml, rels;
  // Pointers into the slots of the PackageInput, which must outlive this struct. The position
  // gives the file name: element 0 becomes font1.fntdata.
  std::vector<const std::vector<std::uint8_t>*> font_files;
};

// Hands out relationship ids while building the XML that quotes them, so both texts agree. The
// order is master, slides, four property and theme parts, then fonts. With three slides, the
// slides get rId2 to rId4, the four parts rId5 to rId8 and the first font rId9.
PresentationPart presentation_part(const PackageInput& in) {
  const std::size_t n = in.slides.size();
  std::vector<SlideRel> pres_rels{{"rId1", rel_type("slideMaster"), "slideMasters/slideMaster1.xml"}};
  std::string slide_ids;
  for (std::size_t i = 1; i <= n; ++i) {
    pres_rels.push_back({fmt::format("rId{}", i + 1), rel_type("slide"), fmt::format("slides/slide{}.xml", i)});
    // Slide ids must be 256 or more, so the first slide gets 255 + 1. The relationship number is
    // one ahead of the slide number because rId1 is the master.
    slide_ids += fmt::format(R"(<p:sldId id="{}" r:id="rId{}"/>)", 255 + i, i + 1);
  }
  for (const auto& [type, target] : {std::pair{"presProps", "presProps.xml"}, {"viewProps", "viewProps.xml"},
                                     {"theme", "theme/theme1.xml"}, {"tableStyles", "tableStyles.xml"}})
    pres_rels.push_back({fmt::format("rId{}", pres_rels.size() + 1), rel_type(type), target});
  PresentationPart out;
  std::vector<const std::vector<std::uint8_t>*>& font_files = out.font_files;
  std::string font_list;
  // The order matches the slot index computed in embed_used_fonts; the names are the elements the
  // schema allows inside an embedded font.
  static constexpr std::array<std::string_view, 4> kSlots{"regular", "bold", "italic", "boldItalic"};
  for (const auto& family : in.fonts) {
    std::string entry = fmt::format(R"(<p:embeddedFont><p:font typeface="{}"/>)", escape_pptx_text(family.typeface));
    for (std::size_t slot = 0; slot < 4; ++slot) {
      if (!family.slots[slot]) continue;
      // Takes the address of the stored blob, which spares a copy of a whole font file. The
      // pointer goes in before the name is formed, so size() is already the one-based file number.
      font_files.push_back(&*family.slots[slot]);
      const std::string id = fmt::format("rId{}", pres_rels.size() + 1);
      pres_rels.push_back({id, rel_type("font"), fmt::format("fonts/font{}.fntdata", font_files.size())});
      entry += fmt::format(R"(<p:{} r:id="{}"/>)", kSlots[slot], id);
    }
    font_list += entry + "</p:embeddedFont>";
  }
  // The attribute and the font list appear together or not at all. When no font was embedded, the
  // presentation carries neither.
  const bool embedded = !font_files.empty();
  // The children stand in the order the schema prescribes, with the font list after the notes
  // size. The master id is 2147483648, the lowest allowed for masters and layouts, and the layout
  // takes the next number because the two kinds share one range.
  out.xml = fmt::format(
      R"({}<p:presentation{} saveSubsetFonts="1"{}><p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst><p:sldIdLst>{}</p:sldIdLst><p:sldSz cx="{}" cy="{}"/><p:notesSz cx="6858000" cy="9144000"/>{}<p:defaultTextStyle><a:defPPr><a:defRPr lang="en-US"/></a:defPPr></p:defaultTextStyle></p:presentation>)",
      kDecl, three_ns(), embedded ? R"( embedTrueTypeFonts="1")" : "", slide_ids, slide_size(in.width),
      slide_size(in.height), embedded ? "<p:embeddedFontLst>" + font_list + "</p:embeddedFontLst>" : "");
  out.rels = write_relationships(pres_rels);
  return out;
}

// Title, author and creation time are left out when not given. No clock is read here, so the same
// input gives the same properties.
std::string core_properties(const PackageInput& in) {
  std::string core = fmt::format(
      R"({}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)",
      kDecl);
  if (!in.title.empty()) core += fmt::format("<dc:title>{}</dc:title>", escape_pptx_text(in.title));
  if (!in.author.empty()) core += fmt::format("<dc:creator>{}</dc:creator>", escape_pptx_text(in.author));
  if (in.created)
    core += fmt::format(R"(<dcterms:created xsi:type="dcterms:W3CDTF">{}</dcterms:created>)", utc_text(*in.created));
  core += "</cp:coreProperties>";
  return core;
}

}  // namespace

// Builds each text part as a local string, then lists views of them as zip entries. The strings
// must therefore live until write_zip returns, which is why even small parts have their own
// variable.
Res<std::vector<std::uint8_t>> write_pptx_package(const PackageInput& in) {
  const std::size_t n = in.slides.size();
  const std::string types = content_types(n);

  // Targets in this part are relative to the package root. Those of the presentation are relative
  // to ppt/, and those of slides, master and layout climb one folder with "../".
  const std::string root_rels = write_relationships(
      {{"rId1", rel_type("officeDocument"), "ppt/presentation.xml"},
       {"rId2", "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties", "docProps/core.xml"},
       {"rId3", rel_type("extended-properties"), "docProps/app.xml"}});

  const PresentationPart presentation = presentation_part(in);
  const std::string pres_props = fmt::format("{}<p:presentationPr{}/>", kDecl, three_ns());
  const std::string view_props = fmt::format(
      R"({}<p:viewPr{}><p:normalViewPr><p:restoredLeft sz="15620"/><p:restoredTop sz="94660"/></p:normalViewPr><p:slideViewPr><p:cSldViewPr><p:cViewPr varScale="1"><p:scale><a:sx n="100" d="100"/><a:sy n="100" d="100"/></p:scale><p:origin x="0" y="0"/></p:cViewPr></p:cSldViewPr></p:slideViewPr><p:gridSpacing cx="76200" cy="76200"/></p:viewPr>)",
      kDecl, three_ns());
  // The doubled braces are fmt's way of writing a single brace.
  const std::string table_styles = fmt::format(
      R"({}<a:tblStyleLst xmlns:a="{}" def="{{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}}"/>)", kDecl, kNsA);
  const std::string master = fmt::format(
      R"({}<p:sldMaster{}><p:cSld><p:bg><p:bgRef idx="1001"><a:schemeClr val="bg1"/></p:bgRef></p:bg><p:spTree>{}</p:spTree></p:cSld><p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/><p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst><p:txStyles><p:titleStyle><a:lvl1pPr><a:defRPr sz="4400"/></a:lvl1pPr></p:titleStyle><p:bodyStyle><a:lvl1pPr><a:defRPr sz="1800"/></a:lvl1pPr></p:bodyStyle><p:otherStyle><a:lvl1pPr><a:defRPr sz="1800"/></a:lvl1pPr></p:otherStyle></p:txStyles></p:sldMaster>)",
      kDecl, three_ns(), kEmptyTreeOpening);
  // The ids are tied to the master's XML, whose layout list names rId1. The theme is found by its
  // relationship type alone.
  const std::string master_rels = write_relationships({{"rId1", rel_type("slideLayout"), "../slideLayouts/slideLayout1.xml"},
                                                       {"rId2", rel_type("theme"), "../theme/theme1.xml"}});
  const std::string layout = fmt::format(
      R"({}<p:sldLayout{} type="blank" preserve="1"><p:cSld name="Blank"><p:spTree>{}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>)",
      kDecl, three_ns(), kEmptyTreeOpening);
  // Master and layout refer to each other: the master lists the layout, and the layout names its
  // master here.
  const std::string layout_rels =
      write_relationships({{"rId1", rel_type("slideMaster"), "../slideMasters/slideMaster1.xml"}});
  const std::string theme_xml = theme();
  // Both lists are filled completely before any view of their elements is taken. A later push_back
  // could move the strings and leave the views pointing at old storage.
  std::vector<std::string> slides, slide_rels;
  for (const Slide& slide : in.slides) {
    // The shapes arrive as finished XML and are inserted unescaped behind the tree's opening; only
    // the slide name is plain text and is escaped. The name attribute is dropped when the name is
    // empty.
    slides.push_back(fmt::format(
        R"({}<p:sld{}><p:cSld{}><p:spTree>{}{}</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>)",
        kDecl, three_ns(), slide.name.empty() ? "" : fmt::format(R"( name="{}")", escape_pptx_text(slide.name)),
        kEmptyTreeOpening, slide.xml));
    // rId1 of every slide is the layout. The slide's own relationships follow with the ids they
    // already have, which start at rId2 in slide_image_rel_id; the slide XML quotes them, so they
    // cannot be renumbered here.
    std::vector<SlideRel> rels{{"rId1", rel_type("slideLayout"), "../slideLayouts/slideLayout1.xml"}};
    rels.insert(rels.end(), slide.rels.begin(), slide.rels.end());
    slide_rels.push_back(write_relationships(rels));
  }
  const std::string core = core_properties(in);
  const std::string app = fmt::format(
      R"({}<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes"><Application>Omvex Rodove</Application><Slides>{}</Slides><PresentationFormat>Custom</PresentationFormat></Properties>)",
      kDecl, n);

  // Entry names must match the content type overrides and the relationship targets exactly. A part
  // renamed in one place only makes the package unreadable.
  std::vector<package::ZipEntry> entries{
      {"[Content_Types].xml", bytes_of(types)},
      {"_rels/.rels", bytes_of(root_rels)},
      {"ppt/presentation.xml", bytes_of(presentation.xml)},
      {"ppt/_rels/presentation.xml.rels", bytes_of(presentation.rels)},
      {"ppt/presProps.xml", bytes_of(pres_props)},
      {"ppt/viewProps.xml", bytes_of(view_props)},
      {"ppt/tableStyles.xml", bytes_of(table_styles)},
      {"ppt/slideMasters/slideMaster1.xml", bytes_of(master)},
      {"ppt/slideMasters/_rels/slideMaster1.xml.rels", bytes_of(master_rels)},
      {"ppt/slideLayouts/slideLayout1.xml", bytes_of(layout)},
      {"ppt/slideLayouts/_rels/slideLayout1.xml.rels", bytes_of(layout_rels)},
      {"ppt/theme/theme1.xml", bytes_of(theme_xml)},
  };
  // Part names count from 1 while the vectors count from 0.
  for (std::size_t i = 0; i < n; ++i) {
    entries.push_back({fmt::format("ppt/slides/slide{}.xml", i + 1), bytes_of(slides[i])});
    entries.push_back({fmt::format("ppt/slides/_rels/slide{}.xml.rels", i + 1), bytes_of(slide_rels[i])});
  }
  entries.push_back({"docProps/core.xml", bytes_of(core)});
  entries.push_back({"docProps/app.xml", bytes_of(app)});
  // Gives each blob the name that presentation_part wrote into the relationships for the same
  // position.
  for (std::size_t k = 0; k < presentation.font_files.size(); ++k)
    entries.push_back({fmt::format("ppt/fonts/font{}.fntdata", k + 1), *presentation.font_files[k]});
  // Media are compressed already, except SVG.
  if (in.media)
    for (const MediaFile& m : *in.media) entries.push_back({"ppt/media/" + m.name, m.bytes, !m.name.ends_with(".svg")});
  // A failure to zip is passed to the caller, and export_pptx turns its message into a PptxError.
  return package::write_zip(entries);
}

}  // namespace qw::pptx
