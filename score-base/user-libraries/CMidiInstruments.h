// CMidiInstruments: the names of MIDI programs and drum keys in twelve name
// sets. Sets 0 to 5 name programs (INSTR_IDENT), 6 to 11 drum keys
// (DRUM_IDENT); sets 5 and 11 are the user's custom names, held in memory
// for the whole run and stored in ".CIF" name files; the others come from
// the string table. A number a set does not name reads " - n - " (n counted
// from 1), and so does a set number outside 0 to 11 (as a damaged score
// file may give). All members are static and used on the main thread.
#pragma once

#include "framework/foundation/CString.h"

class CComboBox;

enum INSTR_IDENT : int {
  INSTR_GM = 0,
  INSTR_GM_NUMBERED = 1,
  INSTR_SYNTHESIZER = 2,
  INSTR_EXTERNAL = 3,
  INSTR_NUMBERS = 4,
  INSTR_CUSTOM = 5,
};

enum DRUM_IDENT : int {
  DRUM_NUMBERS = 6,
  DRUM_GM = 7,
  DRUM_SYNTHESIZER = 8,
  DRUM_EXTERNAL = 9,
  DRUM_NUMBERS_2 = 10,
  DRUM_CUSTOM = 11,
};

class CMidiInstruments {
 public:
  enum { kNames = 128 };
  // Hidden preference 147: the name file last loaded or saved.
  static const unsigned int kNameFilePreference = 147;

  static CString GetInstrName(int n, INSTR_IDENT set);
  static CString GetDrumName(int n, DRUM_IDENT set);
  static CString GetInstrSetName(INSTR_IDENT set);
  static CString GetDrumSetName(DRUM_IDENT set);

  // Replace custom name n (0 to 127; other numbers are ignored).
  static void SetCustomInstrName(int n, const char* name);
  static void SetCustomDrumName(int n, const char* name);
  // Custom names from sets 0 and 7.
  static void CreateDefaultCustom();
  // At start-up: the name file of preference 147, else the defaults.
  static void InitializeCustomInstrNames();

  // The ".CIF" name file: "[InstrumentNames]", 128 lines "n=name",
  // "[DrumNames]", 128 lines. Reading sets the custom names it mentions.
  // Both store the path in preference 147 when they succeed.
  static bool LoadInstrNames(const char* path);
  static bool SaveInstrNames(INSTR_IDENT instrSet, DRUM_IDENT drumSet, const char* path);

  // Fills the combo box with the numbers 127 down to 0: drum names of set
  // when drums is true, else note names; each entry's item data is its
  // number; the first entry is selected.
  static void CreatePitchCombo(CComboBox* combo, bool drums, DRUM_IDENT set);

  static CString m_InstrCustom[kNames];
  static CString m_DrumCustom[kNames];

 private:
  static CString NameFromSet(int n, int set);
};
