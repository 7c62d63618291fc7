// CDrumSet: the map of a percussion staff between staff positions and the
// instruments (General MIDI percussion keys) played there.
//
// For each staff of 1 to 5 lines a row of 25 MIDI note numbers, one for each
// staff position code 557048 + i (the percussion flag 0x80000 with the staff
// step 32760 + i; index 12 is the middle line); 0 means no instrument. A line
// count n uses row (n - 1) mod 5, so 6 lines use the one-line row again; a
// line count of 0 or below names no row: look-ups answer 0 or -1 and setters
// change nothing. 125 bytes and nothing else: copied and compared as bytes.
#pragma once

class CQVFLoader;
class CQVFSaver;

class CDrumSet {
 public:
  enum { kRows = 5, kPositions = 25, kFirstCode = 557048, kMiddleIndex = 12 };

  // All rows zero, then the five default rows.
  CDrumSet();

  // Clears the 25 entries of row and fills the default row for a staff of
  // lines lines (1 to 5); any other count leaves the row zero.
  static void MakeDefault(int lines, unsigned char* row);
  void ResetToDefault();

  // The key at position code of the row for lines; 0 outside the 25
  // positions or for a line count below 1.
  int GetMidiPitch(int lines, int code) const;
  // 557048 + the first index holding midiPitch; -1 when the row lacks it.
  int GetStaffPitchForMidiPitch(int lines, int midiPitch) const;
  // Stores the key at position code; a code outside the row is ignored.
  void SetMidiPitchForStaffPitch(int lines, int code, unsigned char midiPitch);
  // In row lines - 1 (lines 1 to 5 only): when midiPitch already stands at
  // some index j, entry j takes the entry at index; then index gets midiPitch.
  void SetWithSwap(int lines, int index, unsigned char midiPitch);

  // Lays out the keys marked in used (256 entries, non-zero: the key occurs in
  // a drum track) and answers the number of staff lines to use.
  int SetupForPitches(const char* used);

  bool operator==(const CDrumSet& other) const;
  bool operator!=(const CDrumSet& other) const { return !(*this == other); }

  // The staff record's drum-set block: 125 bytes, the one-line row first.
  // Streams of version 575 and older carry only the five-line row.
  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

  unsigned char m_map[kRows][kPositions];

 private:
  // The row for a line count, or null for a count below 1.
  unsigned char* RowFor(int lines);
  const unsigned char* RowFor(int lines) const;
  static void PlaceWithSwap(unsigned char* row, int index, unsigned char midiPitch);
};
