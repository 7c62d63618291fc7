#include "score-model/elements/CAccidentalModifiers.h"

#include <algorithm>
#include <iterator>

CAccidentalModifiers::CAccidentalModifiers() { Clear(); }

int CAccidentalModifiers::Index(int octave, int letter) {
  if (letter < 0 || letter >= kLetters) return -1;
  int row = octave % kOctaves;
  if (row < 0) row += kOctaves;
  return row * kLetters + letter;
}

int CAccidentalModifiers::Get(int octave, int letter) const {
  const int index = Index(octave, letter);
  return index < 0 ? 0 : m_Table[index];
}

void CAccidentalModifiers::Set(int octave, int letter, int alteration) {
  const int index = Index(octave, letter);
  if (index >= 0) m_Table[index] = static_cast<int8_t>(std::clamp(alteration, -2, 2));
}

void CAccidentalModifiers::SetForAllOctaves(int letter, int alteration) {
  for (int octave = 0; octave < kOctaves; ++octave) Set(octave, letter, alteration);
}

void CAccidentalModifiers::Clear() { std::fill(std::begin(m_Table), std::end(m_Table), 0); }

bool CAccidentalModifiers::operator==(const CAccidentalModifiers& other) const {
  return std::equal(std::begin(m_Table), std::end(m_Table), std::begin(other.m_Table));
}
