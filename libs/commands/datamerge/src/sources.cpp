// The data source of a document: reading it from parameters or its file,
// attaching, re-reading and dropping it, listing its fields, and the merge
// options.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "merge_support.hpp"
#include "qw/engine/declared_members.hpp"
#include "qw/base/utf8.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/textimport/import.hpp"

namespace qw::commands::datamerge {
namespace {

namespace fs = std::filesystem;
using engine::CommandError;
using engine::CommandResult;

// A text of the call, as a string the source keeps.
std::optional<std::string> text_string(const engine::DeclaredView& view, std::string_view key) {
  return engine::text_member(view, key).transform([](std::string_view t) { return std::string(t); });
}

CommandError invalid(std::string_view id, std::string message) {
  return engine::invalid_params_error_owned(id, std::move(message));
}

// The edit of the active document: `body` changes a copy that replaces the
// document only when it succeeds.
template <class Body>
CommandResult edit_document(engine::Engine& engine, Body&& body) {
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  CommandResult result = body(edited);
  if (!result) return result;
  engine::commit_document(engine, **slot, std::move(edited));
  return result;
}

// The bodies of the source commands, each one edit of the active document.

// The new source replaces the list, keeping the id of the one it replaces
// (or taking the next id); the placeholders and options stay.
CommandResult apply_data_source_select(engine::Engine& engine, doc::DataSource source, json::Value result) {
  return edit_document(engine, [&](doc::Document& d) -> CommandResult {
    if (!d.data_merge.sources.empty()) {
      // Placeholders store the id of their source, so keeping it lets them go on naming the source
      // that takes its place.
      source.id = d.data_merge.sources.front().id;
    } else {
      // next_id holds the last id handed out, so it is raised before use. Placeholders draw from
      // the same counter.
      source.id = ++d.next_id;
    }
    // Leaves exactly one source in the list; the commands here work on the front one.
    d.data_merge.sources.assign(1, std::move(source));
    return result;
  });
}

// The source takes the file's fields, rows, warnings and delimiter anew;
// its id, path, name and sheet stay.
CommandResult apply_data_source_update(engine::Engine& engine, ParsedSource parsed,
                                       const std::optional<doc::Fingerprint>& fingerprint, json::Value result) {
  return edit_document(engine, [&](doc::Document& d) -> CommandResult {
    // Needs a source in the list. cmd_data_source_update has checked that on the active document
    // before it gets here.
    doc::DataSource& s = d.data_merge.sources.front();
    s.fields = std::move(parsed.fields);
    s.rows = std::move(parsed.records);
    s.warnings = std::move(parsed.warnings);
    s.delimiter = parsed.delimiter;
    s.fingerprint = fingerprint;
    // A successful read clears whatever status the source had before.
    s.status = doc::SourceStatus::kOk;
    return result;
  });
}

// Placeholders and merge options stay in the document. With no source attached this still succeeds
// and commits. A source selected afterwards gets a new id, as there is no old one to take over.
CommandResult apply_data_source_remove(engine::Engine& engine) {
  return edit_document(engine, [&](doc::Document& d) -> CommandResult {
    d.data_merge.sources.clear();
    return json::Value();
  });
}

// Call this before the fields and records are moved into a source, or the answer would describe
// emptied lists. `records` is a count, not the rows themselves.
json::Value parsed_result(const ParsedSource& parsed) {
  json::Array warnings;
  for (const std::string& w : parsed.warnings) warnings.emplace_back(w);
  return json::Value::object({{"fields", fields_json(parsed.fields)},
                              {"records", parsed.records.size()},
                              {"warnings", json::Value(std::move(warnings))}});
}

}  // namespace

// The bytes are handed on unchanged in a string; whether they are text is left to the parser.
Result<std::string, std::string> read_file_limited(const std::string& path, std::uint64_t limit) {
  auto read = engine::read_file_capped(path, limit);
  if (!read) return fail(std::move(read.error()));
  return std::string(read->begin(), read->end());
}

json::Value fields_json(const std::vector<doc::DataField>& fields) {
  json::Array out;
  for (const doc::DataField& f : fields)
    out.push_back(json::Value::object({{"name", f.name}, {"kind", std::string(doc::enum_name(f.kind))}}));
  return json::Value(std::move(out));
}

// No delimiter given is a success holding an empty optional, which lets parse_delimited_text
// choose by extension or sniffing. A text other than "comma" or "tab" is read as semicolon.
Result<std::optional<doc::Delimiter>, std::string> parse_delimiter_param(const engine::DeclaredView& params) {
  auto text = text_string(params, "delimiter");
  if (!text) return std::optional<doc::Delimiter>();
  if (*text == "comma") return std::optional<doc::Delimiter>(doc::Delimiter::kComma);
  if (*text == "tab") return std::optional<doc::Delimiter>(doc::Delimiter::kTab);
  return std::optional<doc::Delimiter>(doc::Delimiter::kSemicolon);
}

// A non-empty path wins over inline data, and an empty one counts as not given. Inline data is
// base64 under either key, with "bytes" tried before "base64". The `path` of the result is set
// just for a file on disk, which later decides whether the source can be updated.
Result<DataFile, std::string> read_data_file_param(const engine::DeclaredView& params) {
  if (auto path = text_string(params, "path"); path && !path->empty()) {
    auto bytes = read_file_limited(*path, kMaxDataFileBytes);
    if (!bytes) return fail(std::move(bytes.error()));
    const fs::path p(*path);
    std::string name = p.filename().string();
    // A path can end without a usable file name, as "dir/" or "dir/.." do; the whole path then
    // serves as the name.
    if (name.empty() || name == "." || name == "..") name = *path;
    // File systems may hold names that are not UTF-8, while the name goes into the document and
    // into messages. The path itself is kept as given, so a later read opens the same file.
    if (!utf8::is_valid(name)) name = utf8::from_u32(utf8::to_u32(name));
    return DataFile{std::move(*bytes), std::move(name), *path};
  }
  std::optional<std::string> encoded = text_string(params, "bytes");
  if (!encoded) encoded = text_string(params, "base64");
  if (!encoded) return fail(std::string("pass path or bytes"));
  auto name = text_string(params, "name");
  // Inline data needs a name because parse_data_source picks the reader by its extension.
  if (!name || name->empty()) return fail(std::string("missing `name`"));
  const engine::Bytes decoded = engine::decode_base64(*encoded);
  return DataFile{std::string(decoded.begin(), decoded.end()), *name, std::nullopt};
}

// The extension of `name` decides, not the content. `sheet` matters for xlsx and `delimiter` for
// text; each is ignored for the other. Whatever is not a workbook extension, a missing one
// included, is read as delimited text.
Result<ParsedSource, std::string> parse_data_source(const std::string& bytes, const std::string& name,
                                                    std::optional<doc::Delimiter> delimiter,
                                                    const std::optional<std::string>& sheet) {
  const std::string ext = lowercase_extension(name);
  if (ext == "xlsx") {
    auto rows = textimport::read_xlsx_rows(textimport::as_bytes(bytes), sheet);
    if (!rows) return fail(rows.error().display());
    return parse_sheet_rows(*rows);
  }
  // Refused by name, since these would otherwise fall through to the text parser and end in a
  // misleading error.
  if (ext == "xls" || ext == "xlsm") return fail(fmt::format("{} workbooks are not supported", ext));
  return parse_delimited_text(bytes, name, delimiter);
}

namespace {

// Given at all, null too: rows or a text of null is refused as no source.
bool given(const engine::DeclaredView& view, std::string_view key) { return view.has(key) || view.given_as_null(key); }

}  // namespace

// Tells a call that brings its own data from one that means the document's source. Members such as
// "name", "sheet" or "delimiter" do not count on their own.
bool params_name_a_source(const engine::DeclaredView& params) {
  for (std::string_view key : {"rows", "csv", "bytes", "base64", "path"})
    if (given(params, key)) return true;
  return false;
}

// "lists/names.csv" gives "lists", and a bare "names.csv" gives "." for the current folder. Data
// that came without a path has no folder.
std::optional<std::string> folder_of_file(const std::optional<std::string>& path) {
  if (!path || path->empty()) return std::nullopt;
  std::string parent = fs::path(*path).parent_path().string();
  if (parent.empty()) return std::string(".");
  return parent;
}

// Takes a single source by precedence: rows, then csv, then a file or encoded bytes. Others given
// beside it are ignored. The folder is filled in for a path alone, and the last member is a name
// for the data.
Result<MergeData, std::string> read_merge_data_param(const engine::DeclaredView& params) {
  if (given(params, "rows")) {
    // Its declaration holds it to an array, null too refused there.
    const json::Value* rows = params.value("rows");
    // Anything but an array becomes an empty one, which parse_json_rows refuses with "no records".
    auto parsed = parse_json_rows(rows && rows->is_array() ? *rows->as_array() : json::Array{});
    if (!parsed) return fail(std::move(parsed.error()));
    return MergeData{std::move(*parsed), std::nullopt, "the rows"};
  }
  if (given(params, "csv")) {
    const std::string_view csv = params.text("csv").value_or("");  // a text, as declared
    auto delimiter = parse_delimiter_param(params);
    if (!delimiter) return fail(std::move(delimiter.error()));
    // The default name carries the csv extension, so without a name or delimiter the text is split
    // at commas and never sniffed. A name such as "list.txt" turns sniffing on.
    std::string name = text_string(params, "name").value_or("data.csv");
    auto parsed = parse_delimited_text(std::string(csv), name, *delimiter);
    if (!parsed) return fail(std::move(parsed.error()));
    return MergeData{std::move(*parsed), std::nullopt, std::move(name)};
  }
  // When no source was given at all, the error comes from read_data_file_param: "pass path or
  // bytes".
  auto delimiter = parse_delimiter_param(params);
  if (!delimiter) return fail(std::move(delimiter.error()));
  auto file = read_data_file_param(params);
  if (!file) return fail(std::move(file.error()));
  auto parsed = parse_data_source(file->bytes, file->name, *delimiter, text_string(params, "sheet"));
  if (!parsed) return fail(std::move(parsed.error()));
  return MergeData{std::move(*parsed), folder_of_file(file->path), file->name};
}

// Changes just the members that were given, one after another, so a failure can leave `o` partly
// changed; callers should pass a copy they can drop, as edit_document provides. Texts are stored
// here unchecked, and validate_merge_options must follow.
Result<void, std::string> apply_merge_option_params(doc::MergeOptions& o, const engine::DeclaredView& view) {
  const engine::DeclaredView& params = view;
  if (auto v = text_string(params, "records")) o.records = *v;
  // Record numbers are 1-based and no data source holds more records than
  // kMaxMergeRecords.
  const auto record_number = [&](std::string_view key, const json::Value& v) -> Result<std::uint32_t, std::string> {
    // The integer test comes first and the range test second, so the cast below cannot lose
    // digits. For "one", 2.5 is answered with "must be a record number" and 0 with "out of range".
    if (!v.is_integer()) return fail(fmt::format("{} must be a record number", key));
    if (!engine::check_number_in_range(key, v, 1, doc::kMaxMergeRecords)) return fail(fmt::format("{} out of range", key));
    return static_cast<std::uint32_t>(*v.get_u64());
  };
  if (const json::Value* v = view.value("one")) {
    auto n = record_number("one", *v);
    if (!n) return fail(std::move(n.error()));
    o.one = *n;
  }
  if (auto v = text_string(params, "range")) o.range = *v;
  if (auto v = text_string(params, "perPage")) o.per_page = *v;
  if (auto v = text_string(params, "arrange")) o.arrange = *v;
  if (const json::Value* v = view.value("insets")) {
    const json::Array* a = v->as_array();
    const auto finite = [](const json::Value& x) { return x.is_number() && std::isfinite(*x.get_f64()); };
    // The count is checked before the values, and the type before the number is read, because the
    // code below indexes four entries and dereferences each.
    if (!a || a->size() != 4 || !std::ranges::all_of(*a, finite)) return fail(std::string("insets need four numbers"));
    // The insets are the merged page's margins: none below zero or past the
    // largest page.
    bool within = true;
    for (std::size_t i = 0; i < 4; ++i)
      within &= engine::check_number_in_range(fmt::format("insets[{}]", i), (*a)[i], 0, engine::kMaxPageSide, " pt");
    if (!within) return fail(std::string("insets out of range"));
    // Written after all four have passed, so a bad inset never leaves a mix of old and new
    // margins.
    for (std::size_t i = 0; i < 4; ++i) o.insets[i] = *(*a)[i].get_f64();
  }
  for (auto [key, target] : {std::pair{"columnSpacing", &o.column_spacing}, std::pair{"rowSpacing", &o.row_spacing}})
    if (const json::Value* v = view.value(key)) {
      // Type and finiteness are tested before the range, which gives a text or an infinite value
      // its own message.
      if (!v->is_number() || !std::isfinite(*v->get_f64())) return fail(fmt::format("{} must be a number", key));
      // Records stand apart: a spacing below zero would lay them over each other.
      if (!engine::check_number_in_range(key, *v, 0, engine::kMaxPageSide, " pt"))
        return fail(fmt::format("{} out of range", key));
      *target = *v->get_f64();
    }
  if (auto v = text_string(params, "fitting")) o.fitting = *v;
  // The optional keeps an explicit false apart from a member left out, which changes nothing.
  if (const std::optional<bool> v = engine::bool_member(view, "center")) o.center = *v;
  if (const std::optional<bool> v = engine::bool_member(view, "linkImages")) o.link_images = *v;
  // A limit of null takes the limit away.
  if (view.given_as_null("limit")) {
    o.limit.reset();
  } else if (const json::Value* v = view.value("limit")) {
    // A limit left out stays as it was. Zero fails the same range check as for "one", so it cannot
    // stand for "no limit"; null does that.
    auto n = record_number("limit", *v);
    if (!n) return fail(std::move(n.error()));
    o.limit = *n;
  }
  return {};
}

// Checks the complete options, those stored earlier as well as those just given. Names must match
// exactly, case included.
Result<void, std::string> validate_merge_options(const doc::MergeOptions& o) {
  const auto unknown = [](std::string_view what, const std::string& v) {
    return fmt::format("unknown {} \"{}\"", what, v);
  };
  if (o.records != "all" && o.records != "one" && o.records != "range")
    return fail(unknown("records value", o.records));
  if (o.per_page != "single" && o.per_page != "multiple") return fail(unknown("perPage value", o.per_page));
  if (o.arrange != "rows" && o.arrange != "columns") return fail(unknown("arrange value", o.arrange));
  if (o.fitting != "none" && o.fitting != "fitProportionally" && o.fitting != "fillProportionally" &&
      o.fitting != "fitContentToFrame")
    return fail(unknown("fitting", o.fitting));
  // std::isfinite is false for NaN as well as for the infinities, so neither gets into the layout
  // numbers.
  const bool finite = std::ranges::all_of(o.insets, [](double x) { return std::isfinite(x); }) &&
                      std::isfinite(o.column_spacing) && std::isfinite(o.row_spacing);
  if (!finite) return fail(std::string("spacing and insets must be finite numbers"));
  return {};
}

// Uses the same keys that apply_merge_option_params reads.
json::Value merge_options_to_value(const doc::MergeOptions& o) {
  json::Value out = json::Value::object({{"records", o.records},
                                         {"one", o.one},
                                         {"range", o.range},
                                         {"perPage", o.per_page},
                                         {"arrange", o.arrange},
                                         {"insets", json::Value::array({o.insets[0], o.insets[1], o.insets[2], o.insets[3]})},
                                         {"columnSpacing", o.column_spacing},
                                         {"rowSpacing", o.row_spacing},
                                         {"fitting", o.fitting},
                                         {"center", o.center},
                                         {"linkImages", o.link_images}});
  // An unset limit is left out of the answer rather than written as null.
  if (o.limit) out.set("limit", *o.limit);
  return out;
}

// Reading and parsing are finished before the edit begins, so a bad file or parameter leaves the
// document and its present source as they were.
CommandResult cmd_data_source_select(engine::Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "data.source.select";
  const std::optional<std::string> sheet = text_string(params, "sheet");
  auto delimiter = parse_delimiter_param(params);
  if (!delimiter) return fail(invalid(kId, std::move(delimiter.error())));
  auto file = read_data_file_param(params);
  if (!file) return fail(invalid(kId, std::move(file.error())));
  auto parsed = parse_data_source(file->bytes, file->name, *delimiter, sheet);
  if (!parsed) return fail(invalid(kId, std::move(parsed.error())));
  // Built now because the fields, records and warnings are moved out of `parsed` below.
  json::Value result = parsed_result(*parsed);
  doc::DataSource source;
  source.path = file->path;
  source.name = file->name;
  // Stores the delimiter from the parse, not the parameter, so a sniffed choice is kept for later
  // updates.
  source.delimiter = parsed->delimiter;
  source.sheet = sheet;
  source.fields = std::move(parsed->fields);
  source.rows = std::move(parsed->records);
  // Inline data has no file to compare with later, so its fingerprint stays unset.
  if (file->path) source.fingerprint = engine::file_fingerprint(*file->path);
  source.warnings = std::move(parsed->warnings);
  return apply_data_source_select(engine, std::move(source), std::move(result));
}

// Reads the source's file again and swaps in the result. An unreadable file, or one that no longer
// parses, is reported and the old rows stay attached.
CommandResult cmd_data_source_update(engine::Engine& engine, const engine::DeclaredView&) {
  constexpr std::string_view kId = "data.source.update";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const auto& sources = (*slot)->document->data_merge.sources;
  if (sources.empty()) return fail(invalid(kId, "select a data source"));
  const doc::DataSource& old = sources.front();
  // Sources selected from inline bytes end here, as they were stored without a path.
  if (!old.path) return fail(invalid(kId, "this source has no file to update"));
  auto bytes = read_file_limited(*old.path, kMaxDataFileBytes);
  if (!bytes) return fail(invalid(kId, std::move(bytes.error())));
  // The stored name, delimiter and sheet are used again, so the file is read as it was at
  // selection. A text file first split at tabs is still split at tabs, even if sniffing would now
  // choose commas.
  auto parsed = parse_data_source(*bytes, old.name, old.delimiter, old.sheet);
  if (!parsed) return fail(invalid(kId, std::move(parsed.error())));
  json::Value result = parsed_result(*parsed);
  const std::optional<doc::Fingerprint> fingerprint = engine::file_fingerprint(*old.path);
  return apply_data_source_update(engine, std::move(*parsed), fingerprint, std::move(result));
}

CommandResult cmd_data_source_remove(engine::Engine& engine, const engine::DeclaredView&) {
  return apply_data_source_remove(engine);
}

// Lists the fields of the data in the call if it names any, otherwise those of the document's
// source. The first case needs no open document, and its `uses` are zero because placeholders
// belong to a document.
CommandResult cmd_data_fields(engine::Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kId = "data.fields";
  json::Array out;
  if (params_name_a_source(view)) {
    auto data = read_merge_data_param(view);
    if (!data) return fail(invalid(kId, std::move(data.error())));
    for (const doc::DataField& f : data->source.fields)
      out.push_back(json::Value::object(
          {{"name", f.name}, {"kind", std::string(doc::enum_name(f.kind))}, {"uses", std::uint64_t{0}}}));
    return json::Value(std::move(out));
  }
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::DataMerge& merge = (*slot)->document->data_merge;
  // A document without a source answers with an empty list, not an error.
  if (merge.sources.empty()) return json::Value(std::move(out));
  for (const doc::DataField& f : merge.sources.front().fields) {
    // Uses are matched by field name, whatever the placeholder's role or source id. After a new
    // source is selected, fields that keep their names therefore keep their counts.
    const auto uses = std::ranges::count_if(merge.placeholders, [&](const doc::Placeholder& p) { return p.field == f.name; });
    out.push_back(json::Value::object({{"name", f.name},
                                       {"kind", std::string(doc::enum_name(f.kind))},
                                       {"uses", static_cast<std::uint64_t>(uses)}}));
  }
  return json::Value(std::move(out));
}

namespace {

// The merge options with the given members laid over them, checked whole;
// the answer is the options after the change.
CommandResult apply_data_options(engine::Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kId = "data.options";
  return edit_document(engine, [&](doc::Document& d) -> CommandResult {
    doc::MergeOptions& o = d.data_merge.options;
    // Both steps work on the copy made by edit_document, so a failure in either drops the members
    // already laid over. A call with no members passes through as well and answers with the
    // current options.
    if (auto applied = apply_merge_option_params(o, params); !applied) return fail(invalid(kId, applied.error()));
    if (auto valid = validate_merge_options(o); !valid) return fail(invalid(kId, valid.error()));
    return merge_options_to_value(o);
  });
}

}  // namespace

CommandResult cmd_data_options(engine::Engine& engine, const engine::DeclaredView& params) {
  return apply_data_options(engine, params);
}

}  // namespace qw::commands::datamerge
