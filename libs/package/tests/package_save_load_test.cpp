// Saving and loading native packages: the entries, their order, methods,
// dates and modes; byte-stable re-saves; asset entries and their names;
// bare JSON with asset data.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <optional>

#include "package_support.hpp"
#include "qw/base/json.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/package/zip_writer.hpp"
#include "raw_zip.hpp"

namespace qw::package::test {
namespace {

std::span<const std::uint8_t> span_of(const Bytes& b) { return {b.data(), b.size()}; }

std::string document_text(const doc::Document& d) { return doc::document_to_json_pretty(d).value(); }

// document.json as a package holds it: the outline of the pretty text.
std::string stored_text(const doc::Document& d) {
  json::Writer w(json::Style::outline);
  json::write(w, d);
  return std::move(w).finish().value();
}

TEST(PackageSave, EntriesOrderMethodsDatesAndModes) {
  doc::Document d = sample_document();
  const doc::Document before = d;
  auto saved = save_document_package(d);
  ASSERT_TRUE(saved) << error_text(saved.error());
  EXPECT_EQ(d, before);
  EXPECT_EQ(d.assets.size(), 4u);  // the unused asset stays in memory

  auto entries = entries_of(*saved);
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "meta.json", "document.json", "assets/3.png",
                                             "assets/5.bin"}));
  const std::vector<std::uint16_t> methods = {ZIP_CM_STORE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE, ZIP_CM_STORE,
                                              ZIP_CM_DEFLATE};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].method, methods[i]) << entries[i].name;
    EXPECT_EQ(entries[i].mode, 0100644u) << entries[i].name;
    EXPECT_EQ(entries[i].opsys, ZIP_OPSYS_UNIX) << entries[i].name;
  }
  EXPECT_EQ(entries[0].data, "application/vnd.quirewright+zip");
  EXPECT_EQ(entries[1].data, R"({"format":"quirewright","generator":"Quirewright 0.8.0","version":2})");
  EXPECT_EQ(entries[3].data, "\x89PNG fake image bytes");

  // The first local header: "mimetype" stored, dated 1980-01-01 00:00:00,
  // no extra field, its text right behind the name.
  const Bytes& b = *saved;
  ASSERT_GT(b.size(), 70u);
  auto u16 = [&](std::size_t at) { return b[at] | (b[at + 1] << 8); };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), std::string("PK\x03\x04"));
  EXPECT_EQ(u16(8), 0);       // method
  EXPECT_EQ(u16(10), 0);      // time
  EXPECT_EQ(u16(12), 0x21);   // date
  EXPECT_EQ(u16(26), 8);      // name length
  EXPECT_EQ(u16(28), 0);      // extra length
  EXPECT_EQ(std::string(b.begin() + 30, b.begin() + 38), "mimetype");
  EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 69), "application/vnd.quirewright+zip");
  // No archive comment.
  EXPECT_EQ(u16(b.size() - 2), 0);

  // Every entry dated 1980-01-01 00:00:00 in the central directory too.
  const std::string all(b.begin(), b.end());
  std::size_t central = 0, count = 0;
  while ((central = all.find("PK\x01\x02", central)) != std::string::npos) {
    EXPECT_EQ(u16(central + 12), 0);
    EXPECT_EQ(u16(central + 14), 0x21);
    EXPECT_EQ(u16(central + 30), 0);  // no extra field
    ++central;
    ++count;
  }
  EXPECT_EQ(count, 5u);

  // document.json lists neither the unused asset nor its bytes.
  json::Value tree = json::parse(entries[2].data).value();
  EXPECT_EQ(tree["assets"].size(), 3u);
  EXPECT_EQ(tree["assets"].find("9"), nullptr);
  EXPECT_NE(tree["assets"].find("8"), nullptr);  // kept though it has no bytes
}

// A number that is not finite fails the save by name, as the reader would
// refuse the null written in its place; only the recovery copy (which
// holds a json::NullForNonFinite) is written with null there.
TEST(PackageSave, NumberNotFiniteFailsTheSaveByName) {
  doc::Document d = sample_document();
  d.settings.page_width = std::numeric_limits<double>::infinity();
  auto saved = save_document_package(d);
  ASSERT_FALSE(saved);
  EXPECT_NE(error_text(saved.error()).find("`pageWidth` is not finite"), std::string::npos)
      << error_text(saved.error());
  json::NullForNonFinite nulls;
  auto kept = save_document_package(d);
  ASSERT_TRUE(kept) << error_text(kept.error());
  json::Value tree = json::parse(entries_of(*kept)[2].data).value();
  EXPECT_TRUE(tree["settings"]["pageWidth"].is_null());
}

// Sixteen parent spreads or more are written side by side on other threads;
// a number there that is not finite fails the save as well, or is null
// where the caller asked for that.
TEST(PackageSave, NumberNotFiniteAmongManyParentSpreads) {
  doc::Document d = sample_document();
  for (int i = 0; i < 20; ++i) doc::add_parent_spread(d, "P" + std::to_string(i), "Parent", 1, 12, {});
  d.parents.back().mut().pages.front().width = std::numeric_limits<double>::infinity();
  auto saved = save_document_package(d);
  ASSERT_FALSE(saved);
  EXPECT_NE(error_text(saved.error()).find("`width` is not finite"), std::string::npos) << error_text(saved.error());
  json::NullForNonFinite nulls;
  auto kept = save_document_package(d);
  ASSERT_TRUE(kept) << error_text(kept.error());
  json::Value tree = json::parse(entries_of(*kept)[2].data).value();
  const json::Value& parents = tree["parents"];
  ASSERT_EQ(parents.as_array()->size(), d.parents.size());
  EXPECT_TRUE(parents.as_array()->back()["pages"][0]["width"].is_null());
  EXPECT_EQ(parents.as_array()->front()["pages"][0]["width"].get_f64(), d.settings.page_width);
}

TEST(PackageSave, LoadSaveIsStable) {
  auto first = save_document_package(sample_document());
  ASSERT_TRUE(first);
  auto loaded = load_document_package(span_of(*first));
  ASSERT_TRUE(loaded) << error_text(loaded.error());
  EXPECT_EQ(loaded->assets.at(3)->data->size(), 21u);
  EXPECT_TRUE(loaded->assets.at(8)->data->empty());
  auto second = save_document_package(*loaded);
  ASSERT_TRUE(second);
  EXPECT_EQ(*first, *second);
  auto third = save_document_package(load_document_package(span_of(*second)).value());
  EXPECT_EQ(*second, third.value());
}

// Writes the fixture below again after a deliberate change of the format:
//   qw_package_tests --gtest_also_run_disabled_tests --gtest_filter='*WriteFixture'
TEST(PackageSave, DISABLED_WriteFixture) {
  auto saved = save_document_package(sample_document());
  ASSERT_TRUE(saved);
  std::ofstream out(std::string(QW_TEST_DATA_DIR) + "/sample.quirewright", std::ios::binary);
  out.write(reinterpret_cast<const char*>(saved->data()), static_cast<std::streamsize>(saved->size()));
  ASSERT_TRUE(out);
}

// A package kept beside the tests, written by an earlier build whose
// compressor was another and whose document.json was pretty, loads and
// saves to the same entries: names, order, methods, modes and contents
// (the compressed bytes may differ, and document.json is laid out as this
// build writes it, with the same values).
TEST(PackageSave, FixtureSavesTheSameEntries) {
  std::ifstream in(std::string(QW_TEST_DATA_DIR) + "/sample.quirewright", std::ios::binary);
  ASSERT_TRUE(in) << "fixture missing";
  Bytes fixture((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto loaded = load_document_package(span_of(fixture));
  ASSERT_TRUE(loaded) << error_text(loaded.error());
  EXPECT_EQ(loaded->title, "Sample");
  auto saved = save_document_package(*loaded);
  ASSERT_TRUE(saved);
  const std::vector<EntryInfo> want = entries_of(fixture), got = entries_of(*saved);
  ASSERT_EQ(got.size(), want.size());
  ASSERT_EQ(want.size(), 5u);
  for (std::size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].name, want[i].name);
    EXPECT_EQ(got[i].method, want[i].method) << want[i].name;
    EXPECT_EQ(got[i].mode, want[i].mode) << want[i].name;
    EXPECT_EQ(got[i].opsys, want[i].opsys) << want[i].name;
    if (want[i].name == "document.json") {
      EXPECT_EQ(json::parse(got[i].data).value(), json::parse(want[i].data).value());
    } else {
      EXPECT_EQ(got[i].data, want[i].data) << want[i].name;
    }
  }
}

// A document that needs many pieces: a long story of text that does not
// repeat much.
doc::Document long_document() {
  doc::Document d = doc::new_document({});
  std::string text;
  std::uint32_t x = 99;
  while (text.size() < 6 * kIndexedPiece) {
    for (int i = 0; i < 9; ++i) {
      x = x * 1103515245 + 12345;
      text += static_cast<char>('a' + (x >> 16) % 26);
    }
    text += x % 97 == 0 ? "\n" : " ";
  }
  doc::Story story = doc::new_story_with_text(77, text, {});
  d.stories[StoryId(77)] = doc::StoryRef(std::move(story));
  return d;
}

// A document of many spreads writes its spreads' texts side by side, a
// batch at a time, and the archive deflates them as they come: document.json
// holds the one text, its spreads in order, and opens to the same document.
TEST(PackageSave, ManySpreadsWriteTheOneDocumentText) {
  doc::NewDocumentOptions o;
  o.pages = 120;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  doc::Story story = doc::new_story_with_text(5, long_document().stories.begin()->second->text, {});
  d.stories[StoryId(5)] = doc::StoryRef(std::move(story));
  const std::string want = stored_text(d);
  ASSERT_GT(want.size(), 2 * kIndexedPiece);
  const Bytes saved = save_document_package(d).value();
  EXPECT_EQ(entries_of(saved)[2].data, want);
  EXPECT_EQ(document_text(load_document_package(span_of(saved)).value()), document_text(d));
  EXPECT_EQ(save_document_package(d).value(), saved) << "the same bytes every time";
}

// document.json is stored as an outline: the document's members a line each
// at two spaces, the elements of its lists and maps a line each at four,
// each of them compact within. It holds the values of the pretty text in
// well under half its bytes, and opens to the same document.
TEST(PackageSave, TheDocumentIsStoredAsAnOutline) {
  doc::NewDocumentOptions o;
  o.pages = 20;
  doc::Document d = doc::new_document(o);
  for (std::size_t s = 0; s < d.spreads.size(); ++s)
    for (int i = 0; i < 5; ++i)
      ASSERT_TRUE(doc::create_text_frame_with_story(d, doc::SpreadRef::doc(s), {72, 40.0 + 60 * i},
                                                    {540, 80.0 + 60 * i}, d.layers.front().id,
                                                    "Frame " + std::to_string(i), doc::default_para_format()));
  const std::string stored = entries_of(save_document_package(d).value())[2].data;
  const std::string pretty = document_text(d);
  EXPECT_EQ(json::parse(stored).value(), json::parse(pretty).value());
  EXPECT_LT(stored.size() * 2, pretty.size());
  std::size_t lines = 0, elements = 0;
  for (std::size_t from = 0; from <= stored.size(); ++lines) {
    const std::size_t end = std::min(stored.find('\n', from), stored.size());
    const std::string_view line = std::string_view(stored).substr(from, end - from);
    const std::size_t indent = line.find_first_not_of(' ');
    const bool outer = line == "{" || line == "}" || (indent == 2 && line.size() > 2);
    const bool element = indent == 4 && line.size() > 4 && line[4] != ' ';
    EXPECT_TRUE(outer || element) << "line " << lines + 1 << ": " << line.substr(0, 80);
    if (element && line.find(": ") == std::string_view::npos) ++elements;
    from = end + 1;
  }
  EXPECT_GE(elements, d.spreads.size());
  EXPECT_EQ(document_text(load_document_package(span_of(save_document_package(d).value())).value()), pretty);
}

// Where document.json's piece index lies in the central directory (the
// offset of its sizes), and where its compressed data starts.
struct IndexPlace {
  std::size_t sizes = 0, data = 0, count = 0;
};
std::optional<IndexPlace> piece_index(const Bytes& b) {
  auto u16 = [&](std::size_t at) { return std::size_t{b[at]} | std::size_t{b[at + 1]} << 8; };
  auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  const std::string all(b.begin(), b.end());
  for (std::size_t at = all.find("PK\x01\x02"); at != std::string::npos; at = all.find("PK\x01\x02", at + 1)) {
    const std::size_t name = u16(at + 28), extra = u16(at + 30);
    if (all.compare(at + 46, name, "document.json") != 0) continue;
    for (std::size_t e = at + 46 + name; e + 4 <= at + 46 + name + extra; e += 4 + u16(e + 2))
      if (u16(e) == kPieceIndexField) {
        const std::size_t local = u32(at + 42);
        return IndexPlace{e + 8, local + 30 + u16(local + 26) + u16(local + 28), (u16(e + 2) - 4) / 4};
      }
  }
  return std::nullopt;
}

// The document is inflated piece by piece side by side, and a piece index
// that does not agree with the data, or data that is damaged, is read as
// one stream: the same document, or the same error, as without an index.
TEST(PackageLoad, TheDocumentIsInflatedInPiecesAsOneStreamWouldBe) {
  const doc::Document d = long_document();
  const Bytes saved = save_document_package(d).value();
  const std::optional<IndexPlace> index = piece_index(saved);
  ASSERT_TRUE(index) << "document.json carries its piece index";
  EXPECT_GE(index->count, 6u);
  EXPECT_EQ(entries_of(saved)[2].data, stored_text(d)) << "libzip reads it as one stream";
  const std::string text = document_text(load_document_package(span_of(saved)).value());
  EXPECT_EQ(text, document_text(d));

  auto with = [&](auto change) {
    Bytes b = saved;
    change(b);
    return b;
  };
  auto put32 = [](Bytes& b, std::size_t at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + k] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  auto get32 = [](const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
  };
  // Two pieces' sizes moved between them (the total still right), a piece
  // size that makes another count, and a field of another id.
  const std::vector<Bytes> misleading = {
      with([&](Bytes& b) {
        put32(b, index->sizes, get32(b, index->sizes) - 100);
        put32(b, index->sizes + 4, get32(b, index->sizes + 4) + 100);
      }),
      with([&](Bytes& b) { put32(b, index->sizes - 4, 8192); }),
      with([&](Bytes& b) { b[index->sizes - 8] ^= 1; }),
  };
  for (std::size_t i = 0; i < misleading.size(); ++i) {
    auto loaded = load_document_package(span_of(misleading[i]));
    ASSERT_TRUE(loaded) << i << ": " << error_text(loaded.error());
    EXPECT_EQ(document_text(*loaded), text) << i;
  }
  // Damaged data in a later piece: whatever one stream gives.
  const std::size_t damaged_at = index->data + get32(saved, index->sizes) + get32(saved, index->sizes + 4) + 50;
  const Bytes damaged = with([&](Bytes& b) { b[damaged_at] ^= 0x55; });
  const Bytes damaged_plain = with([&](Bytes& b) {
    b[damaged_at] ^= 0x55;
    b[index->sizes - 8] ^= 1;  // no index: one stream
  });
  auto a = load_document_package(span_of(damaged)), b = load_document_package(span_of(damaged_plain));
  ASSERT_FALSE(a);
  ASSERT_FALSE(b);
  EXPECT_EQ(error_text(a.error()), error_text(b.error()));
}

// Any entry may carry a piece index, an asset too: it is inflated in its
// pieces and kept as the asset's bytes, the same as read in one stream.
TEST(PackageLoad, AnAssetReadInPiecesKeepsItsBytes) {
  doc::Document d = doc::new_document({});
  add_asset(d, 7, "image/tiff", "");
  const std::string text = document_text(d);
  const std::string image = long_document().stories.begin()->second->text;
  auto bytes_of = [](std::string_view s) {
    return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
  };
  ZipWriter zip;
  ASSERT_TRUE(zip.add("mimetype", bytes_of(kMimeType), true));
  ASSERT_TRUE(zip.add("document.json", bytes_of(text), false));
  ASSERT_TRUE(zip.add("assets/7.tif", bytes_of(image), false, true));
  const Bytes saved = zip.finish().value();
  auto loaded = load_document_package(span_of(saved));
  ASSERT_TRUE(loaded) << error_text(loaded.error());
  const auto& data = loaded->assets.at(7)->data;
  EXPECT_EQ(std::string(data->begin(), data->end()), image);
}

TEST(PackageLoad, AssetEntryNames) {
  // Two kinds of picture, so that the assets stay two when their bytes
  // are equal.
  doc::Document d = doc::new_document({});
  add_asset(d, 7, "image/png", "");
  add_asset(d, 8, "image/gif", "");
  std::string text = document_text(d);
  auto zip = raw_zip({
      {"meta.json", R"({"version":2})"},
      {"document.json", text, true},
      {"assets/x7.png", "wrong"},
      {"assets/-7.png", "wrong"},
      {"assets/sub/7.png", "wrong"},
      {"assets/99.png", "no such asset"},
      {"assets/7", "first"},
      {"assets/+7.png", "second"},
      {"assets/8.png", "second"},
  });
  auto loaded = load_document_package(span_of(zip));
  ASSERT_TRUE(loaded) << error_text(loaded.error());
  const auto& a7 = loaded->assets.at(7)->data;
  const auto& a8 = loaded->assets.at(8)->data;
  EXPECT_EQ(std::string(a7->begin(), a7->end()), "second");  // the later entry wins
  EXPECT_TRUE(a7.same_as(a8));                                // equal bytes share one buffer
  EXPECT_EQ(loaded->assets.size(), 2u);
}

TEST(PackageLoad, BareJsonWithAssetData) {
  doc::Document d = doc::new_document({});
  for (doc::AssetId id : {1, 2, 3, 4}) add_asset(d, id, id == 2 ? "image/gif" : "image/png", "");
  json::Value tree = json::parse(document_text(d)).value();
  tree.set("assetData", json::Value::object({
                            {"1", "aGVsbG8="},           // "hello", padded
                            {"2", "aGVs\nbG8"},           // line break, no padding
                            {"3", "-_-_"},                // URL-safe alphabet
                            {"4", 5},                     // not a string: skipped
                            {"x", "aGVsbG8="},            // not an id: skipped
                            {"+9", "aGVsbG8="},           // no such asset: skipped
                        }));
  std::string text = json::to_compact(tree).value();
  auto loaded = load_document_package(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  ASSERT_TRUE(loaded) << error_text(loaded.error());
  auto str = [&](doc::AssetId id) {
    const auto& b = *loaded->assets.at(id)->data;
    return std::string(b.begin(), b.end());
  };
  EXPECT_EQ(str(1), "hello");
  EXPECT_EQ(str(2), "hello");
  EXPECT_EQ(str(3), std::string("\xfb\xff\xbf"));
  EXPECT_EQ(str(4), "");
  EXPECT_EQ(decode_base64_lenient("+/+/"), decode_base64_lenient("-_-_"));
}

// Assets 5 and 9 hold the same picture, 12 the same bytes as another kind
// of file: after loading, the frame of 9 shows 5, and 12 keeps its record
// over the one buffer.
TEST(PackageLoad, EqualAssetsBecomeOne) {
  doc::Document d = doc::new_document({});
  add_asset(d, 5, "image/png", "");
  add_asset(d, 9, "image/png", "");
  add_asset(d, 12, "image/gif", "");
  const std::string text = document_text(d);
  const std::string picture = "same picture";
  auto shown = [](const doc::Document& loaded) {
    std::vector<doc::AssetId> out;
    for (const doc::ItemRef& item : loaded.spreads.front()->items)
      if (const doc::Graphic* g = item->content.graphic()) out.push_back(g->asset);
    return out;
  };
  auto check = [&](const doc::Document& loaded, std::string_view form) {
    EXPECT_EQ(loaded.assets.size(), 2u) << form;
    ASSERT_TRUE(loaded.assets.contains(5) && loaded.assets.contains(12)) << form;
    EXPECT_EQ(shown(loaded), (std::vector<doc::AssetId>{5, 5, 12})) << form;
    EXPECT_TRUE(loaded.assets.at(5)->data.same_as(loaded.assets.at(12)->data)) << form;
  };

  const Bytes zip = raw_zip({
      {"meta.json", R"({"version":2})"},
      {"document.json", text, true},
      {"assets/5.png", picture},
      {"assets/9.png", picture},
      {"assets/12.gif", picture},
  });
  auto packaged = load_document_package(span_of(zip));
  ASSERT_TRUE(packaged) << error_text(packaged.error());
  check(*packaged, "package");

  json::Value tree = json::parse(text).value();
  const std::string encoded = "c2FtZSBwaWN0dXJl";  // "same picture"
  tree.set("assetData", json::Value::object({{"5", encoded}, {"9", encoded}, {"12", encoded}}));
  const std::string bare = json::to_compact(tree).value();
  auto plain = load_document_package(std::span(reinterpret_cast<const std::uint8_t*>(bare.data()), bare.size()));
  ASSERT_TRUE(plain) << error_text(plain.error());
  EXPECT_EQ(plain->assets.size(), 2u);
  EXPECT_EQ(shown(*plain), (std::vector<doc::AssetId>{5, 5, 12}));
}

}  // namespace
}  // namespace qw::package::test
