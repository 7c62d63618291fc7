// CPunctuationArranger: spaces the symbols of one bar (a CSystem, one
// measure per staff) on the measures' logical scale of 0 to 32768. Every
// vertical event gets a position that depends only on its time in the bar,
// so that events sounding together stand above one another on every staff:
// the room the symbols need left and right of their events (noteheads,
// accidentals, flags, dots, lyric syllables, preceding grace notes and
// clefs, in notehead widths) is reserved first and the rest of the scale is
// shared out in proportion to time. Grace notes and clefs then move with their events and
// every other symbol keeps its relative place between the events around it.
// A bar too full to space (less than a quarter of the scale left to share on
// the first try) is widened by 1.25 times the room it lacks when widening is
// allowed, and spaced again; a bar whose closest events would keep less than
// a notehead of white between them grows by the white it lacks.
//
// Every move goes through the chunks' MoveTo with the operator, so spacing
// is undoable when the operator records. One arranger serves one run.
#pragma once

#include <list>
#include <vector>

class CClefChunk;
class CMeasure;
class CScoreOperator;
class CSystem;
class CVerticalEventChunk;

class CPunctuationArranger {
 public:
  // The time of the events at one time of the bar, the room they need on
  // either side (the largest over the staves), the position spacing gives
  // them, and where each staff's first event at this time stood before
  // (kNoPosition where the staff has none).
  struct CPATimeSize {
    unsigned long m_nTime;
    int m_nLeftSize;
    int m_nRightSize;
    int m_nPosition;
    std::vector<int> m_oldPositions;
  };
  static constexpr int kNoPosition = int(0x80000000u);
  static constexpr int kScale = 32768;

  // Moves the measures firstMeasure to lastMeasure (staff indices; the last
  // is clamped to the bar's last measure); time is gathered from all.
  CPunctuationArranger(CSystem* bar, CScoreOperator* op, bool allowWidening, int firstMeasure,
                       int lastMeasure);
  CPunctuationArranger(const CPunctuationArranger&) = delete;
  CPunctuationArranger& operator=(const CPunctuationArranger&) = delete;

  // How many staves' measures Apply moves: the range asked, clamped to the
  // bar's measures (0 for a bar without measures).
  unsigned int GetNumMeasuresToMove() const {
    return m_nLastMeasure >= m_nFirstMeasure ? m_nLastMeasure - m_nFirstMeasure + 1 : 0;
  }

  // Non-zero when positions were applied; 0 when the bar was left as it is
  // (no time to share, or no room even after widening).
  int Punctuate();

  void GenerateTimeInfo();
  void GenerateTimeInfoForMeasure(CMeasure* measure);
  void AddTimeInfo(unsigned long time, int left, int right, int staffIndex, int oldX);
  // False when the bar has no duration or too little room; the needed width
  // is then the sum of all sizes (when there was room lacking).
  bool CalculatePositions();
  void Apply();
  bool ApplyInMeasureToVes(CMeasure* measure);
  bool ApplyInMeasureToClefsGraces(CMeasure* measure);
  void ApplyInMeasureToOthers(CMeasure* measure);
  void ManageFullRestPos(CMeasure* measure);

  // The entries with old positions on the staff around x: the last one
  // below x (prev; 0, 0 when none) and the first at or above it (next;
  // 32768, 32768 when none).
  void GetPrevNextPos(int staffIndex, int x, int& prevOld, int& prevNew, int& nextOld, int& nextNew);
  // x moved to keep its relative place between the events around it; x
  // unchanged where the events around it stood at the same place.
  int CalculateNewPos(int staffIndex, int x);
  int CalculateNewPosForClef(int staffIndex, CClefChunk* clef);
  int CalculateNewPosForGrace(int staffIndex, CVerticalEventChunk* grace);

  const std::list<CPATimeSize>& GetTimeSizes() const { return m_timeSizes; }
  int GetNeededWidth() const { return m_nNeededWidth; }

 private:
  // The measure of a staff index, null for a missing or ossia measure.
  CMeasure* Measure(int index) const;
  int StaffIndexOf(const CMeasure* measure) const;
  // Moves a chunk toward target as its CanBeMovedTo allows; true when it
  // moved. proposal: the first value of the proposal variable.
  bool MoveChunk(class CMeasureChunk* chunk, int target, int& proposal);

  unsigned int m_nFirstMeasure;
  unsigned int m_nLastMeasure;
  bool m_bAllowWidening;
  std::list<CPATimeSize> m_timeSizes;
  int m_nNeededWidth;
  // The largest notehead width of the measures gathered (logical units), and
  // the white the first try found lacking between the closest events.
  int m_nNoteheadWidth = 0;
  int m_nLackingWhite = 0;
  // The first try found the symbols alone too full for the scale.
  bool m_bTooFull = false;
  CSystem* m_pBar;
  CScoreOperator* m_pOp;
};
