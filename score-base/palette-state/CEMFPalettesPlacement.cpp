// Where the palettes float and what travels with each document: the seven
// placement words (x in bits 0-11, y in bits 12-23, bit 31 visible), the
// profile entry that keeps them between runs, and the per-document state
// that is stored when a document's view goes and applied when it comes.
#include <algorithm>
#include <cstring>

#include "score-base/palette-state/CEMFPalettes.h"
#include "score-base/palette-state/CPalSavedState.h"

namespace {

const uint32_t kVisibleBit = 0x80000000u;
const uint32_t kCoordinateMask = 0xFFF;

// Negative coordinates become 0 before the mask, since the 12-bit fields carry no sign. For
// example x 0, y 224, visible gives 0x800E0000: 224 is 0xE0, moved up 12 bits, with the visible
// bit added.
uint32_t Word(int x, int y, bool visible) {
  return (static_cast<uint32_t>(std::max(x, 0)) & kCoordinateMask) |
         ((static_cast<uint32_t>(std::max(y, 0)) & kCoordinateMask) << 12) | (visible ? kVisibleBit : 0);
}
int WordX(uint32_t word) { return static_cast<int>(word & kCoordinateMask); }
int WordY(uint32_t word) { return static_cast<int>((word >> 12) & kCoordinateMask); }

struct DefaultPlace {
  bool visible;
  int x, y;
};
// Rows are indexed by palette number, so their order matters. The coordinates count from the
// desktop's top-left corner, which ResetData adds.
const DefaultPlace kDefaults[CEMFPalettes::kPalettes] = {
    {true, 0, 0}, {true, 0, 224}, {true, 0, 140}, {true, 0, 430}, {false, 101, 136}, {false, 156, 136}, {false, 233, 136},
};

}  // namespace

void CEMFPalettes::ShowPalettes() {
  if (m_bShown) return;
  m_bShown = true;
  UpdateData(false);
}

void CEMFPalettes::HidePalettes() {
  // The positions must be stored before m_bShown is cleared, because UpdateData refuses to store
  // after that, and before the loop below, or the palettes would be recorded as hidden.
  if (m_bShown) UpdateData(true);
  m_bShown = false;
  if (m_pWindows != nullptr)
    for (int p = 0; p < kPalettes; ++p)
      if (m_pWindows->PaletteExists(p)) m_pWindows->ShowPalette(p, false);
  HideTemporaryPalettes();
}

// Shows or hides the windows where they stand, without reading or writing the placement words.
// Hiding leaves m_bShown as it was.
void CEMFPalettes::ShowAll(bool show) {
  if (m_pWindows == nullptr) return;
  for (int p = 0; p < kPalettes; ++p)
    if (m_pWindows->PaletteExists(p)) m_pWindows->ShowPalette(p, show);
  if (show) m_bShown = true;
}

void CEMFPalettes::HideTemporaryPalettes() {
  if (m_pWindows == nullptr) return;
  for (int p = 0; p < kPalettes; ++p)
    if (m_pWindows->PaletteExists(p)) m_pWindows->HideTemporary(p);
}

bool CEMFPalettes::UpdateData(bool store) {
  if (store && !m_bShown) return false;
  if (m_pWindows == nullptr || m_pWindows->IsMainWindowMinimised()) return false;
  int dLeft = 0, dTop = 0, dRight = 0, dBottom = 0;
  m_pWindows->GetDesktopRect(dLeft, dTop, dRight, dBottom);
  for (int p = 0; p < kPalettes; ++p) {
    // A palette that has no window keeps its word, whichever way the data goes.
    if (!m_pWindows->PaletteExists(p)) continue;
    int left = 0, top = 0, width = 0, height = 0;
    m_pWindows->GetPaletteRect(p, left, top, width, height);
    if (store) {
      m_placement[p] = Word(left, top, m_pWindows->IsPaletteVisible(p));
      continue;
    }
    const int x = WordX(m_placement[p]), y = WordY(m_placement[p]);
    m_pWindows->FloatPalette(p, x, y);
    m_pWindows->ShowPalette(p, (m_placement[p] & kVisibleBit) != 0);
    // Wholly on the desktop across, at least half of it down.
    const int x2 = std::min(std::max(dLeft, x), dRight - width);
    // With a desktop bottom of 1080 and a height of 300 the limit is 930, so a stored y of 1000
    // becomes 930. The minimum is taken last, so on a desktop too small for the palette the right
    // and bottom limits win.
    const int y2 = std::min(std::max(dTop, y), dBottom - height / 2);
    // Only the window moves; the word keeps the stored position until the next store.
    if (x2 != x || y2 != y) m_pWindows->FloatPalette(p, x2, y2);
  }
  return true;
}

// Changes the words alone: the windows move only when UpdateData(false) follows. Without windows
// the desktop corner counts as (0, 0).
void CEMFPalettes::ResetData() {
  int dLeft = 0, dTop = 0, dRight = 0, dBottom = 0;
  if (m_pWindows != nullptr) m_pWindows->GetDesktopRect(dLeft, dTop, dRight, dBottom);
  for (int p = 0; p < kPalettes; ++p)
    m_placement[p] = Word(kDefaults[p].x + dLeft, kDefaults[p].y + dTop, kDefaults[p].visible);
}

void CEMFPalettes::Profile(bool save) {
  uint8_t bytes[sizeof(m_placement)];
  if (save) {
    // The words go out as raw memory, 28 bytes in the machine's own byte order, and loading copies
    // them back the same way.
    std::memcpy(bytes, m_placement, sizeof(bytes));
    if (m_pWindows != nullptr) m_pWindows->WritePlacementProfile(bytes, static_cast<int>(sizeof(bytes)));
    return;
  }
  ResetData();
  if (m_pWindows == nullptr) return;
  // The reader may leave the bytes past a shorter entry as they are: they
  // hold the defaults.
  std::memcpy(bytes, m_placement, sizeof(bytes));
  // The count is cut to the buffer's size and then only whole words are taken: 10 bytes read
  // replace words 0 and 1, since word 2 would need 12.
  const int read = std::min(m_pWindows->ReadPlacementProfile(bytes, static_cast<int>(sizeof(bytes))),
                            static_cast<int>(sizeof(bytes)));
  // A shorter entry keeps the defaults of the words it does not cover.
  for (int p = 0; p < kPalettes && (p + 1) * 4 <= read; ++p) std::memcpy(&m_placement[p], bytes + p * 4, 4);
}

void CEMFPalettes::ChangeDocument(CPalSavedState* state) {
  // The outgoing document is stored first, while the command states, flags and windows are still
  // its own.
  if (m_pDocState != nullptr) StoreCurrentState(*m_pDocState);
  m_pDocState = state;
  if (state == nullptr) {
    HidePalettes();
    return;
  }
  // m_bShown has to be true before ApplyState, whose closing UpdateData(true) would otherwise
  // refuse. When document states are not applied, the positions set here simply stay.
  if (!m_bShown) {
    m_bShown = true;
    UpdateData(false);
  }
  if (m_pWindows == nullptr || m_pWindows->AppliesDocumentState()) ApplyState(*state);
}

void CEMFPalettes::CloseDocumentState(CPalSavedState* state) {
  if (state == nullptr || state != m_pDocState) return;
  // Hides without storing into state, which keeps what it last received. Clearing the pointer
  // afterwards stops later calls from writing to it.
  HidePalettes();
  m_pDocState = nullptr;
}

void CEMFPalettes::SaveInCurrentDocumentState() {
  if (m_pDocState != nullptr) StoreCurrentState(*m_pDocState);
}

void CEMFPalettes::StoreCurrentState(CPalSavedState& state) {
  // With the palettes put away their windows would be recorded as hidden, so the state keeps its
  // earlier contents.
  if (!m_bShown) return;
  for (int i = 0; i < kCommands; ++i) state.m_checked[i] = (m_aCmdState[i] & PAL_STATE_CHECKED) != 0 ? 1 : 0;
  for (int i = 0; i < kCustoms; ++i) state.m_customs[i] = m_aCustoms[i];
  if (m_pWindows != nullptr) {
    for (int p = 0; p < kPalettes; ++p) {
      if (!m_pWindows->PaletteExists(p)) continue;
      CPalSavedState::WindowPos& pos = state.m_barPos[p];
      pos.visible = m_pWindows->IsPaletteVisible(p);
      int w = 0, h = 0;
      // A hidden palette keeps the position saved when it was last visible.
      if (pos.visible) m_pWindows->GetPaletteRect(p, pos.left, pos.top, w, h);
    }
    for (int f = 0; f < CPalSavedState::kFlyOuts; ++f) {
      if (!m_pWindows->FlyOutExists(f)) continue;
      CPalSavedState::WindowPos& pos = state.m_subPos[f];
      pos.visible = m_pWindows->IsFlyOutVisible(f);
      if (pos.visible) m_pWindows->GetFlyOutRect(f, pos.left, pos.top);
    }
  }
  state.m_nFlags = m_nFlags;
  state.m_bValid = true;
}

bool CEMFPalettes::ApplyState(CPalSavedState& state) {
  // A state that is not valid brings back only the default placement; checked commands, custom
  // values and mode flags stay as they are.
  if (!state.m_bValid) {
    ResetData();
    HideTemporaryPalettes();
    return UpdateData(false);
  }
  for (int i = 0; i < kCommands; ++i) {
    const unsigned int cmd = PAL_FIRST_COMMAND + i;
    SetChecked(cmd, state.m_checked[i] != 0);
    if (state.m_checked[i] != 0 && m_pWindows != nullptr)
      for (int p = 0; p < 5; ++p)
        if (m_pWindows->PaletteExists(p)) m_pWindows->ShowCommand(p, cmd);
  }
  for (int i = 0; i < kCustoms; ++i) m_aCustoms[i] = state.m_customs[i];
  if (m_pWindows != nullptr) {
    int dLeft = 0, dTop = 0, dRight = 0, dBottom = 0;
    m_pWindows->GetDesktopRect(dLeft, dTop, dRight, dBottom);
    for (int p = 0; p < kPalettes; ++p) {
      if (!m_pWindows->PaletteExists(p)) continue;
      const CPalSavedState::WindowPos& pos = state.m_barPos[p];
      // Only the left edge is held to the desktop here; the top is used as saved. A hidden palette
      // is not moved, as its saved position may be old.
      if (pos.visible) m_pWindows->FloatPalette(p, std::max(pos.left, dLeft), pos.top);
      m_pWindows->ShowPalette(p, pos.visible);
    }
    for (int f = 0; f < CPalSavedState::kFlyOuts; ++f) {
      if (!m_pWindows->FlyOutExists(f)) continue;
      const CPalSavedState::WindowPos& pos = state.m_subPos[f];
      m_pWindows->ShowFlyOut(f, pos.visible, pos.left, pos.top);
    }
  }
  m_nFlags = state.m_nFlags;
  // Brings the placement words into line with the windows just moved. False here means only that
  // the words were not stored; the state has been applied all the same.
  return UpdateData(true);
}
