// Style class names, elements from export tags and CSS selectors.
#include <gtest/gtest.h>

#include "epub_fixture.hpp"
#include "parts.hpp"

namespace qw::epub {
namespace {

// Checks the way from a style name to a CSS selector: the name becomes a slug, slugs become unique
// classes, the export tag picks the element, and class_selector joins both.
TEST(EpubClasses, SlugsOfStyleNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"Heading  1", "heading--1"}, {"1st", "s-1st"}, {"Ünïcode", "n-code"}, {"---", "basic"},
      {"[Basic Paragraph]", "basic-paragraph"}, {"", "basic"},
  };
  // Each space gives its own hyphen, a leading digit gets "s-" in front, and a name with nothing
  // usable left becomes "basic".
  for (const auto& [name, slug] : cases) EXPECT_EQ(class_slug(name), slug) << name;
}

TEST(EpubClasses, ClassesAreUniquePerKind) {
  std::vector<doc::ParagraphStyle> paragraph(3);
  paragraph[0].name = "Body Text";
  paragraph[1].name = "Body-Text";
  paragraph[2].name = "Body_Text";
  const ClassMap p = paragraph_style_classes(paragraph);
  EXPECT_EQ(p.at("Body Text"), "body-text");
  // Numbers go to later styles in list order, so the first keeps the plain slug.
  EXPECT_EQ(p.at("Body-Text"), "body-text-2");
  EXPECT_EQ(p.at("Body_Text"), "body-text-3");
  std::vector<doc::CharacterStyle> character(1);
  character[0].name = "Body Text";
  EXPECT_EQ(character_style_classes(character).at("Body Text"), "body-text");
}

TEST(EpubClasses, ExportTagsChooseAllowedElementsOnly) {
  doc::Styles styles;
  styles.export_tags["p:Upper"] = {"H2", ""};
  styles.export_tags["p:Lower"] = {"h2", "lead"};
  styles.export_tags["p:Strong"] = {"strong", ""};
  styles.export_tags["c:Strong"] = {"strong", ""};
  // Only "Upper" is in the map; the other names fall back to their slug.
  const ClassMap classes{{"Upper", "upper"}};
  struct Case {
    std::string name;
    bool character;
    std::string element, cls;
  };
  // Tags match in lower case only, and "strong" is allowed for character styles but not for
  // paragraphs.
  const Case cases[] = {
      {"Upper", false, "p", "upper"},      {"Lower", false, "h2", "lead"},      {"Strong", false, "p", "strong"},
      {"Strong", true, "strong", "strong"}, {"Not Mapped", false, "p", "not-mapped"},
  };
  for (const Case& c : cases) {
    const auto ec = style_element_and_class(styles, c.name, c.character, classes);
    EXPECT_EQ(ec.element, c.element) << c.name;
    EXPECT_EQ(ec.class_name, c.cls) << c.name;
  }
}

TEST(EpubClasses, SelectorsEscapeLeadingDigits) {
  // A CSS class cannot start with a digit, so 2 is written as its hex code, and the space ends the
  // escape.
  EXPECT_EQ(class_selector("p", "  intro  2col "), "p.intro.\\32 col");
  EXPECT_EQ(class_selector("p", "-1x"), "p.-\\31 x");
  EXPECT_EQ(class_selector("span", "a1 b.c"), "span.a1.b\\2e c");
  EXPECT_EQ(class_selector("p", "-"), "p.\\2d ");
  EXPECT_FALSE(class_selector("p", " \t "));
}

}  // namespace
}  // namespace qw::epub
