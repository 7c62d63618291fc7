/*
 * Loads a RIFX score file into one memory image and indexes its setup and data sections for the
 * accessors. Load runs the steps in a fixed order and stops at the first failure: each later step
 * relies on pointers the setup step stored, such as the information chunk, the table of fixed
 * lengths and the setup list itself. The chunk walks return the next sibling or null after Fits
 * has checked its bounds; the tag walks also need the length table, so they find nothing before
 * the setup section is indexed. Index entries point into the image and hold only while its buffer
 * is unchanged.
 */
#include "file-formats/niff/CNiffRead.h"

#include <cstring>
#include <new>

#include "file-formats/niff/CNiffUnits.h"
#include "file-formats/niff/FinChunk.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/Win32Resources.h"

namespace {

// The position in this table is the chunk type number, so entries must keep their order and new
// ones belong at the end, with kChunkTypes raised to match. Slot 0 is a placeholder for codes that
// are not listed.
const DWORD kChunkTypeIds[CNiffRead::kChunkTypes] = {
    0,
    FourCC("pghd"), FourCC("syhd"), FourCC("sthd"), FourCC("barl"), FourCC("clef"), FourCC("time"),
    FourCC("keys"), FourCC("stem"), FourCC("note"), FourCC("tmsl"), FourCC("rest"), FourCC("beam"),
    FourCC("slur"), FourCC("tie "), FourCC("acdl"), FourCC("augd"), FourCC("artc"), FourCC("ornm"),
    FourCC("rept"), FourCC("dynm"), FourCC("hrpn"), FourCC("tmlo"), FourCC("tupl"), FourCC("arpg"),
    FourCC("fing"), FourCC("glis"), FourCC("gttb"), FourCC("port"), FourCC("chrd"), FourCC("figb"),
    FourCC("pren"), FourCC("pdlo"), FourCC("text"), FourCC("tmpo"), FourCC("altg"), FourCC("pdlp"),
    FourCC("lyrc"), FourCC("octv"), FourCC("gtgr"), FourCC("user")};

// The INFO codes shown in the information record, in the order of their
// labels.
const DWORD kRiffInfo[8] = {FourCC("IART"), FourCC("ICOP"), FourCC("IENG"), FourCC("IGNR"),
                            FourCC("INAM"), FourCC("ISFT"), FourCC("ISRF"), FourCC("ITCH")};

// The software text of files from the product this one continues; their
// staves all end at their system's right edge.
const char kEarlierProduct[] = "VELANTOR's KARVUNEL";

// Assembles the value byte by byte, so neither host byte order nor alignment matters: 00 00 01 2C
// gives 300. The casts come before the shifts so that a top byte of 0x80 or more does not shift
// into the sign of an int.
DWORD BigEndian32(const BYTE* p) {
  return (static_cast<DWORD>(p[0]) << 24) | (static_cast<DWORD>(p[1]) << 16) | (static_cast<DWORD>(p[2]) << 8) |
         static_cast<DWORD>(p[3]);
}

// The room a chunk takes in its parent: header, data and pad byte.
size_t EvenLength(DWORD size) { return 8 + static_cast<size_t>(size) + (size & 1); }

// The text of a chunk's data up to its first zero byte.
CString ChunkText(const BYTE* chunk) {
  const DWORD size = CNiffRead::ChunkSize(chunk);
  const char* text = reinterpret_cast<const char*>(chunk + 8);
  // The chunk's size bounds the search, so a text that fills its data without a terminating zero
  // is still read correctly.
  return CString(text, static_cast<int>(strnlen(text, size)));
}

}  // namespace

int CNiffRead::MapChunkIDToType(DWORD id) {
  // Starts at 1 to pass over the placeholder; 0 is the answer for a code that is not found.
  for (int i = 1; i < kChunkTypes; ++i)
    if (kChunkTypeIds[i] == id) return i;
  return 0;
}

DWORD CNiffRead::MapChunkTypeToID(int type) { return type > 0 && type < kChunkTypes ? kChunkTypeIds[type] : 0; }

DWORD CNiffRead::ChunkId(const BYTE* chunk) { return BigEndian32(chunk); }
DWORD CNiffRead::ChunkSize(const BYTE* chunk) { return BigEndian32(chunk + 4); }

bool CNiffRead::IsList(const BYTE* chunk, DWORD type) {
  // The conditions run in this order for a reason: the size must be known to cover the four type
  // bytes before ListType reads them.
  return chunk != nullptr && ChunkId(chunk) == FourCC("LIST") && ChunkSize(chunk) >= 4 && ListType(chunk) == type;
}

// The readers compare the field's end with the chunk's stated size only. The chunk must therefore
// come from a walk that has already checked that size against the image. A null chunk also yields
// the default.
long CNiffRead::ReadS16(const BYTE* chunk, size_t at, long missing) {
  if (chunk == nullptr || at + 2 > ChunkSize(chunk)) return missing;
  const BYTE* p = chunk + 8 + at;
  // The narrowing cast restores the sign: FF FE becomes 65534 and then -2.
  return static_cast<int16_t>((p[0] << 8) | p[1]);
}

long CNiffRead::ReadS32(const BYTE* chunk, size_t at, long missing) {
  if (chunk == nullptr || at + 4 > ChunkSize(chunk)) return missing;
  return static_cast<int32_t>(BigEndian32(chunk + 8 + at));
}

long CNiffRead::ReadU8(const BYTE* chunk, size_t at, long missing) {
  if (chunk == nullptr || at + 1 > ChunkSize(chunk)) return missing;
  return chunk[8 + at];
}

long CNiffRead::ReadS8(const BYTE* chunk, size_t at, long missing) {
  if (chunk == nullptr || at + 1 > ChunkSize(chunk)) return missing;
  return static_cast<int8_t>(chunk[8 + at]);
}

// Tells whether a chunk's header and data lie between the image start and the given end. A pad
// byte is not demanded.
bool CNiffRead::Fits(const BYTE* chunk, const BYTE* end) const {
  if (chunk == nullptr || chunk < m_Image.data() || end > End() || chunk > end) return false;
  const size_t room = static_cast<size_t>(end - chunk);
  // The room for a header is tested first, because ChunkSize reads bytes 4 to 7. The size is then
  // compared with what is left instead of being added to the pointer, so a huge stated size cannot
  // wrap around. A chunk starting exactly at the end has no room and fails, which is how the walks
  // stop.
  return room >= 8 && ChunkSize(chunk) <= room - 8;
}

// Measures without loading: the RIFX size plus its header and pad byte. A stated size of 101 gives
// 8 + 101 + 1 = 110, and the file must hold all of it. Bytes beyond that length are accepted here
// but not counted, so they never reach the image. The ffin flag is written only once the form is
// recognised.
size_t CNiffRead::NiffReadLength(const char* path, int* code, bool* ffin) {
  CFile file(path, CFile::modeRead | CFile::typeBinary);
  BYTE head[13] = {};
  const UINT got = file.Read(head, sizeof head);
  if (got < sizeof head || BigEndian32(head) != FourCC("RIFX")) {
    *code = NIFF_ERR_NOT_NIFF;
    return 0;
  }
  const DWORD form = BigEndian32(head + 8);
  if (form != FourCC("FFIN") && form != FourCC("NIFF")) {
    *code = NIFF_ERR_NOT_NIFF;
    return 0;
  }
  if (ffin != nullptr) *ffin = form == FourCC("FFIN");
  const size_t length = EvenLength(BigEndian32(head + 4));
  if (length > file.GetLength()) {
    *code = NIFF_ERR_SHORT;
    return 0;
  }
  *code = NIFF_OK;
  return length;
}

int CNiffRead::ReadImage(const char* path) {
  int code = NIFF_OK;
  const size_t length = NiffReadLength(path, &code, &m_bFFIN);
  if (code != NIFF_OK) return code;
  try {
    m_Image.assign(length, 0);
  } catch (const std::bad_alloc&) {
    return NIFF_ERR_MEMORY;
  }
  CFile file(path, CFile::modeRead | CFile::typeBinary);
  size_t done = 0;
  while (done < length) {
    // Each read asks for at most 0x40000000 bytes, so the size_t remainder always fits the UINT
    // count; the loop also copes with reads that return less than asked.
    const UINT want = static_cast<UINT>(length - done > 0x40000000 ? 0x40000000 : length - done);
    const UINT got = file.Read(m_Image.data() + done, want);
    if (got == 0) return NIFF_ERR_SHORT;  // the file shrank since it was measured
    done += got;
  }
  return NIFF_OK;
}

// The version and unit checks read the information chunk, and the data section is found from the
// setup list, so neither can move ahead of ProcessSetupSection. CorrectGraphData runs only on a
// file that passed everything else.
int CNiffRead::Load(const char* path) {
  int code = ReadImage(path);
  if (code == NIFF_OK) code = ProcessSetupSection();
  if (code == NIFF_OK) code = ValidateNIFFVersion() < 0 ? NIFF_ERR_VERSION : NIFF_OK;
  if (code == NIFF_OK) code = GetNiffUnits();
  if (code == NIFF_OK) code = ProcessDataSection();
  if (code == NIFF_OK) code = FillGraphData();
  if (code == NIFF_OK) CorrectGraphData();
  return code;
}

BOOL CNiffRead::Open(const char* path) {
  const int code = Load(path);
  // The version failure must be handled before the general case: its message takes the version
  // text as a second insertion, and ShowErrorMsgBox has no case for this code and would return
  // TRUE.
  if (code == NIFF_ERR_VERSION) {
    CString version;
    if (m_pInfo != nullptr) {
      const char* text = reinterpret_cast<const char*>(ChunkData(m_pInfo));
      version = CString(text, static_cast<int>(strnlen(text, 7)));
    }
    CString message;
    AfxFormatString2(message, IDS_NIFF_ERR_VERSION, path, version);
    AfxMessageBox(message, MB_ICONINFORMATION);
    return FALSE;
  }
  return code == NIFF_OK ? TRUE : ShowErrorMsgBox(code, path);
}

BOOL CNiffRead::ShowErrorMsgBox(int code, const char* path) {
  UINT id = 0;
  UINT icon = 0;
  switch (code) {
    case NIFF_ERR_SHORT: id = IDS_NIFF_ERR_SHORT; break;
    case NIFF_ERR_NOT_NIFF: id = IDS_NIFF_ERR_NOT_NIFF; break;
    case NIFF_ERR_MEMORY: id = IDS_NIFF_ERR_MEMORY; icon = MB_ICONSTOP; break;
    case NIFF_ERR_SETUP: id = IDS_NIFF_ERR_SETUP; break;
    case NIFF_ERR_DATA: id = IDS_NIFF_ERR_DATA; break;
    case NIFF_ERR_UNITS: id = IDS_NIFF_ERR_UNITS; icon = MB_ICONINFORMATION; break;
    default: return TRUE;
  }
  CString message;
  AfxFormatString1(message, id, path);
  AfxMessageBox(message, icon);
  return FALSE;
}

// Steps to the following sibling, bounded by the image end and not by any parent list. It
// therefore suits top-level sections; inside a list GetNextListChunk keeps the walk within bounds.
const BYTE* CNiffRead::GetNextChunk(const BYTE* chunk) const {
  if (!Fits(chunk, End())) return nullptr;
  const size_t step = EvenLength(ChunkSize(chunk));
  // An odd-sized chunk at the very end of the image may lack its pad byte, which makes the step
  // larger than the bytes left.
  if (step > static_cast<size_t>(End() - chunk)) return nullptr;
  const BYTE* next = chunk + step;
  return Fits(next, End()) ? next : nullptr;
}

// Pass null to get the first child, then the previous result to get the next. A null list, a chunk
// that is not a list and a list holding only its type all return null, so callers can loop without
// testing first.
const BYTE* CNiffRead::GetNextListChunk(const BYTE* list, const BYTE* child) const {
  if (!Fits(list, End()) || ChunkId(list) != FourCC("LIST") || ChunkSize(list) <= 4) return nullptr;
  // Children start after the 8-byte header and the 4-byte list type.
  const BYTE* first = list + 12;
  const BYTE* end = list + 8 + ChunkSize(list);
  const BYTE* next = first;
  if (child != nullptr) {
    if (child < first || !Fits(child, end)) return nullptr;
    const size_t step = EvenLength(ChunkSize(child));
    // Reaching the end exactly, or passing it by the last child's pad byte, both mean there is no
    // further child.
    if (step >= static_cast<size_t>(end - child)) return nullptr;
    next = child + step;
  }
  return Fits(next, end) ? next : nullptr;
}

// The search resumes after the given child, or from the start for null. Type 0 matches whatever
// MapChunkIDToType does not list, nested lists included.
const BYTE* CNiffRead::GetSpecifiedListChunk(const BYTE* list, int type, const BYTE* child) const {
  for (const BYTE* c = GetNextListChunk(list, child); c != nullptr; c = GetNextListChunk(list, c))
    if (MapChunkIDToType(ChunkId(c)) == type) return c;
  return nullptr;
}

// Unlike the walks, which simply stop at a bad child, this reports it, so that damage is not
// mistaken for the end of the list. Leftover bytes too few for a header count as damage too.
bool CNiffRead::ChildrenFit(const BYTE* list) const {
  if (!Fits(list, End())) return false;
  const BYTE* end = list + 8 + ChunkSize(list);
  const BYTE* at = list + 12;
  while (at < end) {
    if (!Fits(at, end)) return false;
    // The last child's pad byte may lie just past an odd list size.
    const size_t step = EvenLength(ChunkSize(at));
    // For example, a list of size 15 with one 3-byte child has 11 bytes after its type, while the
    // child's step is 12; the list is still accepted.
    if (step >= static_cast<size_t>(end - at)) return true;
    at += step;
  }
  return true;
}

// Entries are 8 bytes, a chunk code and then its length. The first match wins and its position is
// returned; length is left untouched when nothing matches, and may be null.
int CNiffRead::FindInCLT(DWORD code, long* length) const {
  for (long i = 0; m_pCLT != nullptr && i < m_nCLTEntries; ++i) {
    const BYTE* entry = ChunkData(m_pCLT) + 8 * i;
    if (BigEndian32(entry) == code) {
      if (length != nullptr) *length = static_cast<int32_t>(BigEndian32(entry + 4));
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Tags follow the fixed part of a chunk, whose length comes from the table and not from the chunk
// itself. A chunk whose code is missing there, or has a negative length, yields no tags.
const BYTE* CNiffRead::GetNextTag(const BYTE* chunk, const BYTE* tag) const {
  if (!Fits(chunk, End())) return nullptr;
  long fixed = -1;
  if (FindInCLT(ChunkId(chunk), &fixed) < 0 || fixed < 0 || ChunkSize(chunk) <= static_cast<DWORD>(fixed))
    return nullptr;
  const BYTE* first = chunk + 8 + fixed;
  const BYTE* end = chunk + 8 + ChunkSize(chunk);
  const BYTE* next = first;
  if (tag != nullptr) {
    if (tag < first || tag + 2 > end) return nullptr;
    // A tag is a code byte, a length byte, the value and a pad byte when the length is odd: length
    // 3 steps 2 + 3 + 1 = 6 bytes.
    next = tag + 2 + tag[1] + (tag[1] & 1);
  }
  // A tag belongs to the chunk while its header and value lie inside it.
  if (next + 2 > end || next + 2 + next[1] > end) return nullptr;
  return next;
}

const BYTE* CNiffRead::GetSpecifiedTag(const BYTE* chunk, int code) const {
  for (const BYTE* t = GetNextTag(chunk, nullptr); t != nullptr; t = GetNextTag(chunk, t))
    if (t[0] == code) return t;
  return nullptr;
}

// The text ends at its zero byte or at the end of the table. An offset of -1, the default
// ReadStringRef gives for a missing field, yields an empty string.
CString CNiffRead::GetString(long offset) const {
  if (m_pStrings == nullptr || offset < 0 || static_cast<size_t>(offset) >= m_nStringsSize) return CString();
  const char* text = reinterpret_cast<const char*>(m_pStrings + offset);
  return CString(text, static_cast<int>(strnlen(text, m_nStringsSize - static_cast<size_t>(offset))));
}

int CNiffRead::ProcessSetupSection() {
  // The setup list must be the first chunk after the 12-byte file header. Fits is called first
  // below, since IsList reads the header without checking bounds.
  const BYTE* setup = m_Image.data() + 12;
  if (!Fits(setup, End()) || !IsList(setup, FourCC("setp")) || !ChildrenFit(setup)) return NIFF_ERR_SETUP;
  m_pSetup = setup;
  // Children may come in any order and unknown ones are passed over. When a single chunk such as
  // the string table is repeated, the last one wins, while repeated part and font lists add to the
  // same vector.
  for (const BYTE* c = GetNextListChunk(setup, nullptr); c != nullptr; c = GetNextListChunk(setup, c)) {
    const DWORD id = ChunkId(c);
    if (id == FourCC("nnfo")) {
      m_pInfo = c;
    } else if (id == FourCC("clt ")) {
      m_pCLT = c;
      m_nCLTEntries = static_cast<long>(ChunkSize(c) / 8);
    } else if (id == FourCC("stbl")) {
      m_pStrings = ChunkData(c);
      m_nStringsSize = ChunkSize(c);
    } else if (IsList(c, FourCC("prts")) || IsList(c, FourCC("fnts"))) {
      // Room for one chunk of the smallest size (header and short fixed
      // part) per that many bytes of the list; shorter children beyond the
      // room are left out.
      const bool parts = ListType(c) == FourCC("prts");
      // IsList has ensured a size of at least 4, so the subtraction cannot wrap. A part list of
      // size 40 has room for (40 - 4) / 18 = 2 entries.
      const size_t room = (ChunkSize(c) - 4) / (parts ? 18 : 17);
      std::vector<const BYTE*>& into = parts ? m_Parts : m_Fonts;
      const DWORD want = parts ? FourCC("part") : FourCC("fntd");
      for (const BYTE* p = GetNextListChunk(c, nullptr); p != nullptr && into.size() < room;
           p = GetNextListChunk(c, p))
        if (ChunkId(p) == want) into.push_back(p);
    } else if (IsList(c, FourCC("grup"))) {
      m_pGrouping = GetNextListChunk(c, nullptr);
      // The count is derived from the list's size at 13 bytes per chunk, not by walking the
      // children.
      m_nGroupings = static_cast<int>((ChunkSize(c) - 4) / 13);
    } else if (IsList(c, FourCC("INFO"))) {
      m_pInfoList = c;
      for (const BYTE* e = GetNextListChunk(c, nullptr); e != nullptr; e = GetNextListChunk(c, e))
        if (ChunkId(e) == FourCC("ISFT") && ChunkSize(e) >= sizeof kEarlierProduct - 1 &&
            std::memcmp(ChunkData(e), kEarlierProduct, sizeof kEarlierProduct - 1) == 0)
          m_bEarlierProduct = true;
    }
  }
  // The information chunk must hold its 14 bytes for the fields read later.
  if (m_pInfo == nullptr || ChunkSize(m_pInfo) < 14 || m_pCLT == nullptr || m_nCLTEntries == 0 || m_Parts.empty())
    return NIFF_ERR_SETUP;
  long partLength = 0;
  // Needs the whole section read, as the table may come after the parts. A fixed part of 14 bytes
  // is a 2-byte id, two 4-byte string references and four single bytes; with 2-byte references it
  // would be 10.
  m_bLongOffsets = FindInCLT(FourCC("part"), &partLength) >= 0 && partLength == 14;
  return NIFF_OK;
}

// Files of the FFIN form take version 1 without their text being looked at. The failure code is
// negative, which is what Load tests for, and leaves m_nVersion unchanged.
int CNiffRead::ValidateNIFFVersion() {
  if (m_bFFIN) return m_nVersion = 1;
  const char* text = reinterpret_cast<const char*>(ChunkData(m_pInfo));
  const CString version(text, static_cast<int>(strnlen(text, 8)));
  if (version == "6a") return m_nVersion = 0;
  if (version == "6b") return m_nVersion = 1;
  return NIFF_ERR_VERSION;
}

int CNiffRead::GetNiffUnits() {
  m_nStdUnits = static_cast<int>(ReadU8(m_pInfo, 9));
  m_nAbsUnits = static_cast<int>(ReadS16(m_pInfo, 10));
  if (m_nStdUnits > 3 || m_nAbsUnits < 0) return NIFF_ERR_UNITS;
  // A count of 0 means the file gives none, and a default for the unit kind is filled in before
  // the per-inch check below.
  if (m_nAbsUnits == 0)
    m_nAbsUnits = m_nStdUnits == 1 ? 300 : m_nStdUnits == 2 ? CNiffUnitScale::DPIToPPCM(300) : 1;
  // Units per inch is what the page scale divides by. Without standard
  // units there is no way to inches (0), and 16 bits can wrap to 0 or
  // below: such files are refused.
  if (GetUnitsPerInch() <= 0) return NIFF_ERR_UNITS;
  return NIFF_OK;
}

int CNiffRead::GetUnitsPerInch() const {
  long perInch = 0;
  switch (m_nStdUnits) {
    case 1: perInch = m_nAbsUnits; break;
    // An inch is 2.54 cm, so 118 units per centimetre give 118 * 254 / 100 = 299, rounded down.
    case 2: perInch = m_nAbsUnits * 254L / 100; break;
    case 3: perInch = m_nAbsUnits * 72L; break;
    default: break;
  }
  // Keeps the low 16 bits as a signed value: 500 units per point make 36000, which becomes -29536
  // and is refused by GetNiffUnits.
  return static_cast<int16_t>(static_cast<uint16_t>(perInch));
}

int CNiffRead::ProcessDataSection() {
  // The data list must directly follow the setup list. GetNextChunk may return null, which IsList
  // answers with false.
  const BYTE* data = GetNextChunk(m_pSetup);
  if (!IsList(data, FourCC("data")) || !ChildrenFit(data)) return NIFF_ERR_DATA;
  // First pass: check every level the index reaches and count.
  size_t pages = 0, systems = 0, staves = 0;
  for (const BYTE* p = GetNextListChunk(data, nullptr); p != nullptr; p = GetNextListChunk(data, p)) {
    if (!IsList(p, FourCC("page"))) continue;
    // A page, like a staff further down, needs at least one child, because its first child serves
    // as its header.
    if (!ChildrenFit(p) || GetNextListChunk(p, nullptr) == nullptr) return NIFF_ERR_DATA;
    ++pages;
    for (const BYTE* s = GetNextListChunk(p, nullptr); s != nullptr; s = GetNextListChunk(p, s)) {
      if (!IsList(s, FourCC("syst"))) continue;
      if (!ChildrenFit(s)) return NIFF_ERR_DATA;
      ++systems;
      for (const BYTE* t = GetNextListChunk(s, nullptr); t != nullptr; t = GetNextListChunk(s, t)) {
        if (!IsList(t, FourCC("staf"))) continue;
        if (!ChildrenFit(t) || GetNextListChunk(t, nullptr) == nullptr) return NIFF_ERR_DATA;
        ++staves;
      }
    }
  }
  try {
    // Reserving the exact counts confines the vectors' allocation to this block, where failure can
    // be reported; the second pass then appends without reallocating. Both passes must select the
    // same lists for that to hold.
    m_Pages.reserve(pages);
    m_Systems.reserve(systems);
    m_Staves.reserve(staves);
  } catch (const std::bad_alloc&) {
    return NIFF_ERR_MEMORY;
  }
  // Second pass: the records in file order.
  for (const BYTE* p = GetNextListChunk(data, nullptr); p != nullptr; p = GetNextListChunk(data, p)) {
    if (!IsList(p, FourCC("page"))) continue;
    NiffPageRec page;
    page.list = p;
    // Systems are appended while their page is being read, so the current size is the index its
    // first system will get. If page 0 has two systems, page 1 starts at 2.
    page.firstSystem = static_cast<int>(m_Systems.size());
    for (const BYTE* s = GetNextListChunk(p, nullptr); s != nullptr; s = GetNextListChunk(p, s)) {
      if (!IsList(s, FourCC("syst"))) continue;
      NiffSystemRec system;
      system.list = s;
      // The page is appended only after its systems, so the vector's size is already this page's
      // index. The staff's link to its system below works the same way.
      system.page = static_cast<int>(m_Pages.size());
      system.firstStaff = static_cast<int>(m_Staves.size());
      for (const BYTE* t = GetNextListChunk(s, nullptr); t != nullptr; t = GetNextListChunk(s, t)) {
        if (!IsList(t, FourCC("staf"))) continue;
        NiffStaffRec staff;
        staff.list = t;
        staff.system = static_cast<int>(m_Systems.size());
        // The first child is taken as the header whatever its code. A tag that is missing or too
        // short leaves the record's default in place: -1 for both ids and 5 lines.
        const BYTE* header = GetNextListChunk(t, nullptr);
        const BYTE* tag = GetSpecifiedTag(header, 0x20);
        if (tag != nullptr && tag[1] >= 2) staff.partId = static_cast<int16_t>((tag[2] << 8) | tag[3]);
        tag = GetSpecifiedTag(header, 0x1D);
        if (tag != nullptr && tag[1] >= 1) staff.lines = tag[2];
        tag = GetSpecifiedTag(header, 0x12);
        if (tag != nullptr && tag[1] >= 2) staff.staffId = static_cast<int16_t>((tag[2] << 8) | tag[3]);
        m_Staves.push_back(staff);
        ++system.staves;
      }
      m_Systems.push_back(system);
      ++page.systems;
    }
    m_Pages.push_back(page);
  }
  return NIFF_OK;
}

// The index counts through the whole score, not within a parent, and a value out of range gives
// null; the system and staff versions behave alike.
const NiffPageRec* CNiffRead::GetPageRec(int i) const {
  return i >= 0 && i < GetNumOfPagesInScore() ? &m_Pages[i] : nullptr;
}
const NiffSystemRec* CNiffRead::GetSystemRec(int i) const {
  return i >= 0 && i < GetSystemCount() ? &m_Systems[i] : nullptr;
}
const NiffStaffRec* CNiffRead::GetStaffRec(int i) const {
  return i >= 0 && i < GetStaffCount() ? &m_Staves[i] : nullptr;
}

bool CNiffRead::GetPartDescr(int i, NiffPartDescr* part) const {
  const BYTE* c = GetPartChunk(i);
  if (c == nullptr) return false;
  // Both string references share one width and shift everything behind them: the staff count is at
  // offset 6 in the short form and at 10 in the long one. Fields beyond the chunk's data take the
  // reader's default.
  const size_t w = m_bLongOffsets ? 4 : 2;
  part->id = static_cast<int>(ReadS16(c, 0, -1));
  part->name = ReadStringRef(c, 2);
  part->abbr = ReadStringRef(c, 2 + w);
  part->staves = static_cast<int>(ReadU8(c, 2 + 2 * w));
  part->midiChannel = static_cast<int>(ReadS8(c, 3 + 2 * w, -1));
  part->midiCable = static_cast<int>(ReadS8(c, 4 + 2 * w, -1));
  part->transpose = static_cast<int>(ReadS8(c, 5 + 2 * w));
  return true;
}

void CNiffRead::GetNiffInfo(NiffInfoStruct* info) const {
  *info = NiffInfoStruct();
  // Without an information chunk the record stays blank, with no texts and a count of 0.
  if (m_pInfo == nullptr) return;
  const char* text = reinterpret_cast<const char*>(ChunkData(m_pInfo));
  info->version = CString(text, static_cast<int>(strnlen(text, 8)));
  const long program = ReadU8(m_pInfo, 8);
  // The six program texts have consecutive ids, so type 1 maps to the first one and type 6 to the
  // fifth after it.
  info->programType.LoadString(program >= 1 && program <= 6 ? IDS_NIFF_INFO_PROGRAM1 + program - 1
                                                            : IDS_NIFF_INFO_UNKNOWN);
  const int abs = m_nAbsUnits;
  switch (m_nStdUnits) {
    case 1: info->units.Format(IDS_NIFF_INFO_INCHES, abs); break;
    case 2: info->units.Format(IDS_NIFF_INFO_CENTIMETRES, abs * 100); break;
    case 3: info->units.Format(IDS_NIFF_INFO_POINTS, abs); break;
    default: info->units.LoadString(IDS_NIFF_INFO_UNKNOWN); break;
  }
  const long ticks = ReadS16(m_pInfo, 12, -1);
  // -1 is tested apart from the other values: it selects the no-MIDI text, while 0 and the
  // remaining negative numbers are shown as unknown.
  if (ticks == -1)
    info->midiTicks.LoadString(IDS_NIFF_INFO_NO_MIDI);
  else if (ticks > 0)
    info->midiTicks.Format(IDS_NIFF_INFO_MIDI, static_cast<int>(ticks));
  else
    info->midiTicks.LoadString(IDS_NIFF_INFO_UNKNOWN);
  // Rows follow the file's order, not that of the code table, and a repeated code takes another
  // row. The limit of 8 protects the fixed arrays, and a null list ends the loop at once.
  for (const BYTE* e = GetNextListChunk(m_pInfoList, nullptr); e != nullptr && info->infoCount < 8;
       e = GetNextListChunk(m_pInfoList, e)) {
    for (int k = 0; k < 8; ++k) {
      if (ChunkId(e) != kRiffInfo[k]) continue;
      info->infoLabel[info->infoCount].LoadString(IDS_NIFF_INFO_LABEL + k);
      info->infoValue[info->infoCount] = ChunkText(e);
      ++info->infoCount;
      break;
    }
  }
  info->pages.Format("%u", static_cast<unsigned>(m_Pages.size()));
  info->systems.Format("%u", static_cast<unsigned>(m_Systems.size()));
  info->staves.Format("%u", static_cast<unsigned>(m_Staves.size()));
}
