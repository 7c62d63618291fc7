/*
 * Supplies display names for MIDI instruments and drums, from fixed sets in the string table or
 * from two custom tables shared by the whole program. InitializeCustomInstrNames fills the custom
 * tables from the name file whose path is kept in the preferences, or from the GM sets when that
 * file cannot be opened. Loading or saving a name file successfully stores its path there, so the
 * next initialization reads the same file. A number without a name is shown as a numbered text.
 */
#include "score-base/user-libraries/CMidiInstruments.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CMirrorFile.h"
#include "framework/windows/CComboBox.h"
#include "services/CGProperties.h"

namespace {

// One row per name set: set-name string, first name string, first number,
// number of names (0: the set names nothing; custom sets are held apart).
struct NameSet {
  unsigned int nameId;
  unsigned int firstStringId;
  int firstNumber;
  int count;
};

// Instrument and drum sets both use their set number as the row index, so rows must not be moved
// or removed.
const NameSet kSets[12] = {
    {20756, 22001, 0, 128}, {20757, 22129, 0, 128}, {20758, 22001, 0, 128}, {20759, 22001, 0, 128},
    {20760, 0, 0, 0},       {20761, 0, 0, 128},     {20762, 0, 0, 0},       {20763, 22301, 35, 47},
    {20764, 22301, 35, 47}, {20765, 22301, 35, 47}, {20766, 0, 0, 0},       {20767, 0, 0, 128},
};

const char kInstrumentSection[] = "[InstrumentNames]";
const char kDrumSection[] = "[DrumNames]";
const size_t kLongestLine = 1023;

CString NumberText(int n) {
  CString text;
  // Shown counting from one: number 0 reads " - 1 - ".
  text.Format(" - %u - ", static_cast<unsigned int>(n + 1));
  return text;
}

bool IsNameNumber(int n) { return n >= 0 && n < CMidiInstruments::kNames; }

// The note name of a MIDI pitch: letter, "#" when sharp, octave pitch / 12
// (60 reads C-5).
CString NoteName(int pitch) {
  static const char kLetters[] = "CCDDEFFGGAAB";
  static const bool kSharp[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
  CString text;
  // Pitch 61 gives remainder 1 and quotient 5, so it reads "C#-5".
  text.Format("%c%s-%d", kLetters[pitch % 12], kSharp[pitch % 12] ? "#" : "", pitch / 12);
  return text;
}

CString Trimmed(const std::string& text) {
  CString s(text.c_str());
  // Trimming also removes the carriage return that a line ending in CR LF keeps after being split
  // at the line feed.
  s.TrimLeft();
  s.TrimRight();
  return s;
}

}  // namespace

CString CMidiInstruments::m_InstrCustom[CMidiInstruments::kNames];
CString CMidiInstruments::m_DrumCustom[CMidiInstruments::kNames];

CString CMidiInstruments::NameFromSet(int n, int set) {
  if (set < 0 || set >= 12) return NumberText(n);
  const NameSet& row = kSets[set];
  // A row starting at 35 with 47 names covers 35 to 81: with first string 22301, number 36 loads
  // string 22302, and 82 falls back to the numbered text.
  if (row.firstStringId == 0 || n < row.firstNumber || n >= row.firstNumber + row.count) return NumberText(n);
  CString name;
  name.LoadString(row.firstStringId + (n - row.firstNumber));
  // A string missing from the table also gives the numbered text, so a list entry is not left
  // blank.
  return name.IsEmpty() ? NumberText(n) : name;
}

CString CMidiInstruments::GetInstrName(int n, INSTR_IDENT set) {
  if (set == INSTR_CUSTOM) return IsNameNumber(n) ? m_InstrCustom[n] : NumberText(n);
  return NameFromSet(n, set);
}

CString CMidiInstruments::GetDrumName(int n, DRUM_IDENT set) {
  if (set == DRUM_CUSTOM) return IsNameNumber(n) ? m_DrumCustom[n] : NumberText(n);
  return NameFromSet(n, set);
}

CString CMidiInstruments::GetInstrSetName(INSTR_IDENT set) {
  CString name;
  if (set >= 0 && set < 12) name.LoadString(kSets[set].nameId);
  return name;
}

CString CMidiInstruments::GetDrumSetName(DRUM_IDENT set) {
  CString name;
  if (set >= 0 && set < 12) name.LoadString(kSets[set].nameId);
  return name;
}

void CMidiInstruments::SetCustomInstrName(int n, const char* name) {
  if (IsNameNumber(n)) m_InstrCustom[n] = name;
}

void CMidiInstruments::SetCustomDrumName(int n, const char* name) {
  if (IsNameNumber(n)) m_DrumCustom[n] = name;
}

void CMidiInstruments::CreateDefaultCustom() {
  for (int n = 0; n < kNames; ++n) {
    m_InstrCustom[n] = GetInstrName(n, INSTR_GM);
    m_DrumCustom[n] = GetDrumName(n, DRUM_GM);
  }
}

void CMidiInstruments::InitializeCustomInstrNames() {
  const CString path = g_Properties->GetHiddenPropertyValue_string(kNameFilePreference);
  // LoadInstrNames returns false only before it has changed a name, so the defaults do not
  // overwrite a partly loaded file.
  if (!LoadInstrNames(path)) CreateDefaultCustom();
}

bool CMidiInstruments::LoadInstrNames(const char* path) {
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return false;
  std::string text;
  char buffer[4096];
  for (UINT n; (n = file.Read(buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  file.Abort();

  // Entries ahead of any section heading count as instrument names.
  bool drums = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Only the first 1023 characters of a line are used; the rest is skipped, because start moves
    // to the character after the line feed.
    const CString line = Trimmed(text.substr(start, std::min(end - start, kLongestLine)));
    start = end + 1;
    if (line == kInstrumentSection) {
      drums = false;
      continue;
    }
    if (line == kDrumSection) {
      drums = true;
      continue;
    }
    // The first equals sign divides the line, so "5=A=B" gives number 5 the name "A=B".
    const int equals = line.Find('=');
    if (equals < 0) continue;
    const CString key = Trimmed(line.Left(equals).GetString());
    const CString value = Trimmed(line.Mid(equals + 1).GetString());
    const int n = std::atoi(key);
    // atoi also returns 0 for text that is no number, so 0 is accepted only when the key is
    // exactly "0". Numbers outside the tables are skipped.
    if ((n == 0 && key != "0") || !IsNameNumber(n)) continue;
    (drums ? m_DrumCustom : m_InstrCustom)[n] = value;
  }
  g_Properties->SetHiddenPropertyValue_string(kNameFilePreference, path);
  return true;
}

bool CMidiInstruments::SaveInstrNames(INSTR_IDENT instrSet, DRUM_IDENT drumSet, const char* path) {
  // Lines end with a line feed (the string class's formatting would not
  // keep it).
  std::string text = std::string(kInstrumentSection) + "\n";
  // Names are written as the chosen set shows them, numbered texts included, so loading the file
  // later turns that set into the custom one.
  for (int n = 0; n < kNames; ++n)
    text += std::to_string(n) + "=" + GetInstrName(n, instrSet).GetString() + "\n";
  text += std::string(kDrumSection) + "\n";
  for (int n = 0; n < kNames; ++n)
    text += std::to_string(n) + "=" + GetDrumName(n, drumSet).GetString() + "\n";
  CMirrorFile file;
  if (path == nullptr || !file.Open(path, CFile::modeCreate | CFile::modeWrite)) return false;
  try {
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    return false;
  }
  // Reached only after the file is complete, so a failed save leaves the remembered path
  // unchanged.
  g_Properties->SetHiddenPropertyValue_string(kNameFilePreference, path);
  return true;
}

void CMidiInstruments::CreatePitchCombo(CComboBox* combo, bool drums, DRUM_IDENT set) {
  if (combo == nullptr) return;
  for (int number = kNames - 1; number >= 0; --number) {
    const int entry = combo->AddString(drums ? GetDrumName(number, set) : NoteName(number));
    // The number is stored with the entry because the list runs from the highest number down, so
    // an entry's position is not its number. Using the index AddString returns keeps the pair
    // right even where the box sorts its entries.
    combo->SetItemData(entry, static_cast<DWORD_PTR>(number));
  }
  combo->SetCurSel(0);
}
