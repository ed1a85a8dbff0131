// The Links panel's changing commands through their rows: a linked story
// reloaded from its changed file with the options it was placed with, a
// graphic relinked for every frame that shows it, embedding, and the
// refusals that leave the document as it was.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "qw/commands/longdoc/link_commands.hpp"
#include "qw/commands/longdoc/place_text.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

namespace fs = std::filesystem;

const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {place_commands, link_copy_commands, link_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// A 1 × 1 PNG.
const std::string kPng = [] {
  const engine::Bytes b = engine::decode_base64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
  return std::string(b.begin(), b.end());
}();

// A document with style Body and a text frame, in a private folder.
struct Fixture {
  fs::path dir;
  engine::Engine engine = engine::create_engine(module_table());
  ItemId frame;
  StoryId story;

  Fixture() {
    char name[] = "/tmp/qw-links-test-XXXXXX";
    dir = mkdtemp(name);
    doc::Document d = doc::new_document({});
    doc::ParagraphStyle body;
    body.name = "Body";
    doc::styles_make_mut(d).paragraph.push_back(body);
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {50, 50}, {300, 400}, d.layers[0].id,
                                                  "old", doc::default_para_format());
    frame = made->first;
    story = made->second;
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    engine::activate_document_slot(engine, 0);
  }
  ~Fixture() { fs::remove_all(dir); }
  std::string file(std::string_view name, std::string_view content) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  const doc::Document& doc() const { return *engine.slots[0].document; }
  const doc::Story& text() const { return *doc::story_by_id(doc(), story); }
  std::string run(std::string_view id, const std::string& params = "{}") {
    auto r = engine::execute_command(engine, id, json::parse(params).value());
    if (!r) return r.error().display();
    return json::to_compact(*r).value();
  }
  // Places tagged text with Body into the frame, linked, auto-renaming.
  std::string place(const std::string& path) {
    return run("file.place", fmt::format(R"({{"path":"{}","frame":{},"link":true,"styleConflicts":"autoRename"}})",
                                         path, frame.value));
  }
};

constexpr std::string_view kTagged = "<ASCII-WIN>\n<ParaStyle:Body>First";

TEST(Links, UpdateReimportsWithTheStoredOptions) {
  Fixture f;
  const std::string path = f.file("chapter.txt", kTagged);
  ASSERT_TRUE(f.place(path).starts_with("{")) << f.place(path);
  ASSERT_EQ(f.text().paras.front().style, "Body_wrd_1");

  // Unchanged: nothing reloaded and no edit stored.
  const std::uint64_t generation = f.engine.slots[0].generation;
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");
  EXPECT_EQ(f.engine.slots[0].generation, generation);

  // Edited in the layout, then the file changes: the file's text wins, the
  // warning names the file and story, the imported style is matched again
  // through the stored map rather than renamed a second time.
  doc::Document edited = engine::clone_document_snapshot(f.doc());
  doc::insert_text_at(*doc::story_by_id_mut(edited, f.story), 0, "Edit ");
  engine::commit_document(f.engine, f.engine.slots[0], std::move(edited));
  f.file("chapter.txt", "<ASCII-WIN>\n<ParaStyle:Body>Second version");
  EXPECT_EQ(f.run("links.update", fmt::format(R"({{"story":{}}})", f.story.value)),
            fmt::format(R"({{"updated":1,"warnings":["chapter.txt: edits made to story {} in the layout were )"
                        R"(replaced by the file's text"]}})",
                        f.story.value));
  EXPECT_EQ(f.text().text, "Second version");
  EXPECT_EQ(f.text().paras.front().style, "Body_wrd_1");
  ASSERT_TRUE(f.text().file_link);
  EXPECT_EQ(f.text().file_link->size, 42u);
  EXPECT_EQ(f.text().file_link->style_conflicts, "autoRename");
  EXPECT_EQ(f.text().file_link->style_map, (std::map<std::string, std::string>{{"Body", "Body_wrd_1"}}));
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");

  // Embedded: the story keeps its text and is passed over from then on.
  f.file("chapter.txt", "third");
  EXPECT_EQ(f.run("links.embed", fmt::format(R"({{"story":{}}})", f.story.value)), "null");
  EXPECT_FALSE(f.text().file_link);
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");
  EXPECT_EQ(f.text().text, "Second version");
}

TEST(Links, RelinkStoryAndRefusals) {
  Fixture f;
  ASSERT_TRUE(f.place(f.file("a.txt", kTagged)).starts_with("{"));
  const std::string other = f.file("b.txt", "other text");
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"story":{},"path":"{}"}})", f.story.value, other)),
            R"({"name":"b.txt","warnings":[]})");
  EXPECT_EQ(f.text().text, "other text");
  EXPECT_EQ(f.text().file_link->path, other);

  // Refusals leave the story and its link as they were; a FIFO is refused
  // without being opened.
  const fs::path fifo = f.dir / "pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const doc::Document* before = &f.doc();
  constexpr std::string_view relink = R"({{"story":{},"path":"{}"}})";
  EXPECT_EQ(f.run("links.relink", fmt::format(relink, f.story.value, fifo.string())), fifo.string() + ": not a file");
  EXPECT_NE(f.run("links.relink", fmt::format(relink, f.story.value, (f.dir / "gone.txt").string()))
                .find("gone.txt"),
            std::string::npos);
  const std::string huge = f.file("huge.txt", "");
  fs::resize_file(huge, (std::uint64_t{1} << 28) + 1);  // sparse: never read
  EXPECT_EQ(f.run("links.relink", fmt::format(relink, f.story.value, huge)), huge + " is larger than 256 MiB");
  EXPECT_EQ(f.run("links.relink", R"({"story":1})"), "invalid parameters for `links.relink`: missing path");
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"path":"{}"}})", other)),
            "invalid parameters for `links.relink`: missing asset");
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"asset":99,"path":"{}"}})", other)),
            "invalid parameters for `links.relink`: no such graphic");
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"story":999,"path":"{}"}})", other)),
            "story 999 isn't linked to a file");
  EXPECT_EQ(f.run("links.embed", R"({"story":999})"), "invalid parameters for `links.embed`: no such story");
  EXPECT_EQ(f.run("links.embed"), "invalid parameters for `links.embed`: missing asset");
  EXPECT_EQ(&f.doc(), before);

  // A file changed to a FIFO makes the update fail before anything changes.
  fs::remove(other);
  ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");  // not a regular file: missing, passed over
  EXPECT_EQ(&f.doc(), before);
}

TEST(Links, GraphicRelinkUpdateAndEmbed) {
  Fixture f;
  const std::string first = f.file("photo.png", kPng);
  doc::Document d = engine::clone_document_snapshot(f.doc());
  doc::Asset a;
  a.id = 7;
  a.name = "photo.png";
  a.mime = "image/png";
  a.link = first;
  a.data = doc::AssetBytes(std::vector<std::uint8_t>(kPng.begin(), kPng.end()));
  d.assets.emplace(7, doc::AssetRef(a));
  engine::commit_document(f.engine, f.engine.slots[0], std::move(d));

  EXPECT_EQ(f.run("links.update", R"({"asset":7})"), R"({"updated":0})");
  const std::string bad = f.file("bad.png", "not a picture");
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"asset":7,"path":"{}"}})", bad)),
            fmt::format("invalid parameters for `links`: {}: unsupported or corrupt image", bad));

  // The file gains bytes (a trailing chunk-free tail still measures): reloaded.
  f.file("photo.png", kPng + std::string(4, '\0'));
  EXPECT_EQ(f.run("links.update"), R"({"updated":1,"warnings":[]})");
  EXPECT_EQ(f.doc().assets.at(7)->data->size(), kPng.size() + 4);

  const std::string moved = f.file("moved.png", kPng);
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"asset":7,"path":"{}"}})", moved)), R"({"name":"moved.png"})");
  EXPECT_EQ(f.doc().assets.at(7)->link, moved);
  EXPECT_EQ(f.doc().assets.at(7)->pixels, (std::pair<std::uint32_t, std::uint32_t>{1, 1}));

  EXPECT_EQ(f.run("links.embed", R"({"asset":7})"), "null");
  EXPECT_FALSE(f.doc().assets.at(7)->link);
  EXPECT_EQ(f.doc().assets.at(7)->data->size(), kPng.size());
  f.file("moved.png", "changed");
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");
}

// Assets 1 and 2 linked to files both called photo.jpg in two folders, and
// asset 3 embedded, each shown by a frame; asset 4 placed nowhere.
void add_photos(Fixture& f) {
  doc::Document d = engine::clone_document_snapshot(f.doc());
  for (doc::AssetId id : {1, 2, 3, 4}) {
    doc::Asset a;
    a.id = id;
    a.name = id == 3 ? "logo?.png" : "photo.jpg";
    if (id != 3) {
      const fs::path folder = f.dir / fmt::format("src{}", id);
      fs::create_directories(folder);
      a.link = f.file(fmt::format("src{}/photo.jpg", id), kPng);
    }
    a.data = doc::AssetBytes(std::vector<std::uint8_t>(kPng.begin(), kPng.end() - static_cast<long>(id)));
    d.assets.emplace(id, doc::AssetRef(a));
    if (id == 4) continue;
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {0, 0}, {10, 10}, d.layers[0].id, "",
                                                  doc::default_para_format());
    doc::Graphic g;
    g.asset = id;
    doc::item_by_id_mut(d, made->first)->content.value = g;
  }
  engine::commit_document(f.engine, f.engine.slots[0], std::move(d));
}

TEST(Links, CopyToNamesEachCopyOnce) {
  Fixture f;
  add_photos(f);
  const fs::path out = f.dir / "out";
  EXPECT_EQ(f.run("links.copyTo", fmt::format(R"({{"dir":"{}"}})", out.string())), R"({"copied":3})");
  EXPECT_EQ(f.doc().assets.at(1)->link, (out / "photo.jpg").string());
  EXPECT_EQ(f.doc().assets.at(2)->link, (out / "photo 2.jpg").string());
  EXPECT_EQ(f.doc().assets.at(3)->link, (out / "logo_.png").string());
  EXPECT_EQ(fs::file_size(out / "photo 2.jpg"), kPng.size() - 2);  // each asset its own bytes
  EXPECT_EQ(f.doc().assets.at(4)->link, (f.dir / "src4/photo.jpg").string());  // placed nowhere: not copied
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(out)) ++files;
  EXPECT_EQ(files, 3u);  // no temporary file left

  // An empty choice writes nothing but is still an edit.
  const std::uint64_t generation = f.engine.slots[0].generation;
  EXPECT_EQ(f.run("links.copyTo", fmt::format(R"({{"dir":"{}","assets":[]}})", out.string())), R"({"copied":0})");
  EXPECT_EQ(f.engine.slots[0].generation, generation + 1);

  // A folder reached through a link, or a file, is refused and nothing changes.
  fs::create_directory_symlink(out, f.dir / "via");
  const doc::Document* before = &f.doc();
  EXPECT_EQ(f.run("links.copyTo", fmt::format(R"({{"dir":"{}"}})", (f.dir / "via").string())),
            "refusing a redirected output directory");
  EXPECT_EQ(f.run("links.copyTo", fmt::format(R"({{"dir":"{}"}})", (out / "photo.jpg").string())),
            "output path is not a directory");
  EXPECT_EQ(f.run("links.copyTo"), "invalid parameters for `links.copyTo`: missing `dir`");
  EXPECT_EQ(&f.doc(), before);
}

TEST(Links, PackageFileNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"/a/b/photo.jpg", "photo.jpg"},
      {"a\x01" "b:c*d?.png", "a_b_c_d_.png"},
      {"tab\u0085c1.png", "tab_c1.png"},
      {"name. . ", "name"},
      {"CON.txt", "_CON.txt"},
      {"nul", "_nul"},
      {"..", "asset-9"},
      {"dir/", "asset-9"},
      {std::string(300, 'x') + ".png", std::string(200, 'x')},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(safe_package_file_name(in, "asset-9"), want) << in;

  std::set<std::string> used;
  EXPECT_EQ(unique_package_file_name("caf\u00e9.jpg", used), "caf\u00e9.jpg");
  EXPECT_EQ(unique_package_file_name("cafe\u0301.jpg", used), "cafe\u0301 2.jpg");  // the same name composed
  EXPECT_EQ(unique_package_file_name("caf\u00e9.jpg", used), "caf\u00e9 3.jpg");
  EXPECT_EQ(unique_package_file_name("README", used), "README");
  EXPECT_EQ(unique_package_file_name("README", used), "README 2");
}

}  // namespace
}  // namespace qw::commands
