// One beam, or a stack of touching beams, at one end of a stem: where it
// starts and ends, how thick one beam is, how many lie in the stack and its
// slope. The beam is found by tracing its outer edge in the run-length page
// away from the stem (RecognizeFirst); further beams of a stack separated by
// paper are looked for beside a known one (RecognizeNext). The joins put
// together the pieces traced on both sides of a stem or along a beam.
//
// While a beam is traced, m_ptLeft is the start at the stem and the points
// lie on the traced edge (the bottom edge, with a negative thickness, for a
// beam traced upward); Normalize orders the ends left to right on the top
// edge with a positive thickness. Every scan uses trace buffer 4 of the
// stave and stops at the number of values that buffer holds.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinTypes.h"

class CBeamChunkData;
class CLocPage;
class CLocStaveParams;
namespace varnok {
struct HorParlgrm;
}

class CLocBeam {
 public:
  // A least-squares line y = slope * x + intercept.
  struct TLinApprox {
    double m_dSlope = 0;
    double m_dIntercept = 0;
  };

  explicit CLocBeam(const CLocPage* page) : m_pPage(page) {}
  // A beam found as a parallelogram: its top edge and its height.
  CLocBeam(const varnok::HorParlgrm& p, const CLocPage* page);

  void Clear();
  void SetFirstBeam(CPoint left, CPoint right, int thickness);

  // Traces a beam from (x, y), the stem's side at its end, toward xToward;
  // the top edge is traced when y < yToward (the beam hangs below the
  // start), the bottom edge otherwise.
  BOOL RecognizeFirst(int x, int y, int xToward, int yToward, CLocStaveParams& params);
  // Looks for the next beam of a stack in the band yTop..yBottom (yTop >
  // yBottom searching upward) between the stem side xFrom and xTo, parallel
  // to a known beam of the slope. On success the band is moved onto the beam
  // found and yFar is its far edge.
  static BOOL RecognizeNext(int& yTop, int& yBottom, int& yFar, int xFrom, int xTo, double slope,
                            CLocStaveParams& params, const CLocPage& page);

  // Makes this beam from the pieces traced left and right of a stem; the
  // result is the new m_bRecognized.
  int JoinLeftRightBeams(CLocBeam& left, CLocBeam& right);
  // Merges other into this beam when both are parts of one beam, at most
  // maxGap apart and joined by ink.
  BOOL JoinIfTheSame(CLocBeam& other, int maxGap, CLocStaveParams& params);
  // Slope and intercept become the means weighted by the two lengths.
  void JoinSlope(CLocBeam& other);
  void CorrectSlope();
  // Splits the stack's total thickness again against the stave's beam
  // thickness, one beam more or fewer.
  void CorrectNumBeams(CLocStaveParams& params);
  void Normalize();
  // Moves the ends to columns x1 and x2 along the beam.
  void CorrectLength(int x1, int x2);

  int YFromBeam(int x) const { return YFromLine(x, m_ptLeft, m_dSlope); }
  static int YFromLine(int x, const CPoint& p, double slope);
  static int YDistFromLine(CPoint& p, CPoint& origin, double slope);

  // The box is joined to the beam by ink: the squares between the two are
  // dark enough.
  BOOL CanBeAdjacentBeamPart(const CRect& r, CLocStaveParams& params) const;
  // The box is at least 5/8 ink; boxes under 3 pixels wide or high always are.
  BOOL CanBeBeamPart(CRect& r, short* buffer);
  // The thinnest ink run taken for a beam on the stave.
  static int GetMinBeamThickness(const CLocStaveParams& params);
  BOOL IsLengthGood(int n, CLocStaveParams& params);
  static BOOL AreLinApproxSimilar(TLinApprox& a, TLinApprox& b);

  int m_bRecognized = 0;
  CPoint m_ptLeft{0, 0};
  CPoint m_ptRight{0, 0};
  int m_nThickness = 0;
  int m_nBeams = 0;
  double m_dSlope = 0;
  double m_dIntercept = 0;
  const CLocPage* m_pPage;
  // The score beam made for this beam when it was inserted; not owned.
  CBeamChunkData* m_pScoreBeam = nullptr;

  // Steps of the tracing, open to tests. The edge's y per column from x on
  // in the direction of step, into ys (n values).
  void FindOuterContour(int x, int y, int step, int topEdge, int& n, short* ys, CLocStaveParams& params) const;
  // The beam count and the thickness of one beam over the traced columns;
  // may shorten n.
  BOOL CheckThickness(int x, int step, int& n, short* ys, CLocStaveParams& params);
  // The slope as the mean of line fits over windows of the edge; may
  // shorten n.
  BOOL CheckSlope(int x, int step, int& n, short* ys, CLocStaveParams& params);
  static void LinearApproximation(int x, int step, int n, const short* ys, TLinApprox& out);
  // Ink of each column of a band following the slope from origin; the
  // counts' least, largest and rounded mean value.
  static void SkewedVerticalProjection(CPoint origin, CSize size, double slope, short* counts, int& minCount,
                                       int& maxCount, int& meanCount, CLocStaveParams& params,
                                       const CLocPage& page);
};
