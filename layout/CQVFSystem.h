// CQVFSystem: one line of music on a page: a run of consecutive bars of a
// part shown with the staves that are visible in that run. It keeps one
// reference record per bar (the widths of the bar's begin and end zones),
// builds its laid-out staves, spreads its bars over the page width, computes
// its height, draws itself and finds the staff under a point.
//
// A line is never stored: the page arranger derives it again from the bars'
// favourite widths and line parameters and the measures' staff distances,
// and the line's edits (CQVFSystemEditing.cpp) are written back into those
// bar and measure parameters through the score operator.
#pragma once

#include <vector>

#include "layout/CQVFStaff.h"
#include "score-model/elements/CStaffPropRect.h"
#include "score-model/elements/ILaidOutLine.h"
#include "score-model/structure/CQVFSystemReferenceData.h"
#include "score-model/structure/CStaff.h"

class CBarlineChunk;
class CQVFPage;
class CScoreDC;
class CStaff;
class IScoreContext;

// The laid-out staves of a line, top to bottom; owned.
class QVFStaffStorageType : public std::vector<CQVFStaff*> {
 public:
  QVFStaffStorageType() = default;
  ~QVFStaffStorageType() { TotalClear(); }
  QVFStaffStorageType(const QVFStaffStorageType&) = delete;
  QVFStaffStorageType& operator=(const QVFStaffStorageType&) = delete;
  void TotalClear() {
    for (CQVFStaff* staff : *this) delete staff;
    clear();
  }
};

class CQVFSystem : public ILaidOutLine {
 public:
  explicit CQVFSystem(CRectManager<CStaffPropRect>* pool);
  // Frees the staff property handles, then the staves.
  ~CQVFSystem() override;
  CQVFSystem(const CQVFSystem&) = delete;
  CQVFSystem& operator=(const CQVFSystem&) = delete;

  // ---- Building
  void AddSystemRef(CSystem* bar) override;
  void CreateQVFStaffs(CRectManager<CStaffRect>* rects, CRectManager<CEditShapePoint>* points,
                       CRectManager<CVelocityControllerRect>* velocities, CRectManager<CTempoControllerRect>* tempos);
  // Spreads the bars over usable - indents. Once the zones are known, every
  // bar first gets its begin and end zone (clef, signatures, warnings) and
  // the rest is shared in proportion to the favourite widths (truncated):
  // the bar's symbols were spaced in its favourite width, and they get that
  // width, scaled like every other bar of the line, after the zones. Before
  // the zones are known (or when they fill the line) the bars take their
  // favourite widths scaled to the line.
  void CorrectWidth(int usableWidth);
  // Shrinks every staff's top and bottom distance by excess / their sum;
  // nothing when they together are smaller than the excess.
  void CorrectHeight(int excess);
  // Makes room for what the line draws, from the skylines of its staves
  // (what each draws above and below its lines, across x): two neighbouring
  // staves keep a line distance of white, up and down and across, between
  // their skylines, the distances growing by half the shortfall each. The
  // first staff keeps that
  // white against the bottom skyline of `previous` (the line above on the
  // page), growing its top distance by the shortfall; with no line above it
  // takes its whole reach and a line distance. Distances already larger
  // stay. The bottom skyline is kept for the next line, and what it reaches
  // past the line's height is its overhang.
  void FitDistancesToSymbols(const CQVFSystem* previous);
  // How far the last staff's symbols with their white reach under the
  // line's height (0 when inside): room the page keeps under its last line.
  int GetOverhang() const { return m_nOverhang; }
  const QVFSkyline& GetBottomSkyline() const { return m_BottomSkyline; }
  // The least distance between the lines of an upper and a lower staff at
  // which the upper one's skyline below and the lower one's above keep
  // apart (each alone at least its own reach): pieces that come within
  // `padding` across x add their reaches. The lower skyline's x is moved by
  // `shift`.
  static int Clearance(const QVFSkyline& upper, const QVFSkyline& lower, int shift, int padding);
  int UpdateHeight();
  // The cached height, computed when 0.
  int GetHeight();
  // Computes the begin and end zones of every bar and spreads the bars again
  // over the bar area with them.
  void CalculateZones();
  void CreateBegEndZones() override;
  void CalculateBegZones();
  void CalculateEndZones();
  void CalculateSelf(CScoreDC* dc);
  void CalculateStaffs(CScoreDC* dc);
  void CreateRectangles(bool lyricsOnly);
  void RecreateRectangles();
  int GetWidth() const override;
  // The width the line needs with `next` and the bars kept in line with it
  // appended (none when null): the favourite widths, the indents and the
  // begin zone each bar opens with in the line (the first bar's clefs, keys
  // and time signature; a later bar's changes), estimated from the bars'
  // own measures before the line has staves.
  int GetBreakingWidth(const CSystem* next) const override;

  // ---- Queries
  CSystem* GetFirstSystem() const override;
  CSystem* GetLastSystem() const override;
  CSystem* GetSystem(int i) const override;
  int GetNumOfSystems() const override { return static_cast<int>(m_Bars.size()); }
  QVFSystemReferences& GetReferences() { return m_Bars; }
  bool BreakPageBefore() const;
  bool BreakPageAfter() const;
  int GetNumOfStaffs() const { return static_cast<int>(m_Staves.size()); }
  CQVFStaff* GetFirstStaff() const;
  CQVFStaff* GetLastStaff() const override;
  CQVFStaff* GetStaffOfNum(int i) const override;
  int GetNumOfStaff(const CQVFStaff* staff) const;
  CQVFStaff* FindStaff(const CStaff* staff) const;
  bool IsStaffVisible(const CStaff* staff) const;
  int GetNumQVFNoOssiaStaffs() const;
  CQVFStaff* GetNoOssiaStaffOfNum(unsigned int i) const;
  CQVFStaff* GetFirstNonOssiaStaff() const override;
  CQVFPage* GetPage() const { return m_pPage; }
  void SetPage(CQVFPage* page) { m_pPage = page; }
  bool IsFirstOnPage() const;
  bool IsLastOnPage() const;
  bool IsFirstInPart() const;
  CQVFSystem* GetPrevQVFSystem() const;
  CQVFSystem* GetNextQVFSystem() const;
  int GetTopPosOnPage() const;
  int GetTopOffsetPosOnPage() const;
  int GetTopPosOnPageForStaff(const CQVFStaff* staff) const;
  void InvalidateContexts();
  int GetLeftIndent() const { return m_nLeftIndent; }
  int GetRightIndent() const { return m_nRightIndent; }
  int GetStaffNamePos() const { return m_nStaffNamePos; }
  int GetSystemDistance() const { return m_nSystemDistance; }
  int GetTopOffset() const { return m_nTopOffset; }
  int GetBarAreaWidth() const override { return m_nBarAreaWidth; }
  int GetFavouriteWidthSum() const { return m_nFavouriteWidthSum; }
  const std::vector<bool>& GetStaffVisibility() const { return m_StaffVisibility; }
  // The part of the bar's drawn width that is shared out in proportion to
  // the favourite widths: its current width without its zones.
  int GetSharedWidth(int i) const override;

  // ---- Hit tests and drawing
  // x in layout units of the page, y in device units of the context.
  bool FindStaffForPoint(int x, int deviceY, CScoreDC* dc, CQVFStaff*& staff);
  double FindClosestStaffForPoint(int x, int deviceY, CScoreDC* dc, CQVFStaff*& staff);
  int GetStaffForPoint(const CPoint& point) const;
  CQVFStaff* FindQVFStaffForMeasure(const CMeasure* measure) const;
  void RemoveAllRectsForChunk(CChunk* chunk);
  // Rubber-band and measure selection, forwarded to every staff.
  void FindActiveRects(CSelection* selection, CScoreDC* dc, int voice, unsigned int commandMask,
                       unsigned long command);
  void FindActiveMeasures(CSelection* selection, CScoreDC* dc);
  void Draw(CScoreDC* dc, IScoreContext* ctx, CRect* clip);
  void DrawSystemHighlight(CScoreDC* dc);
  void DrawSpacing(CScoreDC* dc);

  // ---- Staff property handles
  void CreateStaffPropRects();
  void RemoveStaffPropRects();
  CStaffPropRect* FindPropStaffRect(const CStaff* staff);
  CStaffPropRect* FindPropStaffRect(int deviceX, int deviceY);
  void DrawStaffPropRects(CScoreDC* dc);
  const std::vector<int>& GetStaffPropRects() const { return m_StaffPropRects; }

  // ---- Editing (CQVFSystemEditing.cpp)
  void ChangeWidths(CScoreOperator* op, int delta) override;
  void StoreWidths();
  void StoreWidths(CScoreOperator* op);
  void StorePositionsFromFirst(CScoreOperator* op);
  void StorePositionsFromNext(CScoreOperator* op) override;
  void ChangeLeftIdent(CScoreOperator* op, int value);
  void ChangeRightIdent(CScoreOperator* op, int value);
  void ChangeStaffNamePos(CScoreOperator* op, int value);
  void ChangeTopOffset(CScoreOperator* op, int value);
  void ChangeSystemTopModifier(CScoreOperator* op, int value);
  void ChangeSystemDistance(CScoreOperator* op, int value, bool allFollowing);
  void ChangeDistances(CScoreOperator* op, int staffInLine, int top, int bottom, int lineDistance, bool allFollowing);
  void ShowStaff(CScoreOperator* op, int staffIndex, bool allFollowing);
  // Empties and hides the staff's measures in the line's bars (or from the
  // line on), together with the ossia staves attached right above and
  // below it.
  void HideStaff(CScoreOperator* op, int staffIndex, bool allFollowing);
  // Every staff of the line numbered below 100 loses the voices its entry
  // of usage marks unused (0), in this line or to the end of the part.
  void RemoveVoice(CScoreOperator* op, int usage[100][4], bool allFollowing);
  // Every bar of the line relinks its measures to the target staves
  // (CSystem::RelinkStaves).
  void RelinkStaves(const int* targets, int count, CScoreOperator* op, int mode);
  // Bar i of the next (previous) line merges into (onto) bar i of this line,
  // bar by bar; false at the first bar that cannot. The callers compare the
  // bar counts first.
  bool MergeWithNextSystem(CScoreOperator* op);
  bool MergeWithPrevSystem(CScoreOperator* op);
  // Shows a hidden staff next to the reference staff or creates one (type 0
  // normal, 1 ossia above, 2 ossia below) and answers it; null when the
  // reference staff is not in the line. x: where an ossia is wanted.
  CStaff* AddStaff(CScoreOperator* op, CQVFStaff* reference, bool below, STAFF_TYPE type, int x);
  void GetVoiceUsage(int usage[100][4]) const;
  void SplitSystem(CScoreOperator* op, CBarlineChunk* barline, int x);
  bool CheckIfNumberOfBarlinesIsEqualWithNextSystem() const;
  bool CheckIfNumberOfBarlinesIsEqualWithPrevSystem() const;

 private:
  // Sets every bar's current width from the bar area (CorrectWidth).
  void SpreadBars();
  // The width the bars spread over: the bar area, or on the last line of a
  // piece of several lines their natural width (favourite widths and zones) while that fills
  // less than (kRaggedShare - 1) / kRaggedShare of the area.
  long long GetSpreadWidth() const;
  static constexpr long long kRaggedShare = 5;
  // A measure of a bar and the line distance its staff is laid out with.
  struct ZoneMeasure {
    const CMeasure* measure;
    int unit;
  };
  // Fills the begin-zone columns of record's bar from its measures: clefs
  // at a line's start, key signatures, the time signature and an opening
  // repeat; L is the line's largest line distance.
  static void FillBeginZone(CQVFSystemReferenceData& record, const std::vector<ZoneMeasure>& measures,
                            bool lineStart, int L);
  // The begin and end zone of a bar's record together.
  static int ZonesOf(const CQVFSystemReferenceData& record);
  // The largest line distance of the staves; with thirdTab a tablature
  // staff counts a third of its own.
  int GetLargestLineDistance(bool thirdTab) const;
  // The measures of the staff with that part index in the line's bars, or
  // from the line's first bar to the end of the part.
  std::vector<CMeasure*> MeasuresOfStaff(int staffIndex, bool allFollowing) const;
  // The line's bars, or from its first bar to the end of the part.
  std::vector<CSystem*> Bars(bool allFollowing) const;
  void DrawBrackets(CScoreDC* dc);
  void DrawStaffNames(CScoreDC* dc);

  QVFStaffStorageType m_Staves;
  QVFSystemReferences m_Bars;
  CQVFPage* m_pPage = nullptr;
  CRectManager<CStaffPropRect>* m_pPropPool;
  std::vector<int> m_StaffPropRects;
  int m_nHeight = 0;
  // The last staff's skyline below and the overhang, from FitDistancesToSymbols.
  QVFSkyline m_BottomSkyline;
  int m_nOverhang = 0;
  int m_nFavouriteWidthSum = 0;
  int m_nBarAreaWidth = 0;
  int m_nLeftIndent = 0;
  int m_nRightIndent = 0;
  int m_nStaffNamePos = -100;
  int m_nSystemDistance = 0;
  int m_nTopOffset = 0;
  std::vector<bool> m_StaffVisibility;
};
