// CEMF_FIN: the export of a laid-out score to NIFF (one file per part,
// version "6a" or "6b") or to one FFIN file holding every part. It walks the
// score page by page, line by line and staff by staff through a
// CScoreIterator at 300 dots per inch, builds the whole file as a chunk
// tree (setup section: length table, information chunk, part descriptions,
// string table, fonts, INFO texts; data section: pages, systems, staves,
// time slices and the chunks of every symbol) and only then writes it.
//
// A file reaches the disk whole or not at all: the tree is written to
// memory first and then saved through a mirror file, and a failure leaves
// no file behind (an existing file of that name stays as it was).
//
// Results: 0 written; 1 not built (an allocation failed, a symbol could not
// be converted, or the file's strings outgrow its 16-bit references); 2 the
// file could not be written. GetErrorText says why.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "file-formats/niff/CFraction.h"
#include "file-formats/niff/CScoreIterator.h"
#include "file-formats/niff/CTimeCalc.h"
#include "framework/foundation/CPoint.h"
#include "framework/foundation/CSize.h"
#include "framework/foundation/CString.h"

class CChunk;
class CDurationChunk;
class CNoteChunk;
class CPart;
class CScore;
class chunk;
class chk_StringTbl;
class finlist;
class finscore;

// The message shown before a NIFF export of a score of several parts
// (formatted with their number), and the one shown when an instrument is
// played on several staves of a part.
const unsigned int IDS_NIFF_PARTS_TO_FILES = 24719;
const unsigned int IDS_NIFF_SHARED_INSTRUMENT = 61492;

class CEMF_FIN {
 public:
  CEMF_FIN();
  virtual ~CEMF_FIN();
  CEMF_FIN(const CEMF_FIN&) = delete;
  CEMF_FIN& operator=(const CEMF_FIN&) = delete;

  // One NIFF file per part (the path itself for a score of one part). The
  // options: version "6b", instrument parts, one staff per part, separate
  // syllables. 0, or the first failing file's result.
  int EMFtoNIF(CScore* score, const char* path, bool version6b, bool instrumentParts, bool oneStaffPerPart,
               bool separateSyllables);
  // One FFIN file of every part.
  int EMFtoFIN(CScore* score, const char* path);
  // One NIFF file of one part.
  int NIFConversion(CPart* part, const char* path, int partIndex, bool version6b, bool instrumentParts,
                    bool oneStaffPerPart, bool separateSyllables);

  // path with "_part" and the part's number (index + 1, in decimal) before
  // its last four characters (the extension ".nif").
  static void ConstructNifFilePath(const char* path, int part, CString& out);
  // The message of a result (0, 1 or 2), with the reason when there is one.
  CString GetErrorText(int result) const;
  const std::string& GetReason() const { return m_strReason; }

 private:
  struct GraceInfo {
    void Reset() {
      count = 0;
      mainX = 0;
      noMain = 0;
      scale = CFraction(0, 1);
      start = CFraction(0, 1);
    }
    int count = 0;
    int mainX = 0;
    int noMain = 0;
    CFraction scale = CFraction(0, 1);
    CFraction start = CFraction(0, 1);
  };
  // A pedal mark's spanner: its NIFF ID and the place of its start.
  struct PedalInfo {
    short id = -1;
    CPoint start;
  };
  struct VoiceEntry {
    int voice = 0;
    int staves = 0;
    int counter = 0;
  };

  void ResetObject();
  int Conversion(const char* path, const char* version, int part);
  int WriteFile(const char* path);
  bool Fail(const std::string& why);

  // ---- Setup section
  bool FINSetupSectionCreate(const char* version, bool wholeScore);
  bool FINGetUsedVoices(int part);
  void FINDeleteUsedVoices();
  int FINTranslateVoiceID(int voice);
  void FINResetTranslation();
  // The string's reference in the table; -1 (and the export fails) when it
  // cannot be named by the file's references.
  long AddString(const CString& text);
  long AddString(const char* text);

  // ---- Data section
  bool FINDataSectionCreate(int part);
  bool FINConvertPart(int part, bool tagPages);
  bool FINAddPage(int partNumber);
  bool FINAddSystem();
  bool FINAddStaff();
  // One-staff-per-part option: the staves of the part a line does not show
  // become empty staves at their place (size and place of the shown staff
  // given as template), holding only the barlines of that staff.
  void FINMeasureSystems();
  bool FINAddEmptyStaves(int upTo, int templateStaff, bool trailing);
  bool FINAddEmptyStaff(int voice, int index, int templateStaff);
  bool FINFillEmptyStaff(int index, int templateStaff);
  bool FINFillStaff();
  CTimeCalc& TimeCalcFor(int masterIndex);
  bool AddPartIDTag(chunk* c, int voice);
  bool AddTimeSlice(unsigned char type, const CFraction& time, const CPoint& place);
  bool FINConvertBarline(int offset, bool first);
  bool FINConvertClefSign(int offset);
  bool FINConvertKeySign(int offset);
  bool FINPutNoKeySign(int offset);
  bool FINConvertTimeSign(int offset);
  bool FINConvertVertEvn(int offset);
  bool AddBarline(unsigned char type, unsigned char extends);
  bool AddRepeatSign(short graph, unsigned char logic, bool hidden, const CPoint* place);
  bool AddAbsPlace(chunk* c, int x, int y);
  bool AddInvisible(chunk* c, bool hidden);
  bool AddLogPlace(chunk* c, int horizontal, int vertical, int proximity);
  bool AddIDTag(chunk* c, int id);
  bool AddAnchorOvr(chunk* c, const char* id);
  short NewID();

  // ---- Notes, rests, stems and their spanners
  bool FINConvertStem(int offset);
  bool FINConvertRest(int offset);
  bool FINConvertNote(int offset);
  bool FINConvertGrcn(int offset);
  void GetGraceNotesInfo(int offset);
  bool FINConvertBeam(int offset);
  bool FINConvertTie(CNoteChunk* note, bool atFirst);
  bool FINConvertSlur(int offset);
  bool FINConvertBegSlurs();
  bool FINConvertTuplet(int offset);
  bool FINConvertTrill(int offset, bool start);
  bool FINConvertArpeggio(CNoteChunk* note, const char* anchor);
  bool FINConvertGlissando(CNoteChunk* note, const char* anchor);
  CPoint CalcStemRefPoint(int offset) const;
  bool AddArticulation(short shape, unsigned char vertical);
  bool AddOrnament(short shape, unsigned char vertical);
  bool AddMarkAccidental(int code, unsigned char vertical);

  // ---- Other symbols
  bool FINConvertDynaSymb(int offset);
  bool FINConvertCres(int offset);
  bool FINConvertHairpin(int offset);
  bool FINConvertOctava(int offset);
  bool FINConvertPedalSymb(int offset);
  bool FINConvertFingering(int offset);
  bool FINConvertBreath(int offset);
  bool FINConvertRepetSymb(int offset);
  bool FINConvertTempoMark(int offset);
  bool FINConvertTempoSymb(int offset);
  bool FINConvertAcct(int offset);
  bool FINConvertWaitingAcct(int offset);
  bool FINConvertText(int offset);
  bool FINConvertLyric(int offset);
  bool FINConvertGuitarGrid(int offset);
  bool AddDynamic(unsigned char code, const CPoint& place, bool hidden);
  bool AddTempoMarking(const CString& text, const CPoint& place, bool hidden);
  bool AddText(const CString& text, bool staffName, bool hidden, const CPoint* place, int font);
  bool AddChordSymbol(const CString& text, const char* anchor, bool hidden, const CPoint* place);
  // The spanner's NIFF ID: a new one recorded in the map, or the recorded
  // one (-1 when none; with remove the entry goes).
  short MapNew(std::map<unsigned short, short>& map, unsigned int key);
  short MapGet(std::map<unsigned short, short>& map, unsigned int key, bool remove);

  CScore* m_pScore = nullptr;
  CPart* m_pPart = nullptr;
  CScoreIterator m_Iterator;
  std::unique_ptr<finscore> m_pTree;
  chk_StringTbl* m_pStrings = nullptr;
  unsigned short m_nNextID = 0xFFFF;
  std::map<unsigned short, short> m_Beams, m_Hairpins, m_Ties, m_Tuplets, m_Slurs, m_Trills, m_Octaves,
      m_Glissandi, m_Arpeggios;
  // Pedal spanners by the same key; reset with the spanner maps on every
  // export. Pedal marks are written as single symbols, so nothing fills it.
  std::map<unsigned short, PedalInfo> m_Pedals;
  std::vector<CChunk*> m_WaitingSlurs;
  std::vector<int> m_WaitingTrills;
  std::vector<int> m_WaitingTrillsDone;  // the marks being converted after their stem
  std::vector<int> m_WaitingAccels;
  // One time calculator per staff number of the part, as many as the part
  // has staves.
  std::map<int, CTimeCalc> m_TimeCalcs;
  CTimeCalc* m_pTimeCalc = nullptr;
  bool m_bVersion6b = false;
  bool m_bInstrumentParts = false;
  bool m_bOneStaffPerPart = false;
  bool m_bSeparateSyllables = false;
  bool m_bFFIN = false;
  std::vector<VoiceEntry> m_Voices;
  std::vector<int> m_StaffVoices;
  int m_nExtraHeight = 0;
  std::vector<int> m_SystemHeights;  // per line of the page, with its empty staves
  int m_nNextMissing = 0;            // the master index the empty staves continue from
  // Per verse: a hyphenated word continues, and its lyric ID. As many
  // verses as the events have.
  std::vector<bool> m_LyricContinues;
  std::vector<short> m_LyricIDs;
  std::string m_strReason;

  // The staff being walked.
  int m_nH = 0;
  CPoint m_M;
  CPoint m_E;
  int m_nLastStem = -1;
  GraceInfo m_Grace;
};
