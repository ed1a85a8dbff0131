// A merged document saves and opens again at every size a merge makes: the
// stored document.json is its outline, the save refuses by name what the
// load would refuse, and a merge past what the pretty text could hold saves
// and opens (the long run, outside the suite).
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <string>

#include "merge_fixture.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/commands/datamerge/testing/eleven_frame_template.hpp"
#include "qw/doc/pages.hpp"
#include "qw/package/package.hpp"

namespace qw::commands::merge_test {
namespace {

// The document merged from `records` letters.
doc::Document merged_letters(std::size_t records) {
  engine::Engine engine = engine::create_engine(merge_context());
  engine::activate_document_slot(engine,
                                 engine::add_document_slot(engine, engine::make_document_slot(
                                                                       datamerge::testing::eleven_frame_template(), {})));
  auto merged = engine::execute_command(
      engine, "data.merge", json::Value::object({{"csv", datamerge::testing::eleven_frame_records(records)}}));
  EXPECT_TRUE(merged) << merged.error().display();
  return *engine.slots[*engine.active].document;
}

std::string error_of(const package::PackageError& e) { return package::fmt_package_error(e); }

// Under limits made small, as a large merge meets the real ones: a merge
// whose pretty text is past the limit saves, its outline within it, and
// opens again under the same limits as it was; a merge past the limit in
// its outline too is refused by name, and the package it makes under the
// real limits is refused by the load under the small ones alike.
TEST(MergedPackage, TheSaveAndTheOpenKeepOneLimit) {
  package::LoadLimits small;
  small.document_bytes = 8u << 20;
  const doc::Document letters = merged_letters(300);
  EXPECT_EQ(doc::total_pages(letters), 300u);
  const std::string pretty = doc::document_to_json_pretty(letters).value();
  ASSERT_GT(pretty.size(), small.document_bytes) << "past the limit in the pretty text";

  auto saved = package::save_document_package(letters, small);
  ASSERT_TRUE(saved) << error_of(saved.error());
  auto opened = package::load_document_package_report(std::span(saved->data(), saved->size()), small);
  ASSERT_TRUE(opened) << error_of(opened.error());
  EXPECT_EQ(doc::document_to_json_pretty(opened->document).value(), pretty);

  const doc::Document more = merged_letters(1500);
  auto refused = package::save_document_package(more, small);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(error_of(refused.error()).starts_with("the document can't be saved: document.json would be "))
      << error_of(refused.error());
  EXPECT_TRUE(error_of(refused.error()).ends_with(fmt::format(
      " bytes, more than its {}-byte limit, so it could not be opened again", small.document_bytes)))
      << error_of(refused.error());
  const package::Bytes whole = package::save_document_package(more).value();
  auto not_opened = package::load_document_package_report(std::span(whole.data(), whole.size()), small);
  ASSERT_FALSE(not_opened);
  EXPECT_EQ(error_of(not_opened.error()),
            fmt::format("document.json is larger than the {}-byte limit (or the archive is larger than {} bytes)",
                        small.document_bytes, small.total_bytes));
}

// A merge of 20,000 letters (a 2.6 MB CSV), whose pretty document.json of
// some 900 MB was refused by the load of its own save: it saves and opens
// again under the real limits. Set QW_LONG_RUNS=1 to run it (some ten
// seconds, and a gigabyte of memory).
TEST(MergedPackage, TwentyThousandLettersSaveAndOpenForALongRun) {
  if (!std::getenv("QW_LONG_RUNS")) GTEST_SKIP() << "set QW_LONG_RUNS=1 for a long run";
  const doc::Document letters = merged_letters(20000);
  ASSERT_EQ(doc::total_pages(letters), 20000u);
  auto saved = package::save_document_package(letters);
  ASSERT_TRUE(saved) << error_of(saved.error());
  auto opened = package::load_document_package_report(std::span(saved->data(), saved->size()));
  ASSERT_TRUE(opened) << error_of(opened.error());
  EXPECT_EQ(doc::total_pages(opened->document), 20000u);
  EXPECT_EQ(opened->document.stories.size(), letters.stories.size());
  EXPECT_EQ(package::save_document_package(opened->document).value(), *saved) << "it saves again to the same bytes";
}

}  // namespace
}  // namespace qw::commands::merge_test
