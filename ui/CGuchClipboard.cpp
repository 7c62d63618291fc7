/*
 * Copies fretboards between chord chunks and one shared clipboard chord, field by field, so that
 * the other parts of the receiving chord stay as they are.
 */
#include "ui/CGuchClipboard.h"

#include <algorithm>

CGuchClipboard theGuchClipboard;

namespace {

// The fretboard part of a chord record.
void CopyFretboard(CGuitarChunkData& to, const CGuitarChunkData& from) {
  to.m_gridSize = from.m_gridSize;
  to.m_gridPosition = from.m_gridPosition;
  std::copy(std::begin(from.m_strings), std::end(from.m_strings), std::begin(to.m_strings));
}

}  // namespace

CGuchClipboard::CGuchClipboard() { GetChord().m_gridSize = 0; }

bool CGuchClipboard::CopyMatrix(const CGuitarChordChunk* chunk) {
  if (chunk == nullptr) return false;
  // Copying a chord whose grid size is 0 makes the clipboard count as empty again.
  CopyFretboard(GetChord(), chunk->GetChord());
  return true;
}

bool CGuchClipboard::PasteMatrix(CGuitarChordChunk* chunk) const {
  if (chunk == nullptr) return false;
  // HasMatrix is not consulted here; the caller checks it beforehand.
  CopyFretboard(chunk->GetChord(), GetChord());
  return true;
}

bool CGuchClipboard::ClearMatrix(CGuitarChordChunk* chunk) {
  if (chunk == nullptr) return false;
  CGuitarChunkData& chord = chunk->GetChord();
  std::fill(std::begin(chord.m_strings), std::end(chord.m_strings), 0);
  return true;
}
