// The XML structure rows through the engine's entry point: tags and their
// colours, tagged frames and text, the style map and the DTD.
#include "group_fixture.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <unistd.h>
#include <string>

#include "qw/commands/layout/xml_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::commands {
namespace {

// Rectangles 4 (lower) and 7 (higher on the page) and a story 20.
doc::Document document_with_items() {
  doc::Document d = doc::new_document({});
  // Item 4 is added first but lies lower, so the order of insertion and the reading order differ,
  // and a test can tell which one a command uses.
  for (std::uint64_t id : {4, 7}) {
    doc::Item item = doc::new_item(ItemId(id), d.layers.front().id, doc::Shape::kRectangle, {});
    double y = id == 4 ? 300 : 100;
    item.path.subpaths.push_back(doc::SubPath{{doc::AnchorRepr::corner({50, y}), doc::AnchorRepr::corner({90, y}),
                                               doc::AnchorRepr::corner({90, y + 40}), doc::AnchorRepr::corner({50, y + 40})},
                                              true});
    EXPECT_TRUE(doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(item)));
  }
  // The story is put straight into the map, with no frame showing it. Its text is 13 characters
  // long, and the text tests below use offsets into it: "and" is 5 to 8, "dogs" 9 to 13.
  d.stories[StoryId{20}] = doc::StoryRef(doc::new_story_with_text(20, "Cats and dogs", doc::default_para_format()));
  // The ids 4, 7 and 20 were chosen by hand and not drawn from the counter, so it is raised past
  // them; otherwise a later new object could get an id already in use.
  d.next_id = std::max<std::uint64_t>(d.next_id, 30);
  return d;
}

struct Fixture : testing::GroupFixture {
  Fixture() : GroupFixture(testing::group_table<xml_commands>(), document_with_items()) {}
};

std::string err(std::string_view id, std::string_view message) { return testing::invalid_params(id, message); }

TEST(XmlNames, TheNameRule) {
  // Digits, also those of other scripts such as U+0663, may stand after the first character, as
  // may `-` and `.`. A letter-like numeral such as the Roman twelve may even come first.
  for (const char* good : {"_x", "é-1.2", "Kapitel", "a\u0663", "Ⅻ"}) EXPECT_TRUE(is_valid_xml_name(good)) << good;
  // The colon is refused although XML itself allows it in names. The last entry is a byte that is
  // not valid UTF-8.
  for (const char* bad : {"", "1abc", "a:b", "a b", "-a", ".a", "a!", "\xff"}) EXPECT_FALSE(is_valid_xml_name(bad)) << bad;
}

TEST(XmlTags, NewDeleteAndColours) {
  Fixture f;
  // White space at the ends is removed before the name is stored, and the answer gives the name as
  // stored.
  EXPECT_EQ(f.run("xml.newTag", R"({"name":"  Chapter "})"), R"({"name":"Chapter"})");
  // Naming an existing tag again succeeds but changes nothing: the colour check below still finds
  // the first palette colour and not 1,2,3.
  EXPECT_EQ(f.run("xml.newTag", R"({"name":"Chapter","color":[1,2,3]})"), R"({"name":"Chapter"})");
  for (const char* bad : {"1abc", "a:b"})
    EXPECT_EQ(f.run("xml.newTag", fmt::format(R"({{"name":"{}"}})", bad)),
              err("xml.newTag", fmt::format("`{}` isn't a valid XML name", bad)));
  EXPECT_EQ(f.run("xml.newTag", R"({"name":" "})"), err("xml.newTag", "`name` must not be only white space"));
  // Six more tags make seven with `Chapter`, one more than the palette has colours.
  for (const char* name : {"b", "c", "d", "e", "f", "g"}) f.run("xml.newTag", fmt::format(R"({{"name":"{}"}})", name));
  const auto& tags = f.doc().xml.tags;
  ASSERT_EQ(tags.size(), 7u);
  EXPECT_EQ(tags[0].color, (doc::Rgb8{230, 120, 40}));
  EXPECT_EQ(tags[1].color, (doc::Rgb8{60, 140, 220}));
  EXPECT_EQ(tags[6].color, (doc::Rgb8{230, 120, 40}));  // the seventh starts the cycle again

  // An unknown id refuses the call as a whole, even though object 4 exists.
  EXPECT_EQ(f.run("xml.tag", R"({"tag":"Chapter","ids":[4,99]})"),
            "command `xml.tag` is not available right now: no object with id 99");
  EXPECT_EQ(f.run("xml.tag", R"({"tag":"Chapter","ids":[4]})"), "null");
  // A tag named with white space at its ends is the same tag; a name no
  // list can show is refused where a style maps to it too.
  EXPECT_EQ(f.run("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"a\u202eb"})"),
            err("xml.mapStyle", "`tag` must not hold a control character (U+202E)"));
  EXPECT_EQ(f.run("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"Chapter "})"), "null");
  EXPECT_EQ(f.doc().xml.tags.size(), 7u);
  // Deleting a tag also removes the style mappings that lead to it and clears it from the objects
  // that carry it, so no name is left pointing at a missing tag.
  EXPECT_EQ(f.run("xml.deleteTag", R"({"name":" Chapter"})"), "null");
  EXPECT_TRUE(f.doc().xml.style_map.empty());
  EXPECT_EQ(f.doc().xml.tags.size(), 6u);
  EXPECT_EQ((*doc::item_by_id(f.doc(), ItemId(4)))->extras->xml_tag, "");
  EXPECT_EQ(f.run("xml.deleteTag", R"({"name":"Nothing"})"), "invalid parameters for `xml.deleteTag`: no tag `Nothing`");
}

TEST(XmlTags, FramesStructureAndStyleMap) {
  Fixture f;
  f.slot().selection.items = {7};
  // An empty `ids` array is not the same as leaving `ids` out: it means no objects and is refused,
  // although object 7 is selected.
  EXPECT_EQ(f.run("xml.tag", R"({"tag":"Side","ids":[]})"), err("xml.tag", "select objects to tag"));
  EXPECT_EQ(f.run("xml.tag", R"({"tag":"S ide","ids":[4]})"), err("xml.tag", "`S ide` isn't a valid XML name"));
  EXPECT_EQ(f.run("xml.tag", R"({"tag":"Side","ids":"4"})"), err("xml.tag", "`ids` must be an array"));
  EXPECT_EQ(f.run("xml.tag", R"({"tag":"Side"})"), "null");  // no ids: the selection
  // Tagging with a name the document doesn't have yet adds the tag, which is how `Side` and `Main`
  // come into the list checked at the end.
  EXPECT_EQ(f.run("xml.tag", R"({"tag":"Main","ids":[4]})"), "null");
  // Reading order: 7 is higher on the page than 4.
  EXPECT_EQ(f.run("xml.structure"),
            R"({"elements":[{"id":7,"kind":"object","tag":"Side","text":null},)"
            R"({"id":4,"kind":"object","tag":"Main","text":null}],"root":"Root"})");
  // A null tag takes the tag off the object; the tag itself stays in the document's list.
  EXPECT_EQ(f.run("xml.tag", R"({"tag":null,"ids":[4]})"), "null");
  EXPECT_EQ((*doc::item_by_id(f.doc(), ItemId(4)))->extras->xml_tag, "");

  EXPECT_EQ(f.run("xml.mapStyle", R"({"style":"Nope","tag":"Main"})"), err("xml.mapStyle", "no paragraph style `Nope`"));
  EXPECT_EQ(f.run("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"has space!"})"),
            err("xml.mapStyle", "`has space!` isn't a valid XML name"));
  EXPECT_EQ(f.run("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"Body"})"), "null");
  // A style has one mapping at most, so `Para` replaces `Body`, and the null that follows leaves
  // the map empty.
  EXPECT_EQ(f.run("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":"Para"})"), "null");
  EXPECT_EQ(f.run("xml.mapStyle", R"({"style":"[Basic Paragraph]","tag":null})"), "null");
  // Mapping a style adds missing tags just as tagging does. `Body` and `Para` stay listed after
  // the mapping is gone, and the colours follow the order in which the tags were made.
  EXPECT_EQ(f.run("xml.tags"),
            R"({"dtd":false,"root":"Root","styleMap":[],"tags":[{"color":[230,120,40],"name":"Side"},)"
            R"({"color":[60,140,220],"name":"Main"},{"color":[70,170,90],"name":"Body"},)"
            R"({"color":[200,70,160],"name":"Para"}]})");
}

TEST(XmlTagText, OneEditThatTagsTheRange) {
  Fixture f;
  EXPECT_EQ(f.run("xml.tagText", R"({"tag":"Pet"})"), err("xml.tagText", "select some text"));
  // A caret with equal ends selects nothing and is refused in the same way as no caret at all.
  f.slot().selection.text = engine::TextCaret{StoryId{20}, 9, 9, std::nullopt, std::nullopt};
  EXPECT_EQ(f.run("xml.tagText", R"({"tag":"Pet"})"), err("xml.tagText", "select some text"));
  // The ends are given backwards, 13 before 9, so the command has to put them in order itself.
  f.slot().selection.text = engine::TextCaret{StoryId{20}, 13, 9, std::nullopt, std::nullopt};  // "dogs"
  EXPECT_EQ(f.run("xml.tagText", R"({"tag":"1x"})"), err("xml.tagText", "`1x` isn't a valid XML name"));
  const std::size_t undo = f.slot().undo_list.size();
  EXPECT_EQ(f.run("xml.tagText", R"({"tag":"Pet"})"), "null");
  EXPECT_EQ(f.slot().undo_list.size(), undo + 1);  // the new tag and the tagged text: one step
  ASSERT_EQ(f.doc().xml.tags.size(), 1u);
  // Tagging splits the single run where the range starts: 9 characters before "dogs" and 4 in it.
  const auto& runs = f.doc().stories.at(StoryId{20})->chars;
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].len, 9u);
  // Text that was never tagged has no override at all, unlike text whose tag was taken off, which
  // holds an empty string.
  EXPECT_FALSE(runs[0].format->over.xml_tag);
  EXPECT_EQ(runs[1].len, 4u);
  EXPECT_EQ(runs[1].format->over.xml_tag, std::optional<std::string>("Pet"));
  // Untagging "and" leaves the tag list alone.
  f.slot().selection.text = engine::TextCaret{StoryId{20}, 5, 8, std::nullopt, std::nullopt};
  // A missing tag and a null one both untag the range, and doing it twice must not split the runs
  // any further.
  EXPECT_EQ(f.run("xml.tagText", "{}"), "null");
  EXPECT_EQ(f.run("xml.tagText", R"({"tag":null})"), "null");
  // The first run of 9 is cut around "and" into 5, 3 and 1; with "dogs" that makes four runs.
  EXPECT_EQ(f.doc().stories.at(StoryId{20})->chars.size(), 4u);
  EXPECT_EQ(f.doc().stories.at(StoryId{20})->chars[1].format->over.xml_tag, std::optional<std::string>(""));
  // A story that is gone: the edit fails and leaves no tag behind.
  f.slot().selection.text = engine::TextCaret{StoryId{99}, 0, 2, std::nullopt, std::nullopt};
  // The new tag and the tagged text belong to one edit, so when the story isn't found the tag must
  // not be kept either. Comparing the pointers shows that the document wasn't replaced.
  auto before = f.slot().document;
  EXPECT_EQ(f.run("xml.tagText", R"({"tag":"Ghost"})"), "no such story s99");
  EXPECT_EQ(f.slot().document, before);
}

TEST(XmlDtd, LoadAndDelete) {
  Fixture f;
  EXPECT_EQ(f.run("xml.deleteDtd"), "command `xml.deleteDtd` is not available right now: no DTD loaded");
  EXPECT_EQ(f.run("xml.loadDtd"), err("xml.loadDtd", "`path` or `text` required"));
  EXPECT_EQ(f.run("xml.loadDtd", R"({"text":"<!-- none -->"})"), err("xml.loadDtd", "no element declarations"));
  EXPECT_EQ(f.run("xml.loadDtd", R"({"text":"<!ELEMENT a (b, c | d)>"})"),
            err("xml.loadDtd", "<!ELEMENT a>: mixed `,` and `|` in one group"));
  // In a raw string `\n` is a backslash and an `n`, which the JSON parser turns into a line feed.
  // `9x` is counted as the third element but is no valid XML name, so only `book` and `chapter`
  // become tags. The first declared element gives the root its name.
  const char* dtd = R"(<!-- a book --><!ELEMENT book (chapter+)>\n<!ELEMENT chapter (#PCDATA)>\n<!ELEMENT 9x EMPTY>)";
  EXPECT_EQ(f.run("xml.loadDtd", fmt::format(R"({{"text":"{}"}})", dtd)), R"({"elements":3})");
  EXPECT_EQ(f.doc().xml.root, "book");
  ASSERT_EQ(f.doc().xml.tags.size(), 2u);
  EXPECT_EQ(f.doc().xml.tags[1].name, "chapter");
  // Loading again adds the tag `other` to those already there and doesn't rename the root.
  EXPECT_EQ(f.run("xml.loadDtd", R"({"text":"<!ELEMENT other ANY>"})"), R"({"elements":1})");
  EXPECT_EQ(f.doc().xml.root, "book");  // already named
  EXPECT_EQ(f.run("xml.deleteDtd"), "null");
  // Deleting the DTD keeps the tags that came from it: `book`, `chapter` and `other`.
  EXPECT_EQ(f.doc().xml.tags.size(), 3u);
  EXPECT_TRUE(f.doc().xml.dtd.empty());
}

TEST(XmlDtd, PathsReadUnderTheConfinement) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test processes that run at the same time out of each other's
  // files.
  const fs::path root = fs::temp_directory_path() / fmt::format("qw_xml_dtd_{}", ::getpid());
  fs::create_directories(root / "inside");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the command reads it.
  std::ofstream(root / "inside" / "a.dtd") << "<!ELEMENT a ANY>";
  std::ofstream(root / "outside.dtd") << "<!ELEMENT b ANY>";
  Fixture f;
  auto policy = engine::build_file_access_policy((root / "inside").string(), std::nullopt);
  ASSERT_TRUE(policy);
  {
    // The policy applies while `scope` lives, so both loads have to stay inside this block.
    engine::ScopedAutomationPolicy scope(*policy);
    EXPECT_EQ(f.run("xml.loadDtd", fmt::format(R"({{"path":"{}"}})", (root / "inside" / "a.dtd").string())),
              R"({"elements":1})");
    // Just the absence of a success answer is checked, so the wording of the refusal is left open.
    const std::string refused = f.run("xml.loadDtd", fmt::format(R"({{"path":"{}"}})", (root / "outside.dtd").string()));
    EXPECT_EQ(refused.find("elements"), std::string::npos) << refused;
  }
  // The one tag is `a` from the permitted file; the refused file must not have added `b`.
  EXPECT_EQ(f.doc().xml.tags.size(), 1u);
  fs::remove_all(root);
}

}  // namespace
}  // namespace qw::commands
