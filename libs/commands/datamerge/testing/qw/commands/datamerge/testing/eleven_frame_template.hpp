#pragma once
// A one-page letter of eleven frames, as a mailing template has them: a
// heading and a closing paragraph that every copy keeps as they are, two
// ruled boxes, and seven text frames each holding one field of the record
// (name, street, town and the like) after a label. The merge tests and the
// merge benchmark share it.
#include <fmt/format.h>

#include <string>

#include "qw/doc/data_merge.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::commands::datamerge::testing {

inline doc::Document eleven_frame_template() {
  doc::Document d = doc::new_document({});
  const LayerId layer = d.layers.front().id;
  doc::DataSource source;
  source.id = ++d.next_id;
  source.name = "people.csv";
  const auto frame = [&](double top, const std::string& text) {
    return doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {72, top}, {540, top + 40}, layer, text,
                                             doc::default_para_format())
        ->second;
  };
  frame(40, "Annual meeting of the members");
  for (int i = 0; i < 7; ++i) {
    const std::string marker = fmt::format("<<F{}>>", i);
    const StoryId story = frame(100 + 60 * i, fmt::format("Field {}: {}", i, marker));
    source.fields.push_back({fmt::format("F{}", i), doc::DataFieldKind::kText});
    const std::size_t at = d.stories.at(story)->text.find(marker);
    doc::Placeholder p{++d.next_id, source.id, fmt::format("F{}", i), doc::PlaceholderRole::kText, {}};
    p.anchor.value = doc::PlaceholderAnchor::Text{story, at, at + marker.size()};
    d.data_merge.placeholders.push_back(std::move(p));
  }
  frame(540, "The meeting begins at ten in the great hall. Please bring this letter with you; it is your ticket.");
  for (int i = 0; i < 2; ++i) {
    doc::Item box = doc::new_item(ItemId(++d.next_id), layer, doc::Shape::kRectangle,
                                  geom::make_rect_path({60.0 + i * 6, 30.0 + i * 6}, {552.0 - i * 6, 762.0 - i * 6}));
    (void)doc::add_item_to_spread(d, doc::SpreadRef::doc(0), std::move(box));  // a spread of the new document
  }
  d.data_merge.sources.push_back(source);
  return d;
}

// The CSV of `records` letters for it: about 14 bytes a record.
inline std::string eleven_frame_records(std::size_t records) {
  std::string csv = "F0,F1,F2,F3,F4,F5,F6\n";
  for (std::size_t i = 0; i < records; ++i) csv += fmt::format("N{},S{},{},T,A,B,C\n", i, i % 997, i % 100);
  return csv;
}

}  // namespace qw::commands::datamerge::testing
