// The formula parser: each case's tree written in a short form.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

#include "qw/math/math_node.hpp"

namespace qw::math {
namespace {

// Declared ahead because dump and dump_children call each other.
std::string dump(const MathNode& node);

std::string dump_children(const std::vector<MathNode>& children) {
  std::string out;
  // The separator depends on what is already written, so the first child gets no leading space.
  for (const MathNode& c : children) out += (out.empty() ? "" : " ") + dump(c);
  return out;
}

// Prints a node and everything below it. The root is a Group, so each expected tree starts with a
// brace that is not in the source: "x^a^b" gives {scr(x,b,-)}.
std::string dump(const MathNode& node) {
  return std::visit(
      [](const auto& n) -> std::string {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, Symbol>) {
          return n.text;
        } else if constexpr (std::is_same_v<T, Group>) {
          return "{" + dump_children(n.children) + "}";
        } else if constexpr (std::is_same_v<T, Fraction>) {
          return "frac(" + dump(*n.numerator) + "," + dump(*n.denominator) + ")";
        } else if constexpr (std::is_same_v<T, Radical>) {
          // The index is an optional holding a pointer, hence the double dereference. An absent
          // part prints as "-", which keeps it apart from an empty group, printed as "{}"; scripts
          // below follow the same rule.
          return "sqrt(" + (n.index ? dump(**n.index) : "-") + "," + dump(*n.body) + ")";
        } else if constexpr (std::is_same_v<T, Scripts>) {
          return "scr(" + dump(*n.base) + "," + (n.superscript ? dump(**n.superscript) : "-") + "," +
                 (n.subscript ? dump(**n.subscript) : "-") + ")";
        } else if constexpr (std::is_same_v<T, Upright>) {
          return "up\"" + n.text + "\"";
        } else if constexpr (std::is_same_v<T, Space>) {
          // Four significant digits keep the expected text short: a sixth of an em prints as
          // 0.1667.
          return fmt::format("sp({:.4g})", n.em);
        } else if constexpr (std::is_same_v<T, BigOperator>) {
          return "big(" + n.text + ")";
        } else {
          // This branch takes the one remaining node type. A delimiter with empty text prints as
          // nothing, so "\left. x \right|" gives lr(,|,{x}). A new node type without left, right
          // and body stops compiling here.
          return "lr(" + n.left + "," + n.right + "," + dump(*n.body) + ")";
        }
      },
      node.value);
}

TEST(MathParser, Trees) {
  struct Case {
    const char* latex;
    const char* tree;
  };
  // Malformed input still yields a tree. A repeated superscript replaces the earlier one unless
  // braces close the first. A run of digits is one symbol, so "\frac12" takes 12 as numerator and
  // leaves the denominator empty. A radical's index ends at the first closing bracket, and a
  // missing \right leaves the right delimiter empty.
  const Case cases[] = {
      {"", "{}"},
      {" \t\n", "{}"},
      {"a b", "{a b}"},
      {"x^a^b", "{scr(x,b,-)}"},
      {"x_1^2", "{scr(x,2,1)}"},
      {"x^2_1", "{scr(x,2,1)}"},
      {"{x^a}^b", "{scr({scr(x,a,-)},b,-)}"},
      {"^2", "{scr({},2,-)}"},
      {"x^ab", "{scr(x,a,-) b}"},
      {"\\frac12", "{frac(12,{})}"},
      {"\\frac{1}{2}", "{frac({1},{2})}"},
      {"\\frac", "{frac({},{})}"},
      {"3.14 1.2.3 .5", "{3.14 1.2.3 .5}"},
      {"\\sqrt[3]{x}", "{sqrt({3},{x})}"},
      {"\\sqrt [3] x", "{sqrt({3},x)}"},
      {"\\sqrt[a[b]]{x}", "{sqrt({a [ b},]) {x}}"},
      {"\\text{a \\, b}", "{up\"a \\, b\"}"},
      {"\\text{f{o}o}", "{up\"f{o}o\"}"},
      {"\\text x", "{up\"x\"}"},
      {"\\left( \\frac{a}{b} \\right)", "{lr((,),{frac({a},{b})})}"},
      {"\\left. x \\right|", "{lr(,|,{x})}"},
      {"\\left( a \\rightarrow b \\right)", "{lr((,),{a \u2192 b})}"},
      {"\\left( ^2 \\right)", "{lr((,),{^ 2})}"},
      {"\\left\\langle x \\right\\rangle", "{lr(\u27e8,\u27e9,{x})}"},
      {"\\left( x", "{lr((,,{x})}"},
      {"\\left( } \\right)", "{lr((,),{}})}"},
      {"\\foo", "{up\"\\foo\"}"},
      {"a\\", "{a up\"\\\"}"},
      {"\\\\", "{up\"\\\\\"}"},
      {"}", "{}}"},
      {"{x", "{{x}}"},
      {"\\sin x \\lim", "{up\"sin\" x up\"lim\"}"},
      {"\\sum \\prod \\int \\oint", "{big(\u2211) big(\u220f) big(\u222b) big(\u222e)}"},
      {"\\ \\,\\:\\>\\;\\!\\quad\\qquad", "{sp(0.25) sp(0.1667) sp(0.2222) sp(0.2222) sp(0.2778) sp(-0.1667) sp(1) sp(2)}"},
      {"\\{ \\} \\# \\$ \\% \\& \\_", "{{ } # $ % & _}"},
      {"a-b*c'", "{a \u2212 b \u2217 c \u2032}"},
      {"\\alpha\\varepsilon\\xi\\Omega\\pm\\le\\neq\\to\\infty\\ldots\\degree",
       "{\u03b1 \u03b5 \u03be \u03a9 \u00b1 \u2264 \u2260 \u2192 \u221e \u2026 \u00b0}"},
  };
  // The source is streamed so that a failure names its formula.
  for (const Case& c : cases) EXPECT_EQ(dump(parse_math(c.latex)), c.tree) << c.latex;
}

TEST(MathParser, AtomClasses) {
  struct Case {
    const char* latex;
    AtomClass cls;
  };
  const Case cases[] = {
      {"x", AtomClass::kVariable},        {"\u03b1", AtomClass::kVariable},   {"\\alpha", AtomClass::kVariable},
      {"\\Gamma", AtomClass::kOrdinary},  {"42", AtomClass::kNumber},         {"+", AtomClass::kOperator},
      {"\\times", AtomClass::kOperator},  {"=", AtomClass::kRelation},        {"\\in", AtomClass::kRelation},
      {";", AtomClass::kPunctuation},     {"\\{", AtomClass::kPunctuation},   {"(", AtomClass::kOrdinary},
      {"'", AtomClass::kOrdinary},        {"\\#", AtomClass::kOrdinary},      {"/", AtomClass::kOrdinary},
  };
  for (const Case& c : cases) {
    const MathNode parsed = parse_math(c.latex);
    const auto& root = std::get<Group>(parsed.value);
    // A fatal check, because the next line reads children[0]; each source must parse to exactly
    // one symbol.
    ASSERT_EQ(root.children.size(), 1u) << c.latex;
    EXPECT_EQ(std::get<Symbol>(root.children[0].value).cls, c.cls) << c.latex;
  }
}

// Levels from 256 on are read into the enclosing level: every character is
// still consumed and the tree stays no deeper than the limit.
TEST(MathParser, DeepNestingIsFlattened) {
  // Counts the steps down the first children, through groups only, until a node that is no group
  // or a group without children. The tree {{x}} gives 2: root to inner group, inner group to x.
  auto depth = [](const MathNode& root) {
    int d = 0;
    const MathNode* at = &root;
    while (const auto* g = std::get_if<Group>(&at->value)) {
      if (g->children.empty()) break;
      at = &g->children.front();
      ++d;
    }
    return d;
  };
  const std::string nested = std::string(300, '{') + "x" + std::string(300, '}');
  const MathNode root = parse_math(nested);
  // The root and 256 nested groups put x 257 steps down; without flattening, the 300 braces would
  // put it at 301.
  EXPECT_LE(depth(root), 257);
  EXPECT_NE(dump(root).find('x'), std::string::npos);

  // Fractions nest through their arguments with no braces at all, so this reaches great depth by
  // another route than the groups above.
  const std::string fractions = [] {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += "\\frac";
    return s + "ab";
  }();
  EXPECT_NE(dump(parse_math(fractions)).find("a"), std::string::npos);
}

TEST(MathParser, MalformedUtf8ReadsAsReplacementCharacters) {
  // The byte ff can never start a sequence and c3 lacks its continuation byte; each becomes a
  // symbol of its own.
  EXPECT_EQ(dump(parse_math("a\xff\xc3")), "{a \ufffd \ufffd}");
}

}  // namespace
}  // namespace qw::math
