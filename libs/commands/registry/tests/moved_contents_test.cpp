// A table of contents moved by cut and paste is still the document's table
// of contents: "toc.update" regenerates the pasted copy, with the page
// numbers of where its entries stand now. Before, the cut took the story
// the document's record names, and the update said "the document has no
// table of contents".
#include <gtest/gtest.h>

#include "qw/commands/registry.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

struct Book {
  engine::Engine engine = make_engine();

  // Two pages; "Alpha" in the style Head on the second.
  Book() {
    doc::NewDocumentOptions options;
    options.pages = 2;
    options.facing_pages = false;
    doc::Document d = doc::new_document(options);
    doc::ParagraphStyle head;
    head.name = "Head";
    doc::styles_make_mut(d).paragraph.push_back(head);
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(1), {50, 50}, {300, 200}, d.layers[0].id,
                                                  "Alpha", doc::default_para_format());
    EXPECT_TRUE(made);
    if (made) doc::story_by_id_mut(d, made->second)->paras.edit(0).style = "Head";
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  const doc::Document& doc() { return *engine::active_slot(engine)->document; }
  json::Value run(std::string_view id, std::string_view params = "{}") {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
    return r ? *r : json::Value();
  }
  std::string story_text(std::uint64_t story) {
    const doc::Story* s = doc::story_by_id(doc(), StoryId(story));
    return s ? s->text.flat() : "(no story)";
  }
};

TEST(MovedContents, ACutAndPastedTableOfContentsStillUpdates) {
  struct Case {
    std::string_view what, paste;
  } cases[] = {
      {"pasted", R"({"spread": {"kind": "doc", "index": 0}})"},
      {"pasted in place", R"({"spread": {"kind": "doc", "index": 0}, "inPlace": true})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Book b;
    const std::uint64_t generated = b.run("toc.generate", R"({"styles": ["Head"], "page": 1})")["story"].get_u64().value_or(0);
    ASSERT_NE(b.story_text(generated).find("Alpha\t2"), std::string::npos) << b.story_text(generated);
    b.run("edit.cut");
    ASSERT_FALSE(doc::story_by_id(b.doc(), StoryId(generated)));
    b.run("edit.paste", c.paste);
    ASSERT_TRUE(b.doc().toc);
    const std::uint64_t pasted = b.doc().toc->story;
    EXPECT_NE(pasted, generated);
    EXPECT_NE(b.story_text(pasted).find("Alpha\t2"), std::string::npos) << b.story_text(pasted);

    // A page before Alpha's: the update numbers it 3.
    b.run("layout.pages.insert", R"({"after": 0})");
    const json::Value updated = b.run("toc.update");
    EXPECT_EQ(updated["story"].get_u64(), std::optional<std::uint64_t>(pasted));
    EXPECT_NE(b.story_text(pasted).find("Alpha\t3"), std::string::npos) << b.story_text(pasted);
  }
}

// A copy pasted beside the table it was copied from is only text: the
// table stays where it was.
TEST(MovedContents, ACopyPastedBesideTheTableIsNotTheTable) {
  Book b;
  const std::uint64_t generated = b.run("toc.generate", R"({"styles": ["Head"], "page": 1})")["story"].get_u64().value_or(0);
  b.run("edit.copy");
  b.run("edit.paste", R"({"spread": {"kind": "doc", "index": 0}})");
  ASSERT_TRUE(b.doc().toc);
  EXPECT_EQ(b.doc().toc->story, generated);
}

}  // namespace
}  // namespace qw::commands
