/*
 * Moves notes between clefs and keys by pairing a staff-step shift with a semitone shift and
 * making up the difference with an accidental. SetSteps derives both shifts from the type and the
 * from and to keys, so those fields must be set first. SetMeasureAcc_WH loads the key's
 * alterations into a side and must run again for each new measure, or old accidentals stay in
 * force. Transpose_WH reads and updates these tables, so the notes of a measure must pass through
 * it in order.
 */
#include "ui/CTransposeNote.h"

#include <cstdlib>
#include <cstring>

namespace {

// Per clef type 0 to 9: the staff steps of the clef's staff relative to the
// treble staff, and the tone offset of its pitch computation.
const int acClef[10] = {0, 0, 12, 4, 6, 8, -7, 7, 5, 19};
const int acClefTone_WH[10] = {0, 0, -20, -7, -10, -13, 12, -12, -8, -32};
// The step offset of the pitch computation: the staff's offset negated.
const int acClefPitch_WH[10] = {0, 0, -12, -4, -6, -8, 7, -7, -5, -19};

// The letter distance and the semitone distance above C of the tonic of a
// key with 0 to 7 sharps.
const int aPitchSteps[8] = {0, 4, 1, 5, 2, 6, 3, 0};
const int aToneSteps[8] = {0, 7, 2, 9, 4, 11, 6, 1};

// Staff steps of an interval of 0 to 12 semitones.
const int kIntervalSteps[13] = {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6, 7};

const int kNatural[7] = {0, 2, 4, 5, 7, 9, 11};

const int kLetterE = 2, kLetterF = 3, kLetterB = 6, kLetterC = 0;

// The semitone above C of each letter (C to B) in each key, -7 to 7.
const int acTrans[15][7] = {
    {-1, 1, 3, 4, 6, 8, 10},  // -7
    {-1, 1, 3, 5, 6, 8, 10},  // -6
    {0, 1, 3, 5, 6, 8, 10},  // -5
    {0, 1, 3, 5, 7, 8, 10},  // -4
    {0, 2, 3, 5, 7, 8, 10},  // -3
    {0, 2, 3, 5, 7, 9, 10},  // -2
    {0, 2, 4, 5, 7, 9, 10},  // -1
    {0, 2, 4, 5, 7, 9, 11},  // 0
    {0, 2, 4, 6, 7, 9, 11},  // 1
    {1, 2, 4, 6, 7, 9, 11},  // 2
    {1, 2, 4, 6, 8, 9, 11},  // 3
    {1, 3, 4, 6, 8, 9, 11},  // 4
    {1, 3, 4, 6, 8, 10, 11},  // 5
    {1, 3, 5, 6, 8, 10, 11},  // 6
    {1, 3, 5, 6, 8, 10, 12},  // 7
};

// The semitone of a letter in a key (-7..7).
int ScaleTone(int key, int letter) { return acTrans[key + 7][letter]; }

int NoteClefIndex(int clef) { return clef >= 0 && clef <= 9 ? clef : 1; }

// Flat keys mirror the sharp ones with a negative distance, which SetSteps folds into one octave:
// key -1 gives -4, and -4 + 7 = 3 is F.
int PitchSteps(int key) {
  const int n = std::abs(key) > 7 ? 7 : std::abs(key);
  return key < 0 ? -aPitchSteps[n] : aPitchSteps[n];
}

int ToneSteps(int key) {
  const int n = std::abs(key) > 7 ? 7 : std::abs(key);
  return key < 0 ? -aToneSteps[n] : aToneSteps[n];
}

// Brings a key into -7..7 by twelve fifths; the correction applied.
int KeyCorrection(int key) {
  // Twelve fifths lead to a tonic that sounds the same, so key 9 becomes -3 and key -8 becomes 4.
  int correction = 0;
  while (key + correction > 7) correction -= 12;
  while (key + correction < -7) correction += 12;
  return correction;
}

}  // namespace

CTransposeNote::CTransposeNote() : CTransposeNote(1, 0) {}

CTransposeNote::CTransposeNote(int clef, int key)
    : m_nClef(clef), m_nKey(key), m_nSemitones(0), m_nSteps(0), m_nFromKey(0), m_nToKey(0), m_nType(kTypeKey) {
  // Both tables start as naturals whatever key is passed; a key signature takes effect only
  // through SetMeasureAcc_WH.
  std::memset(m_Alterations, 0, sizeof m_Alterations);
  std::memset(m_KeyAlterations, 0, sizeof m_KeyAlterations);
}

int CTransposeNote::NormalizeKey(int key) {
  if (key + 7 < 15) return key;
  return (key + 7) % 12 - 7;
}

int CTransposeNote::AlterationOfCode(int code) {
  switch (code) {
    case 32: return -1;
    case 48: return -2;
    case 128: return 1;
    case 192: return 2;
    default: return 0;
  }
}

int CTransposeNote::CodeOfAlteration(int alteration) {
  switch (alteration) {
    case -2: return 48;
    case -1: return 32;
    case 1: return 128;
    case 2: return 192;
    // Alteration 0 yields a written natural, which Transpose_WH needs when another alteration is
    // in force on the step.
    default: return 8;
  }
}

int CTransposeNote::LetterOf(int absStep) { return ((absStep % 7) + 7) % 7; }

// Removing the letter first makes the division exact, so octaves round down below 0 too: step -1
// is letter 6 of octave -1.
int CTransposeNote::OctaveOf(int absStep) { return (absStep - LetterOf(absStep)) / 7; }

int CTransposeNote::GetAlteration(int absStep) const {
  if (absStep >= 0 && absStep < kSteps) return m_Alterations[absStep];
  return m_KeyAlterations[LetterOf(absStep)];
}

void CTransposeNote::SetAlteration(int absStep, int alteration) {
  if (absStep >= 0 && absStep < kSteps) m_Alterations[absStep] = static_cast<signed char>(alteration);
}

void CTransposeNote::SetMeasureAcc_WH(int key) {
  key += KeyCorrection(key);
  // The table's -1 and 12 keep these differences within -1..1: C in key -7 gives -1 - 0 = -1, B in
  // key 7 gives 12 - 11 = 1.
  for (int letter = 0; letter < 7; ++letter)
    m_KeyAlterations[letter] = static_cast<signed char>(ScaleTone(key, letter) - kNatural[letter]);
  for (int step = 0; step < kSteps; ++step) m_Alterations[step] = m_KeyAlterations[LetterOf(step)];
}

int CTransposeNote::PitchToAbsPitch_WH(int position) const {
  return (position & 0xFF) + acClefPitch_WH[NoteClefIndex(m_nClef)] - 91;
}

// With clef 1, position 132 is step 41, letter 6 of octave 5, so 60 + 11 = 71. With clef 2 it is
// step 29, giving 48 + 2 - 20 = 30.
int CTransposeNote::NaturalPitch(int position) const {
  const int a = PitchToAbsPitch_WH(position);
  return acClefTone_WH[NoteClefIndex(m_nClef)] + 12 * OctaveOf(a) + kNatural[LetterOf(a)];
}

int CTransposeNote::PitchToMidi_WH(int position) const {
  return NaturalPitch(position) + GetAlteration(PitchToAbsPitch_WH(position));
}

void CTransposeNote::SetSteps(CTransposeNote* source, int direction, int amount) {
  const int amountByType = m_nType == kTypeClef ? 0 : amount;
  const int correction = KeyCorrection(m_nToKey);
  m_nToKey += correction;
  m_nKey += correction;
  if (source != nullptr && source != this) source->m_nToKey += correction;

  if (direction != kDirectionNone && m_nFromKey != m_nToKey) {
    // 56 and 96 are multiples of 7 and 12 that keep the remainders from going negative; the result
    // is first an upward move of less than an octave.
    int steps = (PitchSteps(m_nToKey) - PitchSteps(m_nFromKey) + 56) % 7;
    int semitones = (ToneSteps(m_nToKey) - ToneSteps(m_nFromKey) + 96) % 12;
    // The two remainders can wrap at different points. Key 7 to key 0 keeps the letter but gives
    // 11 semitones, which must be -1; key -7 to key 5 is 6 steps but gives 0 semitones, which must
    // be 12.
    if (steps == 0 && semitones > 9) semitones -= 12;
    if (steps >= 6 && semitones < 3) semitones += 12;
    if (direction == kDirectionDown) {
      steps -= 7;
      semitones -= 12;
    } else if (direction == kDirectionNearest) {
      if (steps > 3) {
        steps -= 7;
        semitones -= 12;
      } else if (semitones >= 7) {
        semitones -= 12;
      }
    }
    // The same letter would hardly move, or even fall, so going up adds a whole octave.
    if (steps == 0 && direction == kDirectionUp) {
      steps += 7;
      semitones += 12;
    }
    m_nSteps = steps;
    m_nSemitones = semitones;
    return;
  }
  // Reached when no direction is given or the keys are equal; a change by key then moves by a
  // whole octave or not at all.
  switch (m_nType) {
    case kTypeInterval: {
      m_nKey = amountByType;
      m_nSemitones = amountByType;
      // The step table ends at 12 semitones, so larger intervals start from 7 steps. The sign is
      // put back afterwards: -3 gives -2 steps.
      const int size = std::abs(amountByType) > 12 ? 12 : std::abs(amountByType);
      m_nSteps = amountByType < 0 ? -kIntervalSteps[size] : kIntervalSteps[size];
      break;
    }
    case kTypeClef: {
      const int from = NoteClefIndex(source != nullptr ? source->m_nClef : 1), to = NoteClefIndex(m_nClef);
      // The clef constants differ by as much as the pitch scales do, so the sounding pitch stays
      // the same. From clef 1 to 2, position 132 moves 12 steps to 144 and its pitch 71 becomes 71
      // - 20 = 51, which is what 144 yields under clef 2.
      m_nSemitones = acClefTone_WH[to] - acClefTone_WH[from] + 12 * amount;
      m_nSteps = acClef[to] - acClef[from] + 7 * amount;
      break;
    }
    default:
      if (direction == kDirectionDown) {
        m_nSteps = -7;
        m_nSemitones = -12;
      } else if (direction == kDirectionUp) {
        m_nSteps = 7;
        m_nSemitones = 12;
      } else {
        m_nSteps = 0;
        m_nSemitones = 0;
      }
      break;
  }
}

int CTransposeNote::Transpose_WH(int positionAndAccidental, CTransposeNote* source, int mode) {
  const int p = positionAndAccidental & 0xFF;
  const int code = (positionAndAccidental >> 8) & 0xFF;
  CTransposeNote& src = source != nullptr ? *source : *this;
  // This must precede the target computation, so that the note's own accidental counts in its
  // pitch.
  if (code != 0) src.SetAlteration(src.PitchToAbsPitch_WH(p), AlterationOfCode(code));
  const int target = src.PitchToMidi_WH(p) + m_nSemitones;

  int q = p + m_nSteps;
  int need = 0;
  bool found = false;
  for (int tries = 0; tries < 12; ++tries) {
    // No accidental is returned when the alterations in force already give the target; otherwise
    // the search steps toward a letter whose natural pitch is within 2 semitones.
    if (PitchToMidi_WH(q) == target) return q & 0xFF;
    need = target - NaturalPitch(q);
    if (need >= -2 && need <= 2) {
      found = true;
      break;
    }
    q += need >= 3 ? 1 : -1;
  }
  if (!found) return (p + m_nSteps) & 0xFF;

  auto take = [this](int position, int alteration) {
    // Recording the alteration lets a later note on this step in the measure go without a repeated
    // accidental.
    SetAlteration(PitchToAbsPitch_WH(position), alteration);
    return (position & 0xFF) | (CodeOfAlteration(alteration) << 8);
  };
  if (mode != 1 || need == 0) return take(q, need);

  const int letter = LetterOf(PitchToAbsPitch_WH(q));
  int alternative = q;
  switch (need) {
    case 2: alternative = q + 1; break;
    case -2: alternative = q - 1; break;
    // A sharp stays in a sharp key or C major, except on E and B, where the next letter is the
    // plain note. In a flat key G sharp is tried as A flat.
    case 1:
      if (m_nToKey >= 0 && letter != kLetterE && letter != kLetterB) return take(q, need);
      alternative = q + 1;
      break;
    default:  // -1
      if (m_nToKey <= 0 && letter != kLetterC && letter != kLetterF) return take(q, need);
      alternative = q - 1;
      break;
  }
  // The neighbouring step may already sound right through the key signature or an earlier
  // accidental, so nothing is written.
  if (PitchToMidi_WH(alternative) == target) return alternative & 0xFF;
  const int second = target - NaturalPitch(alternative);
  const bool spellingWanted = (need == -1 && (letter == kLetterC || letter == kLetterF)) ||
                              (need == 1 && (letter == kLetterE || letter == kLetterB));
  // The neighbour is taken if it needs only a natural, or a single accidental that suits the key;
  // otherwise the first spelling stands, even with a double accidental.
  if (second == 0 || (second == 1 && m_nToKey >= 0) || (second == -1 && m_nToKey <= 0) ||
      ((second == 1 || second == -1) && spellingWanted))
    return take(alternative, second);
  return take(q, need);
}
