// The key-signature searches over the staves of a recognition page. Each
// recogniser looks for one pattern of accidentals (sharps, flats or
// cancelling naturals at the fixed staff positions of a key) on every stave,
// without knowing the stave's clef, and confirms every accidental with the
// recognition library's symbol network. The key-signature manager runs
// them and resolves their overlapping candidates.
//
// The measurements read the page's run-length image through the stave's
// trace buffer 4 and take the rows of every level from the stave cut at one
// stated column, so skewed and bent staves are followed. A strip at column
// c is the two columns c and c + 1; ratios are per mille.
#pragma once

#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/KeySignature.h"
#include "varnok/Rect.h"
#include "varnok/SymbolType.h"

class CLocPage;
class CLocStave;

struct StickPair;

class KeySignatureRecognizer {
 public:
  static constexpr int kMaxCandidates = 128;

  // One band of a blackness profile: the ink of a strip over the band of
  // the level (one level above to one level below) must be at least or at
  // most the threshold.
  struct LevelBlackness {
    int level;
    int threshold;
    bool atLeast;
  };
  // The blackness profile of one accidental (or one of its sticks): up to 20
  // bands in insertion order and the accidental's own level.
  struct BlacknessParams {
    static constexpr int kMaxLevels = 20;
    LevelBlackness levels[kMaxLevels];
    int count = 0;
    int level = 0;
    // Ignored once 20 bands are there.
    void InsertLevel(int l, int threshold, bool atLeast);
  };

  explicit KeySignatureRecognizer(CLocPage& page) : m_page(page) {}
  virtual ~KeySignatureRecognizer() = default;
  KeySignatureRecognizer(const KeySignatureRecognizer&) = delete;
  KeySignatureRecognizer& operator=(const KeySignatureRecognizer&) = delete;

  // Every stave of the page in order (the leading created staves); returns
  // how many candidates the table holds, never more than the capacity.
  virtual int Recognize(KeySignature* table, int capacity = kMaxCandidates);
  // Appends the stave's candidates from index n; returns the new count. The
  // search of the family's base: the first two accidentals from a column,
  // then the rest, then on after the last one.
  virtual int FindInStave(CLocStave& stave, KeySignature* table, int n);
  virtual void InitKeySignatureStruct(KeySignature& entry);
  // -1 when no pair of accidentals is left from column x.
  virtual int FindFirstTwoAccidentals(CLocStave& stave, int x, KeySignature& entry);
  virtual void FindRemainingAccidentals(CLocStave& stave, KeySignature& entry);

  // The shared measurements, open to the family and to tests.
  // The cut of the stave at column x.
  StaveVCut Cut(const CLocStave& stave, int x) const;
  // The row of a level at a cut.
  static int Row(const StaveVCut& cut, int level);
  // The ink of the columns [x, x + width) over rows [top, bottom); 0 when
  // the area is empty or leaves the page.
  int Ink(const CLocStave& stave, int x, int width, int top, int bottom) const;
  // The first column of [from, to] at which every band of the profile finds
  // a strip at the column or one of the next two, moved to the offset most
  // bands used; -1 when none.
  int FindBlackness(const CLocStave& stave, int from, int to, const BlacknessParams& profile) const;
  // The centre of the plateau of largest strip ink near column x, over the
  // rows three levels either side of the level.
  int FindMaximumProjectionInAdjacentArea(const CLocStave& stave, int x, int level) const;
  // A pair of sticks of one accidental (a sharp or a natural) in columns
  // [from, to]: -1 without a left stick, 0 without a right one within a line
  // distance of it, 1 with both.
  int FindStickPair(const CLocStave& stave, int from, int to, const BlacknessParams& left,
                    const BlacknessParams& right, StickPair& out) const;
  bool TouchesLevelCenter(const CLocStave& stave, const varnok::Rect& r, int level) const;
  bool IntersectsSpace(const CLocStave& stave, const varnok::Rect& r, int level) const;
  static int GetFlatWidth(const CLocStave& stave);
  // The library's symbol network sees this symbol type in the rectangle.
  bool IsSymbol(const varnok::Rect& r, varnok::SymbolType type) const;
  // No strip from the left stick to the right stick (less the margin) holds
  // more than the threshold of ink in the band of the level.
  bool EmptySpace(const CLocStave& stave, const varnok::Rect& left, const varnok::Rect& right, int level,
                  int threshold, int margin) const;
  // Both sticks hold ink, the lesser at least 750 thousandths of the larger.
  bool SticksTest(const CLocStave& stave, const varnok::Rect& a, const varnok::Rect& b) const;
  // The rectangle of an accidental on two sticks at the level, with a third
  // of a line distance either side: three levels up and down for a sharp,
  // three and a half for a natural; empty unless the library calls it that
  // symbol type.
  varnok::Rect StickRect(const CLocStave& stave, const varnok::Rect& a, const varnok::Rect& b, int level,
                         varnok::SymbolType type) const;
  varnok::Rect RecognizeOnSticks(const CLocStave& stave, const varnok::Rect& a, const varnok::Rect& b, int level,
                                 varnok::SymbolType type) const;
  static int LineDistance(const CLocStave& stave);

 protected:
  CLocPage& m_page;
  int m_capacity = kMaxCandidates;
};

// Two sticks of one accidental, left (a) and right (b).
struct StickPair {
  varnok::Rect a{0, 0, 0, 0};
  varnok::Rect b{0, 0, 0, 0};
};
