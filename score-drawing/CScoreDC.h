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
#include <string>
#include <utility>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "score-drawing/CMarcantoFont.h"

class CBitmap;
class CGuitarChordChunkDrawer;
class CTextData;
class CBrush;
class CETextStyleMgr;
class CPen;
class IScoreTextDrawer;
class IPropertiesOwner;

// 0 horizontal, 1 vertical, 2 facing pages, 3 long view, 4 print layout.
typedef int ViewModeType;

// A stretch of an ossia staff that is shown: start and end x in layout units
// from the staff's x origin, and the identifier of the ossia (never 0 for a
// laid-out zone).
struct CQVFOssiaEnds {
  int m_nStart = 0;
  int m_nEnd = 0;
  unsigned int m_nID = 0;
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
  // Moves the calculation pass's vertical position down (a line's system
  // distance and top offset around its staves).
  void AdvanceCalculationY(int units) { m_nCursorY += units; }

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
  // The zoomed rows of a staff's band: from its top distance above the top
  // line to its bottom distance below the bottom line; false for a staff
  // the geometry pass did not record.
  bool GetStaffBand(void* staff, int& top, int& bottom) const;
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
  // The score's texts, through the text drawer handed in or else a
  // CTextDataDrawer (nothing without a device context): the title (style 2) centred on the page, the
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

  // ======================================================================
  // Staff notation (CScoreDCNotation.cpp). The staff must be current
  // (SetCurrentStaff, SetupDrawingPositionForStaff); x is in layout units
  // from the drawing origin and becomes X = trunc((origin + x) x z / 100);
  // `pitch` is a pitch number, `pos` a packed position. Glyphs are drawn in
  // the music font sized for the staff, in the colour the caller selected.
  // Without a device context nothing is drawn. These members hide the music
  // font's members of the same name, which take device coordinates.

  // ---- Glyphs placed at a staff position (duration, code and index as the
  // music font's members of the same name take them).
  virtual void DrawRest(int x, int duration, int pitch);
  virtual void DrawAccidental(int x, int pitch, unsigned char code);
  virtual void DrawAccidentalGrace(int x, int pitch, unsigned char code);
  virtual void DrwaNoteheadGrace(int x, int pitch, bool headLeft);
  virtual void DrawRehearsalSymbol(int x, int pos, int index);
  virtual void DrawPedalSymbol(int x, int pos, int kind);
  virtual void DrawBreathSymbol(int x, int pos);
  virtual void DrawExpressionSymbol(int x, int pos, const CString& text);
  virtual void DrawTempoSymbol(int x, int pos, int index);
  virtual void DrawTempoSymbolUncommon(int x, int pos, const CString& text);
  virtual void DrawDynaSymbol(int x, int pos, int index);
  virtual void DrawDynaSymbolUncommon(int x, int pos, const CString& text);
  // The tempo mark's font is sized for three quarters of the line distance.
  virtual void DrawTempoMark(int x, int pos, int duration, int dots, int bpm);

  // ---- Staff lines and the measure's background over `width` layout units:
  // `lines` lines from step firstLine up, every other step, except those
  // whose bit is set in hiddenMask; the background is filled when selected,
  // flagged on screen, or clearBackground.
  void DrawStaffLines(int lines, int firstLine, unsigned long hiddenMask, int width,
                      bool repeatLastMeasure, bool selected, bool flagged, bool clearBackground);

  // ---- Barlines at the drawing origin of the current staff, reaching over
  // the staves of its system. style: 0 none, 1 single, 2 double, 3 final, 4
  // start repeat, 5 end repeat, 6 end and start repeat, 7 double or 8 final
  // closing a line followed by a start repeat.
  virtual void DrawBarline(int style, bool atLineStart, bool atLineEnd);
  // A stroke w device units wide at device X on every staff of the system;
  // throughAll joins every staff to the one above.
  void DrawBarlineLine(int X, int width, bool throughAll);
  // The stroke of staff `staff` (index on the page) reaching up joinUp
  // staves.
  void DrawBarlineLineForStaff(int staff, int X, int width, int joinUp);
  // Repeat dots in the two middle spaces of every shown staff of the system.
  void DrawBarlineDots(int X);
  virtual void DrawBarlineNumber(int number);
  // The number above the packed position `above` of the current staff when
  // that lies higher than the number's own place (a line distance above it).
  virtual void DrawBarlineNumberAbove(int number, int above);
  // endings: bit i - 1 set for ending i.
  virtual void DrawBarlineAltRepeat(bool atLineStart, bool atLineEnd, unsigned long endings, bool closes);
  void DrawAltRepeatBeg(int X, unsigned long endings, int thickness);
  void DrawAltRepeatEnd(int X, int thickness);

  // ---- Signatures (virtual, so that tests of the elements can record the
  // calls). clefType: 1 treble, 2 bass, 4 C, 6 to 9 octave clefs, 10
  // percussion, 11 tablature, at the staff step `pitch`, smaller within a
  // line. code: the key's accidental; the cancelling naturals come first.
  // A time signature with denominator 0 is the common or cut time symbol.
  virtual void DrawClef(int clefType, int x, int pitch, bool small);
  virtual void DrawKeySignature(int x, unsigned char code, int cancelCount, const int* cancelPitches,
                                int count, const int* pitches);
  virtual void DrawTimeSignature(int x, int numerator, int denominator, bool small);

  // ---- Notes. duration: 1 breve, 2 whole, 3 half, 4 quarter, 5 eighth ...
  virtual void DrawNotehead(int x, int duration, int pitch, bool headLeft, int noteHeadType);
  void DrawSimpleNotehead(int x, int pitch);
  // stem: signed length in packed units (256 a step), up from the high note
  // when positive, down from the low note otherwise. tremolo: strokes.
  virtual void DrawStem(int x, int duration, int lowPitch, int highPitch, int stem, bool grace,
                int tremolo, bool tremoloInside);
  virtual void DrawStemDots(int x, int dots, int count, const int* pitches);
  // articulation: the stem's fifteen signed articulation bytes (negative
  // above, positive below), or null; fermata: negative above, positive
  // below. upper and lower: the pitches just outside the outer notes.
  virtual void DrawStemArticulation(int x, int upper, int lower, const signed char* articulation,
                            char fermata);
  // Ledger lines of the notes left and right of the stem; widthType 1 small,
  // 2 wide, other normal heads. At most 25 lines each way.
  virtual void DrawLedgerLines(int x, int lowLeft, int highLeft, int lowRight, int highRight,
                       int widthType, int bottomLine, int topLine);
  void DrawMultiMeasureRest(int x, int count);

  // ---- Tablature
  virtual void DrawTabulatureNote(int x, int pitch, int fret);
  // A tablature string's note name at the staff step `pitch`.
  virtual void DrawSpecialTabClef(int x, int pitch, CString& text);
  virtual void DrawTabulatureNoteFrame(int x1, int top, int x2, int bottom);
  virtual void DrawTabulatureDuration(int x, int duration, int dots, bool above);
  virtual void DrawTabulatureRest(int x, int duration, int dots, bool above);

  // ---- Lines between staves. The staves are keys of laid-out staves.
  virtual void DrawArpeggio(int x, void* topStaff, int topPos, void* bottomStaff, int bottomPos, bool kind);
  virtual void DrawCrossStaffVoicingLine(int x1, int pos1, int x2, int pos2, bool dotted, int voice,
                                 unsigned long flags);

  // ======================================================================
  // Spanners, beams, lyrics and texts (CScoreDCSpanners.cpp). A spanner is
  // laid out over its whole span (x0 to x1) and clipped to the piece
  // clipL .. clipR (layout units from the origin) of the measure drawing
  // it, so the pieces of a spanner over line breaks join.

  // One beam stroke from x over length units, rising `rise` packed units;
  // pos is the packed position of its stem-side edge.
  void DrawBeamLine(int length, int rise, int x, int clipL, int clipR, int pos, bool grace, bool inner);
  virtual void DrawBeam(int count, int length, int rise, int x, int clipL, int clipR, int pos, bool down,
                bool grace);
  virtual void DrawLongTremolo(int count, int length, int rise, int x, int clipL, int clipR, int pos,
                               bool down);
  // Four control points: x in layout units, y a packed position.
  virtual void DrawArc(CPoint* points, int clipL, int clipR);
  // style 0 or 1 a bracket, 2 an arc.
  virtual void DrawTuplet(int x1, int pos1, int clipL, int clipR, int x2, int pos2, const std::string& label,
                  int style, bool small, bool flip);
  virtual void DrawHarpin(int x1, int clipL, int clipR, int x2, bool opening, int posA, int posB);
  // A dashed line from x0 + gap (device units) to x1 with a hook to hookPos.
  void DrawDashes(int x0, int clipL, int clipR, int x1, int pos, int hookPos, int gap);
  virtual void DrawCresc(int x, int pos, bool crescendo, unsigned long flags, bool dashes, int x0,
                 int pieceLeft, int pieceRight, int x1);
  virtual void DrawCrescUncommon(int x, int pos, const CString& text, unsigned long flags, bool dashes,
                         int x0, int pieceLeft, int pieceRight, int x1);
  // kind: 3 accel., 4 decel., 9 rit.
  virtual void DrawAccelerando(int x, int pos, int kind, unsigned long flags, bool dashes, int x0,
                       int pieceLeft, int pieceRight, int x1);
  virtual void DrawAccelerandoUncommon(int x, int pos, const CString& text, unsigned long flags, bool dashes,
                               int x0, int pieceLeft, int pieceRight, int x1);
  // up: "8va", else "8vb" (on the first piece, with symbol).
  virtual void DrawAll8(bool symbol, int x0, int clipL, int clipR, int x1, bool up, int pos);
  virtual void DrawTrill(bool symbol, int x, int clipL, int clipR, int x1, int pos, unsigned char accidental);
  virtual void DrawGlissando(int x1, int pos1, int x2, int pos2, int clipL, int clipR);
  virtual void DrawLongPedalN(int x0, int clipL, int clipR, int x1, int posLine, int posEnd);
  // steps: offsets of the pedal changes from clipL.
  virtual void DrawLongPedalMultiV(int x0, int clipL, int clipR, int x1, int posLine, int posEnd,
                           std::vector<int>& steps);
  // kind: 1 to 5, 7 jump words right-aligned; 6 segno, 8 coda, 9 to-coda
  // signs; 11 "D.C.", 12 "D.S." centred; others nothing.
  virtual void DrawJumpSymbol(int x, int pos, int kind);
  // A multi-line text through the text drawer, left-aligned at x, its top
  // at pos.
  virtual void DrawTextData(int x, int pos, CTextData* text);
  virtual void DrawGuitarChord(int x, int pos, int size, CGuitarChordChunkDrawer* drawer, unsigned long flags,
                       unsigned long extra);
  // A lyric syllable centred at x with its bottom on lyric line `line`.
  virtual void DrawLyricSyllabe(int x, int pos, int line, int shift, const CString& text);
  // The fill text repeated from x1 to x2 on the lyric line; with snap both
  // ends on a grid of the fill's width. A fill without width draws nothing.
  virtual void DrawLyricUnderline(int x1, int x2, int pos, int line, int shift, const CString& fill, bool snap);
  // Whether spanners a tablature staff does not show (while application
  // preference 72 is off) are left out even where the staff draws them.
  bool IsTablatureSpannerSuppressed() const { return m_bSuppressTablatureSpanners; }
  void SetTablatureSpannerSuppressed(bool suppressed) { m_bSuppressTablatureSpanners = suppressed; }

 protected:
  // The style used for `style`: itself, or 0 when the score has fewer.
  int TextStyle(int style) const;
  COLORREF TextStyleColour(int style) const;
  // A one-line text in a text style at a zoom, measured and drawn (top-left
  // at x, y) through the text drawer handed in, or else by a CTextDataDrawer.
  CSize MeasureStyledText(const CString& text, int style, double zoom);
  void DrawStyledText(const CString& text, int style, double zoom, int x, int y, COLORREF colour);
  // Lyrics: black when monochrome, else the colour of text style 1.
  COLORREF LyricColour() const;
  // The title or composer line: x is its centre (align 0) or right end.
  void DrawPageText(int y, const CString& text, int style, int x, bool centred);

  // Staff notation helpers: the device x of a layout x from the origin; the
  // music font sized for the current staff; a filled rectangle in the
  // current brush's colour between two device corners; the selected clip
  // rectangle (device units, viewport origin added) and its removal.
  int ZX(int x) const { return Zoomed(m_nOriginX + x); }
  void UseStaffFont();
  void UseStaffFont(int staffSpace);
  // The dashes that follow a spanner's word (crescendo, accelerando and
  // their uncommon texts) over the piece, `gap` device units after the word;
  // true when the word itself belongs to this piece (the first) and there is
  // a device context to draw it on.
  bool DrawWordDashes(int pos, unsigned long flags, bool dashes, int x0, int pieceLeft, int pieceRight, int x1,
                      int gap);
  void Fill(int x1, int y1, int x2, int y2);
  // A spanner's piece draws inside its own rectangle and inside the clip of
  // the paint (the update area): ClipTo narrows the clip the paint set to
  // the rectangle, Unclip gives that clip back.
  void ClipTo(int left, int top, int right, int bottom);
  void Unclip();
  CRgn m_paintClip;
  bool m_bPaintClipHeld = false, m_bPaintClipUnlimited = false;
  // The paint's clip while an ossia staff draws in its strips.
  CRgn m_ossiaPaintClip;
  bool m_bOssiaPaintClipHeld = false, m_bOssiaPaintClipUnlimited = false;
  // The y of the bottom line of a staff record.
  static int BottomLineY(const CDCStaffInfo& s);

  // The staff record of the current place; null when there is none.
  const CDCStaffInfo* CurrentStaffInfo() const;
  // Selects the music font for the current staff at numerator / denominator
  // of its line distance and converts x and a packed position to device
  // units; false without a device context or a current staff.
  bool PrepareSymbol(int x, int pos, int numerator, int denominator, int& X, int& Y);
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
 private:
  bool m_bSuppressTablatureSpanners = false;
};
