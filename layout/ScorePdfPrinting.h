// Prints a loaded score into a PDF file as the printer does: the score
// computes its layout and every rectangle at 7200 dots per inch, and each
// laid-out page of each part becomes one PDF page of its template's size,
// drawn by the score drawing context as a printing context. The score
// printer program and the score fuzz target print through it.
#pragma once

#include <string>

class CScore;
class IPropertiesOwner;

// Measures every text and lyric syllable of the score in a scratch drawing
// context (widths in layout units), as the editor does after a text edit:
// lyric hyphens and extenders are placed by the syllables' widths, and the
// bar spacer keeps room for them.
void MeasureScoreTexts(CScore& score);

// Measures the texts (MeasureScoreTexts) first. False when the music font is
// neither among the application folder's fonts nor installed (nothing is
// drawn then), when the file cannot be written or when no page was printed;
// then no file is left at the path (an earlier one stays as it was). Without
// colour printing every symbol, lyrics included, prints black.
bool PrintScoreToPdf(CScore& score, IPropertiesOwner* properties, const std::string& path, bool inColour);
