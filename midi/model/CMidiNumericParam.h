// CMidiNumericParam: an integer cell of the event list, typed as a number
// in its radix (10 everywhere here) into an edit field. It keeps the value
// read from the event beside the edited one: it has changed when they
// differ.
//
// Text rules: "+-0123456789" (and the letters of a larger radix) may be
// typed; a text is valid when strtol reads a non-zero number from it or
// consumes it whole (the empty text is valid and reads 0); "12abc" sets 12.
#pragma once

#include "midi/model/CMidiParam.h"

class CComboBox;

class CMidiNumericParam : public CMidiParam {
 public:
  CMidiNumericParam(long value, CMidiTrackEvent* event, int index, UINT labelID, int radix = 10);
  CMidiNumericParam(long value, CMidiTrackEvent* event, int index, const CString& label, int radix = 10);

  virtual long GetValue() const { return m_nValue; }
  virtual bool IsValidValue(long) const { return true; }
  virtual void SetValue(long value) { m_nValue = value; }

  CString GetAllowedChars() const override;
  CString GetString() const override;
  bool IsValid(const CString& text) const override;
  bool Set(const CString& text) override;
  bool HasChanged() const override { return m_nValue != m_nSavedValue; }
  // An edit field showing GetString().
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  // A combo box gives its selection, an edit field its text; any other
  // control is refused.
  bool UpdateFromControl(CWnd* control) override;
  // Reads the column text; on success the value is the saved one again.
  void UpdateFromEvent() override;

  long GetSavedValue() const { return m_nSavedValue; }
  int GetRadix() const { return m_nRadix; }

  // The edit field's and the drop-down lists' window styles.
  static const DWORD kEditStyle = 0x50810080;
  static const DWORD kComboStyle = 0x50A10203;

 protected:
  // The numeric text rule alone (the subclasses' own texts aside).
  bool IsValidNumber(const CString& text) const;
  bool SetNumber(const CString& text);
  // Makes the maker's drop-down (plain or with colours) over the cell: 12
  // cells high, the parent's font; null without maker or when it cannot be
  // created.
  CComboBox* CreateCombo(const CRect& rect, CWnd* parent, UINT id, bool colours);
  // The edit field's text; false when the control is not an edit field.
  static bool EditText(CWnd* control, CString& text);
  // The selection of a combo box; false when the control is not one.
  static bool ComboSelection(CWnd* control, int& selection);

  long m_nValue;
  long m_nSavedValue;
  int m_nRadix;
};
