/*
 * Defines a single compile-time text constant and no functions, so code that includes it reads the
 * same static characters through a view, with nothing to build, copy or free.
 */
#pragma once
// The running body text of the sample document, also the text tests and
// benchmarks compose: six paragraphs of ordinary prose separated by line
// feeds, no line feed at the end.
#include <string_view>

namespace qw::doc {

// The compiler joins the adjacent literals with nothing between them, so a piece may end inside a
// word: "bas" and "eline" give "baseline", and a space at a join has to stand inside one of the
// quotes. Five line feeds separate the six paragraphs; one more at the end would add an empty
// seventh where line feeds separate paragraphs, as in a story's text. The characters are all
// ASCII, so byte offsets and character offsets agree.
inline constexpr std::string_view kSampleBodyText =
    "Every page begins as an empty field of possibility. Margins frame it, columns divide it, and the bas"
    "eline grid gives every line of text a place to rest, so that facing pages line up across the spread."
    " Good layout is quiet: the reader notices the words, not the scaffolding that holds them.\n"
    "Typography lives in the details. The paragraph composer weighs every possible line break of a paragr"
    "aph at once, looking for the set of breaks that keeps the spacing most even. The result is an even t"
    "exture of type, with hyphens only where they help the rhythm of the text and never two in a row.\n"
    "Images carry a page. A photograph that bleeds off the edge opens the spread, while smaller pictures "
    "sit inside the grid with text wrapping around them. Captions, pull quotes and running heads guide th"
    "e eye from one element to the next, and generous white space lets each of them breathe.\n"
    "Colour works best when it is restrained. A small palette of swatches ties the publication together, "
    "and spot inks, tints and gradients are kept as named swatches so that every use stays consistent fro"
    "m the cover to the last page. Spot inks turn to process only when needed.\n"
    "Styles make a document easy to change. Paragraph, character and object styles record how each elemen"
    "t looks, and a change to a style reaches every place in the document that uses it. A designer who ch"
    "anges the body size once sees the whole magazine follow.\n"
    "When the pages are done, the document goes out into the world: as a press-ready PDF with bleed and c"
    "rop marks, as an interchange file for another application, or as an image for the screen. Each outpu"
    "t is made from the same pages, so what was checked on screen is what arrives at the printer and the "
    "reader.";

}  // namespace qw::doc
