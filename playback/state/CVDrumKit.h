// CVDrumKit: the virtual drum kit, which lets the computer keyboard play
// percussion notes. Each assigned key code plays one General MIDI
// percussion note. In audition mode (0) the kit's settings dialog passes key
// presses to OnKeyDown and OnKeyUp and the notes sound on the instrument
// manager's default drum channel; in recording mode (1), during a drum-kit
// take, the kit takes key presses itself (PreTranslateMessage) and hands the
// notes to the engine as input from a MIDI keyboard, on channel 10, so that
// they are echoed and recorded.
//
// A key code is a virtual key code in bits 0 to 13, with bit 14 set when
// Shift is down and bit 15 when Control is down (VDKGetKeyFromVK). The
// assignments are kept in the hidden application preferences 1301 + note
// (0: the note has no key).
//
// A single object for the whole application: the first GetInstance makes
// it and DeleteInstance (at exit) deletes it. A kit made directly registers
// itself as the instance too; a kit that goes leaves the registration only
// when it names that kit. Main thread only.
#pragma once

#include "framework/foundation/CMap.h"
#include "framework/foundation/WinTypes.h"

struct tagMSG;
class CVDKListBox;

// The key code of a virtual key with the state of Shift and Control now.
WORD VDKGetKeyFromVK(UINT vk);

class CVDrumKit {
 public:
  enum : int { kAudition = 0, kRecording = 1 };
  enum : UINT { kFirstSetting = 1301, kNotes = 128, kVelocity = 85, kShiftBit = 0x4000, kControlBit = 0x8000 };

  // Registers the new kit as the single instance; loads the settings.
  CVDrumKit();
  // Clears the registration when it names this kit.
  virtual ~CVDrumKit();

  CVDrumKit(const CVDrumKit&) = delete;
  CVDrumKit& operator=(const CVDrumKit&) = delete;

  // The single kit, made on first use.
  static CVDrumKit* GetInstance();
  // Deletes the kit when there is one.
  static void DeleteInstance();

  // On in the mode, with the instrument manager's default output device.
  void Start(int mode);
  void Stop();
  bool IsOn() const { return m_bOn; }
  int GetMode() const { return m_nMode; }

  // The default key code of a drum note; 0 for notes without one.
  static WORD GetDefKeyForDrum(int note);
  // The assignments = the default table.
  void MakeDefSettings();
  // The assignments from the preferences.
  void LoadSettings();
  // Every preference 1301 to 1428 to 0, then each assignment's.
  void SaveSettings();
  // The settings dialog's list (built with the dialog, in the MIDI user
  // interface): one row per assignment, emptied first.
  void FillListFromSettings(CVDKListBox* list);
  // The assignments = the list's rows (a later row with the same key
  // replaces an earlier one); nothing without a list.
  void GetSettingsFromList(CVDKListBox* list);

  // In recording mode, while on: takes the key-down and key-up messages of
  // every key but the space bar to OnKeyDown / OnKeyUp; true when taken.
  bool PreTranslateMessage(tagMSG* msg);
  // The mapped drum's note-on (at velocity 85); nothing while off, for an
  // auto-repeat (bit 14 of flags) or for a key without a drum.
  void OnKeyDown(UINT key, UINT repeat, UINT flags);
  // The mapped drum's note-off.
  void OnKeyUp(UINT key, UINT repeat, UINT flags);

  // Key code -> drum note.
  CMap<WORD, WORD, BYTE, BYTE> m_keyMap;

 protected:
  // Hands a word to the engine for the devices of mask.
  virtual void SendWord(DWORD word, LONG mask);

 private:
  void SendNote(UINT key, bool on);

  static CVDrumKit* m_pInstance;
  bool m_bOn = false;
  int m_nMode = kAudition;
  // The number of the output device the kit plays to (Start), -1 none. A
  // number, not the device object: the manager's device list may be
  // rebuilt while the kit lives.
  int m_nDevice = -1;
};
