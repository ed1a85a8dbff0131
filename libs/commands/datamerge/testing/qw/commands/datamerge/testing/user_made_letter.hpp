#pragma once
// A letter template made as a user makes one, step by step with the
// commands the desktop runs: a new document, three paragraph styles, the
// data source selected, ten text frames each holding a label in one of the
// styles and a field put in after it by Insert Field, and a picture frame
// holding a placed logo. The merge tests and the merge benchmark share it:
// the tests run the steps in an engine, the benchmark writes them as a
// script for the command-line program.
#include <fmt/format.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"

namespace qw::commands::datamerge::testing {

inline constexpr std::string_view kLetterFields[] = {"Title", "FirstName", "LastName", "Company", "Street",
                                                     "City",  "Zip",       "Country",  "Email",   "Phone"};

// The CSV of `records` letters for it, a header and then about 100 bytes
// a record, the values varied as names and addresses are.
inline std::string letter_records(std::size_t records) {
  constexpr std::string_view kTitles[] = {"Ms", "Mr", "Dr"};
  constexpr std::string_view kFirst[] = {"Anna", "Bernd", "Clara", "David", "Eva", "Felix", "Greta"};
  constexpr std::string_view kLast[] = {"Schmidt", "Meyer", "Weber", "Fischer", "Wagner", "Hoffmann"};
  constexpr std::string_view kCities[] = {"Berlin", "Hamburg", "Munich", "Cologne"};
  std::string csv;
  for (std::string_view f : kLetterFields) csv += fmt::format("{}{}", csv.empty() ? "" : ",", f);
  csv += '\n';
  csv.reserve(csv.size() + records * 104);
  for (std::size_t i = 0; i < records; ++i)
    csv += fmt::format("{},{},{},Firm {} Ltd,{} Long Street,{},{},Germany,user{}@example.org,+49 30 {}\n",
                       kTitles[i % 3], kFirst[i % 7], kLast[i % 6], i % 5000, i % 300, kCities[i % 4],
                       10000 + i % 89999, i, 1000000 + i);
  return csv;
}

// A parameter taken from an earlier step's result: `param` is the member
// `result` of the result of step `step`.
struct StepRef {
  std::size_t step = 0;
  std::string result, param;
};

// One step: a command and its parameters, one of them perhaps taken from
// an earlier result.
struct LetterStep {
  std::string command;
  json::Value params;
  std::optional<StepRef> ref;
};

// The steps that make the template from the data source (`source`: the
// parameters of data.source.select) and the picture at `picture_path`;
// the merge is not among them.
inline std::vector<LetterStep> user_made_letter_steps(json::Value source, const std::string& picture_path) {
  using json::Value;
  std::vector<LetterStep> steps;
  steps.push_back({"file.new", Value::object({{"preset", "Letter"}}), {}});
  steps.push_back({"style.paragraph.create",
                   Value::object({{"name", "Heading"}, {"chars", Value::object({{"size", 18}})}}), {}});
  steps.push_back({"style.paragraph.create",
                   Value::object({{"name", "Address"},
                                  {"chars", Value::object({{"size", 11}})},
                                  {"para", Value::object({{"spaceAfter", 2}})}}),
                   {}});
  steps.push_back({"style.paragraph.create",
                   Value::object({{"name", "Body"}, {"chars", Value::object({{"size", 10}})}}), {}});
  steps.push_back({"data.source.select", std::move(source), {}});
  for (std::size_t i = 0; i < std::size(kLetterFields); ++i) {
    const double top = 60 + 55 * static_cast<double>(i);
    const std::string label = fmt::format("{}: ", kLetterFields[i]);
    const std::size_t frame = steps.size();
    steps.push_back({"frame.create",
                     Value::object({{"rect", Value::array({72, top, 400, top + 40})},
                                    {"content", "text"},
                                    {"text", label}}),
                     {}});
    steps.push_back({"text.select", Value::object({{"anchor", 0}, {"focus", 0}}), StepRef{frame, "story", "story"}});
    steps.push_back({"style.paragraph.apply",
                     Value::object({{"name", i == 0 ? "Heading" : i >= 8 ? "Body" : "Address"}}), {}});
    steps.push_back({"text.select", Value::object({{"anchor", label.size()}, {"focus", label.size()}}),
                     StepRef{frame, "story", "story"}});
    steps.push_back({"data.placeholder.add", Value::object({{"field", kLetterFields[i]}, {"role", "text"}}), {}});
  }
  steps.push_back({"frame.create", Value::object({{"rect", Value::array({430, 60, 540, 170})}}), {}});
  steps.push_back({"file.place", Value::object({{"path", picture_path}}), StepRef{steps.size() - 1, "id", "frame"}});
  return steps;
}

// The steps as a command script, a step a line, a story taken from an
// earlier result as "$N.member".
inline std::string letter_script(const std::vector<LetterStep>& steps) {
  std::string script;
  for (const LetterStep& step : steps) {
    json::Value params = step.params;
    if (step.ref) params.set(step.ref->param, fmt::format("${}.{}", step.ref->step, step.ref->result));
    script += fmt::format("{} {}\n", step.command, json::to_compact(params).value_or("{}"));
  }
  return script;
}

}  // namespace qw::commands::datamerge::testing
