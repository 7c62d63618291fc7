// Whole notes in a band of a stave: the pixel work of the whole-note search.
// Across its width a whole note shows black, white, black (its two thick
// sides and its hole); windows one and a half line distances wide slide
// over the band, those that show it are thinned out, and the library's
// whole-note networks (one for notes on a line, one for notes in a space)
// confirm each one left.
//
// A staff position is 136 - level: level 0 the top line, each level half a
// line distance further down.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "recognition/localizers/Array.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocStave;
class CRLE;

class WholeNotesRecognizer {
 public:
  static constexpr int kMaxTriples = 10000;

  // A found whole note; all zero when nothing was found.
  struct WholeNote {
    varnok::Rect rect{0, 0, 0, 0};
    int position = 0;
    int stave = 0;
    bool empty() const { return rect.width == 0 && rect.height == 0 && position == 0 && stave == 0; }
  };
  // A window that showed black, white, black: its side score (per mille)
  // and the ink of its middle third.
  struct Triple {
    varnok::Rect rect{0, 0, 0, 0};
    int score = 0;
    int middleBlack = 0;
  };
  using Triples = Array<Triple, kMaxTriples>;

  explicit WholeNotesRecognizer(CLocPage& page) : m_page(page) {}

  // On the staves: the whole notes of a left-over area, each level of its
  // stave whose row lies in the area searched as a band.
  void Recognize(const varnok::Rect& area, std::vector<WholeNote>& found);
  // On ledger lines: a band one line distance high around the line.
  void RecognizeUsingMiddle(const varnok::Rect& line, CLocStave& stave, int level, std::vector<WholeNote>& found);

  // Every window of the band that shows black, white, black, thinned out,
  // then confirmed by the in-space network.
  void RecognizeOnSpace(const varnok::Rect& band, CLocStave& stave, int level, std::vector<WholeNote>& found) const;
  // The windows from the blackest down, close neighbours of a chosen one
  // skipped; those with two black sides go to the on-line network.
  void RecognizeOnLine(const varnok::Rect& band, CLocStave& stave, int level, std::vector<WholeNote>& found) const;
  // The side score (per mille) when the window shows black, white, black;
  // 0 when it does not. split receives the right part's first column.
  int FindBlackSpaceBlack(const varnok::Rect& r, CLocStave& stave, int* split) const;
  // Both sides black (a staff line may cross the hole).
  bool IsBlackBlack(const varnok::Rect& r, CLocStave& stave) const;
  // Keeps, among the newest triple and the earlier ones near it, the best.
  void UpdateTriples(Triples& triples) const;
  WholeNote RecognizeByNet(const varnok::Rect& r, int level, const CLocStave& stave, bool onLine) const;

  // For each start column i of r (0 to width - k) the ink of the k columns
  // from r.x + i over r's rows, appended to sums; buffer holds r.width
  // entries.
  static void ComputeColumnSums(const CRLE& rle, const varnok::Rect& r, int k, Array<int, kMaxTriples>& sums,
                                short* buffer);

 private:
  // The band widened to a window's width when narrower; false when it does
  // not lie wholly inside the page.
  bool PrepareBand(varnok::Rect& band, const CLocStave& stave) const;
  // The part's score: the quarters' largest (side) or smallest (middle)
  // two-column sums, per mille of 2 x height; total receives their sum.
  int PartScore(const varnok::Rect& r, int from, int to, bool side, int* total) const;
  int Ink(const varnok::Rect& r) const;

  CLocPage& m_page;
  mutable std::vector<short> m_buffer;
};

// The columns of the window's hole: its middle third.
varnok::Rect ComputeWhiteSpaceRect(const varnok::Rect& r);
// Window and ink: the blackest first.
bool PairComparator(const std::pair<varnok::Rect, int>& a, const std::pair<varnok::Rect, int>& b);
