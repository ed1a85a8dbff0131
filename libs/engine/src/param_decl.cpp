#include "qw/engine/param_decl.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "declared_reading.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/base/utf8.hpp"
#include "qw/color/formulas.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/engine/attr_params.hpp"
#include "qw/engine/name_params.hpp"

namespace qw::engine {
namespace {

std::string_view type_words(DeclaredType type) {
  switch (type) {
    // As the typed readers word it (checks.hpp), which the readers of
    // undeclared parameters still are.
    case DeclaredType::kBool: return "true or false";
    case DeclaredType::kInteger: return "an integer";
    case DeclaredType::kNumber: return "a number";
    case DeclaredType::kString: return "a string";
    case DeclaredType::kArray: return "an array";
    case DeclaredType::kObject: return "an object";
    case DeclaredType::kAny: return "a value";
  }
  return "a value";
}

bool has_range(const ParamDecl& d) { return std::isfinite(d.minimum) || std::isfinite(d.maximum); }
// Null is a value of the wrong type, not a member left out: where declared
// so, and where a stored record's reader reads a value of the record (it
// takes no null where the record holds no optional value); a record or a
// list given as null is left out.
bool refuses_null(const ParamDecl& d) {
  const bool record = d.type == DeclaredType::kObject || d.type == DeclaredType::kAny || d.type == DeclaredType::kArray;
  return d.refuses_null || (!d.reader_type.empty() && !d.nullable && !record);
}
// A text declared of a found name's length is a name given to what is
// found by it again: held to the one names rule, and read without the white
// space at its ends ("Body " is "Body", and collides with it).
bool is_found_name(const ParamDecl& d) {
  return d.length.minimum == kFoundNameLength.minimum && d.length.maximum == kFoundNameLength.maximum;
}
// A text declared of a name's length finds an object by its name (a
// swatch, a style, a layer): read without the white space at its ends, as
// the names are stored ("Red " finds Red). Only white space stays as given,
// which finds nothing, and is not read as the empty text's none.
bool is_lookup_name(const ParamDecl& d) {
  return d.length.minimum == kNameLength.minimum && d.length.maximum == kNameLength.maximum;
}
bool trims(const ParamDecl& d) { return (is_found_name(d) || is_lookup_name(d)) && !is_drawn_attr_text(d); }
void trim_name(const ParamDecl& d, json::Value& v) {
  const std::string* text = v.as_string();
  if (!text) return;
  const std::string_view trimmed = utf8::trim_white_space(*text);
  if (trimmed.size() == text->size() || (trimmed.empty() && is_lookup_name(d))) return;
  v = json::Value(std::string(trimmed));
}
bool clamps_below(const ParamDecl& d) {
  return std::isfinite(d.minimum) && (d.clamp == Clamp::kBelow || d.clamp == Clamp::kBoth);
}
bool clamps_below_at(const ParamDecl& d, double) { return clamps_below(d); }
bool clamps_above(const ParamDecl& d) {
  return std::isfinite(d.maximum) && (d.clamp == Clamp::kAbove || d.clamp == Clamp::kBoth);
}

// The words of the forms a value read in several forms takes ("a number
// or an object"), and whether a value is of one of them.
std::string forms_words(std::span<const DeclaredType> forms) {
  std::string out;
  for (std::size_t i = 0; i < forms.size(); ++i)
    out += fmt::format("{}{}", i == 0 ? "" : i + 1 == forms.size() ? " or " : ", ", type_words(forms[i]));
  return out;
}
bool of_form(DeclaredType form, const json::Value& v) {
  switch (form) {
    case DeclaredType::kBool: return v.is_bool();
    case DeclaredType::kInteger: return v.is_integer();
    case DeclaredType::kNumber: return v.is_number();
    case DeclaredType::kString: return v.is_string();
    case DeclaredType::kArray: return v.is_array();
    case DeclaredType::kObject: return v.is_object();
    case DeclaredType::kAny: return true;
  }
  return true;
}
bool of_forms(std::span<const DeclaredType> forms, const json::Value& v) {
  return forms.empty() || std::ranges::any_of(forms, [&](DeclaredType f) { return of_form(f, v); });
}
std::string_view schema_type_name(DeclaredType type) {
  switch (type) {
    case DeclaredType::kBool: return "boolean";
    case DeclaredType::kInteger: return "integer";
    case DeclaredType::kNumber: return "number";
    case DeclaredType::kString: return "string";
    case DeclaredType::kArray: return "array";
    case DeclaredType::kObject: return "object";
    case DeclaredType::kAny: break;
  }
  return {};
}

// The schema's type of the forms declared: one, or the list of them.
json::Value forms_schema(const ParamDecl& d) {
  if (d.forms.size() == 1 && !d.nullable) return json::Value(std::string(schema_type_name(d.forms[0])));
  json::Array types;
  for (DeclaredType f : d.forms) types.emplace_back(schema_type_name(f));
  if (d.nullable) types.emplace_back("null");
  return json::Value(std::move(types));
}

// The number a value read in several forms is given as: a whole one where
// the forms declared take no other.
DeclaredType numeric_form(const ParamDecl& d) {
  const bool whole = std::ranges::find(d.forms, DeclaredType::kInteger) != d.forms.end() &&
                     std::ranges::find(d.forms, DeclaredType::kNumber) == d.forms.end();
  return whole ? DeclaredType::kInteger : DeclaredType::kNumber;
}

// An enumeration refused as the readers of records word it, by the path
// of the record that holds the member ("`type`: unknown variant `Solid`,
// ..."), or the member's own at the top of the call.
std::string variant_refusal(const std::string& path, const ParamDecl& d, const std::string& words) {
  std::string_view at = path;
  if (at.size() > d.name.size() + 1 && at.ends_with(d.name) && at[at.size() - d.name.size() - 1] == '.')
    at.remove_suffix(d.name.size() + 1);
  return fmt::format("`{}`: {}", at, words);
}

// The name of the call's member a path lies in ("rule" of "rule.on" and
// of "rule[0]"): what a stored record's reader names a fault by.
std::string_view top_member(std::string_view path) {
  return path.substr(0, std::min(path.find('.'), path.find('[')));
}

// Whether a record reader's type word names an integer type.
bool integer_word(std::string_view word) {
  static constexpr std::string_view kIntegers[] = {"u8", "u16", "u32", "u64", "usize", "i8", "i16", "i32", "i64"};
  return std::ranges::find(kIntegers, word) != std::end(kIntegers);
}

// A value's fault as the stored record's reader of `word` words it ("invalid
// type: string \"x\", expected u32"), null described as that reader
// describes it; none when that reader takes it.
std::optional<std::string> reader_fault(const ParamDecl& d, DeclaredType type, const json::Value& v) {
  json::ReadContext ctx;
  ctx.null_as_unit_value = d.null_as_unit_value;
  std::string_view word = d.reader_type;
  // An element of a list that reader reads is named by its kind.
  if (d.type == DeclaredType::kArray && type != DeclaredType::kArray) {
    if (type == DeclaredType::kString) word = "a string";
    else if (type == DeclaredType::kBool) word = "a boolean";
    else return std::nullopt;
  }
  const auto wrong = [&] { return std::optional<std::string>(json::invalid_type(v, word, ctx).message); };
  switch (type) {
    case DeclaredType::kBool: return v.is_bool() ? std::nullopt : wrong();
    case DeclaredType::kString: return v.is_string() ? std::nullopt : wrong();
    case DeclaredType::kInteger:
    case DeclaredType::kNumber:
      if (!v.is_number()) return wrong();
      if (!integer_word(word)) return std::nullopt;
      if (!v.is_integer()) return wrong();
      if (const double n = *v.get_f64(); n < d.minimum || n > d.maximum)
        return json::invalid_value(v, word, ctx).message;
      return std::nullopt;
    case DeclaredType::kArray: return v.is_array() ? std::nullopt : wrong();
    case DeclaredType::kObject:
    case DeclaredType::kAny: break;
  }
  return std::nullopt;
}

std::string range_words(const ParamDecl& d) {
  // A percentage is written against its number (200%).
  const bool against = d.unit == "%";
  const std::string unit = d.unit.empty() ? std::string() : fmt::format("{}{}", against ? "" : " ", d.unit);
  if (std::isfinite(d.minimum) && std::isfinite(d.maximum)) return fmt::format("from {} to {}{}", d.minimum, d.maximum, unit);
  if (std::isfinite(d.minimum)) return fmt::format("at least {}{}", d.minimum, unit);
  return fmt::format("at most {}{}", d.maximum, unit);
}

// A command's words with "{}" standing for the value given: a text as it
// is, anything else as JSON. The words are the declaration's, not a format
// of their own: other braces stay as written.
std::string with_given(std::string_view words, const json::Value& v) {
  const std::string given = v.is_string() ? *v.as_string() : json::to_compact(v).value_or("?");
  std::string out;
  for (std::size_t at = 0; at < words.size();) {
    const std::size_t mark = words.find("{}", at);
    if (mark == std::string_view::npos) {
      out.append(words.substr(at));
      break;
    }
    out.append(words.substr(at, mark - at)).append(given);
    at = mark + 2;
  }
  return out;
}

// The word of `values` a text names: as given, or folded where the
// declaration folds.
std::optional<std::string_view> word_of(const ParamDecl& d, std::string_view text) {
  if (const auto w = std::ranges::find(d.values, text); w != d.values.end()) return *w;
  if (!d.folds) return std::nullopt;
  // As the colour names compare: letter case, spaces, hyphens and
  // underscores aside.
  const std::string key = color::normalize_name_key(text);
  for (std::string_view w : d.values)
    if (color::normalize_name_key(w) == key) return w;
  return std::nullopt;
}

std::string items_words(const ItemCount& n) {
  const auto elements = [](std::uint32_t k) { return fmt::format("{} element{}", k, k == 1 ? "" : "s"); };
  if (n.minimum == n.maximum) return elements(n.maximum);
  if (n.maximum == 0) return "at least " + elements(n.minimum);
  if (n.minimum == 0) return "at most " + elements(n.maximum);
  return fmt::format("from {} to {} elements", n.minimum, n.maximum);
}
bool count_taken(const ItemCount& n, std::size_t count) {
  return count >= n.minimum && (n.maximum == 0 || count <= n.maximum);
}

}  // namespace

std::optional<std::string> clamp_words(const ParamDecl& d) {
  const std::string unit = d.unit.empty() ? std::string() : fmt::format("{}{}", d.unit == "%" ? "" : " ", d.unit);
  const bool below = clamps_below(d), above = clamps_above(d);
  if (below && above) return fmt::format("clamped to {}..{}{}", d.minimum, d.maximum, unit);
  if (below) return fmt::format("clamped to at least {}{}", d.minimum, unit);
  if (above) return fmt::format("clamped to at most {}{}", d.maximum, unit);
  return std::nullopt;
}

namespace {

std::string names_of(std::span<const ParamDecl> members) {
  std::string out;
  for (const ParamDecl& m : members) out += (out.empty() ? "" : ", ") + std::string(m.name);
  return out.empty() ? std::string("none") : out;
}

// The refusal of a key a record (or the call, `prefix` empty) does not
// declare: in the command's own words when it has them.
std::string unknown_key_refusal(std::string_view unknown_words, const std::string& prefix, std::string_view key,
                                std::span<const ParamDecl> declared) {
  if (!unknown_words.empty()) return fmt::format("{} {}{}", unknown_words, prefix, key);
  return prefix.empty() ? fmt::format("unknown parameter `{}` ({})", key, names_of(declared))
                        : fmt::format("unknown key `{}{}` ({})", prefix, key, names_of(declared));
}

struct Reader {
  std::optional<std::string> fault;
  std::string_view unknown_words;
  // Where the refusal of an own_check member's number past its range goes
  // when it is left to the handler first; none: refused at once.
  std::optional<std::string>* own_range_fault = nullptr;
  // The module word the member at fault declares, named in place of the
  // command's id.
  std::string_view fault_module;
  // Whether the fault is worded as the member's side or text declares it
  // (kept, not given the member's fault words), and whether those words
  // are the command's own (named under the member's module word).
  bool own_worded = false;
  bool commands_words = false;

  void refuse(std::string message) {
    if (!fault) fault = std::move(message);
  }
  void refuse_worded(std::string message, bool commands = true) {
    if (fault) return;
    fault = std::move(message);
    own_worded = true;
    commands_words = commands;
  }

  // A member's value held to its declaration (or to what its handler
  // leaves to the reader), a fault of it worded as the member declares.
  void member(const std::string& path, const ParamDecl& d, const json::Value& v) {
    if (fault) return;
    if (!d.own_check) value(path, d, d.type, v);
    else own_checked(path, d, v);
    if (!fault) return;
    // A fault the member's own or above words give keeps them. The
    // command's own words name the module word the member declares; the
    // declaration's name the command.
    bool own = own_worded && commands_words;
    if (!d.fault_words.empty() && !own_worded) {
      fault = with_given(d.fault_words, v);
      own = true;
    }
    own_worded = commands_words = false;
    if (own && !d.module.empty() && fault_module.empty()) fault_module = d.module;
  }

  // A list's count, where its declaration gives one.
  void count(const std::string& path, const ParamDecl& d, const json::Array& a) {
    if (!d.items.declared() || count_taken(d.items, a.size())) return;
    refuse(fmt::format("`{}` must have {}, not {}", path, items_words(d.items), a.size()));
  }

  // A number's type and range; `path` names it in the message, worded as
  // the handlers' own range checks word it.
  void number(const std::string& path, const ParamDecl& d, DeclaredType type, const json::Value& v) {
    const bool whole_wanted = type == DeclaredType::kInteger;
    if (!v.is_number()) return refuse(fmt::format("`{}` must be {}", path, type_words(type)));
    const double n = *v.get_f64();
    // A number no JSON text writes (infinite, from a caller in the program)
    // is named as the handlers' range checks name it ("inf").
    const std::string given = json::to_compact(v).value_or(fmt::format("{}", n));
    if (whole_wanted && !v.is_integer()) return refuse(fmt::format("`{}` must be an integer, not {}", path, given));
    if (std::isfinite(n) && n >= d.minimum && n <= d.maximum) return;
    if (n == d.special) return;
    // A side that clamps takes the number (clamp_members brings it back).
    if (!std::isnan(n) && n < d.minimum && clamps_below_at(d, n)) return;
    if (!std::isnan(n) && n > d.maximum && clamps_above(d)) return;
    if (n < d.minimum && !d.own_words.empty()) return refuse_worded(fmt::format(fmt::runtime(d.own_words), given));
    if (n > d.maximum)
      return d.above_words.empty()
                 ? refuse_worded(fmt::format("`{}` must be {}, not {}", path, range_words(d), given), false)
                 : refuse_worded(with_given(d.above_words, v));
    if (has_range(d)) return refuse(fmt::format("`{}` must be {}, not {}", path, range_words(d), given));
    refuse(fmt::format("`{}` must be a finite number, not {}", path, given));
  }

  // A text's length in characters, when its declaration gives one; a value
  // that is no text is left to the type's check.
  void length(const std::string& path, const ParamDecl& d, const json::Value& v) {
    const std::string* s = v.as_string();
    if (!s || !d.length.declared()) return;
    // A name is held to the rule without the white space at its ends,
    // which is no part of it (a tab or a newline there too).
    if (is_found_name(d) || (d.given_name && !s->empty())) {
      const std::string_view name = utf8::trim_white_space(*s);
      // A text given as a name with a length of its own (a document's
      // title) is held to the names' characters and to its own length.
      const auto fault_of = d.length.maximum > kMaxNameChars ? name_form_fault : found_name_fault;
      if (std::optional<std::string> name_fault =
              !s->empty() && name.empty() ? std::optional<std::string>("must not be only white space")
                                          : fault_of(s->empty() ? std::string_view(*s) : name))
        return refuse(fmt::format("`{}` {}", path, *name_fault));
    }
    const std::size_t chars = utf8::count_chars(*s);
    if (chars < d.length.minimum) {
      if (d.length.minimum == 1) return refuse(fmt::format("`{}` must not be empty", path));
      return refuse(fmt::format("`{}` must be at least {} characters, not {}", path, d.length.minimum, chars));
    }
    if (chars > d.length.maximum && !d.own_words.empty())
      return refuse_worded(fmt::format(fmt::runtime(d.own_words), chars));
    if (chars > d.length.maximum)
      refuse(fmt::format("`{}` must be at most {} characters, not {}", path, d.length.maximum, chars));
  }

  // What the reader holds a member to whose form its handler checks: the
  // range of the number, or of each number of its list (whole or not, as
  // the handler words it), and the length of its text or of each text.
  void own_checked(const std::string& path, const ParamDecl& d, const json::Value& v) {
    // A list whose entries that are no id the handler passes over, as its
    // declaration says, is left to it.
    // Checked aside, so that the handler's own words may come first.
    Reader aside;
    if (has_range(d) && !d.skips_non_ids) {
      if (v.is_number()) aside.number(path, d, DeclaredType::kNumber, v);
      else if (const json::Array* a = v.as_array(); a && d.element != DeclaredType::kObject)
        for (std::size_t i = 0; i < a->size() && !aside.fault; ++i)
          if ((*a)[i].is_number()) aside.number(fmt::format("{}[{}]", path, i), d, DeclaredType::kNumber, (*a)[i]);
    }
    // The numbers of a record its handler reads in its own words, or of
    // each record of its list.
    const auto record_numbers = [&](const std::string& at, const json::Object& o) {
      for (const ParamDecl& m : d.members) {
        const json::Value* n = o.find(m.name);
        if (!aside.fault && n && n->is_number() && has_range(m))
          aside.number(fmt::format("{}.{}", at, m.name), m, DeclaredType::kNumber, *n);
      }
    };
    if (const json::Object* o = v.as_object(); o && d.type == DeclaredType::kObject) record_numbers(path, *o);
    if (const json::Array* a = v.as_array(); a && d.element == DeclaredType::kObject)
      for (std::size_t i = 0; i < a->size(); ++i)
        if (const json::Object* o = (*a)[i].as_object()) record_numbers(fmt::format("{}[{}]", path, i), *o);
    if (aside.fault) {
      if (!own_range_fault) return refuse(std::move(*aside.fault));
      if (!*own_range_fault) *own_range_fault = std::move(aside.fault);
    }
    if (fault || !d.length.declared()) return;
    if (const json::Array* a = v.as_array()) {
      for (std::size_t i = 0; i < a->size() && !fault; ++i) length(fmt::format("{}[{}]", path, i), d, (*a)[i]);
      return;
    }
    length(path, d, v);
  }

  void value(const std::string& path, const ParamDecl& d, DeclaredType type, const json::Value& v) {
    if (fault) return;
    if (v.is_null() && d.nullable) return;
    if (!d.reader_type.empty())
      if (std::optional<std::string> words = reader_fault(d, type, v))
        return refuse_worded(fmt::format("`{}`: {}", top_member(path), *words), false);
    // A value of another type, named as the parameter readers name it.
    const auto wrong = [&](std::string_view what) {
      refuse(fmt::format("`{}` must be {}{}", path, what, d.nullable ? " or null" : ""));
    };
    switch (type) {
      case DeclaredType::kBool:
        if (!v.is_bool()) wrong(type_words(type));
        return;
      case DeclaredType::kInteger:
      case DeclaredType::kNumber:
        if (!v.is_number()) return wrong(type_words(type));
        return number(path, d, type, v);
      case DeclaredType::kString: {
        if (d.map_form && !d.values.empty())
          if (const json::Object* o = v.as_object(); o && o->size() == 1 && o->begin()->value.is_null())
            return value(path, d, type, json::Value(o->begin()->key));
        const std::string* s = v.as_string();
        if (!s && d.variant_words) {
          // The map form's own faults, as the enumeration readers word them.
          if (const json::Object* o = v.as_object(); o && d.map_form) {
            if (o->size() != 1)
              return refuse(variant_refusal(path, d, json::invalid_value(v, "map with a single key").message));
            return refuse(variant_refusal(path, d, json::invalid_type(o->begin()->value, "unit").message));
          }
          return refuse(variant_refusal(
              path, d, json::invalid_type(v, d.map_form ? "string or map" : "variant identifier").message));
        }
        if (!s) return wrong("a string");
        if (!d.values.empty() && !word_of(d, *s)) {
          if (d.variant_words) return refuse(variant_refusal(path, d, json::unknown_variant(*s, d.values).message));
          if (!d.own_words.empty()) return refuse_worded(fmt::format(fmt::runtime(d.own_words), *s));
          std::string words;
          for (std::string_view w : d.values) words += (words.empty() ? "" : ", ") + std::string(w);
          refuse(fmt::format("`{}` must be one of {}, not {}", path, words, json::to_compact(v).value_or("?")));
        }
        return length(path, d, v);
      }
      case DeclaredType::kArray: {
        const json::Array* a = v.as_array();
        // The list's form in the command's words; its numbers' ranges in
        // the declaration's.
        if (!d.shape_words.empty() &&
            (!a || (d.items.declared() && !count_taken(d.items, a->size())) ||
             (d.element != DeclaredType::kAny && d.element != DeclaredType::kObject &&
              !std::ranges::all_of(*a, [&](const json::Value& e) { return of_form(d.element, e); }))))
          return refuse_worded(fmt::format("`{}` must be {}", path, d.shape_words), false);
        if (!a) return wrong("an array");
        count(path, d, *a);
        for (std::size_t i = 0; i < a->size() && !fault; ++i) {
          const std::string at = fmt::format("{}[{}]", path, i);
          // A record of the list given in another form (a tab stop as
          // [72, "left"]) is left to the handler's reader.
          if (d.element == DeclaredType::kObject) {
            if ((*a)[i].is_object()) record(at, d, (*a)[i]);
          }
          else if (d.element != DeclaredType::kAny) {
            value(at, d, d.element, (*a)[i]);
          }
        }
        return;
      }
      case DeclaredType::kObject:
        if (d.array_form && v.is_array()) return positional_record(path, d, *v.as_array());
        if (!v.is_object()) return wrong(d.array_form ? "an object or an array" : "an object");
        return record(path, d, v);
      case DeclaredType::kAny:
        // Read by the handler in its several forms (those declared, when
        // it declares them); a range holds for the number it is given, or
        // each number of an array, a length for the text, and a record
        // given is held to the members declared.
        if (!of_forms(d.forms, v)) return wrong(forms_words(d.forms));
        if (const json::Array* a = v.as_array()) {
          count(path, d, *a);
          // The elements of a list form of a fixed count (a point, four
          // sides), of the element type declared.
          if (d.items.declared() && d.element != DeclaredType::kAny && d.element != DeclaredType::kObject) {
            for (std::size_t i = 0; i < a->size() && !fault; ++i)
              value(fmt::format("{}[{}]", path, i), d, d.element, (*a)[i]);
            return;
          }
        }
        if (fault) return;
        if (v.is_string()) return length(path, d, v);
        if (v.is_object() && !d.members.empty()) return record(path, d, v);
        if (!has_range(d)) return;
        if (v.is_number()) return number(path, d, DeclaredType::kNumber, v);
        if (const json::Array* a = v.as_array())
          for (std::size_t i = 0; i < a->size() && !fault; ++i)
            if ((*a)[i].is_number()) number(fmt::format("{}[{}]", path, i), d, DeclaredType::kNumber, (*a)[i]);
        return;
    }
  }

  void record(const std::string& path, const ParamDecl& d, const json::Value& v) {
    const json::Object* o = v.as_object();
    if (!o) return refuse(fmt::format("`{}` must be an object", path));
    members(path + ".", d.members, d.open, *o, nullptr, &d);
  }

  // A record given as the values of its members in order.
  void positional_record(const std::string& path, const ParamDecl& d, const json::Array& a) {
    if (a.size() > d.members.size()) return;
    for (std::size_t i = 0; i < a.size() && !fault; ++i) {
      const ParamDecl& m = d.members[i];
      if (a[i].is_null() && !m.nullable && !refuses_null(m)) continue;
      member(fmt::format("{}[{}]", path, i), m, a[i]);
    }
  }

  // The members of a record: each key declared (unless the record is
  // open), each declared one of its type and range, the required ones
  // given. `completed`, when given, gets the defaults of what was left out.
  void members(const std::string& prefix, std::span<const ParamDecl> declared, bool open, const json::Object& given,
               json::Object* completed, const ParamDecl* holder = nullptr) {
    for (const json::Member& m : given) {
      if (fault) return;
      const auto d = std::ranges::find(declared, m.key, &ParamDecl::name);
      if (d == declared.end()) {
        if (open) continue;
        if (!holder || holder->reader_type.empty()) {
          refuse(unknown_key_refusal(unknown_words, prefix, m.key, declared));
          continue;
        }
        std::vector<std::string_view> names;
        for (const ParamDecl& n : declared) names.push_back(n.name);
        refuse(fmt::format("`{}`: {}", top_member(prefix), json::unknown_field(m.key, names).message));
        continue;
      }
      if (m.value.is_null() && !d->nullable && !refuses_null(*d)) continue;  // left out
      member(prefix + m.key, *d, m.value);
    }
    for (const ParamDecl& d : declared) {
      if (fault) return;
      const json::Value* v = given.find(d.name);
      const bool left_out = !v || (v->is_null() && !d.nullable && !refuses_null(d));
      if (!left_out) continue;
      if (d.required && !d.own_check) {
        // A record its stored reader reads names what it lacks as that
        // reader does.
        if (holder && !holder->reader_type.empty())
          return refuse(fmt::format("`{}`: {}", top_member(prefix), json::missing_field(d.name).message));
        if (d.missing_words.empty()) return refuse(fmt::format("missing `{}{}`", prefix, d.name));
        refuse(std::string(d.missing_words));
        if (!d.module.empty() && fault_module.empty()) fault_module = d.module;
        return;
      }
      if (completed && !d.fallback.empty())
        if (auto fallback = json::parse(d.fallback)) completed->set(std::string(d.name), std::move(*fallback));
    }
  }
};

// A number past a clamping side of its range, brought to the bound.
void clamp_number(const ParamDecl& d, json::Value& v) {
  const std::optional<double> n = v.is_number() ? v.get_f64() : std::nullopt;
  if (!n || std::isnan(*n) || *n == d.special) return;
  // A whole bound stays a whole number, which an integer's reader takes.
  const auto bound = [](double b) {
    if (b != std::floor(b) || std::abs(b) >= 9e15) return json::Value(b);
    return b >= 0 ? json::Value(static_cast<std::uint64_t>(b)) : json::Value(static_cast<std::int64_t>(b));
  };
  if (*n < d.minimum && clamps_below_at(d, *n)) v = bound(d.minimum);
  else if (*n > d.maximum && clamps_above(d)) v = bound(d.maximum);
}

// Brings the numbers the reader let past a clamping side back to the bound,
// and trims the names, given or looked up, in the call the handler reads.
void clamp_members(std::span<const ParamDecl> declared, json::Object& given) {
  for (const ParamDecl* d = declared.data(); d != declared.data() + declared.size(); ++d) {
    json::Value* value = given.find(d->name);
    if (!value) continue;
    json::Member m{std::string(d->name), std::move(*value)};
    if (trims(*d)) {
      trim_name(*d, m.value);
      if (json::Array* a = m.value.as_array())
        for (json::Value& e : *a) trim_name(*d, e);
    }
    if (d->folds)
      if (const std::string* text = m.value.as_string())
        if (std::optional<std::string_view> word = word_of(*d, *text); word && *word != *text)
          m.value = json::Value(std::string(*word));
    if (d->clamp != Clamp::kNone) {
      clamp_number(*d, m.value);
      if (json::Array* a = m.value.as_array(); a && d->element != DeclaredType::kObject)
        for (json::Value& e : *a) clamp_number(*d, e);
    }
    if (json::Object* o = m.value.as_object(); o && !d->members.empty()) clamp_members(d->members, *o);
    if (json::Array* a = m.value.as_array(); a && d->element == DeclaredType::kObject)
      for (json::Value& e : *a)
        if (json::Object* o = e.as_object()) clamp_members(d->members, *o);
    *value = std::move(m.value);
  }
}

// Whether the reader hands the handler a call it changed: a clamped number,
// a name it trims or a word it folds.
bool declares_clamp(std::span<const ParamDecl> declared) {
  return std::ranges::any_of(declared, [](const ParamDecl& d) {
    return d.clamp != Clamp::kNone || trims(d) || d.folds || declares_clamp(d.members);
  });
}

json::Value schema_of(const ParamDecl& d, DeclaredType type);

json::Value record_schema(std::span<const ParamDecl> members, bool open) {
  json::Value properties = json::Value::empty_object();
  json::Array required;
  for (const ParamDecl& m : members) {
    properties.set(std::string(m.name), schema_of(m, m.type));
    if (m.required) required.emplace_back(m.name);
  }
  json::Value out = json::Value::object({{"type", "object"}, {"properties", std::move(properties)}});
  if (!required.empty()) out.set("required", json::Value(std::move(required)));
  if (!open) out.set("additionalProperties", false);
  return out;
}

// A list's schema: its count, its elements' and its default.
json::Value array_schema(const ParamDecl& d) {
  json::Value out = json::Value::object({{"type", "array"}});
  if (d.items.minimum > 0) out.set("minItems", d.items.minimum);
  if (d.items.maximum > 0) out.set("maxItems", d.items.maximum);
  // The default is the list's, not each element's, and so is null where
  // the list takes it.
  ParamDecl element = d;
  element.fallback = {};
  element.items = {};
  element.nullable = false;
  if (d.element == DeclaredType::kObject) out.set("items", record_schema(d.members, d.open));
  else if (d.element != DeclaredType::kAny) out.set("items", schema_of(element, d.element));
  if (!d.fallback.empty())
    if (auto fallback = json::parse(d.fallback)) out.set("default", std::move(*fallback));
  if (!d.nullable) return out;
  return json::Value::object({{"anyOf", json::Value::array({std::move(out), json::Value::object({{"type", "null"}})})}});
}

// A number in its range or the record it may be given (leading: 12, or
// {kind, value}): each form of its own.
json::Value number_or_record_schema(const ParamDecl& d) {
  ParamDecl number = d;
  number.members = {};
  number.fallback = {};
  number.nullable = false;
  json::Value record = record_schema(d.members, d.open);
  json::Value forms = json::Value::array({schema_of(number, numeric_form(d)), std::move(record)});
  if (d.nullable) forms.push(json::Value::object({{"type", "null"}}));
  json::Value out = json::Value::object({{"anyOf", std::move(forms)}});
  if (!d.fallback.empty())
    if (auto fallback = json::parse(d.fallback)) out.set("default", std::move(*fallback));
  return out;
}

// A value read in several forms, before what every type is given: the
// record it may be given, which holds for an object alone, the forms it
// takes, when it declares them, and the elements of its list form (insets
// as [top, left, bottom, right]).
json::Value several_forms_schema(const ParamDecl& d) {
  json::Value out = json::Value::empty_object();
  if (!d.members.empty()) {
    out = record_schema(d.members, d.open);
    if (json::Object* o = out.as_object()) o->erase("type");
  }
  if (!d.forms.empty()) out.set("type", forms_schema(d));
  if (std::ranges::find(d.forms, DeclaredType::kArray) != d.forms.end() && d.element != DeclaredType::kAny &&
      d.element != DeclaredType::kObject) {
    ParamDecl element = d;
    element.fallback = {};
    element.nullable = false;
    element.forms = {};
    element.suggested = {};
    out.set("items", schema_of(element, d.element));
  }
  return out;
}

// A number's range, a list form's count, a text's length.
void add_bounds(json::Value& out, const ParamDecl& d, DeclaredType type) {
  if (type == DeclaredType::kInteger || type == DeclaredType::kNumber || type == DeclaredType::kAny) {
    // A clamping side is the bound the command brings a number past it
    // to, which the description says.
    if (std::isfinite(d.minimum)) out.set("minimum", d.minimum);
    if (std::isfinite(d.maximum)) out.set("maximum", d.maximum);
    if (std::optional<std::string> clamp = clamp_words(d)) out.set("description", *clamp);
  }
  if (type == DeclaredType::kAny && d.items.declared()) {
    if (d.items.minimum > 0) out.set("minItems", d.items.minimum);
    if (d.items.maximum > 0) out.set("maxItems", d.items.maximum);
  }
  if ((type == DeclaredType::kString || type == DeclaredType::kAny) && d.length.declared()) {
    if (d.length.minimum > 0) out.set("minLength", d.length.minimum);
    out.set("maxLength", d.length.maximum);
  }
}

// The words it takes or is offered, its unit, what it names and its default.
void add_words(json::Value& out, const ParamDecl& d, DeclaredType type) {
  if (!d.values.empty()) {
    json::Array words;
    for (std::string_view w : d.values) words.emplace_back(w);
    out.set("enum", json::Value(std::move(words)));
    if (d.folds) out.set("description", "letter case, spaces, hyphens and underscores aside");
  }
  if (!d.suggested.empty()) {
    json::Array words;
    for (std::string_view w : d.suggested) words.emplace_back(w);
    out.set("examples", json::Value(std::move(words)));
  }
  if (!d.unit.empty()) out.set("unit", d.unit);
  if (d.lookup == Lookup::kLanguage) {
    json::Array names;
    for (std::string_view n : built_in_names(d.lookup)) names.emplace_back(n);
    out.set("examples", json::Value(std::move(names)));
    out.set("description", std::string(kLanguageWords));
  } else if (d.lookup != Lookup::kNone && type != DeclaredType::kArray) {
    std::string names;
    for (std::string_view n : built_in_names(d.lookup)) names += fmt::format("{}{}", names.empty() ? "" : ", ", n);
    out.set("description", fmt::format("the name of a {} of the document{}", lookup_words(d.lookup),
                                       names.empty() ? std::string() : fmt::format(" (or {})", names)));
  }
  if (!d.fallback.empty())
    if (auto fallback = json::parse(d.fallback)) out.set("default", std::move(*fallback));
}

// Besides the range, the number the command gives a meaning of its own,
// and null where it is a value: the schema as one of them.
json::Value with_alternatives(json::Value out, const ParamDecl& d, DeclaredType type) {
  json::Array alternatives;
  if (!std::isnan(d.special) && type != DeclaredType::kString && type != DeclaredType::kBool) {
    const json::Value special = d.special == std::floor(d.special) ? json::Value(static_cast<std::int64_t>(d.special))
                                                                   : json::Value(d.special);
    alternatives.push_back(json::Value::object({{"const", special}, {"description", std::string(d.special_words)}}));
  }
  if (d.nullable && type != DeclaredType::kAny) alternatives.push_back(json::Value::object({{"type", "null"}}));
  if (alternatives.empty()) return out;
  alternatives.insert(alternatives.begin(), std::move(out));
  return json::Value::object({{"anyOf", json::Value(std::move(alternatives))}});
}

json::Value schema_of(const ParamDecl& d, DeclaredType type) {
  json::Value out = json::Value::empty_object();
  switch (type) {
    case DeclaredType::kBool: out.set("type", "boolean"); break;
    case DeclaredType::kInteger: out.set("type", "integer"); break;
    case DeclaredType::kNumber: out.set("type", "number"); break;
    case DeclaredType::kString: out.set("type", "string"); break;
    case DeclaredType::kArray: return array_schema(d);
    case DeclaredType::kObject: out = record_schema(d.members, d.open); break;
    case DeclaredType::kAny:
      if (!d.members.empty() && has_range(d)) return number_or_record_schema(d);
      out = several_forms_schema(d);
      break;
  }
  add_bounds(out, d, type);
  add_words(out, d, type);
  return with_alternatives(std::move(out), d, type);
}

void numbers_of(const std::string& prefix, std::span<const ParamDecl> members, std::vector<DeclaredBound>& out) {
  for (const ParamDecl& m : members) {
    const std::string path = prefix + std::string(m.name);
    const bool numeric = m.type == DeclaredType::kInteger || m.type == DeclaredType::kNumber || m.type == DeclaredType::kAny ||
                         (m.type == DeclaredType::kArray &&
                          (m.element == DeclaredType::kInteger || m.element == DeclaredType::kNumber));
    if (numeric && has_range(m)) out.push_back({m.type == DeclaredType::kArray ? path + "[]" : path, &m});
    if (m.type == DeclaredType::kObject || m.type == DeclaredType::kAny) numbers_of(path + ".", m.members, out);
    if (m.type == DeclaredType::kArray && m.element == DeclaredType::kObject) numbers_of(path + "[].", m.members, out);
  }
}

// A text: a string that is not one of a list of words, or a list of them.
bool is_text(const ParamDecl& m) {
  return (m.type == DeclaredType::kString || (m.type == DeclaredType::kArray && m.element == DeclaredType::kString)) &&
         m.values.empty();
}

void texts_of(const std::string& prefix, std::span<const ParamDecl> members, std::vector<DeclaredBound>& out) {
  for (const ParamDecl& m : members) {
    const std::string path = prefix + std::string(m.name);
    if (m.length.declared() && (is_text(m) || m.type == DeclaredType::kAny))
      out.push_back({m.type == DeclaredType::kArray ? path + "[]" : path, &m});
    if (m.type == DeclaredType::kObject) texts_of(path + ".", m.members, out);
    if (m.type == DeclaredType::kArray && m.element == DeclaredType::kObject) texts_of(path + "[].", m.members, out);
  }
}

void lookups_of(const std::string& prefix, std::span<const ParamDecl> members, std::vector<DeclaredBound>& out) {
  for (const ParamDecl& m : members) {
    const std::string path = prefix + std::string(m.name);
    if (m.lookup != Lookup::kNone) out.push_back({m.type == DeclaredType::kArray ? path + "[]" : path, &m});
    if (m.type == DeclaredType::kObject || m.type == DeclaredType::kAny) lookups_of(path + ".", m.members, out);
    if (m.type == DeclaredType::kArray && m.element == DeclaredType::kObject) lookups_of(path + "[].", m.members, out);
  }
}

void count_members(std::span<const ParamDecl> members, DeclarationCounts& counts) {
  for (const ParamDecl& m : members) {
    ++counts.declared;
    if (m.lookup != Lookup::kNone) ++counts.lookups;
    if (has_range(m)) ++counts.ranged;
    if (has_range(m) && (clamps_below(m) || clamps_above(m))) ++counts.clamped;
    if (!m.required && !m.fallback.empty()) ++counts.defaulted;
    if (is_text(m)) ++counts.texts;
    if (is_text(m) && m.length.declared()) ++counts.lengthed;
    count_members(m.members, counts);
  }
}

}  // namespace

const json::Value* DeclaredView::value(std::string_view key) const {
  const json::Value* v = values_ ? values_->find(key) : nullptr;
  return v && !v->is_null() ? v : nullptr;
}

bool DeclaredView::given_as_null(std::string_view key) const {
  const json::Value* v = values_ ? values_->find(key) : nullptr;
  return v && v->is_null();
}

std::optional<double> DeclaredView::number(std::string_view key) const {
  const json::Value* v = value(key);
  return v && v->is_number() ? v->get_f64() : std::nullopt;
}

std::optional<std::string_view> DeclaredView::text(std::string_view key) const {
  const json::Value* v = value(key);
  const std::string* s = v ? v->as_string() : nullptr;
  return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

std::optional<bool> DeclaredView::flag(std::string_view key) const {
  const json::Value* v = value(key);
  return v ? v->get_bool() : std::nullopt;
}

DeclaredView DeclaredView::record(std::string_view key) const {
  const json::Value* v = value(key);
  return DeclaredView(v && v->is_object() ? v : nullptr);
}

const json::Value& DeclaredView::call() const {
  static const json::Value kLeftOut;
  return call_ ? *call_ : kLeftOut;
}

std::span<const json::Value> DeclaredView::list(std::string_view key) const {
  const json::Value* v = value(key);
  const json::Array* a = v ? v->as_array() : nullptr;
  return a ? std::span<const json::Value>(*a) : std::span<const json::Value>();
}

const json::Object* DeclaredView::members(std::string_view key) const {
  const json::Value* v = value(key);
  return v ? v->as_object() : nullptr;
}

namespace {
Result<DeclaredParams, std::string> read_declared_params_for(const ParamList& declared, const json::Value& params,
                                                            std::optional<std::string>* own_range_fault,
                                                            std::string_view* refusal_id);
}  // namespace

Result<DeclaredParams, std::string> read_declared_params(const ParamList& declared, const json::Value& params) {
  return read_declared_params_for(declared, params, nullptr, nullptr);
}

Result<DeclaredParams, std::string> read_declared_params_for_handler(const ParamList& declared,
                                                                     const json::Value& params,
                                                                     std::optional<std::string>& own_range_fault,
                                                                     std::string_view& refusal_id) {
  return read_declared_params_for(declared, params, &own_range_fault, &refusal_id);
}

namespace {

Result<DeclaredParams, std::string> read_declared_params_for(const ParamList& declared, const json::Value& params,
                                                            std::optional<std::string>* own_range_fault,
                                                            std::string_view* refusal_id) {
  static const json::Object kEmpty;
  const json::Object* given = params.is_null() ? &kEmpty : params.as_object();
  // An open list's handler reads the call by its own rules, a call that is
  // no object among them (footnote.options reads an array as no change).
  if (!given && declared.open) return DeclaredParams{params};
  if (!given)
    return fail(declared.not_an_object.empty() ? std::string("parameters must be an object")
                                               : std::string(declared.not_an_object));
  DeclaredParams out{json::Value(*given)};
  Reader reader{.unknown_words = declared.unknown_words, .own_range_fault = own_range_fault};
  reader.members("", declared.members, declared.open, *given, out.values.as_object());
  if (reader.fault) {
    if (refusal_id) *refusal_id = reader.fault_module;
    return fail(std::move(*reader.fault));
  }
  if (declares_clamp(declared.members)) clamp_members(declared.members, *out.values.as_object());
  return out;
}

}  // namespace

bool reads_as_declared_record(const ParamDecl& list, const json::Value& element) {
  Reader reader;
  if (const json::Object* o = element.as_object()) {
    // Keys it does not declare are the record reader's to pass over.
    reader.members("", list.members, true, *o, nullptr, &list);
    return !reader.fault;
  }
  const json::Array* a = element.as_array();
  if (!a || a->size() > list.members.size()) return false;
  for (std::size_t i = a->size(); i < list.members.size(); ++i)
    if (list.members[i].required) return false;
  reader.positional_record("", list, *a);
  return !reader.fault;
}

std::optional<std::string> undeclared_parameter(const ParamList& declared, const json::Value& params) {
  const json::Object* given = params.as_object();
  if (!given || declared.open) return std::nullopt;
  for (const json::Member& m : *given)
    if (std::ranges::find(declared.members, m.key, &ParamDecl::name) == declared.members.end())
      return unknown_key_refusal(declared.unknown_words, "", m.key, declared.members);
  return std::nullopt;
}

json::Value declared_params_schema(const ParamList& declared) { return record_schema(declared.members, declared.open); }

std::vector<DeclaredBound> declared_numbers(const ParamList& declared) {
  std::vector<DeclaredBound> out;
  numbers_of("", declared.members, out);
  return out;
}

std::vector<DeclaredBound> declared_texts(const ParamList& declared) {
  std::vector<DeclaredBound> out;
  texts_of("", declared.members, out);
  return out;
}

std::vector<DeclaredBound> declared_lookups(const ParamList& declared) {
  std::vector<DeclaredBound> out;
  lookups_of({}, declared.members, out);
  return out;
}

std::string_view lookup_words(Lookup lookup) {
  switch (lookup) {
    case Lookup::kNone: return "record";
    case Lookup::kParagraphStyle: return "paragraph style";
    case Lookup::kCharacterStyle: return "character style";
    case Lookup::kObjectStyle: return "object style";
    case Lookup::kTableStyle: return "table style";
    case Lookup::kCellStyle: return "cell style";
    case Lookup::kSwatch:
    case Lookup::kRuleColor: return "swatch";
    case Lookup::kLayer: return "layer";
    case Lookup::kList: return "list";
    case Lookup::kCondition: return "condition";
    case Lookup::kVariable: return "variable";
    case Lookup::kParentPage: return "parent page";
    case Lookup::kLanguage: return "language";
  }
  return "record";
}

std::span<const std::string_view> built_in_names(Lookup lookup) {
  // "[None]" is every style kind's none.
  static constexpr std::string_view kParagraph[] = {"[Basic Paragraph]", "[No Paragraph Style]", "[None]"};
  static constexpr std::string_view kNoStyle[] = {"[None]"};
  static constexpr std::string_view kObject[] = {"[None]", "[Basic Graphics Frame]", "[Basic Text Frame]"};
  static constexpr std::string_view kTable[] = {"[Basic Table]", "[None]"};
  static constexpr std::string_view kSwatch[] = {"[None]", "[Paper]", "[Black]", "[Registration]"};
  static constexpr std::string_view kRuleColor[] = {"Text Color", "[None]", "[Paper]", "[Black]", "[Registration]"};
  switch (lookup) {
    case Lookup::kParagraphStyle: return kParagraph;
    case Lookup::kCharacterStyle:
    case Lookup::kCellStyle:
    case Lookup::kParentPage: return kNoStyle;
    case Lookup::kObjectStyle: return kObject;
    case Lookup::kTableStyle: return kTable;
    case Lookup::kSwatch: return kSwatch;
    case Lookup::kRuleColor: return kRuleColor;
    case Lookup::kLanguage: return doc::language_choices();
    default: return {};
  }
}

void count_declaration(const ParamList& declared, DeclarationCounts& counts) {
  count_members(declared.members, counts);
  counts.rules += declared.rules.size();
}

}  // namespace qw::engine
