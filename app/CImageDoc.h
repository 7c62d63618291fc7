// CImageDoc: the document of the page-image editor. It holds the pages of
// one image file (TIFF or BMP, or a PDF first turned into a TIFF) or of one
// scanned batch, at most 32, with the current page, a one-step undo and redo
// copy of that page, the floating clip, the editor's pen and edit mode, and
// the save format. All pixel work is done by the image library.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CDocument.h"
#include "imaging/IMGSTRUCT.h"

class CBitmap;
class CCmdUI;
class CDC;

// The wait cursor around a lengthy image operation.
class CWaitStatusText : public CWaitCursor {
 public:
  explicit CWaitStatusText(LPCSTR text = nullptr);
  ~CWaitStatusText();
};

class CImageDoc : public CDocument {
  DECLARE_DYNCREATE(CImageDoc)
  DECLARE_MESSAGE_MAP()

 public:
  enum EditMode { kModeNone = 0, kModeSelect = 1, kModeLine = 2, kModeFreehand = 3, kModeDeskew = 4, kModeZoom = 5 };
  enum { kMaxPages = 32 };
  // Save formats (compression codes).
  enum { kUncompressed = 1, kGroup4 = 4, kPackBits = 32773, kBmp = 1024, kCompressedBmp = 1025 };
  // Raster operations of the clip: transparent white, or opaque.
  static constexpr DWORD kTransparent = 0x8800c6;
  static constexpr DWORD kOpaque = 0xcc0020;
  // The update hint that empties the views' selections.
  static constexpr LPARAM kHintClearSelection = 0x1001;

  CImageDoc();
  ~CImageDoc() override;

  int GetNumPages() const { return m_nPages; }
  int GetPageNum() const { return m_nCurPage; }
  BOOL SetPageNum(int n);
  IMGSTRUCT* GetPage(int n) const;
  IMGSTRUCT* GetCurrPage() const { return GetPage(m_nCurPage); }
  IMGSTRUCT** GetCurrPageHandle() { return m_nPages > 0 ? &m_pPages[m_nCurPage] : nullptr; }
  BOOL IsPageBW() const;
  BOOL AreAllPagesBW() const;
  BOOL AddPage(IMGSTRUCT** image);
  BOOL SetPageCopy(int n, IMGSTRUCT* image);

  EditMode GetEditMode() const { return m_eEditMode; }
  void SetEditMode(EditMode mode);
  int GetPenWidth() const { return m_nPenWidth; }
  COLORREF GetPenColor() const { return m_crPen; }
  DWORD GetROP() const { return m_dwROP; }
  IMGSTRUCT* GetClip() const { return m_pClip; }
  IMGSTRUCT* GetUndoCopy() const { return m_pUndo; }
  IMGSTRUCT* GetRedoCopy() const { return m_pRedo; }
  int GetSaveFormat() const { return m_nSaveFormat; }
  void SetSaveFormat(int format) { m_nSaveFormat = format; }
  BOOL ReleaseClip();
  // Makes the image (owned from then on) the floating clip, replacing any.
  void SetClipImage(IMGSTRUCT* clip);
  void SwitchOffTemporaryModes();

  BOOL MakeUndoCopy();
  BOOL CreateClip(RECT r);
  BOOL Crop(RECT r, BOOL undo);
  // Puts the clip, or a cut-out of the rectangle, on the clipboard as a
  // picture; FALSE without a page, for an empty rectangle or when the
  // clipboard did not take it.
  BOOL CopyClip(RECT r);
  // The clipboard's picture becomes the clip, at the current page's depth,
  // and the edit mode becomes select; FALSE without a picture.
  BOOL PasteClip(CDC* pDC);
  // Brings an image to the current page's depth (a grey image over a
  // bilevel page thresholded, a bilevel one over a grey page as grey),
  // replacing it in place; FALSE when that fails.
  BOOL CorrectBitCount(CDC* pDC, IMGSTRUCT*& image);
  // Rebuilds *page from a bitmap at the current page's depth (1 bit on a
  // bilevel page, grey otherwise) with the resolution given in pixels per
  // metre; the old image is freed. FALSE, *page unchanged, on failure.
  BOOL CorrectBitCount(CDC* pDC, IMGSTRUCT** page, CBitmap& bitmap, long xRes, long yRes);
  BOOL Rotate(double angle, BOOL enlarge, BOOL undo);
  BOOL Deskew(POINT p1, POINT p2);

  void DeleteContents() override;
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  BOOL OnSaveDocument(LPCSTR lpszPathName) override;
  BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;
  virtual BOOL GetSaveAsPathName(CString& name, BOOL bReplace);
  BOOL ValidateSaveFormat(BOOL chooseDefault, BOOL warn);

  // The document's commands.
  virtual void OnUpdateDeletePage(CCmdUI* pCmdUI);
  virtual void OnDeletePage();
  virtual void OnUpdateNextPage(CCmdUI* pCmdUI);
  virtual void OnNextPage();
  virtual void OnUpdatePrevPage(CCmdUI* pCmdUI);
  virtual void OnPrevPage();
  virtual void OnUpdateEditUndo(CCmdUI* pCmdUI);
  virtual void OnEditUndo();
  virtual void OnUpdateEditRedo(CCmdUI* pCmdUI);
  virtual void OnEditRedo();
  virtual void OnUpdateInvert(CCmdUI* pCmdUI);
  virtual void OnInvert();
  virtual void OnUpdateRangeRotate(CCmdUI* pCmdUI);
  virtual void OnRangeRotate(UINT id);
  virtual void OnUpdateRangeEditMode(CCmdUI* pCmdUI);
  virtual void OnRangeEditMode(UINT id);
  virtual void OnUpdateLineWidth(CCmdUI* pCmdUI);
  virtual void OnUpdatePenBlack(CCmdUI* pCmdUI);
  virtual void OnPenBlack();
  virtual void OnUpdatePenWhite(CCmdUI* pCmdUI);
  virtual void OnPenWhite();
  virtual void OnUpdatePenColorSwitch(CCmdUI* pCmdUI);
  virtual void OnPenColorSwitch();
  virtual void OnUpdateTransparent(CCmdUI* pCmdUI);
  virtual void OnTransparent();
  virtual void OnUpdateOpaque(CCmdUI* pCmdUI);
  virtual void OnOpaque();
  virtual void OnImageInfo();
  virtual void OnUpdateConvertToBW(CCmdUI* pCmdUI);
  virtual void OnConvertToBW();
  virtual void OnRangeLineWidth(UINT id);

  // The widths of commands 950 to 960.
  static const int kPenWidths[11];

 protected:
  // The rotation dialog's answer (IDOK or IDCANCEL), its angle and option.
  virtual INT_PTR AskRotation(double& angle, int& option);
  // The threshold dialog: its result (IDOK, IDCANCEL or its preview
  // button), the level and the all-pages choice.
  virtual INT_PTR AskThresholdLevel(int& level, int& allPages, bool allPagesShown, const CRect& placeIn,
                                    CRect& placedAt);

 private:
  void FreeCopies();
  void ClearSelectionsOfViews();
  void OpenPdf(LPCSTR pdf);

  IMGSTRUCT* m_pPages[kMaxPages] = {};
  IMGSTRUCT* m_pClip = nullptr;
  IMGSTRUCT* m_pUndo = nullptr;
  IMGSTRUCT* m_pRedo = nullptr;
  int m_nPages = 0;
  int m_nCurPage = 0;
  EditMode m_eEditMode = kModeSelect;
  int m_nPenWidth = 1;
  COLORREF m_crPen = 0;
  DWORD m_dwROP = kOpaque;
  int m_nSaveFormat = 0;
};

// The copy of an image in a new record; null when it cannot be made.
IMGSTRUCT* CopyOfImage(const IMGSTRUCT* image);
