// CStemPropDlg: the properties of a note's stem or of a rest: the
// notehead (combo 2036; check 1158 gives it to like notes of the staff,
// 1182 to every selected note), the half-beam direction (2037), the note
// value and dots (2038, 2039), the accidentals of an ornament (2040 above,
// 2041 below: 0 none, 1 sharp, 2 flat, 3 natural) and, on tab pages (tab
// control 2007), the playback amounts: staccato length, tenuto lengthening,
// accent strength and fermata length. A page has a slider (1156) with its
// number (1185), a do-not-use check (2013) and checks that apply the value
// to the whole score (2014) and keep it as the default (2015); Default
// (2012) loads the stored default, Reset defaults (2016) stores the factory
// value at once. Layout 298. The caller fills m_pDuration, m_pStem, m_pNote,
// m_nNotehead and m_nHalfBeam, runs the dialog and applies the members and
// m_result after OK.
#pragma once

#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSliderCtrl.h"
#include "framework/windows/CTabCtrl.h"

class CDurationChunk;
class CNoteChunk;
class CStemChunk;

// One playback amount page. Kinds: 0 staccato length, 1 tenuto
// lengthening, 2 fermata length, 3 accent strength.
struct CStemPropPage {
  int kind = 0;
  int value = 0;
  int minimum = 0;
  int maximum = 0;
  unsigned char dontUse = 0;
  unsigned char applyAll = 0;
  unsigned char setDefault = 0;
};

class CStemPropDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 298 };
  enum : int {
    IDC_NOTEHEAD = 2036,
    IDC_NOTEHEAD_TEXT = 2091,
    IDC_ALL_NOTEHEADS = 1158,
    IDC_SELECTED_NOTEHEADS = 1182,
    IDC_HALF_BEAM = 2037,
    IDC_HALF_BEAM_TEXT = 2092,
    IDC_DURATION = 2038,
    IDC_DOTS = 2039,
    IDC_ACCID_ABOVE = 2040,
    IDC_ACCID_BELOW = 2041,
    IDC_ORNAMENT = 2095,
    IDC_ACCID_ABOVE_TEXT = 2096,
    IDC_ACCID_BELOW_TEXT = 2097,
    IDC_TAB = 2007,
    IDC_PAGE_SLIDER = 1156,
    IDC_PAGE_VALUE = 1185,
    IDC_PAGE_LABEL = 2018,
    IDC_DONT_USE = 2013,
    IDC_APPLY_ALL = 2014,
    IDC_SET_DEFAULT = 2015,
    IDC_DEFAULT = 2012,
    IDC_RESET_DEFAULTS = 2016
  };
  enum : int { kStaccato = 0, kTenuto = 1, kFermata = 2, kAccent = 3, kKinds = 4, kMaxPages = 4 };

  explicit CStemPropDlg(CWnd* pParent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  virtual void OnBnClickedBackToDefault();
  virtual void OnBnClickedResetDefaults();
  virtual void OnTcnSelchangeTab2(NMHDR* pNMHDR, LRESULT* pResult);
  virtual void OnBnClickedDontuse();

  // Byte which (0 do not use, 1 apply to all, 2 set default) of the first
  // page of the kind; 0 without such a page.
  int GetBoolValue(int kind, int which) const;
  // Between the accidental combos' indexes and accidental codes (sharp
  // 128, flat 32, natural 8); another code shows as none.
  static int NumToAccid(int index);
  static int AccidToNum(int code);
  // The stored byte of a page's value and do-not-use flag.
  static int PageByte(const CStemPropPage& page);
  // Shows page n (taking back the current page's controls first).
  void SetActualPage(int n);

  CStemPropPage m_pages[kMaxPages];
  int m_nPageCount = 0;
  int m_nPage = -1;
  BOOL m_bKindEnabled[kKinds] = {FALSE, FALSE, FALSE, FALSE};
  unsigned char m_result[kKinds] = {0, 0, 0, 0};
  CDurationChunk* m_pDuration = nullptr;
  CStemChunk* m_pStem = nullptr;
  CNoteChunk* m_pNote = nullptr;
  int m_nNotehead = 0;
  BOOL m_bAllNoteheads = FALSE;
  BOOL m_bSelectedNoteheads = FALSE;
  int m_nHalfBeam = 0;
  int m_nDurationIndex = 0;
  int m_nDots = 0;
  int m_nAccidAbove = 0;
  int m_nAccidBelow = 0;
  int m_nPageValue = 0;
  BOOL m_bDontUse = FALSE;
  BOOL m_bApplyAll = FALSE;
  BOOL m_bSetDefault = FALSE;

  CSliderCtrl m_slider;
  CTabCtrl m_tab;

 private:
  void AddPage(int kind, int storedByte, bool enabled);
  void TakeBackPage();
  void ShowPage();
  void ShowTabs();
};
