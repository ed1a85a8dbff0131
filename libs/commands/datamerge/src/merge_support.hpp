#pragma once
// What the data-merge rows share: reading data from parameters and files,
// the merge options, and the filling of one record into a document.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/commands/datamerge/source_parse.hpp"
#include "qw/doc/document.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::commands::datamerge {

// Data files and images are read whole only up to this size.
inline constexpr std::uint64_t kMaxDataFileBytes = 268435456;

Result<std::string, std::string> read_file_limited(const std::string& path, std::uint64_t limit);

struct DataFile {
  std::string bytes;
  std::string name;
  std::optional<std::string> path;
};
Result<DataFile, std::string> read_data_file_param(const engine::DeclaredView& params);
// The folder a data file or document was named in, against which the image
// paths of its records are resolved: a bare file name's is the working
// folder, "."; none without a path.
std::optional<std::string> folder_of_file(const std::optional<std::string>& path);
Result<std::optional<doc::Delimiter>, std::string> parse_delimiter_param(const engine::DeclaredView& params);
Result<ParsedSource, std::string> parse_data_source(const std::string& bytes, const std::string& name,
                                                    std::optional<doc::Delimiter> delimiter,
                                                    const std::optional<std::string>& sheet);
struct MergeData {
  ParsedSource source;
  std::optional<std::string> folder;  // of the data file
  std::string name;                   // what a refusal calls the data
};
Result<MergeData, std::string> read_merge_data_param(const engine::DeclaredView& params);
// Whether the parameters name a data source of their own.
bool params_name_a_source(const engine::DeclaredView& params);

Result<void, std::string> apply_merge_option_params(doc::MergeOptions& options, const engine::DeclaredView& view);
Result<void, std::string> validate_merge_options(const doc::MergeOptions& options);
json::Value merge_options_to_value(const doc::MergeOptions& options);

json::Value fields_json(const std::vector<doc::DataField>& fields);

// Template ids to the ids being filled.
struct MergeIdMap {
  std::map<ItemId, ItemId> items;
  std::map<StoryId, StoryId> stories;
};
MergeIdMap identity_merge_id_map(const doc::Document& document);

struct MissingImage {
  std::uint32_t record = 0;
  std::string field;
  std::string path;
};

struct FillResult {
  std::vector<std::string> warnings;
  std::vector<MissingImage> missing;
  bool parent_placeholder = false;
};

// The run lists of the stories a merge fills, one list for the stories
// whose runs are alike: a story's copy takes a list of its own once its
// fields are filled (the lengths change), and the copies whose values are
// as long hold equal lists, of one run mostly. Read by one merge at a time.
class RunListPool {
 public:
  // Gives the story the pooled list equal to its own, when it has few runs.
  void share(doc::Story& story);

 private:
  // Past this many runs a list is its story's own: its key would cost
  // more than the sharing saves.
  static constexpr std::size_t kMaxPooledRuns = 8;
  // Each run's length and format record, as bytes.
  std::unordered_map<std::string, qw::SharedVector<doc::CharRun>> lists_;
};

struct FillContext {
  const std::vector<doc::DataField>* fields = nullptr;
  const doc::MergeOptions* options = nullptr;
  std::optional<std::string> source_folder;
  std::optional<std::string> document_folder;
  // The merge's pool of run lists; none for a record previewed.
  RunListPool* runs = nullptr;
};

FillResult fill_template_record(doc::Document& document, const FillContext& context,
                                const std::vector<std::string>& cells, std::uint32_t record, const MergeIdMap& map);

// An estimate of the memory a merge of `records` records builds beside the
// template: the copies of its items (of the cell's items on a grid), their
// stories and the pages they stand on.
std::uint64_t estimate_merged_bytes(const doc::Document& templ, std::uint64_t records, bool grid);
// The memory a merged document may take: half of the computer's.
std::uint64_t merge_memory_budget();
// The refusal of a merge of `records` records of the data named `source`
// into copies of the template whose estimated memory exceeds `budget`;
// none when it fits.
std::optional<std::string> merge_memory_refusal(const doc::Document& templ, std::string_view source,
                                                std::uint64_t records, bool grid, std::uint64_t budget);

// The engine rows of each area, in table order within their part.
engine::CommandResult cmd_data_source_select(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_source_update(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_source_remove(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_fields(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_options(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_placeholder_add(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_placeholder_remove(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_preview(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_preview_stop(engine::Engine& engine, const engine::DeclaredView& params);
engine::CommandResult cmd_data_merge(engine::Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::commands::datamerge
