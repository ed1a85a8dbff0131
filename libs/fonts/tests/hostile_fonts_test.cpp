// Fonts made to be expensive: tens of thousands of named instances and name
// records, alone and repeated through a collection. Each is read within
// the library's limits and quickly.
#include <gtest/gtest.h>

#include "font_builder.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::fonts {
namespace {

using testing::Bytes;
using testing::NameEntry;
using testing::put16;
using testing::put32;
using testing::set32;
using testing::TestFont;

constexpr Tag kFvar = make_tag('f', 'v', 'a', 'r');
constexpr Tag kWght = make_tag('w', 'g', 'h', 't');

// An fvar table with one weight axis and one instance per name id given.
Bytes fvar_table(const std::vector<std::uint16_t>& instance_names) {
  Bytes b;
  for (std::uint16_t v : {1, 0, 16, 2, 1, 20}) put16(b, v);
  put16(b, static_cast<std::uint16_t>(instance_names.size()));
  put16(b, 8);
  put32(b, kWght);
  put32(b, 100u << 16);
  put32(b, 400u << 16);
  put32(b, 900u << 16);
  put16(b, 0);
  put16(b, 257);
  for (std::uint16_t id : instance_names) {
    put16(b, id);
    put16(b, 0);
    put32(b, 400u << 16);
  }
  return b;
}

// A variable font whose instances name `instance_names`, with `filler`
// extra name records (id 300) before the real ones.
Bytes variable_font(const std::vector<std::uint16_t>& instance_names, std::size_t filler,
                    std::vector<NameEntry> named) {
  TestFont f;
  f.names.clear();
  for (std::size_t i = 0; i < filler; ++i) f.names.push_back({300, "x"});
  f.names.push_back({1, "Many"});
  f.names.push_back({2, "Regular"});
  for (auto& n : named) f.names.push_back(std::move(n));
  f.extra.emplace_back(kFvar, fvar_table(instance_names));
  return f.build();
}

// A collection of `faces` members that all point at the one font.
Bytes collection_of(const Bytes& font, std::uint32_t faces) {
  const std::uint32_t header = 12 + 4 * faces;
  Bytes b;
  put32(b, sfnt::kTtcf);
  put32(b, 0x00010000);
  put32(b, faces);
  for (std::uint32_t i = 0; i < faces; ++i) put32(b, header);
  Bytes shifted = font;
  const std::size_t tables = (std::size_t(shifted[4]) << 8) | shifted[5];
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t at = 12 + 16 * i + 8;
    set32(shifted, at, *sfnt::u32(shifted, at) + header);
  }
  b.insert(b.end(), shifted.begin(), shifted.end());
  return b;
}

// A name table of `filler` records of id 300 and one each of ids 1, 2 and
// 256. With 65,535 records the string storage cannot follow them (its
// offset is 16-bit), so, as in the hand-made file, it starts at the records
// and every string is two bytes taken from them.
Bytes crowded_name_table(std::size_t filler) {
  Bytes t;
  put16(t, 0);
  put16(t, static_cast<std::uint16_t>(filler + 3));
  put16(t, 6);
  auto record = [&](std::uint16_t id, std::uint16_t offset) {
    for (std::uint16_t v : {3, 1, 0x409}) put16(t, v);
    put16(t, id);
    put16(t, 2);
    put16(t, offset);
  };
  for (std::size_t i = 0; i < filler; ++i) record(300, 2);
  record(1, 2);
  record(2, 4);
  record(256, 8);
  return t;
}

TEST(HostileFonts, SixtyFiveThousandInstancesOfOneName) {
  // 65,535 instances all naming id 256, behind 65,532 other name records.
  const Bytes names = crowded_name_table(65532);
  const Bytes font = sfnt::assemble_font(
      {{make_tag('n', 'a', 'm', 'e'), names}, {kFvar, fvar_table(std::vector<std::uint16_t>(65535, 256))}});
  const auto records = sfnt::read_name_records(names);
  const auto family = sfnt::read_name_string(records, {16, 1});
  const auto style = sfnt::name_string(records, 256);
  ASSERT_TRUE(family && style);

  auto faces = enumerate_font_faces(font);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].family, *family);
  EXPECT_EQ(faces[0].style, *style);
  ASSERT_EQ(faces[0].coordinates.size(), 1u);
  EXPECT_EQ(faces[0].coordinates[0].tag, kWght);

  // The same font 1,024 times in a collection: one description a member.
  auto members = enumerate_font_faces(collection_of(font, 1024));
  ASSERT_EQ(members.size(), 1024u);
  EXPECT_EQ(members[1023].face_index, 1023u);
  EXPECT_EQ(members[1023].style, *style);

  // Built once: the other members repeat a loaded family and style.
  auto db = build_font_database({});
  auto loaded = load_faces_from_font_data(*db, collection_of(font, 1024), FontOrigin{});
  ASSERT_EQ(add_loaded_faces(*db, loaded), 1u);
}

TEST(HostileFonts, NamedInstancesAreCappedPerFace) {
  // Distinct names for more instances than are looked at.
  std::vector<std::uint16_t> ids;
  std::vector<NameEntry> names;
  for (std::uint16_t i = 0; i < kMaxNamedInstances + 50; ++i) {
    ids.push_back(static_cast<std::uint16_t>(256 + i));
    names.push_back({static_cast<std::uint16_t>(256 + i), "Style " + std::to_string(i)});
  }
  // Case differences are duplicates; a missing name is skipped.
  ids.insert(ids.begin() + 1, 256);
  names.push_back({1000, "STYLE 0"});
  ids.insert(ids.begin() + 2, 1000);
  ids.insert(ids.begin() + 3, 999);
  auto faces = enumerate_font_faces(variable_font(ids, 0, names));
  // Of the first kMaxNamedInstances records, three repeat or lack a name.
  ASSERT_EQ(faces.size(), kMaxNamedInstances - 3);
  EXPECT_EQ(faces[0].style, "Style 0");
  EXPECT_EQ(faces[1].style, "Style 1");
  EXPECT_EQ(faces.back().style, "Style " + std::to_string(kMaxNamedInstances - 4));
}

// The index answers as a walk over the decoded records would.
TEST(HostileFonts, NameIndexChoosesAsTheRecordWalk) {
  std::vector<NameEntry> names = {
      {1, "Mac Family", 1, 0, 5},     {1, "French", 3, 1, 0x040C}, {1, "Family", 3, 1, 0x0409},
      {1, "Second US", 3, 1, 0x0409}, {2, "Italique", 3, 1, 0x040C}, {4, "", 3, 1, 0x0409},
      {4, "Full", 3, 1, 0x040C},      {5, "Symbol", 2, 0, 0},       {5, "Other", 3, 1, 0x0411},
      {6, "Mac", 1, 0, 11},           {6, "", 1, 0, 12},
  };
  Bytes table = testing::name_table(names);
  auto records = sfnt::read_name_records(table);
  sfnt::NameIndex index(table);
  for (std::uint16_t id : {1, 2, 3, 4, 5, 6, 7})
    EXPECT_EQ(index.name(id), sfnt::name_string(records, id)) << id;
  EXPECT_EQ(index.name(1), "Family");
  EXPECT_EQ(index.name(4), std::nullopt);
  EXPECT_EQ(index.first({3, 2}), "Italique");
  // A limit and a record past the table's end stop both alike.
  auto limited = sfnt::read_name_records(table, 2);
  EXPECT_EQ(sfnt::NameIndex(table, 2).name(1), sfnt::name_string(limited, 1));
  Bytes cut(table.begin(), table.begin() + 6 + 12 * 3);
  EXPECT_EQ(sfnt::NameIndex(cut).name(1), sfnt::name_string(sfnt::read_name_records(cut), 1));
}

}  // namespace
}  // namespace qw::fonts
