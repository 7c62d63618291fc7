// The sharp key-signature searches. A sharp is found as two upright sticks:
// for the treble and bass clef by fixed blackness profiles of its seven
// positions, for the C clefs by profiles built per level and a pair search.
#pragma once

#include "recognition/recognizers/KeySignatureRecognizer.h"

class SharpSignatureRecognizer : public KeySignatureRecognizer {
 public:
  using KeySignatureRecognizer::KeySignatureRecognizer;

  // The treble and bass search: the first sharp by its profile, the second
  // 0.75 to 1.5 line distances right of it, both on two sticks of like ink,
  // then the others in a window as wide as the first two.
  int FindInStave(CLocStave& stave, KeySignature* table, int n) override;
  virtual void FillBlacknessParams(BlacknessParams (&profiles)[KeySignature::kMaxRects]);
  virtual void FillLevels(int (&levels)[KeySignature::kMaxRects]);
  virtual bool ExtraSticksTests(const CLocStave& stave, const StickPair& first, const StickPair& second) const;

  // The sticks of a sharp whose left stick is at column c: the right one at
  // the strip of most ink a third to one line distance right of it.
  bool FindSticks(const CLocStave& stave, int c, int level, StickPair& out) const;
  // The sharp's rectangle on its two sticks; empty unless the library
  // calls it a sharp.
  varnok::Rect RecognizeSharp(const CLocStave& stave, const varnok::Rect& a, const varnok::Rect& b, int level) const {
    return RecognizeOnSticks(stave, a, b, level, varnok::AccSharp);
  }
  // The strip of most ink in [s0, c + d - 1] (the first on a tie); -1 when
  // the span is empty or wider than 300 columns.
  int FindSecondStick(const CLocStave& stave, int c, int level) const;
  // The two sticks of the rectangle: the only two strip maxima rising
  // (d + 2) / 5 above both sides. False otherwise, or for a rectangle wider
  // than 1000 columns.
  bool FindSharpSticks(const varnok::Rect& r, const CLocStave& stave, StickPair& out) const;
  // The local maxima of values[from, to) that rise at least rise above a
  // value on each side; appends their indexes (at most 100 in all).
  static void FindMaxima(const int* values, int from, int to, int rise, int* out, int& count);

 protected:
  void RecognizeRemainingSharps(const CLocStave& stave, KeySignature& entry, StickPair last, int span);

  BlacknessParams m_profiles[KeySignature::kMaxRects];
  int m_levels[KeySignature::kMaxRects] = {};
};

class TrebleSharpSignatureRecognizer : public SharpSignatureRecognizer {
 public:
  using SharpSignatureRecognizer::SharpSignatureRecognizer;
  void InitKeySignatureStruct(KeySignature& entry) override;
  void FillBlacknessParams(BlacknessParams (&profiles)[KeySignature::kMaxRects]) override;
  void FillLevels(int (&levels)[KeySignature::kMaxRects]) override;
  // The space between the two sharps is white at level 7.
  bool ExtraSticksTests(const CLocStave& stave, const StickPair& first, const StickPair& second) const override;
};

class BassSharpSignatureRecognizer : public SharpSignatureRecognizer {
 public:
  using SharpSignatureRecognizer::SharpSignatureRecognizer;
  void InitKeySignatureStruct(KeySignature& entry) override;
  void FillBlacknessParams(BlacknessParams (&profiles)[KeySignature::kMaxRects]) override;
  void FillLevels(int (&levels)[KeySignature::kMaxRects]) override;
  // The first sharp is white at level 7, the second at level 1.
  bool ExtraSticksTests(const CLocStave& stave, const StickPair& first, const StickPair& second) const override;
};

// The sharps of the tenor, alto and soprano clef, all tagged clef 2.
class CClefSharpSignatureRecognizer : public SharpSignatureRecognizer {
 public:
  using SharpSignatureRecognizer::SharpSignatureRecognizer;
  int FindInStave(CLocStave& stave, KeySignature* table, int n) override;
  int FindFirstTwoAccidentals(CLocStave& stave, int x, KeySignature& entry) override;
  void FindRemainingAccidentals(CLocStave& stave, KeySignature& entry) override;
  // White bands beside the first two sharps, by the levels of the pattern.
  bool ExtraSticksTests(const CLocStave& stave, const StickPair& first, const StickPair& second) const override;

  // A sharp's profile at the level: ink next to it, white far from it.
  static BlacknessParams CreateSharpBlacknessParams(int level);
  // A pair of sticks in columns [from, to]: -1 without a left stick, 0
  // without a right one, 1 with both.
  int FindPotencialSharp(const CLocStave& stave, int from, int to, const BlacknessParams& left,
                         const BlacknessParams& right, StickPair& out) const;
  // The sticks' ink sits at the sharps' own levels rather than one higher or
  // lower.
  bool PitchTest(const CLocStave& stave, const StickPair (&sharps)[2], const int (&levels)[2]) const;

 private:
  const int* m_pattern = nullptr;
  StickPair m_lastPair;
};
