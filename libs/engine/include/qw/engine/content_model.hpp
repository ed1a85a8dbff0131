#pragma once
// Matching an XML element's children against a DTD content model. The
// matcher works on positions: from a start position it returns every
// position at which a match of the model can end, sorted and without
// repetitions. The steps combine the results of the sub-models.
#include <cstddef>
#include <string>
#include <vector>

namespace qw::engine {

struct ContentParticle {
  enum class Kind : std::uint8_t { kSequence, kChoice, kRepetition, kName };
  Kind kind = Kind::kName;
  std::vector<ContentParticle> members;  // sequence and choice; one for a repetition
  char op = '?';                         // '?', '*' or '+'
  std::string name;                      // element name
};

using Names = std::vector<std::string>;
using Positions = std::vector<std::size_t>;

Positions match_dtd_content_model(const ContentParticle& model, const Names& names, std::size_t start);

// For each p of `current` in order, every end of `member` from p.
Positions sequence_step(const ContentParticle& member, const Names& names, const Positions& current);
// For each member in order, every end from `start`.
Positions choice_step(const std::vector<ContentParticle>& members, const Names& names, std::size_t start);


}  // namespace qw::engine
