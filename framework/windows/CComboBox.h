// CComboBox: a list of strings with a 32-bit value per item, shown either
// as a popup button (kind 'Comb': item i is menu item i + 1 of its menu,
// the control value is the chosen index + 1, 0 = nothing chosen) or as an
// editable combo box (kind 'ComE': a text field with a list; item i is the
// list's item i). The items live in the platform control; the object keeps
// the index last chosen from an editable combo's list and the item data,
// which belongs to the index: values do not move when items are inserted
// or deleted and are not cleared by ResetContent.
//
// Notifications to the parent (WM_COMMAND, control ID and code, the
// handle): CBN_SELCHANGE when the user (or SelectString) changes the
// choice, CBN_EDITCHANGE when the user types into an editable combo,
// CBN_SELENDOK when a popup button sends its command. Changes made by the
// program (SetCurSel, InsertString's maximum update) send none. Item texts
// are kept only with CBS_HASSTRINGS; without it an item's text is empty
// and its data is the text pointer. Index arguments out of range give
// CB_ERR (-1). Main thread only.
#pragma once

#include <map>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "framework/windows/CWnd.h"

namespace plat {
class Event;
class Menu;
class TextField;
}  // namespace plat

#ifndef CB_ERR
#define CB_ERR (-1)
#endif

enum : DWORD {
  CBS_SIMPLE = 0x0001,
  CBS_DROPDOWN = 0x0002,
  CBS_DROPDOWNLIST = 0x0003,
  CBS_OWNERDRAWFIXED = 0x0010,
  CBS_OWNERDRAWVARIABLE = 0x0020,
  CBS_AUTOHSCROLL = 0x0040,
  CBS_SORT = 0x0100,
  CBS_HASSTRINGS = 0x0200,
};
enum : UINT { CBN_SELCHANGE = 1, CBN_DBLCLK = 2, CBN_SETFOCUS = 3, CBN_KILLFOCUS = 4, CBN_EDITCHANGE = 5,
              CBN_SELENDOK = 9 };

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)
  DECLARE_MESSAGE_MAP()

 public:
  CComboBox();
  ~CComboBox() override;

  // A popup button; the rectangle is at most 20 pixels high.
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  void InstallHandlers() override;

  // ---- Items ----
  int GetCount() const;
  int GetCurSel() const;
  // Chooses item nSelect (-1: none) without notifying; CB_ERR out of range.
  int SetCurSel(int nSelect);
  int AddString(LPCSTR lpszString);
  int InsertString(int nIndex, LPCSTR lpszString);
  int DeleteString(UINT nIndex);
  void ResetContent();
  // The item's text as UTF-8 into a buffer of GetLBTextMaxUtf8Len + 1
  // bytes; its length; CB_ERR out of range, 0 when it cannot be read.
  int GetLBText(int nIndex, LPSTR lpszText) const;
  void GetLBText(int nIndex, CString& rString) const;
  // The text's length in UTF-16 units.
  int GetLBTextLen(int nIndex) const;
  // The largest size of the text in UTF-8.
  int GetLBTextMaxUtf8Len(int nIndex) const;
  // The first index after nStartAfter whose text begins with the text.
  int FindString(int nStartAfter, LPCSTR lpszString) const;
  // Chooses the first item from nStartAfter on whose text equals the text,
  // reported as a change of the choice; its index, or CB_ERR.
  int SelectString(int nStartAfter, LPCSTR lpszString);
  DWORD_PTR GetItemData(int nIndex) const;
  void* GetItemDataPtr(int nIndex) const;
  int SetItemData(int nIndex, DWORD_PTR dwItemData);
  int SetItemDataPtr(int nIndex, void* pData);
  // The longest text an editable combo takes (UTF-16 units); CB_ERR for a
  // popup button.
  int LimitText(int nMaxChars);
  BOOL GetDroppedState() const;
  // Only index -1, the selection field: the control's height.
  int GetItemHeight(int nIndex) const;
  int SetItemHeight(int nIndex, UINT cyItemHeight);
  DWORD GetEditSel() const { return DWORD(CB_ERR); }

  // ---- Owner drawing ----
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT*) {}
  virtual int CompareItem(COMPAREITEMSTRUCT*) { return 0; }
  virtual void DeleteItem(DELETEITEMSTRUCT*) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  // ---- Members with nothing to do here ----
  void ShowDropDown(BOOL = TRUE) {}
  void Clear() {}
  void Copy() {}
  void Cut() {}
  void Paste() {}
  void GetDroppedControlRect(LPRECT) const {}
  void SetHorizontalExtent(UINT) {}
  BOOL SetEditSel(int, int) { return 0; }
  BOOL GetExtendedUI() const { return 0; }
  DWORD GetLocale() const { return 0; }
  DWORD SetLocale(DWORD) { return 0; }
  UINT GetHorizontalExtent() const { return 0; }
  int Dir(UINT, LPCSTR) { return CB_ERR; }
  int FindStringExact(int, LPCSTR) const { return CB_ERR; }
  int SetExtendedUI(BOOL = TRUE) { return CB_ERR; }
  int GetTopIndex() const { return CB_ERR; }
  int SetTopIndex(int) { return CB_ERR; }
  int InitStorage(int, UINT) { return CB_ERR; }
  int SetDroppedWidth(UINT) { return CB_ERR; }
  int GetDroppedWidth() const { return CB_ERR; }

  // ---- Events ----
  void OnControlValueFieldChanged() override;
  void OnControlSelChanged(int index) override;
  void OnCommandProcess(UINT commandID) override;
  void OnTextFieldDidChange() override;
  // Typing into an editable combo: TRUE lets the change through; a text
  // past the limit beeps and is refused.
  virtual BOOL OnTextFieldShouldChangeInRange(int64_t location, int64_t length, const CString& newText);

  // The popup button's menu, or the editable combo's field; null otherwise.
  plat::Menu* PopupMenu() const;
  plat::TextField* ComboField() const;

 protected:
  bool IsPopup() const { return m_kind == plat::fourCC("Comb"); }
  bool IsEditable() const { return m_kind == plat::fourCC("ComE"); }
  // The item's text as UTF-8; false when it cannot be read.
  bool ItemText(int nIndex, std::string* text) const;
  void NotifyParent(CWnd* parent, UINT nCode);

  int m_nCurSel;
  std::map<int, DWORD_PTR> m_itemData;
  plat::Event* m_pLastCommand;  // the last command event taken, held
};
