// CDC: the Win32 device context of the system, drawing on a platform drawing
// context. Views, dialog items, printed pages and the score drawing all go
// through it.
//
// A device context keeps the Win32 drawing state that its primitives read:
// the selected pen, brush and font, colours, text alignment, a viewport origin
// added to every coordinate, and a clip region. Coordinates are device pixels;
// the window's context already has its origin at the top left with y growing
// downwards. Lines and outlines lie on pixel centres (coordinates + 0.5).
//
// A device context handle (HDC) is the platform layer's drawing context.
// Mapping modes, extents, raster operations, block transfers, palettes, paths
// and the printing calls answer fixed values.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/CPtrList.h"
#include "framework/foundation/CRect.h"
#include "framework/drawing/CRgn.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinGdi.h"
#include "framework/foundation/WinTypes.h"

namespace plat {
class GraphicsContext;
}

class CBitmap;
class CBrush;
class CFont;
class CGdiObject;
class CPalette;
class CPen;
class CWnd;

// Handles and the platform contexts they stand for.
inline plat::GraphicsContext* AfxContextFromHdc(HDC hdc) {
  return reinterpret_cast<plat::GraphicsContext*>(hdc);
}
inline HDC AfxHdcFromContext(plat::GraphicsContext* context) {
  return reinterpret_cast<HDC>(context);
}

typedef BOOL (*GRAYSTRINGPROC)(HDC, LPARAM, int);
typedef BOOL (*ABORTPROC)(HDC, int);
typedef struct _DOCINFOA DOCINFO;
typedef struct tagCOLORADJUSTMENT COLORADJUSTMENT;
typedef struct tagOUTLINETEXTMETRICA OUTLINETEXTMETRIC;
typedef struct tagGCP_RESULTSA GCP_RESULTS;
typedef struct _GLYPHMETRICS GLYPHMETRICS;
typedef struct _MAT2 MAT2;
typedef struct tagENHMETAHEADER* HENHMETAFILE;
typedef struct tagMETAFILE* HMETAFILE;

class CDC : public CObject {
  DECLARE_DYNAMIC(CDC)

 public:
  // ---- Construction and contexts
  CDC();
  // Both contexts = context (retained); takes the window's opacity and, with a
  // window, resets the clip to its client area.
  CDC(CWnd* pWnd, HDC context);
  ~CDC() override;

  // FALSE for null; otherwise takes over the caller's reference.
  BOOL Attach(HDC hDC);
  // Clears the output context and returns it, still referenced.
  HDC Detach();
  // Releases the output context; FALSE without one.
  BOOL DeleteDC();
  virtual void SetAttribDC(HDC hDC);
  virtual void SetOutputDC(HDC hDC);
  virtual void ReleaseAttribDC();
  virtual void ReleaseOutputDC();

  HDC GetSafeHdc() const;
  operator HDC() const { return GetSafeHdc(); }
  CWnd* GetWindow() const { return m_pWnd; }
  BOOL IsPrinting() const { return m_bPrinting; }
  // The first device context drawing into the context, or null.
  static CDC* FromHandle(HDC hDC);
  // LOGPIXELSX and LOGPIXELSY: 7200 when printing, 75 otherwise; else 0.
  int GetDeviceCaps(int nIndex) const;

  // Draws into the bitmap's own pixels, y downwards; FALSE when it has none.
  BOOL Mac_CreateBitmapDC(CBitmap* pBitmap);
  // Draws into a new w x h buffer owned by the device context (y upwards).
  BOOL Mac_CreateOffscreenDC(int w, int h);
  // The window view's opacity becomes the context's alpha.
  void Mac_SetupTransparency();
  void Mac_MakeOpaque();
  // Deletes the bitmaps the device context owns.
  void Mac_DeleteRecycledBitmaps();

  // ---- Selection and state
  CPen* SelectObject(CPen* pPen);
  CBrush* SelectObject(CBrush* pBrush);
  virtual CFont* SelectObject(CFont* pFont);
  // The context keeps no selected bitmap: null, no effect.
  CBitmap* SelectObject(CBitmap* pBitmap);
  // Regions are not selected: 0.
  int SelectObject(CRgn* pRgn);
  // By the object's class, through the device context of the output context.
  CGdiObject* SelectObject(CGdiObject* pObject);
  virtual CGdiObject* SelectStockObject(int nIndex);

  CPen* GetCurrentPen() const { return m_pPen; }
  CBrush* GetCurrentBrush() const { return m_pBrush; }
  CFont* GetCurrentFont() const { return m_pFont; }
  CPalette* GetCurrentPalette() const { return nullptr; }
  CBitmap* GetCurrentBitmap() const { return nullptr; }

  virtual COLORREF SetBkColor(COLORREF crColor);
  COLORREF GetBkColor() const { return m_crBkColor; }
  int SetBkMode(int nBkMode);
  int GetBkMode() const { return m_nBkMode; }
  virtual COLORREF SetTextColor(COLORREF crColor);
  COLORREF GetTextColor() const { return m_crTextColor; }
  UINT SetTextAlign(UINT nFlags);
  COLORREF GetNearestColor(COLORREF crColor) const { return crColor; }

  // ---- Coordinates
  virtual CPoint SetViewportOrg(int x, int y);
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  virtual CPoint OffsetViewportOrg(int nWidth, int nHeight);
  CPoint GetViewportOrg() const { return m_ptViewportOrg; }
  CPoint GetWindowOrg() const { return CPoint(0, 0); }
  // The current position in device coordinates; returns the previous one.
  CPoint MoveTo(int x, int y);
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }

  // ---- Clipping
  // A copy of the region, or with null the window's client rectangle marked
  // as not clipping; then applied. 1.
  int SelectClipRgn(CRgn* pRgn);
  int IntersectClipRect(int x1, int y1, int x2, int y2);
  int IntersectClipRect(LPCRECT lpRect);
  int OffsetClipRgn(int x, int y);
  int OffsetClipRgn(SIZE size);
  virtual int GetClipBox(LPRECT lpRect) const;
  // The bounds of what the output context's own clip lets through, in
  // device units before the viewport origin: for a window's paint, its
  // update area. FALSE without an output context.
  BOOL GetOutputClipBox(LPRECT lpRect) const;

  // ---- Shapes
  BOOL LineTo(int x, int y);
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  BOOL Rectangle(int x1, int y1, int x2, int y2);
  BOOL Rectangle(LPCRECT lpRect);
  BOOL Ellipse(int x1, int y1, int x2, int y2);
  BOOL Ellipse(LPCRECT lpRect);
  // Filled and outlined like Rectangle, with corners rounded by ellipses of
  // width x3 and height y3.
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  BOOL RoundRect(LPCRECT lpRect, POINT point);
  // The part of the ellipse in the rectangle running counter-clockwise from
  // the ray towards (x3, y3) to the ray towards (x4, y4).
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  BOOL Arc(LPCRECT lpRect, POINT ptStart, POINT ptEnd);
  // Filled and outlined together; the outline is not closed.
  BOOL Polygon(const POINT* lpPoints, int nCount);
  // Connected lines through the points; the current position is not used.
  BOOL Polyline(const POINT* lpPoints, int nCount);
  BOOL PolyBezier(const POINT* lpPoints, int nCount);
  // Fills the rectangle's whole pixels (right and bottom exclusive).
  void FillRect(LPCRECT lpRect, CBrush* pBrush);
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
  void FrameRect(LPCRECT lpRect, CBrush* pBrush);
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  // The rubber band of a selection: translucent blue fill and outline.
  void Mac_DragRect(CRect* pRect);
  // The Win32 drag frame, painted with the brushes (nothing is inverted).
  void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast,
                    CBrush* pBrush = nullptr, CBrush* pBrushLast = nullptr);

  // ---- Text (the selected font, the text colour and alignment)
  // The origin aligned by the text alignment on the text's width and the
  // font's height; with no font selected nothing is drawn. TRUE.
  virtual BOOL TextOut(int x, int y, LPCSTR lpszString, int nCount);
  BOOL TextOut(int x, int y, const CString& str);
  // Clipped to the rectangle with ETO_CLIPPED; the baseline lies |lfHeight|
  // below the rectangle's top (y is not used). 0.
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str,
                  LPINT lpDxWidths);
  virtual BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCSTR lpszString,
                          UINT nCount, LPINT lpDxWidths);
  // DT_CENTER, DT_RIGHT, DT_VCENTER, DT_BOTTOM, DT_NOCLIP, DT_END_ELLIPSIS,
  // DT_WORDBREAK and DT_CALCRECT. With DT_CALCRECT nothing is drawn: the
  // rectangle's right and bottom fit the text and the text's height is the
  // result; otherwise 0.
  virtual int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat);
  virtual int DrawTextEx(LPSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat,
                         LPDRAWTEXTPARAMS lpDTParams);
  int DrawTextEx(const CString& str, LPRECT lpRect, UINT nFormat, LPDRAWTEXTPARAMS lpDTParams);
  // (width, |lfHeight|).
  CSize GetTextExtent(LPCSTR lpszString, int nCount) const;
  CSize GetTextExtent(const CString& str) const;
  // (width, lfHeight as stored); (0, 0) without a font.
  CSize GetOutputTextExtent(LPCSTR lpszString, int nCount) const;
  CSize GetOutputTextExtent(const CString& str) const;
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const;
  BOOL GetCharABCWidths(UINT nFirstChar, UINT nLastChar, LPABC lpabc) const;

  virtual CSize TabbedTextOut(int x, int y, LPCSTR lpszString, int nCount, int nTabPositions,
                              LPINT lpnTabStopPositions, int nTabOrigin);
  CSize TabbedTextOut(int x, int y, const CString& str, int nTabPositions,
                      LPINT lpnTabStopPositions, int nTabOrigin);
  CSize GetTabbedTextExtent(LPCSTR lpszString, int nCount, int nTabPositions,
                            LPINT lpnTabStopPositions) const;
  CSize GetTabbedTextExtent(const CString& str, int nTabPositions,
                            LPINT lpnTabStopPositions) const;
  CSize GetOutputTabbedTextExtent(LPCSTR lpszString, int nCount, int nTabPositions,
                                  LPINT lpnTabStopPositions) const;
  CSize GetOutputTabbedTextExtent(const CString& str, int nTabPositions,
                                  LPINT lpnTabStopPositions) const;
  virtual BOOL GrayString(CBrush* pBrush, GRAYSTRINGPROC lpfnOutput, LPARAM lpData, int nCount,
                          int x, int y, int nWidth, int nHeight);
  UINT GetTextAlign() const { return 0; }
  int GetTextFace(int nCount, LPSTR lpszFacename) const;
  int GetTextFace(CString& rString) const;
  BOOL GetOutputTextMetrics(LPTEXTMETRIC lpMetrics) const;
  int GetTextCharacterExtra() const { return 0; }
  BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const;
  BOOL GetCharWidth(UINT nFirstChar, UINT nLastChar, float* lpFloatBuffer) const;
  BOOL GetOutputCharWidth(UINT nFirstChar, UINT nLastChar, LPINT lpBuffer) const;
  DWORD GetFontLanguageInfo() const { return 0; }
  DWORD GetCharacterPlacement(LPCSTR lpString, int nCount, int nMaxExtent,
                              GCP_RESULTS* lpResults, DWORD dwFlags) const;
  DWORD GetCharacterPlacement(CString& str, int nMaxExtent, GCP_RESULTS* lpResults,
                              DWORD dwFlags) const;
  UINT GetOutlineTextMetrics(UINT cbData, OUTLINETEXTMETRIC* lpotm) const;
  BOOL GetCharABCWidths(UINT nFirstChar, UINT nLastChar, LPABCFLOAT lpABCF) const;
  DWORD GetFontData(DWORD dwTable, DWORD dwOffset, LPVOID lpData, DWORD cbData) const;
  int GetKerningPairs(int nPairs, LPKERNINGPAIR lpkrnpair) const;
  DWORD GetGlyphOutline(UINT nChar, UINT nFormat, GLYPHMETRICS* lpgm, DWORD cbBuffer,
                        LPVOID lpBuffer, const MAT2* lpmat2) const;

  // ---- Fixed answers: the platform has no such facility.
  virtual int SaveDC() { return 0; }
  virtual BOOL RestoreDC(int) { return 0; }
  int StartDoc(DOCINFO*) { return 0; }
  int StartDoc(LPCSTR) { return 0; }
  int StartPage() { return 0; }
  int EndPage() { return 0; }
  int EndDoc() { return 0; }
  int AbortDoc() { return 0; }
  int SetAbortProc(ABORTPROC) { return 0; }
  BOOL CreateDC(LPCSTR, LPCSTR, LPCSTR, const void*) { return 0; }
  BOOL CreateIC(LPCSTR, LPCSTR, LPCSTR, const void*) { return 0; }
  BOOL CreateCompatibleDC(CDC*) { return 0; }
  CPalette* SelectPalette(CPalette*, BOOL) { return nullptr; }
  UINT RealizePalette() { return 0; }
  int SetPolyFillMode(int) { return 0; }
  int GetPolyFillMode() const { return 0; }
  int SetROP2(int) { return 0; }
  int GetROP2() const { return 0; }
  int SetStretchBltMode(int) { return 0; }
  int GetStretchBltMode() const { return 0; }
  virtual int SetMapMode(int) { return 0; }
  int GetMapMode() const { return 0; }
  int ExcludeClipRect(int, int, int, int) { return 0; }
  int ExcludeClipRect(LPCRECT) { return 0; }
  int SelectClipRgn(CRgn*, int) { return 0; }
  BOOL SelectClipPath(int) { return 0; }
  int ExcludeUpdateRgn(CWnd*) { return 0; }
  virtual BOOL PtVisible(int, int) const { return 0; }
  BOOL PtVisible(POINT) const { return 0; }
  virtual BOOL RectVisible(LPCRECT) const { return 0; }
  int SetTextJustification(int, int) { return 0; }
  int SetTextCharacterExtra(int) { return 0; }
  DWORD SetMapperFlags(DWORD) { return 0; }
  DWORD GetLayout() const { return 0; }
  DWORD SetLayout(DWORD) { return 0; }
  BOOL ArcTo(int, int, int, int, int, int, int, int) { return 0; }
  BOOL ArcTo(LPCRECT, POINT, POINT) { return 0; }
  BOOL AngleArc(int, int, int, float, float) { return 0; }
  int SetArcDirection(int) { return 0; }
  int GetArcDirection() const { return 0; }
  BOOL Chord(int, int, int, int, int, int, int, int) { return 0; }
  BOOL Chord(LPCRECT, POINT, POINT) { return 0; }
  BOOL Pie(int, int, int, int, int, int, int, int) { return 0; }
  BOOL Pie(LPCRECT, POINT, POINT) { return 0; }
  BOOL PolylineTo(const POINT*, int) { return 0; }
  BOOL PolyPolyline(const POINT*, const DWORD*, int) { return 0; }
  BOOL PolyPolygon(const POINT*, const INT*, int) { return 0; }
  BOOL PolyDraw(const POINT*, const BYTE*, int) { return 0; }
  BOOL PolyBezierTo(const POINT*, int) { return 0; }
  BOOL FillRgn(CRgn*, CBrush*) { return 0; }
  BOOL FrameRgn(CRgn*, CBrush*, int, int) { return 0; }
  BOOL InvertRgn(CRgn*) { return 0; }
  BOOL PaintRgn(CRgn*) { return 0; }
  BOOL DrawIcon(int, int, HICON) { return 0; }
  BOOL DrawIcon(POINT, HICON) { return 0; }
  BOOL DrawState(CPoint, CSize, HBITMAP, UINT, HBRUSH = nullptr) { return 0; }
  BOOL DrawState(CPoint, CSize, CBitmap*, UINT, CBrush* = nullptr) { return 0; }
  BOOL DrawState(CPoint, CSize, HICON, UINT, HBRUSH = nullptr) { return 0; }
  BOOL DrawState(CPoint, CSize, LPCSTR, UINT, BOOL = TRUE, int = 0, HBRUSH = nullptr) {
    return 0;
  }
  BOOL DrawEdge(LPRECT, UINT, UINT) { return 0; }
  BOOL DrawFrameControl(LPRECT, UINT, UINT) { return 0; }
  BOOL BitBlt(int, int, int, int, CDC*, int, int, DWORD) { return 0; }
  BOOL StretchBlt(int, int, int, int, CDC*, int, int, int, int, DWORD) { return 0; }
  BOOL MaskBlt(int, int, int, int, CDC*, int, int, CBitmap&, int, int, DWORD) { return 0; }
  BOOL PlgBlt(POINT*, CDC*, int, int, int, int, CBitmap&, int, int) { return 0; }
  BOOL FloodFill(int, int, COLORREF) { return 0; }
  BOOL ExtFloodFill(int, int, COLORREF, UINT) { return 0; }
  BOOL SetPixelV(int, int, COLORREF) { return 0; }
  BOOL SetPixelV(POINT, COLORREF) { return 0; }
  BOOL ScrollDC(int, int, LPCRECT, LPCRECT, CRgn*, LPRECT) { return 0; }
  virtual int Escape(int, int, LPCSTR, LPVOID) { return 0; }
  int Escape(int, int, LPCSTR, int, LPSTR) { return 0; }
  int DrawEscape(int, int, LPCSTR) { return 0; }
  UINT SetBoundsRect(LPCRECT, UINT) { return 0; }
  UINT GetBoundsRect(LPRECT, UINT) { return 0; }
  int EnumObjects(int, int (*)(LPVOID, LPARAM), LPARAM) { return 0; }
  BOOL SetColorAdjustment(const COLORADJUSTMENT*) { return 0; }
  BOOL GetColorAdjustment(COLORADJUSTMENT*) const { return 0; }
  BOOL PlayMetaFile(HMETAFILE) { return 0; }
  BOOL PlayMetaFile(HENHMETAFILE, LPCRECT) { return 0; }
  BOOL AddMetaFileComment(UINT, const BYTE*) { return 0; }
  BOOL AbortPath() { return 0; }
  BOOL BeginPath() { return 0; }
  BOOL CloseFigure() { return 0; }
  BOOL EndPath() { return 0; }
  BOOL FillPath() { return 0; }
  BOOL FlattenPath() { return 0; }
  int GetPath(LPPOINT, LPBYTE, int) const { return 0; }
  BOOL SetMiterLimit(float) { return 0; }
  float GetMiterLimit() const { return 0.0f; }
  BOOL StrokeAndFillPath() { return 0; }
  BOOL StrokePath() { return 0; }
  BOOL WidenPath() { return 0; }
  static CBrush* GetHalftoneBrush() { return nullptr; }

  void UpdateColors() {}
  void InvertRect(LPCRECT) {}
  void DrawFocusRect(LPCRECT) {}
  COLORREF GetPixel(int, int) const { return 0; }
  COLORREF GetPixel(POINT) const { return 0; }
  COLORREF SetPixel(int, int, COLORREF) { return 0; }
  COLORREF SetPixel(POINT, COLORREF) { return 0; }
  void DPtoLP(LPPOINT, int = 1) const {}
  void DPtoLP(LPRECT) const {}
  void DPtoLP(LPSIZE) const {}
  void LPtoDP(LPPOINT, int = 1) const {}
  void LPtoDP(LPRECT) const {}
  void LPtoDP(LPSIZE) const {}
  void DPtoHIMETRIC(LPSIZE) const {}
  void HIMETRICtoDP(LPSIZE) const {}
  void LPtoHIMETRIC(LPSIZE) const {}
  void HIMETRICtoLP(LPSIZE) const {}

  // These keep nothing: the window origin, extents, brush origin and aspect
  // ratio are fixed; (0, 0), or (1, 1) for extents and aspect ratio.
  CPoint SetWindowOrg(int, int) { return CPoint(0, 0); }
  CPoint SetWindowOrg(POINT) { return CPoint(0, 0); }
  CPoint OffsetWindowOrg(int, int) { return CPoint(0, 0); }
  virtual CSize SetWindowExt(int, int) { return CSize(1, 1); }
  CSize SetWindowExt(SIZE size) { return SetWindowExt(size.cx, size.cy); }
  virtual CSize ScaleWindowExt(int, int, int, int) { return CSize(1, 1); }
  virtual CSize SetViewportExt(int, int) { return CSize(1, 1); }
  CSize SetViewportExt(SIZE size) { return SetViewportExt(size.cx, size.cy); }
  virtual CSize ScaleViewportExt(int, int, int, int) { return CSize(1, 1); }
  CSize GetWindowExt() const { return CSize(1, 1); }
  CSize GetViewportExt() const { return CSize(1, 1); }
  CPoint GetBrushOrg() const { return CPoint(0, 0); }
  CPoint SetBrushOrg(int, int) { return CPoint(0, 0); }
  CPoint SetBrushOrg(POINT) { return CPoint(0, 0); }
  CPoint GetCurrentPosition() const { return CPoint(0, 0); }
  CSize GetAspectRatioFilter() const { return CSize(1, 1); }

  // ---- Fields
  HDC m_hDC;
  HDC m_hAttribDC;
  CWnd* m_pWnd;
  CPen* m_pPen;
  CBrush* m_pBrush;
  CFont* m_pFont;
  CRgn m_clipRgn;
  bool m_bClipPushed;
  int m_nBkMode;
  COLORREF m_crTextColor;
  COLORREF m_crBkColor;
  UINT m_nTextAlign;
  CPoint m_ptCurrent;
  CPoint m_ptViewportOrg;
  void* m_pOffscreenBits;
  int m_nOffscreenWidth;
  int m_nOffscreenHeight;
  bool m_bBitmapDC;
  CPtrList m_recycledBitmaps;  // CBitmap*, owned
  BOOL m_bPrinting;

  // Every device context in existence, in order of construction; null while
  // there is none.
  static CPtrList* sm_contextsList;

  // What a device context needs of its window, installed by the window half
  // of the framework: the client rectangle, and the opacity the window's
  // view stores ('MVTr'); each answers FALSE when it has nothing.
  static BOOL (*sm_pfnGetClientRect)(CWnd* pWnd, LPRECT lpRect);
  static BOOL (*sm_pfnGetViewOpacity)(CWnd* pWnd, float* pAlpha);

 protected:
  void AddSelfToList();
  void RemoveSelfFromList();
  // The output context, or null.
  plat::GraphicsContext* Context() const;
  // Stroke settings of a pen (a null pen changes nothing); FALSE when the pen
  // draws nothing.
  BOOL ApplyPen(const CPen* pPen);
  void ApplyBrush(const CBrush* pBrush);
  // The rectangle of Rectangle, RoundRect and Ellipse: corners ordered, the
  // origin added, 1 narrower and lower than the given one.
  void ShapeRect(int x1, int y1, int x2, int y2, double* x, double* y, double* w,
                 double* h) const;
  // The clip region of a device context that clips nothing: the window's
  // client area, a bitmap's bounds, or no limit.
  void ResetClipRegion();
  // Draws a text with its baseline origin at (x, y) in device coordinates,
  // with the selected font's rotation; hscale stretches laid-out text.
  void DrawTextAt(const char* text, int length, int x, int y, double hscale);
};

// Applies a device context's clip region to its output context: the clip of
// the previous application is undone; a region marked null clips nothing;
// otherwise the region's rectangles are used as they are (no viewport origin).
void MacApplyClipRgn(CDC* pDC, CRgn* pRgn);

// The stock object of an index (made once, kept for the process): brushes 0
// to 5 and 18, pens 6 to 8 and 19, fonts 10 to 17; null for other indexes.
CGdiObject* AfxGetStockObject(int nIndex);
HGDIOBJ GetStockObject(int nIndex);
// Selects an object into the device context of a context, by its class.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObject);
CGdiObject* SelectGdiObject(HDC hdc, HGDIOBJ hObject);
// Releases the context.
BOOL DeleteDC(HDC hdc);
// Graphics objects are not freed through their handles: 0.
BOOL DeleteObject(HGDIOBJ hObject);

// The font every device context starts with: Geneva, height 10.
CFont* AfxGetDefaultFont();
