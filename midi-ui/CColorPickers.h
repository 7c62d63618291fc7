// CColorCombo and CColorListBox: owner-drawn lists of colours, each entry a
// small square swatch in its colour followed by a label. The MIDI windows
// use them to choose a channel or a voice by its colour; the caller fills
// them and reads the chosen index back, the controls store nothing.
// Each entry's data is the ColorComboItem the control created for it; the
// control owns and deletes the items.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CListBox.h"

class CDC;

// One entry: the swatch colour (0x00BBGGRR) and the text after it.
struct ColorPickerItem {
  COLORREF colour = 0;
  CString label;
};

class CColorCombo : public CComboBox {
 public:
  using ColorComboItem = ColorPickerItem;

  CColorCombo() = default;
  ~CColorCombo() override;
  CColorCombo(const CColorCombo&) = delete;
  CColorCombo& operator=(const CColorCombo&) = delete;

  // The new entry's index, or CB_ERR (the item is then not kept).
  int AddItem(COLORREF colour, const CString& label);
  int InsertItem(int index, COLORREF colour, const CString& label);
  // Deletes the entry and its item; nothing for an index out of range.
  void RemoveItem(int index);
  // The entry's item; null out of range.
  ColorComboItem* GetItem(int index) const;

  // The combo's client height minus the height of its selection field.
  static int GetBorder(CComboBox* combo);

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void OnDraw(CDC* pDC) override;
  void DrawItem(DRAWITEMSTRUCT* dis) override;
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;

 private:
  // Gives entry i the data of m_items[i] again after an insertion or a
  // removal (the combo's item data belongs to the index, not the entry).
  void RenumberItemData();

  std::vector<ColorComboItem*> m_items;  // in entry order, owned
};

class CColorListBox : public CListBox {
 public:
  using ColorComboItem = ColorPickerItem;

  CColorListBox() = default;
  ~CColorListBox() override;
  CColorListBox(const CColorListBox&) = delete;
  CColorListBox& operator=(const CColorListBox&) = delete;

  int AddItem(COLORREF colour, const CString& label);
  int InsertItem(int index, COLORREF colour, const CString& label);
  void RemoveItem(int index);
  ColorComboItem* GetItem(int index) const;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  // Also when the list comes from a dialog's layout: its entries are drawn
  // here, swatch and label.
  void SetControlAction() override;
  void OnDestroy() override;
  void DrawItem(DRAWITEMSTRUCT* dis) override;
  void MeasureItem(MEASUREITEMSTRUCT* mis) override;

 private:
  // Deletes every entry's item and empties the list.
  void DeleteAllItems();
};
