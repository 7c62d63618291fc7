// The arithmetic of transposition: the shift between two keys in each
// direction, intervals and clef changes, the spelling of single notes
// against the accidentals in force in a measure (with and without
// enharmonic simplification), and chord roots.
#include <gtest/gtest.h>

#include "ui/CTransposeGuch.h"
#include "ui/CTransposeNote.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Staff positions under the G clef (132 is the middle line, B).
constexpr int C4 = 126, F4 = 129, G4 = 130, A4 = 131, B4 = 132, C5 = 133, D5 = 134, E5 = 135, F5 = 136, G5 = 137;
// Accidental codes as they travel in the byte above the staff position: F5 with a sharp goes in as
// 136 + 256 * 128 = 32904.
constexpr int kNone = 0, kNatural = 8, kFlat = 32, kSharp = 128, kDoubleSharp = 192;

// A source and a destination prepared for one measure in the source key.
struct Sides {
  CTransposeNote source, destination;
  // The order counts. Types, keys and clefs must be in place before SetSteps works out the shift,
  // and SetSteps may change m_nToKey. The destination's measure is therefore prepared with its
  // m_nToKey and not with the argument toKey: asked for key 9, it is set up with -3.
  Sides(int type, int fromKey, int toKey, int direction, int amount, int sourceClef = 1, int destinationClef = 1) {
    for (CTransposeNote* side : {&source, &destination}) {
      side->m_nType = type;
      side->m_nFromKey = fromKey;
      side->m_nToKey = toKey;
    }
    source.m_nClef = sourceClef;
    destination.m_nClef = destinationClef;
    destination.SetSteps(&source, direction, amount);
    source.SetMeasureAcc_WH(fromKey);
    destination.SetMeasureAcc_WH(destination.m_nToKey);
  }
  // The new position and the accidental written with it.
  std::pair<int, int> Note(int position, int accidental = kNone, int mode = 0) {
    // Each call also records the accidental in force on both sides, so the result depends on the
    // notes asked before. One Sides object stands for one measure, and a new measure needs a new
    // one.
    const int r = destination.Transpose_WH(position + 256 * accidental, &source, mode);
    return {r & 0xFF, r >> 8};
  }
};

}  // namespace

// Direction 1 is up, -1 down, 2 the nearest way and 0 none. A fifth is 4 steps and 7 semitones,
// and whole octaves of 7 and 12 are taken off or added to suit the direction. C to D is two
// fifths, 8 and 14, less an octave: 1 and 2. Going up or down, a shift of no steps gets an octave,
// so C to C sharp up is 7 and 13 rather than 0 and 1.
TEST(TransposeArithmetic, TheShiftBetweenTwoKeysFollowsTheDirection) {
  struct Case {
    const char* what;
    int from, to, direction, steps, semitones;
  } cases[] = {
      {"C to G up a fifth", 0, 1, 1, 4, 7},
      {"C to G nearest: down a fourth", 0, 1, 2, -3, -5},
      {"C to G down a fourth", 0, 1, -1, -3, -5},
      {"C to D nearest: up a second", 0, 2, 2, 1, 2},
      {"B flat to C up a major second", -2, 0, 1, 1, 2},
      {"F sharp to C down a diminished fifth", 6, 0, -1, -3, -6},
      {"C to C sharp up: an augmented unison becomes a minor ninth", 0, 7, 1, 7, 13},
      {"C to C flat nearest: down a semitone on the same letter", 0, -7, 2, 0, -1},
      {"C to C flat up: a major seventh", 0, -7, 1, 7, 11},
      {"E flat to A nearest: up an augmented fourth", -3, 3, 2, 3, 6},
      {"the same key up: an octave", 2, 2, 1, 7, 12},
      {"the same key down: an octave", 2, 2, -1, -7, -12},
      {"no direction: the notes keep their sound", 0, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // For a key change the amount is counted in fifths, the difference of the two keys: B flat to
    // C is 0 - (-2) = 2.
    Sides s(CTransposeNote::kTypeKey, c.from, c.to, c.direction, c.to - c.from);
    EXPECT_EQ(s.destination.m_nSteps, c.steps) << c.what;
    EXPECT_EQ(s.destination.m_nSemitones, c.semitones) << c.what;
  }
}

TEST(TransposeArithmetic, AKeyBeyondSevenFifthsIsBroughtBackByTwelve) {
  // B major up four fifths: 9 sharps are 3 flats (E flat major), up a
  // diminished fourth.
  Sides s(CTransposeNote::kTypeKey, 5, 9, 1, 4);
  // 5 + 4 = 9 lies beyond 7, so 9 - 12 = -3. The steps must follow the new spelling: B up to E
  // flat is 3 letters, where B up to D sharp would be 2, while the sound moves by 4 semitones
  // either way.
  EXPECT_EQ(s.destination.m_nToKey, -3);
  // SetSteps corrects the key on the source it is given as well, so that both sides agree on the
  // target.
  EXPECT_EQ(s.source.m_nToKey, -3);
  EXPECT_EQ(s.destination.m_nSteps, 3);
  EXPECT_EQ(s.destination.m_nSemitones, 4);
  EXPECT_EQ(s.Note(B4), std::make_pair(E5, kNone)) << "the tonic B becomes E flat, from the key signature";
  // B major already makes this D a D sharp, and E flat major has no accidental on G, so nothing
  // needs to be written.
  EXPECT_EQ(s.Note(D5), std::make_pair(G5, kNone)) << "D sharp becomes G";

  // Keys up to 7 stay as they are, both ends included; from 8 on, 12 is taken off, as in 14 - 12 =
  // 2.
  struct Normal {
    int key, expected;
  } keys[] = {{-7, -7}, {0, 0}, {7, 7}, {8, -4}, {9, -3}, {14, 2}};
  for (const Normal& k : keys) EXPECT_EQ(CTransposeNote::NormalizeKey(k.key), k.expected) << k.key;
}

TEST(TransposeArithmetic, IntervalsAndClefChangesMoveByTheirSteps) {
  // Type 2 takes the amount in semitones, type 0 in octaves: the octave lower takes 7 from the 12
  // steps and 12 from the -20 semitones, leaving 5 and -32. In a clef change steps and semitones
  // have opposite signs, because a note must be written higher under a clef that reads lower.
  struct Case {
    const char* what;
    int type, amount, sourceClef, destinationClef, steps, semitones;
  } cases[] = {
      {"a minor third up", 2, 3, 1, 1, 2, 3},
      {"a semitone down keeps the letter", 2, -1, 1, 1, 0, -1},
      {"a fifth down", 2, -7, 1, 1, -4, -7},
      {"an octave up", 2, 12, 1, 1, 7, 12},
      {"no interval", 2, 0, 1, 1, 0, 0},
      {"G clef to F clef", 0, 0, 1, 2, 12, -20},
      {"G clef to F clef an octave lower", 0, -1, 1, 2, 5, -32},
      {"F clef to alto clef", 0, 0, 2, 4, -6, 10},
      {"G clef to the G clef an octave lower", 0, 0, 1, 7, 7, -12},
  };
  for (const Case& c : cases) {
    Sides s(c.type, 0, 0, 1, c.amount, c.sourceClef, c.destinationClef);
    EXPECT_EQ(s.destination.m_nSteps, c.steps) << c.what;
    EXPECT_EQ(s.destination.m_nSemitones, c.semitones) << c.what;
  }
  // A change of clef keeps letter and sound: middle C under the G clef is
  // the first ledger line above the F clef's staff, and under the alto
  // clef the middle line.
  Sides bass(0, 0, 0, 0, 0, 1, 2);
  // 126 + 12 = 138. The sharp in the next check is carried over unchanged, since the sound stays
  // the same.
  EXPECT_EQ(bass.Note(C4), std::make_pair(138, kNone));
  EXPECT_EQ(bass.Note(F4, kSharp), std::make_pair(141, kSharp));
  Sides alto(0, 0, 0, 0, 0, 1, 4);
  EXPECT_EQ(alto.Note(C4), std::make_pair(B4, kNone));
}

TEST(TransposeArithmetic, NotesAreSpelledAgainstTheAccidentalsInForce) {
  {
    SCOPED_TRACE("C major to G major without direction: only the Fs are respelled");
    // Without direction no note moves, but the F sharp in G major's signature would alter a plain
    // F, so a natural has to be written.
    Sides s(CTransposeNote::kTypeKey, 0, 1, 0, 1);
    EXPECT_EQ(s.Note(F5), std::make_pair(F5, kNatural));
    EXPECT_EQ(s.Note(F5), std::make_pair(F5, kNone)) << "the natural is in force for the rest of the measure";
    // Accidentals hold for one staff position, not for the letter, so the natural on F5 does
    // nothing for F4.
    EXPECT_EQ(s.Note(F4), std::make_pair(F4, kNatural)) << "another octave";
    EXPECT_EQ(s.Note(G4), std::make_pair(G4, kNone));
  }
  {
    SCOPED_TRACE("two F sharps a whole tone up in C major");
    Sides s(CTransposeNote::kTypeInterval, 0, 0, 1, 2);
    EXPECT_EQ(s.Note(F5, kSharp), std::make_pair(G5, kSharp));
    // The second F carries no sign but still sounds as F sharp, so it must become G sharp; the
    // destination's own sharp is in force by then and is not written twice.
    EXPECT_EQ(s.Note(F5), std::make_pair(G5, kNone)) << "the first sharp holds in both";
  }
  {
    SCOPED_TRACE("B flat major up a major second by key is C major");
    Sides s(CTransposeNote::kTypeKey, -2, 0, 1, 2);
    EXPECT_EQ(s.Note(B4), std::make_pair(C5, kNone));
    EXPECT_EQ(s.Note(E5), std::make_pair(F5, kNone)) << "E flat becomes F";
    EXPECT_EQ(s.Note(E5, kNatural), std::make_pair(F5, kSharp)) << "E natural becomes F sharp";
    // The natural on E and the sharp on F both still hold, so the pair matches without a new sign.
    EXPECT_EQ(s.Note(E5), std::make_pair(F5, kNone)) << "and stays so in the bar";
  }
  {
    SCOPED_TRACE("F sharp major down a diminished fifth is C major");
    Sides s(CTransposeNote::kTypeKey, 6, 0, -1, -6);
    EXPECT_EQ(s.Note(F5), std::make_pair(C5, kNone));
    // E stands for E sharp in this key; three steps down, 135 - 3 = 132, give a plain B.
    EXPECT_EQ(s.Note(E5), std::make_pair(B4, kNone)) << "E sharp becomes B";
  }
  {
    SCOPED_TRACE("positions beyond the table keep the key's alterations");
    Sides s(CTransposeNote::kTypeKey, 0, 2, 1, 2);
    // Only the position is compared. One step above 255 no longer fits the low byte and reads as
    // 0.
    EXPECT_EQ(s.Note(255).first, 0);
    EXPECT_EQ(s.Note(0).first, 1);
  }
}

TEST(TransposeArithmetic, SimplifiedSpellingTakesTheNeighbouringLetter) {
  // Mode 0 keeps the letter the steps lead to; mode 1 may move to a neighbour. E sharp, C flat and
  // double sharps give way to the plain note. A single accidental is respelled when it goes
  // against the key: B flat in G major turns into A sharp, 132 - 1 = 131, while D flat in C major
  // stays.
  struct Case {
    const char* what;
    int key, semitones, position, accidental, mode, newPosition, newAccidental;
  } cases[] = {
      {"E up a semitone is E sharp as found", 0, 1, E5, kNone, 0, E5, kSharp},
      {"and F simplified", 0, 1, E5, kNone, 1, F5, kNone},
      {"F sharp up a semitone is F double sharp as found", 0, 1, F5, kSharp, 0, F5, kDoubleSharp},
      {"and G simplified", 0, 1, F5, kSharp, 1, G5, kNone},
      {"D sharp in a flat key becomes E flat", -1, 1, D5, kNone, 1, E5, kFlat},
      {"C sharp in a sharp key stays", 1, 1, C5, kNone, 1, C5, kSharp},
      {"a flat in a sharp key becomes a sharp", 1, -1, B4, kNone, 1, A4, kSharp},
      {"C flat becomes B", 0, -1, C5, kNone, 1, B4, kNone},
      {"D flat in C major stays", 0, -1, D5, kNone, 1, D5, kFlat},
  };
  for (const Case& c : cases) {
    // A fresh pair for each row, so no accidental of an earlier row is still in force.
    Sides s(CTransposeNote::kTypeInterval, c.key, c.key, 1, c.semitones);
    EXPECT_EQ(s.Note(c.position, c.accidental, c.mode), std::make_pair(c.newPosition, c.newAccidental)) << c.what;
  }
}

TEST(TransposeArithmetic, ChordRootsAreSpelledByTheKey) {
  // A root is a letter from 1 for C to 7 for B, plus one bit for a sharp or a flat; 0 means no
  // root.
  const unsigned char C = 1, D = 2, F = 4, G = 5, B = 7, sharp = 0x40, flat = 0x80;
  // The sign of keyHint settles the spelling: C up a semitone is D flat for -1 and C sharp for 0.
  // In the last row both bits cancel out, so a plain D goes up a tone to E, which is 3.
  struct Case {
    const char* what;
    int semitones;
    unsigned char root;
    int keyHint;
    unsigned char expected;
  } cases[] = {
      {"F sharp up a semitone in a flat key", 1, F | sharp, -2, G},
      {"B flat up a tone in a sharp key", 2, B | flat, 1, C},
      {"C up a semitone in a flat key", 1, C, -1, D | flat},
      {"C up a semitone in C major", 1, C, 0, C | sharp},
      {"G down a fifth", -7, G, 0, C},
      {"C flat down a semitone", -1, C | flat, 0, static_cast<unsigned char>(6 | sharp)},
      {"no root stays none", 5, 0, 0, 0},
      {"both accidental bits count as neither", 2, D | sharp | flat, 0, 3},
  };
  // Compared as int, so that a failure prints the numbers rather than characters.
  for (const Case& c : cases)
    EXPECT_EQ(int(CTransposeGuch(c.semitones, 0, 0).TransposeRoot(c.root, c.keyHint)), int(c.expected)) << c.what;
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
