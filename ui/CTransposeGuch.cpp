/*
 * Rewrites a chord symbol by turning each set root or bass byte of a copy into a semitone,
 * shifting it and spelling it again from a table, then handing the copy to ChangeChord before the
 * symbol is attached.
 */
#include "ui/CTransposeGuch.h"

#include "operations/CScoreOperator.h"

namespace {

const int kLetterMask = 0x3F, kGuchSharp = 0x40, kGuchFlat = 0x80;
const int kNaturalTone[7] = {0, 2, 4, 5, 7, 9, 11};
// The root of each semitone above C: letter (1 C .. 7 B) and accidental.
const unsigned char kFlatSpelling[12] = {1, 2 | kGuchFlat, 2, 3 | kGuchFlat, 3, 4, 5 | kGuchFlat, 5, 6 | kGuchFlat, 6, 7 | kGuchFlat, 7};
const unsigned char kSharpSpelling[12] = {1, 1 | kGuchSharp, 2, 2 | kGuchSharp, 3, 4, 4 | kGuchSharp, 5, 5 | kGuchSharp, 6, 6 | kGuchSharp, 7};

}  // namespace

CTransposeGuch::CTransposeGuch(int semitones, int keyAware, GCLAttachMode mode)
    : m_nSemitones(semitones), m_nKeyAware(keyAware), m_nMode(mode) {}

int CTransposeGuch::RootToKeyb(unsigned char root) {
  const int letter = root & kLetterMask;
  int tone = letter >= 1 && letter <= 7 ? kNaturalTone[letter - 1] : 0;
  const bool sharp = (root & kGuchSharp) != 0, flat = (root & kGuchFlat) != 0;
  if (sharp && !flat) ++tone;
  if (flat && !sharp) --tone;
  return tone;
}

unsigned char CTransposeGuch::TransposeRoot(unsigned char root, int keyHint) const {
  const int letter = root & kLetterMask;
  if (letter < 1 || letter > 7) return root;
  // The tone can be -1 (C flat) or 12 (B sharp) and the shift can be negative, while % keeps the
  // sign, so 12 is added and the remainder taken again to get a valid table index. C flat down 2
  // semitones gives -3, then 9, which is A.
  const int s = ((RootToKeyb(root) + m_nSemitones) % 12 + 12) % 12;
  return keyHint < 0 ? kFlatSpelling[s] : kSharpSpelling[s];
}

int CTransposeGuch::Transpose(CScoreOperator* op, CGuitarChordChunk* chord, int keyHint) {
  if (chord == nullptr) return -1;
  CGuitarChunkData data = chord->GetChord();
  if (data.m_root != 0) data.m_root = TransposeRoot(data.m_root, keyHint);
  if (data.m_bass != 0) data.m_bass = TransposeRoot(data.m_bass, keyHint);
  chord->ChangeChord(op, data, chord->GetDisplayMode());
  return chord->GCLAttachSymbol(op, m_nMode);
}
