// CBarlineChunk: a barline (type code 'brln'), standing between two bars of a
// part: the closing barline of the bar before it and the opening barline of
// the bar after it. The first barline of a part closes no bar, the last
// opens none. It carries its drawing style, the volta numbers and end mark,
// the repeat count, a line or page break, its bar number and the jump
// symbols attached to it (which it owns).
//
// A barline destroys itself once neither bar refers to it any more
// (RemoveSelfFromSystem). The objects it takes with it are reported to the
// caller's removed-object list by identifier and type code only, never by
// address, so that a later object at the same address is not mistaken for
// them.
#pragma once

#include <list>

#include "score-model/elements/CChunk.h"
#include "score-model/structure/CRemovedObjectList.h"

class ClipboardData;
class CJumpChunk;
class CPart;
class CPasteAssociationsMap;
class ILaidOutLine;
class CSystem;

// Drawing styles: 0 none, 1 single, 2 double thin, 3 end of piece, 4 start
// repeat, 5 end repeat, 6 end and start repeat, 7 double then start repeat,
// 8 end of section then start repeat.
typedef int BarlineType;
const BarlineType BARLINE_LAST_STYLE = 8;
// Selectors of GetProperty and SetPropertyDirect.
typedef int BarlineParamType;
const BarlineParamType BARLINE_STYLE = 0;
const BarlineParamType BARLINE_HIDDEN = 1;
const BarlineParamType BARLINE_BREAK = 2;
const BarlineParamType BARLINE_REPEAT_COUNT = 3;
// Break modes: a page break at the barline, or the bars on either side kept
// on one line.
const int BARLINE_BREAK_PAGE = 1;
const int BARLINE_KEEP_IN_LINE = 2;


class CBarlineChunk : public CChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("brln");

  // Style 1 and no part; both: no bars, no volta, repeat count 2, no break.
  explicit CBarlineChunk(unsigned int id);
  CBarlineChunk(unsigned int id, CPart* part, BarlineType style);
  // Destroys the attached jumps.
  ~CBarlineChunk() override;
  CBarlineChunk(const CBarlineChunk&) = delete;
  CBarlineChunk& operator=(const CBarlineChunk&) = delete;

  // A style outside 0 to 8 becomes the single line.
  static BarlineType ValidStyle(long long style);

  CSystem* GetClosedSystem() const { return m_pClosedSystem; }
  CSystem* GetOpenedSystem() const { return m_pOpenedSystem; }
  CPart* GetPart() const { return m_pPart; }
  void SetPart(CPart* part) { m_pPart = part; }
  int GetNumber() const { return m_nNumber; }
  void SetNumber(int number) { m_nNumber = number; }
  BarlineType GetStyle() const { return m_nStyle; }
  unsigned int GetAltRepeatNum() const { return m_nAltRepeatNum; }
  void SetAltRepeatNumDirect(unsigned int numbers) { m_nAltRepeatNum = numbers; }
  bool GetAltRepeatEnd() const { return m_bAltRepeatEnd; }
  void SetAltRepeatEndDirect(bool end) { m_bAltRepeatEnd = end; }
  int GetRepeatCount() const { return m_nRepeatCount; }
  int GetBreak() const { return m_nBreak; }

  // Style, hidden (1 or 0), break, repeat count; 0 for another selector.
  int GetProperty(BarlineParamType selector) const;
  void SetPropertyDirect(BarlineParamType selector, int value);

  // Makes the barline the bar's opening (true) or closing barline and
  // records the bar on that side.
  void InsertSelfToSystem(CSystem* bar, bool opening);
  // Lets go of the bar on whichever side holds it. Once neither side holds
  // a bar, the barline reports itself and its jumps to removed (when given)
  // and destroys itself: the caller must not use it afterwards.
  void RemoveSelfFromSystem(CSystem* bar, CRemovedObjectList* removed);
  // Direct back-links, for the bar's own bookkeeping.
  void SetClosedSystem(CSystem* bar) { m_pClosedSystem = bar; }
  void SetOpenedSystem(CSystem* bar) { m_pOpenedSystem = bar; }
  // Forgets bars and jumps without touching them (disposal of a failed
  // load, where every object is destroyed by itself).
  void ReleaseForDisposal() {
    m_pClosedSystem = nullptr;
    m_pOpenedSystem = nullptr;
    m_Jumps.clear();
  }

  // Jump symbols, in list order.
  void AddJumpSymbol(CJumpChunk* jump);
  void RemoveJumpSymbol(CJumpChunk* jump);
  int GetNumOfJumps() const { return static_cast<int>(m_Jumps.size()); }
  CJumpChunk* GetJumpSymbol(int index) const;
  CJumpChunk* GetJumpSymbolOfKind(int kind) const;
  bool HasJumpSymbol(int kind) const { return GetJumpSymbolOfKind(kind) != nullptr; }
  CJumpChunk* GetJumpById(unsigned int id) const;
  // present[kind] := true for each attached jump (present holds 13 entries).
  void AddJumpSymbolTypes(bool* present) const;

  // For a barline that starts a volta: the barline where the volta ends,
  // walking forward bar by bar; null when another volta starts first or the
  // bars run out.
  CBarlineChunk* FindAltRepeatEnd() const;
  // For a barline that ends a volta: the numbers of the volta it ends,
  // walking backward; the starting barline goes to start when given. 0 when
  // another volta end comes first or the bars run out.
  unsigned int GetAltRepeatEndNum(CBarlineChunk** start) const;
  void UnhighlightAll();

  // Merges another barline into this one: volta numbers OR-ed, the larger
  // repeat count, the end mark when either has it, and the other's jumps.
  void AddDataFromBarline(CBarlineChunk* other);

  // Load-time identifiers for importers that build barlines without a
  // record; a zero bar identifier is not stored.
  void SetConnectionData(unsigned int partId, unsigned int closedBarId, unsigned int openedBarId);
  void AddJumpSymbolId(unsigned int id);

  // Editing through the score operator.
  // A property; with an undo history as an atom, otherwise at once.
  void SetProperty(CScoreOperator* op, BarlineParamType selector, int value);
  // The volta end mark and the volta numbers (each an atom, whatever the
  // history), then the style that suits them (SetupAltBarlineType).
  void SetAltRepeatEnd(CScoreOperator* op, bool end);
  void SetAltRepeatNum(CScoreOperator* op, unsigned long numbers);
  // With the volta end mark: end repeat (5) when volta numbers start here
  // too, else the end-of-piece style (3) for a single or double line. Without
  // it: a single line when volta numbers start here. Otherwise the style
  // stays.
  void SetupAltBarlineType(CScoreOperator* op);
  // Removes every attached jump, each as its own action.
  void RemoveJumpSymbols(CScoreOperator* op);
  // Removes the barline between two bars, merging them: the jumps go, the
  // volta marks and repeat count are reset (so that undo restores them), the
  // bar after is joined into the bar before (CSystem::JoinSystemWith), which
  // takes the width of both, and the bar after is removed with this
  // barline. False, changing nothing, for the first or last barline of a
  // part. On success the barline is destroyed: the caller must not use it
  // afterwards.
  using CChunk::Remove;
  bool Remove(CScoreOperator* op, bool flag, CStaffRect* rect);
  // Gives target this barline's style, volta end mark and numbers, and a
  // copy of each jump.
  void PasteCopyOfSelfToBarlineChunk(CBarlineChunk* target, CScoreOperator* op, CPasteAssociationsMap* map,
                                     ClipboardData* clipboard);

  bool Load(CQVFLoader& loader) override;
  void ConnectSelfTo(CScoreObject* object) override;
  void AddToList(CScoreObjectList& list) override;
  void PrepareLoadData() override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void SaveSubChunks(CQVFSaver& saver, bool flag) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;

  // ---- Drawing, hit-testing and dragging (CBarlineChunkDrawing.cpp)
  // Draws the barline once through all staves of its laid-out line: only
  // the rectangle on the line's last staff draws, unless all is set (then
  // the attached jump symbols on the rectangle's staff draw too). The style
  // is drawn at the rectangle's anchor, then the bar number and the volta.
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool all) override;
  // One edit point at the anchor on the top line, unless the rectangle
  // opens a line or is a line-start repeat: kind 2 (the whole line's
  // widths) at a line end, else kind 4 (the two bars' widths).
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                             CStaffRect* rect) override;
  // The hit rectangles of the attached jump symbols
  // (CJumpChunk::CalculateRectangles with the same arguments).
  void CalculateJumpsRectangles(CRectManager<CStaffRect>* pool, int x, std::list<int>& rects, int unit,
                                bool lineStart, bool lineEnd);
  // True when one of the barline's rectangles opens a laid-out line; that
  // rectangle's line goes to line when given.
  bool IsFirstInQVFSystem(ILaidOutLine** line) const;
  // The edit point was dragged to x: the barline's rectangle on the point's
  // staff moves by dx = x - its anchor, kept so that both bars stay at least
  // one unit wide. Point kind 2 changes the widths of the whole line, kind 4
  // moves the width from one bar to the other. The layout then no longer
  // follows the scanned pages.
  void RealizeMoveTo(CEditShapePoint* point, int x, int y, CScoreOperator* op) override;

  // The bar number drawn at the barline's rectangle on its line (0 for none)
  // and the packed position of the top staff that the number's baseline
  // stands one line distance above (0: the number stands at its place over
  // the staff): the highest symbol of the line's top staff around the
  // barline, two line distances either side, or at a line's start above a
  // bracket's hook. The drawing and the line's skyline both read them.
  int GetShownNumber(const CStaffRect* rect) const;
  static int GetNumberAnchorAbove(ILaidOutStaff* top, const CStaffRect* rect, bool lineStart);

 private:
  // The bar number drawn at this barline, or 0 for none.
  int NumberToShow(bool lineStart, bool lineEnd) const;

  CSystem* m_pClosedSystem;
  CSystem* m_pOpenedSystem;
  CPart* m_pPart;
  int m_nNumber;
  BarlineType m_nStyle;
  unsigned int m_nAltRepeatNum;  // bit k: ending k + 1
  int m_nRepeatCount;
  bool m_bAltRepeatEnd;
  int m_nBreak;
  std::list<CJumpChunk*> m_Jumps;  // owned
};
