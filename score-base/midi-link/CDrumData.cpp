/*
 * Keeps one percussion pattern in memory, reads and writes its binary file and hands out its
 * events bar by bar. Events store their place as a beat plus thousandths of a beat, so a pattern
 * fits whatever bar length in ticks the caller passes. A scan needs InitScan first; GetNext then
 * walks on from m_ScanPos, an iterator into m_Events that goes back to the end whenever the list
 * is replaced or emptied. Load looks in the user's folder before the application's, while Save
 * writes to the user's folder.
 */
#include "score-base/midi-link/CDrumData.h"

#include <cstring>
#include <string>

#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/CMirrorFile.h"
#include "services/PathUtils.h"

namespace {

const char kMagic[4] = {'Q', 'Z', 'D', 'P'};
const unsigned short kVersion = 1;
const char* const kStyleFolder = "Style";

// Little-endian fields.
void Put(CFile& file, unsigned long value, int bytes) {
  unsigned char buffer[4];
  for (int i = 0; i < bytes; ++i) buffer[i] = static_cast<unsigned char>(value >> (8 * i));
  file.Write(buffer, static_cast<UINT>(bytes));
}

unsigned long Get(CFile& file, int bytes) {
  unsigned char buffer[4] = {0, 0, 0, 0};
  // A short read throws instead of returning zeros, so a truncated file ends up in the catch of
  // CDrumData::Load.
  if (file.Read(buffer, static_cast<UINT>(bytes)) != static_cast<UINT>(bytes))
    AfxThrowFileException(CFileException::endOfFile, -1, file.GetFilePath());
  unsigned long value = 0;
  for (int i = 0; i < bytes; ++i) value |= static_cast<unsigned long>(buffer[i]) << (8 * i);
  return value;
}

long BeatLength(long barLength, int beatsPerBar) { return beatsPerBar > 0 ? barLength / beatsPerBar : 0; }

}  // namespace

// CDrumEvent.

void CDrumEvent::CalculateTimeData(long timeInBar, long duration, long barLength, int beatsPerBar) {
  long beat = BeatLength(barLength, beatsPerBar);
  // Without a usable beat length, as with 0 beats per bar, the fields stay as they were and the
  // divisions below cannot divide by zero.
  if (beat <= 0) return;
  m_nBeat = static_cast<unsigned char>(timeInBar / beat);
  // With 1920 ticks in a bar of 4 beats a beat is 480 ticks: tick 1080 gives beat 2 and position
  // 120 * 1000 / 480 = 250, and a duration of 240 ticks gives 500.
  m_nPosition = static_cast<unsigned short>((timeInBar % beat) * 1000 / beat);
  m_nDuration = static_cast<unsigned short>(duration * 1000 / beat);
}

long CDrumEvent::GetTimeFromMeasureBegin(long barLength, int beatsPerBar) const {
  long beat = BeatLength(barLength, beatsPerBar);
  // The divisions both ways round down, so a round trip can lose a tick: 1 tick of 480 is stored
  // as position 2 and comes back as 0.
  return beat * m_nPosition / 1000 + beat * m_nBeat;
}

long CDrumEvent::CalculateDuration(long barLength, int beatsPerBar) const {
  long ticks = BeatLength(barLength, beatsPerBar) * m_nDuration / 1000;
  // A very short note would otherwise round down to 0 ticks and have no length.
  return ticks < 1 ? 1 : ticks;
}

void CDrumEvent::Save(CFile& file) const {
  Put(file, m_nBar, 2);
  Put(file, m_nBeat, 1);
  Put(file, m_nPosition, 2);
  Put(file, m_nKey, 1);
  Put(file, m_nDuration, 2);
  Put(file, m_nVelocity, 1);
}

void CDrumEvent::Load(CFile& file, unsigned short version) {
  if (version >= 2) return;
  m_nBar = static_cast<unsigned short>(Get(file, 2));
  m_nBeat = static_cast<unsigned char>(Get(file, 1));
  m_nPosition = static_cast<unsigned short>(Get(file, 2));
  m_nKey = static_cast<unsigned char>(Get(file, 1));
  m_nDuration = static_cast<unsigned short>(Get(file, 2));
  m_nVelocity = static_cast<unsigned char>(Get(file, 1));
}

// CDrumData.

CDrumData::CDrumData()
    : m_nScanBar(-1), m_nStyle(0), m_nBars(1), m_nBeats(1), m_nBeginBar(0), m_nEndBar(kToEnd) {
  m_ScanPos = m_Events.end();
}

CDrumData::CDrumData(const CDrumData& other)
    : m_nScanBar(other.m_nScanBar),
      m_Events(other.m_Events),
      m_strName(other.m_strName),
      m_nStyle(other.m_nStyle),
      m_nBars(other.m_nBars),
      m_nBeats(other.m_nBeats),
      m_nBeginBar(other.m_nBeginBar),
      m_nEndBar(other.m_nEndBar) {
  // The other object's iterator points into its own list and must not be copied. The copy needs
  // InitScan before GetNext can return an event.
  m_ScanPos = m_Events.end();
}

CDrumData& CDrumData::operator=(const CDrumData& other) {
  if (this == &other) return *this;
  m_nScanBar = other.m_nScanBar;
  m_Events = other.m_Events;
  m_strName = other.m_strName;
  m_nStyle = other.m_nStyle;
  m_nBars = other.m_nBars;
  m_nBeats = other.m_nBeats;
  m_nBeginBar = other.m_nBeginBar;
  m_nEndBar = other.m_nEndBar;
  m_ScanPos = m_Events.end();
  return *this;
}

void CDrumData::SetNameFromFile(const CString& fileName) {
  std::string name = fileName.GetString();
  // Cuts at the last dot until none is left: "a.b.qzd" becomes "a.b", then "a".
  for (size_t dot = name.rfind('.'); dot != std::string::npos; dot = name.rfind('.')) name.erase(dot);
  m_strName = name.c_str();
}

bool CDrumData::IsPlainName(const CString& name) {
  const char* text = name.GetString();
  return *text != 0 && std::strchr(text, '/') == nullptr && std::strstr(text, "..") == nullptr;
}

void CDrumData::AddEvent(const CDrumEvent& event) {
  m_Events.push_back(event);
  // Event bars and beats count from 0, so an event in bar 3 makes the pattern at least 4 bars
  // long.
  if (event.m_nBar + 1 > m_nBars) m_nBars = static_cast<unsigned short>(event.m_nBar + 1);
  if (event.m_nBeat + 1 > m_nBeats) m_nBeats = static_cast<unsigned short>(event.m_nBeat + 1);
}

void CDrumData::SetMeasuresNumber(unsigned short bars) {
  // The length can only grow here, so bars that already hold events are not cut off.
  if (bars > m_nBars) m_nBars = bars;
}

void CDrumData::InitScan(int scoreBar) {
  // The pattern repeats from its begin bar: with 2 bars beginning at bar 4, score bar 7 plays
  // pattern bar (7 - 4) % 2 = 1. A length of 0 gives -1, which avoids a modulo by zero and makes
  // GetNext return the events of all bars.
  m_nScanBar = m_nBars == 0 ? -1
                            : static_cast<int>((static_cast<unsigned int>(scoreBar) - m_nBeginBar) % m_nBars);
  m_ScanPos = m_Events.begin();
}

const CDrumEvent* CDrumData::GetNext() {
  while (m_ScanPos != m_Events.end()) {
    // The position moves on before the test, so the next call resumes after this event. The
    // pointer refers into m_Events and holds until the event is removed.
    const CDrumEvent* event = &*m_ScanPos++;
    if (m_nScanBar == -1 || event->m_nBar == m_nScanBar) return event;
  }
  return nullptr;
}

CString CDrumData::CreateFullFileName(bool createFolder, bool userFolder) const {
  CString folder = userFolder ? GetDefaultUserDir(kStyleFolder) : GetDefaultDir(kStyleFolder);
  if (createFolder) CreateDirectoryRecursively(folder);
  return folder + "/" + m_strName + ".qzd";
}

bool CDrumData::CheckIfFileExist() const {
  if (!IsPlainName(m_strName)) return false;
  for (bool user : {true, false}) {
    CFile file;
    if (file.Open(CreateFullFileName(false, user), CFile::modeRead | CFile::typeBinary)) {
      file.Abort();
      return true;
    }
  }
  return false;
}

bool CDrumData::Load(bool withEvents) {
  // An unnamed pattern has no file; it returns before the clear and keeps the events it has.
  if (m_strName.IsEmpty()) return true;
  m_Events.clear();
  m_ScanPos = m_Events.end();
  if (!IsPlainName(m_strName)) return true;
  CFile file;
  // The user's file is tried first and hides an application pattern of the same name.
  if (!file.Open(CreateFullFileName(false, true), CFile::modeRead | CFile::typeBinary) &&
      !file.Open(CreateFullFileName(false, false), CFile::modeRead | CFile::typeBinary))
    return true;
  bool ok = true;
  try {
    char magic[4];
    if (file.Read(magic, 4) != 4 || std::memcmp(magic, kMagic, 4) != 0) throw LoadError();
    auto version = static_cast<unsigned short>(Get(file, 2));
    if (version > kVersion) throw LoadError();
    m_nStyle = static_cast<unsigned char>(Get(file, 1));
    m_nBeats = static_cast<unsigned short>(Get(file, 2));
    m_nBars = static_cast<unsigned short>(Get(file, 2));
    if (m_nBeats == 0 || m_nBars == 0) throw LoadError();
    if (withEvents) {
      unsigned long count = Get(file, 4);
      for (unsigned long i = 0; i < count; ++i) {
        CDrumEvent event;
        event.Load(file, version);
        // AddEvent may raise the bars and beats read from the header when an event lies beyond
        // them.
        AddEvent(event);
      }
    }
  } catch (LoadError&) {
    ok = false;
  } catch (CException* e) {
    // Framework exceptions are caught by pointer and have to be released with Delete.
    e->Delete();
    ok = false;
  }
  file.Abort();
  m_ScanPos = m_Events.end();
  return ok;
}

bool CDrumData::Load(const CString& name) {
  SetName(name);
  return Load(true);
}

bool CDrumData::Save() const {
  if (!IsPlainName(m_strName)) return false;
  // A new pattern file too is written under another name and takes its own
  // only once complete, so that no half-written pattern is ever read.
  CMirrorFile file(true);
  if (!file.Open(CreateFullFileName(true, true), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
    return false;
  try {
    file.Write(kMagic, 4);
    Put(file, kVersion, 2);
    Put(file, m_nStyle, 1);
    Put(file, m_nBeats, 2);
    Put(file, m_nBars, 2);
    Put(file, static_cast<unsigned long>(m_Events.size()), 4);
    for (const CDrumEvent& event : m_Events) event.Save(file);
    // Close belongs inside the try because it can fail too, and the save counts as done only after
    // it.
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    return false;
  }
  return true;
}

void CDrumData::Remove() {
  // Style, length and bar range stay, so the entry still covers its bars in a list, as silence.
  m_strName.Empty();
  m_Events.clear();
  m_ScanPos = m_Events.end();
}

CString CDrumData::ToString() const {
  CString text;
  // Bars count from 0 inside and from 1 in the text: begin 0 and end 3 print as 1 and 4.
  if (m_nEndBar == kToEnd)
    text.Format("%3i - ...\t%s", static_cast<int>(m_nBeginBar + 1), m_strName.GetString());
  else
    text.Format("%3i - %-3i\t%s", static_cast<int>(m_nBeginBar + 1), static_cast<int>(m_nEndBar + 1),
                m_strName.GetString());
  return text;
}

bool operator<(const CDrumData& a, const CDrumData& b) { return a.GetBeginBar() < b.GetBeginBar(); }

CString GetDTStyleName(int style) {
  // The position in the table is the style number kept in pattern files, so moving an entry would
  // rename the style of existing patterns. 0 is Rock and 23 is Waltz.
  static const char* const kNames[] = {"Rock",           "Pop",
                                       "Rock & Roll",    "Rhytm & Blues",
                                       "Blues",          "Dance",
                                       "Disco",          "Triad Jazz",
                                       "Contemp Jazz",   "Latin",
                                       "Caribbean",      "Country & Western",
                                       "World Music",    "Ballroom Standard",
                                       "Ballroom Latin", "Classic",
                                       "Swing",          "Easy Jazz",
                                       "Rap",            "House",
                                       "Trance",         "AfroCuban",
                                       "New Country",    "Waltz"};
  if (style < 0 || style > 23) return "Unknown";
  return kNames[style];
}
