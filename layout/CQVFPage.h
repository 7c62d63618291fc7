// CQVFPage: one printed page of one part as the page arranger laid it out: a
// copy of the page template that applied to it, the lines of music placed on
// it from top to bottom, its page index and the heights reserved for the
// title and the composer. The root of the layout tree that is drawn, printed
// and hit-tested: page, line of music (CQVFSystem), laid-out staff
// (CQVFStaff), the chunks' rectangles. Never stored: rebuilt whenever the
// part's pages are arranged. The page owns its lines.
#pragma once

#include <map>
#include <string>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"

#include "layout/CQVFSystem.h"
#include "score-base/page-templates/CPageInfo.h"
#include "score-model/structure/ILaidOutPage.h"

class CBitmap;
class CChunk;
class CMeasure;
class CPart;
class CPointEx;
class CScoreOperator;
class CStaff;
class CSystem;
class IScoreContext;

class QVFSystemStorageType : public std::vector<CQVFSystem*> {
 public:
  QVFSystemStorageType() = default;
  ~QVFSystemStorageType() { TotalClear(); }
  QVFSystemStorageType(const QVFSystemStorageType&) = delete;
  QVFSystemStorageType& operator=(const QVFSystemStorageType&) = delete;
  void TotalClear() {
    for (CQVFSystem* line : *this) delete line;
    clear();
  }
};

class CQVFPage : public ILaidOutPage, public CPageInfo {
 public:
  CQVFPage(const CPageInfo& pageTemplate, int pageIndex, CPart* part);
  ~CQVFPage() override = default;
  CQVFPage(const CQVFPage&) = delete;
  CQVFPage& operator=(const CQVFPage&) = delete;

  // ---- Contents
  // Fits the line's width, builds its staves and places it at the bottom;
  // false (the line stays the caller's) when the page already has a line and
  // this one does not fit or must begin a new page.
  bool AddSystem(ILaidOutLine* line) override;
  bool AddSystem(CQVFSystem* line);
  void SetHeightToSystemHeight() override;
  int GetSystemPosOnPage(const CQVFSystem* line) const;
  int GetNumOfSystem(const CQVFSystem* line) const;
  bool IsFirst(const CQVFSystem* line) const;
  bool IsLast(const CQVFSystem* line) const;
  CQVFSystem* GetPrevQVFSystem(const CQVFSystem* line, bool crossPages) const;
  CQVFSystem* GetNextQVFSystem(const CQVFSystem* line, bool crossPages) const;
  int GetNumOfSystems() const override { return static_cast<int>(m_Lines.size()); }
  CQVFSystem* GetSystem(int n) const override;
  int GetUsedHeight() const { return m_nUsedHeight; }
  // which 0: the title's reserve, 1: the composer's.
  int GetHeaderReserve(int which) const override { return which == 0 ? m_nTitleReserve : m_nComposerReserve; }
  void SetHeaderReserve(int which, int height) override { (which == 0 ? m_nTitleReserve : m_nComposerReserve) = height; }
  // The page's place among the part's pages (0 the first).
  int GetPartPageIndex() const { return m_nPageIndex; }
  // The page's place among the pages of all parts; -1 until the score sets it.
  int GetPageIndex() const override { return m_nScorePageIndex; }
  void SetPageIndex(int index) override { m_nScorePageIndex = index; }
  CPart* GetPart() const { return m_pPart; }

  // ---- Geometry and template
  CSize GetDimensions() const override { return CSize(m_nWidth, m_nHeight); }
  void GetDimensions(int& width, int& height) const;
  int GetLeftMargin() const { return m_nLeftMargin; }
  int GetRightMargin() const { return m_nRightMargin; }
  int GetInsideWidth() const { return m_nWidth - m_nLeftMargin - m_nRightMargin; }
  int GetInsideHeight() const { return m_nHeight - m_nBottomMargin - m_nTopMargin; }
  std::string GetTemplateName() const;
  CString GetTemplateSizeDescription() const { return GetSizeDescription(); }
  CQVFPage* GetPrevPage() const;
  CQVFPage* GetNextPage() const;
  bool IsFirstInPart() const;
  void InvalidateContexts();
  bool GetAssociatedImageData(CString& path, int& index) const;

  // ---- Layout and drawing
  void CalculateSelf(CScoreDC* dc) override;
  void CalculateStaffs(CScoreDC* dc);
  void CreateRectangles() override;
  void Draw(CScoreDC* dc, IScoreContext* ctx, CRect* clip) override;
  void DrawImage(CScoreDC* dc, CBitmap* image, CRect* rect, CString& altText) override;
  // The placement code of the page number for document property 8245.
  int GetPageNumberPlacement(int property) const;

  // ---- Searching and editing
  bool FindStaffForPoint(const CPointEx& pt, CScoreDC* dc, CQVFStaff*& staff, CQVFSystem*& line);
  bool FindClosestStaffForPoint(const CPointEx& pt, CScoreDC* dc, CQVFStaff*& staff, CQVFSystem*& line);
  CQVFStaff* FindQVFStaffForMeasure(CMeasure* measure) const;
  CQVFSystem* FindSystem(CSystem* bar) const;
  CQVFSystem* FindMeasureByIndex(int barPosition) const;
  CQVFSystem* FindMeasureByNumber(int barNumber) const;
  void RemoveAllRectsForChunk(CChunk* chunk) override;
  // Every line from the bar at fromBar on hides its laid-out staff of the
  // model staff (CQVFStaff::Remove).
  void RemoveAllQVFStaffsForStaff(CScoreOperator* op, CStaff* staff, int fromBar);
  // Rubber-band and measure selection, forwarded to every line.
  void FindActiveRects(CSelection* selection, CScoreDC* dc, int voice, unsigned int commandMask,
                       unsigned long command);
  void FindActiveMeasures(CSelection* selection, CScoreDC* dc);
  void StorePositionsFromFirst(CScoreOperator* op) override;
  void StorePositionsFromNext(CScoreOperator* op) override;
  // The rows (zoomed, from top to bottom) line index may draw in: from the
  // top of the band of the line above it to the bottom of the band of the
  // line below it, INT_MIN and INT_MAX where the page ends the line's
  // neighbours. False when a band is not known (then anywhere).
  bool GetLineReach(CScoreDC* dc, size_t index, int& top, int& bottom) const;

 private:
  // Whether line index may draw inside the update rectangle (always without
  // one).
  bool LineMeetsUpdate(CScoreDC* dc, size_t index, const CRect* clip) const;
  // Gives each staff of the line the lyric lowering its page shares.
  static void ShareLyricLowerings(CQVFSystem* line, const std::map<const CStaff*, long long>& lowerings);
  // The page's lines take their room again, top down, their lyrics lowered
  // as given.
  void RefitLines(const std::map<const CStaff*, long long>& lowerings);

  QVFSystemStorageType m_Lines;
  // Per model staff, how far under their stored base the lyrics of every
  // line of the page stand at the least (1/256 steps): the most any line
  // needs.
  std::map<const CStaff*, long long> m_LyricLowerings;
  int m_nUsedHeight = 0;
  int m_nPageIndex;
  int m_nScorePageIndex = -1;
  CPart* m_pPart;
  int m_nTitleReserve = 0;
  int m_nComposerReserve = 0;
};
