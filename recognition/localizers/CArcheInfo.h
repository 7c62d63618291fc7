// The record of one traced arc (slur or tie) or hairpin candidate of a
// recognised page: its body around the seed it was traced from, its two
// ends, the rectangle they span, the stave it belongs to, and the tests that
// decide whether the candidate is broken, lies between staves, repeats
// another candidate, or (for a hairpin) has a clean inside. It finally goes
// into the page score through the score creator.
#pragma once

#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "score-model/elements/IRecognisedArc.h"

class CLocPage;
class CLocScoreCreator;
class CLocStaveParams;
class CRLE;

class CArcheInfo : public IRecognisedArc {
 public:
  // The score editor's command identifiers of the kinds.
  static constexpr int kTie = 16414;
  static constexpr int kSlur = 16436;
  static constexpr int kCrescendo = 16504;
  static constexpr int kDecrescendo = 16505;

  CArcheInfo(CRLE* rle, CLocPage* page) : m_rle(rle), m_page(page) {}
  CArcheInfo(const CArcheInfo&) = default;
  CArcheInfo& operator=(const CArcheInfo&) = default;
  ~CArcheInfo() override = default;

  bool IsArc() const { return m_kind == kTie || m_kind == kSlur; }
  bool IsHairpin() const { return m_kind == kCrescendo || m_kind == kDecrescendo; }

  // The y at column x of the line through the two points (double precision,
  // truncated toward zero); the second point's y when both share a column.
  static int LineY(const CPoint& a, const CPoint& b, int x);
  int AscendingY(int x) const { return LineY(m_asc[0], m_asc[1], x); }
  int DescendingY(int x) const { return LineY(m_desc[0], m_desc[1], x); }

  // From the ends and the body: left = start x, right = end x; an arc that
  // hangs below reaches from its higher end down to the body's bottom, one
  // that does not from the body's top down to its lower end.
  bool CalculateBigRect();
  // The candidate is a broken piece rather than a whole arc.
  bool IsBrokenArc(const CLocStaveParams* params) const;
  // True when the body touches the band of stave s (within a tenth of a
  // line distance); otherwise it lies between staves and is given to the
  // nearer one (m_staff) and the answer is false.
  bool IsOnStave(const CLocStaveParams* params, int s, int staveCount);
  // This candidate repeats (or continues) the other one; the other may be
  // extended by it or replaced with a copy of it.
  bool IsPartOfOtherArc(CArcheInfo* other) const;
  // The inside of a hairpin is clean and its legs meet at the tip.
  bool RecognizeCrescendoGap(const CLocStaveParams* params) const;
  bool RecognizeDecrescendoGap(const CLocStaveParams* params) const;
  // Puts the candidate on its stave of the page score: hairpins as
  // hairpins, arcs as ties, or as slurs when slurAllowed; the inserted flag
  // records the outcome and an arc's kind becomes what was inserted.
  bool InsertToEMF(CLocScoreCreator& creator, int ctx, bool slurAllowed,
                   const std::vector<const CArcheInfo*>& others);

  // IRecognisedArc.
  CPoint GetStartPoint() const override { return m_start; }
  CPoint GetEndPoint() const override { return m_end; }
  int GetOrientation() const override { return m_orientation; }

  CRLE* m_rle;
  CRect m_rect{0, 0, 0, 0};  // the traced body
  int m_staff = 0;
  int m_kind = 0;
  CPoint m_asc[2] = {CPoint(0, 0), CPoint(0, 0)};  // ascending line
  double m_ascLength = 0;
  CPoint m_desc[2] = {CPoint(0, 0), CPoint(0, 0)};  // descending line
  double m_descLength = 0;
  int m_inserted = 0;
  CPoint m_start{0, 0};  // left end
  CPoint m_end{0, 0};    // right end
  CRect m_bigRect{0, 0, 0, 0};
  int m_orientation = 0;  // 1: the body lies below the ends (a bowl)
  CLocPage* m_page;

 private:
  // Ink share of the box (columns [x0, x1), rows [y0, y1)); 1.0 without area.
  double Fill(int x0, int x1, int y0, int y1) const;
  bool GapScan(const CLocStaveParams* params, bool crescendo) const;
};

// Ink share over the columns [x0, x1) and rows [y0, y1) of the run-length
// page; 1.0 for a box without area.
double InkShare(const CRLE& rle, int x0, int x1, int y0, int y1);
