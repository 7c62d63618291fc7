// The virtual drum kit's settings dialog: a list of key-to-drum pairs that
// the user adds, deletes and changes. A drum is chosen from a drop-down list
// laid over the row; a key is assigned by pressing it. While the dialog is
// open the kit is on in audition mode, and every completed change is copied
// into the kit at once, so the keys play the new mapping. OK refuses a map
// in which two rows share a key or a drum, and saves the kit's settings;
// Cancel gives the kit back the mapping it had when the dialog opened.
//
// Key codes are those of VDKGetKeyFromVK: the virtual key in bits 0 to 13,
// bit 14 Shift, bit 15 Control; 0xFFFF none. A drum is a note 0 to 127;
// 255 none. Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CStatic.h"

class CVDrumKit;

// The name of a virtual key: the named keys (backspace, tab, enter, the page
// and arrow keys, delete, the keypad digits), the character itself for the
// other codes 33 to 128, "???" for everything else. Copies at most
// length - 1 characters and a terminating zero; returns the characters
// copied.
int GetKeyNameText(UINT vk, LPSTR buffer, int length);
// The key's name, then " + " and the Shift name, then " + " and the Control
// name, as the key code holds them.
CString VDKGetKeyName(WORD key);
// The string-table entry.
CString LoadCstr(UINT id);

// The dialog's list: one row per pair, the drum's name and the key's name
// in two columns, the item data drum << 16 | key. Rows stand in descending
// order of drum; a new row goes after the rows with the same drum.
class CVDKListBox : public CListBox {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDS_SHIFT = 298, IDS_CONTROL = 299 };
  enum : WORD { kNoKey = 0xFFFF };
  enum : BYTE { kNoDrum = 255 };

  CVDKListBox();

  // The row index, or -1.
  int AddItem(WORD key, BYTE drum);
  // Replaces the row; kNoKey keeps the row's key, kNoDrum its drum. A row
  // whose drum changes moves to its sorted place. The row's new index, or
  // -1 for a row out of range.
  int ModifyItem(int row, WORD key, BYTE drum);
  bool GetItem(int row, WORD& key, BYTE& drum) const;
  static CString MakeStringForItem(WORD key, BYTE drum);

  // Keeps the point of the double click the parent is told of.
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  // The last double click, in the list's client coordinates.
  CPoint m_lastDoubleClick;

  static CString m_strShift;
  static CString m_strControl;
};

class CMidiVDrumKitDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 223 };
  enum : int {
    IDC_COLUMN = 1089,
    IDC_DRUMS = 1136,
    IDC_KEY_PROMPT = 1088,
    IDC_LIST = 1120,
    IDC_DELETE = 1028,
    IDC_ADD = 1027,
    IDC_CHANGE_DRUM = 1026,
    IDC_CHANGE_KEY = 1025,
    IDC_DEFAULT = 1024,
  };
  enum : UINT { IDS_DUPLICATE_KEYS = 300, IDS_DUPLICATE_DRUMS = 301 };
  enum { kControls = 9 };

  explicit CMidiVDrumKitDialog(CWnd* parent = nullptr);
  // Turns the kit off.
  ~CMidiVDrumKitDialog() override;

  CStatic m_column;
  CComboBox m_drums;
  CStatic m_keyPrompt;
  CButton m_ok;
  CVDKListBox m_list;
  CButton m_delete;
  CButton m_add;
  CButton m_changeDrum;
  CButton m_changeKey;
  CButton m_default;
  // Key prompt, OK, list, Delete, Add, Change Drum, Change Key, Default,
  // drum chooser.
  CWnd* m_controls[kControls] = {};
  CVDrumKit* m_pKit;
  bool m_bAdding = false;
  bool m_bChoosingDrum = false;
  bool m_bAwaitingKey = false;

  void OnDefault();
  void OnChangeKey() { StartGetKey(); }
  void OnChangeDrum() { StartGetInstr(); }
  void OnAdd();
  void OnDelete();
  void OnSelchangeList() { CheckDisableControls(); }
  void OnDblclkList();
  // A double click at a point of the list's client area.
  void DoubleClickAt(CPoint point);
  void OnSelchangeDrums();
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnOK() override;
  void OnCancel() override;

  void CheckDisableControls();
  void StartGetKey();
  void StopGetKey(WORD key);
  void StartGetInstr();
  void StopGetInstr(BYTE drum);
  // False, after telling the user, when two rows share a key or a drum.
  bool CheckDuplicates();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

 private:
  // The list's frame in the dialog's client coordinates.
  CRect ListRect();
  // The kit's mapping when the dialog opened, given back on Cancel.
  std::vector<std::pair<WORD, BYTE>> m_savedMap;
};
