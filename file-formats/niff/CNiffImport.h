// CNiffImport: turns one NIFF (or FFIN) file into one new part of a score.
// It reads the file through its CNiffRead, builds the part's skeleton
// (voice templates, title and composer, page templates, one bar per NIFF
// system, staves with their distances) and then fills every staff of every
// system: barlines, clefs and signatures, notes and rests with their marks,
// the other symbols, slurs; ties come last. Everything enters the score
// through the CNiffScoreCreator, directly, leaving no undo history.
//
// Durations come from noteheads, flags, beams, dots and tuplets and the
// order of events from placements; the file's times are not used.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "file-formats/niff/CNiffGatherers.h"
#include "file-formats/niff/CNiffRead.h"
#include "file-formats/niff/CNiffUnits.h"
#include "framework/foundation/CString.h"

class CDurationChunk;
class CGuitarChordChunk;
class CNiffScoreCreator;
class CNoteChunk;
class CPart;
class CScore;
class CScoreOperator;
class CStemChunk;
class CVerticalEventChunk;

// The message of a file whose pages, systems or staves the score cannot take.
const unsigned int IDS_NIFF_INCOMPATIBLE = 57368;

class CNiffImport {
 public:
  explicit CNiffImport(CScore* score);
  virtual ~CNiffImport();
  CNiffImport(const CNiffImport&) = delete;
  CNiffImport& operator=(const CNiffImport&) = delete;

  // True when the file was opened and imported (also when the content
  // stopped early at a damaged system); false after the message.
  BOOL Import(CScoreOperator* op, const CString& path);
  // Runs the import with messages going nowhere but the returned code: 0,
  // a reader's failure code, or IDS_NIFF_INCOMPATIBLE.
  CPart* GetPart() const { return m_pPart; }
  const CNiffRead& GetReader() const { return m_Read; }

  // The most systems on a page and staves in a system the import takes.
  static constexpr int kMaxSystems = 100;
  static constexpr int kMaxStaves = 100;

 private:
  struct Tuplet {
    CDurationChunk* first = nullptr;
    CDurationChunk* last = nullptr;
    int normal = 0;
    int actual = 0;
    bool above = true;
  };

  bool IsCompatible();
  void InitScore();
  bool ShowTime();
  CScale AddPage(int ctx);
  void CalcMargins(int ctx, const CScale& scale, int width, int& left, int& right);
  void AddSystem(int ctx, const CScale& scale);
  void AddStave(int ctx, const CScale& scale, int staffInSystem);
  bool ImportSystem(int ctx);
  bool ImportBarlines(int ctx);
  void CorrectBarPlace(int ctx, std::vector<std::pair<int, int>>& records);
  void ImportStave(int ctx);
  void ImportClefKeyTime(int ctx);
  bool ImportStemNotes(int ctx, int pass);
  void ImportOthers(int ctx);
  void InitTextStyleMgr();
  void ImportRepeatSign(const BYTE* chunk, int x);
  // A dynamic mark or written crescendo at x; `above` when the file places
  // the mark over its staff's middle line (else it goes under the staff).
  void ImportDynamic(const BYTE* chunk, int x, bool above);
  void ImportTempoMarking(const BYTE* chunk, int x);
  void ImportChordSymbol(const BYTE* chunk, int x, CGuitarChordChunk* grid);
  CGuitarChordChunk* ImportGuitarGrid(const BYTE* chunk, int x);
  // next: the chunk after the ornament in the file (its accidental).
  void ImportOrnament(const BYTE* chunk, const BYTE* next, CDurationChunk* target);

  // The position rule of a staff walk: a time-slice moves the current
  // point; true for a time-slice.
  bool StepPosition(int ctx, const BYTE* chunk, int& measureX, CPoint& point) const;
  // A symbol's staff-relative point in file units to the score's x.
  int ScaleX(int x) const;
  bool Hidden(const BYTE* chunk) const { return m_Read.GetSpecifiedTag(chunk, 0x13) != nullptr; }

  void ImportClef(const BYTE* chunk, const CPoint& point);
  void ImportTimeSign(const BYTE* chunk, const CPoint& point);
  void ImportKeySign(const BYTE* chunk, const CPoint& point);
  void ImportArticulation(const BYTE* chunk, CDurationChunk* target);
  void ImportLyric(const BYTE* chunk, CVerticalEventChunk* event);
  void RememberSlur(CStemChunk* stem, const BYTE* chunk);
  void ImportTuplets(CDurationChunk* stem);

  CScore* m_pScore;
  CScoreOperator* m_pOperator = nullptr;
  CPart* m_pPart = nullptr;
  CString m_strPath;
  CNiffRead m_Read;
  std::unique_ptr<CNiffScoreCreator> m_pCreator;
  CTieBegs m_Ties;
  CSlurData m_Slurs;
  CLyricData m_Lyrics;
  CTuplData m_TupletQueue;
  CTrilData m_Trills;
  // The score x of every stem created on the staff being walked.
  std::map<const CStemChunk*, int> m_StemX;
  // For each font description, the score's text style standing for it.
  std::vector<int> m_Fonts;
  std::map<short, Tuplet> m_Tuplets;
  // The scale of the staff being walked: file staff to score staff.
  CXYScale m_StaffScale{0, 0, 0, 0};
  int m_nStaffHeight = 0;  // H: the file staff's height
};
