// CThemeCursor: a cursor shown from the desktop's theme, for the standard
// Win32 cursor identifiers (arrow, I-beam, wait, cross, the resize arrows,
// not-allowed, hand). The three diagonal and four-way resize identifiers
// have no theme cursor: their cursor files serve them.
#pragma once

#include <cstdint>

#include "framework/windows/CCursor.h"

class CThemeCursor : public CCursor {
 public:
  explicit CThemeCursor(uint32_t themeCursor) : m_themeCursor(themeCursor) {}

  bool SetCursor() const override;
  // For an identifier of the theme table: a new cursor, added to the
  // cursor table; null for any other identifier.
  static CCursor* LoadCursorA(int id);

  uint32_t m_themeCursor;
};
