/*
 * Builds the text of cross-references and counts numbered paragraphs for them. render_xref_format
 * walks a definition, copies literal text, swaps each known block in angle brackets for a source
 * value, and passes the result through typographic_quotes at the end. Attributes of a block are
 * read with xref_attr. clean_reference_text flattens story text to one trimmed line, and
 * count_numbered_paragraph advances a running number by one paragraph; neither is called by the
 * renderer.
 */
#include "qw/doc/xref.hpp"

#include "qw/base/fault.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/text_values.hpp"
#include "text_unicode.hpp"

namespace qw::doc {

namespace {

// Straight double quotes become opening quotes after white space, "(" or
// "[" or at the start, closing quotes elsewhere.
std::string typographic_quotes(std::string_view s) {
  std::string out;
  // Holds the character as read, not as written out, so in a leading pair of straight quotes the
  // second sees a straight quote before it and closes.
  char32_t previous = 0;
  bool first = true;
  for (std::size_t i = 0; i < s.size();) {
    const char32_t c = utf8::decode(s, i);
    if (c == U'"') {
      const bool opening = first || unicode::is_white(previous) || previous == U'(' || previous == U'[';
      utf8::append(out, opening ? 0x201C : 0x201D);
    } else {
      utf8::append(out, c);
    }
    previous = c;
    first = false;
  }
  return out;
}

}  // namespace

std::optional<std::string> xref_attr(std::string_view block, std::string_view name) {
  // The search is a case-sensitive substring match on the name, the equals sign and the quote.
  // Looking for delim therefore passes over includeDelim, whose D is a capital.
  const std::string needle = std::string(name) + "=\"";
  const std::size_t at = block.find(needle);
  if (at == std::string_view::npos) return std::nullopt;
  const std::size_t start = at + needle.size();
  // An empty value is returned as an empty string, while a missing attribute or closing quote
  // gives nullopt.
  const std::size_t end = block.find('"', start);
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(block.substr(start, end - start));
}

std::string render_xref_format(std::string_view definition, const XrefSourceValues& values) {
  std::string out;
  std::string_view rest = definition;
  while (true) {
    const std::size_t open = rest.find('<');
    if (open == std::string_view::npos) {
      out += rest;
      break;
    }
    out += rest.substr(0, open);
    const std::size_t close = rest.find('>', open + 1);
    if (close == std::string_view::npos) {
      // An unterminated block ends rendering as it stands, quotes untouched.
      out += rest.substr(open);
      return out;
    }
    const std::string_view whole = rest.substr(open, close - open + 1);
    std::string_view block = unicode::trim_white(rest.substr(open + 1, close - open - 1));
    while (!block.empty() && block.back() == '/') block.remove_suffix(1);
    // Trimmed a second time because removing the slash can expose white space, as in "<fullPara
    // />".
    block = unicode::trim_white(block);
    std::size_t name_end = 0;
    // The name runs to the first white space; next is a trial position, so name_end stays in front
    // of that space.
    while (name_end < block.size()) {
      std::size_t next = name_end;
      if (unicode::is_white(utf8::decode(block, next))) break;
      name_end = next;
    }
    const std::string_view name = block.substr(0, name_end);

    if (name == "fullPara") {
      // The separating space is added only with a number, so an unnumbered paragraph doesn't start
      // with a blank.
      if (!values.paragraph_number.empty()) out += values.paragraph_number + " ";
      out += values.paragraph_text;
    } else if (name == "paraText") {
      out += values.paragraph_text;
    } else if (name == "paraNum") {
      out += values.paragraph_number;
    } else if (name == "pageNum") {
      out += values.page_number;
    } else if (name == "txtAnchrName") {
      out += values.anchor_name;
    } else if (name == "chapNum") {
      out += values.chapter_number;
    } else if (name == "fileName") {
      out += values.file_name;
    } else if (name == "partialPara") {
      const std::optional<std::string> delim = xref_attr(block, "delim");
      const std::string& text = values.paragraph_text;
      std::size_t at = std::string::npos;
      // An absent or empty delimiter leaves at as npos, and so does one that isn't in the text;
      // the whole paragraph is then used. An empty one would otherwise match at 0 and yield
      // nothing.
      if (delim && !delim->empty()) at = text.find(*delim);
      if (at == std::string::npos) {
        out += text;
      } else {
        // With text "Note: wet" and delimiter ":", at is 4: the result is "Note", or "Note:" when
        // includeDelim is exactly "true".
        const bool include = xref_attr(block, "includeDelim") == std::optional<std::string>("true");
        out += text.substr(0, include ? at + delim->size() : at);
      }
    } else {
      // An unknown block stays in the output, brackets included.
      out += whole;
    }
    rest = rest.substr(close + 1);
  }
  // Quotes are converted after substitution, so a quote's direction depends on the neighbouring
  // value text, and quotes inside the values are converted as well.
  return typographic_quotes(out);
}

std::string clean_reference_text(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = utf8::decode(text, i);
    if (is_story_marker(c)) continue;
    if (c == U'\t' || c == 0x2028) {
      out += ' ';
      continue;
    }
    utf8::append(out, c);
  }
  // Trimming comes last because tabs and line separators at the ends have become spaces by now.
  return std::string(unicode::trim_white(out));
}

NumberStep count_numbered_paragraph(const Styles& styles, const Story& story,
                                    const std::vector<std::pair<std::size_t, std::size_t>>& ranges,
                                    std::uint32_t count, std::size_t paragraph) {
  const ParaFormat& format = qw::at(story.paras, paragraph);
  const ResolvedParagraph resolved = resolve_paragraph_attrs(styles, format);
  // A paragraph outside a numbered list sets the flag and leaves the count alone. The list type is
  // taken from the resolved attributes, so one inherited from a style counts.
  if (resolved.para.list_type != ListType::kNumbers) return {true, count};
  const auto& range = qw::at(ranges, paragraph);
  // ranges is indexed by paragraph number like the story's paragraphs. An empty range such as 7 to
  // 7 takes no number; otherwise a count of 2 becomes 3.
  return {false, range.first == range.second ? count : count + 1};
}

}  // namespace qw::doc
