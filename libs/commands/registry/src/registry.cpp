#include "qw/commands/registry.hpp"

#include "qw/commands/datamerge/data_merge_commands.hpp"
#include "qw/commands/document/index_commands.hpp"
#include "qw/commands/document/inspect_commands.hpp"
#include "qw/commands/edit/edit.hpp"
#include "qw/commands/file/file_commands.hpp"
#include "qw/commands/file/file_helpers.hpp"
#include "qw/commands/file/idml_commands.hpp"
#include "qw/commands/file/library_commands.hpp"
#include "qw/commands/file/place_graphics.hpp"
#include "qw/commands/file/snippets.hpp"
#include "qw/commands/layout/article_commands.hpp"
#include "qw/commands/layout/hyperlink_commands.hpp"
#include "qw/commands/layout/layout_commands.hpp"
#include "qw/commands/layout/transition_commands.hpp"
#include "qw/commands/layout/xml_commands.hpp"
#include "qw/commands/longdoc/book_commands.hpp"
#include "qw/commands/longdoc/link_commands.hpp"
#include "qw/commands/longdoc/place_text.hpp"
#include "qw/commands/longdoc/toc_commands.hpp"
#include "qw/commands/object/button_commands.hpp"
#include "qw/commands/object/flex_commands.hpp"
#include "qw/commands/object/math_commands.hpp"
#include "qw/commands/object/object_commands.hpp"
#include "qw/commands/object/path_commands.hpp"
#include "qw/commands/object/special_commands.hpp"
#include "qw/commands/object/state_commands.hpp"
#include "qw/commands/output/export_commands.hpp"
#include "qw/commands/output/media_commands.hpp"
#include "qw/commands/output/package_commands.hpp"
#include "qw/commands/output/preflight.hpp"
#include "qw/commands/output/print_commands.hpp"
#include "qw/commands/style/style_commands.hpp"
#include "qw/commands/table/table_commands.hpp"
#include "qw/commands/text/text_commands.hpp"
#include "qw/commands/textservices/change_commands.hpp"
#include "qw/commands/textservices/condition_commands.hpp"
#include "qw/commands/textservices/find_commands.hpp"
#include "qw/commands/textservices/note_commands.hpp"
#include "qw/commands/textservices/object_find_commands.hpp"
#include "qw/commands/textservices/spelling_commands.hpp"
#include "qw/commands/textservices/thread_commands.hpp"
#include "qw/commands/textservices/variable_commands.hpp"
#include "qw/commands/textservices/xref_commands.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/recovery.hpp"

namespace qw::commands {
namespace {

// A book chapter through the PDF export: its "Document Fonts" stay
// registered until its PDF is made. Each chapter composes in a cache of its
// own, as its fonts are its own.
Result<std::vector<std::uint8_t>, std::string> export_chapter_pdf(doc::Document& chapter, std::string_view chapter_path) {
  const DocumentFontsLoad fonts = load_document_fonts(chapter, chapter_path);
  const compose::CompositionCacheRef cache = compose::make_composition_cache();
  return export_pdf_bytes(chapter, *cache);
}

engine::CommandResult cmd_book_export_pdf(engine::Engine& engine, const engine::DeclaredView& params) {
  return run_book_export_pdf(engine, params, export_chapter_pdf);
}

engine::CommandResult cmd_file_place(engine::Engine& engine, const engine::DeclaredView& params) {
  return run_file_place(engine, params, autoflow_story);
}

// "file.place" whose placed text can run on over new pages.
std::vector<engine::CommandDescriptor> place_group() { return {file_place_row(cmd_file_place)}; }

// The book rows with the book PDF, which needs the PDF export.
std::vector<engine::CommandDescriptor> book_group() {
  std::vector<engine::CommandDescriptor> rows = book_commands();
  rows.push_back(book_export_pdf_row(cmd_book_export_pdf));
  return rows;
}

// The table's groups in order. A module's builder takes its place here once
// its handlers exist; groups without one are simply absent.
constexpr engine::GroupBuilder kGroups[] = {
    file_commands,                // file commands
    snippet_commands,             // file commands: snippets
    place_cursor_commands,        // file commands: the place cursor
    place_group,                  // file commands: placing files
    idml_exchange_commands,       // IDML exchange
    export_commands,              // export commands
    edit_commands,                // edit and selection
    endnote_commands,             // endnotes
    note_commands,                // editorial notes
    object_commands,              // frames, transforms, arranging and object attributes
    anchor_commands,              // path anchor points, joining, erasing and smoothing
    article_commands,             // articles
    paths_commands,               // compound paths, outlines, pathfinder and scissors
    flex_commands,                // flex layouts
    book_group,                   // books
    buttons_commands,             // buttons and form fields
    caption_commands,             // captions (then colour settings)
    color_settings_commands,      // colour settings
    change_commands,              // tracked changes
    condition_commands,           // conditional text
    library_commands,             // object libraries and the conveyor
    list_commands,                // numbered lists
    story_link_commands,          // story links
    math_commands,                // math expressions
    media_commands,               // media options (then PDF layers)
    pdf_layer_commands,           // layers of placed PDFs
    liquid_commands,              // liquid layout
    xml_commands,                 // XML structure
    stroke_style_commands,        // stroke styles (then scripts)
    engine::script_commands,      // stroke styles and scripts
    states_commands,              // object states
    transition_commands,          // page transitions
    type_path_commands,           // type on a path
    qr_code_commands,             // QR codes
    select_commands,              // selection walks and shape conversion
    package_commands,             // package and print: packaging a document
    link_copy_commands,           // package and print: copying linked files
    package_print_commands,       // package and print
    text_commands,                // text and type
    thread_commands,              // text threads
    style_commands,               // styles, swatches and colour
    table_commands,               // tables, cell and table styles
    layout_commands,              // page, spread and layer commands
    parent_override_commands,     // parent overrides (then blend space and preferences)
    engine::preference_commands,  // parent overrides, blend space and preferences
    inspect_commands,             // document inspection, document list, history and tools
    object_find_commands,         // find/change: objects
    find_change_commands,         // find/change
    variable_commands,            // text variables
    toc_commands,                 // tables of contents
    footnote_commands,            // footnotes
    xref_commands,                // cross-references and text anchors
    index_commands,               // index
    anchored_commands,            // anchored objects
    guide_commands,               // guides
    links_commands,               // links: list, relink, update, embed, go to
    font_commands,                // fonts
    spelling_commands,            // spelling and hyphenation
    data_merge_commands,          // data merge
    hyperlink_commands,           // hyperlinks and bookmarks
    preflight_commands,           // preflight
};

// The services the command modules lend the engine core.
engine::EngineHooks module_hooks() {
  engine::EngineHooks hooks;
  hooks.recovery_save_after_failure = [](engine::Engine& e, const std::string& folder) -> Status {
    auto saved = engine::save_crash_recovery(e, folder);
    if (!saved) return qw::error(saved.error().display());
    return {};
  };
  hooks.discard_recovery_copies = engine::discard_recovery_data;
  hooks.reconcile_merge_placeholders = reconcile_merge_placeholders;
  hooks.refresh_endnote_story = doc::refresh_endnote_story;
  hooks.smart_text_reflow = smart_text_reflow;
  hooks.refresh_flex_layouts = refresh_flex_layouts;
  hooks.refresh_live_captions = refresh_live_captions;
  hooks.place_graphic_file = place_graphic_file;
  return hooks;
}

}  // namespace

std::span<const engine::GroupBuilder> command_groups() { return kGroups; }

std::shared_ptr<const engine::EngineContext> process_engine_context() {
  static const std::shared_ptr<const engine::EngineContext> context = [] {
    auto c = std::make_shared<engine::EngineContext>();
    c->table = std::make_shared<const engine::CommandTable>(engine::build_command_table(command_groups()));
    c->hooks = module_hooks();
    return c;
  }();
  return context;
}

const engine::CommandTable& get_command_table() { return *process_engine_context()->table; }

engine::Engine make_engine() { return engine::create_engine(process_engine_context()); }

}  // namespace qw::commands
