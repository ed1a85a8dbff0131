#pragma once
// The OpenType feature list of a character attribute set: "tag" switches a
// feature on, "-tag" switches it off; calt, liga, locl and mark are on
// unless switched off.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qw::doc {

using FeatureList = std::vector<std::string>;

struct FigureStyle {
  std::string_view id;
  std::string_view label;
  std::span<const std::string_view> features;
  std::string_view idml_name;
};

// The five figure styles, "default" last.
std::span<const FigureStyle> figure_styles();

bool is_feature_enabled(const FeatureList& list, std::string_view tag);
void set_feature_setting(FeatureList& list, std::string_view tag, bool on);
// Bit n - 1 stands for stylistic set n (ss01 to ss20).
std::uint32_t stylistic_set_mask(const FeatureList& list);
void remove_stylistic_sets(FeatureList& list);
void set_stylistic_sets(FeatureList& list, std::uint32_t mask, unsigned first, unsigned last);
// False, with the list unchanged, for an id that names no figure style.
bool set_figure_style(FeatureList& list, std::string_view id);
void remove_figure_features(FeatureList& list);
std::string_view figure_style_of(const FeatureList& list);

}  // namespace qw::doc
