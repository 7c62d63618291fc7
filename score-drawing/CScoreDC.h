// CScoreDC: the score drawing context. It knows where every laid-out page
// and staff lies, so that the notation elements can draw in staff terms:
// they select a staff, take its drawing origin and add their own offsets;
// vertical positions are staff pitch numbers that it converts to device y.
// It is derived from the music font, so every glyph operation is a member.
//
// Staves are named by key: the address of the laid-out staff (a CQVFStaff,
// which is also the address of its ILaidOutStaff base); pages by the address
// of the laid-out page. A calculation pass (BeginCalculations, CalculatePage
// and CalculateStaff for every page and staff, FinishCalculations) places the
// pages on one large canvas by the view mode and records each staff's zoomed
// geometry; it stays valid until the next pass.
//
// Painting (BeginPainting ... EndPainting) attaches a device context for one
// paint: colours from the preferences chosen by state flags, pen, brush,
// text-colour and raster-mode stacks that every Set balances with a Restore,
// and the page furniture around the notation. Without an attached device
// context every painting call returns at once.
//
// Units: layout units of 1/9144 inch; a zoomed length is trunc(u x z / 100)
// for the zoom percentage z (100 by default). Pitch numbers: the low 16 bits
// a staff step (half a line distance, upward; bottom line 32768, top line
// 32776 on a five-line staff); selector 0x10000 the staff below, 0x200000 the
// staff above; 0x80000 marks the own staff. Packed positions are pitch
// numbers shifted left 8 bits with a fraction of a step in the low byte.
#pragma once

#include <list>
#include <map>
#include <utility>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "score-drawing/CMarcantoFont.h"

class CBitmap;
class CBrush;
class CETextStyleMgr;
class CPen;
class IScoreTextDrawer;
class IPropertiesOwner;

// 0 horizontal, 1 vertical, 2 facing pages, 3 long view, 4 print layout.
typedef int ViewModeType;

// A stretch of an ossia staff that is shown: start and end x in layout units
// from the staff's x origin.
struct CQVFOssiaEnds {
  int m_nStart = 0;
  int m_nEnd = 0;
};

// The drawing geometry of one laid-out staff, recorded by the calculation
// pass (zoomed values in device units).
struct CDCStaffInfo {
  CDCStaffInfo() = default;
  // A record that knows only where its drawing starts.
  explicit CDCStaffInfo(int originX) : m_nOriginX(originX) {}

  // Where the staff's drawing starts horizontally (layout units): the page
  // content origin plus the line's indent.
  int m_nOriginX = 0;
  int m_nTop = 0;                 // y of the top staff line
  int m_nLineDistance = 2;        // never below 2
  double m_dLineDistance = 2.0;   // unrounded
  int m_nTopDistance = 0;         // space above the staff
  int m_nBottomDistance = 0;      // space below the staff
  int m_nStavesInSystem = 1;
  int m_nTopLine = 32776;         // steps of the top and bottom lines
  int m_nBottomLine = 32768;
  bool m_bOssia = false;
  std::list<CQVFOssiaEnds> m_ossiaEnds;
  // 1 first staff of its system, 2 last, 4 joined by barlines to the staff
  // above, 8 joined to the staff below.
  int m_nFlags = 0;
  int m_nStaffNumber = 0;

  // The y of the staff's middle: (height + 2 x top) / 2.
  int GetScaledMiddle() const;
  // An ossia is hidden at x (from the staff origin) outside all its shown
  // stretches; other staves are never hidden.
  bool OssiaHide(int x) const;
};

// One calculated page: its staves in calculation order (top to bottom, line
// by line), its rectangle on the canvas and its margins (layout units).
struct CDCPageInfo {
  std::vector<CDCStaffInfo> m_staves;
  CRect m_rect;
  int m_nTopMargin = 0;
  int m_nLeftMargin = 0;
  int m_nBottomMargin = 0;
  int m_nRightMargin = 0;
};

class CScoreDC : public CMarcantoFont {
 public:
  explicit CScoreDC(CETextStyleMgr* textStyles = nullptr);
  ~CScoreDC() override;
  CScoreDC(const CScoreDC&) = delete;
  CScoreDC& operator=(const CScoreDC&) = delete;

  // ======================================================================
  // Page and staff geometry

  // ---- The calculation pass
  void BeginCalculations(ViewModeType mode);
  // endsRow: the page is a first or a right-hand page (closes its row in
  // the facing view).
  void CalculatePage(void* page, int width, int height, int leftMargin, int topMargin,
                     int rightMargin, int bottomMargin, int titleSpace, int composerSpace,
                     bool endsRow);
  void CalculateStaff(int staffNumber, void* staff, int systemIndent, int topDistance,
                      int lineDistance, int bottomDistance, int stavesInSystem, bool joinedAbove,
                      bool joinedBelow, bool firstInSystem, bool lastInSystem, bool ossia,
                      const std::list<CQVFOssiaEnds>& ends, int topLine, int bottomLine);
  void FinishCalculations();

  // ---- Zoom and results of the pass
  double GetZoom() const { return m_dZoom; }
  void SetZoom(double zoom) { m_dZoom = zoom; }
  // The print zoom of a device resolution: dpi x 0.97 x 100 / 9144.
  static double PrintZoom(int dpi) { return dpi * 0.97 * 100 / 9144; }
  // trunc(units x z / 100).
  int Zoomed(int units) const { return int(units * m_dZoom / 100); }
  int GetExtentWidth() const { return m_nExtentWidth; }
  int GetExtentHeight() const { return m_nExtentHeight; }
  int GetReferenceLineDistance() const { return m_nReferenceLineDistance; }
  int GetPageCount() const { return int(m_pages.size()); }

  // ---- Pages. Outside the page vector: (0, 0) or an empty rectangle.
  CPoint GetPageOrigin(int page) const;
  CPoint GetPageZoomedOrigin(int page) const;
  CSize GetPagePos(int page) const;
  CRect GetPageWithoutShadowRect(int page) const;
  CRect GetPageWithShadowRect(int page) const;
  // The first page whose layout rectangle holds the point; -1 when none.
  int FindPageForPoint(const CPoint& point) const;
  // The index of a page key, -1 when the pass did not record it.
  int GetPageIndex(void* page) const;

  // ---- Staves
  // The key of the staff drawing refers to; null before any was selected.
  void* GetCurrentStaff() const { return m_pCurStaffKey; }
  // Makes the staff's page and staff current. A key the calculation pass did
  // not record selects the first staff of the first page and is remembered
  // with that place.
  void SetCurrentStaff(void* staff);
  // The drawing origin becomes the current staff's origin. Without a record
  // for the current place (no staff calculated) the origin stays as it was.
  void SetupDrawingPositionForStaff();
  // The origin becomes the most recently pushed one (PushX), which is popped.
  void PushX() { m_xStack.push_front(m_nOriginX); }
  void RestoreX();
  void SetOriginX(int x) { m_nOriginX = x; }
  // (zoomed page left + 10, top - top distance) of the staff, made current.
  CPoint GetStaffPos(void* staff);
  int GetStaffHeight(void* staff);
  CRect GetStaffRect() const;
  int GetLineDistance() const;
  int GetScaledLineDistance() const { return GetLineDistance(); }
  int GetLinePos(int n) const;
  int GetScaledStaffYCenter() const;
  void SetOssiaDataForStaff(const std::list<CQVFOssiaEnds>& ends);
  void SetupOssiaDrawingRegion(const std::list<CQVFOssiaEnds>& ends);
  void FinishOssiaDrawing();
  // Whether a chunk rectangle (layout units from the origin) can touch the
  // clip (device units); true when either is null.
  bool CheckLeftRight(const CRect* rect, const CRect* clip) const;

  // ---- Staff positions
  int GetScaledPosForPitch(int pitch) const;
  double GetScaledPosForPitchF(int pitch) const;
  int GetScaledPosForPitchEx(int packed) const;
  double GetScaledPosForPitchExF(int packed) const;
  // The 16-bit step of device y on a staff of a page.
  int GetStaffPitchNumber(int y, int page, int staff) const;
  // The pitch number of y on the current staff or, with neighbours, on the
  // staff above or below; previous is the selector of the last position.
  int GetStaffPitchNumber(int y, bool neighbours, int previous) const;
  int GetStaffPitchExNumber(int y, bool neighbours, int previousPacked) const;
  int GetTabulaturePitchNumber(int y, int page, int staff) const;
  int GetTabulaturePitchNumber(int y) const;
  // The device y of lyric line `line` under a packed position, lines one
  // empty text of style 1 apart, moved up by shift eighths of a line. Needs
  // the text drawer (without one the lines have no height).
  int GetLyricPositionToDraw(int packedPosition, int line, int shift);

  // The x origin the elements add their offsets to (layout units).
  int GetOriginX() const { return m_nOriginX; }
  int GetCurrentPage() const { return m_nCurPage; }
  int GetCurrentStaffIndex() const { return m_nCurStaff; }
  const CDCPageInfo* GetPageInfo(int page) const;

  // ======================================================================
  // Painting state and colours

  void BeginPainting(CDC* pDC, bool monochrome, bool printRendering);
  void EndPainting();
  CDC* GetDC() const { return m_pDC; }
  // The document's preferences, for the text fonts.
  void SetDocument(IPropertiesOwner* documentProperties);
  bool IsMonochrome() const { return m_bMonochrome; }
  bool IsPrintRendering() const { return m_bPrintRendering; }
  int GetPenWidth() const { return m_nPenWidth; }
  void SetRehearsalStyle(bool second) { m_bRehearsalStyle = second; }
  bool GetRehearsalStyle() const { return m_bRehearsalStyle; }
  void SetVoiceColors(bool on) { m_bVoiceColors = on; }
  bool GetVoiceColors() const { return m_bVoiceColors; }
  // The colour of preference 1552 + n as read by the last BeginPainting.
  COLORREF GetPreferenceColor(int preference) const;

  COLORREF GetDefaultColor(int voice, unsigned long flags, unsigned long colour) const;
  // Pen, brush and text colour of a symbol; balanced by RestoreColor(1).
  // (Virtual, so that tests of the elements can record the calls.)
  virtual void SetDefaultColor(unsigned long flags, int voice, unsigned long colour);
  void SetColor(unsigned long colour);
  virtual void RestoreColor(int n);
  void SetPen(unsigned long colour, int width, int style);
  CPen* GetPen() const;
  void RestorePen(int n);
  void SetBrush(unsigned long colour);
  CBrush* GetBrush() const;
  void RestoreBrush(int n);
  void SetTextColor(unsigned long colour);
  void RestoreTextColor(int n);
  void SetROP2(int mode);
  void RestoreROP2(int n);
  COLORREF GetBackSystemColor() const;

  // ---- Basic drawing
  void Rectangle(int left, int top, int right, int bottom);
  void DrawDotedLine(int x1, int y1, int x2, int y2, int dash);
  void DrawDragRect(CRect* rect);

  // ---- Page furniture
  void PageRectangle(void* page, bool imagePage);
  void DrawMargins(void* page, int top, int bottom, int left, int right);
  void DrawPageNumber(void* page, bool atTop, int offset, int leftMargin, int rightMargin,
                      int align, int number);
  void DrawPageImage(void* page, CBitmap* image, CRect* clip);
  void DrawPageImageAltText(void* page, const CString& text, CRect* clip);
  // The score's texts, through the text drawer (nothing without one or
  // without a device context): the title (style 2) centred on the page, the
  // composer line (style 3) ending at the right margin, both with their
  // bottom at y (layout units below the top margin of the current page); the
  // staff name (style 4) at x, centred on the staff, three quarters size
  // when small. Each in its style's colour (style 0's when the score has
  // fewer styles).
  void SetTextDrawer(IScoreTextDrawer* drawer) { m_pTextDrawer = drawer; }
  void DrawTitle(int y, const CString& text);
  void DrawComposer(int y, const CString& text);
  void DrawStaffName(void* staff, const CString& name, int x, bool small);
  void DrawGrandStaff(int x, int top, int bottom);
  void DrawGrandStaff(void* topStaff, void* bottomStaff, bool besideBracket);
  void DrawBrace(int x, int top, int bottom);
  void DrawBrace(void* topStaff, void* bottomStaff);
  using CMarcantoFont::DrawBrace;
  void DrawSystemRect(void* firstStaff, void* lastStaff);
  void DrawSpacings(void* firstStaff, void* lastStaff);

  // ---- Editing aids
  // The outline of a hit-test rectangle (layout x from the origin, packed
  // positions for top and bottom) with a tick at its anchor x.
  void DrawRect(const CRect& rect, int anchorX);
  CRect DrawStaffPropRect(int x, int dy);
  // Draws a shape handle at layout x from the origin and a packed position;
  // returns its device position (the point keeps it).
  CPoint DrawEditShapePoint(int x, int position);
  // The dotted line from a handle to its pair (device positions).
  void DrawEditShapePointConnection(CPoint from, CPoint to);
  void DrawVLine(int x, int top, int bottom);
  void DrawVLineForGrctController(int x, int top, int bottom);
  void DrawVLineForGrctController(int x, int top);
  void DrawHLineForGrctController(int x1, int x2, int y);

  // ---- Barlines and jump symbols, at the drawing origin of the current
  // staff. style: the barline's drawing style (0 none ... 8); kind: the jump
  // symbol's kind (0 ... 12); pos: a pitchEx position.
  virtual void DrawBarline(int style, bool atLineStart, bool atLineEnd);
  virtual void DrawBarlineNumber(int number);
  virtual void DrawBarlineAltRepeat(bool atLineStart, bool atLineEnd, unsigned long endings, bool closes);
  virtual void DrawJumpSymbol(int x, int pos, int kind);

  // ---- Clefs and signatures, at the drawing origin of the current staff.
  // The clef glyph of kind clefType (1 treble, 2 bass, 4 C, 6 to 9 octave
  // clefs, 10 percussion, 11 tablature) at x with its anchor at the staff
  // step `pitch`, in the smaller size within a line.
  virtual void DrawClef(int clefType, int x, int pitch, bool small);
  // A tablature string's note name at the staff step `pitch`.
  virtual void DrawSpecialTabClef(int x, int pitch, CString& text);
  // cancelCount naturals at the cancel steps, then count accidentals of
  // `code` at the given steps, from x onwards.
  virtual void DrawKeySignature(int x, unsigned char code, int cancelCount, const int* cancelPitches,
                                int count, const int* pitches);
  // Centred on x; denominator 0 draws the common or cut time symbol.
  virtual void DrawTimeSignature(int x, int numerator, int denominator, bool small);

 protected:
  // The style used for `style`: itself, or 0 when the score has fewer.
  int TextStyle(int style) const;
  COLORREF TextStyleColour(int style) const;
  // The title or composer line: x is its centre (align 0) or right end.
  void DrawPageText(int y, const CString& text, int style, int x, bool centred);

  // The staff record of the current place; null when there is none.
  const CDCStaffInfo* CurrentStaffInfo() const;
  const CDCStaffInfo* StaffInfo(int page, int staff) const;
  // The staff a selector picks from the current one, clamped to the page,
  // and the shift the clamp adds.
  const CDCStaffInfo* SelectedStaff(int selector, int* shift) const;
  int Step(const CDCStaffInfo& info, int y) const;
  // The page of a key (null when unknown) and its zoomed rectangle.
  const CDCPageInfo* PageOf(void* page) const;
  CRect ZoomedRect(const CRect& r) const;
  // A one-pixel line between device points with the current pen.
  void Line(int x1, int y1, int x2, int y2);

  IPropertiesOwner* m_pDoc;
  double m_dZoom;
  int m_nExtentHeight;
  int m_nExtentWidth;
  HDC m_hDC;
  CDC* m_pDC;
  bool m_bMonochrome;
  bool m_bPrintRendering;
  int m_nPenWidth;
  int m_nReferenceLineDistance;
  int m_nPageGap;
  bool m_bRehearsalStyle;
  bool m_bVoiceColors;
  std::list<CPen*> m_penStack;        // displaced pens, front = most recent
  std::list<CBrush*> m_brushStack;
  std::list<COLORREF> m_textColorStack;
  std::list<int> m_rop2Stack;
  std::list<CPen*> m_ownPens;         // pens SetPen made, in step with m_penStack
  std::list<CBrush*> m_ownBrushes;
  int m_nROP2;
  COLORREF m_colors[19];              // preferences 1552 to 1570

  int m_nCurPage;        // index of the current page
  int m_nCurStaff;       // index of the current staff on that page
  void* m_pCurStaffKey;  // key of the current staff
  // Staff key -> (page index, staff index on the page).
  std::map<void*, std::pair<int, int>> m_staffMap;
  std::map<void*, int> m_pageMap;
  std::vector<CDCPageInfo> m_pages;  // in calculation order
  CETextStyleMgr* m_pTextStyleMgr;
  IScoreTextDrawer* m_pTextDrawer;  // not owned
  std::list<int> m_xStack;
  int m_nOriginX;
  int m_nCursorY;
  int m_nNextPageX;
  int m_nNextPageY;
  int m_nRowHeight;
  int m_nPagesInRow;
  ViewModeType m_viewMode;
};
