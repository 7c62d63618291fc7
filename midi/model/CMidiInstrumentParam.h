// CMidiInstrumentParam: the program cell of a program change, 0..127,
// chosen from a drop-down of the program names of the document's name set.
#pragma once

#include "midi/model/CMidiNumericBoundParam.h"

class CMidiInstrumentParam : public CMidiNumericBoundParam {
 public:
  CMidiInstrumentParam(long value, CMidiTrackEvent* event, int index, const CString& label);

  CString GetAllowedChars() const override { return CString(); }
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  // A program change's program; for another channel event its
  // instrument's basic program (low 8 bits).
  void UpdateFromEvent() override;
};
