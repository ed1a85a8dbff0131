// OpenType features of the selection: switching them per run or over the
// whole selection, figure styles and stylistic sets, and the report of
// what the fonts offer (checked against the fonts' own tables).
#include <gtest/gtest.h>

#include "qw/commands/text/open_type.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/fonts/font_database.hpp"
#include "text_fixture.hpp"

namespace qw::commands {
namespace {

// Takes a braced member list, so nested parameters and expected results can be written inline as
// `q({{"a", q({...})}})`.
json::Value q(std::initializer_list<json::Member> members) { return json::Value::object(members); }

using Features = std::vector<std::string>;

// Adds to the text fixture what these tests share: running a command that must succeed, giving
// byte ranges a starting format without going through a command, and reading back the feature list
// of each run.
class OpenTypeFixture : public TextFixture {
 protected:
  // A refused command is reported with its id and message but does not stop the test: the caller
  // gets a JSON null instead, so the comparison that follows fails as well. The error is read only
  // when the expectation has failed, as gtest evaluates the streamed message only then.
  json::Value ok(std::string_view id, const json::Value& params = json::Value::empty_object()) {
    auto r = run(id, params);
    EXPECT_TRUE(r) << id << ": " << r.error().display();
    return r ? *r : json::Value(nullptr);
  }
  // Writes straight into the runs' overrides, so a test's starting state does not depend on the
  // commands it checks. `start` and `end` are byte offsets, and a range that covers part of a run
  // splits it.
  void format(std::size_t start, std::size_t end, const std::function<void(doc::CharAttrs&)>& set) {
    doc::edit_char_runs_in_range(story_mut(), start, end, [&](doc::CharFormat& f) { set(f.over); });
  }
  // One list per run in story order. A run with no list of its own reads as an empty one, so the
  // two cases cannot be told apart here.
  std::vector<Features> run_features() {
    std::vector<Features> out;
    for (const doc::CharRun& r : story().chars) out.push_back(r.format->over.otf_features.value_or(Features{}));
    return out;
  }
};

TEST_F(OpenTypeFixture, FeatureKeepsEachRunsOtherFeatures) {
  doc::ParaFormat para;
  para.chars.otf_features = Features{"dlig"};
  open("abcd", para);
  // Leaves two runs: bytes 0 to 2 have only the paragraph's `dlig`, bytes 2 to 4 have their own
  // `smcp`.
  format(2, 4, [](doc::CharAttrs& a) { a.otf_features = Features{"smcp"}; });
  select(0, 4);
  // True is stored as the bare tag and false as the tag with a minus sign. The first run had no
  // list of its own, so its result must begin with the `dlig` inherited from the paragraph;
  // otherwise the new override would hide it.
  ok("type.feature", q({{"features", q({{"liga", false}, {"frac", true}})}}));
  // Settings go in tag order: frac, then liga.
  EXPECT_EQ(run_features(), (std::vector<Features>{{"dlig", "frac", "-liga"}, {"smcp", "frac", "-liga"}}));
  // A tag longer than four characters is taken as given.
  ok("type.feature", q({{"features", q({{"long1", true}})}}));
  EXPECT_EQ(run_features().front().back(), "long1");
}

TEST_F(OpenTypeFixture, OpenTypeWritesOneListFromTheSelectionsStart) {
  // `start` is the list given to the first run only, and `want` is the value the command returns.
  struct Case {
    json::Value params;
    Features start;
    json::Value want;
  };
  // Without `on` a feature is toggled from its present state: `liga` counts as on by default, so
  // an empty list becomes `-liga`, and `-liga` becomes empty again. With `on` given, `smcp` stays
  // instead of toggling off. A figure style replaces `pnum` and `lnum` but keeps `kern`; sets 3
  // and 1 replace `ss05`, come out in number order and keep `zero`.
  const Case cases[] = {
      {q({{"feature", "liga"}}), {}, q({{"features", json::Value::array({"-liga"})}, {"figures", "default"}})},
      {q({{"feature", "liga"}}), {"-liga"}, q({{"features", json::Value::empty_array()}, {"figures", "default"}})},
      {q({{"feature", "smcp"}, {"on", true}}), {"smcp"},
       q({{"features", json::Value::array({"smcp"})}, {"figures", "default"}})},
      {q({{"figures", "tabularOldstyle"}}), {"pnum", "lnum", "kern"},
       q({{"features", json::Value::array({"kern", "tnum", "onum"})}, {"figures", "tabularOldstyle"}})},
      {q({{"stylisticSets", json::Value::array({3, 1})}}), {"ss05", "zero"},
       q({{"features", json::Value::array({"zero", "ss01", "ss03"})}, {"figures", "default"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(json::to_compact(c.params).value_or(""));
    // A new engine for each case, so no formatting or selection carries over from the one before.
    engine_ = make_engine();
    open("abcd");
    format(0, 2, [&](doc::CharAttrs& a) { a.otf_features = c.start; });
    // No expected list holds `salt`, which shows that the second run's own features are
    // overwritten, not merged in.
    format(2, 4, [](doc::CharAttrs& a) { a.otf_features = Features{"salt"}; });
    select(0, 4);
    EXPECT_EQ(ok("type.openType", c.params), c.want);
    ASSERT_EQ(story().chars.size(), 1u);  // the whole selection has the one list
  }
  // A figure style that is not a name is refused by name, the text kept.
  engine_ = make_engine();
  open("abcd");
  select(0, 4);
  // The number 3 is refused for its type; a string that names no style gets a different message,
  // as `fancy` does in the refusals below.
  const RefusedCase refused[] = {{"type.openType", q({{"on", true}, {"figures", 3}}),
                                  "invalid parameters for `type.openType`: `figures` must be a string"}};
  expect_refused(refused);
}

TEST_F(OpenTypeFixture, Refusals) {
  open("abcd");
  select(1, 1);
  // The selection is only a caret, yet just the first case is refused for that: in `type.feature`
  // a malformed parameter is reported ahead of the missing selection. `long1`, which
  // `type.feature` accepts, is refused by `type.openType`.
  const RefusedCase cases[] = {
      {"type.feature", q({{"features", q({{"liga", false}})}}), "invalid parameters for `type.feature`: select text"},
      {"type.feature", q({{"features", json::Value::array({"liga"})}}),
       "invalid parameters for `type.feature`: missing features: a map of tags to true or false"},
      {"type.feature", q({{"features", q({{"liga", 1}})}}),
       "invalid parameters for `type.feature`: `liga` needs true or false"},
      {"type.openType", q({{"feature", "long1"}}), "invalid parameters for `type.openType`: bad feature tag `long1`"},
      {"type.openType", q({{"feature", "li-a"}}), "invalid parameters for `type.openType`: bad feature tag `li-a`"},
      {"type.openType", q({{"figures", "fancy"}}),
       "invalid parameters for `type.openType`: unknown figure style `fancy`"},
  };
  expect_refused(cases);
}

fonts::FontFaceRef builtin(std::string_view family) {
  return fonts::resolve_font_face(fonts::get_font_resolver(fonts::font_database(), 0), family, "Regular");
}

// The tags and stylistic-set names as `ttx -t GSUB -t GPOS -t name` lists
// them for the built-in faces.
TEST(FeatureCatalog, MatchesTheFontsTables) {
  const FeatureCatalog serif = face_feature_catalog(builtin("Source Serif 4")->hb_face());
  // The whole set is compared, so a tag missing from the catalog fails the test just as an extra
  // one does.
  EXPECT_EQ(serif.tags, (std::set<std::string>{"aalt", "c2sc", "case", "ccmp", "dnom", "frac", "kern", "liga",
                                               "lnum", "locl", "mark", "mkmk", "numr", "onum", "ordn", "pnum",
                                               "sinf", "size", "smcp", "ss01", "ss02", "subs", "sups", "tnum",
                                               "zero"}));
  // Names are keyed by the number of the set, so 1 stands for `ss01`.
  EXPECT_EQ(serif.set_names, (std::map<unsigned, std::string>{{1, "Cyrillic: Bulgarian alternates"},
                                                              {2, "Cyrillic: Serbian and Macedonian alternates"}}));
  const FeatureCatalog sans = face_feature_catalog(builtin("Source Sans 3")->hb_face());
  EXPECT_TRUE(sans.tags.contains("dlig"));
  EXPECT_TRUE(sans.tags.contains("cv19"));
  // The report test further down relies on this: `tnum` is in the serif face but not here, and
  // `dlig` the other way round.
  EXPECT_FALSE(sans.tags.contains("tnum"));
  EXPECT_EQ(sans.set_names.at(1), "Serifed I (\u25B2 i)");
  EXPECT_EQ(sans.set_names.at(10), "Dotted zero [ 0 ]");
}

// The state of one tag in a report's "features" or "stylisticSets".
json::Value entry(const json::Value& report, std::string_view list, std::string_view tag) {
  // The list and each entry's `tag` are dereferenced unchecked, so the report must contain `list`
  // even when the tag sought is absent.
  for (const json::Value& e : *report.find(list)->as_array())
    if (*e.find("tag")->as_string() == tag) return e;
  // Null stands for a tag that is not listed, which lets a test expect its absence.
  return json::Value(nullptr);
}

TEST_F(OpenTypeFixture, ReportWithoutSelectionDescribesTheBasicParagraph) {
  open("abc");
  const json::Value report = ok("type.openTypeFeatures");
  EXPECT_EQ(*report.find("fonts"), json::Value::array({q({{"family", "Source Serif 4"}, {"style", "Regular"}})}));
  // Nothing has been formatted, yet `liga` is applied throughout because it is on unless switched
  // off.
  EXPECT_EQ(entry(report, "features", "liga"), q({{"applied", "all"}, {"available", "all"}, {"tag", "liga"}}));
  EXPECT_EQ(entry(report, "features", "smcp"), q({{"applied", "none"}, {"available", "all"}, {"tag", "smcp"}}));
  EXPECT_EQ(entry(report, "features", "ss01"), json::Value(nullptr));  // sets are listed apart
  EXPECT_EQ(entry(report, "stylisticSets", "ss01"),
            q({{"applied", "none"}, {"available", "all"}, {"name", "Cyrillic: Bulgarian alternates"}, {"set", 1},
               {"tag", "ss01"}}));
}

TEST_F(OpenTypeFixture, ReportWeighsSamplesByBytes) {
  open("ab\u65E5\u672C");  // two Latin letters (2 bytes), two CJK characters (6 bytes)
  // The serif run turns `smcp` on and `liga` off, while the other run keeps the defaults. Each is
  // therefore in force over only part of the eight bytes and reads "some", for opposite runs.
  format(0, 2, [](doc::CharAttrs& a) { a.otf_features = Features{"smcp", "-liga"}; });
  format(2, 8, [](doc::CharAttrs& a) { a.font_family = "Source Sans 3"; });
  select(0, 8);
  const json::Value report = ok("type.openTypeFeatures");
  EXPECT_EQ(report.find("fonts")->as_array()->size(), 2u);
  EXPECT_EQ(entry(report, "features", "smcp"), q({{"applied", "some"}, {"available", "all"}, {"tag", "smcp"}}));
  EXPECT_EQ(entry(report, "features", "liga"), q({{"applied", "some"}, {"available", "all"}, {"tag", "liga"}}));
  // Availability is counted apart from use: `dlig` comes only from the sans face and `tnum` only
  // from the serif one, so both are "some" though neither is applied.
  EXPECT_EQ(entry(report, "features", "dlig"), q({{"applied", "none"}, {"available", "some"}, {"tag", "dlig"}}));
  EXPECT_EQ(entry(report, "features", "tnum"), q({{"applied", "none"}, {"available", "some"}, {"tag", "tnum"}}));
  // ss01 is named differently by the two fonts; ss03 only by Source Sans.
  EXPECT_EQ(*entry(report, "stylisticSets", "ss01").find("name"), json::Value(nullptr));
  EXPECT_EQ(*entry(report, "stylisticSets", "ss03").find("name"), json::Value("Simple a"));
  // A caret at the boundary reports the run after it.
  select(2, 2);
  EXPECT_EQ(*ok("type.openTypeFeatures").find("fonts"),
            json::Value::array({q({{"family", "Source Sans 3"}, {"style", "Regular"}})}));
}

}  // namespace
}  // namespace qw::commands
