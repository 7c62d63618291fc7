// CQVFStaff: one staff of the part as shown in one line of music: the model
// staff with its measure in each bar of the line, the staff's distances and
// vertical extent in this line, its rectangle on the page, its bracketing
// flags in this line, the ossia zones of an ossia staff, and the indices of
// the hit-test rectangles, edit points and controller rectangles laid down on
// it in the score's pools. It finds the measure under a position, walks
// measures and chunks, draws its measures and symbols, and makes the
// staff-wide edits the editor asks of a staff in a line.
//
// Rectangles and points attached to the staff name it as their staff; a
// record given back to its pool takes its index off these lists, and the
// staff gives back what it still holds when it goes.
//
// Horizontal coordinates of rectangles, edit points and controllers are
// layout units from the start of the staff's measure area (the staff
// rectangle's left edge); vertical ones are packed staff positions.
#pragma once

#include <list>
#include <map>
#include <optional>
#include <vector>

#include "framework/foundation/CRect.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CRectManager.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CTempoControllerRect.h"
#include "score-model/elements/CVelocityControllerRect.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/structure/CQVFSystemReferenceData.h"

class CChunk;
class CMeasure;
class CMeasureChunk;
class CQVFSystem;
class CScoreOperator;
class CStaff;
class CStemChunk;
class CSystem;
class IScoreContext;

typedef std::vector<CQVFSystemReferenceData> QVFSystemReferences;

// One piece of a staff's skyline: between x left and right (layout units from
// the start of the measure area) what the staff draws reaches `reach` layout
// units past its top line (above) or its bottom line (below).
struct QVFSkylinePiece {
  int left = 0;
  int right = 0;
  int reach = 0;
};
typedef std::vector<QVFSkylinePiece> QVFSkyline;

// Bracketing groups of a staff in a line: (member, top, bottom) flags.
const unsigned int QVF_GROUP1_MEMBER = 1, QVF_GROUP1_TOP = 2, QVF_GROUP1_BOTTOM = 4;
const unsigned int QVF_GROUP2_MEMBER = 0x10, QVF_GROUP2_TOP = 0x20, QVF_GROUP2_BOTTOM = 0x40;
const unsigned int QVF_GROUP3_MEMBER = 0x100, QVF_GROUP3_TOP = 0x200, QVF_GROUP3_BOTTOM = 0x400;

// The band of the graphic controllers (packed positions): velocity 0 and
// tempo 30 at the bottom, velocity v at bottom + 44 v (128 at the top), tempo
// t at 33 t + kTempoBase.
const int GRCT_BAND_BOTTOM = 0x7FF900;
const int GRCT_BAND_TOP = 0x800F00;
const int GRCT_TEMPO_BASE = 0x7FF522;
const int GRCT_DEFAULT_TEMPO_POS = 0x80049A;

// ILaidOutStaff is the first and only base: a staff's address is the same as
// either type, and the drawing context keys its staves by it.
class CSelection;

class CQVFStaff : public ILaidOutStaff {
 public:
  // Distances 0, both positions 32772, nothing built, the accelerando cache
  // -1 and -1, bracketing = the model staff's flags with flag 1 set.
  CQVFStaff(CStaff* model, CQVFSystem* line, CRectManager<CStaffRect>* rectPool,
            CRectManager<CEditShapePoint>* pointPool, CRectManager<CVelocityControllerRect>* velocityPool,
            CRectManager<CTempoControllerRect>* tempoPool);
  // Gives every chunk rectangle, edit point and controller rectangle back to
  // its pool.
  ~CQVFStaff() override;
  CQVFStaff(const CQVFStaff&) = delete;
  CQVFStaff& operator=(const CQVFStaff&) = delete;

  // ---- Building
  // Appends the measure and widens the staff's extent to it; the first
  // measure gives the distances.
  void AddMesureRef(CMeasure* measure);
  // A staff narrower than five lines takes the five-line extent.
  void FinishAddingMeasures();

  // ---- Queries
  CStaff* GetStaff() const { return m_pStaff; }
  CQVFSystem* GetQVFSystem() const { return m_pLine; }
  ILaidOutLine* GetLine() const override;
  int Number() const;
  int NumberNoOssia() const;
  bool IsOssia() const override;
  bool IsTabulature() const;
  bool IsPercussionStaff() const;
  bool IsMelodyStaff() const;
  // (highest - lowest) x line distance / 2.
  int GetHeight() const;
  int GetClefSize(int i) const;
  int GetKeySize(int i) const;
  int GetTopDistance() const { return m_nTopDistance; }
  int GetBottomDistance() const { return m_nBottomDistance; }
  // The line's own copies, changed when a line is squeezed.
  void SetTopDistanceDirect(int d) { m_nTopDistance = d; }
  void SetBottomDistanceDirect(int d) { m_nBottomDistance = d; }
  int GetLineDistance() const override { return m_nLineDistance; }
  void SetLineDistance(int distance) { m_nLineDistance = distance; }
  int GetHighestPos() const { return m_nHighestPos; }
  int GetLowestPos() const { return m_nLowestPos; }
  unsigned int GetBracketing() const { return m_nBracketing; }
  const CRect& GetRect() const { return m_rect; }
  // Where the staff's measure area starts (layout units).
  int GetLeft() const { return m_rect.left; }
  void SetLeft(int left) { m_rect.left = left; }
  int GetLeftScreenOffset() const override { return m_rect.left; }

  int GetNumMeasures() const { return static_cast<int>(m_Measures.size()); }
  CMeasure* GetMeasureOfNum(unsigned int i) const;
  CMeasure* GetFirstMeasure() const override;
  CMeasure* GetLastMeasure() const;
  bool IsFirstMeasure(const CMeasure* measure) const override;
  bool IsLastMeasure(const CMeasure* measure) const override;
  int FindMeasure(const CMeasure* measure) const;
  // The measure under x (from the start of the measure area) and x's offset
  // in it; outside the measures null, or with clamp the first (last) one.
  CMeasure* FindMeasure(int x, int* offset, bool clamp) const;
  bool FindMeasureForScreenX(int screenX, CMeasure*& measure, int& offset, bool clamp) const override;
  bool GetLocalPosInMeasure(CMeasure* measure, int screenX, int& offset) const;
  bool GetLocalPosInMeasure(int screenX, const CMeasure* measure, int& offset) const override;
  CMeasure* GetPrevMeasure(const CMeasure* measure) const;
  CMeasure* GetNextMeasure(const CMeasure* measure) const;
  // The neighbouring chunk of the type (0 any) on the staff, across its
  // measures; a null chunk starts in the first measure.
  CMeasureChunk* GetPrevChunk(const CMeasureChunk* chunk, unsigned long type) const;
  CMeasureChunk* GetNextChunk(const CMeasureChunk* chunk, unsigned long type) const;
  CMeasureChunk* FindFirstVeInStaff() const;
  bool ContainsVoice(int voice) const;
  // The identifier of the first ossia zone holding x; 0 when none.
  unsigned int IsPointInOssia(int x) const;
  const std::list<CQVFOssiaEnds>& GetOssiaZones() const { return m_OssiaZones; }
  void InvalidateContexts();

  // ---- Geometry and drawing
  // The staff rectangle from the drawing context's geometry of the staff:
  // top and bottom lines, left = right = the context's origin.
  void SetupRect(CScoreDC* dc);
  void CalculateSelf(CScoreDC* dc, QVFSystemReferences& records);
  // The staff's measures (building its rectangles first when needed).
  void Draw(CScoreDC* dc, IScoreContext* ctx, QVFSystemReferences& records, CRect* clip);
  void DrawObjects(CScoreDC* dc, IScoreContext* ctx, CRect* clip);
  void DrawBarlines(CScoreDC* dc, CRect* clip);
  // The drawing flags of the staff for the context (see the .cpp).
  unsigned long GetDrawingFlags(IScoreContext* ctx) const;

  // ---- Editing
  void SetTopDistance(CScoreOperator* op, int d);
  void SetBottomDistance(CScoreOperator* op, int d);
  void SetLineDistance(CScoreOperator* op, int d);
  // Adds delta to the top distance and writes it, without undo, into every
  // measure's favourite top distance.
  void ChangeTopDistanceBy(int delta);
  // Derives the group top and bottom flags of the line from the model
  // staves of the neighbouring laid-out staves (null at the line's ends).
  void SetupBracketing(CStaff* upper, CStaff* lower);
  // Every measure of the line is emptied and hidden.
  void RemoveChunksAndHide(CScoreOperator* op);
  // Every measure of the line changes the selected notes' pitch a to b.
  void MassPitchChange(CScoreOperator* op, int a, int b);
  // The model staff removes the voice from the line's first measure to its
  // last, or to the end of the part with allFollowing.
  void RemoveVoice(CScoreOperator* op, int voice, bool allFollowing);
  // Each measure hands its texts and tempo marks to the target's measure of
  // the same bar; nothing when the two hold different numbers of measures.
  void MoveTextAndTempo(CScoreOperator* op, CQVFStaff* target);
  // Hides the staff in this line as one undoable action: its texts and tempo
  // marks go to a neighbouring normal staff, its attached ossias are emptied
  // and hidden, its signatures pass to the measures after the line, and its
  // measures are emptied and hidden.
  void Remove(CScoreOperator* op);

  // ---- Lyric lines
  int GetNumLyricLines() const;
  bool HasLyric() const;
  bool IsLyricLineEmpty(int verse) const;
  void InsertLyricLine(CScoreOperator* op, int verse);
  void RemoveLyricLine(CScoreOperator* op, int verse);
  // Where the staff's lyrics stand: the stored position of its first
  // measure, lowered where the staff's symbols in the line reach down to it
  // so that the syllables' tops keep clear below the lowest of them. Every
  // syllable of the line stands on the same base.
  // The lines of a page hold their lyrics at one distance from the staff:
  // a line lowers them at least as far under their stored base as the
  // page's other lines of the same staff need (`ShareLyricLowering`).
  int GetLyricBasePos() const;
  // The lyric position the first measure stores (dragged by the editor).
  int GetStoredLyricBasePos() const;
  // How far under its stored base (1/256 steps) this line's own symbols
  // push the lyrics, as last measured by `MeasureSkylines`.
  long long GetLyricLowering() const { return m_nLyricLowering; }
  // The lowering the page's lines of this staff share: the lyrics stand at
  // least that far under the stored base.
  void ShareLyricLowering(long long lowering) { m_nSharedLyricLowering = lowering; }
  long long GetSharedLyricLowering() const { return m_nSharedLyricLowering; }
  void DrawLyric(CScoreDC* dc);

  // ---- Hit-test rectangles
  // Rebuilds the chunk rectangles of the measures (or only the lyrics).
  void CalculateChunkRectangles(QVFSystemReferences& records, bool lyricsOnly);
  void RemoveChunkRectangles(bool lyricsOnly);
  int GetHighestSymbolPos(int left, int right) const override;
  // Dynamic marks and hairpins drawn under the staff stand under every other
  // symbol of the staff they meet across x (notes, stems, beams, texts),
  // their letters a line distance of white below it, and those that follow
  // one another closely stand on one line, the lowest one of them needs:
  // their rectangles move down, and they are drawn where their rectangles
  // stand. Marks and hairpins placed on or above the staff stay where they are.
  void PlaceDynamicsUnderTheirStaff();
  bool OpensBracket() const override { return (m_nBracketing & QVF_GROUP2_TOP) != 0; }
  // The skylines of what the staff draws above its top line and below its
  // bottom line: a piece for every symbol's rectangle that reaches out of the
  // staff (notes with their stems and beams, rests, articulations, slurs,
  // dynamics, texts, chord names), the bar numbers over the line's top staff,
  // and below them the lyric lines across the whole line.
  // The rectangles are built for the line's records and freed again.
  void MeasureSkylines(QVFSystemReferences& records, QVFSkyline& above, QVFSkyline& below);
  // The box of the bar number drawn at a barline rectangle of this staff, as
  // the staff's current rectangles place it: x from left to right (layout
  // units of the measure area), its baseline `base` and its top `reach`
  // layout units over the top line; false when the barline shows no number
  // here (only the line's top staff shows them).
  bool GetBarNumberBox(const CStaffRect* barline, int& left, int& right, int& base, int& reach) const;
  void RemoveRect(int index) override;
  void RemoveAllRectsForChunk(CChunk* chunk);
  // The object list sorted by area, smallest first, equal areas in the
  // builders' order; the staff then attached to every object and barline
  // rectangle.
  void SortAndAttachObjectRects();
  // The rectangle under a point: x in layout units of the line (the staff's
  // left subtracted), staffPosition a pitch number with its staff flag. The
  // object list is searched first (smallest first), then the barlines; the
  // first rectangle containing the point, edges included, whose chunk
  // accepts the command wins. False and null when none does.
  bool FindStaffRect(int x, int staffPosition, int voice, unsigned int commandMask, unsigned long command,
                     CStaffRect*& found);
  int FindStaffRectForVerticalEvent(CChunk* event);
  // The indices of the object rectangles whose chunks accept the command and
  // that overlap the band (staff coordinates), edges touching included.
  std::list<int> FindRectsInBand(const CRect& band, int voice, unsigned int commandMask, unsigned long command);
  // The selection's band in staff coordinates: its normalised rectangle from
  // the begin and end points (layout x, device y), x less the staff's left,
  // y as pitch numbers in pitch units. False without a band.
  bool GetSelectionBand(CSelection* selection, CScoreDC* dc, CRect& band) const;
  // Rubber-band selection: every object rectangle whose chunk accepts the
  // command is added to the selection when it overlaps the band and reported
  // as outside it otherwise. Barlines and lyrics take no part.
  void FindActiveRects(CSelection* selection, CScoreDC* dc, int voice, unsigned int commandMask,
                       unsigned long command);
  // Appends to the selection's measures every measure of the staff whose band
  // (its width, the staff's five lines) overlaps the selection's band.
  void FindActiveMeasures(CSelection* selection, CScoreDC* dc);
  void CalculateOssiaZones();
  void RemoveOssiaInvisibleRectangles();
  bool AreRectanglesBuilt() const { return m_bRectsBuilt; }

  std::list<int>& GetObjectRects() { return m_ObjectRects; }
  std::list<int>& GetBarlineRects() { return m_BarlineRects; }
  std::list<int>& GetLyricRects() { return m_LyricRects; }
  CRectManager<CStaffRect>* GetRectPool() const { return m_pRectPool; }

  // ---- Edit points
  void CalculateEditShapePoints();
  void RemoveEditShapePoints();
  void RemoveEditShapePoint(int index) override;
  CEditShapePoint* FindEditShapePoint(const EditShapeKey& key);
  // The first point drawn less than 4 device units from (x, y) both ways.
  CEditShapePoint* FindEditShapePoint(int deviceX, int deviceY);
  void DoMultiMoveBy(CScoreOperator* op, int dx, int dy, int key) override;
  void DrawEditShapePoints(CScoreDC* dc);
  void DrawEditShapePointConnections(CScoreDC* dc);
  bool AreEditShapePointsBuilt() const { return m_bEditPointsBuilt; }
  std::list<int>& GetEditShapePoints() { return m_EditShapePoints; }
  CRectManager<CEditShapePoint>* GetEditShapePointPool() const { return m_pPointPool; }

  // ---- Graphic tempo and velocity controllers (CQVFStaffControllers.cpp)
  void CalculateGrctControllersTempoRectangles();
  // The staircase of an accelerando piece of a staff of the line: eleven
  // steps from its start tempo to its end tempo between its first and last
  // events, then back to the tempo in force before it.
  void AddAccelerandoTempoRects(CQVFStaff* staff, CMeasureChunk* piece);
  void RemoveGrctControllersTempoRectangles();
  void CalculateGrctControllersPitchesRectangles();
  void RemoveGrctControllersPitchesRectangles();
  void DrawTempoControllers(CScoreDC* dc, QVFSystemReferences& records, CSystem* firstBar);
  // The velocity bars' heights by chunk rectangle: each chord's velocity,
  // then the ramps of the crescendo words and hairpins over their events.
  std::map<int, int> GetVelocityTable();
  void DrawVelocityControllers(CScoreDC* dc);
  CChunk* FindGrctVelocityControllerVerticalEvent(int x, int y);
  bool UpdateGrctControllerVerticalEvents(CScoreOperator* op, int x1, int y1, int x2, int y2);
  bool UpdateTempoController(CScoreOperator* op, int x1, int ignored, int x2);
  bool UpdateTempoControllerBehindPosX(CScoreOperator* op, int x, int ignored, int bpm);
  void CalculateStartEndTimes(const std::list<CStemChunk*>& stems, long& start, long& end);
  void FillTableForDynamicChunks(const std::list<CStemChunk*>& stems, int beginVelocity, int endVelocity,
                                 std::map<int, int>& table);
  const std::list<int>& GetTempoRects() const { return m_TempoRects; }
  const std::list<int>& GetVelocityRects() const { return m_VelocityRects; }
  CRectManager<CTempoControllerRect>* GetTempoPool() const { return m_pTempoPool; }
  CRectManager<CVelocityControllerRect>* GetVelocityPool() const { return m_pVelocityPool; }
  // A chunk's x on this staff: its current position plus its measure's
  // start on the staff.
  int GetChunkX(const CMeasureChunk* chunk) const;

 private:
  // Detaches each rectangle of the list from this staff and frees it, then
  // empties the list.
  void FreeRects(std::list<int>& rects);
  // The x where measure i starts: the sum of the widths before it.
  int GetMeasureX(int i) const;
  // Every measure's favourite distances with one of them replaced (0 top, 1
  // bottom, 2 line distance).
  void SetDistance(CScoreOperator* op, int which, int value);
  void SetupGroupEdge(unsigned int member, unsigned int edgeFlag, bool upward, CStaff* neighbour);
  // The tempo x of a mark on another staff, moved to this staff by time.
  int MoveXByTime(const CQVFStaff* other, const CMeasureChunk* chunk, int x) const;
  void InsertTempoRect(int index);

  std::vector<CMeasure*> m_Measures;  // not owned
  std::list<CQVFOssiaEnds> m_OssiaZones;
  CRectManager<CStaffRect>* m_pRectPool;                 // the score's pools; not owned
  CRectManager<CEditShapePoint>* m_pPointPool;
  CRectManager<CVelocityControllerRect>* m_pVelocityPool;
  CRectManager<CTempoControllerRect>* m_pTempoPool;
  CStaff* m_pStaff;  // not owned
  int m_nTopDistance = 0;
  int m_nBottomDistance = 0;
  int m_nLineDistance = 0;
  int m_nHighestPos = 32772;
  int m_nLowestPos = 32772;
  // The lyrics' lowering: this line's own, and the one its page shares.
  long long m_nLyricLowering = 0;
  long long m_nSharedLyricLowering = 0;
  // The base the line's own symbols call for, without the page's share.
  int GetOwnLyricBasePos() const;
  // While the lyrics are drawn (nothing laid out changes meanwhile): the
  // base every syllable of the line stands on, found once for them all.
  std::optional<int> m_drawnLyricBase;
  CRect m_rect;
  CQVFSystem* m_pLine;
  unsigned int m_nBracketing = 1;
  std::list<int> m_VelocityRects;
  std::list<int> m_TempoRects;  // ordered by left
  std::list<int> m_ObjectRects;   // symbols, smallest area first
  std::list<int> m_BarlineRects;  // barlines
  std::list<int> m_LyricRects;    // lyrics
  bool m_bRectsBuilt = false;
  bool m_bTempoBuilt = false;
  bool m_bVelocityBuilt = false;
  bool m_bEditPointsBuilt = false;
  std::list<int> m_EditShapePoints;
  int m_nAccFirst = -1;  // internal numbers of the measures of the last accelerando laid out
  int m_nAccLast = -1;
};
