// CAccidentalModifiers: the accidental state of one staff at one moment, a
// table of 11 octaves by 7 letters (C to B). Each entry holds the alteration
// in force for that letter in that octave: +1 sharp, +2 double sharp, -1
// flat, -2 double flat, 0 none or natural. The key signature fills its
// letters in every octave; the notes of each stem then update it as the
// measure is walked in order.
//
// Every vertical event keeps two tables (the state before and after its
// notes), so an entry takes three bits (the alterations -2..+2 in two's
// complement): an octave's seven letters fill 21 bits, and three octaves
// one 64-bit word, so that a table is four words and a large score's events
// take a fraction of the memory.
#pragma once

#include <cstdint>

class CAccidentalModifiers {
 public:
  static const int kOctaves = 11;
  static const int kLetters = 7;

  // All entries 0.
  CAccidentalModifiers();

  // The entry of a letter (0 C .. 6 B) in an octave; the octave is taken
  // modulo 11 (a negative octave wraps too). A letter outside 0..6 reads 0
  // and is not stored.
  int Get(int octave, int letter) const;
  // An alteration outside -2..+2 is held at the nearer of the two.
  void Set(int octave, int letter, int alteration);
  // The same alteration for the letter in every octave (a key signature).
  void SetForAllOctaves(int letter, int alteration);
  void Clear();

  bool operator==(const CAccidentalModifiers& other) const;
  bool operator!=(const CAccidentalModifiers& other) const { return !(*this == other); }

 private:
  static const int kBits = 3;
  static const int kOctavesPerWord = 3;
  static const int kWords = (kOctaves + kOctavesPerWord - 1) / kOctavesPerWord;

  // The table index of a letter in an octave, -1 for a letter outside 0..6.
  static int Index(int octave, int letter);

  // Entry i (octave row i / 7) at bits (row % 3) * 21 + letter * 3 of word
  // row / 3; the bits no entry uses stay 0.
  uint64_t m_Words[kWords];
};
