// Breaking the link to a style: the selected text keeps its look as local
// formatting under "[No Paragraph Style]" or the character style "[None]".
#include <fmt/format.h>

#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"
#include "type_edit.hpp"

namespace qw::commands {
namespace {

// Folds the character style into each run's own overrides. The caller must pass the resolved
// character attributes of the paragraph that holds the range: the difference is taken against that
// base, so another paragraph's base would keep the wrong attributes. With a base of 10 pt and a
// style giving 12 pt, the override keeps the 12 pt and nothing the base already supplies.
void break_char_style_link_in_range(doc::Story& text, std::size_t start, std::size_t end, const doc::Styles& styles,
                                    const doc::CharProps& paragraph_base) {
  doc::edit_char_runs_in_range(text, start, end, [&](doc::CharFormat& format) {
    // Resolved while the format still names its style; once style reads "[None]", what the style
    // gave can no longer be looked up.
    const doc::CharProps resolved = doc::resolve_char_attrs(styles, paragraph_base, format);
    format.over = doc::char_attrs_difference(paragraph_base, resolved);
    format.style = "[None]";
  });
}

void break_para_style_link_in_range(doc::Story& text, std::size_t start, std::size_t end, const doc::Styles& styles) {
  // The end is raised to at least the start, so a reversed range becomes an empty one at start.
  doc::edit_paragraphs_in_range(text, start, std::max(start, end), [&](doc::ParaFormat& para) {
    const doc::ResolvedParagraph resolved = doc::resolve_paragraph_attrs(styles, para);
    para.style = "[No Paragraph Style]";
    // Both differences are taken against the built-in defaults, not against the old style, so that
    // everything the style chain supplied becomes local.
    para.para = doc::para_attrs_difference(doc::default_para_props(), resolved.para);
    para.chars = doc::char_attrs_difference(doc::default_char_props(), resolved.chars);
  });
}

// The ranges' paragraph or character style links broken, in a copy of the
// document.
CommandResult apply_style_break_link(Engine& engine, const std::vector<engine::TextRange>& ranges,
                                     std::string_view kind) {
  auto found = engine::get_active_document_slot(engine);
  if (!found) return fail(found.error());
  TextEdit edit(**found);
  // Holding the shared pointer keeps the style table alive and unchanged while the stories of the
  // copy are edited.
  const std::shared_ptr<const doc::Styles> styles = edit.document.styles.ptr();
  for (const engine::TextRange& range : ranges) {
    doc::Story* text = range_text_mut(edit.document, range);
    if (!text) continue;
    if (kind == "paragraph") {
      break_para_style_link_in_range(*text, range.start, range.end, *styles);
      continue;
    }
    // Any kind other than "paragraph" lands here. The range is cut at paragraph ends because each
    // paragraph may resolve to a different base.
    for_each_paragraph_piece(*text, range.start, range.end, [&](std::size_t i, std::size_t from, std::size_t to) {
      if (i >= text->paras.size()) return;
      const doc::CharProps base = doc::resolve_paragraph_attrs(*styles, text->paras[i]).chars;
      break_char_style_link_in_range(*text, from, to, *styles, base);
    });
  }
  edit.commit(engine);
  return json::Value(nullptr);
}

}  // namespace

CommandResult cmd_style_break_link(Engine& engine, const engine::DeclaredView& params) {
  const std::string kind(engine::text_member(params, "kind").value_or("paragraph"));
  return apply_style_break_link(engine, engine::collect_selected_text_ranges(engine), kind);
}

}  // namespace qw::commands
