// CMidiMetrumNumerator: the numerator cell of a time-signature event,
// 1..32, chosen from a drop-down of the numbers.
#pragma once

#include "midi/model/CMidiNumericBoundParam.h"

class CMidiTimeSignature;

class CMidiMetrumNumerator : public CMidiNumericBoundParam {
 public:
  // The value is the event's numerator.
  CMidiMetrumNumerator(CMidiTimeSignature* event, int index, const CString& label);

  CString GetAllowedChars() const override { return CString(); }
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  void UpdateFromEvent() override;
};
