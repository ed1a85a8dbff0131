/*
 * Turns arrays of short text entries into the tree of items, separators and submenus that make up
 * the menu bar. The entries of each menu stand in a constexpr array, and kMenuTable joins the
 * arrays to their titles. parse_menus sends each array through parse_menu_entries, which calls
 * itself for submenus and takes labels and shortcuts from the interface actions or from the
 * engine's command table. menus_for keeps the parsed result with the application state and parses
 * again when the engine context changes. The parsed tree can be listed as path and label pairs,
 * and the raw tables can be written out as JSON.
 */
#include "qw/desktop/actions/menu_model.hpp"

#include <array>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/shell/translate_variants.hpp"

namespace qw::desktop {

// The children are compared as vectors, so their number and order count: two submenus with the
// same label and the same items in another order are not equal.
bool MenuSubmenu::operator==(const MenuSubmenu& o) const { return label == o.label && children == o.children; }

namespace {

// The entries of the nine menus, as the menu bar shows them. The
// text.insert entries carry their character in the JSON text.
constexpr auto kFileMenu = std::to_array<MenuEntry>({
    "ui:app.newDocumentDialog",
    "ui:app.openDialog",
    "-",
    "cmd:file.close",
    "ui:app.save",
    "ui:app.saveDialog",
    "ui:app.saveCopyDialog",
    "cmd:file.revert",
    "-",
    "ui:app.placeDialog",
    "ui:app.placeWithOptions",
    "-",
    "ui:app.exportPdf",
    "ui:app.packageDialog",
    "ui:app.printBooklet",
    "ui:app.exportPng",
    "ui:app.exportIdml",
    "ui:app.exportEpub",
    "ui:app.exportFixedEpub",
    "ui:app.exportInteractivePdf",
    "ui:app.exportHtml",
    "ui:app.exportPptx",
    "ui:app.exportXml",
    "ui:app.exportText",
    ">Export",
    "cmd:snippet.export",
    "<",
    "-",
    "cmd:layout.documentSetup",
});

// An entry of three parts, id|label|JSON, lets one action stand in the menu several times. The
// Deutsch entry becomes an item with the id app.language, the label "Deutsch" and the params
// {"lang": "de"}. menu_entry_check_state looks up the keys "lang" and "preset" by name, so
// renaming one here without changing it there loses the check marks.
constexpr auto kEditMenu = std::to_array<MenuEntry>({
    "cmd:edit.undo",
    "cmd:edit.redo",
    "-",
    "cmd:edit.cut",
    "cmd:edit.copy",
    "cmd:edit.paste",
    "cmd:edit.pasteWithoutFormatting",
    "cmd:edit.pasteInto",
    "cmd:edit.pasteInPlace",
    "cmd:edit.clear",
    "-",
    "cmd:edit.duplicate",
    "ui:app.placeAndLink",
    "cmd:edit.stepAndRepeat",
    "-",
    "cmd:edit.selectAll",
    "cmd:edit.deselectAll",
    "-",
    "ui:app.findChange",
    "cmd:find.next",
    "ui:app.storyEditor",
    "-",
    ">Spelling",
    "cmd:spelling.check",
    "ui:edit.dynamicSpelling",
    "cmd:spelling.addWord",
    "ui:app.userDictionary",
    "<",
    ">Transparency Blend Space",
    "cmd:edit.transparencyBlendSpace|Document RGB|{\"space\": \"rgb\"}",
    "cmd:edit.transparencyBlendSpace|Document CMYK|{\"space\": \"cmyk\"}",
    "<",
    "ui:app.colorSettings",
    ">Interface Language",
    "ui:app.language|English|{\"lang\": \"\"}",
    "ui:app.language|Deutsch|{\"lang\": \"de\"}",
    "ui:app.language|Français|{\"lang\": \"fr\"}",
    "ui:app.language|Español|{\"lang\": \"es\"}",
    "ui:app.language|日本語|{\"lang\": \"ja\"}",
    "ui:app.language|简体中文|{\"lang\": \"zh\"}",
    "ui:app.language|العربية|{\"lang\": \"ar\"}",
    "ui:app.language|Português (Brasil)|{\"lang\": \"pt-br\"}",
    "ui:app.language|Italiano|{\"lang\": \"it\"}",
    "ui:app.language|Українська|{\"lang\": \"uk\"}",
    "ui:app.language|ქართული|{\"lang\": \"ka\"}",
    "<",
    ">Transparency Flattener Presets",
    "ui:app.flattener|None (keep transparency)|{\"preset\": \"\"}",
    "ui:app.flattener|High Resolution|{\"preset\": \"high\"}",
    "ui:app.flattener|Medium Resolution|{\"preset\": \"medium\"}",
    "ui:app.flattener|Low Resolution|{\"preset\": \"low\"}",
    "<",
    "-",
    "ui:app.palette",
    "ui:app.keyboardShortcuts",
    "ui:app.menus",
    "ui:app.preferences",
});

// Entries with an id alone take their label and shortcut from the action or command of that id
// when the menus are parsed. The "-" before layout.pages.applyParent lies between ">Pages" and its
// "<", so it divides the submenu and not the menu itself.
constexpr auto kRodoveMenu = std::to_array<MenuEntry>({
    ">Pages",
    "cmd:layout.pages.insert",
    "cmd:layout.pages.move",
    "ui:app.duplicateSpread",
    "ui:app.deletePage",
    "-",
    "cmd:layout.pages.applyParent",
    "cmd:layout.parents.new",
    "<",
    "cmd:layout.marginsAndColumns",
    "cmd:layout.createGuides",
    "cmd:layout.createAlternate",
    "-",
    "ui:view.goToPage",
    "-",
    "cmd:layout.section",
    "cmd:toc.generate",
    "cmd:toc.update",
    ">Index",
    "cmd:index.addReference",
    "cmd:index.generate",
    "cmd:index.update",
    "<",
});

constexpr auto kTypeMenu = std::to_array<MenuEntry>({
    ">Size",
    "cmd:type.char|6 pt|{\"attrs\": {\"size\": 6}}",
    "cmd:type.char|7 pt|{\"attrs\": {\"size\": 7}}",
    "cmd:type.char|8 pt|{\"attrs\": {\"size\": 8}}",
    "cmd:type.char|9 pt|{\"attrs\": {\"size\": 9}}",
    "cmd:type.char|10 pt|{\"attrs\": {\"size\": 10}}",
    "cmd:type.char|11 pt|{\"attrs\": {\"size\": 11}}",
    "cmd:type.char|12 pt|{\"attrs\": {\"size\": 12}}",
    "cmd:type.char|14 pt|{\"attrs\": {\"size\": 14}}",
    "cmd:type.char|18 pt|{\"attrs\": {\"size\": 18}}",
    "cmd:type.char|24 pt|{\"attrs\": {\"size\": 24}}",
    "cmd:type.char|30 pt|{\"attrs\": {\"size\": 30}}",
    "cmd:type.char|36 pt|{\"attrs\": {\"size\": 36}}",
    "cmd:type.char|48 pt|{\"attrs\": {\"size\": 48}}",
    "cmd:type.char|60 pt|{\"attrs\": {\"size\": 60}}",
    "cmd:type.char|72 pt|{\"attrs\": {\"size\": 72}}",
    "<",
    "-",
    "ui:app.characterPanel",
    "ui:app.paragraphPanel",
    "ui:app.glyphsPanel",
    "-",
    "ui:app.characterStylesPanel",
    "ui:app.paragraphStylesPanel",
    "-",
    "cmd:type.createOutlines",
    "ui:app.findFontDialog",
    ">Change Case",
    "cmd:type.changeCase|UPPERCASE|{\"case\": \"upper\"}",
    "cmd:type.changeCase|lowercase|{\"case\": \"lower\"}",
    "cmd:type.changeCase|Title Case|{\"case\": \"title\"}",
    "cmd:type.changeCase|Sentence case|{\"case\": \"sentence\"}",
    "<",
    "-",
    ">Type on a Path",
    "cmd:type.pathOptions",
    "cmd:type.pathOptions|Delete Type from Path|{\"delete\": true}",
    "<",
    "-",
    ">Notes",
    "cmd:note.new",
    "ui:window.panel|Notes|{\"panel\": \"notes\"}",
    "<",
    ">Track Changes",
    "cmd:changes.track",
    "cmd:changes.acceptAll",
    "cmd:changes.rejectAll",
    "<",
    "-",
    "cmd:footnote.insert",
    "ui:app.footnoteOptionsDialog",
    "cmd:endnote.insert",
    "cmd:footnote.goToReference",
    "-",
    ">Hyperlinks & Cross-References",
    "cmd:hyperlink.create",
    "cmd:anchor.create",
    "-",
    "ui:app.insertXrefDialog",
    "cmd:xref.defineFormat",
    "<",
    ">Text Variables",
    "cmd:variables.define",
    "cmd:variables.insert",
    "<",
    "-",
    ">Bulleted & Numbered Lists",
    "cmd:list.define",
    "<",
    "-",
    ">Insert Special Character",
    ">Symbols",
    "cmd:text.insert|Bullet Character|{\"text\": \"•\", \"raw\": true}",
    "cmd:text.insert|Copyright Symbol|{\"text\": \"©\", \"raw\": true}",
    "cmd:text.insert|Ellipsis|{\"text\": \"…\", \"raw\": true}",
    "cmd:text.insert|Paragraph Symbol|{\"text\": \"¶\", \"raw\": true}",
    "cmd:text.insert|Registered Trademark Symbol|{\"text\": \"®\", \"raw\": true}",
    "cmd:text.insert|Section Symbol|{\"text\": \"§\", \"raw\": true}",
    "cmd:text.insert|Trademark Symbol|{\"text\": \"™\", \"raw\": true}",
    "<",
    ">Markers",
    "ui:app.insertCurrentPageNumber",
    "cmd:text.insert|Next Page Number|{\"text\": \"\uE007\", \"raw\": true}",
    "cmd:text.insert|Previous Page Number|{\"text\": \"\uE008\", \"raw\": true}",
    "cmd:text.insert|Section Marker|{\"text\": \"\uE001\", \"raw\": true}",
    "<",
    ">Hyphens and Dashes",
    "cmd:text.insert|Em Dash|{\"text\": \"—\", \"raw\": true}",
    "cmd:text.insert|En Dash|{\"text\": \"–\", \"raw\": true}",
    "cmd:text.insert|Discretionary Hyphen|{\"text\": \"\u00AD\", \"raw\": true}",
    "cmd:text.insert|Nonbreaking Hyphen|{\"text\": \"\u2011\", \"raw\": true}",
    "<",
    ">Quotation Marks",
    "cmd:text.insert|Double Left Quotation Marks|{\"text\": \"“\", \"raw\": true}",
    "cmd:text.insert|Double Right Quotation Marks|{\"text\": \"”\", \"raw\": true}",
    "cmd:text.insert|Single Left Quotation Mark|{\"text\": \"‘\", \"raw\": true}",
    "cmd:text.insert|Single Right Quotation Mark|{\"text\": \"’\", \"raw\": true}",
    "cmd:text.insert|Straight Double Quotation Marks|{\"text\": \"\\\"\", \"raw\": true}",
    "cmd:text.insert|Straight Single Quotation Mark (Apostrophe)|{\"text\": \"'\", \"raw\": true}",
    "<",
    ">Other",
    "cmd:text.insert|Tab|{\"text\": \"\\t\", \"raw\": true}",
    "cmd:text.insert|Right Indent Tab|{\"text\": \"\uE006\", \"raw\": true}",
    "cmd:text.insert|Indent to Here|{\"text\": \"\uE005\", \"raw\": true}",
    "<",
    "<",
    ">Insert White Space",
    "cmd:text.insert|Em Space|{\"text\": \"\u2003\", \"raw\": true}",
    "cmd:text.insert|En Space|{\"text\": \"\u2002\", \"raw\": true}",
    "cmd:text.insert|Nonbreaking Space|{\"text\": \"\u00A0\", \"raw\": true}",
    "cmd:text.insert|Hair Space|{\"text\": \"\u200A\", \"raw\": true}",
    "cmd:text.insert|Sixth Space|{\"text\": \"\u2006\", \"raw\": true}",
    "cmd:text.insert|Thin Space|{\"text\": \"\u2009\", \"raw\": true}",
    "cmd:text.insert|Quarter Space|{\"text\": \"\u2005\", \"raw\": true}",
    "cmd:text.insert|Third Space|{\"text\": \"\u2004\", \"raw\": true}",
    "cmd:text.insert|Punctuation Space|{\"text\": \"\u2008\", \"raw\": true}",
    "cmd:text.insert|Figure Space|{\"text\": \"\u2007\", \"raw\": true}",
    "cmd:text.insert|Flush Space|{\"text\": \"\u2001\", \"raw\": true}",
    "<",
    ">Insert Break Character",
    "cmd:text.insert|Column Break|{\"text\": \"\uE002\", \"raw\": true}",
    "cmd:text.insert|Frame Break|{\"text\": \"\uE003\", \"raw\": true}",
    "cmd:text.insert|Page Break|{\"text\": \"\uE004\", \"raw\": true}",
    "cmd:text.insert|Odd Page Break|{\"text\": \"\uE011\", \"raw\": true}",
    "cmd:text.insert|Even Page Break|{\"text\": \"\uE012\", \"raw\": true}",
    "cmd:text.insert|Paragraph Return|{\"text\": \"\\n\", \"raw\": true}",
    "cmd:text.insert|Forced Line Break|{\"text\": \"\u2028\", \"raw\": true}",
    "<",
    "cmd:type.fillWithPlaceholder",
    "-",
    "ui:view.hiddenCharacters",
    "-",
    "cmd:math.insert",
    ">Story Direction",
    "cmd:type.storyDirection|Horizontal|{\"vertical\": false}",
    "cmd:type.storyDirection|Vertical|{\"vertical\": true}",
    "<",
    "cmd:type.tateChuYoko",
    "ui:app.rubyDialog",
    "cmd:type.kenten",
    "cmd:type.warichu",
});

// Entries that share an id differ by their params alone: transform.again stands here once bare and
// three times with "individually", "sequence" or both. The bare one shows the registered label,
// the others show their own. The fit. entries are enabled by the check of the object.fit command,
// not by their own ids.
constexpr auto kObjectMenu = std::to_array<MenuEntry>({
    ">Transform",
    "cmd:transform.move",
    "cmd:transform.scale",
    "cmd:transform.rotate",
    "cmd:transform.shear",
    "-",
    "cmd:transform.flip",
    "-",
    "cmd:transform.clear",
    "<",
    ">Transform Again",
    "cmd:transform.again",
    "cmd:transform.again|Transform Again Individually|{\"individually\": true}",
    "cmd:transform.again|Transform Sequence Again|{\"sequence\": true}",
    "cmd:transform.again|Transform Sequence Again Individually|{\"sequence\": true, \"individually\": true}",
    "<",
    ">Flex Rodove",
    "cmd:flex.add",
    "cmd:flex.convert",
    "cmd:flex.remove",
    "-",
    "ui:window.panel|Show Flex Controls|{\"panel\": \"flexLayout\"}",
    "<",
    ">Paths",
    "cmd:object.makeCompoundPath",
    "cmd:object.releaseCompoundPath",
    "-",
    "cmd:path.reverse",
    "<",
    ">Pathfinder",
    "cmd:object.pathfinder|Add|{\"op\": \"add\"}",
    "cmd:object.pathfinder|Subtract|{\"op\": \"subtract\"}",
    "cmd:object.pathfinder|Intersect|{\"op\": \"intersect\"}",
    "cmd:object.pathfinder|Exclude Overlap|{\"op\": \"exclude\"}",
    "cmd:object.pathfinder|Minus Back|{\"op\": \"minusBack\"}",
    "<",
    ">Arrange",
    "cmd:object.bringToFront",
    "cmd:object.bringForward",
    "cmd:object.sendBackward",
    "cmd:object.sendToBack",
    "<",
    "-",
    "cmd:object.group",
    "cmd:object.ungroup",
    "cmd:object.lock",
    "cmd:object.unlockAll",
    "cmd:object.hide",
    "cmd:object.showAll",
    "-",
    "cmd:object.textFrameOptions",
    "ui:app.layerOptions",
    "cmd:object.exportOptions",
    "cmd:object.primaryTextFrame",
    "cmd:object.cornerOptions",
    "-",
    ">Effects",
    "cmd:object.dropShadow",
    "cmd:object.innerShadow",
    "cmd:object.outerGlow",
    "cmd:object.innerGlow",
    "cmd:object.bevel",
    "cmd:object.satin",
    "cmd:object.feather",
    "cmd:object.directionalFeather",
    "<",
    ">Select",
    "cmd:select.firstAbove",
    "cmd:select.nextAbove",
    "cmd:select.nextBelow",
    "cmd:select.lastBelow",
    "-",
    "cmd:select.container",
    "cmd:select.content",
    "-",
    "cmd:select.previousInGroup",
    "cmd:select.nextInGroup",
    "<",
    ">Convert Shape",
    "cmd:object.convertShape|Rectangle|{\"to\": \"rectangle\"}",
    "cmd:object.convertShape|Rounded Rectangle|{\"to\": \"roundedRectangle\"}",
    "cmd:object.convertShape|Beveled Rectangle|{\"to\": \"beveledRectangle\"}",
    "cmd:object.convertShape|Inverse Rounded Rectangle|{\"to\": \"inverseRoundedRectangle\"}",
    "cmd:object.convertShape|Ellipse|{\"to\": \"ellipse\"}",
    "cmd:object.convertShape|Triangle|{\"to\": \"triangle\"}",
    "cmd:object.convertShape|Polygon|{\"to\": \"polygon\"}",
    "cmd:object.convertShape|Line|{\"to\": \"line\"}",
    "cmd:object.convertShape|Orthogonal Line|{\"to\": \"orthogonalLine\"}",
    "-",
    "cmd:object.convertShape|Open Path|{\"to\": \"openPath\"}",
    "cmd:object.convertShape|Closed Path|{\"to\": \"closedPath\"}",
    "<",
    "ui:app.qrCode",
    ">Clipping Path",
    "cmd:object.clippingPath|Alpha Channel|{\"type\": \"alpha\"}",
    "cmd:object.clippingPath|Detect Edges|{\"type\": \"edges\"}",
    "<",
    ">Captions",
    "cmd:object.caption",
    "cmd:object.caption|Generate Live Caption|{\"live\": true}",
    "<",
    ">Anchored Object",
    "cmd:anchored.options",
    "cmd:anchored.release",
    "<",
    ">Fitting",
    "ui:fit.fillFrameProportionally",
    "ui:fit.contentProportionally",
    "ui:fit.frameToContent",
    "ui:fit.contentToFrame",
    "ui:fit.centerContent",
    "-",
    "ui:app.fittingOptions",
    "<",
    ">Content",
    "cmd:object.content|Graphic|{\"type\":\"graphic\"}",
    "cmd:object.content|Text|{\"type\":\"text\"}",
    "cmd:object.content|Unassigned|{\"type\":\"unassigned\"}",
    "<",
});

// Submenu labels need to be unique only within their menu. "Select" is also a submenu of Object,
// but list_menu_items puts the menu title in front, which gives "Table/Select" and
// "Object/Select".
constexpr auto kTableMenu = std::to_array<MenuEntry>({
    "ui:app.insertTableDialog",
    "cmd:table.convertFromText",
    "cmd:table.convertToText",
    "-",
    ">Insert",
    "cmd:table.insertRowAbove",
    "cmd:table.insertRowBelow",
    "cmd:table.insertColumnLeft",
    "cmd:table.insertColumnRight",
    "<",
    ">Delete",
    "cmd:table.deleteRow",
    "cmd:table.deleteColumn",
    "cmd:table.delete",
    "<",
    ">Select",
    "cmd:table.selectRow",
    "cmd:table.selectColumn",
    "cmd:table.selectTable",
    "<",
    "-",
    "cmd:table.merge",
    "cmd:table.unmerge",
    ">Convert Cell Type",
    "ui:app.graphicCell|Convert Cell to Graphic Cell…",
    "cmd:table.textCell",
    "<",
    "cmd:table.splitHorizontally",
    "cmd:table.splitVertically",
    "cmd:table.distributeColumns",
    "cmd:table.distributeRows",
    "-",
    "ui:app.tablePanel",
});

// The params decide which entries can show a check mark. For view.proofSetup,
// menu_entry_check_state looks for "target" first and then for the presence of "simulatePaper".
// For view.rotateSpread only the entry with angle 0 gets a state, and the view.separations entries
// have no case there and stay plain.
constexpr auto kViewMenu = std::to_array<MenuEntry>({
    "ui:view.overprintPreview",
    ">Proof Setup",
    "ui:view.proofSetup|Working CMYK|{\"target\": \"workingCmyk\"}",
    "ui:view.proofSetup|Internet Standard RGB (sRGB)|{\"target\": \"srgb\"}",
    "ui:view.proofSetup|Legacy Macintosh RGB|{\"target\": \"legacyMacRgb\"}",
    "ui:view.proofSetup|Monitor RGB|{\"target\": \"monitorRgb\"}",
    "ui:view.proofSetup|Color Blindness – Protanopia|{\"target\": \"protanopia\"}",
    "ui:view.proofSetup|Color Blindness – Deuteranopia|{\"target\": \"deuteranopia\"}",
    "-",
    "ui:view.proofSetup|Simulate Paper Color|{\"simulatePaper\": \"toggle\"}",
    "<",
    "ui:view.proofColors",
    ">Separations Preview",
    "ui:view.separations|Off|{\"plate\": null, \"inkLimit\": null}",
    "ui:view.separations|Cyan|{\"plate\": \"cyan\"}",
    "ui:view.separations|Magenta|{\"plate\": \"magenta\"}",
    "ui:view.separations|Yellow|{\"plate\": \"yellow\"}",
    "ui:view.separations|Black|{\"plate\": \"black\"}",
    "ui:view.separations|Ink Limit 300%|{\"inkLimit\": 300}",
    "<",
    "ui:view.flattenerPreview",
    "-",
    "ui:view.zoomIn",
    "ui:view.zoomOut",
    "ui:view.fitPage",
    "ui:view.fitSelection",
    "ui:view.fitSpread",
    "ui:view.actualSize",
    "ui:view.entirePasteboard",
    "-",
    ">Rotate Spread",
    "ui:view.rotateSpread|90° CW|{\"angle\": 90}",
    "ui:view.rotateSpread|90° CCW|{\"angle\": -90}",
    "ui:view.rotateSpread|180°|{\"angle\": 180}",
    "ui:view.rotateSpread|Clear Rotation|{\"angle\": 0}",
    "<",
    "-",
    ">Screen Mode",
    "ui:view.screenMode|Normal|{\"mode\": \"normal\"}",
    "ui:view.screenMode|Preview|{\"mode\": \"preview\"}",
    "ui:view.screenMode|Bleed|{\"mode\": \"bleed\"}",
    "ui:view.screenMode|Slug|{\"mode\": \"slug\"}",
    "ui:view.screenMode|Presentation|{\"mode\": \"presentation\"}",
    "<",
    ">Display Performance",
    "ui:view.fastDisplay",
    "ui:view.typicalDisplay",
    "ui:view.highQualityDisplay",
    "<",
    "-",
    "ui:view.rulers",
    "-",
    ">Extras",
    "ui:view.frameEdges",
    "ui:view.textThreads",
    "<",
    ">Grids & Guides",
    "ui:view.guides",
    "ui:view.snapToGuides",
    "ui:view.snapToDocumentGrid",
    "ui:view.smartGuides",
    "ui:view.baselineGrid",
    "-",
    "ui:app.deleteAllGuides",
    "<",
    "-",
    ">Structure",
    "ui:view.taggedFrames",
    "ui:view.tagMarkers",
    "<",
});

// The bare entries window.workspace and window.brightness are replaced by whole submenus in
// parse_menu_entries, which compares the full text of the entry. The window.panel entries here
// carry a label and params, so they don't match the bare form and each stays a single item.
constexpr auto kWindowMenu = std::to_array<MenuEntry>({
    ">Arrange",
    "ui:window.newWindow",
    "ui:window.split",
    "-",
    "ui:window.nextDocument",
    "ui:window.previousDocument",
    "<",
    "ui:window.workspace",
    "-",
    "ui:window.panel|Articles|{\"panel\": \"articles\"}",
    ">Color",
    "ui:window.panel|Color|{\"panel\": \"color\"}",
    "ui:window.panel|Gradient|{\"panel\": \"gradient\"}",
    "ui:window.panel|Swatches|{\"panel\": \"swatches\"}",
    "<",
    "ui:window.taskBar",
    "ui:window.controlBar",
    ">Editorial",
    "ui:window.panel|Notes|{\"panel\": \"notes\"}",
    "ui:window.panel|Track Changes|{\"panel\": \"trackChanges\"}",
    "<",
    "ui:window.panel|Effects|{\"panel\": \"effects\"}",
    "ui:window.panel|Info|{\"panel\": \"info\"}",
    ">Interactive",
    "ui:window.panel|Bookmarks|{\"panel\": \"bookmarks\"}",
    "ui:window.panel|Buttons and Forms|{\"panel\": \"buttons\"}",
    "ui:window.panel|Hyperlinks|{\"panel\": \"hyperlinks\"}",
    "ui:window.panel|Liquid Rodove|{\"panel\": \"liquid\"}",
    "ui:window.panel|Media|{\"panel\": \"media\"}",
    "ui:window.panel|Object States|{\"panel\": \"states\"}",
    "ui:window.panel|Page Transitions|{\"panel\": \"transitions\"}",
    "<",
    "ui:window.panel|Layers|{\"panel\": \"layers\"}",
    "ui:window.panel|Links|{\"panel\": \"links\"}",
    ">Object & Rodove",
    "ui:window.panel|Align|{\"panel\": \"align\"}",
    "ui:window.panel|Flex Rodove|{\"panel\": \"flexLayout\"}",
    "ui:window.panel|Pathfinder|{\"panel\": \"pathfinder\"}",
    "<",
    ">Output",
    "ui:window.panel|Attributes|{\"panel\": \"attributes\"}",
    "ui:window.panel|Preflight|{\"panel\": \"preflight\"}",
    "<",
    "ui:window.panel|Pages|{\"panel\": \"pages\"}",
    "ui:window.panel|Properties|{\"panel\": \"properties\"}",
    "ui:window.panel|Stroke|{\"panel\": \"stroke\"}",
    ">Styles",
    "ui:window.panel|Character Styles|{\"panel\": \"characterStyles\"}",
    "ui:window.panel|Paragraph Styles|{\"panel\": \"paragraphStyles\"}",
    "<",
    "ui:window.panel|Text Wrap|{\"panel\": \"textWrap\"}",
    ">Type & Tables",
    "ui:window.panel|Character|{\"panel\": \"character\"}",
    "ui:window.panel|Conditional Text|{\"panel\": \"conditions\"}",
    "ui:window.panel|Glyphs|{\"panel\": \"glyphs\"}",
    "ui:window.panel|Paragraph|{\"panel\": \"paragraph\"}",
    "ui:window.panel|Table|{\"panel\": \"table\"}",
    "ui:window.panel|Typography|{\"panel\": \"typography\"}",
    "<",
    ">Utilities",
    "ui:window.panel|Book|{\"panel\": \"book\"}",
    "ui:window.panel|Data Merge|{\"panel\": \"dataMerge\"}",
    "ui:window.panel|Library|{\"panel\": \"library\"}",
    "ui:window.panel|Scripts|{\"panel\": \"scripts\"}",
    "ui:window.panel|Tags|{\"panel\": \"tags\"}",
    "<",
    "-",
    "ui:window.hidePanels",
    "ui:window.hidePanelsExceptTools",
    "ui:window.toolsDoubleColumn",
    "-",
    "ui:window.brightness",
});

// The part before the colon plays no role in the lookup, so a "cmd:" entry can stand among "ui:"
// ones. Items whose interface action id starts with "help." can be chosen without an open
// document, while file.newSample goes by its command's own check if it is not an interface action.
constexpr auto kHelpMenu = std::to_array<MenuEntry>({
    "ui:help.discord",
    "-",
    "ui:help.appPage",
    "ui:help.github",
    "ui:help.issues",
    "ui:help.website",
    "-",
    "cmd:file.newSample",
    "-",
    "ui:help.about",
});

// The order of the rows is the order of the menus in parse_menus and menu_table_json. An entry
// array has no effect until it has a row here, and the title also becomes the first part of the
// paths from list_menu_items.
constexpr auto kMenuTable = std::to_array<MenuTableEntry>({
    {"File", kFileMenu},     {"Edit", kEditMenu},     {"Rodove", kRodoveMenu},
    {"Type", kTypeMenu},     {"Object", kObjectMenu}, {"Table", kTableMenu},
    {"View", kViewMenu},     {"Window", kWindowMenu}, {"Help", kHelpMenu},
});

// One choice of the interface brightness: the text shown and the value sent with the action.
struct Brightness {
  // Shown in the menu, after translation by menu_item_text.
  std::string_view label;
  // Goes into the params untranslated, so that it can be compared with the current setting in any
  // language.
  std::string_view name;
};
// Each name has to match what brightness_name in menu_state.cpp returns for the same setting. With
// "mediumDark" on both sides the entry is checked while that brightness is in use; if the
// spellings differed, the entry would work as a choice but never show its mark.
constexpr auto kBrightness = std::to_array<Brightness>({{"Dark", "dark"},
                                                         {"Medium Dark", "mediumDark"},
                                                         {"Medium Light", "mediumLight"},
                                                         {"Light", "light"},
                                                         {"High Contrast", "highContrast"}});

// Takes the item by value and moves it on, so a temporary item reaches the node without a copy of
// its strings and params.
MenuNode item_node(MenuItem item) { return MenuNode{std::move(item)}; }

// Builds an item without asking the registries, for generated entries whose label comes from a
// list of names. It therefore has no shortcut, even if the action of that id has one.
MenuItem plain_item(std::string_view id, std::string label, json::Value params) {
  return MenuItem{std::move(label), std::string(id), std::move(params), std::nullopt};
}

// Makes one item for each row of the panel list, in its order. The items have the same form as the
// written entries of the Window menu, the id window.panel with {"panel": id}, so both lead to the
// same action.
MenuSubmenu panels_submenu() {
  MenuSubmenu menu{"Panels", {}};
  for (const PanelRow& p : panel_list())
    menu.children.push_back(
        item_node(plain_item("window.panel", std::string(p.title), json::Value::object({{"panel", std::string(p.id)}}))));
  return menu;
}

// An entry for each workspace name, choosing it by name.
void workspace_menu_entries(std::span<const std::string_view> names, std::vector<MenuNode>& entries) {
  // The name serves as label and as param. menu_item_text translates the label only, and the param
  // stays as it is, because menu_entry_check_state compares it with the name held in the settings.
  for (std::string_view name : names)
    entries.push_back(item_node(
        plain_item("window.workspace", std::string(name), json::Value::object({{"name", std::string(name)}}))));
}

// An entry for each interface brightness, by its label.
void brightness_menu_entries(std::span<const Brightness> values, std::vector<MenuNode>& entries) {
  // Unlike the workspaces, label and value differ here: "Medium Dark" is shown and "mediumDark" is
  // sent.
  for (const Brightness& b : values)
    entries.push_back(item_node(plain_item("window.brightness", std::string(b.label),
                                           json::Value::object({{"brightness", std::string(b.name)}}))));
}

// Puts the built-in workspaces first, then a separator and the two actions on workspaces. It needs
// the command table only for those two, whose labels and shortcuts come from make_menu_item.
MenuSubmenu workspace_submenu(const engine::CommandTable& table) {
  MenuSubmenu menu{"Workspace", {}};
  // Appends to the children, so this call has to come before the separator and the actions for the
  // names to stand on top.
  workspace_menu_entries(builtin_workspace_names(), menu.children);
  menu.children.push_back(MenuNode{MenuSeparator{}});
  // The label set here is not the one shown: menu_item_text replaces it for this id with "Reset"
  // and the name of the current workspace.
  menu.children.push_back(item_node(make_menu_item(table, "window.resetWorkspace", json::Value())));
  menu.children.push_back(item_node(make_menu_item(table, "window.newWorkspace", json::Value())));
  return menu;
}

// Needs no command table, since the labels and values all come from kBrightness.
MenuSubmenu brightness_submenu() {
  MenuSubmenu menu{"Interface Color Theme", {}};
  brightness_menu_entries(kBrightness, menu.children);
  return menu;
}

// Splits an entry of the form prefix:id|label|JSON. From "cmd:type.char|6 pt|{"attrs": {"size":
// 6}}" it drops "cmd:", takes "type.char" as the id, "6 pt" as the label and the rest as the
// params. The label and the params count only together: unless there is a second bar with valid
// JSON after it, the item gets the registered label and null params.
MenuItem parse_item(const engine::CommandTable& table, std::string_view entry) {
  // The first colon is taken wherever it stands. An entry with JSON therefore needs its prefix:
  // without "ui:", the entry app.language|Deutsch|{"lang": "de"} would be cut after "lang" and
  // lose its id. An entry with no colon at all is kept whole.
  if (std::size_t colon = entry.find(':'); colon != std::string_view::npos) entry.remove_prefix(colon + 1);
  std::size_t bar = entry.find('|');
  // Without a bar, bar is npos and substr returns the whole entry, so an id alone needs no case of
  // its own.
  std::string_view id = entry.substr(0, bar);
  if (bar != std::string_view::npos) {
    std::string_view rest = entry.substr(bar + 1);
    // Finds the first bar after the label, so a label can't contain "|", while the JSON after it
    // may.
    if (std::size_t second = rest.find('|'); second != std::string_view::npos) {
      // JSON that doesn't parse raises no error here. Control falls out of the nested blocks to
      // the last return, and the entry still gives an item, with the registered label and without
      // params.
      if (auto params = json::parse(rest.substr(second + 1))) {
        MenuItem item = make_menu_item(table, id, std::move(*params));
        // Only the label is replaced. The shortcut found by make_menu_item stays, so several
        // entries with one id, such as the sizes of type.char, each carry the shortcut of that
        // action if it has one.
        item.label = std::string(rest.substr(0, second));
        return item;
      }
    }
  }
  return make_menu_item(table, id, json::Value());
}

}  // namespace

// Gives the raw entries, before any parsing, so no command table is needed.
MenuTable menu_table() { return kMenuTable; }
// The panels come from the docking registry, so a panel added there shows up in the generated
// Panels submenu with no change to this code.
PanelList panel_list() { return docking::panel_registry(); }

// Looks for the id among the interface actions first and in the command table second, so an
// interface action wins if both know the id. is_menu_entry_enabled asks in the same order, apart
// from the fit. ids, and the two should stay in step, or an item could show the label of one and
// be enabled by the rules of the other. The params are moved in just one of the three returns.
MenuItem make_menu_item(const engine::CommandTable& table, std::string_view id, json::Value params) {
  if (const InterfaceAction* action = find_interface_action(id))
    return MenuItem{std::string(action->label), std::string(id), std::move(params), action->shortcut};
  if (const engine::CommandDescriptor* command = table.find(id))
    return MenuItem{std::string(command->label), std::string(id), std::move(params), command->shortcut};
  // An id that neither side knows still gives an item, with the id itself as its label. A misspelt
  // entry is thus visible in the menu instead of vanishing.
  return MenuItem{std::string(id), std::string(id), std::move(params), std::nullopt};
}

// Walks the entries once and adds one node for each separator, submenu or item. A submenu's
// entries are cut out as a span and parsed by the same function, so submenus can nest to any
// depth. The result keeps the order of the entries, and an empty span gives an empty list.
std::vector<MenuNode> parse_menu_entries(const engine::CommandTable& table, std::span<const MenuEntry> entries) {
  std::vector<MenuNode> nodes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::string_view entry = entries[i];
    // Separators are compared as whole entries, so an id or label that merely contains "-" is not
    // affected.
    if (entry == "-") {
      nodes.push_back(MenuNode{MenuSeparator{}});
    } else if (!entry.empty() && entry.front() == '>') {
      // The children run to the matching "<", or to the end without one.
      std::size_t end = i + 1;
      // Finds the closing "<" by counting depth. For the entries >A, x, >B, y, <, <, z with i at
      // 0, depth goes to 2 at index 2, to 1 at index 4 and to 0 at index 5, where the loop stops
      // with end at 5. Stopping at the first "<" instead would end A inside B.
      for (int depth = 1; end < entries.size(); ++end) {
        // An opener is known by its first character, as its label follows, while a closer must be
        // exactly "<". The decrement runs only when the entry is a closer, because && evaluates
        // its right side last.
        if (!entries[end].empty() && entries[end].front() == '>') ++depth;
        else if (entries[end] == "<" && --depth == 0) break;
      }
      // The span leaves out both the opener at i and the closer at end. In the example above it
      // starts at 1 and has 5 - 0 - 1 = 4 entries: x, >B, y and <. If there was no closer, end is
      // the size and the span takes all that is left.
      MenuSubmenu sub{std::string(entry.substr(1)), parse_menu_entries(table, entries.subspan(i + 1, end - i - 1))};
      nodes.push_back(MenuNode{std::move(sub)});
      // Skips the entries that the recursive call has taken; without this they would appear a
      // second time beside the submenu. The loop's ++i then steps over the closer, so the example
      // goes on with z at index 6. With no closer the loop ends.
      i = end;
    } else if (entry == "ui:window.panel") {
      // Reached only by the bare entry. One with a label and params, such as the Layers entry of
      // the Window menu, goes on to parse_item.
      nodes.push_back(MenuNode{panels_submenu()});
    } else if (entry == "ui:window.workspace") {
      // The table is passed on because this submenu also holds two actions that are looked up by
      // id.
      nodes.push_back(MenuNode{workspace_submenu(table)});
    } else if (entry == "ui:window.brightness") {
      nodes.push_back(MenuNode{brightness_submenu()});
    } else {
      // Whatever matched none of the forms above is read as an item. This includes a "<" with no
      // open submenu, which would show up in the menu, so openers and closers must balance.
      nodes.push_back(item_node(parse_item(table, entry)));
    }
  }
  // Nodes own their strings, so the result doesn't depend on the entries span after the return.
  return nodes;
}

// Parses all menus in table order. The labels stay untranslated, since menu_item_text translates
// them when the text is built; a change of language therefore needs no new parse.
std::vector<Menu> parse_menus(const engine::CommandTable& table) {
  std::vector<Menu> menus;
  for (const MenuTableEntry& m : kMenuTable) menus.push_back(Menu{m.title, parse_menu_entries(table, m.entries)});
  return menus;
}

namespace {

// The menus parsed for the state's engine, with the context whose table
// they were parsed from (held, so that the table stays that one).
struct ParsedMenus {
  // Compared by pointer to tell whether the menus still fit the engine. Holding a share also keeps
  // the old context alive, so a new one can't turn up at the same address and be taken for it.
  std::shared_ptr<const engine::EngineContext> context;
  // Null until the first parse, which is how menus_for knows that there is nothing to reuse yet.
  std::shared_ptr<const std::vector<Menu>> menus;
};

}  // namespace

// Returns the parsed menus for the current engine context and parses only when there are none or
// the context is another one. The result is shared and const: a caller may keep it while a later
// call replaces the stored menus, and its copy of the pointer keeps the old ones alive.
std::shared_ptr<const std::vector<Menu>> menus_for(AppState& state) {
  ParsedMenus& parsed = state.layer_services.get<ParsedMenus>();
  // Both tests are needed. A null context in the state would equal the null context of a fresh
  // entry, and without the first test the function would then return null menus.
  if (!parsed.menus || parsed.context != state.engine.context) {
    // Stores a new vector instead of changing the old one, which other holders may still be
    // reading. The context is set only afterwards, so if parsing throws, the old pair stays as it
    // was and the next call tries again.
    parsed.menus = std::make_shared<const std::vector<Menu>>(parse_menus(state.engine.table()));
    parsed.context = state.engine.context;
  }
  return parsed.menus;
}

namespace {

// Goes through the tree in depth and lengthens the path with "/" and the label at each submenu. A
// submenu adds no row of its own, so an empty one leaves no trace, and separators match neither
// branch and are skipped.
void collect_items(const std::vector<MenuNode>& nodes, const std::string& path,
                   std::vector<std::pair<std::string, std::string>>& out) {
  for (const MenuNode& n : nodes) {
    if (const auto* sub = std::get_if<MenuSubmenu>(&n.node))
      collect_items(sub->children, path + "/" + sub->label, out);
    else if (const auto* item = std::get_if<MenuItem>(&n.node))
      out.emplace_back(path, item->label);
  }
}

}  // namespace

// Gives one pair of path and label for each item, in menu order. The first size in the Type menu
// gives "Type/Size" and "6 pt"; an item that stands directly in a menu has the title alone as its
// path. Labels are the untranslated ones.
std::vector<std::pair<std::string, std::string>> list_menu_items(const std::vector<Menu>& menus) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Menu& m : menus) collect_items(m.nodes, std::string(m.title), out);
  return out;
}

// Writes the tables as an array of [title, [entries]] pairs, with each entry as its raw text. The
// markers ">", "<" and "-" are kept, and the bare entries that parse_menu_entries would expand
// stay as they are, so the output doesn't depend on the engine or its commands.
json::Value menu_table_json() {
  json::Array out;
  for (const MenuTableEntry& m : kMenuTable) {
    json::Array entries;
    for (std::string_view e : m.entries) entries.push_back(json::Value(std::string(e)));
    out.push_back(json::Value(json::Array{json::Value(std::string(m.title)), json::Value(std::move(entries))}));
  }
  return json::Value(std::move(out));
}

}  // namespace qw::desktop
