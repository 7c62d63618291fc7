// CQVF1xImporter: reads a score file of the 1.x generation (versions 511
// and below) into new parts of the score. Such a file describes the score
// page by page, line of music by line of music and staff by staff, each
// staff a stream of graphic element records in page pixels (CQVF1xChunk)
// with a block of texts at its end (CQVF1xTextBlockMgr). The importer makes
// the parts, staves, bars, barlines and measures of the current model and
// inside the measures the events, stems, rests, notes, ties, clefs, key and
// time signatures, multi-measure rests, texts and lyrics, beams (a stem of
// the neighbouring staff joins its beam on the beam's staff), slurs,
// tuplets, trills, line spanners, hairpins, long pedals, dynamics, tempo
// marks and words, chord symbols, jumps, arpeggios and the simple symbols;
// page coordinates become bar-relative logical positions and staff-relative
// pitches.
//
// Everything read from the file is bounded before it is used: counts that
// the rest of the data cannot hold, a resolution or staff spacing of 0, a
// bar without width beyond its opening, a file too large for the model, or
// data that ends early make the import fail. The score is then left as it
// was (the caller reports message 162).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "file-formats/native/CQVF1xTextBlockMgr.h"
#include "framework/foundation/CRect.h"

class CArpeggioChunk;
class CBeamChunkData;
class CLongChunkEnd;
class CLongPedalChunkData;
class CMeasure;
class CNoteChunk;
class CPart;
class CQVF1xChunk;
class CQVFLoader;
class CScore;
class CScoreOperator;
class CStaff;
class CStemChunk;
class CSystem;
class CVerticalEventChunk;

class CQVF1xImporter {
 public:
  CQVF1xImporter(CQVFLoader* loader, CScore* score);
  ~CQVF1xImporter();
  CQVF1xImporter(const CQVF1xImporter&) = delete;
  CQVF1xImporter& operator=(const CQVF1xImporter&) = delete;

  // Converts the rest of the file (the cursor after the header). False for
  // a damaged file: the parts made so far are removed, and the score's
  // title, composer, templates and text styles are as before.
  bool Import();

  // Once the parts are read: every stem sorts its notes (read in file
  // order) and places them on the sides of its stem line; events whose
  // notes are drawn on a neighbouring staff get their visiting events.
  static void PostImportRecalculations(const std::vector<CPart*>& parts);

  // The most measures (staves times bars, over all parts) a file may make.
  static const long kMaxMeasures = 250000;

 private:
  struct StaffEntry {
    int staff = 0;
    int size = 0;
    int position = 0;
  };
  using Records = std::vector<std::unique_ptr<CQVF1xChunk>>;

  bool ReadScoreSection();
  bool ReadTextStyles();
  void SkipOldSystemBlock();
  bool ImportPart(int index);
  bool ImportLine(bool firstLineOfPart);
  // Reads one staff data block: its rectangle, its records and its text
  // block (into the text-block manager).
  bool ReadStaffBlock(Records& records, RECT& rect);
  // Bar indexes of the first staff's records; the number of bars.
  static int SetupMeasuresInChunkList(Records& records);
  bool MakeBars(Records& records, const RECT& rect, int count, bool firstLineOfPart);
  bool ConvertStaff(const StaffEntry& entry, Records& records, int spacing);
  void ConvertRecord(CQVF1xChunk& record, int staff, int spacing);
  // The spanners, symbols, marks and arpeggios of a staff's records.
  void ConvertSymbol(CQVF1xChunk& record, int staff, int spacing);
  // A spanner made by `make` (from the measures and logical positions of
  // its two ends) with its ends at x left and right of the line; null when
  // either x has no bar or right lies before left.
  template <class Make>
  auto CreateLongChunkEnds(int staff, int left, int right, Make make);
  // The measure of the staff and the logical position at x of the line;
  // false when the line has no bar there.
  bool Locate(int staff, int x, CMeasure*& measure, int& pos);
  // The bar of the line at x and x's offset from its start; false when the
  // line has no bars.
  bool GetSystemForPos(int x, int& bar, int& offset) const;
  // The logical position of offset in the measure of the bar; false (the
  // import damaged) when the bar has no width beyond its opening.
  bool LogicalPos(CMeasure* measure, int bar, int offset, int& pos);
  CMeasure* MeasureAt(int staff, int bar) const;
  // Moves the current stem, with its notes, from its event on staff `from`
  // to an event at the same place on the neighbouring staff `to`, where the
  // notes are drawn on their own staff; false (nothing changed) when the
  // staves are no neighbours in this line, the place has no room, or the
  // event there has the stem's voice taken.
  bool MoveStemToStaff(int from, int to);
  void Fail() { m_bDamaged = true; }
  bool Ok() const;

  CQVFLoader* m_pLoader;
  CScore* m_pScore;
  CScoreOperator* m_pOp = nullptr;
  unsigned short m_nVersion = 0;
  int m_nResolution = 300;
  bool m_bDamaged = false;
  long m_nMeasures = 0;
  CQVF1xTextBlockMgr m_TextBlocks;
  std::vector<int> m_StaffSizes;  // staff heights in file pixels
  std::vector<CPart*> m_Parts;

  CPart* m_pPart = nullptr;
  std::vector<CStaff*> m_Staves;
  // The bars of the current line, their widths and which have their time
  // signature from this file.
  std::vector<CSystem*> m_LineBars;
  std::vector<int> m_BarWidths;
  std::vector<bool> m_BarTimed;
  int m_nPartBars = 0;
  // Where each staff of the line lies on the page and its line spacing
  // (layout units), -1 for staves the line does not show.
  std::vector<int> m_LinePositions;
  std::vector<int> m_LineSpacings;
  CVerticalEventChunk* m_pEvent = nullptr;
  // The current event's staff, bar and x in the line.
  int m_nEventStaff = 0;
  int m_nEventBar = 0;
  int m_nEventX = 0;
  CStemChunk* m_pStem = nullptr;
  CNoteChunk* m_pNote = nullptr;
  // What of the current stem's record later records use: its rectangle's
  // top and bottom and its direction.
  int m_nStemTop = 0;
  int m_nStemBottom = 0;
  bool m_bStemUp = false;
  // The staff on which the current stem's notes are drawn, as seen from
  // the stem's staff (a stem moved to a neighbouring staff's beam).
  int m_nStemNoteClass = 0;
  // Ties begun, by symbol number: they live for the whole import.
  struct Tie {
    CNoteChunk* note = nullptr;
    bool below = false;
    bool hidden = false;
  };
  std::map<int, Tie> m_Ties;
  // Spanners by symbol number, for the records that refer to them. They
  // hold objects of the part being read and are emptied with each part.
  struct LongPedData {
    CLongPedalChunkData* pedal = nullptr;
    int steps = 0;
    int left = 0;
  };
  std::map<int, CBeamChunkData*> m_Beams;
  std::map<int, CLongChunkEnd*> m_TupletEnds;
  std::map<int, std::pair<CArpeggioChunk*, CSystem*>> m_Arpeggios;
  std::map<int, LongPedData> m_Pedals;
};
