// The arc localizer of one recognised page: finds slurs and ties on the
// cleaned page (stems, noteheads, beams and most other symbols already
// removed), keeps every accepted arc as a CArcheInfo record, and later puts
// them into the page score: first every arc that can be a tie, then the
// others as slurs.
//
// Seeds are one-row black runs wider than half a notehead; each is traced
// down (an arch, from the top-down scan) or up (a bowl, from the bottom-up
// scan) along both arms, outside the stave (where an arm may cross the
// outermost staff line at its end) or within it (where every staff line
// crosses the arc). Short ties between neighbouring noteheads, too flat for
// the seed search, are found from the noteheads and confirmed by the
// short-tie network. All coordinates are page-image pixels, x to the right
// and y downwards; right and bottom edges of a CRect are exclusive.
#pragma once

#include <memory>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CArcheInfo.h"
#include "recognition/localizers/CEnding.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CTuplet.h"
#include "varnok/HorParlgrm.h"
#include "varnok/Rect.h"
#include "varnok/VerLine.h"

class CLocNote;
class CLocPage;
class CLocScoreCreator;
class CRLE;
struct RECOGNIZED_PAGE_INFO;

// The cross-section of an arc's arm in one column: its vertical black runs,
// top to bottom.
struct VerDashedLine {
  std::vector<varnok::VerLine> runs;
  bool empty() const { return runs.empty(); }
  int top() const { return runs.front().top; }
  int bottom() const { return runs.back().bottom; }
  int height() const { return bottom() - top() + 1; }
  varnok::VerLine toVerLine() const { return varnok::VerLine(top(), bottom()); }
  varnok::VerLineX toVerLineX(int x) const { return varnok::VerLineX(top(), bottom(), x); }
};

// One arm of a tie between its two ends (by x); each end {0, -1, 0} until set.
struct CLocTieSegment {
  varnok::VerLineX left{0, -1, 0}, right{0, -1, 0};
  bool isEmpty() const {
    return (left.top == 0 && left.bottom == -1) || (right.top == 0 && right.bottom == -1);
  }
  int width() const { return right.x - left.x + 1; }
  int height() const;
  // The arm rises, or stays level, to the right.
  bool isAscending() const { return right.top <= left.top || right.bottom <= left.bottom; }
  varnok::Rect toRect() const;
};

class CLocArches {
 public:
  // Why an arm continuation stopped.
  enum ContinueArcReturnReason { kRanOut = 0, kStaffLine = 2, kObstacle = 3 };

  CLocArches(CRLE* rle, CLocPage* page);
  ~CLocArches();
  CLocArches(const CLocArches&) = delete;
  CLocArches& operator=(const CLocArches&) = delete;

  // Deletes every arc and every ending.
  void Clear();

  // The whole search of one page: each stave's band, then the short ties of
  // the stave, then the closed loops of the page are removed.
  void Localize(RECOGNIZED_PAGE_INFO* info, PageDescr* page, int16_t* (*tables)[11]);
  // The seed search inside one stave band.
  void LocalizeInRect(const CRect& band);
  // One seed run; true when it was handed to the recognisers.
  bool RecognizeArc(CRect& seed, bool fromTop);
  // Slur and tie acceptance of one seed; true when an arc was added.
  bool RecognizeTiesAndSlurs(const CRect& seed, bool fromTop);
  // Puts the arcs into the page score: first as ties only, then what is
  // left as slurs (an arc enclosed between two ties as a tie only).
  void InsertToEMF(CLocScoreCreator& creator, int ctx, CLocPage* page);

  // Makes stave i the current stave (its parameters are copied).
  void SetCurrentStave(int i);
  int GetCurrentStave() const { return m_currentStave; }
  int GetStaveCount() const { return m_staveCount; }
  void SetStaveCount(int n) { m_staveCount = n; }
  const CLocStaveParams& GetParams() const { return m_params; }
  // Geometry of the current stave (or of stave n) at column x.
  int TopEdge(int x) const;
  int BottomEdge(int x) const;
  int TopEdge(int n, int x) const;
  int BottomEdge(int n, int x) const;
  // The band searched for stave i.
  CRect StaveBand(int i) const;

  int GetArcCount() const { return int(m_arcs.size()); }
  CArcheInfo& GetArc(int i) { return *m_arcs[size_t(i)]; }
  const CArcheInfo& GetArc(int i) const { return *m_arcs[size_t(i)]; }
  void AddArc(const CArcheInfo& a) { m_arcs.push_back(std::make_unique<CArcheInfo>(a)); }
  CArcheInfo MakeArc() const { return CArcheInfo(m_rle, m_page); }

  // Queries of the acceptance.
  bool CheckThickness(CRect r) const;
  bool CheckThicknessOnStave(CRect r) const { return CheckThickness(r); }
  CRect FindArcBody(const CRect& r, bool fromTop) const;
  bool IsOnStem(const CArcheInfo* a) const;
  bool IsPartOfOtherArc(CArcheInfo* a);
  bool IsPartOfOtherArcOnStave(CArcheInfo* a);
  bool IsBadArcOnStave(const CArcheInfo* a) const;
  bool IsWholeNotesLongTie(const CArcheInfo& a) const;
  int CorrectStaffNum(int stave, int direction, int x, int y) const;
  bool CorrectExistingArc(const CArcheInfo& a) const;
  void FindAdjacentArches(const CArcheInfo& a, std::vector<const CArcheInfo*>& out) const;
  bool IsDuplicateArche(int i) const;
  // Removes arcs that close a loop with an opposite arc (a notehead or a
  // letter traced once from above and once from below), and bowls above
  // the first stave with the arches they span; true when any went.
  bool RemoveCircles();

  // Tracing. The seed rectangle becomes the arc body when the trace gets
  // that far.
  bool IsTurnedDown(CRect& seed);
  bool IsTurnedUp(CRect& seed);
  bool IsTurnedDownOnStave(CRect& seed);
  bool IsTurnedUpOnStave(CRect& seed);
  // One arm followed row by row from p, the left arm by the left ends of
  // its runs and the right arm by the right ends, down (an arch's arms) or
  // up (a bowl's). Off the stave a paper gap of up to 3 pixels is jumped
  // and an obstacle (a run much wider than the arm, or a wide run at the
  // stave's or the neighbour's edge) is crossed by the AddStavePart
  // members, after which the trace goes on; on the stave the first gap ends
  // the trace and an obstacle (a staff line) is stepped over once by the
  // StepOverLine members. False when p is on paper; otherwise end holds
  // the last accepted point. atSeed: the trace starts at the seed, so its
  // crossings may take their line from the trace's start.
  bool GoLeftDown(CPoint p, CPoint& end, bool atSeed);
  bool GoRightDown(CPoint p, CPoint& end, bool atSeed);
  bool GoLeftUp(CPoint p, CPoint& end, bool atSeed);
  bool GoRightUp(CPoint p, CPoint& end, bool atSeed);
  bool GoLeftDownOnStave(CPoint p, CPoint& end);
  bool GoRightDownOnStave(CPoint p, CPoint& end);
  bool GoLeftUpOnStave(CPoint p, CPoint& end);
  bool GoRightUpOnStave(CPoint p, CPoint& end);
  // Past an obstacle met below (above) q, the left end of the last good
  // row's run, along the straight line the arm arrived on (from where the
  // arm's ink reaches the last good row to the middle of that row's run);
  // s is the trace's start. False when the line does not get two rows and
  // two columns past the obstacle (end unchanged). Off the stave the trace
  // resumes beyond the obstacle when the run there is thinner than a half
  // notehead, and end moves past it in any case; on the stave end moves
  // past it only onto such a thin run.
  bool AddStavePartLeftDown(CPoint q, CPoint& end, CPoint s, bool atSeed);
  bool AddStavePartRightDown(CPoint q, CPoint& end, CPoint s, bool atSeed);
  bool AddStavePartLeftUp(CPoint q, CPoint& end, CPoint s, bool atSeed);
  bool AddStavePartRightUp(CPoint q, CPoint& end, CPoint s, bool atSeed);
  bool StepOverLineLeftDown(CPoint q, CPoint& end, CPoint s, bool limit);
  bool StepOverLineRightDown(CPoint q, CPoint& end, CPoint s, bool limit);
  bool StepOverLineLeftUp(CPoint q, CPoint& end, CPoint s, bool limit);
  bool StepOverLineRightUp(CPoint q, CPoint& end, CPoint s, bool limit);
  void GetStaveEdges(CPoint p, int& upper, int& lower) const;

  // Endings: the line of a seed from the top-down scan that lies off its
  // stave, is thin, long and straight, with a hook down at one end or both;
  // true when it was appended as a new ending.
  bool RecognizeEndings(CRect seed);
  // An ending of the list contains the rectangle.
  bool IsEnding(CRect r) const;
  // The rectangle's top row lies on an ending's line: within the thickness
  // of its top and along more than half of the shorter of the two.
  bool LiesOnEndingLine(const CRect& r, int thickness) const;
  // Reads the numbers written under the start of the ending.
  void RecognizeNumbersForEnding(CEnding* e);
  int GetEndingCount() const { return int(m_endings.size()); }
  const CEnding& GetEnding(int i) const { return *m_endings[size_t(i)]; }
  void AddEnding(const CEnding& e) { m_endings.push_back(std::make_unique<CEnding>(e)); }
  // Queries of the ending search: a second dense horizontal line in the
  // lower half of r off the staves; a stem's beam part meets the rectangle;
  // the mean thickness of the line whose top row is r.top (each column at
  // most a beam thickness).
  bool HasAnotherHorizontalLine(const CRect& r) const;
  bool IsBeam(const varnok::Rect& vr) const;
  double CalculateWidth(CRect r, const CLocStaveParams* params) const;
  // Widens r to both ends of the thin horizontal line through its bottom
  // row (bridging gaps of up to 2 pixels on the left and 4 on the right);
  // the ends are given back, the right one a row lower than found.
  void HorizontalLine(CRect& r, bool bridge, CPoint* leftEnd, CPoint* rightEnd) const;

  // Hairpins. A seed that is the top of a wedge opening to the right
  // (crescendo) or to the left (decrescendo) with a clean inside becomes a
  // hairpin; the seed becomes its body.
  bool RecognizeCrescendo(CRect& seed);
  bool RecognizeDecrescendo(CRect& seed);
  // Straight lines going down: the left end of the stroke through p (NDLgoDown)
  // or the right end of the stroke through q (NonAscendingLine), followed
  // row by row; p (q) ends at the line's lowest point. False when the trace
  // stalls on something vertical or does not get below its start.
  bool NDLgoDown(CPoint& p, CPoint& q, CArcheInfo* arc) const;
  bool NonAscendingLine(CPoint& p, CPoint& q, CArcheInfo* arc) const;
  // The rectangle holds a long pedal line of the stave: one registered
  // already, or one the page's long-pedal recogniser finds now, which is
  // then registered (merged into a registered one it meets).
  bool IsLongPedal(const CRect& r, int stave);

  // Short ties and tie ends.
  void LocalizeShortTies();
  void LocalizeShortTie(const varnok::Rect& left, const varnok::Rect& right, int dir);
  varnok::Rect GetShortTieArea(const varnok::Rect& left, const varnok::Rect& right, int dir) const;
  bool CanBeShortTie(const varnok::Rect& left, const varnok::Rect& right, int dir, const varnok::Rect& run,
                     CPoint s, CPoint e) const;
  CPoint ContinueShortArc(const varnok::VerLineX& start, int hdir, int dir) const;
  void ImproveTie_newAlgorithm(const varnok::Rect& seed, CPoint& start, CPoint& end, bool fromTop) const;
  bool FindArcBodyClosestNotes(const varnok::Rect& seed, CPoint start, CPoint end, bool fromTop,
                               const CLocNote*& left, const CLocNote*& right) const;
  varnok::Rect FindSearchArea(const CLocNote& note, int hdir, bool fromTop) const;
  void FindTiesEndings(const varnok::Rect& area, int hdir, std::vector<CLocTieSegment>& out) const;
  CLocTieSegment ContinueArc(const varnok::VerLineX& start, int hdir, int dir, bool passObstacles,
                             ContinueArcReturnReason& reason, std::vector<varnok::VerLineX>* trace) const;
  bool CheckIfGoodEnding(const CLocTieSegment& seg, const CPoint& p, int hdir, bool fromTop) const;
  int PassVerticalObstacle(const VerDashedLine& last, int x, int hdir, int dir, VerDashedLine& out) const;
  int FindIntersectingStaffLine(const varnok::VerLine& v, int x) const;

  // Tuplets. The searches run only when the page asks for tuplets (see
  // SetTupletsOn); the queries, the removal of arcs on brackets and the
  // insertion always.
  void SetTupletsOn(bool on) { m_tupletsOn = on; }
  bool GetTupletsOn() const { return m_tupletsOn; }
  // Numbers by the beam groups of the page; always false.
  bool RecognizeBeamTuplet();
  // One beam line of group g; fills t on success.
  bool RecognizeBeamTuplet(const varnok::HorParlgrm& beam, int g, CTuplet* t);
  // Moves the number area r beyond the noteheads of group g.
  void MakeBeamNumberRectSkipNotes(CRect& r, int g);
  // The number (2 to 10) in the area, its rectangle in found; -1 otherwise.
  int RecognizeTupletNumber(CRect& found, const CRect& area, int direction, CLocStaveParams* params, bool flag);
  // A bracket from a top-down seed outside the stave; always false.
  bool RecognizeTuplet(CRect seed);
  bool RecognizeHorizontalTuplet(CRect r);
  // Keeps t, unless a listed tuplet covers it or takes it as its missing half.
  void InsertTuplet(CTuplet& t);
  // Brackets beside the digits the page has read (3, 5 and 6).
  void RecognizeTupletsStartingFromNumbers();
  void RecognizeTupletNextToNumber(const varnok::Rect& num, int value, bool leftSide);
  // True when the traced arc is (part of) a tuplet bracket; the tracer
  // then drops it.
  bool ChangeArcToTuplet(CArcheInfo a);
  bool IsRecognizedTupletInArchLocation(const CArcheInfo& a, const CTuplet& t, bool& inside) const;
  // Completes the half brackets of the list; always true.
  bool RecognizeHalfHorizontalTuplets();
  // Drops arcs lying on the parts of bracket tuplets.
  void RemoveArcsOnTuplets();
  bool IsTuplet(const CRect& r) const;
  bool IsTupletValid(int i) const;
  bool IsTupletDuplicate(unsigned i) const;
  // The first valid tuplet whose number covers rect; null when none.
  CTuplet* GetTuplet(const CRect& rect) const;
  // Removes the first valid beam tuplet whose number covers rect.
  void RemoveBeamTuplet(const CRect& rect);
  // Enters every valid tuplet of that source into the page score.
  void InsertTupletsToQvf(CLocScoreCreator& creator, int ctx, CTuplet::RecognitionSource source);
  int GetTupletCount() const { return int(m_tuplets.size()); }
  CTuplet& GetTupletAt(int i) { return *m_tuplets[size_t(i)]; }
  const CTuplet& GetTupletAt(int i) const { return *m_tuplets[size_t(i)]; }
  void AddTuplet(const CTuplet& t) { m_tuplets.push_back(std::make_unique<CTuplet>(t)); }

  // Runs of the run-length page: [start, end) with its colour; a probe
  // outside the page gives an empty paper run.
  struct Run {
    int start, end;
    bool black;
    bool empty() const { return start >= end; }
    int width() const { return end - start; }
  };
  Run RowRun(int x, int y) const;
  Run ColRun(int x, int y) const;
  // The black vertical runs of column x touching the runs of prev
  // (diagonal contact included), optionally limited to rows of limit.
  VerDashedLine Adjacent(const VerDashedLine& prev, int x, const varnok::Rect* limit = nullptr) const;

 private:
  bool Accept(CRect& seed, bool fromTop, bool onStave);
  // The eight traces and the eight crossings share one routine each; dy is
  // +1 going down and -1 going up, right picks the right arm.
  bool GoArm(bool onStave, int dy, bool right, CPoint p, CPoint& end, bool atSeed);
  bool Cross(int dy, bool right, CPoint q, CPoint& end, CPoint s, bool limit, bool resume);
  void LocalizeShortTie_arcBody(const varnok::Rect& left, const varnok::Rect& right, int dir,
                                const varnok::Rect& run, std::vector<std::pair<CPoint, CPoint>>& found);
  const CLocStaveParams* StaveParams(int n) const;
  // The current stave's parameters, or stave n's when it has them.
  const CLocStaveParams& ParamsOf(int n) const;
  // One hairpin direction: the lines traced, tested and appended.
  bool RecognizeHairpin(CRect& seed, bool crescendo);
  int PageWidth() const;
  int PageHeight() const;
  int Hw() const { return m_params.GetHalfNoteWidth(); }
  int Bt() const { return m_params.GetBeamThickness(); }
  int Lt() const { return m_params.GetLineThickness(); }
  int D() const { return m_params.GetLineDistance(); }

  CRLE* m_rle;
  CLocPage* m_page;
  CLocStaveParams m_params;
  const StaveDescr* m_stave = nullptr;
  PageDescr* m_pageDescr = nullptr;
  int16_t* (*m_tables)[11] = nullptr;  // passed through, not read
  int m_currentStave = 0;
  int m_staveCount = 0;
  int m_minArmLength = 0;
  std::vector<std::unique_ptr<CArcheInfo>> m_arcs;
  std::vector<std::unique_ptr<CTuplet>> m_tuplets;
  bool m_tupletsOn = false;
  std::vector<std::unique_ptr<CEnding>> m_endings;
};

// Moves the end points of a beam line of some height onto the group's first
// line.
void PrepareBeam(varnok::HorParlgrm& line, const varnok::HorParlgrm& first);
