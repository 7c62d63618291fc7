/*
 * Holds guitar chord records in an array, reads them from library files or a packed resource,
 * writes them back, and searches, marks and sorts them. LoadLibraryA tries the user's file and
 * falls back to the default one. Load remembers the path of a damaged file, and Save uses that
 * memory to copy the file aside before replacing it. The searches, the primary mark and the sort
 * all rest on the same label comparison, so a change to CompareLabels alters which records count
 * as fingerings of one chord.
 */
#include "score-base/user-libraries/CGuchLibrary.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CMirrorFile.h"
#include "services/CRawData.h"
#include "services/PathUtils.h"
#include "score-base/user-libraries/LibraryFiles.h"

static_assert(std::endian::native == std::endian::little, "library records are stored as little-endian bytes");

namespace {

const char kMagic[4] = {'g', 'l', 'i', 'b'};
const uint32_t kWrittenVersion = 3;
const int kHeaderSize = 12;
const int kRecordSize = sizeof(CGuitarChunkData);
const int kOldRecordSize = 70;  // versions 0 to 2: 14 skipped bytes, then the record
const int kOldRecordSkip = kOldRecordSize - kRecordSize;
const UINT kMessageIcon = 0x30;  // exclamation
const char kUserLibrary[] = "Orkenna.GCL";
const char kDefaultLibrary[] = "chords.dat";
const char kBackupSuffix[] = ".bak";

const CGuitarChunkData& Record(const void* p) { return *static_cast<const CGuitarChunkData*>(p); }

int Sign(long long d) { return d < 0 ? -1 : d > 0 ? 1 : 0; }

// The bound matters because a text may fill its field to the last byte without a terminator.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// The high four bits hold the number of strings, the low four the number of fret lines: 0x65 means
// six strings and five lines.
int Strings(const CGuitarChunkData& c) { return c.m_gridSize >> 4; }

// The foundation's exception reports show nothing, so a failed save is
// reported with a message of the library's own.
void ReportSaveFailure(const char* path) {
  CString text;
  AfxFormatString1(text, CGuchLibrary::IDS_SAVE_FAILED, path);
  AfxMessageBox(text, kMessageIcon);
}

bool Exists(const char* path) {
  CFileStatus status;
  return CFile::GetStatus(path, status);
}

}  // namespace

int CompareRoots(int a, int b) {
  const int byAccidental = (a & 192) - (b & 192);
  return byAccidental != 0 ? byAccidental : a - b;
}

int CopyStr(char* dst, const unsigned char* src, int max) {
  if (max < 1) return 0;
  // The terminator is copied only when it fits: "m7" in a larger field takes three bytes, while a
  // text as long as the field takes max bytes and ends without a zero.
  const int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(src), max));
  const int count = n + 1 < max ? n + 1 : max;
  std::memcpy(dst, src, count);
  return count;
}

CGuchLibrary::CGuchLibrary() {}

CGuchLibrary::~CGuchLibrary() {}

int CGuchLibrary::GenerateLibFileName(CString& path) {
  path = GetDefaultUserDir(kUserLibrary);
  return path.GetLength();
}

int CGuchLibrary::GenerateDefaultLibFileName(CString& path) {
  path = GetResourceDir() + kDefaultLibrary;
  return path.GetLength();
}

int CGuchLibrary::LoadLibraryA() {
  CString path;
  if (GenerateLibFileName(path) > 0) {
    const int result = Load(path);
    // An empty but valid library gives 0 and is accepted; only -1 leads to the default file. A
    // default file that loads without damage leaves m_strDamagedPath alone, so a damaged user file
    // is still backed up by a later Save.
    if (result >= 0) return result;
  }
  return LoadDefaultLibrary();
}

int CGuchLibrary::LoadDefaultLibrary() {
  CString path;
  GenerateDefaultLibFileName(path);
  const int result = Load(path);
  if (result < 0) AfxMessageBox(IDS_DEFAULT_LIBRARY_FAILED, kMessageIcon);
  return result;
}

void CGuchLibrary::ReportDamage(const char* path) {
  m_strDamagedPath = path;
  AfxMessageBox(IDS_LIBRARY_DAMAGED, kMessageIcon);
}

int CGuchLibrary::Load(const char* path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) return -1;
  int result = -1;
  try {
    const uint64_t length = file.GetLength();
    unsigned char header[kHeaderSize];
    // A file below twelve bytes gets no message and leaves the records as they are, but its path
    // is remembered, so Save still makes a backup before replacing it.
    if (file.Read(header, kHeaderSize) < static_cast<UINT>(kHeaderSize)) {
      m_strDamagedPath = path;  // too short to be a library: left alone
      file.Abort();
      return -1;
    }
    uint32_t version, count;
    std::memcpy(&version, header + 4, 4);
    std::memcpy(&count, header + 8, 4);
    if (std::memcmp(header, kMagic, 4) != 0 || version > kWrittenVersion) {
      file.Abort();
      ReportDamage(path);
      // The built-in records replace the content, yet the result stays -1, so LoadLibraryA goes on
      // to the default file.
      LoadResource(BUILT_IN_RESOURCE);
      return -1;
    }
    // The count reserves memory only for the records the file can hold.
    const int recordSize = version == kWrittenVersion ? kRecordSize : kOldRecordSize;
    // The header was read in full, so the subtraction cannot wrap. A version 3 file of 592 bytes
    // has room for 580 / 56 = 10 whole records; a count of 12 is then damage and ten are loaded.
    const uint64_t present = (length - kHeaderSize) / recordSize;
    bool damaged = count > present;
    SetSize(static_cast<int>(damaged ? present : count));
    // From here on result is both the next index to fill and the number of whole records read.
    result = 0;
    while (result < GetSize()) {
      unsigned char record[kOldRecordSize];
      if (file.Read(record, recordSize) < static_cast<UINT>(recordSize)) break;
      // The record lies at the end of what was read: 14 bytes in for the old 70-byte form, at the
      // start for version 3.
      std::memcpy(&ElementAt(result), record + (recordSize - kRecordSize), kRecordSize);
      ++result;
    }
    if (result < GetSize()) {
      damaged = true;
      SetSize(result);
    }
    if (version <= 1) ShiftTies(-1);
    file.Abort();
    if (damaged) ReportDamage(path);
  } catch (CException* e) {
    e->Delete();
    file.Abort();
  }
  return result;
}

int CGuchLibrary::Save(const char* path) {
  // The existence check lets a save go ahead when the damaged file has since been removed, as
  // there is nothing left to copy. A failed backup stops the save, so the only copy is not
  // overwritten.
  if (m_strDamagedPath == path && Exists(path)) {
    // Keep the damaged file the user was told about before replacing it.
    if (!CopyFileBytes(path, CString(path) + kBackupSuffix)) {
      ReportSaveFailure(path);
      return -1;
    }
  }
  CMirrorFile file;
  if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
    ReportSaveFailure(path);
    return -1;
  }
  try {
    const uint32_t header[2] = {kWrittenVersion, static_cast<uint32_t>(GetSize())};
    file.Write(kMagic, 4);
    file.Write(header, sizeof header);
    // The records are written in one block straight from the array, so the layout of
    // CGuitarChunkData is the file format; changing the structure changes the file.
    if (GetSize() > 0) file.Write(GetData(), static_cast<UINT>(GetSize() * kRecordSize));
    // Close belongs inside the try because it is the step that puts the finished temporary file in
    // place, and it can fail too.
    file.Close();
  } catch (CException* e) {
    file.Abort();
    e->Delete();
    ReportSaveFailure(path);
    return -1;
  }
  // Forgetting the path keeps the next save from copying the new, intact library over the backup
  // of the damaged one.
  if (m_strDamagedPath == path) m_strDamagedPath.Empty();
  return 0;
}

int CGuchLibrary::LoadResource(int id) {
  CRawData raw(static_cast<unsigned int>(id), nullptr, 0);
  // A copy with zero bytes behind the data, so that reading the texts of a
  // record cut short stays inside the copy.
  std::vector<unsigned char> data(raw.m_pData, raw.m_pData + raw.m_nSize);
  raw.Free();
  const size_t size = data.size();
  data.resize(size + kRecordSize, 0);
  int32_t count = 0;
  // With fewer than four bytes count stays 0, and the check below returns before size - 4 could
  // wrap. The seven bytes are root, bass, three terminators, grid size and position.
  if (size >= 4) std::memcpy(&count, data.data(), 4);
  // Each packed record takes at least seven bytes.
  if (count <= 0 || static_cast<uint64_t>(count) > (size - 4) / 7) return 0;

  SetSize(count);
  size_t at = 4;
  int parsed = 0;
  // Each pass starts with at no greater than size, because a record that runs beyond it ends the
  // loop. The padding therefore has to cover the overrun of one record only.
  for (; parsed < count; ++parsed) {
    CGuitarChunkData& c = ElementAt(parsed);
    // The packed form leaves out text padding and unused string cells, so they are cleared here
    // rather than keeping what the array held before.
    std::memset(static_cast<void*>(&c), 0, sizeof c);
    c.m_root = data[at++];
    c.m_bass = data[at++];
    // CopyStr returns the bytes taken including the terminator, which puts at on the first byte of
    // the next text.
    at += CopyStr(c.m_kind, &data[at], sizeof c.m_kind);
    at += CopyStr(c.m_extension, &data[at], sizeof c.m_extension);
    at += CopyStr(c.m_alteration, &data[at], sizeof c.m_alteration);
    c.m_gridSize = data[at++];
    c.m_gridPosition = data[at++];
    for (int s = 0; s < Strings(c) && at <= size; ++s, at += 2) std::memcpy(&c.m_strings[s], &data[at], 2);
    if (at > size) break;  // cut short: keep the whole records
  }
  SetSize(parsed);
  return parsed;
}

int CGuchLibrary::GetAt(int i, CGuitarChunkData* chord) const {
  if (i < 0 || i >= GetSize() || chord == nullptr) return -1;
  Copy(chord, GetAt(i));
  return i;
}

int CGuchLibrary::SetAt(int i, const CGuitarChunkData* chord) {
  if (i < 0 || i >= GetSize() || chord == nullptr) return -1;
  ElementAt(i) = *chord;
  return i;
}

int CGuchLibrary::Add(const CGuitarChunkData* chord) {
  if (chord == nullptr) return -1;
  return CArray::Add(*chord);
}

int CGuchLibrary::InsertAt(int i, const CGuitarChunkData* chord) {
  if (i < 0 || i > GetSize() || chord == nullptr) return -1;
  CArray::InsertAt(i, *chord);
  return i;
}

void CGuchLibrary::Copy(CGuitarChunkData* chord, const CGuitarChunkData& record) {
  if (chord != nullptr) std::memcpy(static_cast<void*>(chord), &record, sizeof record);
}

int CGuchLibrary::FindLabel(const CGuitarChunkData* chord, int start) const {
  if (chord == nullptr) return -1;
  // A negative start counts as 0, and one at or beyond the end finds nothing. Passing the last hit
  // plus one steps through all fingerings of a chord.
  for (int i = start < 0 ? 0 : start; i < GetSize(); ++i)
    if (CompareLabels(&GetAt(i), chord) == 0) return i;
  return -1;
}

int CGuchLibrary::FindChord(const CGuitarChunkData* chord) const {
  if (chord == nullptr) return -1;
  for (int i = 0; i < GetSize(); ++i)
    if (CompareChords(&GetAt(i), chord) == 0) return i;
  return -1;
}

int CGuchLibrary::CountFretboards(int& index) const {
  if (index < 0 || index >= GetSize()) {
    index = -1;
    return 0;
  }
  // place starts at -1 so that the first match becomes 0. With equal labels at 2, 5 and 9 and
  // index 5, the count is 3 and index becomes 1.
  int count = 0, place = -1;
  for (int i = 0; i < GetSize(); ++i) {
    if (CompareLabels(&GetAt(i), &GetAt(index)) != 0) continue;
    ++count;
    if (i <= index) ++place;
  }
  // Written only after the loop, which still reads index as the record's position in the whole
  // array.
  index = place;
  return count;
}

int CGuchLibrary::SetPrimaryFretboard(int i) {
  if (i < 0 || i >= GetSize()) return 0;
  const CGuitarChunkData chosen = GetAt(i);
  int count = 0;
  for (int k = 0; k < GetSize(); ++k) {
    if (CompareLabels(&GetAt(k), &chosen) != 0) continue;
    ++count;
    unsigned char& position = ElementAt(k).m_gridPosition;
    // Only bit 7 changes; the fret position in the low bits is kept, so 0x03 becomes 0x83 and
    // back.
    position = k == i ? (position | PRIMARY) : (position & ~PRIMARY);
  }
  return count;
}

int CGuchLibrary::Sort() {
  // Sorting puts the fingerings of a chord side by side with a primary one in front, so FindLabel
  // from 0 then returns the primary fingering where one is marked.
  if (GetSize() > 1) std::qsort(GetData(), GetSize(), sizeof(CGuitarChunkData), CompareChordsPrim);
  return GetSize();
}

void CGuchLibrary::ShiftTies(int direction) {
  for (int k = 0; k < GetSize(); ++k) {
    CGuitarChunkData& c = ElementAt(k);
    const int lastFret = (c.m_gridSize & 0x0F) - 1;
    for (int s = 0; s < Strings(c); ++s) {
      unsigned short& cell = c.m_strings[s];
      // Bit 7 of a cell marks a barre, and bits 8 to 11 hold its fret. Moving down turns 0x0380
      // into 0x0280 and leaves fret 0 alone; moving up with five fret lines stops at fret 4. Other
      // cells are not touched.
      if ((cell & 0x80) == 0) continue;
      const int fret = (cell >> 8) & 0x0F;
      const int moved = direction < 0 ? (fret != 0 ? fret - 1 : fret) : (fret < lastFret ? fret + 1 : fret);
      cell = static_cast<unsigned short>((cell & ~0x0F00) | (moved << 8));
    }
  }
}

int CGuchLibrary::CompareLabels(const void* pa, const void* pb) {
  if (pa == nullptr || pb == nullptr) return pa == pb ? 0 : pa == nullptr ? 1 : -1;
  const CGuitarChunkData& a = Record(pa);
  const CGuitarChunkData& b = Record(pb);
  if (int d = CompareRoots(a.m_root, b.m_root)) return Sign(d);
  const std::string extA = Text(a.m_extension, sizeof a.m_extension);
  const std::string extB = Text(b.m_extension, sizeof b.m_extension);
  const std::string altA = Text(a.m_alteration, sizeof a.m_alteration);
  const std::string altB = Text(b.m_alteration, sizeof b.m_alteration);
  // Kinds are compared as NormalizeChordKind returns them, so spellings it maps to the same text
  // count as equal.
  std::string kindA(NormalizeChordKind(Text(a.m_kind, sizeof a.m_kind).c_str(), true).GetString());
  std::string kindB(NormalizeChordKind(Text(b.m_kind, sizeof b.m_kind).c_str(), true).GetString());
  // A plain chord written without kind is its major form.
  if (extA.empty() && extB.empty() && altA.empty() && altB.empty()) {
    // Applies only when both records lack extension and alteration. If both carry the extension
    // "9", an empty kind still differs from "maj".
    if (kindA.empty()) kindA = "maj";
    if (kindB.empty()) kindB = "maj";
  }
  if (int d = kindA.compare(kindB)) return Sign(d);
  if (int d = extA.compare(extB)) return Sign(d);
  // Alterations ignore case, while kind and extension are compared exactly.
  if (int d = CString::CompareIgnoringCase(altA.c_str(), altB.c_str())) return Sign(d);
  return Sign(CompareRoots(a.m_bass, b.m_bass));
}

int CGuchLibrary::CompareFretboards(const void* pa, const void* pb) {
  if (pa == nullptr || pb == nullptr) return pa == pb ? 0 : pa == nullptr ? 1 : -1;
  const CGuitarChunkData& a = Record(pa);
  const CGuitarChunkData& b = Record(pb);
  // The mask drops the primary bit, so two records that differ only in that mark are the same
  // chord for FindChord.
  if (int d = (a.m_gridPosition & 0x0F) - (b.m_gridPosition & 0x0F)) return Sign(d);
  if (int d = Strings(a) - Strings(b)) return Sign(d);
  if (int d = (a.m_gridSize & 0x0F) - (b.m_gridSize & 0x0F)) return Sign(d);
  // The string counts are equal by now, so the count of a serves for both.
  for (int s = 0; s < Strings(a); ++s)
    if (int d = static_cast<int>(a.m_strings[s]) - static_cast<int>(b.m_strings[s])) return Sign(d);
  return 0;
}

int CGuchLibrary::CompareChords(const void* a, const void* b) {
  if (int d = CompareLabels(a, b)) return d;
  return CompareFretboards(a, b);
}

int CGuchLibrary::CompareChordsPrim(const void* pa, const void* pb) {
  if (int d = CompareLabels(pa, pb)) return d;
  // Equal labels with a null pointer mean that both are null; returning here keeps Record from
  // dereferencing them.
  if (pa == nullptr || pb == nullptr) return 0;
  const bool primaryA = (Record(pa).m_gridPosition & PRIMARY) != 0;
  const bool primaryB = (Record(pb).m_gridPosition & PRIMARY) != 0;
  if (primaryA != primaryB) return primaryA ? -1 : 1;
  return CompareFretboards(pa, pb);
}
