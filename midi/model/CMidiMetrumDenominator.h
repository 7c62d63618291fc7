// CMidiMetrumDenominator: the denominator cell of a time-signature event,
// 1..64, chosen from a drop-down of the powers of two (1, 2, 4 ... 64).
#pragma once

#include "midi/model/CMidiNumericBoundParam.h"

class CMidiTimeSignature;

class CMidiMetrumDenominator : public CMidiNumericBoundParam {
 public:
  // The value is the event's denominator.
  CMidiMetrumDenominator(CMidiTimeSignature* event, int index, const CString& label);

  CString GetAllowedChars() const override { return CString(); }
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  // Only the drop-down: item s is 1 << s.
  bool UpdateFromControl(CWnd* control) override;
  void UpdateFromEvent() override;
};
