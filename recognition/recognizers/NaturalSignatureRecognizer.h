// The search for runs of cancelling naturals at the positions of a key's
// accidentals. The clef is not known, so the positions of the sharps and
// flats of the treble, bass, tenor and alto clef are all tried; overlapping
// candidates of one stave are resolved before they are kept.
#pragma once

#include "recognition/recognizers/SharpSignatureRecognizer.h"

class NaturalSignatureRecognizer : public KeySignatureRecognizer {
 public:
  static constexpr int kPatterns = 8;
  // The two sticks of one natural, left (a) and right (b).
  using Natural = StickPair;

  using KeySignatureRecognizer::KeySignatureRecognizer;
  int FindInStave(CLocStave& stave, KeySignature* table, int n) override;

  static void FillLevels(int (&levels)[kPatterns][KeySignature::kMaxRects]);
  // A sharp's profile at the level; a restricted one keeps its far white
  // bands only above the level for a left stick, only below for a right one.
  static BlacknessParams CreateNaturalBlacknessParams(int level, bool leftStick, bool restricted);
  // The first two naturals of the pattern from column x: the column after
  // the second natural's left stick, -1 when the pattern is done.
  int FindFirstTwoNaturals(const CLocStave& stave, int x, const int* levels, KeySignature& entry, Natural& last);
  void FindRemainingNaturals(const CLocStave& stave, const int* levels, KeySignature& entry, Natural last);
  // At least three of the four sticks have their ink at the naturals' own
  // levels rather than one higher or lower.
  bool PitchTest(const CLocStave& stave, const Natural (&naturals)[2], const int (&levels)[2]) const;
  // The natural's rectangle on its two sticks; empty unless the library
  // calls it a natural.
  varnok::Rect RecognizeNatural(const CLocStave& stave, const Natural& pair, int level) const {
    return RecognizeOnSticks(stave, pair.a, pair.b, level, varnok::AccNatural);
  }
  // Among the candidates [from, n) of a stave that overlap, the one with
  // more naturals stays, on a tie the first; returns the new count.
  static int ResolveConflicts(KeySignature* table, int from, int n);

 private:
  int FindPotencialNatural(const CLocStave& stave, int from, int to, const BlacknessParams& left,
                           const BlacknessParams& right, Natural& out) const;
};
