// The dialogs that follow a recognition: the summary of what was recognised
// (dialog 281), the choice of how to unify the score (dialog 157), the
// prompt about instrument presets (dialog 374) and a plain warning with
// caller-given texts (dialog 359). Each only collects choices; the callers
// act on them and keep the preferences.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "recognition/driver/CMetaLocScoreCreator.h"

class CDataExchange;

class CSummaryAfterRecogDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 281, IDC_DONT_SHOW = 1187, IDC_SUMMARY = 1190, IDC_SECOND_TEXT = 1191, IDC_IMAGE = 3, IDC_SYSTEM = 4 };
  // DoModal's answers besides OK and Cancel.
  enum { kShowImages = 3, kOpenSystemDialog = 4 };

  explicit CSummaryAfterRecogDlg(CWnd* parent = nullptr);

  // The summary text of a run: systems and pages, then the most systems on
  // a page, then the fewest, each with its page or its number of pages.
  static CString SummaryText(const CSummaryAfterRecogData& data);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnImage();
  void OnSystem();

  CSummaryAfterRecogData m_Data;
  int m_bDontShowAgain = 0;
  CString m_strSummary;
  CString m_strSecond;
};

// The caller's side: when preference 8249 is on, shows the summary of the
// run and answers the dialog's result (0 when not shown). A ticked "don't
// show again" turns 8249 off only when the dialog ends with OK.
int ShowSummaryAfterRecognition(const CSummaryAfterRecogData& data, CWnd* parent = nullptr);

class CUnifyScoreDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum {
    IDD = 157,
    IDC_KEY_SIGNATURES = 1040,
    IDC_TIME_SIGNATURES = 1041,
    IDC_CLEFS = 1042,
    IDC_SPACING = 1043,
    IDC_DONT_SHOW = 1182,
    IDC_KEY_BASIS = 1056,
    IDC_SPACING_BASIS = 1058,
    IDC_CLEF_OPTION = 1158
  };

  explicit CUnifyScoreDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // The key-signature basis follows unify key signatures, the clef option
  // unify clefs, the spacing basis unify spacing.
  void EnableItems();
  void OnBnClickedUnifyKeySignatures();
  void OnBnClickedDontShowAfterRecog();

  // The caller's presets: don't-show from preference 530, the key-signature
  // basis on the first measure when some part has more than 5 staves.
  void Preset(int largestPartStaves);
  // The caller's side after the dialog, whatever its result: preference 530
  // is the negation of don't-show.
  void StorePreference() const;

  int m_bKeySignatures = 1;
  int m_bTimeSignatures = 0;
  int m_bClefs = 0;
  int m_bSpacing = 0;
  int m_bDontShowAfterRecog = 0;
  int m_nKeyBasis = 1;      // 0 the first staff, 1 the first measure
  int m_nSpacingBasis = 0;  // 0 the current line's first bar, 1 the part's first bar
  int m_bClefOption = 0;
};

class CSelectPresetsDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 374, IDC_DONT_SHOW = 1182 };

  explicit CSelectPresetsDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  void OnBnClickedDontShowAfterRecog();

  int m_bDontShowAfterRecog = 0;
};

// Runs the presets prompt and stores the negation of its don't-show flag in
// hidden preference 546 whatever the answer; true only for OK.
bool AskForInstrumentPresets(CWnd* parent = nullptr);

class CRecognitionWarningDlg : public CDialog {
 public:
  enum { IDD = 359, IDC_MESSAGE = 2052 };

  explicit CRecognitionWarningDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;

  CString m_strMessage;
  CString m_strOK;
  CString m_strCancel;
};
