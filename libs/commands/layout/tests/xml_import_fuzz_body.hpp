#pragma once
// One input of the XML import fuzz target: the bytes as the XML a user
// imports ("file.importXml" with the text), into a document whose frames
// are tagged with the names the seeds use and whose styles are mapped to
// tags. An import that succeeds leaves valid stories, and the document's
// XML export reads back as XML.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "qw/base/utf8.hpp"
#include "qw/commands/layout/xml_commands.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/engine/xml_tree.hpp"

namespace qw::commands::test {

inline const engine::CommandTable& xml_fuzz_table() {
  static const engine::GroupBuilder groups[] = {xml_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

inline doc::Document xml_fuzz_document() {
  doc::Document d = doc::new_document({});
  double top = 50;
  for (const char* tag : {"title", "body", "body", "note"}) {
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {50, top}, {300, top + 40},
                                                  d.layers.front().id, "old text\nsecond", doc::default_para_format());
    if (!made) std::abort();
    doc::item_by_id_mut(d, made->first)->extras.mut().xml_tag = tag;
    top += 60;
  }
  d.xml.style_map.emplace_back("Heading", "head");
  d.xml.style_map.emplace_back("Body", "p");
  return d;
}

inline void fuzz_xml_import_one(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  (void)engine::parse_xml_tree(text);
  if (!utf8::is_valid(text)) return;
  engine::Engine engine = engine::create_engine(xml_fuzz_table());
  engine::add_document_slot(engine, engine::make_document_slot(xml_fuzz_document(), std::nullopt));
  engine::activate_document_slot(engine, 0);
  auto imported = engine::execute_command(engine, "file.importXml", json::Value::object({{"text", text}}));
  if (!imported) return;
  for (const auto& [id, story] : engine.slots[0].document->stories)
    if (!doc::validate_story(*story)) std::abort();
  auto exported = engine::execute_command(engine, "file.exportXml", json::Value::object({}));
  if (!exported) return;
  const std::string* xml = exported->find("text") ? exported->find("text")->as_string() : nullptr;
  if (!xml || !engine::parse_xml_tree(*xml)) std::abort();
}

}  // namespace qw::commands::test
