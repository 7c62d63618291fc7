// CNiffRead: reads a NIFF file, or one of the FFIN dialect this system
// writes, whole into memory, checks it and indexes its setup section and
// the page, system and staff lists of its data section; the importer then
// walks chunks, tags and strings in place through pointers into the image.
//
// Every pointer handed out lies inside the image with its whole header and
// data: a chunk whose size runs past its parent ends the walk, and the
// sections the reader indexes refuse the file when a child does not fit.
// The reader walks a fixed number of levels (pages, systems, staves) and
// never recurses, so nesting in the file costs nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "framework/foundation/CRect.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

// Failure codes of the opening sequence.
enum {
  NIFF_OK = 0,
  NIFF_ERR_SHORT = -1,       // the file is shorter than its RIFX size says
  NIFF_ERR_NOT_NIFF = -2,    // not RIFX of form "NIFF" or "FFIN"
  NIFF_ERR_MEMORY = -3,      // no memory for the image or a record array
  NIFF_ERR_SETUP = -4,       // setup section missing, damaged or incomplete
  NIFF_ERR_DATA = -5,        // data section missing or damaged
  NIFF_ERR_VERSION = -6,     // version neither "6a" nor "6b"
  NIFF_ERR_UNITS = -7,       // bad units, or a required tag missing
};

const UINT IDS_NIFF_ERR_SHORT = 57360;
const UINT IDS_NIFF_ERR_SETUP = 57361;
const UINT IDS_NIFF_ERR_DATA = 57362;
const UINT IDS_NIFF_ERR_VERSION = 57363;
const UINT IDS_NIFF_ERR_UNITS = 57364;
const UINT IDS_NIFF_ERR_NOT_NIFF = 57365;
const UINT IDS_NIFF_ERR_MEMORY = 57366;
const UINT IDS_NIFF_INFO_UNKNOWN = 57369;
const UINT IDS_NIFF_INFO_NO_MIDI = 57370;
const UINT IDS_NIFF_INFO_INCHES = 57371;
const UINT IDS_NIFF_INFO_CENTIMETRES = 57372;
const UINT IDS_NIFF_INFO_POINTS = 57373;
const UINT IDS_NIFF_INFO_MIDI = 57374;
const UINT IDS_NIFF_INFO_PROGRAM1 = 57376;   // program types 1 to 6 follow in order
const UINT IDS_NIFF_INFO_LABEL = 57382;      // + position of the INFO code

// The information record for display.
struct NiffInfoStruct {
  CString version;
  CString programType;
  CString units;
  CString midiTicks;
  int infoCount = 0;
  CString infoLabel[8];
  CString infoValue[8];
  CString pages;
  CString systems;
  CString staves;
};

// The part description as read, in either width.
struct NiffPartDescr {
  int id = -1;
  long name = -1;
  long abbr = -1;
  int staves = 0;
  int midiChannel = -1;
  int midiCable = -1;
  int transpose = 0;
};

// The records of the data section. Sizes and rectangles are in the file's
// absolute units; the page geometry fills them after indexing.
struct NiffPageRec {
  const BYTE* list = nullptr;
  int firstSystem = 0;
  int systems = 0;
  int width = 0;
  int height = 0;
};

struct NiffSystemRec {
  const BYTE* list = nullptr;
  int page = 0;
  int firstStaff = 0;
  int staves = 0;
  CRect rect{0, 0, 0, 0};
  CRect boundBox{0, 0, 0, 0};
};

struct NiffStaffRec {
  const BYTE* list = nullptr;
  int system = 0;
  int partId = -1;
  int lines = 5;
  int staffId = -1;
  CRect rect{0, 0, 0, 0};
  CRect boundBox{0, 0, 0, 0};
};

// Navigation codes of SetCurrentPage, SetCurrentSystem and SetCurrentStaff:
// an index >= 0 selects that element.
enum { NIFF_NAV_LAST = -1, NIFF_NAV_NEXT = -2, NIFF_NAV_PREV = -3, NIFF_NAV_CLEAR = -4 };

class CNiffRead {
 public:
  // Chunk type numbers that the importer dispatches on (0: not listed).
  static constexpr int kChunkTypes = 41;
  static int MapChunkIDToType(DWORD id);
  static DWORD MapChunkTypeToID(int type);

  // The whole opening sequence; shows the message of the first failure.
  BOOL Open(const char* path);
  // The same sequence without messages: 0 or the first failure code.
  int Load(const char* path);
  // The length the image must have, or 0 with a failure code.
  static size_t NiffReadLength(const char* path, int* code, bool* ffin = nullptr);
  // True for codes that are not failures; else shows the code's message.
  static BOOL ShowErrorMsgBox(int code, const char* path);

  const BYTE* GetNextChunk(const BYTE* chunk) const;
  const BYTE* GetNextListChunk(const BYTE* list, const BYTE* child) const;
  const BYTE* GetSpecifiedListChunk(const BYTE* list, int type, const BYTE* child) const;
  const BYTE* GetNextTag(const BYTE* chunk, const BYTE* tag) const;
  const BYTE* GetSpecifiedTag(const BYTE* chunk, int code) const;
  int FindInCLT(DWORD code, long* length) const;
  CString GetString(long offset) const;
  void GetNiffInfo(NiffInfoStruct* info) const;

  // Chunk fields: code, data size and data; for a list its type.
  static DWORD ChunkId(const BYTE* chunk);
  static DWORD ChunkSize(const BYTE* chunk);
  static const BYTE* ChunkData(const BYTE* chunk) { return chunk + 8; }
  static DWORD ListType(const BYTE* list) { return ChunkId(list + 8); }
  static bool IsList(const BYTE* chunk, DWORD type);
  // A big-endian field of a chunk's data; the default when the data is
  // shorter than the field.
  static long ReadS16(const BYTE* chunk, size_t at, long missing = 0);
  static long ReadS32(const BYTE* chunk, size_t at, long missing = 0);
  static long ReadU8(const BYTE* chunk, size_t at, long missing = 0);
  static long ReadS8(const BYTE* chunk, size_t at, long missing = 0);
  // A string reference of the file's width (32 bits in the long form).
  long ReadStringRef(const BYTE* chunk, size_t at) const {
    return m_bLongOffsets ? ReadS32(chunk, at, -1) : ReadS16(chunk, at, -1);
  }

  bool IsFFIN() const { return m_bFFIN; }
  bool HasLongOffsets() const { return m_bLongOffsets; }
  bool IsEarlierProduct() const { return m_bEarlierProduct; }
  int GetVersionIndex() const { return m_nVersion; }
  int GetStdUnits() const { return m_nStdUnits; }
  int GetAbsUnits() const { return m_nAbsUnits; }
  // The file's units per inch, held in 16 signed bits as the page scale
  // takes it; the units check refuses files where it is not positive.
  int GetUnitsPerInch() const;
  int GetMidiTicks() const { return static_cast<int>(ReadS16(m_pInfo, 12, -1)); }
  size_t GetFileLength() const { return m_Image.size(); }

  int GetPartCount() const { return static_cast<int>(m_Parts.size()); }
  const BYTE* GetPartChunk(int i) const { return i >= 0 && i < GetPartCount() ? m_Parts[i] : nullptr; }
  bool GetPartDescr(int i, NiffPartDescr* part) const;
  int GetFontCount() const { return static_cast<int>(m_Fonts.size()); }
  const BYTE* GetFontChunk(int i) const { return i >= 0 && i < GetFontCount() ? m_Fonts[i] : nullptr; }
  const BYTE* GetGroupingChunk() const { return m_pGrouping; }
  int GetGroupingCount() const { return m_nGroupings; }
  const BYTE* GetInfoList() const { return m_pInfoList; }

  int GetNumOfPagesInScore() const { return static_cast<int>(m_Pages.size()); }
  int GetSystemCount() const { return static_cast<int>(m_Systems.size()); }
  int GetStaffCount() const { return static_cast<int>(m_Staves.size()); }
  const NiffPageRec* GetPageRec(int i) const;
  const NiffSystemRec* GetSystemRec(int i) const;
  const NiffStaffRec* GetStaffRec(int i) const;

  // ---- Page geometry and navigation
  // Counts and rectangles by indices: -1, or an empty rectangle or size,
  // for an index out of range. Systems count within their page and staves
  // within their system.
  int GetNumOfSystemsOnPage(int page) const;
  int GetNumOfStavesInSystem(int page, int system) const;
  int GetNumOfStaffLines(int page, int system, int staff) const;
  CSize GetPageSize(int page) const;
  CRect GetSystemRect(int page, int system) const;
  CRect GetSystemBoundBox(int page, int system) const;
  CRect GetStaffRect(int page, int system, int staff) const;
  CRect GetStaffBoundBox(int page, int system, int staff) const;
  int SetSystemBoundBox(int page, int system, const CRect* r);
  int SetStaffBoundBox(int page, int system, int staff, const CRect* r);
  void EmptyPageBoundBoxes(int page);
  void EmptyScoreBoundBoxes();

  static constexpr int kContexts = 8;
  int CreateContext();
  int CloseContext(int ctx);
  int DuplicateContext(int ctx);
  bool IsValidCtxHandle(int ctx) const { return ctx >= 0 && ctx < kContexts && m_Ctx[ctx].inUse; }
  int SetCurrentPage(int ctx, int code);
  int SetCurrentSystem(int ctx, int code);
  int SetCurrentStaff(int ctx, int code);
  int GetCurrentPage(int ctx) const { return IsValidCtxHandle(ctx) ? m_Ctx[ctx].page : -2; }
  int GetCurrentSystem(int ctx) const { return IsValidCtxHandle(ctx) ? m_Ctx[ctx].system : -2; }
  int GetCurrentStaff(int ctx) const { return IsValidCtxHandle(ctx) ? m_Ctx[ctx].staff : -2; }
  const NiffPageRec* GetCurrentPageDescr(int ctx) const;
  const NiffSystemRec* GetCurrentSystemDescr(int ctx) const;
  const NiffStaffRec* GetCurrentStaffDescr(int ctx) const;
  int GetNumOfSysOnCurPage(int ctx) const;
  int GetNumOfStvInCurSys(int ctx) const;
  CSize GetCurrentPageSize(int ctx) const;
  CRect GetCurrentSystemRect(int ctx) const;
  CRect GetCurrentSystemBoundBox(int ctx) const;
  CRect GetCurrentStaffRect(int ctx) const;
  CRect GetCurrentStaffBoundBox(int ctx) const;
  int SetCurrentSystemBoundBox(int ctx, const CRect* r);
  int SetCurrentStaffBoundBox(int ctx, const CRect* r);
  int GetCurrentStaffPartID(int ctx) const;
  int GetCurrentStaffLines(int ctx) const;
  int GetCurrentStaffID(int ctx) const;
  const BYTE* GetCurrentPageHdrChunk(int ctx) const;
  const BYTE* GetCurrentSystemHdrChunk(int ctx) const;
  const BYTE* GetCurrentStaffHdrChunk(int ctx) const;
  // 0: the first child after the staff header; -4 clears; any other code
  // the child after the current one (the header when none is current).
  const BYTE* SetCurrentSymbolChunk(int ctx, int code);
  const BYTE* SetCurrentSymbolTag(int ctx, int code);
  const BYTE* GetCurrentSymbolChunk(int ctx) const { return IsValidCtxHandle(ctx) ? m_Ctx[ctx].symbol : nullptr; }
  const BYTE* GetCurrentSymbolTag(int ctx) const { return IsValidCtxHandle(ctx) ? m_Ctx[ctx].tag : nullptr; }
  bool GetSymbolAbsPlace(int ctx, CPoint& place) const;
  int GetSymbolAbsPlaceSize(int ctx, CPoint& place, CSize& size) const;
  const BYTE* GetSpecifiedSymbolTag(int ctx, int code) const;

  // A tag's signed 16-bit value at index i (0 when the tag is too short).
  static int TagS16(const BYTE* tag, int i);
  static int TagU8(const BYTE* tag, int i);
  // The absolute placement of a chunk (tag 0x01) into place: true when
  // present.
  bool GetAbsPlace(const BYTE* chunk, CPoint& place) const;

 private:
  struct Context {
    bool inUse = false;
    int page = -1;
    int system = -1;
    int staff = -1;
    const BYTE* symbol = nullptr;
    const BYTE* tag = nullptr;
  };
  int FillGraphData();
  int SyntheticLayout();
  void CorrectGraphData();
  NiffSystemRec* SystemOf(int page, int system);
  const NiffSystemRec* SystemOf(int page, int system) const;
  const NiffStaffRec* StaffOf(int page, int system, int staff) const;
  int Select(int code, int current, int count) const;

  int ReadImage(const char* path);
  int ProcessSetupSection();
  int ValidateNIFFVersion();
  int GetNiffUnits();
  int ProcessDataSection();
  // Whether every child of the list fits in it, pad bytes included.
  bool ChildrenFit(const BYTE* list) const;
  bool Fits(const BYTE* chunk, const BYTE* end) const;
  const BYTE* End() const { return m_Image.data() + m_Image.size(); }

  std::vector<BYTE> m_Image;
  const BYTE* m_pSetup = nullptr;
  const BYTE* m_pInfo = nullptr;
  const BYTE* m_pCLT = nullptr;
  long m_nCLTEntries = 0;
  const BYTE* m_pInfoList = nullptr;
  std::vector<const BYTE*> m_Parts;
  std::vector<const BYTE*> m_Fonts;
  const BYTE* m_pGrouping = nullptr;
  int m_nGroupings = 0;
  const BYTE* m_pStrings = nullptr;
  size_t m_nStringsSize = 0;
  std::vector<NiffPageRec> m_Pages;
  std::vector<NiffSystemRec> m_Systems;
  std::vector<NiffStaffRec> m_Staves;
  int m_nVersion = -1;
  bool m_bFFIN = false;
  int m_nStdUnits = 0;
  int m_nAbsUnits = 0;
  bool m_bLongOffsets = false;
  bool m_bEarlierProduct = false;
  Context m_Ctx[kContexts];
  int m_nOpenContexts = 0;
};
