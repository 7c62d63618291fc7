// CAccidentalModifiers: the accidental state of one staff at one moment, a
// table of 11 octaves by 7 letters (C to B). Each entry holds the alteration
// in force for that letter in that octave: +1 sharp, +2 double sharp, -1
// flat, -2 double flat, 0 none or natural. The key signature fills its
// letters in every octave; the notes of each stem then update it as the
// measure is walked in order.
//
// Every vertical event keeps two tables (the state before and after its
// notes), so an entry is one signed byte: the alterations fit, and a large
// score's events take a fraction of the memory.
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
  // The table index of a letter in an octave, -1 for a letter outside 0..6.
  static int Index(int octave, int letter);

  int8_t m_Table[kOctaves * kLetters];
};
