// The Links panel's changing commands through their rows: a linked story
// reloaded from its changed file with the options it was placed with, a
// graphic relinked for every frame that shows it, embedding, and the
// refusals that leave the document as it was.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/stat.h>

#include <cstdlib>
#include <numbers>
#include <optional>
#include <filesystem>
#include <fstream>
#include <string>

#include "qw/commands/longdoc/link_commands.hpp"
#include "qw/commands/longdoc/place_text.hpp"
#include "qw/doc/interactive.hpp"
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

// Shared by every Fixture's engine and built once, from the place, copy and links groups together:
// these tests place a story with `file.place` before working on its link.
const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {place_commands, link_copy_commands, links_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// A 1 × 1 PNG.
const std::string kPng = [] {
  const engine::Bytes b = engine::decode_base64(
      "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==");
  // Kept as a string, so tests can write it as a file and add to it or alter it to make a changed
  // one.
  return std::string(b.begin(), b.end());
}();

// A document with style Body and a text frame, in a private folder.
struct Fixture {
  fs::path dir;
  engine::Engine engine = engine::create_engine(module_table());
  // Ids and not pointers: a commit puts another document in the slot, and the frame and story are
  // looked up there again.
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
    // The document is moved into the slot, so the ids are taken from it before. It has no path of
    // its own.
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    // The commands work on the active document, so the slot is activated before a test runs one.
    engine::activate_document_slot(engine, 0);
  }
  ~Fixture() { fs::remove_all(dir); }
  // Writes or overwrites a file and returns its full path; tests call it again to change a linked
  // file. It makes no folders, so any in `name` must exist already.
  std::string file(std::string_view name, std::string_view content) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  // Read from the slot at each call. A reference kept across a commit may no longer be the current
  // document.
  const doc::Document& doc() const { return *engine.slots[0].document; }
  const doc::Story& text() const { return *doc::story_by_id(doc(), story); }
  // Returns the compact JSON of a success or the display text of an error, so both are checked as
  // strings. `params` must be valid JSON.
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

// It names the style Body, which the fixture's document already has, so placing it with autoRename
// has a clash to settle and yields Body_wrd_1.
constexpr std::string_view kTagged = "<ASCII-WIN>\n<ParaStyle:Body>First";

TEST(Links, UpdateReimportsWithTheStoredOptions) {
  Fixture f;
  const std::string path = f.file("chapter.txt", kTagged);
  // The f.place in the message runs only if the assertion fails; otherwise the file is placed
  // once.
  ASSERT_TRUE(f.place(path).starts_with("{")) << f.place(path);
  ASSERT_EQ(f.text().paras.front().style, "Body_wrd_1");

  // Unchanged: nothing reloaded and no edit stored.
  const std::uint64_t generation = f.engine.slots[0].generation;
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");
  // The generation goes up with each edit, so an equal value shows that the update stored none.
  EXPECT_EQ(f.engine.slots[0].generation, generation);

  // Edited in the layout, then the file changes: the file's text wins, the
  // warning names the file and story, the imported style is matched again
  // through the stored map rather than renamed a second time.
  doc::Document edited = engine::clone_document_snapshot(f.doc());
  doc::insert_text_at(*doc::story_by_id_mut(edited, f.story), 0, "Edit ");
  // The change goes in as an ordinary edit, without touching the link, so the update has to notice
  // by itself that the story is no longer what was imported.
  engine::commit_document(f.engine, f.engine.slots[0], std::move(edited));
  f.file("chapter.txt", "<ASCII-WIN>\n<ParaStyle:Body>Second version");
  EXPECT_EQ(f.run("links.update", fmt::format(R"({{"story":{}}})", f.story.value)),
            fmt::format(R"({{"updated":1,"warnings":["chapter.txt: edits made to story {} in the layout were )"
                        R"(replaced by the file's text"]}})",
                        f.story.value));
  EXPECT_EQ(f.text().text, "Second version");
  EXPECT_EQ(f.text().paras.front().style, "Body_wrd_1");
  ASSERT_TRUE(f.text().extras->file_link);
  // The size is that of the file and not of the imported text: 11 for the first tag, 1 for the
  // newline, 16 for the style tag and 14 for the words.
  EXPECT_EQ(f.text().extras->file_link->size, 42u);
  EXPECT_EQ(f.text().extras->file_link->style_conflicts, "autoRename");
  // The map leads from the file's style name to the one used in the document. Losing it would
  // rename Body again at the next update.
  EXPECT_EQ(f.text().extras->file_link->style_map, (std::map<std::string, std::string>{{"Body", "Body_wrd_1"}}));
  // The update also renewed what the link knows of the file; otherwise the same version would be
  // loaded again here.
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");

  // Embedded: the story keeps its text and is passed over from then on.
  f.file("chapter.txt", "third");
  // The file was changed once more just before. Embedding does not load that version: the story
  // keeps the text it had.
  EXPECT_EQ(f.run("links.embed", fmt::format(R"({{"story":{}}})", f.story.value)), "null");
  EXPECT_FALSE(f.text().extras->file_link);
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");
  EXPECT_EQ(f.text().text, "Second version");
}

TEST(Links, RelinkStoryAndRefusals) {
  Fixture f;
  ASSERT_TRUE(f.place(f.file("a.txt", kTagged)).starts_with("{"));
  const std::string other = f.file("b.txt", "other text");
  // The new file is plain text, without the tags of the old one, and it replaces the whole story.
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"story":{},"path":"{}"}})", f.story.value, other)),
            R"({"name":"b.txt","warnings":[]})");
  EXPECT_EQ(f.text().text, "other text");
  EXPECT_EQ(f.text().extras->file_link->path, other);

  // Refusals leave the story and its link as they were; a FIFO is refused
  // without being opened.
  const fs::path fifo = f.dir / "pipe.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // A commit would put another document in the slot, so the same address after the refusals shows
  // that none of them made an edit.
  const doc::Document* before = &f.doc();
  // It is constexpr because fmt checks format strings at compile time.
  constexpr std::string_view relink = R"({{"story":{},"path":"{}"}})";
  EXPECT_EQ(f.run("links.relink", fmt::format(relink, f.story.value, fifo.string())), fifo.string() + ": not a file");
  // Only the file name is looked for, as the rest of the message is not fixed here.
  EXPECT_NE(f.run("links.relink", fmt::format(relink, f.story.value, (f.dir / "gone.txt").string()))
                .find("gone.txt"),
            std::string::npos);
  const std::string huge = f.file("huge.txt", "");
  // The size is 268,435,457 bytes, one more than the limit, so this is the smallest file refused.
  fs::resize_file(huge, (std::uint64_t{1} << 28) + 1);  // sparse: never read
  EXPECT_EQ(f.run("links.relink", fmt::format(relink, f.story.value, huge)), huge + ": larger than 256 MiB");
  EXPECT_EQ(f.run("links.relink", R"({"story":1})"), "invalid parameters for `links.relink`: missing path");
  // With neither `asset` nor `story` given, the message asks for the asset.
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"path":"{}"}})", other)),
            "invalid parameters for `links.relink`: missing asset");
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"asset":99,"path":"{}"}})", other)),
            "invalid parameters for `links.relink`: no such graphic");
  // An unknown story gets the same answer as one without a link; `links.embed` below tells the
  // unknown story apart.
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"story":999,"path":"{}"}})", other)),
            "story 999 isn't linked to a file");
  EXPECT_EQ(f.run("links.embed", R"({"story":999})"), "invalid parameters for `links.embed`: no such story");
  EXPECT_EQ(f.run("links.embed"), "invalid parameters for `links.embed`: missing asset");
  EXPECT_EQ(&f.doc(), before);

  // A file changed to a FIFO makes the update fail before anything changes.
  fs::remove(other);
  ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
  // The command succeeds with a count of 0, so a link whose path no longer holds a regular file
  // does not stop an update.
  EXPECT_EQ(f.run("links.update"), R"({"updated":0})");  // not a regular file: missing, passed over
  EXPECT_EQ(&f.doc(), before);
}

TEST(Links, GraphicRelinkUpdateAndEmbed) {
  Fixture f;
  const std::string first = f.file("photo.png", kPng);
  doc::Document d = engine::clone_document_snapshot(f.doc());
  doc::Asset a;
  // The id is held twice, here and as the key in the asset map, and the two must agree.
  a.id = 7;
  a.name = "photo.png";
  a.mime = "image/png";
  a.link = first;
  // The same bytes as the file, so the link starts out unchanged and the first update has nothing
  // to do.
  a.data = doc::AssetBytes(std::vector<std::uint8_t>(kPng.begin(), kPng.end()));
  d.assets.emplace(7, doc::AssetRef(a));
  engine::commit_document(f.engine, f.engine.slots[0], std::move(d));

  EXPECT_EQ(f.run("links.update", R"({"asset":7})"), R"({"updated":0})");
  const std::string bad = f.file("bad.png", "not a picture");
  // The bad file is refused by its content, since its name ends in .png like a good one. The
  // message names `links` and not the single command.
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"asset":7,"path":"{}"}})", bad)),
            fmt::format("invalid parameters for `links`: {}: unsupported or corrupt image", bad));

  // The file gains bytes (a trailing chunk-free tail still measures): reloaded.
  f.file("photo.png", kPng + std::string(4, '\0'));
  EXPECT_EQ(f.run("links.update"), R"({"updated":1,"warnings":[]})");
  // The document holds the file's bytes as they are, the four added zeros included.
  EXPECT_EQ(f.doc().assets.at(7)->data->size(), kPng.size() + 4);

  const std::string moved = f.file("moved.png", kPng);
  // Relinking takes the new file's name for the asset, which a mere update does not do.
  EXPECT_EQ(f.run("links.relink", fmt::format(R"({{"asset":7,"path":"{}"}})", moved)), R"({"name":"moved.png"})");
  EXPECT_EQ(f.doc().assets.at(7)->link, moved);
  // The asset was made without pixel dimensions, so these were measured from a loaded file.
  EXPECT_EQ(f.doc().assets.at(7)->pixels, (std::pair<std::uint32_t, std::uint32_t>{1, 1}));

  EXPECT_EQ(f.run("links.embed", R"({"asset":7})"), "null");
  EXPECT_FALSE(f.doc().assets.at(7)->link);
  // Embedding drops the link and keeps the bytes, those of the last file loaded. A later change to
  // that file no longer matters.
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
    // The question mark is there for the copy test, where the written name has an underscore in
    // its place.
    a.name = id == 3 ? "logo?.png" : "photo.jpg";
    if (id != 3) {
      const fs::path folder = f.dir / fmt::format("src{}", id);
      fs::create_directories(folder);
      a.link = f.file(fmt::format("src{}/photo.jpg", id), kPng);
    }
    // Each asset's bytes are cut short by its id, so asset 2 has two fewer than its file. A copy's
    // size thus tells which asset it came from, and that it came from the document and not from
    // the linked file.
    a.data = doc::AssetBytes(std::vector<std::uint8_t>(kPng.begin(), kPng.end() - static_cast<long>(id)));
    d.assets.emplace(id, doc::AssetRef(a));
    // Asset 4 stays in the document with no frame to show it.
    if (id == 4) continue;
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {0, 0}, {10, 10}, d.layers[0].id, "",
                                                  doc::default_para_format());
    doc::Graphic g;
    g.asset = id;
    // The frame is made as a text frame, and its content is then replaced by the graphic.
    doc::item_by_id_mut(d, made->first)->content.value = g;
  }
  engine::commit_document(f.engine, f.engine.slots[0], std::move(d));
}

TEST(Links, CopyToNamesEachCopyOnce) {
  Fixture f;
  add_photos(f);
  // The folder does not exist yet; the command makes it.
  const fs::path out = f.dir / "out";
  EXPECT_EQ(f.run("links.copyTo", fmt::format(R"({{"dir":"{}"}})", out.string())), R"({"copied":3})");
  EXPECT_EQ(f.doc().assets.at(1)->link, (out / "photo.jpg").string());
  // The second photo.jpg gets a number before the extension, since the name was already taken by
  // the first.
  EXPECT_EQ(f.doc().assets.at(2)->link, (out / "photo 2.jpg").string());
  // The embedded asset is written out too and becomes a linked one.
  EXPECT_EQ(f.doc().assets.at(3)->link, (out / "logo_.png").string());
  // Its linked file has the full length, so two bytes fewer means the stored bytes were written.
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
  // The folder behind the link exists and was just written to. It is the link as such that is
  // refused.
  EXPECT_EQ(f.run("links.copyTo", fmt::format(R"({{"dir":"{}"}})", (f.dir / "via").string())),
            (f.dir / "via").string() + ": refusing a redirected output directory");
  EXPECT_EQ(f.run("links.copyTo", fmt::format(R"({{"dir":"{}"}})", (out / "photo.jpg").string())),
            (out / "photo.jpg").string() + ": output path is not a directory");
  EXPECT_EQ(f.run("links.copyTo"), "invalid parameters for `links.copyTo`: missing `dir`");
  EXPECT_EQ(&f.doc(), before);
}


// Adds an asset (its bytes `bytes`, linked to `link` when given) shown by a
// new graphic frame with the transform `xf` unless `placed` is false;
// returns the frame's id (0 when not placed).
std::uint64_t add_graphic(Fixture& f, doc::AssetId id, std::string name, std::optional<std::string> link,
                          std::string_view bytes, bool placed = true, Transform xf = {}) {
  // Works on a clone and commits it, so each call is one edit and raises the generation.
  doc::Document d = engine::clone_document_snapshot(f.doc());
  doc::Asset a;
  a.id = id;
  a.name = std::move(name);
  a.mime = "image/png";
  a.link = std::move(link);
  // Set by hand and unrelated to the bytes, which are a 1 × 1 picture. The resolutions in the
  // listing follow from these numbers.
  a.pixels = std::pair<std::uint32_t, std::uint32_t>{3000, 1500};
  a.data = doc::AssetBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  d.assets.emplace(id, doc::AssetRef(a));
  std::uint64_t frame = 0;
  if (placed) {
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {0, 0}, {10, 10}, d.layers[0].id, "",
                                                  doc::default_para_format());
    // This points into the clone, so the item is finished before the clone is moved into the
    // commit.
    doc::Item* item = doc::item_by_id_mut(d, made->first);
    doc::Graphic g;
    g.asset = id;
    g.size = {720, 360};
    item->content.value = g;
    item->xf = xf;
    frame = made->first.value;
  }
  engine::commit_document(f.engine, f.engine.slots[0], std::move(d));
  return frame;
}

// For a command that succeeds: the text of an error would not parse as JSON.
json::Value listed(Fixture& f) { return json::parse(f.run("links.list")).value(); }

// The row points into `list`, which must live as long as the row is used; a temporary lasts only
// to the end of its statement.
const json::Value* row_of(const json::Value& list, std::string_view key, std::uint64_t id) {
  for (const json::Value& row : *list.as_array())
    if (const json::Value* v = row.find(key); v && v->get_u64() == id) return &row;
  return nullptr;
}

// A missing row, a missing key and a JSON null give three different texts, so a failed check shows
// which it was.
std::string field(const json::Value* row, std::string_view key) {
  if (!row) return "<no row>";
  const json::Value* v = row->find(key);
  return v ? json::to_compact(*v).value() : "<absent>";
}

TEST(Links, ListStatusesAndUses) {
  Fixture f;
  const std::string same = f.file("same.png", kPng);
  std::string altered = kPng;
  // One bit of the last byte differs and the length does not, so only a comparison of the contents
  // can tell this file from the asset.
  altered.back() ^= 1;
  const std::string changed = f.file("changed.png", altered);
  const std::string longer = f.file("longer.png", kPng + "x");
  const std::uint64_t frame1 = add_graphic(f, 1, "same.png", same, kPng);
  add_graphic(f, 2, "changed.png", changed, kPng);
  add_graphic(f, 3, "longer.png", longer, kPng);
  add_graphic(f, 4, "gone.png", (f.dir / "gone.png").string(), kPng);
  add_graphic(f, 5, "embedded.png", std::nullopt, kPng, true, Transform::rotate(std::numbers::pi / 2));
  add_graphic(f, 6, "unused.png", same, kPng, false);
  add_graphic(f, 7, "poster.png", same, kPng, false);
  {
    // Asset 7 is only a media poster.
    doc::Document d = engine::clone_document_snapshot(f.doc());
    auto made = doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {0, 0}, {10, 10}, d.layers[0].id, "",
                                                  doc::default_para_format());
    doc::MediaOptions media;
    media.poster = 7;
    // The frame gets no graphic of its own; the asset is reached only through the poster of its
    // media options.
    doc::item_by_id_mut(d, made->first)->extras.mut().media = media;
    engine::commit_document(f.engine, f.engine.slots[0], std::move(d));
  }
  const json::Value list = listed(f);
  struct Case {
    std::uint64_t asset;
    std::string status;
    std::string path;
  } cases[] = {
      {1, R"("ok")", '"' + same + '"'},
      {2, R"("modified")", '"' + changed + '"'},  // same length, other bytes
      {3, R"("modified")", '"' + longer + '"'},
      {4, R"("missing")", '"' + (f.dir / "gone.png").string() + '"'},
      {5, R"("embedded")", "null"},
  };
  for (const Case& c : cases) {
    const json::Value* row = row_of(list, "asset", c.asset);
    EXPECT_EQ(field(row, "status"), c.status) << c.asset;
    EXPECT_EQ(field(row, "path"), c.path) << c.asset;
    EXPECT_EQ(field(row, "pixels"), "[3000,1500]") << c.asset;
  }
  // 3000 pixels across 720 points is 300 ppi; turned a quarter, the frame
  // spans 360 points across.
  EXPECT_EQ(field(row_of(list, "asset", 1), "uses"), fmt::format(R"([{{"id":{},"page":"1","ppi":300.0}}])", frame1));
  // The quarter turn makes 3000 pixels span 360 points, which is 5 inches, hence 600.
  EXPECT_NE(field(row_of(list, "asset", 5), "uses").find(R"("ppi":600.0)"), std::string::npos);
  EXPECT_EQ(row_of(list, "asset", 6), nullptr);  // placed nowhere
  // The poster has a row of its own but no uses, unlike asset 6, which is used nowhere and has no
  // row.
  EXPECT_EQ(field(row_of(list, "asset", 7), "uses"), "[]");

  // A linked story: listed after the graphics, edited once typed into, and
  // not edited again when the typing is undone.
  ASSERT_TRUE(f.place(f.file("chapter.txt", kTagged)).starts_with("{"));
  json::Value with_story = listed(f);
  ASSERT_EQ(with_story.as_array()->back().find("story")->get_u64(), f.story.value);
  EXPECT_EQ(field(&with_story.as_array()->back(), "status"), R"("ok")");
  EXPECT_EQ(field(&with_story.as_array()->back(), "edited"), "false");
  // A story's use carries the frame and page only; a resolution would mean nothing for text.
  EXPECT_EQ(field(&with_story.as_array()->back(), "uses"), fmt::format(R"([{{"id":{},"page":"1"}}])", f.frame.value));
  // A copy and not a reference, since the commit below replaces the document in the slot.
  const doc::Document before = f.doc();
  doc::Document edited = engine::clone_document_snapshot(f.doc());
  doc::insert_text_at(*doc::story_by_id_mut(edited, f.story), 0, "Edit ");
  engine::commit_document(f.engine, f.engine.slots[0], std::move(edited));
  EXPECT_EQ(field(&listed(f).as_array()->back(), "edited"), "true");
  // Putting the earlier document back stands in for an undo. The mark goes away, so it follows
  // from the document and is not a flag that stays once set.
  engine::commit_document(f.engine, f.engine.slots[0], engine::clone_document_snapshot(before));
  EXPECT_EQ(field(&listed(f).as_array()->back(), "edited"), "false");
}

TEST(Links, TextFileStatusReadsOnlyWhenItMust) {
  Fixture f;
  const std::string path = f.file("big.txt", "");
  constexpr std::uint64_t k300MiB = std::uint64_t{300} << 20;
  fs::resize_file(path, k300MiB);  // sparse: a read would make it "tooLarge"
  // Taken from the file itself, so the first case matches whatever time it was created.
  const std::int64_t mtime = engine::file_metadata_checked(path)->mtime;
  doc::TextFileLink link;
  link.path = path;
  link.hash = "0000000000000000";
  struct Case {
    std::uint64_t size;
    std::int64_t mtime;
    std::string status;
  } cases[] = {
      {k300MiB, mtime, "ok"},            // same size and time: not read
      {k300MiB - 1, mtime, "modified"},  // another size: not read
      {k300MiB, mtime - 10, "tooLarge"},  // same size, another time, too big to hash
      {k300MiB, 0, "tooLarge"},
  };
  for (const Case& c : cases) {
    link.size = c.size;
    link.mtime = c.mtime;
    // The size is compared first and settles it when it differs. With an equal size the time
    // decides whether the content has to be hashed, and only then does the size limit matter.
    EXPECT_EQ(text_file_link_status(link), c.status) << c.size << " " << c.mtime;
  }
  link.path = (f.dir / "none.txt").string();
  EXPECT_EQ(text_file_link_status(link), "missing");
  link.path = f.dir.string();
  // A folder exists at this path but is not a regular file, so it counts as missing.
  EXPECT_EQ(text_file_link_status(link), "missing");

  // Same size, another time: hashed, and "ok" when the hash still matches.
  const std::string small = f.file("small.txt", "abc");
  // Starts from a fresh link, so that nothing from the large file's cases carries over.
  link = doc::TextFileLink{};
  link.path = small;
  link.size = 3;
  // Not the file's real time, so the quick comparison cannot succeed and the hash decides.
  link.mtime = 1;
  link.hash = json::fnv1a_64_hex("abc");
  EXPECT_EQ(text_file_link_status(link), "ok");
  link.hash = json::fnv1a_64_hex("abd");
  EXPECT_EQ(text_file_link_status(link), "modified");

  // In these cases a time is settled when the two are at least 2 apart, either way round: 100 with
  // 102, and 103 with 100. A distance of 0 or 1 is not enough.
  const std::pair<std::pair<std::int64_t, std::int64_t>, bool> settled[] = {
      {{100, 102}, true}, {{100, 101}, false}, {{100, 100}, false}, {{103, 100}, true}, {{0, 0}, false}};
  for (const auto& [times, want] : settled)
    EXPECT_EQ(mtime_is_settled(times.first, times.second), want) << times.first << " " << times.second;
}

TEST(Links, GoToSelectsTheFramesShowingALink) {
  Fixture f;
  // The second asset below has no frame, so it exists and yet there is nothing to select for it.
  const std::uint64_t frame = add_graphic(f, 1, "photo.png", std::nullopt, kPng);
  add_graphic(f, 2, "unused.png", std::nullopt, kPng, false);
  const std::uint64_t generation = f.engine.slots[0].generation;
  struct Case {
    std::string params;
    std::string result;
  } cases[] = {
      {R"({"asset":1})", fmt::format(R"({{"ids":[{}]}})", frame)},
      {fmt::format(R"({{"story":{}}})", f.story.value), fmt::format(R"({{"ids":[{}]}})", f.frame.value)},
      {R"({"asset":2})", "invalid parameters for `links.goTo`: the graphic isn't placed"},
      {R"({"story":999})", "invalid parameters for `links.goTo`: the graphic isn't placed"},
      {R"({})", "invalid parameters for `links.goTo`: missing asset"},
      {R"({"story":"5"})", "invalid parameters for `links.goTo`: `story` must be a non-negative integer"},
      {R"({"asset":-1})", "invalid parameters for `links.goTo`: `asset` must be a non-negative integer"},
  };
  for (const Case& c : cases) EXPECT_EQ(f.run("links.goTo", c.params), c.result) << c.params;
  // The two that succeeded replaced the selection and counted as changes.
  EXPECT_EQ(f.engine.slots[0].selection.items, (std::vector<std::uint64_t>{f.frame.value}));
  EXPECT_EQ(f.engine.slots[0].generation, generation + 2);
}

TEST(Links, RelinkFolderFindsFilesByNameOrExtension) {
  // Asset 1's file exists and asset 2's does not. Choosing [1,"2"] relinks nothing: 1 is not
  // missing, and the string "2" does not stand for asset 2. Leading dots of an extension make no
  // difference, so .tif, tif and ..tif give one result.
  struct Case {
    std::string params;
    std::string result;
    std::string link1;  // asset 1's link afterwards, relative to the fixture folder
    std::string link2;
  } cases[] = {
      // "dir" alone: only the missing asset 2.
      {R"({"dir":"DIR/new"})", R"({"notFound":[],"relinked":1})", "old/photo.png", "new/lost.png"},
      {R"({"dir":"DIR/new","missingOnly":false})", R"({"notFound":[],"relinked":2})", "new/photo.png", "new/lost.png"},
      {R"({"dir":"DIR/new","assets":[1,"2"]})", R"({"notFound":[],"relinked":0})", "old/photo.png", "gone/lost.png"},
      // An asset of -2 names none, as one past the last does, and is refused by name.
      {R"({"dir":"DIR/new","assets":[1,"2",-2]})",
       "invalid parameters for `links.relinkFolder`: `assets` must hold whole numbers from 0, not -2", "old/photo.png",
       "gone/lost.png"},
      // Another extension: beside each link; all assets are considered.
      {R"({"extension":".tif"})", R"({"notFound":["lost.tif"],"relinked":1})", "old/photo.tif", "gone/lost.png"},
      {R"({"extension":"tif"})", R"({"notFound":["lost.tif"],"relinked":1})", "old/photo.tif", "gone/lost.png"},
      {R"({"extension":"..tif"})", R"({"notFound":["lost.tif"],"relinked":1})", "old/photo.tif", "gone/lost.png"},
      {R"({"dir":"DIR/new","extension":"gif"})", R"({"notFound":["photo.gif","lost.gif"],"relinked":0})",
       "old/photo.png", "gone/lost.png"},
      {R"({})", "invalid parameters for `links.relinkFolder`: give `dir` and/or `extension`", "old/photo.png",
       "gone/lost.png"},
  };
  // Each case gets a document and folders of its own, because a successful relink would change the
  // start of the next.
  for (const Case& c : cases) {
    Fixture f;
    fs::create_directories(f.dir / "old");
    fs::create_directories(f.dir / "new");
    add_graphic(f, 1, "photo.png", f.file("old/photo.png", kPng), kPng);
    // The folder "gone" is never made, which is what makes this link a missing one.
    add_graphic(f, 2, "lost.png", (f.dir / "gone/lost.png").string(), kPng);
    // Only photo has a .tif beside it, so lost.tif is the one reported as not found. The content
    // is still a PNG.
    f.file("old/photo.tif", kPng);
    f.file("new/photo.png", kPng);
    f.file("new/lost.png", kPng);
    std::string params = c.params;
    // Only the first DIR is replaced, so a case may hold one at most.
    if (const std::size_t at = params.find("DIR"); at != std::string::npos) params.replace(at, 3, f.dir.string());
    EXPECT_EQ(f.run("links.relinkFolder", params), c.result) << c.params;
    EXPECT_EQ(*f.doc().assets.at(1)->link, (f.dir / c.link1).string()) << c.params;
    EXPECT_EQ(*f.doc().assets.at(2)->link, (f.dir / c.link2).string()) << c.params;
  }
}

TEST(Links, RelinkFolderAndReadsStayUnderTheReadRoot) {
  Fixture f;
  fs::create_directories(f.dir / "root");
  fs::create_directories(f.dir / "new");
  add_graphic(f, 1, "lost.png", (f.dir / "root/lost.png").string(), kPng);
  f.file("new/lost.png", kPng);
  // Put in force only after the files and graphics are set up, and lifted at the end of the test.
  // It binds the commands; the fixture still writes outside the root with plain streams.
  engine::ScopedAutomationConfinement confined(engine::AutomationConfinement{f.dir / "root", std::nullopt});
  const std::string out = f.run("links.relinkFolder", fmt::format(R"({{"dir":"{}"}})", (f.dir / "new").string()));
  // Only the start is matched, as the root's path follows it.
  EXPECT_TRUE(out.starts_with("automation path rejected: outside the read root ")) << out;
  EXPECT_EQ(*f.doc().assets.at(1)->link, (f.dir / "root/lost.png").string());
  // A link out of the root is missing, never read.
  EXPECT_EQ(field(row_of(listed(f), "asset", 1), "status"), R"("missing")");
  // The story is not linked at all, yet the answer is about the path, so the path is checked
  // before the link.
  const std::string text = f.run("links.relink", fmt::format(R"({{"story":{},"path":"{}"}})", f.story.value,
                                                             f.file("new/story.txt", "text")));
  EXPECT_TRUE(text.starts_with("automation path rejected: outside the read root ")) << text;
}

TEST(Links, UpdateReadsEveryFileBeforeChangingAny) {
  Fixture f;
  for (doc::AssetId id : {1, 2, 3}) add_graphic(f, id, "p.png", f.file(fmt::format("p{}.png", id), kPng), kPng);
  // The first and third files are good changes and the second is not, so an update that went file
  // by file would have changed asset 1 before failing.
  f.file("p1.png", kPng + "1");
  f.file("p2.png", "not a picture at all");
  f.file("p3.png", kPng + "3");
  const doc::Document* before = &f.doc();
  EXPECT_EQ(f.run("links.update"),
            fmt::format("invalid parameters for `links`: {}: unsupported or corrupt image", (f.dir / "p2.png").string()));
  // The same document object is still in the slot, so asset 1, which could have been reloaded, was
  // not.
  EXPECT_EQ(&f.doc(), before);
  f.file("p2.png", kPng + "2");
  // With the bad file mended, all three are loaded by one call, including the two whose change was
  // held back before.
  EXPECT_EQ(f.run("links.update"), R"({"updated":3,"warnings":[]})");
  EXPECT_EQ(f.doc().assets.at(2)->name, "p.png");  // an update keeps the name
}

}  // namespace
}  // namespace qw::commands
