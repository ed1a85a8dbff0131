#pragma once
// The parameters the file commands share, declared once: a file's path,
// its bytes as base64 with their name, and a place on a spread.
#include <string_view>

#include "qw/engine/number_params.hpp"
#include "qw/engine/param_decl.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::commands::file_params {

using T = engine::DeclaredType;

// Within the widest spread either way, as a point on a spread is.
inline constexpr double kReach = engine::kMaxPageSide * engine::kMaxSpreadPages;

inline constexpr engine::ParamDecl kPath{.name = "path", .type = T::kString};
inline constexpr engine::ParamDecl kRequiredPath{.name = "path", .type = T::kString, .required = true};
inline constexpr engine::ParamDecl kBase64{.name = "base64", .type = T::kString};
// A file's name, as long as a file system takes one.
inline constexpr engine::ParamDecl kName{.name = "name", .type = T::kString, .length = engine::kNameLength};
inline constexpr engine::ParamDecl kX{.name = "x", .type = T::kNumber, .minimum = -kReach, .maximum = kReach, .unit = "pt"};
inline constexpr engine::ParamDecl kY{.name = "y", .type = T::kNumber, .minimum = -kReach, .maximum = kReach, .unit = "pt"};
// An index, a whole number from 0.
inline constexpr engine::ParamDecl kIndex{.name = "index", .type = T::kInteger, .minimum = 0};
inline constexpr engine::ParamDecl kRequiredIndex{.name = "index", .type = T::kInteger, .required = true, .minimum = 0};

// A path or the file's bytes with its name.
inline constexpr engine::ParamDecl kSourceMembers[] = {kPath, kBase64, kName};
inline constexpr engine::ParamList kSource{kSourceMembers};
inline constexpr engine::ParamDecl kPathOnlyMembers[] = {kPath};
inline constexpr engine::ParamList kPathOnly{kPathOnlyMembers};
inline constexpr engine::ParamDecl kRequiredPathMembers[] = {kRequiredPath};
inline constexpr engine::ParamList kRequiredPathOnly{kRequiredPathMembers};

}  // namespace qw::commands::file_params
