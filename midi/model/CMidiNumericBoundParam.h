// CMidiNumericBoundParam: an integer cell kept within [minimum, maximum].
// With a percent switch (the identifier of an application hidden setting;
// 0 for none) whose setting is 0, the value is shown and typed as a
// percentage of the range: "50 %" for 64 of 0..127, and typing 100 gives
// 127. Otherwise it reads and writes plain numbers, clamped into the range.
#pragma once

#include "midi/model/CMidiNumericParam.h"

class CMidiNumericBoundParam : public CMidiNumericParam {
 public:
  CMidiNumericBoundParam(long value, long minimum, long maximum, CMidiTrackEvent* event, int index, UINT labelID,
                         int radix = 10, UINT percentSwitch = 0);
  CMidiNumericBoundParam(long value, long minimum, long maximum, CMidiTrackEvent* event, int index,
                         const CString& label, int radix = 10, UINT percentSwitch = 0);

  CString GetString() const override;
  bool Set(const CString& text) override;
  // A combo box's selection counts from the minimum.
  bool UpdateFromControl(CWnd* control) override;
  bool IsValidValue(long value) const override { return m_nMin <= value && value <= m_nMax; }
  // Clamps into the bounds.
  void SetValue(long value) override;

  long GetMin() const { return m_nMin; }
  long GetMax() const { return m_nMax; }

 protected:
  // The value is shown as a percentage of the range.
  bool InPercent() const;
  // The bound text rule without the subclasses' own texts.
  CString GetBoundString() const;

  long m_nMin;
  long m_nMax;
  UINT m_nPercentSwitch;
};
