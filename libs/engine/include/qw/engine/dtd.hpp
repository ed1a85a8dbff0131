#pragma once
// DTD texts read into element declarations with their content models and
// required attributes, and XML texts checked against them. Element and
// attribute-list declarations, internal parameter entities and comments are
// understood; external entities are never read and every other declaration
// is ignored. Pure functions of their inputs.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/engine/content_model.hpp"

namespace qw::engine {

struct ContentSpec {
  enum class Kind : std::uint8_t { kEmpty, kAny, kMixed, kElements };
  Kind kind = Kind::kAny;
  std::vector<std::string> mixed;  // the names a mixed model allows
  ContentParticle model;           // element content
};

struct ElementDecl {
  std::string name;
  ContentSpec content;
};

struct Dtd {
  std::vector<ElementDecl> elements;  // in declaration order, duplicates kept
  std::map<std::string, std::vector<std::string>> required;  // element → #REQUIRED attributes
};

struct ValidationProblem {
  std::string path;
  std::string message;
};

// Parameter entities grow the text by at most this many bytes.
inline constexpr std::size_t kDtdExpansionLimit = 1048576;

Result<Dtd, std::string> parse_dtd(std::string_view text);
std::vector<ValidationProblem> validate_xml_against_dtd(const Dtd& dtd, std::string_view xml);

std::vector<std::string> split_dtd_declarations(std::string_view text);
std::vector<std::string> tokenize_content_model(std::string_view text);
// Parses one particle from tokens[at], advancing `at`.
Result<ContentParticle, std::string> parse_content_particle(const std::vector<std::string>& tokens, std::size_t& at);
std::string render_content_model(const ContentParticle& model);

}  // namespace qw::engine
