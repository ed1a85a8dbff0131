#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "qw/base/json_codec.hpp"
#include "qw/desktop/shell/field_rule.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/untranslated_texts.hpp"
#include "translation_tables.hpp"

namespace qw::desktop {
namespace {

TEST(TranslateUiText, FollowsEachLanguagesLookupOrder) {
  struct Case {
    const char* language;
    const char* english;
    const char* shown;
  };
  const Case cases[] = {
      {"de", "File", "Datei"},
      {"de", "Save As…", "Speichern unter …"},
      // Only in the five-column table: its German cell.
      {"de", "Welcome", "Willkommen"},
      {"ja", "Open sample magazine", "サンプル雑誌を開く"},
      {"ja", "Paragraph Styles", "段落スタイル"},
      {"fr", "Paragraph Styles", "Styles de paragraphe"},
      {"fr", "Edit", "\u00c9dition"},
      {"es", "Save As…", "Guardar como…"},
      {"zh", "File", "文件"},
      {"pt-br", "Save As…", "Salvar como…"},
      {"it", "Paragraph Styles", "Stili di paragrafo"},
      {"ka", "File", "ფაილი"},
      {"uk", "Paragraph Styles", "Стилі абзаців"},
      {"ar", "File", "ملف"},
      // Arabic texts the pair table lacks come from the supplement.
      {"ar", "Welcome", "مرحبًا"},
      // Not languages: no lookup at all.
      {"", "File", "File"},
      {"DE", "File", "File"},
      {"pt-BR", "Save As…", "Save As…"},
      {"en", "File", "File"},
      {" de", "File", "File"},
      // Three full stops are not the ellipsis character.
      {"de", "Save As...", "Save As..."},
      {"de", "A text nobody translated", "A text nobody translated"},
      // Placeholders are part of the key; the caller fills them in later.
      {"de", "{count} characters don't fit", "{count} Zeichen passen nicht"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(translate_ui_text(c.language, c.english), c.shown) << c.language << " " << c.english;
}

TEST(TranslateUiText, AnUntranslatedTextIsTheCallersOwn) {
  const std::string english = "Nothing like this is in a table";
  EXPECT_EQ(translate_ui_text("de", english).data(), english.data());
  EXPECT_EQ(translate_ui_text("xx", english).data(), english.data());
  // A translation is static text that outlives the caller's key.
  std::string_view shown;
  {
    std::string key = "File";
    shown = translate_ui_text("ka", key);
  }
  EXPECT_EQ(shown, "ფაილი");
}

// A list translates its own built-in names only: any other name is the
// document's, shown as it was named, one that reads like another bracketed
// interface text included (a style named "[Preview]").
TEST(ShownName, TranslatesTheBuiltInNamesOfItsListOnly) {
  struct Case {
    NameList list;
    std::string_view name;
    bool built_in;
  };
  const Case cases[] = {
      {NameList::kStyles, "[Basic Paragraph]", true},   {NameList::kStyles, "[No Paragraph Style]", true},
      {NameList::kStyles, "[None]", true},              {NameList::kStyles, "[Preview]", false},
      {NameList::kStyles, "[Paper]", false},            {NameList::kStyles, "[Basic Table]", false},
      {NameList::kSwatches, "[None]", true},            {NameList::kSwatches, "[Registration]", true},
      {NameList::kSwatches, "[Paper]", true},           {NameList::kSwatches, "[Black]", true},
      {NameList::kSwatches, "[Basic Paragraph]", false}, {NameList::kSwatches, "[All Paragraphs]", false},
      {NameList::kSwatches, "[Basic Table]", false},
      {NameList::kTableStyles, "[Basic Table]", true},   {NameList::kTableStyles, "[None]", true},
      {NameList::kTableStyles, "[Basic Paragraph]", false}, {NameList::kObjectStyles, "[Basic Text Frame]", true},
      {NameList::kObjectStyles, "[Basic Graphics Frame]", true}, {NameList::kObjectStyles, "[Black]", false},
      {NameList::kParents, "[None]", true},              {NameList::kParents, "Parent", true},
      {NameList::kParents, "[Paper]", false},
  };
  for (const Case& c : cases) {
    const std::string_view german = translate_ui_text("de", c.name);
    ASSERT_NE(german, c.name) << c.name;  // each one is an interface text
    EXPECT_EQ(shown_name("de", c.name, c.list), c.built_in ? german : c.name) << c.name;
  }
  EXPECT_EQ(shown_name("de", "[None] 2", NameList::kStyles), "[None] 2");
  // A parent by its prefix and name; a new document's title by its number.
  EXPECT_EQ(shown_parent_name("de", "A", "Parent"), "A-Musterseite");
  EXPECT_EQ(shown_parent_name("de", "B", "Cover"), "B-Cover");
  EXPECT_EQ(shown_parent_name("", "A", "Parent"), "A-Parent");
  EXPECT_EQ(shown_document_title("de", "Untitled-12"), "Unbenannt-12");
  EXPECT_EQ(shown_document_title("ja", "Untitled-1"), "名称未設定-1");
  for (std::string_view kept : {"Untitled-", "Untitled-1a", "Untitled 1", "Quarterly", " merged"})
    EXPECT_EQ(shown_document_title("de", kept), kept);
  // A merged document's title, and a merge of a merge, in the words of the language.
  EXPECT_EQ(shown_document_title("es", "Untitled-1 merged"), "Sin título-1 combinado");
  EXPECT_EQ(shown_document_title("fr", "Catalogue merged merged"), "Catalogue fusionné fusionné");
  EXPECT_EQ(shown_document_title("", "Untitled-1 merged"), "Untitled-1 merged");
}

TEST(TranslateUiText, FirstUseFromSeveralThreadsBuildsOneMap) {
  std::vector<std::thread> threads;
  std::vector<const char*> seen(8);
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = translate_ui_text("uk", "File").data(); });
  for (auto& t : threads) t.join();
  for (const char* p : seen) EXPECT_EQ(p, seen.front());
}

// While recorded, the texts a language's tables lack are kept, each once;
// found texts, other languages and English are not; starting again forgets.
TEST(UntranslatedTexts, KeepsWhatTheLanguageLacksWhileRecorded) {
  record_untranslated_texts("ar", true);
  (void)translate_ui_text("ar", "File");
  (void)translate_ui_text("ar", "Nothing like this is in a table");
  (void)translate_ui_text("ar", "Nothing like this is in a table");
  (void)translate_ui_text("de", "Not in German either");
  (void)translate_ui_text("", "English is its own");
  EXPECT_EQ(untranslated_texts(), std::set<std::string>{"Nothing like this is in a table"});
  record_untranslated_texts("ar", false);
  (void)translate_ui_text("ar", "Asked after the record ended");
  EXPECT_EQ(untranslated_texts().size(), 1u);
  record_untranslated_texts("ar", true);
  EXPECT_TRUE(untranslated_texts().empty());
  record_untranslated_texts("ar", false);
}

// A text a language lists as reading the same is not one it lacks; a
// table's cell that only repeats the English is. Every text asked is kept
// apart, translated or not.
TEST(UntranslatedTexts, TellsATextThatReadsTheSameFromAMissedOne) {
  ASSERT_TRUE(reads_the_same("de", "-5"));
  EXPECT_FALSE(reads_the_same("ja", "No such text"));
  EXPECT_FALSE(reads_the_same("xx", "-5"));
  EXPECT_GT(same_word_count("de"), 10u);
  EXPECT_EQ(same_word_count("xx"), 0u);
  record_untranslated_texts("de", true);
  (void)translate_ui_text("de", "-5");
  (void)translate_ui_text("de", "File");
  (void)translate_ui_text("de", "Nothing like this is in a table");
  EXPECT_EQ(untranslated_texts(), std::set<std::string>{"Nothing like this is in a table"});
  EXPECT_EQ(looked_up_texts(), (std::set<std::string>{"-5", "File", "Nothing like this is in a table"}));
  record_untranslated_texts("de", false);
  for (const SameWordList& list : same_word_lists()) {
    EXPECT_FALSE(list.language.empty());
    EXPECT_EQ(list.language.find('.'), std::string_view::npos) << list.language;
  }
}

TEST(UntranslatedTexts, ACellThatRepeatsTheEnglishCountsAsMissing) {
  const TranslationMap fr = [] {
    TranslationMap m;
    for (const auto& [english, row] : build_multi_language_map(translation_texts().five_column))
      if (row[1] == english) m.emplace(english, row[1]);
    return m;
  }();
  if (fr.empty()) GTEST_SKIP() << "every French cell differs from its English";
  const std::string english(fr.begin()->first);
  record_untranslated_texts("fr", true);
  (void)translate_ui_text("fr", english);
  record_untranslated_texts("fr", false);
  EXPECT_EQ(untranslated_texts().contains(english), !reads_the_same("fr", english)) << english;
}

// The marked language wraps every text, templates included, each time in
// the same static text; not allowed, it is no language.
TEST(MarkedLanguage, WrapsEveryTextOnlyWhileAllowed) {
  EXPECT_EQ(translate_ui_text(kMarkedLanguage, "File"), "File");
  allow_marked_language(true);
  EXPECT_EQ(translate_ui_text(kMarkedLanguage, "File"), "\u27e6File\u27e7");
  EXPECT_EQ(translate_ui_text(kMarkedLanguage, "{count} pages"), "\u27e6{count} pages\u27e7");
  EXPECT_EQ(translate_ui_text(kMarkedLanguage, ""), "");
  std::string key = "Open\u2026";
  const std::string_view first = translate_ui_text(kMarkedLanguage, key);
  key = "changed";
  EXPECT_EQ(first, "\u27e6Open\u2026\u27e7");
  EXPECT_EQ(translate_ui_text(kMarkedLanguage, "Open\u2026").data(), first.data());
  record_untranslated_texts(kMarkedLanguage, true);
  (void)translate_ui_text(kMarkedLanguage, "Edit");
  record_untranslated_texts(kMarkedLanguage, false);
  EXPECT_TRUE(untranslated_texts().empty());
  EXPECT_EQ(looked_up_texts(), std::set<std::string>{"Edit"});
  allow_marked_language(false);
  EXPECT_EQ(translate_ui_text(kMarkedLanguage, "File"), "File");
}

TEST(TranslationTables, APairTableKeepsTheLastOfARepeatedText) {
  TranslationMap m = build_translation_map(
      "# a note\n"
      "Open\tÖffnen\r\n"
      "\n"
      "no tab here\n"
      "\tan empty English text\n"
      "Open\tAufmachen\n");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.at("Open"), "Aufmachen");
}

TEST(TranslationTables, TheSupplementOnlyFillsGaps) {
  TranslationMap m = build_translation_map("File\tملف\n");
  add_supplement(m,
                 "# first line: a note\n"
                 "\tFile\tالملف\n"          // already in the pairs: kept as it was
                 "\tNew\tجديد\r\n"          // the carriage return is dropped
                 "\tNew\tغير ذلك\n"        // the first of two wins
                 "Edit\tتحرير\n"            // no leading tab: skipped
                 "\tHalf a line\n"          // no second tab: skipped
                 "\n"
                 "\tWith\ttabs\tinside\n");  // the rest of the line after the second tab
  EXPECT_EQ(m.at("File"), "ملف");
  EXPECT_EQ(m.at("New"), "جديد");
  EXPECT_FALSE(m.contains("Edit"));
  EXPECT_FALSE(m.contains("Half a line"));
  EXPECT_EQ(m.at("With"), "tabs\tinside");
  EXPECT_EQ(m.size(), 3u);
}

TEST(TranslationTables, TheCompiledInArabicTextInBothPlacesKeepsThePairs) {
  // "File" is in the Arabic pairs and, differently, in the supplement.
  EXPECT_NE(translation_texts().arabic_supplement.find("\tFile\t"), std::string_view::npos);
  EXPECT_EQ(translate_ui_text("ar", "File"), "ملف");
}

// A dialog's primary label keeps the spaces that widen its button, in
// English and translated alike.
TEST(TranslationTables, PrimaryLabelsKeepTheirSpaces) {
  EXPECT_EQ(translate_ui_text("ar", "  OK  "), "  \u0645\u0648\u0627\u0641\u0642  ");
  EXPECT_EQ(translate_ui_text("ar", "OK"), "\u0645\u0648\u0627\u0641\u0642");
  EXPECT_EQ(translate_ui_text("", "  OK  "), "  OK  ");
}

// Every English text any table translates or any language lists as
// reading the same is one the interface shows: each language of the menu
// has its translation or lists it too, through the lookup the interface
// uses (a five-column cell that repeats the English is no translation).
TEST(TranslationTables, EveryLanguageHasEveryTextAnyLanguageHas) {
  const TranslationTexts& t = translation_texts();
  std::set<std::string> texts;
  for (std::string_view table : {t.german, t.japanese, t.portuguese_brazil, t.italian, t.georgian, t.ukrainian,
                                 t.arabic})
    for (const auto& [english, translated] : build_translation_map(table)) texts.emplace(english);
  TranslationMap supplement;
  add_supplement(supplement, t.arabic_supplement);
  for (const auto& [english, translated] : supplement) texts.emplace(english);
  for (const auto& [english, row] : build_multi_language_map(t.five_column)) texts.emplace(english);
  for (const SameWordList& list : same_word_lists())
    for (const auto& [english, why] : build_translation_map(list.text)) texts.emplace(english);
  ASSERT_GT(texts.size(), 1000u);

  for (const InterfaceLanguage& language : interface_languages()) {
    if (language.code.empty()) continue;
    record_untranslated_texts(language.code, true);
    for (const std::string& english : texts) (void)translate_ui_text(language.code, english);
    record_untranslated_texts(language.code, false);
    const std::set<std::string> missing = untranslated_texts();
    std::string listed;
    for (const std::string& text : missing) listed += "\n  \"" + text + "\"";
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << texts.size() << " texts shown in English in "
                                 << language.code << ":" << listed;
  }
}

// A message made of parts is translated where the tables hold a part: the
// whole line, a prefix before ": ", or the rest after one; a file's name
// and words the tables lack stay as they are.
TEST(TranslateMessage, TranslatesTheLinesAndPartsTheTablesHold) {
  const std::string empty_ar = "\u0627\u0644\u0645\u0644\u0641 \u0641\u0627\u0631\u063a (0 \u0628\u0627\u064a\u062a)";
  ASSERT_EQ(translate_ui_text("ar", "the file is empty (0 bytes)"), empty_ar);
  const std::string table_ar(translate_ui_text("ar", "Table: "));
  ASSERT_NE(table_ar, "Table: ");
  struct Case {
    const char* language;
    std::string message, shown;
  };
  const Case cases[] = {
      {"ar", "the file is empty (0 bytes)", empty_ar},
      {"ar", "empty.idml: the file is empty (0 bytes)", "empty.idml: " + empty_ar},
      {"ar", "Table: a reason nobody translated", table_ar + "a reason nobody translated"},
      {"ar", "Table: cell 3: the file is empty (0 bytes)", table_ar + "cell 3: " + empty_ar},
      {"ar", "the file is empty (0 bytes)\nfont `X` is missing", empty_ar + "\nfont `X` is missing"},
      {"ar", "a.idml: nothing known", "a.idml: nothing known"},
      {"ar", "ends with: ", "ends with: "},
      {"ar", "", ""},
      {"de", "Table: ", std::string(translate_ui_text("de", "Table: "))},
      {"", "empty.idml: the file is empty (0 bytes)", "empty.idml: the file is empty (0 bytes)"},
  };
  for (const Case& c : cases) EXPECT_EQ(translate_message(c.language, c.message), c.shown) << c.message;

  // A file action's name before its reason is a label the tables hold
  // without its colon, which each language writes its own way.
  const std::string no_dialogs = "this run has no file dialogs (QUIREWRIGHT_NO_FILE_CHOOSER=1), so no file was chosen";
  const Case labelled[] = {
      {"es", "Save As: " + no_dialogs,
       "Guardar como: esta ejecución no tiene diálogos de archivo (QUIREWRIGHT_NO_FILE_CHOOSER=1), así que no se eligió "
       "ningún archivo"},
      {"fr", "Save As: " + no_dialogs,
       "Enregistrer sous\u00a0: cette session n'a pas de boîtes de dialogue de fichiers (QUIREWRIGHT_NO_FILE_CHOOSER=1), "
       "aucun fichier n'a donc été choisi"},
      {"zh", "Save As: " + no_dialogs, "另存为： 本次运行没有文件对话框 (QUIREWRIGHT_NO_FILE_CHOOSER=1)，因此未选择文件"},
      {"de", "Place Graphic in Cell: a reason nobody translated", "Grafik in Zelle platzieren: a reason nobody translated"},
      {"de", "Nothing Known: " + no_dialogs,
       "Nothing Known: dieser Lauf hat keine Dateidialoge (QUIREWRIGHT_NO_FILE_CHOOSER=1), daher wurde keine Datei gewählt"},
  };
  for (const Case& c : labelled) EXPECT_EQ(translate_message(c.language, c.message), c.shown) << c.message;
  for (const InterfaceLanguage& language : interface_languages()) {
    if (language.code.empty()) continue;
    const std::string shown = translate_message(language.code, "Save As: " + no_dialogs);
    EXPECT_TRUE(!shown.starts_with("Save As") && shown.find("this run") == std::string::npos) << language.code << ": " << shown;
  }

  // A line with nothing translated is kept as missing whole, not part by part.
  record_untranslated_texts("ar", true);
  (void)translate_message("ar", "empty.idml: the file is empty (0 bytes)");
  (void)translate_message("ar", "a.idml: nothing known");
  record_untranslated_texts("ar", false);
  EXPECT_EQ(untranslated_texts(), std::set<std::string>{"a.idml: nothing known"});
}

// A message made from a template of the tables reads as the template's
// translation with the same values; the reason after a template that ends
// in ": " is translated in turn, the other values (a command, a count, a
// file's name) kept as they are. A value at an open end of a template is
// one word, so that a sentence is not read as a template's value.
TEST(TranslateMessage, TranslatesTheMessagesMadeFromTemplates) {
  struct Case {
    const char* language;
    const char* message;
    const char* shown;
  };
  const Case cases[] = {
      {"de", "command `edit.undo` is not available right now: nothing to undo",
       "Befehl `edit.undo` ist gerade nicht verfügbar: nichts zum Rückgängigmachen"},
      {"ja", "invalid parameters for `file.place`: /my files/a.png: No such file or directory",
       "`file.place` のパラメーターが無効です: /my files/a.png: そのようなファイルやフォルダーはありません"},
      // The Chinese colon is full width.
      {"zh", "command `edit.redo` is not available right now: nothing to redo",
       "命令 `edit.redo` 目前不可用： 没有可重做的操作"},
      {"fr", "not an IDML package: Not a zip archive", "pas un package IDML : pas une archive ZIP"},
      {"uk", "no object with id 42", "немає об'єкта з ідентифікатором 42"},
      // A reason the tables lack stays, its wrapper translated.
      {"de", "command `x.y` is not available right now: a reason nobody wrote down",
       "Befehl `x.y` ist gerade nicht verfügbar: a reason nobody wrote down"},
      // A file's name is not looked up, even where it is a word the tables hold.
      {"de", "Packaged 3 files into Notes", "3 Dateien verpackt in Notes"},
      // The document reader's details: a reason and where it stopped, the
      // field or type it names kept; a reason the tables lack stays as it
      // is, what is around it translated.
      {"de", "not a Quirewright document: missing field `spreads` at line 1 column 2",
       "kein Quirewright-Dokument: Feld `spreads` fehlt in Zeile 1, Spalte 2"},
      {"fr", "not a Quirewright document: invalid type: string \"a\", expected a sequence at line 4 column 9",
       "pas un document Quirewright : type non valide : string \"a\", attendu : a sequence à la ligne 4, colonne 9"},
      {"de", "not a Quirewright document: an odd thing at line 1 column 1",
       "kein Quirewright-Dokument: an odd thing in Zeile 1, Spalte 1"},
      // A text of more values than its size lets the reader hold (100,000
      // zeros), said in both of its parts.
      {"de",
       "not a Quirewright document: too many values for the size of the text: holding its lists and objects would "
       "take more than 16 bytes of memory for each byte of text (as a long list of one-digit numbers would) at line "
       "1 column 98305",
       "kein Quirewright-Dokument: zu viele Werte für die Größe des Textes: seine Listen und Objekte würden mehr als 16 "
       "Byte Speicher je Byte Text belegen (wie eine lange Liste einstelliger Zahlen) in Zeile 1, Spalte 98305"},
      {"fr",
       "too many values for the size of the text: holding its lists and objects would take more than 16 bytes of "
       "memory for each byte of text (as a long list of one-digit numbers would) at line 1 column 9",
       "trop de valeurs pour la taille du texte\u00a0: ses listes et objets occuperaient plus de 16 octets de mémoire par "
       "octet de texte (comme une longue liste de nombres à un chiffre) à la ligne 1, colonne 9"},
      // A field's range and what became of a number past it: two parts,
      // the range not read to the end of the line.
      {"ja", "The field takes 0 pt to 100 pt: -3 became 0 pt", "このフィールドには 0 pt～100 pt を入力できます: -3 は 0 pt になりました"},
      {"de", "Font Size takes 0.1 pt to 1296 pt: 2000 pt became 1296 pt",
       "Schriftgrad nimmt 0.1 pt bis 1296 pt: Aus 2000 pt wurde 1296 pt"},
      {"de", "The field takes a whole number of 1 or more: -3 became 1",
       "Das Feld nimmt eine ganze Zahl ab 1: Aus -3 wurde 1"},
      // A field's refusal around its range: the range is the refusal's
      // value, not a range whose last figure runs on in English.
      {"fr", "The field takes 0.1 pt to 1296 pt, not \u201c1,5\u201d",
       "Le champ accepte de 0.1 pt \u00e0 1296 pt, pas \u00ab 1,5 \u00bb"},
      {"de", "The field takes a whole number from 1 to 9999, not \u201c0,5\u201d",
       "Das Feld nimmt eine ganze Zahl von 1 bis 9999, nicht \u201e0,5\u201c"},
      // A refused choice's names kept, the words around them translated.
      {"uk", "unknown variant `x`, expected one of `none`, `bullets`, `numbers`",
       "невідомий варіант `x`, очікувалося: одне з `none`, `bullets`, `numbers`"},
      {"de", "unknown variant `x`, expected `none` or `bullets`", "unbekannte Variante `x`, erwartet: `none` oder `bullets`"},
      {"fr", "unknown field `x`, expected `a`", "champ inconnu `x`, attendu : `a`"},
      // A dialog's field by its name in the language, " value" and all.
      {"fr", "Enter a valid top bleed value, e.g. 12 or 12 mm.",
       "Entrez une valeur valide pour fond perdu en haut, par exemple 12 ou 12 mm."},
      {"fr", "Enter a valid gutter, e.g. 12 or 12 mm.", "Entrez une valeur valide pour goutti\u00e8re, par exemple 12 ou 12 mm."},
      {"uk", "Enter a valid top value, e.g. 12 or 12 mm.", "Введіть коректне значення для верх, напр. 12 або 12 mm."},
      {"de", "Enter a valid frobnication value, e.g. 12 or 12 mm.",
       "Geben Sie einen gültigen Wert für frobnication value ein, z. B. 12 oder 12 mm."},
      // A template with a named placeholder.
      {"ja", "Relinked 3", "3 件を再リンクしました"},
      {"de", "page 12", "Seite 12"},
      {"de", "page not found", "page not found"},
      {"de", "no object with id", "no object with id"},
      {"", "command `edit.undo` is not available right now: nothing to undo",
       "command `edit.undo` is not available right now: nothing to undo"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(translate_message(c.language, c.message), c.shown) << c.language << ": " << c.message;

  // A message none of whose parts is translated is still kept as missing.
  record_untranslated_texts("de", true);
  (void)translate_message("de", "command `edit.undo` is not available right now: nothing to undo");
  (void)translate_message("de", "page not found");
  record_untranslated_texts("de", false);
  EXPECT_EQ(untranslated_texts(), std::set<std::string>{"page not found"});
}

// The refusals the interface shows, of a field's text and of a command's
// parameters, read in every language with no English words left but the
// values: a typed text, the figures, the names in backticks.
TEST(TranslateMessage, RefusalsShownReadInEveryLanguage) {
  constexpr std::string_view kChoices[] = {"none", "bullets", "numbers"};
  const std::string refusals[] = {
      field_refusal({"The field", 0.1, 1296, "pt", false}, "1,5"),
      field_refusal({"The field", 1, 9999, "", true}, "x"),
      field_clamp_notice({"The field", 0, 100, "pt", false}, "-3", 0),
      json::unknown_variant("x", kChoices).message,
      "Enter a valid top bleed value, e.g. 12 or 12 mm.",
      "Enter a valid gutter value, e.g. 12 or 12 mm.",
  };
  for (const InterfaceLanguage& language : interface_languages()) {
    if (language.code.empty()) continue;
    for (const std::string& refusal : refusals) {
      const std::string shown = translate_message(language.code, refusal);
      for (std::string_view english : {"field", "takes", "not \u201c", "became", "expected", "one of", "Enter", "bleed",
                                       "value"})
        EXPECT_EQ(shown.find(english), std::string::npos) << language.code << ": " << shown;
    }
  }
}

TEST(TranslationTables, FiveColumnRowsNeedAllSixCells) {
  MultiLanguageMap m = build_multi_language_map(
      "Save\tSpeichern\tEnregistrer\tGuardar\t保存\t保存\n"
      "Short\tKurz\tCourt\n");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m.at("Save")[1], "Enregistrer");
  EXPECT_EQ(m.at("Save")[4], "保存");
}

TEST(InterfaceLanguages, AreOfferedInTheMenusOrder) {
  std::vector<std::string> codes;
  for (const auto& l : interface_languages()) codes.emplace_back(l.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"", "de", "fr", "es", "ja", "zh", "ar", "pt-br", "it", "uk", "ka"}));
  EXPECT_EQ(interface_languages()[5].name, "简体中文");
}

TEST(TranslationCharacters, AreTheDistinctCharactersALanguageShows) {
  std::u32string zh = translation_characters("zh");
  EXPECT_NE(zh.find(U'文'), std::u32string::npos);
  EXPECT_TRUE(std::is_sorted(zh.begin(), zh.end()));
  EXPECT_EQ(std::adjacent_find(zh.begin(), zh.end()), zh.end());
  EXPECT_TRUE(translation_characters("").empty());
}

}  // namespace
}  // namespace qw::desktop
