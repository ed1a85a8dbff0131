#include "qw/engine/content_model.hpp"

#include <algorithm>

namespace qw::engine {
namespace {

Positions sorted_unique(Positions p) {
  std::sort(p.begin(), p.end());
  p.erase(std::unique(p.begin(), p.end()), p.end());
  return p;
}

}  // namespace

Positions sequence_step(const ContentParticle& member, const Names& names, const Positions& current) {
  Positions out;
  for (std::size_t p : current) {
    Positions ends = match_dtd_content_model(member, names, p);
    out.insert(out.end(), ends.begin(), ends.end());
  }
  return out;
}

Positions choice_step(const std::vector<ContentParticle>& members, const Names& names, std::size_t start) {
  Positions out;
  for (const auto& m : members) {
    Positions ends = match_dtd_content_model(m, names, start);
    out.insert(out.end(), ends.begin(), ends.end());
  }
  return out;
}

Positions match_dtd_content_model(const ContentParticle& model, const Names& names, std::size_t start) {
  switch (model.kind) {
    case ContentParticle::Kind::kName:
      if (start < names.size() && names[start] == model.name) return {start + 1};
      return {};
    case ContentParticle::Kind::kSequence: {
      // The ends are kept as a set after every member: two ways to the
      // same position go on as one, where each went on alone and a run of
      // optional members doubled the work with each member.
      Positions p{start};
      for (const auto& m : model.members) p = sorted_unique(sequence_step(m, names, p));
      return p;
    }
    case ContentParticle::Kind::kChoice: return sorted_unique(choice_step(model.members, names, start));
    case ContentParticle::Kind::kRepetition: {
      if (model.members.empty()) return {start};
      const ContentParticle& m = model.members.front();
      // Positions never pass the number of names (or the start), so a
      // table marks the reached ones in constant time.
      std::vector<char> seen(std::max(start, names.size()) + 2, 0);
      Positions r;
      const auto reach = [&](std::size_t p) {
        if (seen[p]) return false;
        seen[p] = 1;
        r.push_back(p);
        return true;
      };
      if (model.op != '+') reach(start);
      Positions f = match_dtd_content_model(m, names, start);
      if (model.op == '?') {
        for (std::size_t p : f) reach(p);
        return sorted_unique(std::move(r));
      }
      // The positions of a pass not reached before (each now reached).
      const auto positions_not_reached = [&](const Positions& found) {
        Positions added;
        for (std::size_t p : found)
          if (reach(p)) added.push_back(p);
        return added;
      };
      // One more repetition from each newly reached position past the
      // start: the ends not reached yet. A model that matches nothing
      // gives nothing new, so the loop ends.
      const auto repetition_step = [&](const Positions& added) {
        Positions next;
        for (std::size_t p : added) {
          if (p <= start) continue;
          for (std::size_t q : match_dtd_content_model(m, names, p))
            if (!seen[q]) next.push_back(q);
        }
        return next;
      };
      while (!f.empty()) f = repetition_step(positions_not_reached(f));
      return sorted_unique(std::move(r));
    }
  }
  return {};
}

}  // namespace qw::engine
