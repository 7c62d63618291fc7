// CTransposeNote: one side (source or destination) of a transposition. On
// the destination side it computes, note by note, the staff position and the
// accidental a written note needs so that it sounds the wanted pitch in the
// destination clef and key, keeping the alterations in force within the
// current measure on both sides.
//
// Positions are staff positions in a byte: 132 is the middle line, each
// step (line to space) is 1; a note's pitch word is 0x7F80 + position. The
// absolute step of a position under a clef counts letters from the lowest C
// of ten octaves (35 is middle C); the alterations in force are kept for
// absolute steps 0 to 69.
//
// Keys are counted in fifths, -7 (seven flats) to 7 (seven sharps).
// Transposition types: 0 change of clef, 1 by key, 2 by interval. Directions:
// 0 none, 1 up, -1 down, 2 nearest.
#pragma once

class CTransposeNote {
 public:
  enum { kTypeClef = 0, kTypeKey = 1, kTypeInterval = 2 };
  enum { kDirectionNone = 0, kDirectionUp = 1, kDirectionDown = -1, kDirectionNearest = 2 };
  enum { kSteps = 70 };

  // G clef, C major, no shift.
  CTransposeNote();
  CTransposeNote(int clef, int key);

  // On the destination side: the semitone and staff-step shift from the
  // source to this side, by the type, the direction and the amount (a
  // change of key in fifths for type 1, semitones for type 2, octaves for
  // type 0). The to keys of both sides are first brought into -7..7.
  void SetSteps(CTransposeNote* source, int direction, int amount);
  // The alterations in force become those of the key signature `key` in
  // every octave.
  void SetMeasureAcc_WH(int key);
  // The absolute step of a position (its low byte) under this side's clef.
  int PitchToAbsPitch_WH(int position) const;
  // The pitch of a position (its low byte) under this side's clef with the
  // alteration in force on its step. It differs from a MIDI key number by a
  // constant of the clef, so values are compared only within one side or
  // between two sides prepared by SetSteps.
  int PitchToMidi_WH(int position) const;
  // On the destination side: the old position in the low byte and the old
  // accidental code in the next byte give the new position in the low byte
  // and the accidental to write in the next (0: none). The old accidental
  // stays in force on the source side for the rest of the measure. Mode 1
  // spells the result enharmonically simpler.
  int Transpose_WH(int positionAndAccidental, CTransposeNote* source, int mode);

  // k up to 7; a larger k is brought to -7..4 by twelve fifths.
  static int NormalizeKey(int key);
  // The alteration of an accidental code (8 natural, 32 flat, 48 double flat,
  // 128 sharp, 192 double sharp); 0 for any other code.
  static int AlterationOfCode(int code);
  // The code that writes an alteration of -2..2.
  static int CodeOfAlteration(int alteration);

  // The alteration in force on an absolute step (that of the key signature
  // outside 0..69).
  int GetAlteration(int absStep) const;

  int m_nClef;
  int m_nKey;
  int m_nSemitones;
  int m_nSteps;
  int m_nFromKey;
  int m_nToKey;
  int m_nType;

 private:
  // The letter (0 C .. 6 B) and octave of an absolute step, also below 0.
  static int LetterOf(int absStep);
  static int OctaveOf(int absStep);
  // The pitch of a position without any alteration.
  int NaturalPitch(int position) const;
  void SetAlteration(int absStep, int alteration);

  signed char m_Alterations[80];
  // The key signature's alteration of each letter, for steps outside the
  // table.
  signed char m_KeyAlterations[7];
};
