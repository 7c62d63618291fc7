// CGuchClipboard: the chord editor's one-chord clipboard. It is a chord
// symbol of which only the fretboard is used: the grid size, the position
// and flags byte and the sixteen string cells (bytes 22 to 55 of the chord
// record). It holds a fretboard exactly when its grid size is not 0, which
// it is until something was copied. One instance, theGuchClipboard, lives
// for the whole run.
#pragma once

#include "score-model/elements/CGuitarChordChunk.h"

class CGuchClipboard : public CGuitarChordChunk {
 public:
  // An empty clipboard: grid size 0.
  CGuchClipboard();

  // Copies the chunk's fretboard into the clipboard; false for null.
  bool CopyMatrix(const CGuitarChordChunk* chunk);
  // Copies the clipboard's fretboard into the chunk; false for null.
  bool PasteMatrix(CGuitarChordChunk* chunk) const;
  // Clears the chunk's string cells, keeping its grid size and position
  // byte; false for null.
  static bool ClearMatrix(CGuitarChordChunk* chunk);
  bool HasMatrix() const { return GetChord().m_gridSize != 0; }
};

extern CGuchClipboard theGuchClipboard;
