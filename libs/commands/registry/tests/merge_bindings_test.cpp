// A data field bound to a frame as its picture, and the frame then made a
// text frame by a caret placed in it (the type tool's click): the binding
// goes and the change says so, so that the merge keeps the frame's text.
// Before, the binding stayed, and the merge put a picture in place of the
// text in every merged frame, each a missing image.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"

namespace qw::commands {
namespace {

TEST(MergeBindings, AFrameMadeTextLosesItsPictureFieldAndKeepsItsTextInTheMerge) {
  engine::Engine engine = make_engine();
  doc::NewDocumentOptions options;
  options.facing_pages = false;
  engine::add_document_slot(engine, engine::make_document_slot(doc::new_document(options), std::nullopt));
  auto run = [&](std::string_view id, const json::Value& params) {
    auto r = engine::execute_command(engine, id, params);
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
    return r ? *r : json::Value();
  };
  auto parsed = [](std::string text) { return json::parse(text).value(); };
  run("data.source.select", json::Value::object({{"bytes", engine::encode_base64("@Photo,Name\na.png,Ann\nb.png,Bo\n")},
                                                 {"name", "people.csv"}}));
  const std::uint64_t frame =
      run("frame.create", parsed(R"({"rect": [100, 100, 300, 200], "content": "unassigned"})"))["id"].get_u64().value_or(0);
  run("data.placeholder.add", parsed(fmt::format(R"({{"field": "Photo", "item": {}}})", frame)));
  ASSERT_EQ(engine::active_slot(engine)->document->data_merge.placeholders.size(), 1u);

  engine.interface_requests.clear();
  run("text.placeCaret", parsed(fmt::format(R"({{"frame": {}, "point": [150, 150]}})", frame)));
  run("text.insert", parsed(R"({"text": "Caption"})"));
  const doc::Document& edited = *engine::active_slot(engine)->document;
  EXPECT_TRUE(edited.data_merge.placeholders.empty());
  EXPECT_EQ((*doc::item_by_id(edited, ItemId{frame}))->extras->label, "");
  ASSERT_EQ(engine.interface_requests.size(), 1u);
  EXPECT_EQ(engine.interface_requests[0]["kind"].get_string(), std::optional<std::string_view>("notice"));

  // The merge has nothing to put in the frame but its text.
  const json::Value merged = run("data.merge", json::Value::empty_object());
  EXPECT_EQ(merged["missingImages"], json::Value::empty_array());
  std::size_t captions = 0;
  for (const auto& [id, story] : engine::active_slot(engine)->document->stories) captions += story->text == "Caption";
  EXPECT_EQ(captions, 2u);
}

}  // namespace
}  // namespace qw::commands
