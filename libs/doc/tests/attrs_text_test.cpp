// Key handling, numbering, caret codes, language names, OpenType feature
// lists, hyphenation exceptions, digit substitution and date patterns.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "qw/base/utf8.hpp"
#include "qw/doc/attr_keys.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/hyphenation.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/otf_features.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/text_variables.hpp"

namespace qw::doc {
namespace {

// Runs the document library's text helpers over fixed inputs and compares whole results, so the
// wording of error messages and the order of lists count as behaviour. Many tests walk a local
// table of cases in a loop and stream the failing input into the message, which tells the row that
// broke. The two key list functions gather the setter keys of the attribute tables, and the
// suggestion test passes them on as the names to choose from. The tests share no fixture, but
// language parsing keeps a process-wide table, so the test that fills it works in a child process.
std::vector<std::string_view> char_setter_keys() {
  std::vector<std::string_view> keys;
  for (const AttrInfo& row : kCharAttrTable) keys.push_back(row.setter_key);
  return keys;
}

std::vector<std::string_view> para_setter_keys() {
  std::vector<std::string_view> keys;
  for (const AttrInfo& row : kParaAttrTable) keys.push_back(row.setter_key);
  return keys;
}

TEST(AttrKeys, UnknownAttributeSuggestions) {
  const auto keys = char_setter_keys();
  struct Case {
    const char* key;
    const char* suggestion;  // nullptr: the full list
  };
  // Case counts: "fontFamly" is one edit from "fontFamily" and gets the suggestion, while
  // "FontFamly" is two edits away and gets the full list. "strike" is one letter off "stroke";
  // "color", "kern", "xml", "offset" and "weight" are found as parts of longer names. The empty
  // key and "ab" get the list.
  const Case cases[] = {
      {"font_famly", "fontFamily"}, {"fontFamly", "fontFamily"}, {"FontFamly", nullptr},
      {"color", "underlineColor"},  {"strike", "stroke"},        {"kern", "kerning"},
      {"xml", "xmlTag"},            {"offset", "underlineOffset"}, {"weight", "strokeWeight"},
      {"", nullptr},                {"ab", nullptr},
  };
  for (const Case& c : cases) {
    const std::string message = unknown_attribute_error(c.key, keys);
    if (c.suggestion) {
      EXPECT_EQ(message, std::string("unknown attribute `") + c.key + "`; did you mean `" +
                             c.suggestion + "`?")
          << c.key;
    } else {
      // Only the start and the end of the list are compared, so attributes may be added in the
      // middle without touching this test.
      const std::string prefix = std::string("unknown attribute `") + c.key +
                                 "`; the attributes are: fontFamily, fontStyle, size, leading, "
                                 "kerning, ";
      EXPECT_EQ(message.substr(0, prefix.size()), prefix) << c.key;
      EXPECT_TRUE(message.ends_with("conditions, change, xmlTag")) << c.key;
    }
  }
  EXPECT_EQ(unknown_attribute_error("space", para_setter_keys()),
            "unknown attribute `space`; did you mean `spaceBefore`?");
}

TEST(AttrKeys, KeyForms) {
  // Normalising lowers the case and drops underscores but keeps a hyphen, so "font-family" does
  // not become the same key as "font_family".
  EXPECT_EQ(normalise_attr_key("FONT_FAMILY"), "fontfamily");
  EXPECT_EQ(normalise_attr_key("s_i_z_e"), "size");
  EXPECT_EQ(normalise_attr_key("font-family"), "font-family");
  EXPECT_EQ(snake_to_lower_camel("tate_chu_yoko_x_offset"), "tateChuYokoXOffset");
  EXPECT_EQ(strip_underscores("a_b_c"), "abc");
  // The distance counts characters, not bytes: two replaced letters give 2, where the two-byte
  // forms of the accented letters would give 4.
  EXPECT_EQ(edit_distance("été", "ete"), 2u);
  EXPECT_EQ(edit_distance("kitten", "sitting"), 3u);
  EXPECT_EQ(attr_value_error("digits", "invalid type: null, expected string or map"),
            "digits: invalid type: null, expected string or map");
}

TEST(Digits, Substitution) {
  struct Case {
    Digits digits;
    char32_t in;
    const char* language;
    char32_t out;
  };
  // Native digits follow the language, given as a tag or a name: '4' in Hindi is 0x0966 + 4 =
  // 0x096A. English leaves an Arabic-Indic digit as it is, and "u" is not taken for "ur". The
  // kArabic and kFarsi rows convert whatever the language says, and a character that is no digit
  // passes through.
  const Case cases[] = {
      {Digits::kNative, U'7', "ar-EG", 0x0667},
      {Digits::kNative, 0x0663, "English: USA", 0x0663},
      {Digits::kArabic, 0x06F5, "Hindi", U'5'},
      {Digits::kDefault, U'5', "Arabic", U'5'},
      {Digits::kNative, U'4', "Hindi", 0x096A},
      {Digits::kNative, U'1', "ur", 0x06F1},
      {Digits::kNative, U'1', "u", U'1'},
      {Digits::kHindi, U'x', "", U'x'},
      {Digits::kNative, U'0', "Thai", 0x0E50},
      {Digits::kFarsi, U'9', "", 0x06F9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(substitute_digit(c.digits, c.in, c.language), c.out) << c.language;
}

TEST(Numbering, Styles) {
  struct Case {
    NumberStyle style;
    std::uint32_t n;
    const char* text;
  };
  // Roman numerals cover 1 to 3999 and fall back to plain digits outside that. Letters repeat
  // instead of counting on as in a spreadsheet: 53 is letter 52 % 26 = 0, written 52 / 26 + 1 = 3
  // times, so "AAA". Symbols go round in sixes the same way, so 13 is the first symbol three
  // times. The digit styles pad to a minimum width and never cut, as 1234 in three digits shows.
  const Case cases[] = {
      {NumberStyle::kUpperRoman, 1994, "MCMXCIV"},
      {NumberStyle::kUpperRoman, 3999, "MMMCMXCIX"},
      {NumberStyle::kUpperRoman, 4000, "4000"},
      {NumberStyle::kUpperRoman, 0, "0"},
      {NumberStyle::kLowerRoman, 14, "xiv"},
      {NumberStyle::kLowerLetters, 0, ""},
      {NumberStyle::kLowerLetters, 52, "zz"},
      {NumberStyle::kUpperLetters, 27, "AA"},
      {NumberStyle::kUpperLetters, 53, "AAA"},
      {NumberStyle::kSymbols, 0, "*"},
      {NumberStyle::kSymbols, 2, "\u2020"},
      {NumberStyle::kSymbols, 6, "\u2016"},
      {NumberStyle::kSymbols, 13, "***"},
      {NumberStyle::kArabicLeadingZero, 5, "05"},
      {NumberStyle::kArabicThreeDigits, 1234, "1234"},
      {NumberStyle::kArabicFourDigits, 5, "0005"},
      {NumberStyle::kArabic, 0, "0"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_number_in_style(c.style, c.n), c.text) << enum_name(c.style) << " " << c.n;
}

TEST(Numbering, CaretCodes) {
  EXPECT_EQ(expand_caret_codes("^#.^t", "3"), "3.\t");
  EXPECT_EQ(expand_caret_codes("a^", ""), "a^");
  // An unknown code vanishes together with its caret, whereas a lone caret at the end of the text
  // stays.
  EXPECT_EQ(expand_caret_codes("a^xb", ""), "ab");
  EXPECT_EQ(expand_caret_codes("one\r\ntwo", ""), "onetwo");
  // Codes are case-sensitive: "^T" is unknown and drops out, "^^" gives one caret and "^=" the en
  // dash.
  EXPECT_EQ(expand_caret_codes("^T^^^=", ""), "^\u2013");
  ParaProps p = default_para_props();
  EXPECT_EQ(bullet_label_text(p), "\u2022\t");
  // The bullet character is taken literally, so "^t" inside it stays two characters and does not
  // become a tab.
  p.bullet_char = "a^t";
  p.list_separator = "";
  EXPECT_EQ(bullet_label_text(p), "a^t");
}

TEST(Numbering, LanguageNames) {
  struct Case {
    const char* text;
    const char* tag;  // nullptr: none
  };
  // Names match whatever their case and outer spaces, and an underscore works as a hyphen. A
  // variant may choose a script ("Chinese: Traditional" gives "zh-Hant") or be dropped ("German:
  // Traditional" gives "de"). "qq" passes on its form as a two-letter code.
  const Case cases[] = {
      {"English: USA", "en-US"},  {"$ID/English: USA", "en-US"}, {"English: UK", "en-GB"},
      {"German: Traditional", "de"}, {"German: 2006 Reform", "de"}, {"Norwegian: Bokmal", "nb"},
      {"Chinese: Traditional", "zh-Hant"}, {"  english  ", "en"}, {"EN", "en"},
      {"en-GB-oxendict", nullptr}, {"sr-Latn-RS", nullptr}, {"zh_TW", "zh-Hant"},
      {"Chinese", "zh"},          {"", nullptr},              {"--", nullptr},
      {"qq", "qq"},               {"en_us", "en-US"},         {"es-419", "es-419"},
      {"de-DE-1996", "de-DE"},    {"Norwegian: Bokmål", "nb"},
  };
  for (const Case& c : cases) {
    const auto tag = parse_language(c.text);
    if (c.tag) {
      ASSERT_TRUE(tag.has_value()) << c.text;
      EXPECT_EQ(*tag, c.tag) << c.text;
    } else {
      EXPECT_FALSE(tag.has_value()) << c.text;
    }
    // Both functions must agree on each row: a text names a language exactly when it parses to a
    // tag.
    EXPECT_EQ(names_a_language(c.text), c.tag != nullptr) << c.text;
  }
  // No language is a language text too; a text that reads as none names
  // none.
  for (const char* named : {"[No Language]", "$ID/[No Language]", " [No Language] "})
    EXPECT_TRUE(names_a_language(named)) << named;
  // The bracketed entry must match in case and brackets, and the "$ID/" prefix alone names
  // nothing.
  for (const char* unnamed : {"klingon", "12", "[no language]", "No Language", "$ID/"})
    EXPECT_FALSE(names_a_language(unnamed)) << unnamed;
  // Every language a person picks from names one.
  EXPECT_EQ(language_choices().size(), 32u);
  EXPECT_EQ(language_choices().front(), "[No Language]");
  for (std::string_view choice : language_choices()) EXPECT_TRUE(names_a_language(choice)) << choice;
  EXPECT_EQ(primary_language_subtag("zh-Hant"), "zh");
  EXPECT_EQ(primary_language_subtag("fr"), "fr");
}

TEST(Numbering, LanguageTagTableHoldsAtMost512Tags) {
  // Filling the process-wide table runs in a freshly started child process
  // so that it starts empty and the other tests keep their table.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 1 when a code is refused before the table is full, 2
  // when a final check fails, 0 otherwise.
  EXPECT_EXIT(
      {
        const auto first = parse_language("aa-AA");
        int made = 1;
        for (char a = 'a'; a <= 'z' && made < 512; ++a)
          for (char b = 'a'; b <= 'z' && made < 512; ++b) {
            // With "aa-AA" already counted, 511 codes from "baa" to "btq" bring the table to 512;
            // the two letters allow 676, so the loops cannot run short.
            const std::string code = std::string("b") + a + b;
            if (!parse_language(code)) std::exit(1);
            ++made;
          }
        const bool full = !parse_language("ab-CD").has_value();
        const auto again = parse_language("aa-AA");
        // A full table keeps no further tag, but the code still names a
        // language.
        const bool named = names_a_language("ab-CD");
        std::exit(full && named && first && again && first->data() == again->data() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(OtfFeatures, DefaultOnAndSwitching) {
  FeatureList empty;
  for (const char* tag : {"liga", "calt", "locl", "mark"}) EXPECT_TRUE(is_feature_enabled(empty, tag));
  EXPECT_FALSE(is_feature_enabled(empty, "kern"));
  EXPECT_EQ(figure_style_of(empty), "default");
  EXPECT_EQ(stylistic_set_mask(empty), 0u);

  // The list holds only departures from the defaults. Switching "liga" off removes both old
  // entries and appends "-liga"; switching it on again just removes that, since it is on by
  // default. "dlig" is off by default, so switching it off leaves no entry.
  FeatureList list{"liga", "-liga", "dlig"};
  set_feature_setting(list, "liga", false);
  EXPECT_EQ(list, (FeatureList{"dlig", "-liga"}));
  set_feature_setting(list, "liga", true);
  EXPECT_EQ(list, (FeatureList{"dlig"}));
  set_feature_setting(list, "dlig", false);
  EXPECT_TRUE(list.empty());
  set_feature_setting(list, "mark", false);
  EXPECT_EQ(list, (FeatureList{"-mark"}));
}

TEST(OtfFeatures, StylisticSetsAndFigures) {
  // Set n is bit n - 1, so "ss05" sets bit 4. A tag counts only with exactly two characters after
  // "ss" that read as a number; "ss021", "ss0", "ssx1" and the switched-off "-ss03" add nothing.
  EXPECT_EQ(stylistic_set_mask({"ss05", "ss+7", "ss021", "ss0", "-ss03", "ssx1", "ss20"}),
            (1u << 4) | (1u << 6) | (1u << 19));
  FeatureList list{"ss01", "ss+2", "ss1", "-ss03", "smcp"};
  remove_stylistic_sets(list);
  // "ss1" stays because it is not read as a stylistic set, and "-ss03" stays because it is an off
  // entry.
  EXPECT_EQ(list, (FeatureList{"ss1", "-ss03", "smcp"}));
  FeatureList sets;
  set_stylistic_sets(sets, (1u << 1) | (1u << 10), 1, 20);
  EXPECT_EQ(sets, (FeatureList{"ss02", "ss11"}));

  FeatureList figures{"tnum", "lnum", "-onum", "smcp"};
  EXPECT_TRUE(set_figure_style(figures, "tabularOldstyle"));
  // The old figure tags go and the new pair is appended, while "-onum" is left in place beside
  // "onum".
  EXPECT_EQ(figures, (FeatureList{"-onum", "smcp", "tnum", "onum"}));
  EXPECT_FALSE(set_figure_style(figures, "Tabular Oldstyle"));
  EXPECT_EQ(figure_style_of({"tnum", "onum", "lnum"}), "tabularLining");
}

TEST(Hyphenation, ExceptionTable) {
  // Keys are lower-cased words without their marks, and values are break positions in characters:
  // "ex~am~ple" gives 2 and 4, and an accented first letter counts as 1 despite its two bytes.
  // Marks at either end give no break, and a doubled mark gives one. A word without marks still
  // gets an entry, with an empty list.
  const auto table = build_hyphenation_exceptions(
      {"ex~am~ple", "never", "~begin", "end~", "exam~~ple2", "  so~fa  ", "\u00E9~t\u00E9",
       "Ex~Am~Ple", "~~"});
  EXPECT_EQ(table.at("example"), (std::vector<std::size_t>{2, 4}));
  EXPECT_TRUE(table.at("never").empty());
  EXPECT_TRUE(table.at("begin").empty());
  EXPECT_TRUE(table.at("end").empty());
  EXPECT_EQ(table.at("example2"), (std::vector<std::size_t>{4}));
  EXPECT_EQ(table.at("sofa"), (std::vector<std::size_t>{2}));
  EXPECT_EQ(table.at("\u00E9t\u00E9"), (std::vector<std::size_t>{1}));
  EXPECT_TRUE(table.at("").empty());
  // A later entry for the same word replaces the earlier one; the breaks are not merged into 2 and
  // 4.
  const auto later = build_hyphenation_exceptions({"ex~ample", "exam~ple"});
  EXPECT_EQ(later.at("example"), (std::vector<std::size_t>{4}));
}

TEST(Dates, Patterns) {
  struct Case {
    std::int64_t seconds;
    const char* pattern;
    const char* text;
  };
  // Times are seconds since 1970 in UTC, and -1 must round down to the day before. Hours 0 and 12
  // both show as 12 on the 12-hour clock. The longest token wins at each place and the rest is
  // copied: "yyy" is "yy" and a plain "y", while "hh" is no token of its own, so "h" is written
  // twice.
  const Case cases[] = {
      {1700000000, "MMMM d, yyyy h:mm aa", "November 14, 2023 10:13 PM"},
      {1700000000, "MM/dd/yy", "11/14/23"},
      {1700000000, "HH:mm", "22:13"},
      {1700000000, "MMM", "Nov"},
      {1700000000, "hh", "1010"},
      {0, "yyyy-MM-dd HH:mm", "1970-01-01 00:00"},
      {0, "h:mm aa", "12:00 AM"},
      {43200, "h aa", "12 PM"},
      {86399, "H:mm", "23:59"},
      {-1, "yyyy-MM-dd HH", "1969-12-31 23"},
      {951782400, "d/M/yyyy", "29/2/2000"},
      {1700000000, "", ""},
      {1700000000, "Day", "Day"},
      {1700000000, "date", "14ate"},
      // "h" is a token inside words too: the 12-hour hour.
      {1700000000, "Month", "11ont10"},
      {1700000000, "yyy", "23y"},
      {1700000000, "{} %s \u65E5", "{} %s \u65E5"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format_date(c.seconds, c.pattern), c.text) << c.seconds << " " << c.pattern;
}

TEST(TextVariables, Defaults) {
  const auto vars = default_text_variables();
  // Stops the test on a wrong count, because the lines below index up to 6.
  ASSERT_EQ(vars.size(), 7u);
  const char* names[] = {"Chapter Number",    "Creation Date", "File Name",     "Last Page Number",
                         "Modification Date", "Output Date",   "Running Header"};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(vars[i].name, names[i]);
    EXPECT_TRUE(vars[i].before.empty() && vars[i].after.empty());
  }
  // The fixed indices rely on the order checked above; std::get throws if the variable there is of
  // another kind.
  EXPECT_EQ(std::get<ModificationDate>(vars[4].kind).format, "MMMM d, yyyy h:mm aa");
  EXPECT_EQ(std::get<RunningHeader>(vars[6].kind).style, "[Basic Paragraph]");
  EXPECT_TRUE(std::holds_alternative<LastPageNumber>(vars[3].kind));
  EXPECT_GT(now_seconds(), 1700000000u);
}

}  // namespace
}  // namespace qw::doc
