/*
 * Keeps the checked and enabled state of the notation palette commands together with the tool mode
 * flags, and derives the mouse cursor from both. A pressed command goes through
 * UpdateCommandsState, which brings up its palette, toggles it against its rivals, adjusts the
 * beam and grace note buttons, refreshes the windows and may ask for custom numbers. StoreState
 * and RestoreState carry a tool across a held Shift key by replaying its commands through that
 * same path. Windows are reached through m_pWindows, which may be null: the states then still
 * work, without palettes or dialogs.
 */
#include "score-base/palette-state/CEMFPalettes.h"

CEMFPalettes thePal;

namespace {

// Note and rest values, dots, beams and the grace note.
const unsigned int kBreve = 16400, kWhole = 16401, kHalf = 16402, kEighth = 16404, kThirtySecond = 16406,
                   k128th = 16408;
// The numbers of a group are consecutive, because the code below tests groups as ranges, such as
// kBeamStart to kBeamEnd or kEighth to k128th.
const unsigned int kBeamStart = 16410, kBeamMiddle = 16411, kBeamEnd = 16412, kGrace = 16413;
const unsigned int kTie = 16414, kChordTie = 16415;
const unsigned int kSharp = 16416, kFlat = 16418, kNatural = 16420;
const unsigned int kParentheses = 16421;
const unsigned int kBreveRest = 16422, kWholeRest = 16423, k128thRest = 16430;
const unsigned int kCustomRest = 16431, kDot = 16432, kDoubleDot = 16433;
const unsigned int kCustomTimeSignature = 16497, kCustomTuplet = 16503;
const unsigned int kFirstRehearsal = 16536, kLastRehearsal = 16545;
const unsigned int kFirstNoteheadShape = 16568;

// Cursors.
const unsigned int kGridCursor = 221, kHiddenCursor = 20607, kProgramChangeCursor = 20021, kDeleteCursor = 20602,
                   kZoomCursor = 20603, kPasteCursor = 165, kSelectCursor = 19353, kHandCursor = 342,
                   kHandDownCursor = 343, kShapeCursor = 212;
// These are offsets added to a command number to get the number of a cursor variant, not cursor
// numbers themselves.
const unsigned int kDeleteForm = 512, kStemDownForm = 2048, kBeamStartForm = 768, kBeamMiddleForm = 832,
                   kBeamEndForm = 896, kRehearsalLetterForm = 3475, kRehearsalLetterDeleteForm = 2953;

// Where a palette brought up in place of another cascades.
const int kCascade = 16;

struct HomeRange {
  unsigned int first, last;
  int palette;
};
// Both ends of a range are included. Together the ranges cover 16400 to 16567 once each; the
// notehead shapes from 16568 have no entry and fall to palette 0.
const HomeRange kHomes[] = {
    {16400, 16433, 0}, {16498, 16503, 0}, {16561, 16561, 0}, {16456, 16473, 1}, {16559, 16560, 1},
    {16447, 16455, 2}, {16474, 16497, 2}, {16546, 16547, 2}, {16553, 16553, 2}, {16434, 16446, 3},
    {16548, 16548, 3}, {16556, 16557, 3}, {16563, 16567, 3}, {16504, 16517, 4}, {16554, 16555, 4},
    {16558, 16558, 4}, {16518, 16528, 5}, {16552, 16552, 5}, {16562, 16562, 5}, {16529, 16545, 6},
    {16549, 16551, 6},
};

bool In(unsigned int cmd, unsigned int first, unsigned int last) { return cmd >= first && cmd <= last; }

// Breve and breve rest lie just below the two ranges and do not count, so a dot is not kept
// together with them.
bool IsDottableValue(unsigned int cmd) { return In(cmd, kWhole, k128th) || In(cmd, kWholeRest, k128thRest); }
bool IsDot(unsigned int cmd) { return cmd == kDot || cmd == kDoubleDot; }

// The spin ranges of the custom values.
struct Range {
  int low, high;
};
// Indexed by the kCustom constants, so the order must follow them. Both bounds are allowed, and
// zero is not.
const Range kCustomRanges[CEMFPalettes::kCustoms] = {{1, 127}, {1, 64}, {1, 64}, {1, 64}, {1, 64}};

}  // namespace

// The constructing thread becomes the owner, the one thread from which Flags accepts changes.
// StoreState comes last because it reads the command states that ResetCommandStates sets up.
CEMFPalettes::CEMFPalettes() : m_owner(std::this_thread::get_id()), m_placement{}, m_savedState{} {
  ResetCommandStates();
  m_aCustoms[kCustomRestBars] = 2;
  m_aCustoms[kCustomTimeNum] = 4;
  m_aCustoms[kCustomTimeDen] = 4;
  m_aCustoms[kCustomTupletFirst] = 3;
  m_aCustoms[kCustomTupletSecond] = 1;
  StoreState();
}

bool CEMFPalettes::Flags(uint32_t clear, uint32_t set) {
  if (std::this_thread::get_id() != m_owner) return false;
  // Clearing comes before setting, so a bit named in both arguments ends up set. A call from
  // another thread has already returned false with nothing changed.
  m_nFlags = (m_nFlags & ~clear) | set;
  return true;
}

// More than a query: if the Shift lock is set but the key is up by now, the stored tool is brought
// back and the lock dropped. The answer then depends on Caps Lock alone.
bool CEMFPalettes::IsActiveStaffLocked() {
  if (IsSet(PAL_SHIFT_LOCK)) {
    // Without windows no keyboard can have let Shift go.
    const bool shift = m_pWindows == nullptr || m_pWindows->IsShiftDown();
    if (shift) return true;
    RestoreState();
    Flags(PAL_SHIFT_LOCK, 0);
  }
  return m_pWindows != nullptr && m_pWindows->IsCapsLockOn();
}

// ---------------------------------------------------------------------------
// Command states

void CEMFPalettes::ResetCommandStates() {
  for (int i = 0; i < kCommands; ++i) {
    const unsigned int cmd = PAL_FIRST_COMMAND + i;
    int palette = 0;
    for (const HomeRange& home : kHomes)
      if (In(cmd, home.first, home.last)) palette = home.palette;
    // One byte holds both the flags and the number of the home palette.
    uint8_t state = static_cast<uint8_t>(PAL_STATE_EXCLUSIVE | PAL_STATE_ENABLED | palette);
    // Beams and the grace note start disabled and are not exclusive; choosing a short enough value
    // enables them. Dropping the palette bits is harmless, since these commands live in palette 0.
    if (In(cmd, kBeamStart, kGrace)) state = 0;
    // Parentheses and notehead shapes are independent toggles: they are neither cleared by another
    // command nor clear one.
    if (cmd == kParentheses || cmd >= kFirstNoteheadShape) state = PAL_STATE_ENABLED;
    m_aCmdState[i] = state;
  }
}

void CEMFPalettes::SetChecked(unsigned int cmd, bool checked) {
  if (!IsPaletteCommand(cmd)) return;
  uint8_t& state = m_aCmdState[cmd - PAL_FIRST_COMMAND];
  state = static_cast<uint8_t>(checked ? state | PAL_STATE_CHECKED : state & ~PAL_STATE_CHECKED);
}

// Returns the lowest exclusive command that is checked, or 0. With a dotted half note, 16402 and
// 16432 are both checked and the value is returned, so the dot has to be asked for separately.
unsigned int CEMFPalettes::GetActiveCommand() const {
  for (int i = 0; i < kCommands; ++i)
    if ((m_aCmdState[i] & (PAL_STATE_EXCLUSIVE | PAL_STATE_CHECKED)) == (PAL_STATE_EXCLUSIVE | PAL_STATE_CHECKED))
      return PAL_FIRST_COMMAND + i;
  return 0;
}

unsigned int CEMFPalettes::IsCommandActive(unsigned int first, unsigned int last) const {
  for (unsigned int cmd = first; cmd <= last; ++cmd)
    if (IsChecked(cmd)) return cmd;
  return 0;
}

// With all false, the commands that are not exclusive, such as beams and parentheses, keep their
// check marks.
void CEMFPalettes::UncheckAll(bool all) {
  for (uint8_t& state : m_aCmdState)
    if (all || (state & PAL_STATE_EXCLUSIVE) != 0) state = static_cast<uint8_t>(state & ~PAL_STATE_CHECKED);
}

// Toggles cmd, first clearing its checked rivals if it is exclusive. With a dotted half note
// active, pressing the whole note clears both half and dot, pressing the dot again removes just
// the dot, and pressing the half note again unchecks it and leaves the dot.
void CEMFPalettes::VerifyStandardState(unsigned int cmd) {
  if (!IsPaletteCommand(cmd)) return;
  const bool wasChecked = IsChecked(cmd);
  if ((GetState(cmd) & PAL_STATE_EXCLUSIVE) != 0) {
    for (int i = 0; i < kCommands; ++i) {
      const unsigned int other = PAL_FIRST_COMMAND + i;
      if (other == cmd || (m_aCmdState[i] & (PAL_STATE_EXCLUSIVE | PAL_STATE_CHECKED)) !=
                              (PAL_STATE_EXCLUSIVE | PAL_STATE_CHECKED))
        continue;
      // A dot stays with the value it dots, and the value with its dot.
      if (IsDot(other) && IsDottableValue(cmd) && wasChecked) continue;
      if (IsDottableValue(other) && IsDot(cmd)) continue;
      SetChecked(other, false);
    }
  }
  SetChecked(cmd, !wasChecked);
}

// Makes a range of commands that are not exclusive behave like radio buttons. It runs after the
// toggle: if the press has just unchecked cmd, there is nothing to enforce and it returns.
void CEMFPalettes::VerifyCheckState(unsigned int first, unsigned int last, unsigned int cmd) {
  if (!In(cmd, first, last) || (GetState(cmd) & PAL_STATE_EXCLUSIVE) != 0 || !IsChecked(cmd)) return;
  for (unsigned int c = first; c <= last; ++c) SetChecked(c, false);
  SetChecked(cmd, true);
}

// Enables from..to when something in first..last is checked, and disables them otherwise. Check
// marks are not touched. The array is indexed without a test, so from and to must be palette
// commands.
void CEMFPalettes::VerifyEnableState(unsigned int first, unsigned int last, unsigned int from, unsigned int to) {
  const bool enable = IsCommandActive(first, last) != 0;
  for (unsigned int cmd = from; cmd <= to; ++cmd) {
    uint8_t& state = m_aCmdState[cmd - PAL_FIRST_COMMAND];
    state = static_cast<uint8_t>(enable ? state | PAL_STATE_ENABLED : state & ~PAL_STATE_ENABLED);
  }
}

bool CEMFPalettes::IsChangeable(unsigned int cmd) {
  return !IsDot(cmd) && cmd != kTie && cmd != kChordTie && cmd != kCustomRest;
}

void CEMFPalettes::RefreshButtons() {
  if (m_pWindows == nullptr) return;
  for (int i = 0; i < kCommands; ++i) {
    const unsigned int cmd = PAL_FIRST_COMMAND + i;
    const int palette = HomePalette(cmd);
    if (!m_pWindows->PaletteExists(palette)) continue;
    m_pWindows->SetButtonState(palette, cmd, IsChecked(cmd), IsEnabled(cmd));
  }
}

bool CEMFPalettes::UpdateCommandsState(unsigned int cmd) {
  if (!IsPaletteCommand(cmd)) {
    RedrawCursor(false, false, false);
    return false;
  }
  // Pressing an accidental that is already active does not toggle it off; the press is reported as
  // not handled.
  if ((cmd == kSharp || cmd == kFlat || cmd == kNatural) && GetActiveCommand() == cmd) return false;
  const int palette = HomePalette(cmd);
  if (m_pWindows != nullptr && m_pWindows->PaletteExists(palette)) {
    // A dot modifies a value already chosen, so it does not bring its palette up. Testing
    // visibility first matters, because SwitchPalette hides a palette that is showing.
    if (!m_pWindows->IsPaletteVisible(palette) && !IsDot(cmd)) SwitchPalette(PAL_FIRST_BAR + palette, cmd);
    m_pWindows->ShowCommand(palette, cmd);
  }
  VerifyStandardState(cmd);
  VerifyCheckState(kBeamStart, kBeamEnd, cmd);
  // The grace note depends on the beam: a 64th note (16407) enables the beams but not the grace
  // note, unless a beam is checked, which extends the grace note's range to 128ths.
  if (IsCommandActive(kBeamStart, kBeamEnd) != 0) {
    VerifyEnableState(kEighth, k128th, kBeamStart, kGrace);
  } else {
    VerifyEnableState(kEighth, k128th, kBeamStart, kBeamEnd);
    VerifyEnableState(kEighth, kThirtySecond, kGrace, kGrace);
  }
  RefreshButtons();
  // Comes after the toggle, so the dialog opens when a custom command is switched on and not when
  // it is switched off.
  DialogCommands(cmd);
  RedrawCursor(false, false, false);
  if (In(cmd, kBreve, k128th) || In(cmd, kBreveRest, k128thRest)) m_nLastDuration = cmd;
  return true;
}

bool CEMFPalettes::Create(CFrameWnd* frame) {
  m_pFrame = frame;
  return m_pWindows != nullptr && m_pWindows->CreatePalettes(frame);
}

bool CEMFPalettes::IsCustomInRange(int index, int value) {
  if (index < 0 || index >= kCustoms) return false;
  return value >= kCustomRanges[index].low && value <= kCustomRanges[index].high;
}

void CEMFPalettes::DialogCommands(unsigned int cmd) {
  // While a stored tool is being replayed, its custom numbers are still in place and must not be
  // asked for again.
  if (IsSet(PAL_PICKING_UP)) return;
  if ((GetState(cmd) & (PAL_STATE_EXCLUSIVE | PAL_STATE_CHECKED)) != (PAL_STATE_EXCLUSIVE | PAL_STATE_CHECKED)) return;
  unsigned int dialog = 0;
  int first = 0, count = 2;
  if (cmd == kCustomTimeSignature) {
    dialog = kTimeSignatureDialog;
    first = kCustomTimeNum;
  } else if (cmd == kCustomTuplet) {
    dialog = kTupletDialog;
    first = kCustomTupletFirst;
  } else if (cmd == kCustomRest) {
    dialog = kRestDialog;
    first = kCustomRestBars;
    count = 1;
  } else {
    return;
  }
  if (m_pWindows == nullptr) return;
  // Pairs are read as first and first + 1, so numerator and denominator, and the two tuplet
  // numbers, must have neighbouring indexes.
  int values[2] = {m_aCustoms[first], count > 1 ? m_aCustoms[first + 1] : 0};
  if (!m_pWindows->RunCustomDialog(dialog, count, values)) return;
  // What was typed must lie in the spin ranges: a zero numerator or rest
  // count never reaches the score. Out of range keeps the old numbers.
  for (int i = 0; i < count; ++i) {
    if (!IsCustomInRange(first + i, values[i])) {
      m_pWindows->Beep();
      return;
    }
  }
  // Stored after every value has passed: typing 7 and 65 leaves 4/4 as it was, not 7/4.
  for (int i = 0; i < count; ++i) m_aCustoms[first + i] = static_cast<uint16_t>(values[i]);
}

// count supplies the initial value and receives the answer, and changes only when true is
// returned. The stored custom rest count is not involved.
bool CEMFPalettes::AskMultiRestCount(int& count) {
  if (m_pWindows == nullptr) return false;
  int values[2] = {count, 0};
  if (!m_pWindows->RunCustomDialog(kRestDialog, 1, values)) return false;
  if (!IsCustomInRange(kCustomRestBars, values[0])) {
    m_pWindows->Beep();
    return false;
  }
  count = values[0];
  return true;
}

// Acts as a toggle: a visible palette is hidden. A hidden one either takes the place of another
// palette or appears at its own spot, cascaded if that corner is taken.
bool CEMFPalettes::SwitchPalette(unsigned int barId, unsigned int cmd) {
  const int palette = static_cast<int>(barId) - static_cast<int>(PAL_FIRST_BAR);
  if (m_pWindows == nullptr || palette < 0 || palette >= kPalettes || !m_pWindows->PaletteExists(palette)) return true;
  m_pWindows->ShowCommand(palette, cmd);
  if (m_pWindows->IsPaletteVisible(palette)) {
    m_pWindows->ShowPalette(palette, false);
    return true;
  }
  // With no palette chosen for replacement, the visible one with the highest number is taken.
  if (m_nReplaceBar == 0) {
    for (int p = kPalettes - 1; p >= 0; --p) {
      if (m_pWindows->PaletteExists(p) && m_pWindows->IsPaletteVisible(p)) {
        m_nReplaceBar = PAL_FIRST_BAR + p;
        break;
      }
    }
  }
  // Shift and Ctrl together cancel the replacement, so the palette opens beside the others.
  if (m_pWindows->IsShiftDown() && m_pWindows->IsControlDown()) {
    m_pWindows->Beep();
    m_nReplaceBar = 0;
  }
  const int old = static_cast<int>(m_nReplaceBar) - static_cast<int>(PAL_FIRST_BAR);
  int left = 0, top = 0, width = 0, height = 0;
  if (m_nReplaceBar != 0 && old != palette && old >= 0 && old < kPalettes && m_pWindows->RecyclesPalettes() &&
      m_pWindows->PaletteExists(old) && m_pWindows->GetPaletteRect(old, left, top, width, height)) {
    m_pWindows->ShowPalette(old, false);
    m_pWindows->FloatPalette(palette, left, top);
    m_pWindows->ShowPalette(palette, true);
  } else {
    m_pWindows->GetPaletteRect(palette, left, top, width, height);
    const int startLeft = left, startTop = top;
    // Cascade past every visible palette whose corner is at the point.
    for (int p = 0; p < kPalettes; ++p) {
      int l = 0, t = 0, w = 0, h = 0;
      if (p == palette || !m_pWindows->PaletteExists(p) || !m_pWindows->IsPaletteVisible(p) ||
          !m_pWindows->GetPaletteRect(p, l, t, w, h))
        continue;
      if (l == left && t == top) {
        left += kCascade;
        top += kCascade;
        // Starts the scan again, since the moved corner may now hit a palette already passed: with
        // corners at (100,100) and (116,116) the new one lands at (132,132). It ends because the
        // point moves on each time and every palette can match once at most.
        p = -1;
      }
    }
    // A palette whose corner was free is not moved.
    if (left != startLeft || top != startTop) m_pWindows->FloatPalette(palette, left, top);
    m_pWindows->ShowPalette(palette, true);
  }
  m_nReplaceBar = 0;
  return true;
}

// ---------------------------------------------------------------------------
// Cursor

void CEMFPalettes::LoadEMFCursor(unsigned int cmd, bool gridShown, bool gridCursor, bool handDown) {
  m_nCursorID = cmd;
  m_nFlags &= ~PAL_NOT_INSERT_CURSOR;
  unsigned int cursor = 0;
  bool chosen = false;
  auto choose = [&](unsigned int c) {
    cursor = c;
    chosen = true;
  };
  // The grid overrides every mode. The early return also leaves PAL_NOT_INSERT_CURSOR cleared.
  if (gridShown) {
    m_nCursor = gridCursor ? kGridCursor : 0;
    return;
  }
  if (IsSet(PAL_HIDDEN_SYMBOLS) && cmd == 0) choose(kHiddenCursor);
  // Replaces the command instead of choosing a cursor, so the modes below still take precedence
  // over it.
  if (!chosen && IsSet(PAL_PROGRAM_CHANGE_MODE)) m_nCursorID = kProgramChangeCursor;
  if (!chosen) {
    // The order of the branches is the priority of the modes. Delete mode wins outright without a
    // command; with one, the command's own delete variant is built further down.
    if (IsSet(PAL_DELETE_MODE) && cmd == 0) {
      choose(kDeleteCursor);
    } else if (IsSet(PAL_ZOOM_MODE)) {
      choose(kZoomCursor);
      m_nFlags |= PAL_NOT_INSERT_CURSOR;
    } else if (IsSet(PAL_PASTE_MODE | PAL_PASTE_REPLACE_MODE)) {
      choose(kPasteCursor);
    } else if (IsSet(PAL_SELECT_MODE | PAL_SELECT_MODE_2)) {
      choose(kSelectCursor);
    } else if (IsSet(PAL_VOICE_MODE | PAL_ARROW_MODE)) {
      // Zero is a deliberate choice here: it counts as chosen, so the flag set at the end for an
      // undecided cursor stays off.
      choose(0);
    } else if (IsSet(PAL_HAND_MODE)) {
      choose(handDown ? kHandDownCursor : kHandCursor);
    } else if (IsSet(PAL_NUDGE_MODE)) {
      choose(kShapeCursor);
    } else if (unsigned int n = m_nCursorID; n != 0) {
      // Keeps the plain command for the range tests, since n grows as offsets are added. A
      // beam-start eighth in delete mode becomes 16404 + 512 + 768 = 17684.
      const unsigned int value = n;
      if (IsSet(PAL_DELETE_MODE)) n += kDeleteForm;
      if (In(value, kHalf, k128th) && (m_nFlags & (PAL_INSERT_MODE | PAL_STEM_DOWN_CURSOR)) ==
                                          (PAL_INSERT_MODE | PAL_STEM_DOWN_CURSOR))
        n += kStemDownForm;
      if (In(value, kEighth, k128th)) {
        if (IsOn(kBeamStart))
          n += kBeamStartForm;
        else if (IsOn(kBeamMiddle))
          n += kBeamMiddleForm;
        else if (IsOn(kBeamEnd))
          n += kBeamEndForm;
      }
      // Letters have cursors of their own: 16536 becomes 16536 + 3475 = 20011, and its delete form
      // 17048 becomes 17048 + 2953 = 20001.
      if (m_bRehearsalLetters) {
        if (In(n, kFirstRehearsal, kLastRehearsal))
          n += kRehearsalLetterForm;
        else if (In(n, kFirstRehearsal + kDeleteForm, kLastRehearsal + kDeleteForm))
          n += kRehearsalLetterDeleteForm;
      }
      // A number the application has no cursor for gives the arrow.
      if (m_pWindows == nullptr || m_pWindows->HasCursor(n)) choose(n);
    }
  }
  if (!chosen) m_nFlags |= PAL_NOT_INSERT_CURSOR;
  m_nCursor = cursor;
}

// ---------------------------------------------------------------------------
// The tool held while Shift is down

void CEMFPalettes::StoreState() {
  m_savedState[0] = m_nFlags & PAL_TOOL_MODES;
  m_savedState[1] = GetActiveCommand();
  m_savedState[2] = IsCommandActive(kBeamStart, kBeamEnd);
  m_savedState[3] = IsCommandActive(kDot, kDoubleDot);
}

void CEMFPalettes::RestoreState() {
  const uint32_t saved[4] = {m_savedState[0], m_savedState[1], m_savedState[2], m_savedState[3]};
  // PAL_PICKING_UP keeps DialogCommands quiet during the replay.
  Flags(PAL_TOOL_MODES, saved[0] | PAL_PICKING_UP);
  // Each command below is a toggle, so all of them must be off first, or the replay would switch
  // some off.
  UncheckAll(true);
  if (saved[1] != 0)
    UpdateCommandsState(saved[1]);
  else
    RedrawCursor(false, false, false);
  if (saved[2] != 0) UpdateCommandsState(saved[2]);
  // The dot follows the value, since choosing a value clears a dot. If a dot alone was active,
  // saved[1] is that dot and has already been replayed; a second call would switch it off again.
  if (saved[3] != 0 && IsCommandActive(kDot, kDoubleDot) == 0) UpdateCommandsState(saved[3]);
  Flags(PAL_PICKING_UP, 0);
}
