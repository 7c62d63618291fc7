// Ledger lines above or below a stave within a column range, grouped into
// columns of stacked ledger lines, one group per place where a note or chord
// lies outside the stave. A ledger line is a band of two rows that is mostly
// ink over a window one and a half line distances wide, one line distance
// beyond the stave's outer line or beyond the ledger line found before.
#pragma once

#include <cstdint>
#include <vector>

#include "varnok/Rect.h"

class CLocPage;
class CLocStave;
class CLocStaveParams;

// The ledger lines of one stack, from the stave outward: each as x, its mean
// row as y, its width and a height of 1.
struct LedgerGroup {
  std::vector<varnok::Rect> lines;
  // The bounding rectangle of the lines; all zero without any.
  varnok::Rect UnionRect() const;
};

class LedgerLinesRecognizer {
 public:
  struct Ledger {
    varnok::Rect rect;
    int32_t meanRow = 0;
    int32_t referenceRow = 0;  // the staff line or ledger line it was searched from
    Ledger& operator+=(const Ledger& other);
  };

  explicit LedgerLinesRecognizer(const CLocPage& page) : m_page(page) {}

  // Appends to groups the groups of ledger lines found from column xFrom to
  // xTo above (or below) the stave of params.
  void Recognize(int xFrom, int xTo, bool above, const CLocStaveParams& params,
                 std::vector<LedgerGroup>& groups) const;

  // The steps. The first ledger lines beside the stave's outer line.
  void RecognizeFirstLedgerLines(int xFrom, int xTo, bool above, const CLocStaveParams& params,
                                 std::vector<Ledger>& tries) const;
  // Each ledger line found leads to a search one spacing further out; what
  // is found is appended and searched from in turn.
  void RecognizeRestLedgerLines(std::vector<Ledger>& tries, const CLocStaveParams& params) const;
  void LedgerTriesToLedgerLines(const std::vector<Ledger>& tries, std::vector<LedgerGroup>& groups) const;
  // The two-row bands of the area that are more than 700 of 1000 ink: their
  // bounding rectangle and mean centre row (an empty rectangle when none).
  Ledger FindLedgerLine(const varnok::Rect& area, const CLocStaveParams& params) const;
  // A ledger line at least half a line distance from its reference, on the
  // page and short of the neighbouring stave's nearest line.
  bool TestLedgerLine(const Ledger& ledger, const CLocStave& stave) const;

 private:
  const CLocPage& m_page;
};
