/*
 * Passes swatches through the exchange format in both directions, as base64 text in the parameters
 * and as files on disk, and checks what loading does to the document. Input files are built from
 * header bytes or with the color library's writer, so that broken content and odd names reach the
 * loader. Refused loads must leave the slot as it was. The tests that write to disk work in a
 * folder of their own under the temporary directory and remove it at the end.
 */
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "qw/color/swatch_exchange.hpp"
#include "qw/engine/file_access.hpp"
#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

std::string base64(std::vector<std::uint8_t> bytes) { return engine::encode_base64(bytes); }

// "ASEF", version 1.0, the block count, then the blocks.
std::vector<std::uint8_t> ase_header(std::uint32_t blocks) {
  // Numbers are big-endian. Signature, version and count take 4 + 4 + 4 = 12 bytes, and a count of
  // 2 is stored as 0, 0, 0, 2.
  return {'A', 'S', 'E', 'F', 0, 1, 0, 0, std::uint8_t(blocks >> 24), std::uint8_t(blocks >> 16),
          std::uint8_t(blocks >> 8), std::uint8_t(blocks)};
}

TEST_F(StyleFixture, SwatchLoadReadsExchangeFilesAndRefusesBrokenOnes) {
  open();
  // A header that announces no blocks is a complete file that adds nothing.
  EXPECT_EQ(ok("swatch.load", Value::object({{"base64", base64(ase_header(0))}})),
            Value::object({{"added", 0}, {"replaced", 0}}));
  // Three bytes are too short for the header. The second input has the full 12 bytes, so it is
  // refused for its signature and not its length. The third announces two blocks and holds none.
  const RefusedCase cases[] = {
      {"swatch.load", Value::object({{"base64", base64({'A', 'S', 'E'})}}),
       "invalid parameters for `swatch.load`: the file ends early"},
      {"swatch.load", Value::object({{"base64", base64({'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0})}}),
       "invalid parameters for `swatch.load`: not a swatch exchange file"},
      {"swatch.load", Value::object({{"base64", base64(ase_header(2))}}),
       "invalid parameters for `swatch.load`: the file ends early"},
      {"swatch.load", Value::empty_object(), "invalid parameters for `swatch.load`: give `path` or `base64`"},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
  const Unchanged before(slot());
  // Only the path is looked for in the message; the rest of its wording is left open.
  auto missing = run("swatch.load", Value::object({{"path", "/nonexistent/colors.ase"}}));
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().display().find("/nonexistent/colors.ase"), std::string::npos);
  before.expect_same(slot(), "missing file");
}

// A file's swatch named with white space at its ends is the document's
// swatch of that name; a name no list could show refuses the file.
TEST_F(StyleFixture, LoadedSwatchNamesFollowTheNamesRule) {
  open();
  ok("swatch.create", Value::object({{"color", "#336699"}, {"name", "Brand"}}));
  // The writer takes names as they are, so a file can carry names that the loader refuses. The
  // swatches share one red, as only their names matter here.
  const auto file = [](std::vector<std::string> names) {
    std::vector<color::Swatch> swatches;
    for (std::string& name : names)
      swatches.push_back({std::move(name), {color::SwatchColor{color::Color::rgb(1, 0, 0), color::ColorType::kProcess}}});
    return base64(color::write_swatch_exchange(swatches));
  };
  const std::size_t count = document().swatches.size();
  // With its trailing space cut, `Brand ` meets the existing `Brand` and replaces it; the other
  // name is new and is stored trimmed as `Fresh`. The list therefore grows by one, not two.
  EXPECT_EQ(ok("swatch.load", Value::object({{"base64", file({"Brand ", " Fresh\t"})}, {"replace", true}})),
            Value::object({{"added", 1}, {"replaced", 1}}));
  EXPECT_EQ(document().swatches.size(), count + 1);
  EXPECT_EQ(document().swatches.back().name, "Fresh");
  // `Good` is a valid first entry, yet the unchanged slot shows that one bad name refuses the
  // whole file and adds nothing from it. The message counts swatches from 1.
  const RefusedCase refused[] = {
      {"swatch.load", Value::object({{"base64", file({"Good", "a\u202eb"})}}),
       "invalid parameters for `swatch.load`: the name of swatch 2 of the file must not hold a control character "
       "(U+202E)"},
      {"swatch.load", Value::object({{"base64", file({"  "})}}),
       "invalid parameters for `swatch.load`: the name of swatch 1 of the file must not be empty"},
  };
  for (const RefusedCase& c : refused) expect_refused(c);
}

TEST_F(StyleFixture, SavedSwatchesLoadBackUnchanged) {
  open();
  ok("swatch.create", Value::object({{"color", "#336699"}, {"name", "Brand"}}));
  ok("swatch.create", Value::object({{"color", Value::object({{"model", "gray"}, {"k", 0.75}})}, {"name", "Grey"}}));
  ok("swatch.create", Value::object({{"color", Value::object({{"c", 10}, {"m", 20}, {"y", 30}, {"k", 40}})},
                                     {"name", "Spot ü"},
                                     {"spot", true}}));
  ok("object.color", Value::object({{"color", "#123456"}, {"ids", Value::array({10})}}));  // hidden: not written

  // Five names are asked for and three are written: `[Black]` is left out, and so is the hidden
  // colour, whose name comes from 0x12 = 18, 0x34 = 52 and 0x56 = 86. The rest keep the order of
  // the request.
  const std::string saved = *ok("swatch.save", Value::object({{"names", Value::array({"Brand", "Grey", "Spot ü", "R=18 G=52 B=86", "[Black]"})}}))["base64"].as_string();
  auto read = color::read_swatch_exchange(engine::decode_base64(saved));
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 3u);
  const doc::SwatchValue grey{color::SwatchColor{color::Color::gray(0.75f), color::ColorType::kProcess}};
  EXPECT_EQ((*read)[1].value, grey);
  EXPECT_EQ((*read)[2].name, "Spot ü");

  // Loaded back with `replace`, every written swatch is replaced, none added.
  EXPECT_EQ(ok("swatch.load", Value::object({{"base64", saved}})), Value::object({{"added", 0}, {"replaced", 0}}));
  // The load above, without `replace`, skipped the names already present and counted them in
  // neither number.
  EXPECT_EQ(ok("swatch.load", Value::object({{"base64", saved}, {"replace", true}})),
            Value::object({{"added", 0}, {"replaced", 3}}));

  // Into a fresh document they are added as they were.
  open();
  // `slot` now follows the newly opened document, whose list has none of the three names.
  const std::size_t before = document().swatches.size();
  EXPECT_EQ(ok("swatch.load", Value::object({{"base64", saved}})), Value::object({{"added", 3}, {"replaced", 0}}));
  EXPECT_EQ(document().swatches.size(), before + 3);
  EXPECT_EQ(document().swatches.back().name, "Spot ü");
  EXPECT_TRUE(document().swatches.back().named);
}

TEST_F(StyleFixture, SwatchSaveWritesFilesAndReportsFailures) {
  open();
  // The process id keeps runs side by side out of each other's folder; the removal clears what an
  // earlier run with the same id may have left.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("qw_swatch_save_test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "out.ase").string();
  const std::uint64_t generation = slot().generation;
  auto result = ok("swatch.save", Value::object({{"path", path}}));
  EXPECT_EQ(result["path"], Value(path));
  EXPECT_EQ(slot().generation, generation);  // the document is not changed
  EXPECT_EQ(std::filesystem::file_size(path), *result["bytes"].get_u64());
  // Nothing is added, because the names in the file came from this same document.
  auto back = run("swatch.load", Value::object({{"path", path}, {"replace", true}}));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ((*back)["added"], Value(0));

  // The folder `missing` was never created, so the file can't be written, and the error has to
  // name it.
  auto failed = run("swatch.save", Value::object({{"path", (folder / "missing" / "out.ase").string()}}));
  ASSERT_FALSE(failed.has_value());
  EXPECT_NE(failed.error().display().find("out.ase"), std::string::npos);

  // A name longer than a list shows (and the file's length field holds) is
  // refused where it is given.
  auto long_name = run("swatch.create", Value::object({{"color", "#336699"}, {"name", std::string(65535, 'x')}}));
  ASSERT_FALSE(long_name.has_value());
  EXPECT_EQ(long_name.error().display(),
            "invalid parameters for `swatch.create`: `name` must be at most 255 characters, not 65535");
  // A request for `[Black]` alone still succeeds, although that swatch is not written to files.
  EXPECT_TRUE(run("swatch.save", Value::object({{"names", Value::array({"[Black]"})}})).has_value());
  std::filesystem::remove_all(folder);
}

TEST_F(StyleFixture, FilesOutsideTheConfinementAreRefused) {
  open();
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("qw_swatch_confined-" + std::to_string(::getpid()));
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root);
  auto policy = engine::build_file_access_policy(root.string(), root.string());
  ASSERT_TRUE(policy.has_value()) << policy.error();
  // The policy is in force while this object lives, so the commands below, refused and accepted
  // alike, run under it.
  engine::ScopedAutomationPolicy scope(*policy);
  // A path beside the root, in the same temporary directory, but not under it.
  const std::string outside = (std::filesystem::temp_directory_path() / ("qw_outside-" + std::to_string(::getpid()) + ".ase")).string();
  for (auto [id, params] : {std::pair{"swatch.save", Value::object({{"path", outside}})},
                            std::pair{"swatch.load", Value::object({{"path", outside}})},
                            std::pair{"color.loadProfile", Value::object({{"path", outside}})}}) {
    const Unchanged before(slot());
    auto refused = run(id, params);
    ASSERT_FALSE(refused.has_value()) << id;
    before.expect_same(slot(), id);
  }
  // A refused save must not have created the file, not even an empty one.
  EXPECT_FALSE(std::filesystem::exists(outside));
  // The same commands work inside the root, which ties the refusals to the path. Saving goes
  // first, as the load reads that file.
  EXPECT_TRUE(run("swatch.save", Value::object({{"path", (root / "in.ase").string()}})).has_value());
  EXPECT_TRUE(run("swatch.load", Value::object({{"path", (root / "in.ase").string()}})).has_value());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qw::commands::testing
