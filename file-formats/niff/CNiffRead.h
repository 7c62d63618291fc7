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

struct NiffPageRec {
  const BYTE* list = nullptr;
  int firstSystem = 0;
  int systems = 0;
};

struct NiffSystemRec {
  const BYTE* list = nullptr;
  int page = 0;
  int firstStaff = 0;
  int staves = 0;
};

struct NiffStaffRec {
  const BYTE* list = nullptr;
  int system = 0;
  int partId = -1;
  int lines = 5;
  int staffId = -1;
};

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

 private:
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
};
