#include "qw/engine/record_params.hpp"

#include <fmt/format.h>

#include "qw/doc/spread_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::engine {

void note_record_fault(std::string_view key, std::string_view message) {
  note_param_fault(fmt::format("`{}`: {}", key, message));
}

std::optional<doc::Margins> read_margins_param(const DeclaredView& view, std::string_view key) {
  const json::Value* v = view.value(key);
  if (!v) return std::nullopt;
  // A margin lies inside the page: none is below 0 (the panels and the
  // new-document dialog take none) or past the largest page.
  if (v->is_number()) {
    if (!check_number_in_range(key, *v, 0, kMaxPageSide, " pt")) return std::nullopt;
    const double all = *v->get_f64();
    return doc::Margins{all, all, all, all};
  }
  if (!v->is_object()) {
    note_wrong_param_type(key, "a number or an object");
    return std::nullopt;
  }
  for (const json::Member& m : *v->as_object())
    if (!check_number_in_range(fmt::format("{}.{}", key, m.key), m.value, 0, kMaxPageSide, " pt"))
      return std::nullopt;
  return read_record_param<doc::Margins>(view, key);
}

}  // namespace qw::engine
