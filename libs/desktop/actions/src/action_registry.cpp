/*
 * Keeps the fixed list of interface actions that searches read: for each an id, an English label,
 * a default shortcut if it has one, and a short text on its parameters. Nothing here runs an
 * action. The handlers compare the same id strings themselves, as run_file_action does with
 * "app.save", so an id renamed in one place alone parts the row from the code that answers it. The
 * table is a compile-time constant, so the span, pointers and references handed out stay valid
 * until the program ends, and callers can keep them without copying.
 */
#include "qw/desktop/actions/action_registry.hpp"

#include <array>

#include "qw/base/web_links.hpp"

namespace qw::desktop {

namespace {

// The address is a macro and not a constant because the compiler joins neighbouring string
// literals into one before the view is made; a named string constant could not stand between them.
// The macro must therefore expand to a plain literal. The joined text has static storage, so the
// view in the "help.discord" row never dangles. The "{}" at the start is shown as it stands and
// means that the action takes no parameters; it is not a format placeholder.
constexpr std::string_view kDiscordDoc = "{} — opens " QW_LINK_DESKTOP_SITE " in the browser";
// Two rows share this text, "help.appPage" and "help.github", so a change of wording or address
// here shows for both. An action that needs a text of its own should get its own constant or an
// inline literal in its row, as "help.issues" has.
constexpr std::string_view kAppPageDoc = "{} — opens " QW_LINK_PRODUCT_PAGE;
// This is built on the same address macro as the text below it, so the two follow a change of that
// address together. Only the row of "help.website" uses it.
constexpr std::string_view kWebsiteDoc = "{} — opens " QW_LINK_MAKER_SITE;
// The path follows the macro with nothing between them, so the address has to end in a slash for
// the joined text to read as a path. Nothing fills in "{app}" here: the reader sees the braces,
// first as the name of the parameter and then as the place in the path where its value goes. With
// app "tintwright" the path after the address is "apps/tintwright".
constexpr std::string_view kAppDoc = "{app} — opens " QW_LINK_MAKER_SITE "apps/{app} (e.g. tintwright)";

// std::to_array counts the rows itself, so a row can be added or removed with no size to keep in
// step. Each row gives id, label, default shortcut and parameter text in that order. Ids must
// differ, since the lookup below stops at the first match, but labels need not: "Float Panel" and
// "Dock Panel" each stand under two ids. An action without a default shortcut has std::nullopt,
// which the search passes on as no shortcut. In the parameter texts a "?" after a name marks a
// parameter that may be left out. Row order matters, because the command search reports its
// matches in this order.
constexpr auto kActions = std::to_array<InterfaceAction>({
    {"app.newDocumentDialog", "New Document…", "Cmd+N", "{}"},
    {"app.openDialog", "Open…", "Cmd+O", "{}"},
    {"app.placeDialog", "Place…", "Cmd+D", "{}"},
    {"app.saveDialog", "Save As…", "Cmd+Shift+S", "{}"},
    {"app.save", "Save", "Cmd+S", "{}"},
    {"app.quit", "Quit Omvex Rodove", "Cmd+Q", "{} — close the window; each document with unsaved changes asks first"},
    {"app.saveCopyDialog", "Save a Copy…", "Cmd+Alt+S", "{} — choose where to write a copy (the document stays as it is)"},
    {"app.loadSwatches", "Load Swatches…", std::nullopt, "{} — pick a swatch exchange (.ase) file"},
    {"app.packageDialog", "Package…", "Cmd+Alt+Shift+P", "{} — choose the package folder to create (file.package)"},
    {"app.saveSwatches", "Save Swatches for Exchange…", std::nullopt, "{path?} — write the colour swatches as .ase"},
    {"app.exportPng", "Export Page as PNG…", "Cmd+E", "{}"},
    {"app.exportIdml", "Export IDML…", std::nullopt, "{path?} — IDML package (IDML) package"},
    {"app.exportEpub", "Export EPUB…", std::nullopt, "{path?} — reflowable EPUB 3 (with the first page as its cover)"},
    {"app.exportInteractivePdf", "Export PDF (Interactive)…", std::nullopt, "{path?, fullScreen?, advanceSeconds?} — single pages fitted, bookmarks panel open, buttons, forms, transitions"},
    {"app.exportFixedEpub", "Export EPUB (Fixed Rodove)…", std::nullopt, "{path?} — pre-paginated EPUB 3"},
    {"app.exportHtml", "Export HTML…", std::nullopt, "{path?} — one self-contained web page"},
    {"app.exportPptx", "Export PowerPoint…", std::nullopt, "{path?} — every page as a slide of editable shapes, pictures and text"},
    {"app.exportXml", "Export XML…", std::nullopt, "{path?} — the tagged content"},
    {"app.printBooklet", "Print Booklet…", std::nullopt, "{path?} — saddle-stitched printer spreads as PDF"},
    {"app.qrCode", "Generate QR Code…", std::nullopt, "{} — the QR Code dialog (object.qrCode does the work)"},
    {"app.userDictionary", "User Dictionary…", std::nullopt, "{} — hyphenation exceptions (hyphenation.* commands)"},
    {"app.fittingOptions", "Frame Fitting Options…", std::nullopt, "{} — the dialog for object.fittingOptions"},
    {"app.menus", "Menus…", std::nullopt, "{} — show or hide menu items"},
    {"window.hideMenuItem", "Hide Menu Item", std::nullopt, "{item: \"Menu/Label\", hidden?: bool}"},
    {"edit.dynamicSpelling", "Dynamic Spelling", std::nullopt, "{on?: bool} — underline misspelled words on the canvas"},
    {"app.language", "Interface Language", std::nullopt, "{lang: \"\"|de|fr|es|ja|zh|ar|pt-br|it|uk|ka} — menus and panel names (the macOS menu bar follows on the next launch)"},
    {"app.flattener", "Transparency Flattener Presets", std::nullopt, "{preset: \"\"|high|medium|low} — PDF export rasterises spreads with transparency at 300 / 150 / 72 ppi"},
    {"app.graphicCell", "Convert Cell to Graphic Cell…", std::nullopt, "{} — pick an image for the target table cell"},
    {"app.placeAndLink", "Place and Link", std::nullopt, "{} — a linked copy of the selected frame's story, beside it"},
    {"app.placeWithOptions", "Place with Import Options…", "Cmd+Shift+D", "{} — Word/RTF style mapping before placing"},
    {"app.exportText", "Export Text…", std::nullopt, "{path?} — the story being edited, as Text Only (.txt) or Rich Text Format (.rtf)"},
    {"app.exportPdf", "Export PDF…", std::nullopt, "{path?, …file.exportPdf options} — asks for a path when none is given"},
    {"app.palette", "Quick Apply…", "Cmd+Return", "{} — search styles and commands"},
    {"app.preferences", "Preferences…", "Cmd+K", "{}"},
    {"window.uiScale", "UI Scaling", std::nullopt, "{scale: 0.5–3 (1 = 100%)} — the size of the whole interface"},
    {"app.keyboardShortcuts", "Keyboard Shortcuts…", std::nullopt, "{} — view and change the shortcut of any command"},
    {"window.richBlack", "Appearance of Black", std::nullopt, "{on: bool} — show 100% black as rich black on screen (off: accurately)"},
    {"window.setShortcut", "Set Shortcut", std::nullopt, "{id, shortcut: \"Cmd+Alt+J\" | \"\" (none) | null (default)} → {shortcut, conflicts: [ids]}"},
    {"window.resetShortcuts", "Reset Shortcuts", std::nullopt, "{} — every command back to its default shortcut"},
    {"app.findChange", "Find/Change…", "Cmd+F", "{}"},
    {"app.insertTableDialog", "Create Table…", std::nullopt, "{} — Insert Table dialog (body/header/footer rows, columns)"},
    {"app.footnoteOptionsDialog", "Document Footnote Options…", std::nullopt, "{} — numbering, formatting and layout of footnotes"},
    {"app.rubyDialog", "Ruby…", std::nullopt, "{} — the reading set over the selected text"},
    {"app.paragraphRulesDialog", "Paragraph Rules…", std::nullopt, "{rule?: ruleAbove|ruleBelow} — Rule Above / Rule Below of the selected paragraphs (type.para)"},
    {"app.findFontDialog", "Find/Replace Font…", std::nullopt, "{} — fonts used (missing ones flagged) and replacing them"},
    {"app.insertXrefDialog", "Insert Cross-Reference…", std::nullopt, "{} — New Cross-Reference dialog (paragraph or text anchor, format)"},
    {"app.deleteAllGuides", "Delete All Guides on Spread", std::nullopt, "{} — the spread in view"},
    {"app.deletePage", "Delete Page", std::nullopt, "{} — deletes the page in view"},
    {"app.duplicateSpread", "Duplicate Spread", std::nullopt, "{} — duplicates the spread in view (pages and items)"},
    {"app.tablePanel", "Table Panel", "Shift+F9", "{}"},
    {"app.characterPanel", "Character", "Cmd+T", "{} — the Character panel"},
    {"app.paragraphPanel", "Paragraph", "Cmd+Alt+T", "{} — the Paragraph panel"},
    {"app.glyphsPanel", "Glyphs", "Alt+Shift+F11", "{} — the Glyphs panel"},
    {"app.characterStylesPanel", "Character Styles", "Cmd+Shift+F11", "{} — the Character Styles panel"},
    {"app.paragraphStylesPanel", "Paragraph Styles", "Cmd+F11", "{} — the Paragraph Styles panel"},
    {"app.insertCurrentPageNumber", "Current Page Number", "Cmd+Alt+Shift+N", "{} — the Current Page Number marker at the insertion point"},
    {"app.storyEditor", "Edit in Story Editor", "Cmd+Y", "{story?}"},
    {"view.zoomIn", "Zoom In", "Cmd+=", "{}"},
    {"view.zoomOut", "Zoom Out", "Cmd+-", "{}"},
    {"view.fitPage", "Fit Page in Window", "Cmd+0", "{}"},
    {"view.fitSelection", "Fit Selection in Window", "Cmd+Alt+=", "{}"},
    {"view.fitSpread", "Fit Spread in Window", "Cmd+Alt+0", "{}"},
    {"view.actualSize", "Actual Size", "Cmd+1", "{}"},
    {"view.entirePasteboard", "Entire Pasteboard", "Cmd+Alt+Shift+0", "{}"},
    {"view.zoom", "Zoom To", std::nullopt, "{zoom: 1.0 = 100%}"},
    {"view.screenMode", "Screen Mode", std::nullopt, "{mode: normal|preview|bleed|slug|presentation}"},
    {"view.togglePreview", "Toggle Normal/Preview", "W", "{}"},
    {"app.formattingAffectsText", "Formatting Affects Text", "J", "{on?: bool} — with text frames selected, colours go to their text (on) or the frames (off); toggles without `on`"},
    {"color.defaultFillStroke", "Default Fill and Stroke", "D", "{} — the selection gets no fill and a black stroke (object.defaultFillStroke)"},
    {"color.swapFillStroke", "Swap Fill and Stroke", "Shift+X", "{} — each selected object's fill and stroke colours (and tints) trade places (object.swapFillStroke)"},
    {"color.toggleFillStroke", "Toggle Fill and Stroke", "X", "{} → {strokeFront} — which of fill and stroke the proxy has in front"},
    {"color.applyNone", "Apply None", "/", "{} — [None] for the fill or stroke in front of the proxy"},
    {"color.applyColor", "Apply Color", ",", "{} — the colour applied last ([Black] at first) to the fill or stroke in front of the proxy"},
    {"color.applyGradient", "Apply Gradient", ".", "{} — the gradient applied last (else the document's first, else white to black) to the fill or stroke in front of the proxy"},
    {"view.frameEdges", "Show/Hide Frame Edges", "Cmd+H", "{}"},
    {"view.rulers", "Show/Hide Rulers", "Cmd+R", "{}"},
    {"view.guides", "Show/Hide Guides", "Cmd+;", "{}"},
    {"view.snapToGuides", "Snap to Guides", "Cmd+Shift+;", "{}"},
    {"view.snapToDocumentGrid", "Snap to Document Grid", std::nullopt, "{}"},
    {"view.smartGuides", "Smart Guides", std::nullopt, "{}"},
    {"view.snapPreferences", "Smart Guide Options", std::nullopt, "{alignEdges?, alignCenters?, smartDimensions?, smartSpacing?: bool, zone?: px} — what smart guides snap to and how close; returns the current values"},
    {"view.baselineGrid", "Show/Hide Baseline Grid", "Cmd+Alt+'", "{}"},
    {"view.textThreads", "Show/Hide Text Threads", "Cmd+Alt+Y", "{}"},
    {"view.hiddenCharacters", "Show Hidden Characters", "Cmd+Alt+I", "{}"},
    {"view.taggedFrames", "Show/Hide Tagged Frames", std::nullopt, "{} — XML-tagged frames outlined in their tag colour"},
    {"window.hidePanels", "Show/Hide Panels", "Tab", "{} — every panel, the Tools panel included"},
    {"window.hidePanelsExceptTools", "Show/Hide Panels Except Tools", "Shift+Tab", "{}"},
    {"window.nextDocument", "Next Document", "Cmd+F6", "{}"},
    {"window.previousDocument", "Previous Document", "Cmd+Shift+F6", "{}"},
    {"app.layerOptions", "Object Layer Options…", std::nullopt, "{} — show or hide the layers of the selected placed PDF"},
    {"view.tagMarkers", "Show Tag Markers", std::nullopt, "{on?: bool} — brackets around inline-tagged text"},
    {"view.flattenerPreview", "Flattener Preview", std::nullopt, "{on?: bool} — highlight objects that involve transparency"},
    {"view.rotateSpread", "Rotate Spread", std::nullopt, "{angle: 90 (clockwise) | -90 | 180 | 0 (clear)} — turn the view in quarter turns"},
    {"view.proofColors", "Proof Colors", std::nullopt, "{on?: bool} — simulate the proof target on screen"},
    {"view.proofSetup", "Proof Setup", std::nullopt, "{target?: workingCmyk|srgb|legacyMacRgb|monitorRgb|protanopia|deuteranopia|cmyk:<profile>, intent?, simulatePaper?: bool|\"toggle\"}"},
    {"app.colorSettings", "Color Settings…", std::nullopt, "{} — the working spaces, intent and black-point compensation"},
    {"view.separations", "Separations Preview", std::nullopt, "{plate?: cyan|magenta|yellow|black|null, inkLimit?: percent|null}"},
    {"view.overprintPreview", "Overprint Preview", "Cmd+Alt+Shift+Y", "{} — show how overprinting inks mix"},
    {"view.fastDisplay", "Fast Display", "Cmd+Alt+Shift+Z", "{} — placed graphics as grey boxes, no effects"},
    {"view.typicalDisplay", "Typical Display", "Cmd+Alt+Z", "{} — low-resolution image proxies"},
    {"view.highQualityDisplay", "High Quality Display", "Cmd+Alt+H", "{} — full-resolution images"},
    {"view.goToPage", "Go to Page…", "Cmd+J", "{page: number (position) | \"name\" (section page name, or \"+n\" for a position)}"},
    {"window.panel", "Show Panel", std::nullopt, "{panel: properties|pages|layers|swatches|paragraphStyles|characterStyles|stroke|character|paragraph|textWrap|links|table}"},
    {"window.floatPanel", "Float Panel", std::nullopt, "{panel, x?, y?} — the panel in its own movable window"},
    {"window.panel.layout", "Change Panel Rodove", std::nullopt, "{action} — serialized docking action, including floating geometry, divider sizes and accordion state"},
    {"window.panel.move", "Move Panel", std::nullopt, "{panel, anchor, zone?: tab|center|left|right|top|bottom, before?: panel} — group, split or reorder a panel"},
    {"window.panel.float", "Float Panel", std::nullopt, "{panel, x?, y?, width?, height?} — detach a panel inside the application window"},
    {"window.panel.dock", "Dock Panel", std::nullopt, "{panel, anchor?, zone?, before?} — return a floating panel to a dock group"},
    {"window.panel.activate", "Activate Panel", std::nullopt, "{panel} — show and select a panel in its current group"},
    {"window.panel.close", "Close Panel", std::nullopt, "{panel} — hide a panel"},
    {"window.dockPanel", "Dock Panel", std::nullopt, "{panel} — back into the dock's icon column"},
    {"window.controlBar", "Control", "Cmd+Alt+6", "{}"},
    {"fit.fillFrameProportionally", "Fill Frame Proportionally", "Cmd+Alt+Shift+C", "{} — object.fit {mode: fillProportionally}"},
    {"fit.contentProportionally", "Fit Content Proportionally", "Cmd+Alt+Shift+E", "{} — object.fit {mode: fitProportionally}"},
    {"fit.frameToContent", "Fit Frame to Content", "Cmd+Alt+C", "{} — object.fit {mode: fitFrameToContent}"},
    {"fit.contentToFrame", "Fit Content to Frame", "Cmd+Alt+E", "{} — object.fit {mode: fitContentToFrame}"},
    {"fit.centerContent", "Center Content", "Cmd+Shift+E", "{} — object.fit {mode: centerContent}"},
    {"window.split", "Split Window", std::nullopt, "{on?: bool} — two views of the document side by side, each with its own zoom and scroll"},
    {"window.newWindow", "New Window", std::nullopt, "{on?: bool} — another view of the active document in its own window"},
    {"window.taskBar", "Contextual Task Bar", std::nullopt, "{}"},
    {"window.taskBarPin", "Pin Bar Position", std::nullopt, "{on?: bool, at?: [x, y] (points from the canvas's top-left)} — the Contextual Task Bar stays where it is (or at `at`) instead of following the selection; with neither, toggles"},
    {"window.taskBarReset", "Reset Bar Position", std::nullopt, "{} — the Contextual Task Bar follows the selection again, under it"},
    {"help.discord", "Omvex Community…", std::nullopt, kDiscordDoc},
    {"help.appPage", "Omvex Rodove Website…", std::nullopt, kAppPageDoc},
    {"help.github", "Updates through Omvex Launcher…", std::nullopt, kAppPageDoc},
    {"help.issues", "Report an Issue…", std::nullopt, "{} — opens Omvex support"},
    {"help.website", "Omvex Website…", std::nullopt, kWebsiteDoc},
    {"help.app", "Omvex App Page…", std::nullopt, kAppDoc},
    {"help.about", "About Omvex Rodove", std::nullopt, "{open?: true, tab?: \"about\"|\"contributors\"|\"models\"} — the About window: splash with community links, contributor and model credits (open: false closes it)"},
    {"window.toolsDoubleColumn", "Tools: Double Column", std::nullopt, "{}"},
    {"window.workspace", "Workspace", std::nullopt, "{name: Advanced|Book|Digital Publishing|Essentials|Essentials Classic|Interactive for PDF|Printing and Proofing|Typography or a saved workspace}"},
    {"window.newWorkspace", "New Workspace…", std::nullopt, "{name} — saves the current bars and panel arrangement"},
    {"window.deleteWorkspace", "Delete Workspace…", std::nullopt, "{name}"},
    {"window.resetWorkspace", "Reset Workspace", std::nullopt, "{} — back to the current workspace as saved (or its defaults)"},
    {"window.brightness", "Interface Color Theme", std::nullopt, "{brightness: dark|mediumDark|mediumLight|light|highContrast}"},
});

// The three addresses are matched to the members of HelpAddresses by position alone, so the order
// here has to follow the order in that type. If members of the same type were reordered there,
// this line would still compile and hand out the wrong address under a name. The parameter texts
// above need macros for joining literals; here whole values are wanted, so the named constants
// serve.
constexpr HelpAddresses kHelpAddresses{links::kMakerSite, links::kDesktopSite, links::kProductPage};

}  // namespace

// The array turns into a span over its own storage, so nothing is copied and the caller owns
// nothing. The elements are const: a shortcut changed by the user cannot be written back here, and
// what this gives is always the default. Callers that show a label have to translate it
// themselves, as command_matches does through shown_command_label, because the rows hold English
// only.
std::span<const InterfaceAction> interface_actions() { return kActions; }

// Walks the table from the top and compares whole ids, with case counting: "app.save" finds its
// row, "app.Save" finds none, and "window.panel" does not stop at "window.panel.move" or the other
// ids it begins. A linear walk is enough for a table of this size. The pointer leads into the
// static table, so the caller must not free it and may keep it, but has to test it for null first.
const InterfaceAction* find_interface_action(std::string_view id) {
  // The loop variable has to be a reference. The address returned is that of the row in the table;
  // with a copy it would be the address of a local that is gone once the function returns.
  for (const InterfaceAction& a : kActions)
    if (a.id == id) return &a;
  // Null is an ordinary answer and not an error. Engine commands such as "file.save" have ids of
  // the same form but no row here, so a caller holding an arbitrary id can use null to tell that
  // it is not an interface action.
  return nullptr;
}

// Gives a reference to the constant above, so that callers outside this file reach the addresses
// without naming the link constants themselves. It stays valid for the whole run, and a caller may
// bind to it or copy it as it likes.
const HelpAddresses& help_addresses() { return kHelpAddresses; }

}  // namespace qw::desktop
