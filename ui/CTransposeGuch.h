// CTransposeGuch: transposes the root and bass letters of a chord symbol by
// a number of semitones, spelling the new letters with flats for a flat key
// and with sharps otherwise, and then lets the chord symbol take a diagram
// from the chord library as the attach mode asks.
//
// A root byte holds the letter in its low 6 bits (1 C .. 7 B, 0 none), 0x40
// for a sharp and 0x80 for a flat (both together count as neither).
#pragma once

#include "score-model/elements/CGuitarChordChunk.h"

class CScoreOperator;

class CTransposeGuch {
 public:
  // The key-aware flag is kept; the spelling here does not read it.
  CTransposeGuch(int semitones, int keyAware, GCLAttachMode mode);

  // Root and bass (when set) transposed through one chord change executed
  // by op, then the chord-library attachment; its library index, or -1.
  int Transpose(CScoreOperator* op, CGuitarChordChunk* chord, int keyHint);
  // The new root byte; 0 stays 0.
  unsigned char TransposeRoot(unsigned char root, int keyHint) const;
  // The semitone of a root above C (-1 .. 12).
  static int RootToKeyb(unsigned char root);

 private:
  int m_nSemitones;
  int m_nKeyAware;
  GCLAttachMode m_nMode;
};
