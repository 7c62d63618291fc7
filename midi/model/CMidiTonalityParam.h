// CMidiTonalityParam: the mode cell of a key-signature event: 0 major,
// 1 minor, shown and chosen by the two mode names.
#pragma once

#include "midi/model/CMidiNumericBoundParam.h"

class CMidiMetaKeySignature;

class CMidiTonalityParam : public CMidiNumericBoundParam {
 public:
  // The value is the event's mode.
  CMidiTonalityParam(CMidiMetaKeySignature* event, int index, const CString& label);

  CString GetAllowedChars() const override { return CString(); }
  CString GetString() const override;
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  void UpdateFromEvent() override;
};
