// SWndDescr: one control of a property item in the preferences dialog, as
// the owner's set-up code describes it. The dialog makes the control from
// the description each time it opens (CPropertyItem::CreateDialogItem).
#pragma once

#include <list>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

// Control kinds of a description and of a companion.
enum WndType : UINT {
  WND_NONE = 0,
  WND_STATIC = 1,
  WND_BUTTON = 2,
  WND_CHECK = 3,
  WND_RADIO = 4,
  WND_EDIT = 6,
  WND_SPIN = 7,  // only as an edit field's companion
  WND_COMBO = 8,
  WND_SLIDER = 9,
};

// How a control's identifier is tied to its item.
enum : UINT {
  PROPERTY_LINK_BOUND = 1,      // the item's identifier: exchanges the value
  PROPERTY_LINK_AUXILIARY = 2,  // the item's identifier + 16384: shows, never exchanges
};
// Added to an item's identifier for its auxiliary controls.
const UINT kAuxiliaryControlOffset = 0x4000;

struct SWndDescr {
  UINT kind = WND_NONE;
  UINT companionKind = WND_NONE;
  bool sorted = false;
  int radioIndex = 0;
  int minimum = 0;
  int maximum = 0;
  std::list<CString> texts;
  CRect rect;            // from the item origin of the group
  CRect companionRect;   // from the same origin
  UINT controlId = 0;
  UINT colourMode = 0;   // 1: a static text drawn as a solid swatch
  DWORD colour = 0;      // 0x00BBGGRR

  CString FirstText() const { return texts.empty() ? CString() : texts.front(); }
};
