// CMidiKeySignatureParam: the key cell of a key-signature event: -7..7,
// flats negative, sharps positive; shown "3 b", "C" or "2 #" and chosen
// from a drop-down of the 15 keys, seven flats first.
#pragma once

#include "midi/model/CMidiNumericBoundParam.h"

class CMidiMetaKeySignature;

class CMidiKeySignatureParam : public CMidiNumericBoundParam {
 public:
  // The value is the event's key.
  CMidiKeySignatureParam(CMidiMetaKeySignature* event, int index, const CString& label);

  CString GetAllowedChars() const override { return CString(); }
  CString GetString() const override;
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  // Only the drop-down: item s is the key s - 7.
  bool UpdateFromControl(CWnd* control) override;
  void UpdateFromEvent() override;

  // The text of a key: "%d b", "C" or "%d #".
  static CString KeyText(long key);
};
