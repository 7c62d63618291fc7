// The transpose dialog (dialog 156): how a score is transposed. The type
// (change of clef, by key, by interval); the new clef or key on a vertical
// scroll bar beside a thumbnail of clef and key signature; the interval or
// the octaves; the direction; the range (the whole part, the selection, or
// bars from-to), the staff and the voice; and options for stems, chord
// symbols, chord diagrams, rests and enharmonic spelling. CTypePageStore
// keeps the choices in hidden application preferences between uses.
#pragma once

#include "framework/windows/CDialog.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "framework/windows/CStatic.h"
#include "framework/windows/CTabCtrl.h"
#include "ui/CTransposeScore.h"

class CDC;
class CDataExchange;
class CMeasure;
class CScoreContext;
class CSelection;

// The staff, clef and key signature drawn in the music font: a staff of
// five lines 10 pixels apart filling r (narrowed by 2 pixels each side,
// the top line at the middle minus 20); afterwards r's top-left corner is
// the left end of the top line, where clef and key are drawn from.
void DrawStaff(CDC& dc, CRect& r);
void DrawClef(CDC& dc, POINT at, int clef, int active);
void DrawKey(CDC& dc, POINT at, int clef, int key, int active);

// The thumbnail of the new clef (change of clef) or key (by key); the
// button face for the interval type.
class CThumbKey : public CStatic {
 public:
  void OnDraw(CDC* pDC) override;
};

class CTransposeDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 156 };
  enum : int {
    IDC_TAB = 2007,
    IDC_PANE_TYPE = 100,
    IDC_PANE_RANGE = 101,
    IDC_TYPE = 1056,
    IDC_TYPE_CLEF = 1062,
    IDC_TYPE_KEY = 1063,
    IDC_TYPE_INTERVAL = 1064,
    IDC_RANGE_WHOLE = 1058,
    IDC_RANGE_SELECTION = 1059,
    IDC_RANGE_BARS = 1060,
    IDC_FIRST_BAR = 1154,
    IDC_LAST_BAR = 1155,
    IDC_FIRST_BAR_SPIN = 1171,
    IDC_LAST_BAR_SPIN = 1172,
    IDC_STAFF = 1138,
    IDC_VOICE = 1137,
    IDC_SCROLL = 1168,
    IDC_THUMB = 1088,
    IDC_MAJOR = 1089,
    IDC_MINOR = 1090,
    IDC_INTERVAL = 1152,
    IDC_OCTAVES = 1153,
    IDC_INTERVAL_SPIN = 1169,
    IDC_OCTAVES_SPIN = 1170,
    IDC_IN_DIRECTION = 1040,
    IDC_DIRECTION = 1061,
    IDC_DIRECTION_NEAREST = 1065,
    IDC_DIRECTION_UP = 1066,
    IDC_DIRECTION_DOWN = 1067,
    IDC_OPTION = 1041,
    IDC_ADJUST_STEMS = 1042,
    IDC_CHORD_SYMBOLS = 1043,
    IDC_ATTACH_DIAGRAMS = 1044,
    IDC_RESTS = 1045,
    IDC_ENHARMONIC = 1136,
  };
  // The texts after the major and the minor key name.
  static const UINT IDS_MAJOR = 24693, IDS_MINOR = 24692;

  // With a selection (hasSelection 1) the range starts as the selection's
  // bars, otherwise as the whole part.
  CTransposeDlg(CScoreContext* context, CSelection* selection, int hasSelection, CWnd* parent = nullptr);
  ~CTransposeDlg() override;

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;

  EnumTransposeType GetTransposeType();
  void SetTransposeType(EnumTransposeType type);
  EnumTransposeDirection GetTransposeDirection();
  void SetTransposeDirection(EnumTransposeDirection direction);
  int GetKey();
  void SetKey(int key);
  int GetClef();
  void SetClef(int clef);
  void SetScroll(EnumTransposeType type);
  void SetKeyName();
  // Key and clef of the measure the transposition starts from (the first
  // selected one, else the given one, else the part's first shown one).
  void ResetKeyAndClef(CMeasure* measure);
  // The staff index of the current staff (1 for the first staff).
  int SetStaveToActive();
  void GrayOut();

  void OnTcnSelchangeTab(NMHDR* = nullptr, LRESULT* = nullptr);
  void OnChangeRange(UINT id);
  void OnSelChangeStave();
  void OnTraDir();
  void OnChangeTraDir(UINT id);
  void OnTraSymbol();
  void OnChangeType(UINT id);
  // Redraws the thumbnail.
  void RedrawThumb();

  // The major and minor names of each key, indexed by key + 7.
  static const char* const alpszKeyMajor[15];
  static const char* const alpszKeyMinor[15];

  CTabCtrl m_tab;
  CSpinButtonCtrl m_firstBarSpin, m_lastBarSpin, m_intervalSpin, m_octavesSpin;
  CScrollBar m_scroll;
  CThumbKey m_thumb;

  int m_nRangeMode;
  int m_nFirstBar, m_nLastBar;
  int m_nStaffIndex, m_nVoiceIndex;
  int m_nScoreLastBar, m_nScoreFirstBar;
  CScoreContext* m_pContext;
  CSelection* m_pSelection;
  int m_nInterval;
  int m_bOption;
  int m_nOctaves;
  int m_bAdjustStems;
  int m_bChordSymbols;
  int m_bRests;
  int m_bAttachDiagrams;
  int m_nEnharmonicMode;
  int m_nInitialClef, m_nInitialKey;
  int m_nType;
  int m_nDirection;
  int m_nKey;
  int m_nClef;
  int m_nKeyTypeKey, m_nKeyTypeStaff;
  int m_nClefTypeClef, m_nClefTypeStaff;

 private:
  bool IsOpen() const { return GetSafeHwnd() != nullptr; }
  void Enable(int id, bool enable);
};

// While a transpose dialog exists, both point to it.
extern CTransposeDlg* gl_pRangeTab;
extern CTransposeDlg* gl_pTypeTab;

// The transpose dialog's choices kept between uses, in hidden application
// preferences 784 (option flags) to 789.
class CTypePageStore {
 public:
  CTypePageStore();
  void StoreFromProfile();
  void Restore(CTransposeDlg& dialog);
  void Store(CTransposeDlg& dialog);
  void RestoreToProfile();

  int m_nType;
  int m_nDirection;
  int m_nInterval;
  int m_bOption;
  int m_nOctaves;
  int m_bAdjustStems;
  int m_bChordSymbols;
  int m_bAttachDiagrams;
  int m_bRests;
  int m_nEnharmonicMode;
};
