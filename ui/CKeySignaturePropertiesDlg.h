// CKeySignaturePropertiesDlg: a key signature's key in combo 2036 (index 0
// seven flats, 7 none, 14 seven sharps) and check 1158 (the signature's
// change shown, inverted from its flag). Layout 337.
#pragma once

#include "framework/windows/CDialog.h"

class CKeySignaturePropertiesDlg : public CDialog {
 public:
  enum : UINT { IDD = 337 };
  enum : int { IDC_KEY = 2036, IDC_CHECK = 1158 };
  static constexpr int kFlatKind = 32, kSharpKind = 128, kNoAccidentals = 7;

  explicit CKeySignaturePropertiesDlg(CWnd* pParent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;

  // The index of a signature (count, accidental kind) and back.
  static int IndexOf(int count, int kind);
  static void FromIndex(int index, int& count, int& kind);

  BOOL m_bCheck = FALSE;
  int m_nKeyIndex = 0;
};
