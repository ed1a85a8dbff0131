/*
 * Sets, checks and converts attributes by key through JSON values. A set call finds the attribute
 * in its table, reads the value by the type of the resolved property, tests it against the range
 * table, clamps tints and sizes, and then stores it. A rule given in part is first completed from
 * base properties. The same ranges also serve to report values out of range in a whole set, and to
 * hold a stored set to its limits with a note for each change. Failures come back as a status or
 * text, and a refused value leaves the attribute as it was.
 */
#include "qw/doc/attr_set.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

#include <fmt/format.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/attr_keys.hpp"
#include "qw/doc/attr_ranges.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/attrs_json.hpp"
#include "record_ranges_internal.hpp"

namespace qw::doc {

namespace {

// Reads the value of an attribute whose resolved type is T (never null).
template <class T>
Res<T> read_attr_value(const json::Value& v) {
  // The reader is chosen at compile time from the type of the property, so a new attribute type
  // needs a branch here; a type that is neither listed nor an enumeration stops the build at the
  // static_assert.
  if constexpr (std::is_same_v<T, std::string>) {
    return read_string(v);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_f64(v);
  } else if constexpr (std::is_same_v<T, float>) {
    return read_f32(v);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return read_u32(v);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(v);
  } else if constexpr (std::is_same_v<T, TextList>) {
    return read_string_list(v);
  } else if constexpr (std::is_same_v<T, FourNumbers>) {
    return read_four_numbers(v);
  } else if constexpr (std::is_same_v<T, Kerning>) {
    return read_kerning(v);
  } else if constexpr (std::is_same_v<T, Leading>) {
    return read_leading(v);
  } else if constexpr (std::is_same_v<T, SpanColumns>) {
    return read_span_columns(v);
  } else if constexpr (std::is_same_v<T, Rule>) {
    return read_rule(v);
  } else if constexpr (std::is_same_v<T, std::vector<NestedStyle>>) {
    return read_nested_styles(v);
  } else if constexpr (std::is_same_v<T, std::vector<GrepStyle>>) {
    return read_grep_styles(v);
  } else if constexpr (std::is_same_v<T, std::vector<NestedLineStyle>>) {
    return read_nested_line_styles(v);
  } else if constexpr (std::is_same_v<T, std::vector<TabStop>>) {
    return read_tab_stops(v);
  } else if constexpr (std::is_same_v<T, AutoNumber>) {
    // Automatic-or-number and optional attributes: a value sets the value;
    // the setter takes null as clearing the attribute before it reads.
    return read_optional_number(v);
  } else if constexpr (std::is_same_v<T, std::optional<std::uint32_t>>) {
    return read_optional_count(v);
  } else if constexpr (std::is_same_v<T, std::optional<Kinsoku>>) {
    return read_optional_kinsoku(v);
  } else {
    static_assert(std::is_enum_v<T>);
    return read_enum<T>(v);
  }
}

// The position of the attribute a key names, or nothing.
template <std::size_t N>
std::optional<std::size_t> find_attr(const std::array<AttrInfo, N>& table, std::string_view key) {
  // The given key is normalised and the table's key loses its underscores before they are
  // compared, so spellings that normalise alike name the same attribute. The first match wins.
  const std::string normalised = normalise_attr_key(key);
  for (std::size_t i = 0; i < N; ++i)
    if (strip_underscores(table[i].setter_key) == normalised) return i;
  return std::nullopt;
}

template <std::size_t N>
std::array<std::string_view, N> setter_keys(const std::array<AttrInfo, N>& table) {
  std::array<std::string_view, N> keys{};
  for (std::size_t i = 0; i < N; ++i) keys[i] = table[i].setter_key;
  return keys;
}

// A tint and a point size given past their range are brought into it (as
// the panels' steps keep them); every other number past its range is
// refused by name: a leftIndent of 1e40 oversets the whole story and a
// tracking of 1e40 sets nothing.
bool clamps(const AttrInfo& row) { return row.kind == AttrKind::kTint || row.doc_key == "size"; }

template <std::size_t M>
void keep_in_range(const AttrRange (&ranges)[M], const AttrInfo& row, auto& value) {
  using T = std::remove_cvref_t<decltype(value)>;
  // Other types pass through unchanged, including optional numbers and lists. The empty member
  // name selects the range of the value itself, not that of a field inside it.
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    if (!clamps(row)) return;
    if (const AttrRange* r = find_attr_range(ranges, row.doc_key, ""))
      value = std::clamp(value, static_cast<T>(r->minimum), static_cast<T>(r->maximum));
  }
}

std::optional<std::string> value_out_of_range(const AttrRange& range, const json::Value& number) {
  // For a text range the limits count characters, not bytes. A value of another kind, such as null
  // or a number, is not judged here and passes.
  if (range.chars) {
    const std::string* text = number.as_string();
    if (!text) return std::nullopt;
    const auto chars = static_cast<double>(utf8::count_chars(*text));
    if (chars >= range.minimum && chars <= range.maximum) return std::nullopt;
    if (chars < range.minimum) return fmt::format("must be at least {} characters, not {}", range.minimum, chars);
    return fmt::format("must be at most {} characters, not {}", range.maximum, chars);
  }
  // Words such as an automatic setting, and null, are not numbers and pass. The limits themselves
  // are allowed.
  if (!number.is_number()) return std::nullopt;
  const double n = *number.get_f64();
  if (std::isfinite(n) && n >= range.minimum && n <= range.maximum) return std::nullopt;
  const std::string given = json::to_compact(number).value_or("?");
  if (range.member.empty()) return fmt::format("must be from {} to {}, not {}", range.minimum, range.maximum, given);
  return fmt::format("`{}` must be from {} to {}, not {}", range.member, range.minimum, range.maximum, given);
}

// Every range of the attribute over its value: the value itself, each of
// its numbers or its "value"; a member of its record, or of each element
// of its list.
template <std::size_t M>
std::optional<std::string> out_of_range(const AttrRange (&ranges)[M], std::string_view key, const json::Value& value,
                                        bool skip_clamped) {
  for (const AttrRange& range : ranges) {
    if (range.key != key) continue;
    // When setting, the ranges of tints and sizes are skipped because keep_in_range will clamp
    // them. A range on a member still applies, so a tint inside a record is checked.
    if (skip_clamped && range.member.empty() && (key == "size" || key.ends_with("Tint"))) continue;
    std::optional<std::string> why;
    // The first refusal is kept, and a null pointer, meaning a missing member, counts as nothing
    // to check.
    auto check = [&](const json::Value* number) {
      if (!why && number) why = value_out_of_range(range, *number);
    };
    // For {"kind": "points", "value": 12} the 12 is tested; for a list of four numbers, each of
    // them; otherwise the value itself. An object without "value" passes.
    if (range.member.empty()) {
      if (const json::Array* numbers = value.as_array())
        for (const json::Value& n : *numbers) check(&n);
      else
        check(value.is_object() ? value.find("value") : &value);
    } else if (const json::Array* elements = value.as_array()) {
      for (const json::Value& e : *elements) check(e.is_object() ? e.find(range.member) : nullptr);
    } else if (value.is_object()) {
      check(value.find(range.member));
    }
    if (why) return why;
  }
  return std::nullopt;
}

template <std::size_t M>
std::optional<std::string> record_out_of_range(const AttrRange (&ranges)[M], const json::Value& record) {
  // Stops at the first member out of range and puts its key before the reason. Tints and sizes are
  // included here, since nothing has clamped them yet.
  const json::Object* members = record.as_object();
  if (!members) return std::nullopt;
  for (const json::Member& m : *members)
    if (std::optional<std::string> why = out_of_range(ranges, m.key, m.value, false)) return m.key + " " + *why;
  return std::nullopt;
}

// A stored text past its length is cut to it, at a character's end.
void hold_value(const AttrRange& range, const std::string& what, json::Value& v, std::vector<std::string>& out) {
  if (!range.chars) {
    if (std::optional<std::string> change = clamp_stored_number(v, what, range.minimum, range.maximum))
      out.push_back(std::move(*change));
    return;
  }
  const std::string* text = v.as_string();
  if (!text) return;
  const std::size_t chars = utf8::count_chars(*text);
  // Text is held to its maximum alone; a text shorter than the minimum is left as it is.
  const auto longest = static_cast<std::size_t>(range.maximum);
  if (chars <= longest) return;
  out.push_back(fmt::format("{} of {} characters is longer than {}, cut to its first {}", what, chars, longest, longest));
  // The byte offset of the character after the last one kept is the cut point, so a multi-byte
  // character is not split. The substring is copied out before v, which owns the text, is
  // overwritten.
  v = json::Value(text->substr(0, utf8::offset_of_char(*text, longest)));
}

// The attribute set's JSON form held to its ranges, over the same values
// `out_of_range` reads.
template <class Attrs, std::size_t M>
std::vector<std::string> hold_attrs(const AttrRange (&ranges)[M], Attrs& attrs) {
  std::vector<std::string> out;
  json::Value record = json::to_value(attrs);
  // A set already within its ranges returns here without being converted back, so it stays exactly
  // as it was.
  if (!record_out_of_range(ranges, record)) return out;
  for (json::Member& m : record.as_object()->members_for_move())
    for (const AttrRange& range : ranges) {
      if (range.key != m.key) continue;
      // Names the place in the note, as in "ruleAbove.tint" for a field of a record.
      const std::string what = range.member.empty() ? m.key : fmt::format("{}.{}", m.key, range.member);
      auto hold = [&](json::Value* v) {
        if (v) hold_value(range, what, *v, out);
      };
      // This walk must reach the same values as out_of_range does, or a set could be reported as
      // out of range and yet not be held.
      if (range.member.empty()) {
        if (json::Array* numbers = m.value.as_array())
          for (json::Value& n : *numbers) hold(&n);
        else
          hold(m.value.is_object() ? m.value.find("value") : &m.value);
      } else if (json::Array* elements = m.value.as_array()) {
        for (json::Value& e : *elements) hold(e.is_object() ? e.find(range.member) : nullptr);
      } else if (m.value.is_object()) {
        hold(m.value.find(range.member));
      }
    }
  // The record is read back before attrs is assigned. If reading fails, attrs keeps its old values
  // and no notes are returned, since no change took effect.
  auto back = json::read_from_value<Attrs>(std::move(record));
  if (!back) return {};
  attrs = std::move(*back);
  return out;
}

template <class Props, class Attrs, std::size_t N, std::size_t M, class ForEach>
qw::Status set_by_key(Attrs& attrs, std::string_view key, const json::Value& value,
                      const std::array<AttrInfo, N>& table, const AttrRange (&ranges)[M], ForEach for_each) {
  // An unknown key is refused before the value is looked at, with the setter keys passed along for
  // the message. That list is built once per instantiation, so character and paragraph keys stay
  // separate.
  const auto index = find_attr(table, key);
  if (!index) {
    static const auto keys = setter_keys(table);
    return qw::error(unknown_attribute_error(key, keys));
  }
  qw::Status result;
  std::size_t i = 0;
  for_each([&](const AttrInfo& row, auto attr, auto prop) {
    // The visit is matched to the table by position, so for_each must go through the attributes in
    // the same order as the table lists them.
    if (i++ != *index) return;
    // Null clears the attribute. This has to come before the reader, which for an optional
    // property would accept null as a value.
    if (value.is_null()) {
      (attrs.*attr).reset();
      return;
    }
    // A value of the wrong kind, or one its type cannot hold (a count of
    // -1), is refused in the reader's words; a value it holds, by its range.
    using T = std::remove_cvref_t<decltype(std::declval<Props&>().*prop)>;
    // The type is read before the range is tested, so a value of the wrong kind is reported as
    // such.
    Res<T> read = read_attr_value<T>(value);
    if (!read) {
      result = qw::error(attr_value_error(key, read.error().message));
      return;
    }
    // The range test runs on the JSON value as given, so its message can quote what the caller
    // wrote. Nothing has been stored at this point.
    if (std::optional<std::string> refused = out_of_range(ranges, row.doc_key, value, true)) {
      result = qw::error(attr_value_error(key, *refused));
      return;
    }
    // Clamping comes last, on the typed value, and changes just the kinds the range test skipped.
    keep_in_range(ranges, row, *read);
    (attrs.*attr).emplace(std::move(*read));
  });
  return result;
}

// The resolved records carry every key; a number that is not finite has no
// JSON text and is written as null.
json::Value finite_or_null(json::Value v) { return json::with_null_for_non_finite(std::move(v)); }

const auto kForEachChar = [](auto&& f) { for_each_char_attr(f); };
const auto kForEachPara = [](auto&& f) { for_each_para_attr(f); };

}  // namespace

qw::Status set_char_attr_by_key(CharAttrs& attrs, std::string_view key, const json::Value& value) {
  return set_by_key<CharProps>(attrs, key, value, kCharAttrTable, kCharAttrRanges, kForEachChar);
}

qw::Status set_para_attr_by_key(ParaAttrs& attrs, std::string_view key, const json::Value& value) {
  return set_by_key<ParaProps>(attrs, key, value, kParaAttrTable, kParaAttrRanges, kForEachPara);
}

qw::Status set_para_attr_with_base(ParaAttrs& attrs, std::string_view key,
                                   const json::Value& value, const ParaProps& base) {
  // Only a rule given as an object is completed from the base. Null, which clears the rule, and
  // other attributes go straight to the plain setter.
  const std::string normalised = normalise_attr_key(key);
  const bool above = normalised == "ruleabove";
  if ((above || normalised == "rulebelow") && value.is_object()) {
    // Starts from the whole base rule and overwrites the members given, so {"tint": 40} changes
    // the tint and keeps the rest of the rule.
    json::Value completed = rule_to_json(above ? base.rule_above : base.rule_below);
    for (const json::Member& m : *value.as_object()) {
      // A member that the written rule does not have is refused here, by name, before anything is
      // set.
      json::Value* field = completed.find(m.key);
      if (!field)
        return qw::error(std::string(key) + ": unknown rule field `" + m.key + "`");
      *field = m.value;
      // The tint must be clamped here, because the range test of the plain setter does not skip
      // members of a record and would refuse it. Other members with a range are tested now, so the
      // error concerns what the caller gave.
      const AttrRange* range = find_attr_range(kParaAttrRanges, above ? "ruleAbove" : "ruleBelow", m.key);
      // A rule's tint clamps to its range as every other tint does.
      if (range && m.key == "tint" && m.value.is_number() && std::isfinite(*m.value.get_f64()))
        *field = json::Value(std::clamp(*m.value.get_f64(), range->minimum, range->maximum));
      else if (range)
        if (std::optional<std::string> why = value_out_of_range(*range, m.value))
          return qw::error(fmt::format("{}: {}", key, *why));
    }
    // The completed rule passes through the full check, so the fields taken from the base are
    // tested as well.
    return set_para_attr_by_key(attrs, key, completed);
  }
  return set_para_attr_by_key(attrs, key, value);
}

// Both names must match exactly; an empty member stands for the value itself. The pointer refers
// into the given table and is null when there is no such range.
const AttrRange* find_attr_range(std::span<const AttrRange> ranges, std::string_view key, std::string_view member) {
  for (const AttrRange& r : ranges)
    if (r.key == key && r.member == member) return &r;
  return nullptr;
}

// Tints and sizes are checked too, unlike in the setter, which clamps them. A key without a range
// gives nullopt.
std::optional<std::string> char_attr_out_of_range(std::string_view key, const json::Value& value) {
  return out_of_range(kCharAttrRanges, key, value, false);
}
std::optional<std::string> para_attr_out_of_range(std::string_view key, const json::Value& value) {
  return out_of_range(kParaAttrRanges, key, value, false);
}
std::optional<std::string> char_attrs_out_of_range(const CharAttrs& attrs) {
  return record_out_of_range(kCharAttrRanges, json::to_value(attrs));
}
std::optional<std::string> para_attrs_out_of_range(const ParaAttrs& attrs) {
  return record_out_of_range(kParaAttrRanges, json::to_value(attrs));
}

// Returns one note per value changed and alters attrs in place; an empty list means attrs was left
// as it was.
std::vector<std::string> hold_char_attrs(CharAttrs& attrs) { return hold_attrs(kCharAttrRanges, attrs); }
std::vector<std::string> hold_para_attrs(ParaAttrs& attrs) { return hold_attrs(kParaAttrRanges, attrs); }

// Infinite and NaN values become null, so the result can be written as JSON.
json::Value char_props_to_json(const CharProps& props) {
  return finite_or_null(json::to_value(props));
}
json::Value para_props_to_json(const ParaProps& props) {
  return finite_or_null(json::to_value(props));
}

json::Value char_attrs_to_json(const CharAttrs& attrs) { return finite_or_null(json::to_value(attrs)); }

std::string_view align_to_json_string(Align align) {
  constexpr auto& names = EnumTraits<Align>::names;
  // A value past the last name is brought back to the last one, which keeps the index inside the
  // table.
  return names[std::min<std::size_t>(static_cast<std::size_t>(align), names.size() - 1)];
}

Res<Align> deserialize_align_from_json(const json::Value& value) { return read_enum<Align>(value); }

// The reader takes its value by move, so it is given a copy and the caller's value stays intact.
Res<CharProps> char_props_from_json(const json::Value& value) {
  return json::read_from_value<CharProps>(json::Value(value));
}
Res<ParaProps> para_props_from_json(const json::Value& value) {
  return json::read_from_value<ParaProps>(json::Value(value));
}

}  // namespace qw::doc
