// The second way of finding a page's staves, for pages whose staves are not
// all five-line staves (tablature, percussion lines, systems broken into a
// left and a right half). It works on the run-length page only through
// projections: the score area, short horizontal pieces in sixteen
// overlapping vertical strips, pieces chained into lines, lines whose ends
// agree grouped into staffs of any line count; then missed lines are
// completed, split staffs joined, staffs put in reading order and the result
// written into the page description.
#pragma once

#include <list>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/driver/PageRecords.h"

class CRLE;

class CPageStructLocalizer {
 public:
  struct StaffData;

  // A staff-line candidate: a chain of pieces, left to right.
  struct LinesData {
    std::list<CRect> rects;
    CRect fullRect{0, 0, 0, 0};  // union of the pieces; empty: recomputed on demand
    int avgY = 0;
    StaffData* staff = nullptr;  // the owning staff, null when free

    LinesData() = default;
    LinesData(const LinesData& other) = default;
    LinesData& operator=(const LinesData& other) = default;

    void AddRect(const CRect& r);
    void CalculateFullRect();
    // (sum of top + bottom over the pieces) / (2 x pieces).
    void CalculateAvgY();
    int GetLeftEnd();
    int GetRightEnd();
    int GetWidth();
    void GetMinNavMaxY(int& minY, int& avg, int& maxY);
    // Clips the pieces to r's columns; pieces left empty are dropped.
    void Intersect(const CRect& r);
  };

  // A staff: lines grouped by their agreeing ends, top to bottom once sorted.
  struct StaffData {
    CRect rect{0, 0, 0, 0};
    std::list<LinesData*> lines;  // not owned
    int numStaffsAbove = 0;
    int group = 0;
    int flags = 0;  // 1/2/4 left part of a broken system, 16/32/64 right part

    StaffData() = default;
    StaffData(const StaffData&) = delete;
    StaffData& operator=(const StaffData&) = delete;
    ~StaffData();

    void AddLine(LinesData* line);
    // Takes the other staff's lines (sorted by avgY) and unites the rectangles.
    void MergeWith(StaffData* other);
    // Sets the rectangle and clips the lines to it.
    void SetRect(const CRect& r);
    void UpdateRect();
    void SortLines();
    void RemoveLine(LinesData* line);
    // Smallest and largest gap between consecutive lines' avgY (0 with
    // fewer than two lines).
    void GetMinMaxDistances(int& minD, int& maxD) const;
    // Index of the line above the largest gap.
    int GetMaxDistancePos() const;
    // (sum of gaps + (lines - 1) / 2) / (lines - 1); 0 with fewer than two.
    int GetAvgDistances() const;
    int GetTopLineY() const;
    int GetBottomLineY() const;
    // Sum of height x width over all pieces / sum of widths.
    int GetLineThickness() const;
    int LineCount() const { return int(lines.size()); }
  };

  CPageStructLocalizer(CRLE* rle, TiffStruct* tiff);
  ~CPageStructLocalizer();
  CPageStructLocalizer(const CPageStructLocalizer&) = delete;
  CPageStructLocalizer& operator=(const CPageStructLocalizer&) = delete;

  // Runs every stage; false when the page has no score area or no staff of
  // more than four lines.
  bool Localize();
  // Writes the staffs (at most kMaxStaves, in reading order) into the page
  // description; false when there is none.
  bool FillPageDescription(PageDescr* page);

  // Results, for the page stage and its tests.
  const CRect& ScoreRect() const { return m_scoreRect; }
  const std::list<StaffData*>& Staffs() const { return m_staffs; }
  const std::list<LinesData*>& Lines() const { return m_lines; }
  int AvgStaffLineDistance() const { return m_avgDist; }

  // Stages, in the order Localize runs them.
  bool FindScoreRect();
  void SearchLinesInVerticalParts();
  void SearchLinesInVerticalPart(const CRect& strip);
  void SearchLinesInRect(const CRect& seg);
  bool CanBePartOfHorizontalLine(const CRect& band);
  void MergeParts();
  void JoinRects();
  void CalculateAvgRectHeight();
  void DivideToHightRectangles();
  void MergePartLines();
  void ImproveStafflineRects();
  static void RemoveOverlayedRects(std::list<CRect>& rects);
  void GroupLinesIntoStaffs();
  void GroupLinesBasedOnBegEndsPositions();
  void DivideStaffLineGroups();
  bool RemoveIncorrectStaffs();
  void FindMissedLines();
  bool FindMissedLinesBetweenStaffLines(StaffData* staff);
  bool FindMissedLinesOverUnder(StaffData* staff);
  LinesData* ConstructLineOnPos(int left, int right, int y, int tol, int maxDist, int yMin, int yMax);
  void MergeSplittedStaffs();
  void SortStaffs();
  void CalculateNumStaffsUnder();
  void CalculateStaffsGroups();
  void CalculateAvgStaffLineDistance();
  void RemoveIncorrectStaffsFinal();
  bool VerifySingleLineStaff(StaffData* staff);
  void SetupBrokenSystemInfo();
  void ImproveStaffsBeginsEnds();
  void ImproveStaffBeginEnd(StaffData* staff);
  void FillStaveDescr(StaffData* staff, StaveDescr* stave, int avgDist);
  void FillStaffCuts(int line, StaveDescr* stave, LinesData* data);

  // Orderings and removal tests.
  static bool SortRectsByLeft(const CRect& a, const CRect& b) { return a.left < b.left; }
  static bool SortLinesByAvgY(const LinesData* a, const LinesData* b) { return a->avgY < b->avgY; }
  static bool StaffsSorter1(const StaffData* a, const StaffData* b);
  static bool StaffsSorter2(const StaffData* a, const StaffData* b);
  static bool RemoveNullLinesPred(const LinesData* l) { return l == nullptr; }
  static bool RemoveNullStaffs(const StaffData* s) { return s == nullptr; }
  static bool LeftIsEqualMinus1(const CRect& r) { return r.left == -1; }
  static bool DeleteEmptyRect(const CRect& r) { return r.IsRectEmpty() != 0; }

 private:
  // Scratch buffer `index` with room for at least size values.
  int16_t* GetBuffer(int index, int size);
  // Row (one value per row) and column projections of r clipped to the page;
  // the number of values, 0 when nothing of r is on the page.
  int RowProjection(const CRect& r, int buffer, int16_t*& out);
  int ColumnProjection(const CRect& r, int buffer, int16_t*& out);
  CRect ClipToPage(const CRect& r) const;
  // Deletes the staff held in the list (nulled there).
  void DeleteStaff(StaffData* staff);
  void RemoveNulls();
  void CalculateAllAvgY();
  // The staff-less line or one-line staff's only line.
  static bool IsFreeOrSingle(const LinesData* l);
  // Moves the pieces of `from` that lie right of `into`'s right end to it.
  static void MergeLines(LinesData* into, LinesData* from);

  CRLE* m_rle;
  TiffStruct* m_tiff;
  int W, H;
  std::vector<int16_t> m_buffers[9];
  CRect m_scoreRect{0, 0, 0, 0};
  int m_strips = 16;
  std::list<CRect> m_rects;
  std::list<LinesData*> m_lines;
  std::list<StaffData*> m_staffs;
  double m_avgRectHeight = -1;
  int m_avgDist = -1;
};
