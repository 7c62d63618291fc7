// CEMFPalettes: the global palette object (thePal). It keeps the table of
// the 174 palette command states (home palette, checked, enabled,
// exclusive), the five custom values, the word of editing-mode flags that
// the editing context, the layout and the score model share, the tool state
// stored while Shift is held, the edit cursor of the present command and
// mode, and the placement words of the seven palettes. Flags(clear, set)
// first removes the bits of clear, then adds those of set; the word starts
// in insert mode.
//
// The palette windows belong to the score window: the object reaches them,
// the keyboard state, the beep and the custom dialogs through
// IPaletteWindows, which the score window installs (SetWindows). Without
// windows every rule still runs: nothing is shown and no dialog opens.
//
// The object belongs to the main thread (the thread that built it). A
// change of the mode word from any other thread is refused: a worker that
// inserts needs no palette mode, it passes the mode it wants to the
// operation it calls.
#pragma once

#include <cstdint>
#include <thread>

// Mode flags of the palette word.
const uint32_t PAL_STEMS_REVERSED = 0x1;
const uint32_t PAL_STEM_DOWN_CURSOR = 0x2;
const uint32_t PAL_NOT_INSERT_CURSOR = 0x4;
const uint32_t PAL_SHIFT_LOCK = 0x8;
const uint32_t PAL_INSERT_MODE = 0x10;
const uint32_t PAL_DELETE_MODE = 0x40;
const uint32_t PAL_SELECT_MODE = 0x100;
const uint32_t PAL_SELECT_MODE_2 = 0x200;
const uint32_t PAL_VOICE_MODE = 0x400;
const uint32_t PAL_ZOOM_MODE = 0x800;
const uint32_t PAL_PASTE_MODE = 0x1000;
const uint32_t PAL_PASTE_REPLACE_MODE = 0x2000;
const uint32_t PAL_PICKING_UP = 0x4000;
const uint32_t PAL_NUDGE_MODE = 0x8000;
const uint32_t PAL_HIDDEN_SYMBOLS = 0x10000;
const uint32_t PAL_ARROW_MODE = 0x100000;
const uint32_t PAL_HAND_MODE = 0x200000;
const uint32_t PAL_AUTO_SPACING = 0x400000;
const uint32_t PAL_AUTO_BEAMS = 0x800000;
const uint32_t PAL_PROGRAM_CHANGE_MODE = 0x1000000;
// The mutually exclusive editing modes (Flags(PAL_TOOL_MODES, mode)).
const uint32_t PAL_TOOL_MODES = 0x130BF58;

// Palette commands: identifiers 16400 to 16573.
const unsigned int PAL_FIRST_COMMAND = 16400;
const unsigned int PAL_LAST_COMMAND = 16573;
// Palette windows 16384 to 16390.
const unsigned int PAL_FIRST_BAR = 16384;

// Bits of a command state.
const uint8_t PAL_STATE_PALETTE = 0x1F;
const uint8_t PAL_STATE_CHECKED = 0x20;
const uint8_t PAL_STATE_ENABLED = 0x40;
const uint8_t PAL_STATE_EXCLUSIVE = 0x80;

// What the palette object needs of the palette windows, the keyboard and
// the dialogs. Palettes are numbered 0 to 6.
class CFrameWnd;

class IPaletteWindows {
 public:
  virtual ~IPaletteWindows() = default;
  // Makes the seven palette windows (and their fly-outs) in the frame,
  // hidden; false at the first one that cannot be made, the ones made
  // before it staying.
  virtual bool CreatePalettes(CFrameWnd*) { return false; }
  virtual bool PaletteExists(int palette) const = 0;
  virtual bool IsPaletteVisible(int palette) const = 0;
  // The window's top-left corner and size in screen coordinates.
  virtual bool GetPaletteRect(int palette, int& left, int& top, int& width, int& height) const = 0;
  // Floats the palette with its top-left corner at (left, top).
  virtual void FloatPalette(int palette, int left, int top) = 0;
  virtual void ShowPalette(int palette, bool show) = 0;
  // The palette's face buttons take the command's images.
  virtual void ShowCommand(int palette, unsigned int command) = 0;
  // The command's button on its home palette (fly-outs included), when it
  // has one, takes these states and is redrawn.
  virtual void SetButtonState(int palette, unsigned int command, bool checked, bool enabled) = 0;
  // Runs custom dialog 146, 147 or 148 with count values (1 or 2); true
  // on OK with the values typed.
  virtual bool RunCustomDialog(unsigned int dialog, int count, int* values) = 0;
  // Whether the application has a cursor of this number.
  virtual bool HasCursor(unsigned int cursor) const = 0;
  virtual bool IsShiftDown() const = 0;
  virtual bool IsControlDown() const = 0;
  virtual bool IsCapsLockOn() const = 0;
  virtual void Beep() = 0;
  // Application property 64: a palette brought up takes another's place.
  virtual bool RecyclesPalettes() const = 0;

  // ---- Placement (defaults: no desktop, no fly-outs, no profile)
  // The main screen's area available for windows.
  virtual void GetDesktopRect(int& left, int& top, int& right, int& bottom) const {
    left = top = 0;
    right = 4096;
    bottom = 4096;
  }
  virtual bool IsMainWindowMinimised() const { return false; }
  // Fly-outs 0 to 17 (identifiers 16366 to 16383).
  virtual bool FlyOutExists(int) const { return false; }
  virtual bool IsFlyOutVisible(int) const { return false; }
  virtual bool GetFlyOutRect(int, int&, int&) const { return false; }
  virtual void ShowFlyOut(int, bool, int, int) {}
  // Closes the open fly-outs of a palette.
  virtual void HideTemporary(int) {}
  // The rehearsal-mark buttons show letters (true) or numbers.
  virtual void SwitchRehearsalImages(bool) {}
  // Application property 68: a document's saved palette state is applied.
  virtual bool AppliesDocumentState() const { return true; }
  // Profile entry of the placement words: the bytes read over data (0 when
  // none); bytes past a shorter entry may be left as they were.
  virtual int ReadPlacementProfile(uint8_t*, int) { return 0; }
  virtual void WritePlacementProfile(const uint8_t*, int) {}
};

class CPalSavedState;

class CEMFPalettes {
 public:
  enum { kCommands = 174, kCustoms = 5, kPalettes = 7 };
  // Custom values.
  enum { kCustomRestBars = 0, kCustomTimeNum = 1, kCustomTimeDen = 2, kCustomTupletFirst = 3, kCustomTupletSecond = 4 };
  // The custom dialogs.
  enum : unsigned int { kRestDialog = 146, kTimeSignatureDialog = 147, kTupletDialog = 148 };

  CEMFPalettes();

  void SetWindows(IPaletteWindows* windows) { m_pWindows = windows; }
  // Remembers the main frame and has the windows make the seven palettes in
  // it; false without windows or when one palette cannot be made.
  bool Create(CFrameWnd* frame);
  CFrameWnd* GetFrame() const { return m_pFrame; }
  IPaletteWindows* GetWindows() const { return m_pWindows; }

  // ---- Mode word
  // flags := (flags without the bits of clear) | set; refused (false) off
  // the owning thread.
  bool Flags(uint32_t clear, uint32_t set);
  uint32_t GetFlags() const { return m_nFlags; }
  bool IsSet(uint32_t bits) const { return (m_nFlags & bits) != 0; }
  // While Shift holds the temporary mode: when Shift is up again the stored
  // tool comes back and the answer is false; otherwise Caps Lock locks.
  bool IsActiveStaffLocked();

  // ---- Command states
  static bool IsPaletteCommand(unsigned int cmd) { return cmd >= PAL_FIRST_COMMAND && cmd <= PAL_LAST_COMMAND; }
  uint8_t GetState(unsigned int cmd) const { return IsPaletteCommand(cmd) ? m_aCmdState[cmd - PAL_FIRST_COMMAND] : 0; }
  bool IsChecked(unsigned int cmd) const { return (GetState(cmd) & PAL_STATE_CHECKED) != 0; }
  bool IsEnabled(unsigned int cmd) const { return (GetState(cmd) & PAL_STATE_ENABLED) != 0; }
  // Checked and enabled: the command is on.
  bool IsOn(unsigned int cmd) const {
    return (GetState(cmd) & (PAL_STATE_CHECKED | PAL_STATE_ENABLED)) == (PAL_STATE_CHECKED | PAL_STATE_ENABLED);
  }
  int HomePalette(unsigned int cmd) const { return GetState(cmd) & PAL_STATE_PALETTE; }
  void SetChecked(unsigned int cmd, bool checked);
  // The initial table: nothing checked.
  void ResetCommandStates();

  // A palette button was pressed: toggles and propagates the states, brings
  // the home palette up, refreshes the buttons, asks the custom numbers and
  // reloads the cursor. False when nothing changed.
  bool UpdateCommandsState(unsigned int cmd);
  // The first checked exclusive command, or 0.
  unsigned int GetActiveCommand() const;
  // The first checked command of first..last, or 0.
  unsigned int IsCommandActive(unsigned int first, unsigned int last) const;
  void UncheckAll(bool all);
  void VerifyStandardState(unsigned int cmd);
  void VerifyCheckState(unsigned int first, unsigned int last, unsigned int cmd);
  void VerifyEnableState(unsigned int first, unsigned int last, unsigned int from, unsigned int to);
  static bool IsChangeable(unsigned int cmd);
  void DialogCommands(unsigned int cmd);
  // Shows palette barId (16384..16390) with cmd on its faces, or hides it
  // when it is visible.
  bool SwitchPalette(unsigned int barId, unsigned int cmd);
  unsigned int GetLastDuration() const { return m_nLastDuration; }
  unsigned int GetReplaceBar() const { return m_nReplaceBar; }
  void SetReplaceBar(unsigned int bar) { m_nReplaceBar = bar; }

  // ---- Custom values
  uint16_t GetCustom(int index) const { return index >= 0 && index < kCustoms ? m_aCustoms[index] : 0; }
  void SetCustom(int index, uint16_t value) {
    if (index >= 0 && index < kCustoms) m_aCustoms[index] = value;
  }
  // Whether value lies in the spin range of the custom value at index.
  static bool IsCustomInRange(int index, int value);
  // The multi-bar rest's count dialog (146) opened on count, for a rest
  // already in the score: true on OK with a count inside its spin range
  // (out of range beeps and answers false). The palette's own custom value
  // is left as it is.
  bool AskMultiRestCount(int& count);

  // ---- Cursor
  // Chooses the edit cursor for cmd in the present mode; the result is an
  // application cursor number, 0 for the arrow.
  void LoadEMFCursor(unsigned int cmd, bool gridShown, bool gridCursor, bool handDown);
  void RedrawCursor(bool gridShown, bool gridCursor, bool handDown) {
    LoadEMFCursor(GetActiveCommand(), gridShown, gridCursor, handDown);
  }
  unsigned int GetCursor() const { return m_nCursor; }
  unsigned int GetCursorID() const { return m_nCursorID; }
  bool IsRehearsalLetters() const { return m_bRehearsalLetters; }
  void SetRehearsalLetters(bool letters) { m_bRehearsalLetters = letters; }
  // Gives the rehearsal-mark buttons the letter or number images of the
  // present style (the argument is not used).
  void SwitchExtToolsRehearsal(int) {
    if (m_pWindows != nullptr) m_pWindows->SwitchRehearsalImages(m_bRehearsalLetters);
  }

  // ---- The tool held while Shift is down
  void StoreState();
  void RestoreState();
  // The first word of the stored state: the exclusive mode a toggled mode
  // (select, image zoom, edit shape) returns to.
  uint32_t GetSavedTools() const { return m_savedState[0]; }
  void SetSavedTools(uint32_t tools) { m_savedState[0] = tools; }

  // ---- Placement of the palettes (screen words: x bits 0-11, y bits
  // 12-23, bit 31 visible)
  uint32_t GetPlacement(int palette) const { return palette >= 0 && palette < kPalettes ? m_placement[palette] : 0; }
  void SetPlacement(int palette, uint32_t word) {
    if (palette >= 0 && palette < kPalettes) m_placement[palette] = word;
  }
  bool IsShown() const { return m_bShown; }
  void ShowPalettes();
  void HidePalettes();
  void ShowAll(bool show);
  void HideTemporaryPalettes();
  // store: the palettes' positions and visibility into the words; else the
  // palettes floated and shown from them, kept on the desktop. False when
  // refused (storing while not shown; a minimised main window).
  bool UpdateData(bool store);
  void ResetData();
  void Profile(bool save);

  // ---- Per-document palette state
  void ChangeDocument(CPalSavedState* state);
  void CloseDocumentState(CPalSavedState* state);
  void SaveInCurrentDocumentState();
  void StoreCurrentState(CPalSavedState& state);
  bool ApplyState(CPalSavedState& state);
  CPalSavedState* GetDocState() const { return m_pDocState; }

 private:
  void RefreshButtons();

  IPaletteWindows* m_pWindows = nullptr;
  CFrameWnd* m_pFrame = nullptr;
  std::thread::id m_owner;
  uint8_t m_aCmdState[kCommands];
  uint16_t m_aCustoms[kCustoms];
  uint32_t m_nFlags = PAL_INSERT_MODE;
  uint32_t m_placement[kPalettes];
  unsigned int m_nCursor = 0;
  unsigned int m_nCursorID = 0;
  bool m_bRehearsalLetters = false;
  uint32_t m_savedState[4];
  unsigned int m_nLastDuration = 16403;
  unsigned int m_nReplaceBar = 0;
  bool m_bShown = false;
  CPalSavedState* m_pDocState = nullptr;
};

// The one palette object of the application.
extern CEMFPalettes thePal;
