// Short ties between neighbouring noteheads, too short or too flat for the
// seed search, and the refinement that moves a traced arc's ends onto the
// tie arms beside its two nearest noteheads. Both follow an arm column by
// column through vertical runs of the cleaned page, where an erased staff
// line shows as a paper gap except where a symbol covers it.
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"
#include "varnok/Varnok.h"

// Tops and bottoms are inclusive, hence the added one: ends at 10..14 and 8..12 give 14 - 8 + 1 =
// 7.
int CLocTieSegment::height() const {
  return std::max(left.bottom, right.bottom) - std::min(left.top, right.top) + 1;
}

// Relies on left being the end with the smaller x, which ContinueArc ensures by swapping.
varnok::Rect CLocTieSegment::toRect() const {
  return varnok::Rect(left.x, std::min(left.top, right.top), width(), height());
}

namespace {

varnok::Rect NoteRect(const CLocNote& n) { return ToVarnokRect(n.m_notehead); }

// Takes the centre of the pixels covered: x = 10 with width 5 covers 10..14 and gives 12.
CPoint Middle(const varnok::Rect& r) { return CPoint((2 * r.x + r.width - 1) / 2, (2 * r.y + r.height - 1) / 2); }

long TieDist2(const CPoint& a, const CPoint& b) {
  const long dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

bool Empty(const varnok::Rect& r) { return r.width <= 0 || r.height <= 0; }

// The rectangle from its inclusive corners; empty when they cross.
varnok::Rect FromCorners(int x0, int y0, int x1, int y1) {
  if (x1 < x0 || y1 < y0) return varnok::Rect(0, 0, 0, 0);
  return varnok::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

// A run whose top lies below its bottom gives a line without runs, which the tracers take as the
// end of an arm.
VerDashedLine Single(const varnok::VerLine& v) {
  VerDashedLine d;
  if (v.top <= v.bottom) d.runs.push_back(v);
  return d;
}

}  // namespace

// Visits each note n of the stave (stems left to right) with its partner:
// the first note at the same pitch step on the stems to its right (nearest
// first) that the predicate accepts.
template <class Accept, class Visit>
static void ForNotePairs(const CLocStave& stave, Accept accept, Visit visit) {
  // Stems are indexed from right to left, so counting down from the last index walks the stave
  // from its left end.
  const int count = stave.GetStemCount();
  for (int i = count - 1; i >= 0; --i) {
    const CLocStem& s = stave.GetLocStem(i);
    for (int k = 0; k < s.GetNoteCount(); ++k) {
      const CLocNote& n = s.GetLocNote(k);
      const CLocNote* m = nullptr;
      // Only stems further right are searched, so notes on one stem never pair with each other. A
      // partner the predicate rejects does not end the search; a later stem may still supply one.
      for (int j = i - 1; j >= 0 && !m; --j) {
        const CLocStem& t = stave.GetLocStem(j);
        for (int l = 0; l < t.GetNoteCount() && !m; ++l)
          if (t.GetLocNote(l).m_step == n.m_step && accept(n, t.GetLocNote(l))) m = &t.GetLocNote(l);
      }
      if (m) visit(n, *m);
    }
  }
}

// Pairs within the stave come first, then the ties cut off at either end of the line. Each is
// tried above the notes (+1) and below them (-1).
void CLocArches::LocalizeShortTies() {
  const CLocStave* stave = m_page ? static_cast<const CLocPage*>(m_page)->GetLocStave(m_currentStave) : nullptr;
  if (!stave || stave->GetStemCount() == 0) return;
  const int H = m_params.GetStaveHeight(), d = D();
  ForNotePairs(
      *stave,
      [&](const CLocNote& n, const CLocNote& m) {
        // The paper between the two noteheads may be at most a stave height plus a line distance:
        // 50 for a height of 40 and a distance of 10.
        return std::abs(NoteRect(n).right() - NoteRect(m).x) <= d + H;
      },
      [&](const CLocNote& n, const CLocNote& m) {
        LocalizeShortTie(NoteRect(n), NoteRect(m), +1);
        LocalizeShortTie(NoteRect(n), NoteRect(m), -1);
      });
  // Ties arriving from the end of the previous line and leaving to the next.
  const CLocStem& first = stave->GetLocStem(stave->GetStemCount() - 1);
  for (int k = 0; k < first.GetNoteCount(); ++k) {
    // The partner is on another line, so the notehead's own rectangle, moved one stave height to
    // the left, takes its place. The last stem does the same to the right.
    varnok::Rect n = NoteRect(first.GetLocNote(k)), before = n;
    before.move(-H, 0);
    for (int dir : {+1, -1}) LocalizeShortTie(before, n, dir);
  }
  const CLocStem& last = stave->GetLocStem(0);
  for (int k = 0; k < last.GetNoteCount(); ++k) {
    varnok::Rect n = NoteRect(last.GetLocNote(k)), after = n;
    after.move(H, 0);
    for (int dir : {+1, -1}) LocalizeShortTie(n, after, dir);
  }
}

// The area runs from notehead centre to notehead centre. Above the notes it starts 1.5 line
// distances over the left head and ends just above the right head's centre; below them it is built
// the other way up. A direction other than 1 or -1 gives an empty area.
varnok::Rect CLocArches::GetShortTieArea(const varnok::Rect& left, const varnok::Rect& right, int dir) const {
  const int e = (3 * D() + 1) / 2;
  const CPoint cl = Middle(left), cr = Middle(right);
  varnok::Rect r;
  if (dir == 1) r = FromCorners(cl.x, left.y - e, cr.x, cr.y - 1);
  else if (dir == -1) r = FromCorners(cl.x, cl.y + 1, cr.x, right.bottom() + e);
  else return varnok::Rect(0, 0, 0, 0);
  if (m_page) m_page->FitToBoundaries(r);
  return Empty(r) ? varnok::Rect(0, 0, 0, 0) : r;
}

// Tries black row runs as the flat middle of a tie, starting with the rows furthest from the
// notes. The list found lives for one call and lets the rows of the same arc share one result.
void CLocArches::LocalizeShortTie(const varnok::Rect& left, const varnok::Rect& right, int dir) {
  const varnok::Rect area = GetShortTieArea(left, right, dir);
  if (Empty(area)) return;
  std::vector<std::pair<CPoint, CPoint>> found;
  for (int k = 0; k < area.height; ++k) {
    const int y = dir > 0 ? area.y + k : area.bottom() - k;
    for (int x = area.x; x <= area.right();) {
      const Run run = RowRun(x, y);
      if (run.empty()) break;
      // A run that sticks out of the area is skipped whole rather than clipped, as its true ends
      // are needed to follow the arms.
      if (run.black && run.start >= area.x && run.end - 1 <= area.right())
        LocalizeShortTie_arcBody(left, right, dir, varnok::Rect(run.start, y, run.width(), 1), found);
      x = run.end;
    }
  }
}

// Follows both arms from a candidate run, checks the shape and the arcs already stored, and asks
// the network last.
void CLocArches::LocalizeShortTie_arcBody(const varnok::Rect& left, const varnok::Rect& right, int dir,
                                         const varnok::Rect& run, std::vector<std::pair<CPoint, CPoint>>& found) {
  const int d = D(), tall = (4 * d + 3) / 6;
  const Run first = ColRun(run.x, run.y), lastRun = ColRun(run.right(), run.y);
  // The ink at both ends of the run must be thin, under about two thirds of a line distance (7 for
  // 10), and the run at least half a line distance long. Stems and specks fail here.
  if (first.width() >= tall || lastRun.width() >= tall || run.width < (d + 1) / 2) return;
  const CPoint start = ContinueShortArc(varnok::VerLineX(first.start, first.end - 1, run.x), -1, dir);
  const CPoint end = ContinueShortArc(varnok::VerLineX(lastRun.start, lastRun.end - 1, run.right()), +1, dir);
  if (!CanBeShortTie(left, right, dir, run, start, end)) return;
  // Neighbouring rows of one arc lead to the same ends. The pair is recorded before the later
  // tests, so an arc they reject is not tried again either.
  for (const auto& f : found)
    if (f.first == start && f.second == end) return;
  found.emplace_back(start, end);
  CArcheInfo a = MakeArc();
  a.m_kind = CArcheInfo::kTie;
  a.m_orientation = dir < 0 ? 1 : 0;
  a.m_rect = FindArcBody(CRect(run.x, run.y, run.x + run.width, run.y), dir == 1);
  a.m_start = start;
  a.m_end = end;
  a.CalculateBigRect();
  a.m_staff = CorrectStaffNum(m_currentStave, -dir, a.m_rect.left, (a.m_rect.top + a.m_rect.bottom) / 2);
  if (CorrectExistingArc(a)) return;
  // The short-tie network has the last word.
  const int minY = std::min({run.y, start.y, end.y}), maxY = std::max({run.y, start.y, end.y});
  const varnok::Rect R(start.x, minY, end.x - start.x + 1, maxY - minY + 1);
  if (!m_page || !m_page->IsWithinPageBoundaries(R)) return;
  const int H = m_params.GetStaveHeight();
  const CPoint c = Middle(R);
  // The network sees a square of one stave height around the arc's centre, not the arc's own box.
  // Near the page border the square does not fit and the tie is dropped.
  const varnok::Rect S = varnok::Rect::createFromMiddlePoint(c.x, c.y, H, H);
  if (!m_page->IsWithinPageBoundaries(S) || !m_page->GetVarnok()) return;
  const varnok::SymbolType type = m_page->GetVarnok()->recognizeShortTie(S).type;
  // The class must agree with the side searched. An answer for the opposite side adds nothing.
  if ((dir < 0 && type == varnok::ShortTieFromBelow) || (dir > 0 && type == varnok::ShortTieFromAbove)) AddArc(a);
}

// The arc may be no longer than a stave height, must stay within the outer edges of the two heads,
// and must reach beyond the run on both sides, by 2 columns for a line distance of 10.
bool CLocArches::CanBeShortTie(const varnok::Rect& left, const varnok::Rect& right, int dir, const varnok::Rect& run,
                               CPoint s, CPoint e) const {
  const int d = D(), H = m_params.GetStaveHeight(), m = (2 * d + 5) / 10;
  if (e.x - s.x > H || s.x < left.x || e.x > right.right() || run.x - s.x < m || e.x - run.right() < m) return false;
  const int minY = std::min({s.y, e.y, run.y}), maxY = std::max({s.y, e.y, run.y});
  const CPoint mid = Middle(varnok::Rect(s.x, minY, e.x - s.x + 1, maxY - minY + 1));
  if (m_page)
    for (int st = 0; st < CLocPage::kMaxStaves; ++st) {
      const CLocStave* stave = static_cast<const CLocPage*>(m_page)->GetLocStave(st);
      if (!stave) continue;
      for (int i = 0; i < stave->GetStemCount(); ++i) {
        const CLocStem& stem = stave->GetLocStem(i);
        // An arc centred on a notehead is a piece of that head's outline. All staves are checked,
        // since the head may belong to a neighbour.
        for (int k = 0; k < stem.GetNoteCount(); ++k)
          if (NoteRect(stem.GetLocNote(k)).contains(mid.x, mid.y)) return false;
      }
    }
  // Rows grow downwards, so multiplying by dir makes a and b positive when the arms bend towards
  // the notes.
  const int a = dir * (s.y - run.y), b = dir * (e.y - run.y);
  if (a < d / 5 || b < d / 5) return false;
  // With a line distance of 20, a bend under 4 fails outright. A bend of exactly 4 is still
  // doubtful and fails if both ends sit on staff lines, where a remnant of the line would look the
  // same.
  if (a < d / 4 || b < d / 4) {
    const Run vs = ColRun(s.x, s.y), ve = ColRun(e.x, e.y);
    if (FindIntersectingStaffLine(varnok::VerLine(vs.start, vs.end - 1), s.x) != -1 &&
        FindIntersectingStaffLine(varnok::VerLine(ve.start, ve.end - 1), e.x) != -1)
      return false;
  }
  return true;
}

// Walks outwards from one end of the run and returns the arm's last point, on the edge facing the
// notes. The walk ends when the ink runs out, an obstacle is not passed, the arm stops bending, or
// the page ends.
CPoint CLocArches::ContinueShortArc(const varnok::VerLineX& start, int hdir, int dir) const {
  const int d = D();
  // Five lines are assumed when the stave gives no count, which also keeps the division below from
  // meeting zero.
  const int lines = m_stave && m_stave->cut[0].lineCount > 0 ? m_stave->cut[0].lineCount : 5;
  const int k = Lt() / lines, back = std::max(3, (2 * d + 5) / 10), tall = (4 * d + 3) / 6;
  VerDashedLine cur = Single(start), prev;
  std::vector<varnok::VerLineX> history;
  int x = start.x, lastX = start.x;
  bool onLinePrev = false;
  const int width = PageWidth();
  while (!cur.empty()) {
    int cx = x;
    if (cur.height() >= tall) {
      VerDashedLine out;
      // The search starts from prev, the last thin column, because the tall one has merged with
      // the obstacle.
      cx = PassVerticalObstacle(prev, lastX, hdir, dir, out);
      if (cx == -1) break;
      cur = out;
    }
    const bool onLine = FindIntersectingStaffLine(cur.toVerLine(), cx) != -1;
    // On a staff line for two columns running, the arm may turn back from the notes by fewer than
    // k rows. A larger jump means the trace has left the arm, and the previous column becomes its
    // end.
    if (onLine && onLinePrev) {
      const int moved = dir > 0 ? prev.bottom() - cur.bottom() : cur.top() - prev.top();
      if (moved >= k) break;
    }
    const int i = (cx - start.x) * hdir;
    if (i < 0) break;
    int j = -1;
    for (int t = std::min<int>(i - back, int(history.size()) - 1); t >= 0; --t)
      if (history[size_t(t)].top <= history[size_t(t)].bottom) {
        j = t;
        break;
      }
    // The index into history is the distance from the start column. Columns skipped behind an
    // obstacle are filled with empty lines to keep that true.
    history.resize(size_t(i), varnok::VerLineX(0, -1, 0));
    history.push_back(cur.toVerLineX(cx));
    if (j >= 0) {
      const varnok::VerLineX& a = history[size_t(i)];
      const varnok::VerLineX& b = history[size_t(j)];
      // The arm must have moved towards the notes since column j, at least back columns ago. If
      // column 7 holds rows 20..22 and column 4 did too, the arm has levelled off and is ended at
      // column 4, which drops the flat tail.
      const bool flat = dir > 0 ? a.top <= b.top && a.bottom <= b.bottom : b.top <= a.top && b.bottom <= a.bottom;
      if (flat) {
        prev = Single(b);
        lastX = start.x + j * hdir;
        break;
      }
    }
    const int nx = cx + hdir;
    if (nx < 0 || nx >= width) {
      prev = cur;
      lastX = cx;
      break;
    }
    VerDashedLine next = Adjacent(cur, nx);
    onLinePrev = onLine;
    // Where the arm crosses a staff line, the next column may hold pieces on both sides of it.
    // Only the one nearest the notes continues the arm.
    if (onLine && !next.empty()) {
      const varnok::VerLine keep = dir > 0 ? next.runs.back() : next.runs.front();
      next.runs.assign(1, keep);
    }
    prev = cur;
    cur = next;
    lastX = cx;
    x = nx;
  }
  if (prev.empty()) return CPoint(start.x, dir > 0 ? start.bottom : start.top);
  return CPoint(lastX, dir > 0 ? prev.bottom() : prev.top());
}

// Looks for the arm on the far side of a stem or similar ink, comparing each column with the
// pieces before the obstacle. It returns the first column where the ink is thin again and on a
// staff line, or -1; out is usable only when a column is returned.
int CLocArches::PassVerticalObstacle(const VerDashedLine& last, int x, int hdir, int dir, VerDashedLine& out) const {
  (void)dir;
  if (last.empty()) return -1;
  const int d = D(), tall = (4 * d + 3) / 6;
  // The search covers about half a line distance. From x = 100 with a distance of 10, going right,
  // it tries columns 101 to 105.
  const int limit = std::max(0, std::min(x + hdir + ((d + 1) / 2) * hdir, PageWidth() - 1));
  for (int c = x + hdir; hdir > 0 ? c < limit : c > limit; c += hdir) {
    out = Adjacent(last, c);
    if (out.empty()) return -1;
    if (out.height() < tall && FindIntersectingStaffLine(out.toVerLine(), c) != -1) return c;
  }
  return -1;
}

// Returns the row of the staff line that the vertical piece v touches at column x, or -1. A line
// inside v is an immediate hit; otherwise the nearest line counts if its erased trace borders on
// v.
int CLocArches::FindIntersectingStaffLine(const varnok::VerLine& v, int x) const {
  if (!m_stave || !m_page || !m_page->GetStaffCuts()) return -1;
  StaveVCut cut{};
  cut.x = x;
  // The lines are looked up at this very column, since their rows change along a sloping stave.
  m_page->GetStaffCuts()->GetStaveCutForDescr(cut, *m_stave);
  const int n = std::min<int>(cut.lineCount, 5);
  for (int k = 0; k < n; ++k)
    if (v.top <= cut.y[k] && cut.y[k] <= v.bottom) return cut.y[k];
  if (n <= 0) return -1;
  // The tolerance is 3 rows for small staves and a fifth of d + 2 for larger ones, so a distance
  // of 23 gives 5.
  const int d = D(), tol = d + 2 > 14 ? (d + 2) / 5 : 3;
  int L = cut.y[0], best = -1;
  for (int k = 0; k < n; ++k) {
    const int dist = std::min(std::abs(v.top - cut.y[k]), std::abs(v.bottom - cut.y[k]));
    if (best < 0 || dist < best) {
      best = dist;
      L = cut.y[k];
    }
  }
  if (best >= tol) return -1;
  const Run gap = ColRun(x, L);
  if (gap.black || gap.empty()) return -1;
  // The erased line's gap lies across the arm.
  const int y1 = gap.start, y2 = gap.end;
  // On either side the gap must end at v itself or well away from the line. For a line at 50,
  // tolerance 3, v at 52..55 and paper in rows 40..51, the ink above is 11 rows off and the ink
  // below is v, so 50 is returned.
  if ((v.contains(y1 - 1) || std::abs(y1 - 1 - L) > tol) && (v.contains(y2) || std::abs(y2 - L) > tol)) return L;
  return -1;
}

// Tie ends.

void CLocArches::ImproveTie_newAlgorithm(const varnok::Rect& seed, CPoint& start, CPoint& end, bool fromTop) const {
  // Finds the two notes the arc joins, collects the arm pieces beside them and moves start and end
  // outwards onto a matching pair. Either end keeps its old place if its own check fails.
  const CLocNote* n = nullptr;
  const CLocNote* m = nullptr;
  if (!FindArcBodyClosestNotes(seed, start, end, fromTop, n, m)) return;
  const varnok::Rect aL = FindSearchArea(*n, +1, fromTop), aR = FindSearchArea(*m, -1, fromTop);
  if (Empty(aL) || Empty(aR)) return;
  std::vector<CLocTieSegment> SL, SR;
  FindTiesEndings(aL, +1, SL);
  FindTiesEndings(aR, -1, SR);
  for (const CLocTieSegment& sL : SL)
    for (const CLocTieSegment& sR : SR) {
      const varnok::Rect a = sL.toRect(), b = sR.toRect();
      // The two arms of one tie lie at about the same height, so their boxes must share a row.
      if (!(a.y <= b.bottom() && b.y <= a.bottom())) continue;
      if (fromTop ? !(sL.isAscending() && !sR.isAscending()) : !(!sL.isAscending() && sR.isAscending())) continue;
      const CPoint oldStart = start, oldEnd = end;
      if (CheckIfGoodEnding(sL, oldStart, +1, fromTop))
        start = CPoint(sL.left.x, fromTop ? sL.left.bottom : sL.left.top);
      if (CheckIfGoodEnding(sR, oldEnd, -1, fromTop))
        end = CPoint(sR.right.x, fromTop ? sR.right.bottom : sR.right.top);
      // The first pair with matching height and slopes settles the matter, even if neither end was
      // moved.
      return;
    }
}

// Chooses the pair of equal-pitch notes whose centres lie nearest to the arc's two ends. On
// failure both pointers are null; on success they point into the stave's own notes.
bool CLocArches::FindArcBodyClosestNotes(const varnok::Rect& seed, CPoint start, CPoint end, bool fromTop,
                                         const CLocNote*& left, const CLocNote*& right) const {
  left = right = nullptr;
  const CLocStave* stave = m_page ? static_cast<const CLocPage*>(m_page)->GetLocStave(m_currentStave) : nullptr;
  if (!stave) return false;
  const int L = end.x - start.x, d = D();
  // The window extends one arc length to either side and three line distances towards the notes.
  // An arc from 100 to 160 is searched from 40 to 220.
  varnok::Rect W = fromTop ? FromCorners(start.x - L, seed.y, end.x + L, std::max(start.y, end.y) + 3 * d)
                           : FromCorners(start.x - L, std::min(start.y, end.y) - 3 * d, end.x + L, seed.y);
  if (m_page) m_page->FitToBoundaries(W);
  if (Empty(W)) return false;
  long best = -1;
  ForNotePairs(
      *stave, [](const CLocNote&, const CLocNote&) { return true; },
      [&](const CLocNote& n, const CLocNote& m) {
        const varnok::Rect rn = NoteRect(n), rm = NoteRect(m);
        if (rn.right() >= rm.x) return;
        // One row along the left head's top stands for the pair. It must lie in the window and
        // span the whole seed, so notes that do not enclose the arc are ruled out.
        const varnok::Rect strip(rn.x, rn.y, rm.right() - rn.x + 1, 1);
        if (!(W.x <= strip.x && strip.right() <= W.right() && W.y <= strip.y && strip.y <= W.bottom())) return;
        if (!strip.containsHorizontally(seed)) return;
        const long score = TieDist2(Middle(rn), start) + TieDist2(Middle(rm), end);
        if (best < 0 || score < best) {
          best = score;
          left = &n;
          right = &m;
        }
      });
  return left && right;
}

// Gives the quarter around the notehead that faces the tie, with one corner at the head's centre
// and 1.5 line distances of room beyond its edge.
varnok::Rect CLocArches::FindSearchArea(const CLocNote& note, int hdir, bool fromTop) const {
  const int e = (3 * D() + 1) / 2;
  const varnok::Rect n = NoteRect(note);
  const CPoint c = Middle(n);
  varnok::Rect r(c.x, c.y, e + n.width / 2, e + n.height / 2);
  if (hdir < 0) r.adjustRightTo(c.x);
  if (fromTop) r.adjustBottomTo(c.y);
  if (m_page) m_page->FitToBoundaries(r);
  return Empty(r) ? varnok::Rect(0, 0, 0, 0) : r;
}

// Scans from the notehead's centre outwards and follows each new piece of ink. The visited list is
// shared by the traces, so a piece already passed by an earlier arm does not start another.
void CLocArches::FindTiesEndings(const varnok::Rect& area, int hdir, std::vector<CLocTieSegment>& out) const {
  if (Empty(area)) return;
  std::vector<varnok::VerLineX> visited;
  for (int k = 0; k < area.width; ++k) {
    const int c = hdir > 0 ? area.x + k : area.right() - k;
    for (int y = area.y; y <= area.bottom();) {
      const Run v = ColRun(c, y);
      if (v.empty()) break;
      if (v.black) {
        const varnok::VerLine run(std::max(v.start, area.y), std::min(v.end - 1, area.bottom()));
        bool seen = false;
        for (const varnok::VerLineX& t : visited)
          if (t.x == c && t.intersectsVer(run)) seen = true;
        if (!seen) {
          ContinueArcReturnReason reason = kRanOut;
          const CLocTieSegment seg = ContinueArc(varnok::VerLineX(run.top, run.bottom, c), hdir, 0, false, reason,
                                                 &visited);
          // Only arms that stopped at a staff line or an obstacle are kept. Ink that fades out or
          // reaches the page edge is not used as a tie end.
          if (!seg.isEmpty() && (reason == kStaffLine || reason == kObstacle)) out.push_back(seg);
        }
      }
      y = v.end;
    }
  }
}

// Follows ink column by column without the bend tests of ContinueShortArc. The column that stops
// the trace is left out of the segment, so a trace stopped in its first column gives an empty one.
CLocTieSegment CLocArches::ContinueArc(const varnok::VerLineX& start, int hdir, int dir, bool passObstacles,
                                       ContinueArcReturnReason& reason, std::vector<varnok::VerLineX>* trace) const {
  const int tall = (4 * D() + 3) / 6;
  VerDashedLine cur = Single(start), prev;
  int x = start.x, lastX = start.x;
  reason = ContinueArcReturnReason(1);  // the page edge: no reason
  while (true) {
    if (cur.empty()) {
      reason = kRanOut;
      break;
    }
    if (cur.height() >= tall) {
      VerDashedLine out;
      const int moved = passObstacles ? PassVerticalObstacle(prev, lastX, hdir, dir, out) : -1;
      if (moved == -1) {
        reason = kObstacle;
        break;
      }
      x = moved;
      cur = out;
    }
    if (FindIntersectingStaffLine(cur.toVerLine(), x) != -1) {
      reason = kStaffLine;
      break;
    }
    if (trace) trace->push_back(cur.toVerLineX(x));
    const int nx = x + hdir;
    if (nx < 0 || nx >= PageWidth()) {
      prev = cur;
      lastX = x;
      break;
    }
    prev = cur;
    cur = Adjacent(prev, nx);
    lastX = x;
    x = nx;
  }
  CLocTieSegment seg;
  if (prev.empty()) return seg;
  seg.left = start;
  seg.right = prev.toVerLineX(lastX);
  // A trace to the left ends at the smaller x, so the ends are swapped to keep left before right.
  if (seg.right.x < seg.left.x) std::swap(seg.left, seg.right);
  return seg;
}

// Accepts a segment if its slope suits its side and unbroken ink leads from its outer end to the
// old arc end p.
bool CLocArches::CheckIfGoodEnding(const CLocTieSegment& seg, const CPoint& p, int hdir, bool fromTop) const {
  const bool ascending = seg.isAscending();
  if (fromTop ? (hdir > 0) != ascending : (hdir > 0) == ascending) return false;
  const varnok::VerLineX& e = hdir > 0 ? seg.left : seg.right;
  const int dy = fromTop ? e.bottom - p.y + 1 : p.y - e.top + 1;
  const int dx = hdir > 0 ? p.x - e.x + 1 : e.x - p.x + 1;
  // The segment must start no nearer to the body than p, both across and in height. Otherwise
  // moving the end would shorten the arc.
  if (dy <= 0 || dx <= 0) return false;
  const varnok::Rect box(hdir > 0 ? e.x : p.x, fromTop ? p.y : e.top, dx, dy);
  VerDashedLine cur = Single(e);
  // Each step is confined to the box between the two points, so the trace cannot wander off along
  // other ink. It finishes in the column of p, where one of the pieces must contain p's row.
  for (int c = e.x + hdir; box.intersectsHorizontally(c); c += hdir) {
    cur = Adjacent(cur, c, &box);
    if (cur.empty()) return false;
  }
  for (const varnok::VerLine& v : cur.runs)
    if (v.contains(p.y)) return true;
  return false;
}
