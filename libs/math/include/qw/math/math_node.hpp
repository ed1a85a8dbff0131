#pragma once
// A formula in LaTeX math notation as a tree of nodes. The parser never
// fails: what it does not recognise stays in the tree as visible text, so a
// mistyped formula still renders and the typo shows.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qw::math {

// Decides the face and the spacing of a symbol.
enum class AtomClass : std::uint8_t { kVariable, kNumber, kOperator, kRelation, kPunctuation, kOrdinary };

// A node owned by its parent; copies are deep.
template <class T>
class Owned {
 public:
  Owned(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Owned(const Owned& o) : p_(std::make_unique<T>(*o.p_)) {}
  Owned(Owned&&) noexcept = default;
  Owned& operator=(const Owned& o) {
    if (this != &o) p_ = std::make_unique<T>(*o.p_);
    return *this;
  }
  Owned& operator=(Owned&&) noexcept = default;
  const T& operator*() const { return *p_; }
  const T* operator->() const { return p_.get(); }
  T& operator*() { return *p_; }
  T* operator->() { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

struct MathNode;

struct Symbol {
  std::string text;
  AtomClass cls = AtomClass::kOrdinary;
};
struct Group {
  std::vector<MathNode> children;
};
struct Fraction {
  Owned<MathNode> numerator;
  Owned<MathNode> denominator;
};
struct Radical {
  Owned<MathNode> body;
  std::optional<Owned<MathNode>> index;
};
struct Scripts {
  Owned<MathNode> base;
  std::optional<Owned<MathNode>> superscript;
  std::optional<Owned<MathNode>> subscript;
};
// Function names, text commands and unrecognised commands.
struct Upright {
  std::string text;
};
struct Space {
  double em = 0;  // in ems of the current size
};
// A sum, product or integral sign; its scripts go above and below.
struct BigOperator {
  std::string text;
};
// \left ... \right: either delimiter may be empty.
struct Delimited {
  std::string left;
  std::string right;
  Owned<MathNode> body;  // a Group
};

struct MathNode {
  std::variant<Symbol, Group, Fraction, Radical, Scripts, Upright, Space, BigOperator, Delimited> value;
};

// The whole formula as one Group. Nesting from level 256 on is read into
// the enclosing level, so the tree stays shallow whatever the input.
MathNode parse_math(std::string_view latex);

}  // namespace qw::math
