// A page-wide beam finder that works without stems: every row between the
// page's first and last staves is scanned for runs of very dense small
// windows, touching runs are grouped into candidate regions, slanted bands
// of beam thickness are fitted into each region at 30 slopes, and the beam
// groups found (a main beam with the beams stacked above and below it) are
// returned, groups lying on top of one another merged. No page stage runs
// it; CLocPage::RecognizeBeams builds it and discards what it finds.
#pragma once

#include <vector>

#include "recognition/localizers/Array.h"
#include "varnok/Line.h"
#include "varnok/Rect.h"

class CLocPage;
class CLocStave;
class CLocStaveParams;

// A beam: its top edge (x1 <= x2), thickness and the black pixels counted in
// its band. Length is x2 - x1 + 1.
struct Beam : varnok::Line {
  int m_nThickness = 0;
  int m_nSum = 0;

  Beam() = default;
  Beam(const varnok::Line& top, int thickness, int sum) : varnok::Line(top), m_nThickness(thickness), m_nSum(sum) {}

  int Length() const { return x2 - x1 + 1; }
  varnok::Rect GetRect() const;
  // The top edge moved down by thickness - 1.
  varnok::Line BottomLine() const;
  // Degrees, single precision.
  float GetAngle() const;
  bool SameAs(const Beam& o) const {
    return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2 && m_nThickness == o.m_nThickness &&
           m_nSum == o.m_nSum;
  }

  struct TopPointComparator {
    bool operator()(const Beam& a, const Beam& b) const { return a.topY() < b.topY(); }
  };
  struct LeftComparator {
    bool operator()(const Beam& a, const Beam& b) const { return a.x1 < b.x1; }
  };
  struct XWidthComparator {
    bool operator()(const Beam& a, const Beam& b) const { return a.x2 - a.x1 < b.x2 - b.x1; }
  };
  struct SumComparator {
    bool operator()(const Beam& a, const Beam& b) const { return a.m_nSum < b.m_nSum; }
  };
};

// Nine levels of beams: level 4 the main beam, 0-3 stacked above it and 5-8
// below it (index growing downwards); each level sorted by x1.
class BeamGroup {
 public:
  static constexpr int kLevels = 9, kMain = 4;

  void Clear();
  bool IsEmpty() const { return GetNBeams() == 0; }
  int GetNBeams() const;
  // At the first position whose x1 is not smaller; a full level ignores it.
  void Insert(int level, const Beam& b);
  const Array<Beam, 50>& Level(int level) const { return m_levels[level]; }
  // The union of the beams' rectangles; empty (0, 0, 0, 0) without beams.
  varnok::Rect GetRect() const;
  // (first non-empty level, 0), or (-1, -1) without beams; the bottom-most
  // form gives the last non-empty level.
  void GetTopMostBeamIndices(int& level, int& index) const;
  void GetBottomMostBeamIndices(int& level, int& index) const;
  const Beam& GetTopMostBeam() const;
  const Beam& GetBottomMostBeam() const;
  int MainBeamLength() const;
  int GetThickness() const;
  int GetSum() const;
  int GetArea() const;
  int AverageTangensMultipliedBy1000() const;
  float GetAverageAngle() const;
  // When a beam rectangle of a and one of b overlap by more than 499
  // thousandths of the smaller, the group with the larger sum (a on a tie);
  // otherwise null.
  static const BeamGroup* LargerPartIfIntersects(const BeamGroup& a, const BeamGroup& b);
  // This group and other become one stack: the first beam of every level of
  // both, sorted by their tops, at levels 4, 5, ...
  void FormMultipleBeam(const BeamGroup& other);

 private:
  Array<Beam, 50> m_levels[kLevels];
};

// true when A ranks below B: one thick beam covering a pair of thin ones
// beats the pair; else the longer main beam (by more than p), else the
// larger sum.
struct MainBeamComparator {
  int p;
  explicit MainBeamComparator(int tol) : p(tol) {}
  static bool IsGroup1GreaterThanGroup2(const BeamGroup& g1, const BeamGroup& g2);
  bool operator()(const BeamGroup& a, const BeamGroup& b) const;
};

class BeamRecognizer {
 public:
  struct FifoElement {
    int m_nLevel = 0;
    int m_nIndex = 0;
    bool m_bTop = false;
    varnok::Rect m_searchRect;
  };
  struct BeamGroupArrayComparator {
    int p;
    explicit BeamGroupArrayComparator(int tol) : p(tol) {}
    bool operator()(const Array<BeamGroup, 2>& a, const Array<BeamGroup, 2>& b) const;
  };
  // true when the beams of a hold fewer black pixels in all than those of
  // b: of the minor beams found beside a group, the ones with the most ink
  // are kept.
  struct MinorBeamsComparator {
    bool operator()(const Array<Beam, 50>& a, const Array<Beam, 50>& b) const;
  };

  explicit BeamRecognizer(CLocPage& page) : m_page(page) {}

  // The page's beam groups.
  void Recognize(std::vector<BeamGroup>& groups);

  // True when r is at least 950 thousandths black (false off the image or
  // wholly paper).
  bool DetermineIfPotencialBeam(const varnok::Rect& r, CLocStaveParams& params) const;
  // The best group over 30 slopes; false when none.
  bool RecognizeMainBeam(const varnok::Rect& r, CLocStave& stave, BeamGroup& out) const;
  // The best group for one slope, and an alternative single beam.
  void RecognizeTangensBestBeam(const varnok::Rect& r, float tangent, CLocStave& stave,
                                Array<BeamGroup, 2>& out) const;
  // The dense stretch of one band, offered to UpdateBeams.
  void RecognizePotencialBeams(const varnok::Rect& r, varnok::Line top, int thickness, std::vector<Beam>& beams,
                               CLocStave& stave) const;
  // Keeps only the beams of the longest length class.
  static void UpdateBeams(const Beam& b, std::vector<Beam>& beams, int tolerance);
  // Further beams above and below the group's stack.
  void RecognizeMinorBeams(BeamGroup& group) const;
  void RecognizePotencialMinorBeams(varnok::Line line, int thickness, CLocStave& stave, Array<Beam, 50>& out) const;

  // Staves' extremes over the page: the smallest left x (left) or largest
  // right x; the smallest top-line y of the first stave's cuts (top) or the
  // largest of the last stave's.
  static int FindMostExtremeStaveX(const CLocPage& page, bool left);
  static int FindMostExtremeStaveY(const CLocPage& page, bool top);
  // The first row (top) or the last row of the scan.
  static int IncreaseBoundary(const CLocPage& page, bool top);

 private:
  int LineDistance(const CLocStave& stave) const;
  static bool ThinLines(const CLocStave& stave);
  // Column counts of the band of `height` rows along the line.
  void BandCounts(const varnok::Line& line, int height, std::vector<int16_t>& counts) const;

  CLocPage& m_page;
};

// Helpers of the beam search, free for tests.
// Sums of `tile` consecutive counts (trailing counts dropped); the number of
// tiles, 0 when more than maxTiles.
int FillTiles(const int16_t* counts, int n, int tile, int* tiles, int maxTiles);
// The longest run of whole tiles whose density reaches ratio (thousandths of
// tile x thickness), leftmost among equals: its columns in interval[0..1],
// its sum returned; 0 when none.
int ChooseLongestInterval(const int* first, const int* last, int tile, int thickness, int* interval, int ratio);
// Grows the interval column by column to the left, then to the right, while
// its density stays at least ratio; the final sum.
int ExpandBeamHorizontally(const int16_t* counts, int n, int thickness, int sum, int* interval, int ratio);
// The best k-tuple of stacked beams of like ends and thickness into levels
// 4, 5, ... of group (left empty when none scores).
void FindMultipleMainBeam(const std::vector<Beam>& beams, int k, int tol, BeamGroup& group);
// Puts r into the first bucket holding a rectangle meeting it, moving every
// later such bucket into that one; else into the first empty bucket (none:
// dropped).
void AssignToProperGroup(const varnok::Rect& r, std::vector<std::vector<varnok::Rect>>& buckets);
