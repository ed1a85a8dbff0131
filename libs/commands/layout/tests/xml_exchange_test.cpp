// XML export, validation against the loaded DTD and import through the
// engine's entry point; every exported text is also checked by xmllint.
#include "group_fixture.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "qw/commands/layout/xml_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

// Builds up a document frame by frame. The tests then move `d` into a `Fixture`, after which no
// more frames can be added here, but the story ids returned before stay usable for lookups in the
// fixture's document.
struct Frames {
  doc::Document d = doc::new_document({});
  // A text frame whose top is `top`, tagged `tag`; returns its story id.
  StoryId frame(double top, const std::string& tag, const std::string& text) {
    // Frames are 40 high, so tops that lie at least 50 apart keep them from overlapping and give a
    // clear reading order.
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {50, top}, {300, top + 40},
                                                  d.layers.front().id, text, doc::default_para_format());
    EXPECT_TRUE(made);
    // The pair holds the item's id and then the story's. The tag belongs to the item, while
    // callers need the story to look at its text.
    doc::item_by_id_mut(d, made->first)->extras.mut().xml_tag = tag;
    return made->second;
  }
};

struct Fixture : testing::GroupFixture {
  explicit Fixture(doc::Document d) : GroupFixture(testing::group_table<xml_commands>(), std::move(d)) {}
  std::string exported() {
    // The command is executed directly, so the text comes out of the JSON value as it is, without
    // the quoting and escaping of an answer in text form.
    auto r = engine::execute_command(engine, "file.exportXml", json::Value::object({}));
    EXPECT_TRUE(r);
    if (!r) return {};
    return r->find("text")->as_string()->c_str();
  }
};

// Every call in a process gives the same directory, so its files are overwritten from one check to
// the next.
fs::path scratch_dir() {
  fs::path dir = fs::temp_directory_path() / fmt::format("qw_xml_exchange_{}", ::getpid());
  fs::create_directories(dir);
  return dir;
}

// xmllint's verdict on a text: true when it exits 0. The standalone
// declaration is left out: with it, xmllint also requires element content
// declared in an external DTD to hold no white space, which is a rule of
// standalone documents and not of the content models compared here.
bool xmllint_accepts(std::string text, const std::string& extra = "") {
  const fs::path file = scratch_dir() / "lint.xml";
  // 17 is the length of ` standalone="yes"` with its leading space, so what remains is a complete
  // XML declaration.
  if (auto at = text.find(" standalone=\"yes\""); at != std::string::npos) text.erase(at, 17);
  // Binary mode keeps the line feeds as exported; the stream closes before xmllint is started.
  std::ofstream(file, std::ios::binary) << text;
  // `extra` carries further options such as `--dtdvalid`. All output is dropped, as only the exit
  // status counts.
  const std::string cmd = "xmllint --noout " + extra + " '" + file.string() + "' >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

TEST(XmlExport, LinesOfTheExport) {
  {
    // Without any tagged frame the root element is still written, with its start and end tags on
    // separate lines.
    Fixture f(doc::new_document({}));
    EXPECT_EQ(f.exported(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Root>\n</Root>\n");
  }
  Frames frames;
  // The text has all the characters of interest: `&` and the double quote are escaped in the
  // export, the apostrophe is not, and the line feed between the paragraphs is kept.
  StoryId story = frames.frame(100, "story", "A & B \"q\" 'a'\nC");
  frames.frame(200, "empty", "");
  Fixture f(std::move(frames.d));
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Root>\n";
  EXPECT_EQ(f.exported(), head + "  <story>A &amp; B &quot;q&quot; 'a'\nC</story>\n  <empty></empty>\n</Root>\n");
  EXPECT_TRUE(xmllint_accepts(f.exported()));

  // The second paragraph's style mapped to head: the structured form.
  doc::Document d = *f.slot().document;
  doc::Story& s = d.stories.at(story).mut();
  // Paragraph 1 is "C", the text after the line feed. The first paragraph keeps its unmapped style
  // and therefore stays bare text in the structured form.
  s.paras.edit(1).style = "Heading";
  d.xml.style_map.emplace_back("Heading", "head");
  // The document in the slot is shared, so the test changes a copy and puts that in its place.
  f.slot().document = std::make_shared<doc::Document>(d);
  EXPECT_EQ(f.exported(), head +
                              "  <story>\n    A &amp; B &quot;q&quot; 'a'\n    <head>C</head>\n  </story>\n"
                              "  <empty></empty>\n</Root>\n");
  EXPECT_TRUE(xmllint_accepts(f.exported()));
}

TEST(XmlExport, InlineTagsMarkersAndForbiddenCharacters) {
  Frames frames;
  StoryId story = frames.frame(100, "p", "abcde\xEE\x80\x8A\x01x\nyz");
  // Runs: "ab" em, "cd" em, "e" b, the marker and the control character
  // untagged, "x" and the line feed i, "yz" i.
  doc::Story& s = frames.d.stories.at(story).mut();
  // Run lengths count bytes and have to add up to the whole text: 2+2+1+4+2+2 is 13. The run of 4
  // is the three-byte marker and the one-byte control character.
  s.chars.clear();
  for (auto [len, tag] : std::vector<std::pair<std::size_t, const char*>>{{2, "em"}, {2, "em"}, {1, "b"}, {4, ""},
                                                                          {2, "i"}, {2, "i"}}) {
    doc::CharRun run;
    run.len = len;
    // An untagged run gets no override at all, rather than an empty tag.
    if (*tag) run.format.mut().over.xml_tag = std::string(tag);
    s.chars.push_back(run);
  }
  Fixture f(std::move(frames.d));
  const std::string text = f.exported();
  // Neighbouring runs with the same tag become one element, so the two `em` runs give `abcd`. The
  // marker and the control character are left out. The `i` element is closed before the line feed
  // and opened again after it, although both runs carry the same tag.
  EXPECT_NE(text.find("  <p><em>abcd</em><b>e</b><i>x</i>\n<i>yz</i></p>\n"), std::string::npos) << text;
  EXPECT_TRUE(xmllint_accepts(text));
}

TEST(XmlExport, BadNamesAreRefusedAndPathsConfined) {
  Frames frames;
  frames.frame(100, "bad name", "x");
  Fixture f(std::move(frames.d));
  EXPECT_EQ(f.run("file.exportXml"), testing::invalid_params("file.exportXml", "`bad name` isn't a valid XML name"));
  doc::Document d = *f.slot().document;
  // The root's name is broken and all items get a valid tag, so the refusal that follows can only
  // be about the root.
  d.xml.root = "1root";
  for (auto& spread : d.spreads)
    for (auto& item : spread.mut().items) item.mut().extras.mut().xml_tag = "ok";
  f.slot().document = std::make_shared<doc::Document>(d);
  EXPECT_EQ(f.run("file.exportXml"), testing::invalid_params("file.exportXml", "`1root` isn't a valid XML name"));
  // `xml.validate` refuses to run without a DTD, so one is set to let it get as far as the root's
  // name.
  d.xml.dtd = "<!ELEMENT r ANY>";
  f.slot().document = std::make_shared<doc::Document>(d);
  EXPECT_EQ(f.run("xml.validate"), testing::invalid_params("xml.validate", "`1root` isn't a valid XML name"));
  d.xml.root = "r";
  f.slot().document = std::make_shared<doc::Document>(d);
  const fs::path out = scratch_dir() / "out.xml";
  // With a path the text goes to the file, and the answer gives the byte count and the path
  // instead.
  const std::string result = f.run("file.exportXml", fmt::format(R"({{"path":"{}"}})", out.string()));
  // Has to stop the test here if the file is missing, because `file_size` below would throw.
  ASSERT_TRUE(fs::exists(out)) << result;
  EXPECT_EQ(result, fmt::format(R"({{"bytes":{},"path":"{}"}})", fs::file_size(out), out.string()));
  EXPECT_EQ(system(("xmllint --noout '" + out.string() + "'").c_str()), 0);
}

// The document's export checked against a DTD by the command and by
// xmllint --dtdvalid; the two verdicts agree.
TEST(XmlValidate, AgreesWithXmllint) {
  struct Case {
    const char* dtd;
    std::vector<std::pair<const char*, const char*>> frames;  // tag, text
  } cases[] = {
      {"<!ELEMENT Root (title, body*)> <!ELEMENT title (#PCDATA)> <!ELEMENT body (#PCDATA)>",
       {{"title", "T"}, {"body", "B"}}},
      {"<!ELEMENT Root (title, body*)> <!ELEMENT title (#PCDATA)> <!ELEMENT body (#PCDATA)>",
       {{"body", "B"}, {"title", "T"}}},
      {"<!ELEMENT Root (title+)> <!ELEMENT title EMPTY>", {{"title", ""}}},
      {"<!ELEMENT Root (title+)> <!ELEMENT title EMPTY>", {{"title", "x"}}},
      {"<!ELEMENT Root ANY> <!ELEMENT title (#PCDATA)>", {{"title", "x"}, {"other", "y"}}},
      {"<!ENTITY % m \"a | b\"> <!ELEMENT Root (%m;)*> <!ELEMENT a (#PCDATA)> <!ELEMENT b (#PCDATA)>",
       {{"a", "1"}, {"b", "2"}, {"a", "3"}}},
      {"<!ELEMENT Root (a, b)> <!ELEMENT a (#PCDATA)> <!ELEMENT b (#PCDATA)>", {{"a", "1"}}},
  };
  // Each case gets its own document, so neither tags nor a DTD carry over from the case before.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Frames frames;
    double top = 50;
    // `top` is raised before use: the first frame is at 100, the next at 150, and so on. The
    // reading order is thus the order in which the case lists them.
    for (auto [tag, text] : cases[i].frames) frames.frame(top += 50, tag, text);
    Fixture f(std::move(frames.d));
    EXPECT_EQ(f.run("xml.validate"), "command `xml.validate` is not available right now: load a DTD first");
    // A success answer starts with `{"elements"`, so the word is found at position 2; a refusal
    // would put it elsewhere or not have it.
    ASSERT_EQ(f.run("xml.loadDtd", json::to_compact(json::Value::object({{"text", cases[i].dtd}})).value()).find("elements"), 2u);
    auto r = engine::execute_command(f.engine, "xml.validate", json::Value::object({}));
    ASSERT_TRUE(r) << i;
    const bool ours = *r->find("valid")->get_bool();
    const fs::path dtd = scratch_dir() / "case.dtd";
    // xmllint gets the same DTD text the command loaded, so both judge by the same rules.
    std::ofstream(dtd) << cases[i].dtd;
    // No fixed verdict is written down: the case holds when both accept or both refuse. With the
    // model `(title, body*)`, for example, title before body is accepted and body before title is
    // refused.
    EXPECT_EQ(ours, xmllint_accepts(f.exported(), "--dtdvalid '" + dtd.string() + "'"))
        << "case " << i << ": " << json::to_compact(*r).value();
  }
}

TEST(XmlValidate, ProblemsAreListed) {
  Frames frames;
  frames.frame(100, "b", "x");
  Fixture f(std::move(frames.d));
  // `a` is declared first and becomes the root, which is why the problem's path starts with `a`.
  EXPECT_EQ(f.run("xml.loadDtd", R"({"text":"<!ELEMENT a (b)+> <!ELEMENT b EMPTY>"})"), R"({"elements":2})");
  // A document that breaks the DTD is not a failed command: the answer lists the problems, and the
  // index in the path counts from 1.
  EXPECT_EQ(f.run("xml.validate"),
            R"({"problems":[{"message":"`b` should be empty","path":"a/b[1]"}],"valid":false})");
  EXPECT_EQ(f.run("xml.deleteDtd"), "null");
  EXPECT_EQ(f.run("xml.deleteDtd"), "command `xml.deleteDtd` is not available right now: no DTD loaded");
}

TEST(XmlImport, RecordsFillTaggedFramesInReadingOrder) {
  // In the first case three records meet two frames, so one is unmatched, and the prefix in
  // `x:story` is ignored. Lines are trimmed and outer blank ones dropped, but a blank line between
  // two others stays. Character references and CDATA become text, while `&nbsp;` and comments
  // vanish. In a story with child elements, each child with text gives a paragraph; loose text
  // between them, deeper elements and the empty `<e/>` give nothing. An empty input places nothing
  // and is no error.
  struct Case {
    const char* xml;
    const char* result;
    std::vector<std::string> texts;  // of the two story frames, in reading order
  } cases[] = {
      {"<r><story>one</story><x:story>two</x:story><story>three</story></r>", R"({"placed":2,"unmatched":1})",
       {"one", "two"}},
      {"<r><story>\n  a  \n\n b \n</story></r>", R"({"placed":1,"unmatched":0})", {"a\n\nb", "old 2"}},
      {"<r><story>x&#233;&nbsp;y<!-- c --><![CDATA[<z>]]></story></r>", R"({"placed":1,"unmatched":0})",
       {"x\xC3\xA9y<z>", "old 2"}},
      {"<r><story><p> P1 </p>lost<q>Q<i>gone</i></q><e/></story></r>", R"({"placed":1,"unmatched":0})",
       {"P1\nQ", "old 2"}},
      {"", R"({"placed":0,"unmatched":0})", {"old 1", "old 2"}},
      // A line feed inside a styled element: two paragraphs of its style.
      {"<r><story><p>a\nb</p>c</story></r>", R"({"placed":1,"unmatched":0})", {"a\nb", "old 2"}},
  };
  for (const Case& c : cases) {
    Frames frames;
    // Both frames carry the same tag, so position alone decides which record goes where: the upper
    // frame takes the first.
    StoryId a = frames.frame(100, "story", "old 1");
    StoryId b = frames.frame(200, "story", "old 2");
    frames.d.styles.mut().paragraph.push_back(doc::ParagraphStyle{});
    frames.d.styles.mut().paragraph.back().name = "Para";
    // Imported `<p>` elements get the style `Para` through this mapping; `q` has none.
    frames.d.xml.style_map.emplace_back("Para", "p");
    Fixture f(std::move(frames.d));
    // Building the parameters as a JSON value escapes the quotes and line feeds of the XML.
    EXPECT_EQ(f.run("file.importXml", json::to_compact(json::Value::object({{"text", c.xml}})).value()), c.result)
        << c.xml;
    EXPECT_EQ(f.doc().stories.at(a)->text, c.texts[0]) << c.xml;
    EXPECT_EQ(f.doc().stories.at(b)->text, c.texts[1]) << c.xml;
    // The import replaces text, runs and paragraphs together, so the story has to pass its own
    // consistency check afterwards.
    EXPECT_TRUE(doc::validate_story(*f.doc().stories.at(a))) << c.xml;
    // This test has to come first, since the text it looks for also contains the `<p>` of the next
    // branch.
    if (std::string(c.xml).find("<p>a") != std::string::npos) {
      EXPECT_EQ(f.doc().stories.at(a)->paras.size(), 2u);
      EXPECT_EQ(f.doc().stories.at(a)->paras.at(1).style, "Para");
    } else if (std::string(c.xml).find("<p>") != std::string::npos) {
      EXPECT_EQ(f.doc().stories.at(a)->paras.at(0).style, "Para");
      // `q` is not in the style map, so its paragraph falls back to the basic style.
      EXPECT_EQ(f.doc().stories.at(a)->paras.at(1).style, "[Basic Paragraph]");
    }
  }
}

TEST(XmlImport, MalformedInputChangesNothing) {
  Frames frames;
  frames.frame(100, "story", "old");
  Fixture f(std::move(frames.d));
  auto before = f.slot().document;
  // A bare `&`, an end tag that doesn't match, and a reference to character 0, which XML doesn't
  // allow.
  for (const char* xml : {"<r><story>a & b</story></r>", "<r><story>a</r>", "<r><story>&#0;</story></r>"}) {
    const std::string got = f.run("file.importXml", json::to_compact(json::Value::object({{"text", xml}})).value());
    // Only the start of the message is compared; the parser's own detail after it may differ.
    EXPECT_TRUE(got.starts_with("invalid parameters for `file.importXml`: not well-formed XML: ")) << got;
  }
  EXPECT_EQ(f.run("file.importXml"), testing::invalid_params("file.importXml", "`path` or `text` required"));
  // One pointer comparison covers all the refused calls above: none of them may have replaced the
  // document.
  EXPECT_EQ(f.slot().document, before);
}

TEST(XmlImport, ExportedDocumentComesBack) {
  Frames frames;
  StoryId a = frames.frame(100, "story", "First & \"one\"");
  Fixture f(std::move(frames.d));
  const std::string xml = f.exported();
  doc::Document d = *f.slot().document;
  d.stories.at(a).mut().text = "changed";
  // Text and runs have to agree, and "changed" is 7 bytes long, so the story's only run is set to
  // 7.
  d.stories.at(a).mut().chars.front().len = 7;
  f.slot().document = std::make_shared<doc::Document>(d);
  EXPECT_EQ(f.run("file.importXml", json::to_compact(json::Value::object({{"text", xml}})).value()),
            R"({"placed":1,"unmatched":0})");
  // The `&amp;` and `&quot;` written by the export are turned back into plain characters, so the
  // text is equal to the one before.
  EXPECT_EQ(f.doc().stories.at(a)->text, "First & \"one\"");
}

}  // namespace
}  // namespace qw::commands
