/*
 * Packs one small alteration per letter and octave row into an array of words, three bits each.
 * Get and Set share Index and PlaceOf, so they agree on the place of an entry; an invalid letter
 * reads as 0 and is ignored when set.
 */
#include "score-model/elements/CAccidentalModifiers.h"

#include <algorithm>
#include <iterator>

CAccidentalModifiers::CAccidentalModifiers() { Clear(); }

int CAccidentalModifiers::Index(int octave, int letter) {
  if (letter < 0 || letter >= kLetters) return -1;
  int row = octave % kOctaves;
  // The remainder of a negative octave can be negative: -1 is moved to the last row.
  if (row < 0) row += kOctaves;
  return row * kLetters + letter;
}

namespace {

// Where entry `index` of the table sits: its word and the shift of its bits.
struct EntryPlace {
  int word;
  int shift;
};

EntryPlace PlaceOf(int index, int letters, int perWord, int bits) {
  const int row = index / letters;
  return {row / perWord, ((row % perWord) * letters + index % letters) * bits};
}

}  // namespace

int CAccidentalModifiers::Get(int octave, int letter) const {
  const int index = Index(octave, letter);
  if (index < 0) return 0;
  const EntryPlace place = PlaceOf(index, kLetters, kOctavesPerWord, kBits);
  const int stored = static_cast<int>((m_Words[place.word] >> place.shift) & 7u);
  // Three bits of two's complement back to -4..+3 (only -2..+2 are stored).
  return (stored ^ 4) - 4;
}

void CAccidentalModifiers::Set(int octave, int letter, int alteration) {
  const int index = Index(octave, letter);
  if (index < 0) return;
  const EntryPlace place = PlaceOf(index, kLetters, kOctavesPerWord, kBits);
  // A request of 5 is stored as 2; -1 becomes 7.
  const uint64_t bits = static_cast<uint64_t>(std::clamp(alteration, -2, 2) & 7);
  m_Words[place.word] = (m_Words[place.word] & ~(uint64_t{7} << place.shift)) | (bits << place.shift);
}

void CAccidentalModifiers::SetForAllOctaves(int letter, int alteration) {
  for (int octave = 0; octave < kOctaves; ++octave) Set(octave, letter, alteration);
}

void CAccidentalModifiers::Clear() { std::fill(std::begin(m_Words), std::end(m_Words), 0); }

bool CAccidentalModifiers::operator==(const CAccidentalModifiers& other) const {
  // Comparing whole words works because Set changes only entry bits and Clear zeroes the rest.
  return std::equal(std::begin(m_Words), std::end(m_Words), std::begin(other.m_Words));
}
