// COpMidiTextChg: changes the text of a text meta event (through its
// SetText, so that a track or an instrument named by it follows). The
// inverse is the same change with old and new swapped.
#pragma once

#include "framework/foundation/CString.h"
#include "midi/model/atoms/CMidiEventValueAtom.h"

class CMidiMetaText;

class COpMidiTextChg : public CMidiEventValueAtom<COpMidiTextChg, CMidiMetaText, CString> {
 public:
  using CMidiEventValueAtom::CMidiEventValueAtom;

  static CString Get(const CMidiMetaText* event);
  static void Set(CMidiMetaText* event, const CString& value);
};
