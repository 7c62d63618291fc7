/*
 * Writes a document's palette state to the score stream and reads it back. Save puts a count
 * before each table, and Load compares that count with its own: a match fills the table, a
 * mismatch skips the entries and clears m_bValid. Reading goes on after a mismatch, so the loader
 * still ends behind the whole record. Both sides must keep the same field order and widths.
 */
#include "score-base/palette-state/CPalSavedState.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

namespace {

void saveWindows(CQVFSaver& saver, const CPalSavedState::WindowPos* windows, int count) {
  saver.AddValue(static_cast<unsigned int>(count), 4);
  for (int i = 0; i < count; ++i) {
    saver.AddValue(windows[i].visible ? 1 : 0, 1);
    if (!windows[i].visible) continue;
    saver.AddValue(static_cast<unsigned int>(windows[i].left), 4);
    saver.AddValue(static_cast<unsigned int>(windows[i].top), 4);
  }
}

// Moves the cursor over count bytes (to the end when fewer remain).
void skip(CQVFLoader& loader, unsigned long long count) {
  // Comparing with the bytes left, rather than adding count to the position, keeps a huge count
  // from wrapping round.
  const unsigned long long left = loader.GetSize() - loader.GetPosition();
  if (count > left) {
    loader.SetPosition(loader.GetSize());
    loader.MarkDamaged();
    return;
  }
  loader.SetPosition(loader.GetPosition() + static_cast<unsigned int>(count));
}

// Reads a window list of the stored count into windows when the count is
// the expected one; otherwise reads over it and answers false. A window
// stored as hidden keeps its old position.
bool loadWindows(CQVFLoader& loader, CPalSavedState::WindowPos* windows, int expected) {
  const unsigned int count = loader.GetValue(4);
  const bool fits = count == static_cast<unsigned int>(expected);
  // The loop ends once the loader has run out, so a damaged count cannot keep it going. The index
  // stays inside windows because entries are stored only when count equals expected.
  for (unsigned int i = 0; i < count && !loader.HasReadPastEnd(); ++i) {
    const bool visible = loader.GetValue(1) != 0;
    if (!fits) {
      // The 8 bytes are left and top, which only a visible entry carries.
      if (visible) skip(loader, 8);
      continue;
    }
    windows[i].visible = visible;
    if (!visible) continue;
    windows[i].left = static_cast<int32_t>(loader.GetValue(4));
    windows[i].top = static_cast<int32_t>(loader.GetValue(4));
  }
  return fits;
}

}  // namespace

CPalSavedState::CPalSavedState() : m_bValid(false), m_checked{}, m_customs{}, m_nFlags(0) {}

void CPalSavedState::Save(CQVFSaver& saver) const {
  saver.AddValue(m_bValid ? 1 : 0, 1);
  if (!m_bValid) return;
  saver.AddValue(m_nFlags, 4);
  saver.AddValue(kCommands, 4);
  for (uint8_t checked : m_checked) saver.AddValue(checked != 0 ? 1 : 0, 1);
  saver.AddValue(kCustoms, 4);
  for (uint16_t value : m_customs) saver.AddValue(value, 2);
  saveWindows(saver, m_barPos, kPalettes);
  saveWindows(saver, m_subPos, kFlyOuts);
}

void CPalSavedState::Load(CQVFLoader& loader) {
  m_bValid = true;
  // A zero byte ends the record, so the other members keep what they held.
  if (loader.GetValue(1) == 0) {
    m_bValid = false;
    return;
  }
  m_nFlags = loader.GetValue(4);
  const unsigned int commands = loader.GetValue(4);
  if (commands == kCommands) {
    for (uint8_t& checked : m_checked) checked = loader.GetValue(1) != 0 ? 1 : 0;
  } else {
    skip(loader, commands);
    m_bValid = false;
  }
  const unsigned int customs = loader.GetValue(4);
  if (customs == kCustoms) {
    for (uint16_t& value : m_customs) value = static_cast<uint16_t>(loader.GetValue(2));
  } else {
    // The product is formed in 64 bits, since twice a 32-bit count can exceed 32 bits.
    skip(loader, 2ull * customs);
    m_bValid = false;
  }
  // Both lists are read even after an earlier mismatch, because the loader has to pass them.
  if (!loadWindows(loader, m_barPos, kPalettes)) m_bValid = false;
  if (!loadWindows(loader, m_subPos, kFlyOuts)) m_bValid = false;
  if (loader.HasReadPastEnd()) m_bValid = false;
}
