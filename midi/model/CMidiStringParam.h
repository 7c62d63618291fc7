// CMidiStringParam: a text cell (the text of a text meta event), typed
// into an edit field; a maximum length of 0 or more keeps that many
// leading characters, -1 keeps the whole text.
#pragma once

#include "midi/model/CMidiParam.h"

class CMidiStringParam : public CMidiParam {
 public:
  CMidiStringParam(const CString& value, CMidiTrackEvent* event, int index, UINT labelID, int maxLength = -1);
  CMidiStringParam(const CString& value, CMidiTrackEvent* event, int index, const CString& label,
                   int maxLength = -1);

  const CString& GetValue() const { return m_Value; }

  CString GetString() const override { return m_Value; }
  bool IsValid(const CString&) const override { return true; }
  bool Set(const CString& text) override;
  bool HasChanged() const override { return m_Value != m_SavedValue; }
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  // An edit field gives its text; any other control is refused.
  bool UpdateFromControl(CWnd* control) override;
  // The event's column text becomes the value and the saved value.
  void UpdateFromEvent() override;

 private:
  CString m_Value;
  CString m_SavedValue;
  int m_nMaxLength;
};
