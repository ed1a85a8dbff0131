/*
 * Checks the sample body text and the reading of paragraph attributes from a call's parameters.
 * The sample text is split at line feeds and compared with what first_paragraph_end reports. The
 * parameter reader is given absent, malformed, unknown and valid values in turn, and both its
 * results and its error texts are checked.
 */
#include <gtest/gtest.h>

#include "qw/doc/attr_set.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/describe.hpp"
#include "qw/engine/para_param.hpp"
#include "qw/engine/text_utils.hpp"

namespace qw::engine {
namespace {

TEST(Describe, SampleBodyText) {
  EXPECT_EQ(doc::kSampleBodyText.size(), 1713u);
  std::vector<std::string_view> paras;
  std::size_t start = 0;
  while (true) {
    std::size_t end = doc::kSampleBodyText.find('\n', start);
    // For the last paragraph end is npos, and substr cuts the oversized count down to what is
    // left.
    paras.push_back(doc::kSampleBodyText.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Six non-empty paragraphs mean five line feeds and none at the very end, which would add an
  // empty seventh.
  ASSERT_EQ(paras.size(), 6u);
  for (auto p : paras) EXPECT_FALSE(p.empty());
  EXPECT_EQ(paras[0].substr(0, 51), "Every page begins as an empty field of possibility.");
  EXPECT_EQ(first_paragraph_end(doc::kSampleBodyText), paras[0].size());
  EXPECT_EQ(first_paragraph_end("no breaks"), 9u);
}

TEST(ParaParam, ReadsAnObjectOfAttributes) {
  doc::ParaProps base = doc::default_para_props();
  // A missing key, a null, an empty object and a call that is no object at all (3) each count as
  // no attributes given, not as errors.
  for (const json::Value& empty : {json::Value::object({}), json::Value::object({{"para", nullptr}}),
                                   json::Value::object({{"para", json::Value::empty_object()}}), json::Value(3)}) {
    auto r = read_para_attrs_param("style.paragraph.edit", "para", DeclaredView(empty), base);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, doc::ParaAttrs{});
  }
  for (const json::Value& bad : {json::Value("x"), json::Value(1), json::Value(true), json::Value::empty_array()}) {
    const json::Value call = json::Value::object({{"para", bad}});
    auto r = read_para_attrs_param("style.paragraph.edit", "para", DeclaredView(call), base);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid parameters for `style.paragraph.edit`: para must be an object of attributes");
  }
  const json::Value unknown_call = json::Value::object({{"para", json::Value::object({{"noSuchAttr", 1}})}});
  auto unknown = read_para_attrs_param("style.paragraph.edit", "para", DeclaredView(unknown_call), base);
  ASSERT_FALSE(unknown);
  // rfind with position 0 matches only at the start, so this tests the prefix that names the
  // parameter.
  EXPECT_EQ(unknown.error().text.rfind("para: ", 0), 0u);

  doc::ParaAttrs expected;
  ASSERT_TRUE(doc::set_para_attr_by_key(expected, "spaceBefore", json::Value(6.0)));
  const json::Value ok_call = json::Value::object({{"para", json::Value::object({{"spaceBefore", 6.0}})}});
  auto ok = read_para_attrs_param("style.paragraph.edit", "para", DeclaredView(ok_call), base);
  ASSERT_TRUE(ok) << ok.error().display();
  EXPECT_EQ(*ok, expected);
}

}  // namespace
}  // namespace qw::engine
