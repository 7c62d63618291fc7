// CMidiPitchParam: the pitch cell of a note or the key of a key pressure,
// 0..127, chosen from a drop-down of the 128 note names, highest first.
#pragma once

#include "midi/model/CMidiNumericBoundParam.h"

class CMidiPitchParam : public CMidiNumericBoundParam {
 public:
  CMidiPitchParam(long value, CMidiTrackEvent* event, int index, const CString& label);

  CString GetAllowedChars() const override { return CString(); }
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  // Only the drop-down: item s is pitch 127 - s.
  bool UpdateFromControl(CWnd* control) override;
  // A note's pitch; another event (a key pressure) keeps its key.
  void UpdateFromEvent() override;
  void SetValue(long value) override;
};
