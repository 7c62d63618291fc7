// CEMFPalettes: the global palette object (thePal) as far as the layers
// below the score window use it: the word of editing-mode flags that the
// editing context, the layout and the score model share. Flags(clear, set)
// first removes the bits of clear, then adds those of set; the word starts
// in insert mode. The palette windows, the command states and the cursor
// belong to the score window and are not kept here.
#pragma once

#include <cstdint>

// Mode flags of the palette word.
const uint32_t PAL_STEMS_REVERSED = 0x1;
const uint32_t PAL_SHIFT_LOCK = 0x8;
const uint32_t PAL_INSERT_MODE = 0x10;
const uint32_t PAL_ZOOM_MODE = 0x800;
const uint32_t PAL_PICKING_UP = 0x4000;
const uint32_t PAL_NUDGE_MODE = 0x8000;
const uint32_t PAL_HIDDEN_SYMBOLS = 0x10000;
const uint32_t PAL_ARROW_MODE = 0x100000;
const uint32_t PAL_HAND_MODE = 0x200000;
const uint32_t PAL_AUTO_SPACING = 0x400000;
const uint32_t PAL_AUTO_BEAMS = 0x800000;
// The mutually exclusive editing modes (Flags(PAL_TOOL_MODES, mode)).
const uint32_t PAL_TOOL_MODES = 0x130BF58;

class CEMFPalettes {
 public:
  CEMFPalettes() = default;

  // flags := (flags without the bits of clear) | set.
  void Flags(uint32_t clear, uint32_t set) { m_nFlags = (m_nFlags & ~clear) | set; }
  uint32_t GetFlags() const { return m_nFlags; }
  bool IsSet(uint32_t bits) const { return (m_nFlags & bits) != 0; }
  // The temporary lock while Shift is held keeps the active staff.
  bool IsActiveStaffLocked() const { return IsSet(PAL_SHIFT_LOCK); }

 private:
  uint32_t m_nFlags = PAL_INSERT_MODE;
};

// The one palette object of the application.
extern CEMFPalettes thePal;
