/*
 * Fills, searches, merges and streams a table of fixed-size text styles. A new table is sized
 * first and then given its five built-in entries from a constant table. Imports go through
 * AddTextStyleExt, which reuses an equal entry or appends a copy, so a caller can translate one
 * table's indices into another's. SaveStyle and LoadStyle walk the same fields in the same order,
 * so a change to one needs the same change in the other.
 */
#include "score-base/user-libraries/CETextStyleMgr.h"

#include <cstdio>
#include <cstring>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/CString.h"

namespace {

struct BuiltInStyle {
  unsigned int nameId;
  LONG height;
  bool setsFont;  // weight, italic and colour are set; otherwise only entry 1 sets its colour
  LONG weight;
  BYTE italic;
};

const BuiltInStyle kBuiltIn[CETextStyleMgr::kBuiltInStyles] = {
    {24580, -16, false, 0, 0}, {24581, -13, false, 0, 0}, {33209, -32, true, 700, 1},
    {33208, -18, true, 700, 1}, {33210, -12, true, 700, 1},
};
const COLORREF kBlue = 0x00FF0000;
const char kBuiltInFace[] = "Times New Roman";

// The smallest stored style: two empty strings, 20 bytes of numbers, eight
// flag bytes, colour and extra value.
int SmallestStoredStyle(unsigned short version) {
  // Gives 42 bytes from the first encoded version on (2 * 3 + 36) and 40 before it. Load takes
  // this as the least each counted style can occupy.
  const int stringHeader = version >= QVF_FIRST_ENCODED_VERSION ? 3 : 2;
  return 2 * stringHeader + 20 + 8 + 8;
}

// Passes on the first width bytes of value as they lie in memory, so writing a flag with width 1
// relies on little-endian order.
void AddNumber(CQVFSaver& saver, uint32_t value, int width) {
  saver.AddNumber(reinterpret_cast<const char*>(&value), width);
}

template <class T>
void GetNumber(CQVFLoader& loader, T& value) {
  value = 0;
  loader.GetNumber(reinterpret_cast<char*>(&value), sizeof value);
}

void LoadText(CQVFLoader& loader, char* field, int size) {
  // Clears the whole field, so no bytes of an earlier, longer text remain behind a shorter one.
  std::memset(field, 0, size);
  loader.GetString(field, size, CEncodingConversion::UTF8);
}

}  // namespace

bool operator==(const tagETextStyle& a, const tagETextStyle& b) {
  // strncmp stops at the first zero, so leftover bytes behind a name do not make two styles
  // differ, and its bound covers a field filled without a terminator.
  return a.crColor == b.crColor && a.dwExtra == b.dwExtra && a.lf.lfHeight == b.lf.lfHeight &&
         a.lf.lfWidth == b.lf.lfWidth && a.lf.lfItalic == b.lf.lfItalic && a.lf.lfUnderline == b.lf.lfUnderline &&
         strncmp(a.szName, b.szName, sizeof a.szName) == 0 &&
         strncmp(a.lf.lfFaceName, b.lf.lfFaceName, sizeof a.lf.lfFaceName) == 0;
}

CETextStyleMgr::CETextStyleMgr() {
  SetSize(kBuiltInStyles);
  SetupDefaults();
}

// The base starts empty and Copy fills it, so the built-in styles are not set up first.
CETextStyleMgr::CETextStyleMgr(const CETextStyleMgr& other) : CArray() { Copy(other); }

CETextStyleMgr& CETextStyleMgr::operator=(const CETextStyleMgr& other) {
  Copy(other);
  return *this;
}

CETextStyleMgr::~CETextStyleMgr() {}

void CETextStyleMgr::SetupDefaults() {
  // The second bound lets a table with fewer than five entries be filled as far as it goes instead
  // of being written past its end.
  for (int i = 0; i < kBuiltInStyles && i < GetSize(); ++i) {
    tagETextStyle& style = ElementAt(i);
    const BuiltInStyle& b = kBuiltIn[i];
    CString name;
    name.LoadString(b.nameId);
    std::snprintf(style.szName, sizeof style.szName, "%s", name.GetString());
    style.lf.lfHeight = b.height;
    if (b.setsFont) {
      style.lf.lfWeight = b.weight;
      style.lf.lfItalic = b.italic;
      style.crColor = 0;
    } else if (i == 1) {
      style.crColor = kBlue;
    }
    style.lf.lfCharSet = 1;
    std::snprintf(style.lf.lfFaceName, sizeof style.lf.lfFaceName, "%s", kBuiltInFace);
  }
}

int CETextStyleMgr::AddRecogStyle(int size, bool italic) {
  // Works on a copy, so entry 0 stays as it is. Size 12 gives height -12 and the name "Recognition
  // 12".
  tagETextStyle style = ElementAt(0);
  style.lf.lfHeight = -size;
  style.lf.lfItalic = italic ? 1 : 0;
  std::snprintf(style.szName, sizeof style.szName, "Recognition %i", size);
  return Add(style);
}

int CETextStyleMgr::FindRecogStyle(int size, bool italic) const {
  // Starts behind the built-in entries, so a search for upright size 16 does not return entry 0,
  // whose height is also -16.
  for (int i = kBuiltInStyles; i < GetSize(); ++i) {
    const tagETextStyle& style = GetAt(i);
    if (style.lf.lfHeight == -size && (style.lf.lfItalic != 0) == italic) return i;
  }
  return -1;
}

int CETextStyleMgr::Find(const tagETextStyle& style) const {
  for (int i = 0; i < GetSize(); ++i)
    if (GetAt(i) == style) return i;
  return -1;
}

const tagETextStyle& CETextStyleMgr::EntryOrFirst(int i) const {
  static const tagETextStyle kEmpty = {};  // for a table with no entries at all
  if (GetSize() == 0) return kEmpty;
  return GetAt(i >= 0 && i < GetSize() ? i : 0);
}

int CETextStyleMgr::Find(const CETextStyleMgr* other, int i) const {
  return other->GetSize() == 0 ? -1 : Find(other->EntryOrFirst(i));
}

int CETextStyleMgr::AddTextStyleExt(const CETextStyleMgr* other, int i) {
  if (other->GetSize() == 0) return -1;
  const tagETextStyle style = other->EntryOrFirst(i);  // a copy: other may be this table
  const int found = Find(style);
  return found >= 0 ? found : Add(style);
}

void CETextStyleMgr::AddNonExistTextStyles(CETextStyleMgr* other, std::multimap<int, int>* map) {
  const int count = other->GetSize();
  for (int i = 0; i < count; ++i) {
    // Equal styles in other share one index here: if its entries 5 and 6 are equal and the first
    // is appended at 7, the map receives (5, 7) and (6, 7).
    const int j = AddTextStyleExt(other, i);
    if (map != nullptr) map->insert(std::make_pair(i, j));
  }
}

void CETextStyleMgr::Save(CQVFSaver& saver) const {
  AddNumber(saver, static_cast<uint32_t>(GetSize()), 4);
  for (int i = 0; i < GetSize(); ++i) SaveStyle(saver, i);
}

void CETextStyleMgr::SaveStyle(CQVFSaver& saver, int i) const {
  const tagETextStyle& s = EntryOrFirst(i);
  saver.AddString(s.szName, static_cast<int>(strnlen(s.szName, sizeof s.szName)), CEncodingConversion::UTF8);
  for (LONG v : {s.lf.lfHeight, s.lf.lfWidth, s.lf.lfEscapement, s.lf.lfOrientation, s.lf.lfWeight})
    AddNumber(saver, static_cast<uint32_t>(v), 4);
  for (BYTE v : {s.lf.lfItalic, s.lf.lfUnderline, s.lf.lfStrikeOut, s.lf.lfCharSet, s.lf.lfOutPrecision,
                 s.lf.lfClipPrecision, s.lf.lfQuality, s.lf.lfPitchAndFamily})
    AddNumber(saver, v, 1);
  saver.AddString(s.lf.lfFaceName, static_cast<int>(strnlen(s.lf.lfFaceName, sizeof s.lf.lfFaceName)),
                  CEncodingConversion::UTF8);
  AddNumber(saver, s.crColor, 4);
  AddNumber(saver, s.dwExtra, 4);
}

bool CETextStyleMgr::Load(CQVFLoader& loader) {
  uint32_t count = 0;
  GetNumber(loader, count);
  // The count is checked before the table is resized, so a damaged one cannot demand a huge
  // allocation, and the 64-bit product cannot overflow. At 42 bytes a style, a count of 3 needs
  // 126 bytes; with 125 left it is refused.
  const uint64_t remaining = loader.GetSize() - loader.GetPosition();
  if (loader.HasReadPastEnd() ||
      static_cast<uint64_t>(count) * SmallestStoredStyle(loader.GetVersion()) > remaining) {
    // Mark the stream damaged as a read past its end does.
    char probe = 0;
    loader.SetPosition(loader.GetSize());
    loader.GetNumber(&probe, 1);
    return false;
  }
  // Texts longer than empty can still run past the end after the count check; the result is then
  // false although the table has already been resized.
  SetSize(static_cast<int>(count));
  for (int i = 0; i < GetSize(); ++i) LoadStyle(loader, i);
  return !loader.HasReadPastEnd();
}

void CETextStyleMgr::LoadStyle(CQVFLoader& loader, int i) {
  // An empty table gets one entry, so that the fallback to entry 0 below has something to load
  // into.
  if (GetSize() == 0) SetSize(1);
  tagETextStyle& s = ElementAt(i >= 0 && i < GetSize() ? i : 0);
  LoadText(loader, s.szName, sizeof s.szName);
  GetNumber(loader, s.lf.lfHeight);
  GetNumber(loader, s.lf.lfWidth);
  GetNumber(loader, s.lf.lfEscapement);
  GetNumber(loader, s.lf.lfOrientation);
  GetNumber(loader, s.lf.lfWeight);
  for (BYTE* v : {&s.lf.lfItalic, &s.lf.lfUnderline, &s.lf.lfStrikeOut, &s.lf.lfCharSet, &s.lf.lfOutPrecision,
                  &s.lf.lfClipPrecision, &s.lf.lfQuality, &s.lf.lfPitchAndFamily})
    GetNumber(loader, *v);
  LoadText(loader, s.lf.lfFaceName, sizeof s.lf.lfFaceName);
  GetNumber(loader, s.crColor);
  GetNumber(loader, s.dwExtra);
}
