#pragma once
// The article group of the command table: named reading orders of page
// objects that export follows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"

namespace qw::commands {

// The rows of the group, in table order.
std::vector<engine::CommandDescriptor> article_commands();

// The edits of the document's article list; each refusal is an
// invalid-parameters error of its command.
Result<std::string, engine::CommandError> apply_article_new(doc::Document& document,
                                                            const std::optional<std::string>& name,
                                                            const std::vector<std::uint64_t>& ids);
Result<void, engine::CommandError> apply_article_add(doc::Document& document, const std::string& name,
                                                     const std::vector<std::uint64_t>& ids);
Result<void, engine::CommandError> apply_article_remove(doc::Document& document, const std::string& name,
                                                        const std::vector<std::uint64_t>& ids);
Result<void, engine::CommandError> apply_article_options(doc::Document& document, const std::string& name,
                                                         const std::optional<std::string>& to,
                                                         std::optional<bool> export_,
                                                         const std::optional<std::vector<std::uint64_t>>& order);
Result<void, engine::CommandError> apply_article_delete(doc::Document& document, const std::string& name);

}  // namespace qw::commands
