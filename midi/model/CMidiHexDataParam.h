// CMidiHexDataParam: a cell of raw bytes (system-exclusive and meta data),
// shown as upper-case hexadecimal pairs each followed by a space
// ("F0 7E 7F "). A text is valid when it holds only "0123456789ABCDEF" and
// spaces; each space-separated token of one or two digits is one byte (a
// longer token refuses the text). It has no editor of its own.
#pragma once

#include <vector>

#include "midi/model/CMidiParam.h"

class CMidiHexDataParam : public CMidiParam {
 public:
  CMidiHexDataParam(int count, const unsigned char* bytes, CMidiTrackEvent* event, int index, UINT labelID,
                    int maxLength = -1);
  CMidiHexDataParam(int count, const unsigned char* bytes, CMidiTrackEvent* event, int index,
                    const CString& label, int maxLength = -1);

  const std::vector<unsigned char>& GetValue() const { return m_Value; }
  // Replaces the value (empty for a count of 0 or less).
  void SetValue(int count, const unsigned char* bytes);

  CString GetAllowedChars() const override { return CString("0123456789ABCDEF "); }
  CString GetString() const override;
  bool IsValid(const CString& text) const override;
  bool Set(const CString& text) override;
  bool HasChanged() const override { return m_Value != m_SavedValue; }
  // An edit field gives its text; any other control is refused.
  bool UpdateFromControl(CWnd* control) override;
  // Reads the event's column text; the value is the saved one again.
  void UpdateFromEvent() override;

 private:
  std::vector<unsigned char> m_Value;
  std::vector<unsigned char> m_SavedValue;
  int m_nMaxLength;  // kept, not applied
};
