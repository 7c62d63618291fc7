/*
 * Turns key presses into drum notes through a map from key code to note number, filled from the
 * preferences on construction. Start must come first, since it switches the kit on and picks the
 * output device. Messages then reach SendNote through OnKeyDown and OnKeyUp, and the mode decides
 * whether the word goes out as engine input or straight to the default drum channel.
 */
#include "playback/state/CVDrumKit.h"

#include "framework/foundation/WinMessage.h"
#include "framework/foundation/Win32Keyboard.h"
#include "midi/model/CMidiNote.h"
#include "playback/CMidiTimerDll.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"

namespace {

const UINT kKeyDown = 256, kKeyUp = 257;
const UINT kSpaceBar = 32;
const UINT kShiftKey = 0x10, kControlKey = 0x11;
// Bit 30 of a key message's lParam, set when the key was already down, becomes bit 14 once the
// upper half is shifted down.
const UINT kAutoRepeatFlag = 0x4000;
const DWORD kEngineInputWord = 158;  // a word the engine takes as MIDI input
const int kKitDrumChannel = 9;          // channel 10

}  // namespace

WORD VDKGetKeyFromVK(UINT vk) {
  // Keeping 14 bits leaves the top two free for the modifiers: Shift with A gives 0x41 | 0x4000 =
  // 0x4041.
  WORD code = WORD(vk & 0x3FFF);
  if (GetKeyState(int(kShiftKey)) < 0) code |= CVDrumKit::kShiftBit;
  if (GetKeyState(int(kControlKey)) < 0) code |= CVDrumKit::kControlBit;
  return code;
}

CVDrumKit* CVDrumKit::m_pInstance = nullptr;

CVDrumKit::CVDrumKit() {
  m_pInstance = this;
  LoadSettings();
}

CVDrumKit::~CVDrumKit() {
  if (m_pInstance == this) m_pInstance = nullptr;
  m_bOn = false;
}

CVDrumKit* CVDrumKit::GetInstance() {
  // The constructor stores the pointer itself, so the result of new is not needed here.
  if (m_pInstance == nullptr) new CVDrumKit;
  return m_pInstance;
}

void CVDrumKit::DeleteInstance() { delete m_pInstance; }

void CVDrumKit::Start(int mode) {
  m_bOn = true;
  m_nMode = mode;
  // Cleared first, so a restart without a manager or a valid default device does not keep the
  // earlier device.
  m_nDevice = -1;
  if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny()) {
    const int device = manager->GetDefaultDevice();
    if (device >= 0 && device < int(manager->GetOutputDevices().size())) m_nDevice = device;
  }
}

void CVDrumKit::Stop() { m_bOn = false; }

WORD CVDrumKit::GetDefKeyForDrum(int note) { return WORD(DefaultDrumKitKey(note)); }

void CVDrumKit::MakeDefSettings() {
  m_keyMap.RemoveAll();
  for (int note = 0; note < int(kNotes); ++note)
    if (const WORD key = GetDefKeyForDrum(note)) m_keyMap.SetAt(key, BYTE(note));
}

void CVDrumKit::LoadSettings() {
  m_keyMap.RemoveAll();
  // When two notes are stored with the same key, the higher note wins, as it is set later.
  for (UINT note = 0; note < kNotes; ++note)
    if (const WORD key = WORD(g_Properties->GetHiddenPropertyValue_dword(kFirstSetting + note)))
      m_keyMap.SetAt(key, BYTE(note));
}

void CVDrumKit::SaveSettings() {
  // Zeroing first keeps a note that lost its key from getting it back at the next load.
  for (UINT note = 0; note < kNotes; ++note) g_Properties->SetHiddenPropertyValue_dword(kFirstSetting + note, 0);
  POSITION pos = m_keyMap.GetStartPosition();
  while (pos != nullptr) {
    WORD key = 0;
    BYTE note = 0;
    m_keyMap.GetNextAssoc(pos, key, note);
    if (note < kNotes) g_Properties->SetHiddenPropertyValue_dword(kFirstSetting + note, key);
  }
}

bool CVDrumKit::PreTranslateMessage(tagMSG* msg) {
  if (msg == nullptr || !m_bOn || m_nMode != kRecording) return false;
  if (msg->message != kKeyDown && msg->message != kKeyUp) return false;
  const UINT key = UINT(msg->wParam);
  if (key == kSpaceBar) return false;
  const UINT repeat = UINT(msg->lParam & 0xFFFF), flags = UINT((msg->lParam >> 16) & 0xFFFF);
  if (msg->message == kKeyDown)
    OnKeyDown(key, repeat, flags);
  else
    OnKeyUp(key, repeat, flags);
  // Keys without a drum and auto-repeats count as taken too, though they send nothing.
  return true;
}

void CVDrumKit::OnKeyDown(UINT key, UINT, UINT flags) {
  if (!m_bOn || (flags & kAutoRepeatFlag) != 0) return;
  SendNote(key, true);
}

void CVDrumKit::OnKeyUp(UINT key, UINT, UINT) {
  if (!m_bOn) return;
  SendNote(key, false);
}

void CVDrumKit::SendNote(UINT key, bool on) {
  BYTE drum = 0;
  if (!m_keyMap.Lookup(VDKGetKeyFromVK(key), drum)) return;
  // Without an output device no device mask can be formed: nothing sounds.
  if (m_nDevice < 0 || m_nDevice > 31) return;
  CMidiNote note(static_cast<unsigned int>(-1), drum, int(kVelocity), 0, 0);
  const DWORD message = DWORD(note.GetShortMessage(on ? 1 : -1));
  DWORD word = 0;
  if (m_nMode == kRecording) {
    word = (CMidiTimerDll::FormatMidiGeneralMessage(kEngineInputWord, int(message)) & ~0xFu) | kKitDrumChannel;
  } else {
    CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
    int device = 0, channel = 0;
    if (manager == nullptr || !manager->GetDefaultDrumDeviceAndChannel(device, channel)) return;
    // The device goes in the top byte and the channel replaces the low four bits: note 38 on at
    // velocity 85, device 1, channel 9 gives 0x01552699.
    word = DWORD(device & 0xFF) << 24 | (message & 0xFFFFF0u) | DWORD(channel & 0x0F);
    if (word == 0) return;
  }
  SendWord(word, LONG(1u << m_nDevice));
}

void CVDrumKit::SendWord(DWORD word, LONG mask) { CMidiTimerDll::MidiMessage(word, mask); }
