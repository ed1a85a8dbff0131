#pragma once
// The parameters the note, anchor and cross-reference rows share, declared
// once: a story and a note in it, whose handlers name what is left out in
// their own words ("missing story"), and the text a note is given.
#include "qw/engine/param_decl.hpp"

namespace qw::commands::services {

inline constexpr engine::ParamDecl kStoryParam{
    .name = "story", .type = engine::DeclaredType::kInteger, .minimum = 0};
inline constexpr engine::ParamDecl kStoryRequired{
    .name = "story", .type = engine::DeclaredType::kInteger, .required = true, .minimum = 0};
inline constexpr engine::ParamDecl kNoteIdRequired{
    .name = "id", .type = engine::DeclaredType::kInteger, .required = true, .minimum = 0};

// {story?}: one story, or all.
inline constexpr engine::ParamDecl kStoryOnlyMembers[] = {kStoryParam};
inline constexpr engine::ParamList kOneStoryParams{kStoryOnlyMembers};
// {story, id}
inline constexpr engine::ParamDecl kNoteRefMembers[] = {kStoryRequired, kNoteIdRequired};
inline constexpr engine::ParamList kNoteRefParams{kNoteRefMembers};
// {story, id, text}: left out, the note's text becomes the empty text.
inline constexpr engine::ParamDecl kNoteTextMembers[] = {
    kStoryRequired, kNoteIdRequired, {.name = "text", .type = engine::DeclaredType::kString, .fallback = "\"\""}};
inline constexpr engine::ParamList kNoteTextParams{kNoteTextMembers};
// {text?}: without it, an empty note.
inline constexpr engine::ParamDecl kNewNoteTextMembers[] = {
    {.name = "text", .type = engine::DeclaredType::kString, .fallback = "\"\""}};
inline constexpr engine::ParamList kNewNoteParams{kNewNoteTextMembers};

}  // namespace qw::commands::services
