// The flat key-signature searches. A flat is found through its stem, one of
// the stave's thick sticks: where the stem of each of the seven flats may
// and may not reach is a section of level tests, per clef; the treble clef
// has fixed tests of its own.
#pragma once

#include <vector>

#include "recognition/recognizers/KeySignatureRecognizer.h"

class FlatSignatureRecognizer : public KeySignatureRecognizer {
 public:
  // One test of a stem: touches the centre of the level (test 1) or meets
  // the space of the level (any other test), with the expected answer.
  struct SectionLevel {
    int level;
    unsigned char test;
    bool expected;
  };
  // The tests that always apply (up to 10) and those that apply only to a
  // stem more than a flat width right of the previous one (up to 11).
  struct Section {
    SectionLevel levels[10];
    int count = 0;
    SectionLevel conditional[11];
    int conditionalCount = 0;
    void InsertLevel(int level, unsigned char test, bool expected);
    void InsertConditionalLevel(int level, unsigned char test, bool expected);
  };
  static constexpr unsigned char kTouches = 1, kSpace = 2;

  FlatSignatureRecognizer(CLocPage& page, KeySignature::CLEF clef);

  void InitKeySignatureStruct(KeySignature& entry) override;
  int FindFirstTwoAccidentals(CLocStave& stave, int x, KeySignature& entry) override;
  void FindRemainingAccidentals(CLocStave& stave, KeySignature& entry) override;

  // The first thick stick, by column, strictly right of from and before
  // end that is at least `tall` rows tall, shares at least `shared` rows
  // (one at the least) with the rows (when given) and passes the section
  // (its conditional tests too when there is no previous rectangle or the
  // stick lies more than a flat width right of it); empty when none.
  varnok::Rect FindPotencialFlat(const CLocStave& stave, int from, int end, const Section& section,
                                 const varnok::Rect* previous, const varnok::Rect* rows, int shared = 1,
                                 int tall = 0) const;
  // The flat on the stem at the level, confirmed by the library; for a first
  // flat no thick stick right of the stem may reach below it. Empty when
  // no candidate passes.
  varnok::Rect RecognizeFlat(const CLocStave& stave, int level, const varnok::Rect& stem, bool first) const;
  // A flat on a line has ink just above the line right of its stem.
  bool RecognizeFlatAdditionalTest(const CLocStave& stave, int level, const varnok::Rect& candidate,
                                   const varnok::Rect& stem) const;
  bool Passes(const CLocStave& stave, const SectionLevel& test, const varnok::Rect& stick) const;
  // Flat k (2..6, counted from 0) within two line distances right of flat
  // k - 1, its stem meeting the rows of flat k - 2; empty when none.
  varnok::Rect FindFlat(const CLocStave& stave, const KeySignature& entry, int k);
  const Section& GetSection(int k) const { return m_sections[k]; }
  const int* GetLevels() const { return m_levels; }

 protected:
  // The stave's thick sticks by increasing column.
  static std::vector<varnok::Rect> SticksByColumn(const CLocStave& stave);
  void FillSections();

  KeySignature::CLEF m_clef;
  Section m_sections[KeySignature::kMaxRects];
  int m_levels[KeySignature::kMaxRects] = {};
  // The stems of the flats of the entry being filled.
  varnok::Rect m_stems[KeySignature::kMaxRects];
};

class TrebleFlatSignatureRecognizer : public FlatSignatureRecognizer {
 public:
  explicit TrebleFlatSignatureRecognizer(CLocPage& page) : FlatSignatureRecognizer(page, KeySignature::Treble) {}
  // Every thick stick that passes as the first flat's stem is tried and
  // yields its own candidate.
  int FindInStave(CLocStave& stave, KeySignature* table, int n) override;

  // Flats 3 to 7 on the sticks after the previous flat's stem (index
  // previous): the index of the new flat's stem, -1 when there is none.
  using Sticks = std::vector<varnok::Rect>;
  int FindFlat3(const CLocStave& stave, const Sticks& sticks, int previous, KeySignature& entry);
  int FindFlat4(const CLocStave& stave, const Sticks& sticks, int previous, KeySignature& entry);
  int FindFlat5(const CLocStave& stave, const Sticks& sticks, int previous, KeySignature& entry);
  int FindFlat6(const CLocStave& stave, const Sticks& sticks, int previous, KeySignature& entry);
  int FindFlat7(const CLocStave& stave, const Sticks& sticks, int previous, KeySignature& entry);

 private:
  int FindTrebleFlat(const CLocStave& stave, const Sticks& sticks, int previous, int k, KeySignature& entry);
};
