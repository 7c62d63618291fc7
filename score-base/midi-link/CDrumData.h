// CDrumData: one drum style pattern (a few bars of percussion notes), and
// CDrumEvent, one note of it. A pattern lives in a file of its own named
// after it, "<name>.qzd", in a folder "Style": the user's data folder first,
// then the application's folder. As an entry of the score's pattern list it
// also carries the range of score bars it plays over.
//
// Pattern file (little-endian, packed): "QZDP", u16 version (1; higher
// versions are refused), u8 style, u16 beats per bar, u16 bars, u32 event
// count, then per event: bar u16, beat u8, position u16 (thousandths of a
// beat), key u8, duration u16 (thousandths of a beat), velocity u8.
//
// Names are plain file names: a name holding '/' or ".." would lead outside
// the folder and is treated as missing (it loads as an empty pattern and
// never saves). A file that says 0 bars or 0 beats per bar is refused, since
// the pattern's bars and beats divide the score's.
#pragma once

#include <list>

#include "framework/foundation/CString.h"

class CFile;

struct CDrumEvent {
  unsigned short m_nBar = 0;
  unsigned char m_nBeat = 0;
  unsigned short m_nPosition = 0;  // thousandths of a beat
  unsigned char m_nKey = 0;
  unsigned short m_nDuration = 0;  // thousandths of a beat
  unsigned char m_nVelocity = 0;

  // Beat, position and duration from ticks in a bar (bar and key are the
  // caller's).
  void CalculateTimeData(long timeInBar, long duration, long barLength, int beatsPerBar);
  // Ticks from the bar start.
  long GetTimeFromMeasureBegin(long barLength, int beatsPerBar) const;
  // Ticks, at least 1.
  long CalculateDuration(long barLength, int beatsPerBar) const;
  // The six fields in record order (9 bytes). Load reads only for versions
  // below 2 and throws CFileException on a short read.
  void Save(CFile& file) const;
  void Load(CFile& file, unsigned short version);
};

class CDrumData {
 public:
  // Thrown inside Load for a file that is no pattern of a known version.
  class LoadError {};

  static const unsigned int kToEnd = 0x7FFFFFFF;

  CDrumData();
  CDrumData(const CDrumData& other);
  CDrumData& operator=(const CDrumData& other);

  const CString& GetName() const { return m_strName; }
  void SetName(const CString& name) { m_strName = name; }
  // The file name with every extension cut off.
  void SetNameFromFile(const CString& fileName);
  // A plain file name: not empty, no '/', no "..".
  static bool IsPlainName(const CString& name);
  unsigned char GetStyle() const { return m_nStyle; }
  void SetStyle(unsigned char style) { m_nStyle = style; }
  unsigned short GetBars() const { return m_nBars; }
  unsigned short GetBeats() const { return m_nBeats; }
  void SetBeats(unsigned short beats) { m_nBeats = beats; }
  unsigned int GetBeginBar() const { return m_nBeginBar; }
  unsigned int GetEndBar() const { return m_nEndBar; }
  void SetBeginBar(unsigned int bar) { m_nBeginBar = bar; }
  void SetEndBar(unsigned int bar) { m_nEndBar = bar; }
  const std::list<CDrumEvent>& GetEvents() const { return m_Events; }

  // Appends; bars and beats grow to cover the event.
  void AddEvent(const CDrumEvent& event);
  void SetMeasuresNumber(unsigned short bars);
  // The pattern has an event.
  bool IsUsefull() const { return !m_Events.empty(); }
  bool IsSilent() const { return m_strName.IsEmpty(); }
  bool IncorrectEnds() const { return static_cast<int>(m_nBeginBar) > static_cast<int>(m_nEndBar); }

  // Scans the pattern bar that plays in the score bar (every event for a
  // scan bar of -1).
  void InitScan(int scoreBar);
  // The next event of the scan bar; null at the end.
  const CDrumEvent* GetNext();

  // "<folder>/Style/<name>.qzd" in the user's (or the application's)
  // folder; with createFolder the folder is made first.
  CString CreateFullFileName(bool createFolder, bool userFolder) const;
  // The file opens for reading in the user's or the application's folder.
  bool CheckIfFileExist() const;
  // True for an empty or missing pattern (no events) and for a file read to
  // its end; false for a damaged file (the events read so far stay).
  bool Load(bool withEvents);
  bool Load(const CString& name);
  // Into the user's folder, through a temporary file that replaces the old
  // one only when it is complete: false (the old file untouched) when the
  // name is not plain or the file cannot be written.
  bool Save() const;
  // The entry becomes silent: no name, no events.
  void Remove();
  // "  1 - 4  \tname", or "  1 - ...\tname" to the end of the score.
  CString ToString() const;

 private:
  std::list<CDrumEvent>::const_iterator m_ScanPos;
  int m_nScanBar;
  std::list<CDrumEvent> m_Events;
  CString m_strName;
  unsigned char m_nStyle;
  unsigned short m_nBars;
  unsigned short m_nBeats;
  unsigned int m_nBeginBar;
  unsigned int m_nEndBar;
};

// By begin bar.
bool operator<(const CDrumData& a, const CDrumData& b);

// The name of a style index ("Unknown" above 23).
CString GetDTStyleName(int style);
