/*
 * Keeps a table of text styles in a user file for the lifetime of the object: construction reads
 * it and destruction writes it back. The file is a four-byte mark, a four-byte version and then
 * raw style records up to the end. Load also notes whether the read was damaged and keeps a copy
 * of what it got, which MayWriteBack later uses to decide whether saving may replace the file.
 */
#include "score-base/user-libraries/CETextStyleLib.h"

#include <bit>
#include <cstring>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CMirrorFile.h"
#include "services/PathUtils.h"
#include "score-base/user-libraries/LibraryFiles.h"

static_assert(std::endian::native == std::endian::little, "the library file holds styles as little-endian bytes");

namespace {

const char kMagic[4] = {'Q', 'T', 'S', 'L'};
const char kVersion[4] = {0, 0, 0, 1};
const char kFileName[] = "Orkenna.tsl";
const char kBackupSuffix[] = ".bak";
const UINT kReadFlags = CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary;

bool SameStyles(const CETextStyleMgr& table, const std::vector<tagETextStyle>& styles) {
  if (table.GetSize() != static_cast<int>(styles.size())) return false;
  // The bytes are compared whole, and empty tables skip memcmp so that no null pointer reaches it.
  return styles.empty() || std::memcmp(table.GetData(), styles.data(), styles.size() * sizeof(tagETextStyle)) == 0;
}

}  // namespace

CETextStyleLib::CETextStyleLib() : m_bDamaged(false) {
  // Load appends to the table without clearing it, so it has to start empty.
  RemoveAll();
  Load();
}

CETextStyleLib::~CETextStyleLib() {
  if (MayWriteBack() && !Save()) AfxMessageBox(IDS_SAVE_FAILED, 0x30);
  RemoveAll();
}

CString CETextStyleLib::GetLibraryPath() { return GetDefaultUserDir("") + kFileName; }

CString CETextStyleLib::GetLibraryPathOld() { return GetDefaultDir(kFileName); }

bool CETextStyleLib::Load() {
  m_bDamaged = false;
  m_strLoadedFrom.Empty();
  CFile file;
  CString path = GetLibraryPath();
  if (!file.Open(path, kReadFlags)) {
    path = GetLibraryPathOld();
    // With neither file present the damage flag stays false, so the destructor still writes a new
    // library.
    if (!file.Open(path, kReadFlags)) return false;
  }
  m_strLoadedFrom = path;
  bool ok = false;
  char header[4];
  if (file.Read(header, 4) == 4 && std::memcmp(header, kMagic, 4) == 0 && file.Read(header, 4) == 4 &&
      std::memcmp(header, kVersion, 4) == 0) {
    tagETextStyle style;
    UINT got;
    while ((got = file.Read(&style, sizeof style)) == sizeof style) Add(style);
    // Zero means the file ended on a record boundary; a partial record marks it damaged, though
    // the whole records before it stay in the table.
    ok = got == 0;
  }
  file.Abort();
  m_bDamaged = !ok;
  m_loaded.assign(GetData(), GetData() + GetSize());
  return ok;
}

bool CETextStyleLib::MayWriteBack() {
  if (!m_bDamaged) return true;
  // An unchanged table after a damaged read is not saved, which leaves the damaged file as it was.
  if (SameStyles(*this, m_loaded)) return false;
  // Changed after a damaged read: keep the damaged file before replacing it.
  if (m_strLoadedFrom == GetLibraryPath())
    return CopyFileBytes(m_strLoadedFrom, m_strLoadedFrom + kBackupSuffix);
  return true;
}

bool CETextStyleLib::Save() {
  const CString path = GetLibraryPath();
  // Opening with modeCreate makes the file but not its folders.
  CreateDirectoryRecursively(FileFolder(path, 0));
  CMirrorFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary))
    return false;
  try {
    file.Write(kMagic, 4);
    file.Write(kVersion, 4);
    if (GetSize() > 0) file.Write(GetData(), static_cast<UINT>(GetSize() * sizeof(tagETextStyle)));
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
    return false;
  }
  return true;
}

int CETextStyleLib::FindName(const char* name) const {
  // The comparison stops at the size of szName, so a name filling the field needs no terminator;
  // the first of several equal names wins.
  for (int i = 0; i < GetSize(); ++i)
    if (strncmp(GetAt(i).szName, name, sizeof GetAt(i).szName) == 0) return i;
  return -1;
}
