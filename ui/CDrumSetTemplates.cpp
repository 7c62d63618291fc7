/*
 * Reads and writes the template list as a short text header followed by names and raw key bytes.
 * Loading takes the file into memory, walks it with a Reader and fills m_map by display name;
 * saving walks m_map, builds the whole text and writes it through a mirror file. Load and
 * SaveToFile share m_strDamagedPath: Load sets it when it reports a damaged file, and the next
 * save to that path makes a backup first and clears it on success. Load empties the list
 * beforehand, while LoadFromFile adds to what is there.
 */
#include "ui/CDrumSetTemplates.h"

#include <cstring>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CMirrorFile.h"
#include "score-base/user-libraries/LibraryFiles.h"
#include "services/PathUtils.h"

const char CDrumSetTemplates::kFileName[] = "drumset_templates.dat";

namespace {

const UINT kMessageIcon = 0x30;  // exclamation
const char kBackupSuffix[] = ".bak";
const int kKeys = CDrumSet::kRows * CDrumSet::kPositions;

bool IsSpace(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// A cursor over the file's bytes; never reads past the end.
class Reader {
 public:
  explicit Reader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}

  void SkipSpace() {
    while (m_at < m_bytes.size() && IsSpace(m_bytes[m_at])) ++m_at;
  }
  // An unsigned decimal number after white space; false when none.
  bool Number(unsigned long& value) {
    SkipSpace();
    const size_t start = m_at;
    value = 0;
    while (m_at < m_bytes.size() && m_bytes[m_at] >= '0' && m_bytes[m_at] <= '9') {
      // Digits past the limit are consumed but not added, so the value stays at most 999999999 and
      // cannot overflow: 1234567890 reads as 123456789.
      if (value < 100000000ul) value = value * 10 + (m_bytes[m_at] - '0');
      ++m_at;
    }
    return m_at > start;
  }
  // Characters up to white space, after white space.
  std::string Word() {
    SkipSpace();
    const size_t start = m_at;
    while (m_at < m_bytes.size() && !IsSpace(m_bytes[m_at])) ++m_at;
    return std::string(reinterpret_cast<const char*>(m_bytes.data()) + start, m_at - start);
  }
  // The next byte that is not white space; false at the end.
  bool Byte(unsigned char& value) {
    SkipSpace();
    if (m_at >= m_bytes.size()) return false;
    value = m_bytes[m_at++];
    return true;
  }

 private:
  const std::vector<unsigned char>& m_bytes;
  size_t m_at = 0;
};

// The whole file, or false when it cannot be opened; too large is damaged.
bool ReadWhole(const char* path, std::vector<unsigned char>& bytes, bool& tooLarge) {
  tooLarge = false;
  CFile file;
  if (path == nullptr || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return false;
  bool ok = true;
  try {
    const uint64_t length = file.GetLength();
    // The limit is checked on the 64-bit length, before the casts below, so neither the buffer
    // size nor the UINT count can be truncated.
    if (length > CDrumSetTemplates::kMaxFileSize) {
      tooLarge = true;
    } else {
      bytes.resize(size_t(length));
      const UINT got = length == 0 ? 0 : file.Read(bytes.data(), UINT(length));
      // A short read leaves only the bytes received, so the zero fill from the first resize is not
      // taken for keys.
      bytes.resize(got);
    }
  } catch (CException* e) {
    e->Delete();
    ok = false;
  }
  file.Abort();
  return ok;
}

bool Exists(const char* path) {
  CFileStatus status;
  return CFile::GetStatus(path, status);
}

}  // namespace

std::string CDrumSetTemplate::StoredName(const std::string& displayName) {
  std::string name = displayName;
  for (char& c : name)
    if (IsSpace(static_cast<unsigned char>(c))) c = '_';
  return name;
}

std::string CDrumSetTemplate::DisplayName(const std::string& storedName) {
  std::string name = storedName;
  for (char& c : name)
    if (c == '_') c = ' ';
  return name;
}

CString CDrumSetTemplates::GetFilePath() { return GetDefaultUserDir(kFileName); }

CDrumSetTemplates::LoadResult CDrumSetTemplates::Load() {
  m_map.clear();
  const CString path = GetFilePath();
  const LoadResult result = LoadFromFile(path);
  // The path is kept so that a second Load of the same damaged file stays silent; a successful
  // save to it clears the path, and damage is then reported anew.
  if (result == kDamaged && m_strDamagedPath != path) {
    m_strDamagedPath = path;
    AfxMessageBox(IDS_TEMPLATES_DAMAGED, kMessageIcon);
  }
  return result;
}

CDrumSetTemplates::LoadResult CDrumSetTemplates::LoadFromFile(const char* path) {
  std::vector<unsigned char> bytes;
  bool tooLarge = false;
  const bool opened = ReadWhole(path, bytes, tooLarge);
  Reader in(bytes);
  unsigned long first = 0, rows = 0, positions = 0;
  // An opened but empty file fails on the first number and counts as damaged. The value of that
  // number is not compared; only rows and positions must match the array filled below.
  if (!opened || tooLarge || !in.Number(first) || !in.Number(rows) || !in.Number(positions) ||
      rows != CDrumSet::kRows || positions != CDrumSet::kPositions) {
    CString name;
    name.LoadString(IDS_DEFAULT_TEMPLATE);
    const std::string shown(name.GetString());
    CDrumSetTemplate fallback(CDrumSetTemplate::StoredName(shown), CDrumSet());
    m_map[shown] = fallback;
    return opened ? kDamaged : kMissing;
  }
  LoadResult result = kRead;
  for (;;) {
    const std::string name = in.Word();
    if (name.empty()) break;
    CDrumSetTemplate t;
    t.m_strName = name;
    // Starts at 0 for each template, so a name with nothing after it gets 125 zeros, while one cut
    // off after keys 36, 38 and 42 gets 42 in the remaining 122 places.
    unsigned char key = 0;
    for (int k = 0; k < kKeys; ++k) {
      unsigned char next = 0;
      if (in.Byte(next)) {
        key = next;
      } else {
        result = kDamaged;  // cut short: the last key read repeats
      }
      if (key > 127) {
        key = 0;
        result = kDamaged;
      }
      // Keys arrive row by row: k = 30 is row 1, position 5.
      t.m_map.m_map[k / CDrumSet::kPositions][k % CDrumSet::kPositions] = key;
    }
    m_map[CDrumSetTemplate::DisplayName(name)] = t;
  }
  return result;
}

bool CDrumSetTemplates::Save() { return SaveToFile(GetFilePath()); }

bool CDrumSetTemplates::SaveToFile(const char* path) {
  auto fail = [&] {
    CString text;
    AfxFormatString1(text, IDS_TEMPLATES_SAVE_FAILED, path);
    AfxMessageBox(text, kMessageIcon);
    return false;
  };
  // Only a path that Load reported gets a backup, and only while there is still a file to copy. If
  // the copy fails, nothing has been written yet and the damaged file remains.
  if (m_strDamagedPath == path && Exists(path)) {
    // The user was told the file is damaged: keep it before replacing it.
    if (!CopyFileBytes(path, CString(path) + kBackupSuffix)) return fail();
  }
  std::string text = "0\n5\n25";
  for (const auto& entry : m_map) {
    const CDrumSetTemplate& t = entry.second;
    std::string name = CDrumSetTemplate::StoredName(t.m_strName);
    if (name.empty()) name = CDrumSetTemplate::StoredName(entry.first);
    if (name.empty()) continue;  // a name the reader could not find again
    text += '\n';
    text += name;
    for (int r = 0; r < CDrumSet::kRows; ++r)
      for (int p = 0; p < CDrumSet::kPositions; ++p) {
        const unsigned char key = t.m_map.m_map[r][p];
        text += ' ';
        // A white-space key would be skipped by Reader::Byte, and the later keys would each move
        // up one place; 0 is not white space and reads back as a key.
        text += static_cast<char>(key > 127 || IsSpace(key) ? 0 : key);
      }
  }
  CMirrorFile file(true);
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) return fail();
  // Write or Close can throw, on a full disk for example; Abort then drops the mirror file without
  // raising another exception.
  try {
    file.Write(text.data(), UINT(text.size()));
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    return fail();
  }
  if (m_strDamagedPath == path) m_strDamagedPath.Empty();
  return true;
}

std::string CDrumSetTemplates::FindByDrumSet(const CDrumSet& map) const {
  for (const auto& entry : m_map)
    if (entry.second.m_map == map) return entry.first;
  return std::string();
}

CDrumSetTemplate CDrumSetTemplates::Get(const std::string& displayName) const {
  // Uses find because operator[] would enter a template in the list for an unknown name.
  const auto found = m_map.find(displayName);
  return found == m_map.end() ? CDrumSetTemplate() : found->second;
}
