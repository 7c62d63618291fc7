// CScoreIterator: the export's cursor over a laid-out score. It selects a
// part, a page of the part, a line of music on the page and a staff of the
// line, flattens the symbols of the current staff into walking records in
// drawing order, and converts layout units (1/9144 inch) into dots at the
// resolution asked for (value x dpi / 9144, truncated toward zero).
//
// Record rectangles: left and right in layout units along the staff (from
// the start of its measure area); top and bottom as y offsets downward from
// the staff's top line. A barline's record holds only the barline and its x
// (the widths of the measures before it).
#pragma once

#include <memory>
#include <vector>

#include "framework/foundation/CPoint.h"
#include "framework/foundation/CRect.h"

class CChunk;
class CLongChunkData;
class CMeasure;
class CPart;
class CQVFPage;
class CQVFStaff;
class CQVFSystem;
class CScore;
class CScoreDC;
class CStaffRect;

class CWalkingDataObject {
 public:
  CChunk* chunk = nullptr;
  int x = 0;
  CRect rect;
  CPoint bezier[4];
};

class CScoreIterator {
 public:
  CScoreIterator();
  ~CScoreIterator();
  CScoreIterator(const CScoreIterator&) = delete;
  CScoreIterator& operator=(const CScoreIterator&) = delete;

  // Selects nothing; with a score, measures its laid-out pages in a drawing
  // context of its own at zoom 100 (the geometry of staves and pitches).
  void Init(CScore* score);

  // Each selects by index and clears the levels below; out of range clears
  // this level too and answers false.
  bool SetCurrentPart(int part);
  bool SetCurrentPage(int page);
  bool SetCurrentSystem(int line);
  bool SetCurrentStaff(int staff);
  int GetCurrentPartIndex() const { return m_nPart; }
  int GetCurrentPageIndex() const { return m_nPage; }
  int GetCurrentSystemIndex() const { return m_nLine; }
  int GetCurrentStaffIndex() const { return m_nStaff; }
  CPart* GetCurrentPart() const { return m_pPart; }
  CQVFPage* GetCurrentPage() const { return m_pPage; }
  CQVFSystem* GetCurrentSystem() const { return m_pLine; }
  CQVFStaff* GetCurrentStaff() const { return m_pStaff; }
  CScore* GetScore() const { return m_pScore; }

  // The records of the current staff of the current line.
  void CreateWalkingData();
  int GetNumOfRecords() const { return static_cast<int>(m_Walk.size()); }
  const CWalkingDataObject& GetRecord(int offset) const { return m_Walk[static_cast<size_t>(offset)]; }
  CChunk* GetChunk(int offset) const;
  int GetCurrentChunkOffset() const { return m_nOffset; }
  // The offset, or -1 (the current one unchanged) when it is not a record.
  int SetCurrentChunkOffset(int offset);
  // current + 1, or -1 at the last record.
  int GetNextChunkOffset() const;
  // The first offset after from whose chunk has the type (0: any); -1.
  int GetNextChunkOffset(unsigned long type, int from) const;
  int FindChunkOffset(const CChunk* chunk) const;
  // The chunk's type code; 0 past the records.
  unsigned long GetChunkType(int offset) const;

  // In dots at dpi.
  CRect GetOriginDPI(int offset, int dpi) const;
  int GetBasePosDPI(int offset, int dpi) const;
  CPoint GetBezierPointDpi(int offset, int index, int dpi) const;
  // The staff's rectangle on the page, narrowed by the page's and the
  // line's side insets; false without such a staff.
  bool GetStaffOriginDPI(int dpi, int staffIndex, CRect& out);
  // The union of the first and last staff's rectangles.
  bool GetSystemOriginDPI(int dpi, CRect& out);
  // The staff's number within its part; -1 when there is none.
  int GetMasterIndex(int staffIndex) const;
  // The space kept below the staff and above the next one (the first staff
  // of the next line of the page after a line's last staff), in dots.
  int GetSpaceBelowStaffDPI(int dpi, int staffIndex) const;

  static int ToDPI(int units, int dpi) { return static_cast<int>(static_cast<long long>(units) * dpi / 9144); }

 private:
  void WD_AddMeasure(CMeasure* measure, int x);
  void WD_AddChunk(CChunk* chunk);
  void WD_AddBarline(CChunk* barline, int x);
  void WD_AddVerticalEvent(CChunk* event);
  void WD_AddStem(CChunk* stem);
  void WD_AddLongChunkBegin(CChunk* marker);
  void WD_AddLongChunkEnd(CChunk* marker);
  void SetupBezierPoints(CWalkingDataObject& record, CLongChunkData* data);
  // The y offset of a packed position from the current staff's top line.
  int PitchY(int packed) const;
  CStaffRect* RectOnStaff(CChunk* chunk) const;
  int StaffWidthUnits();

  CScore* m_pScore = nullptr;
  CPart* m_pPart = nullptr;
  CQVFPage* m_pPage = nullptr;
  CQVFSystem* m_pLine = nullptr;
  CQVFStaff* m_pStaff = nullptr;
  CQVFSystem* m_pRectsLine = nullptr;  // the line whose rectangles were built last
  std::unique_ptr<CScoreDC> m_pDC;
  int m_nPart = -1;
  int m_nPage = -1;
  int m_nLine = -1;
  int m_nStaff = -1;
  int m_nOffset = 0;
  std::vector<CWalkingDataObject> m_Walk;
};
