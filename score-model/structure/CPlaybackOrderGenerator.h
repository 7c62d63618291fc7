// CPlaybackOrderGenerator: unfolds a part's bars into the order in which
// they are heard (CPlaybackOrder). Repeat barlines play their section as
// often as the opening barline's repeat count says, voltas choose the bars
// of each pass, and the jump marks (D.C., D.S., their al Fine, al Coda and
// al Segno forms, To Coda, Segno, Coda, Fine) send playback back and forth;
// every jump is taken at most once. A generator serves one Generate.
#pragma once

#include <vector>

#include "score-model/elements/CJumpChunk.h"
#include "score-model/structure/CMeasurePlayData.h"

class CBarlineChunk;
class CPart;
class CPlaybackOrder;
class CSystem;
class CSystemManager;

class CPlaybackOrderGenerator {
 public:
  explicit CPlaybackOrderGenerator(CPart* part);

  // Fills the order (emptied first) with the part's bars in playing order.
  void Generate(CPlaybackOrder& order);

 private:
  // What RepeatPlay answers when a jump took over the rest of the playback.
  static const int kTakenOver = 0x7fffffff;

  int BarCount() const;
  CSystem* Bar(int i) const;
  CBarlineChunk* Barline(int i, bool opening) const;
  bool Carries(int i, bool opening, RepeatType kind) const;
  bool IsRepeatBegin(int i) const;
  bool IsRepeatEnd(int i) const;
  bool StartsFromRepeat() const;
  int FindSymbol(RepeatType kind, bool opening) const;
  void Add(int i);
  // To Coda is honoured once the al Coda jumps that stand in the part have
  // been taken.
  bool ToCodaAllowed() const;
  void SetupJumpsExistance();

  void NormalPlay(int from, int end);
  int RepeatPlay(int start, int end);
  void DaCapoAlFinePlay();
  void DaSegnoAlFinePlay();
  void DaCapoAlSegnoPlay();
  int DaCapoAlCodaPlay();
  int DaSegnoAlCodaPlay();
  void DalSegnoPlay();
  void ToCodaPlay();

  CPart* m_pPart;
  CSystemManager* m_pManager;
  CPlaybackOrder* m_pOrder;
  std::vector<int> m_Passes;
  bool m_Begun[REPEAT_LAST_KIND + 1];
  bool m_Present[REPEAT_LAST_KIND + 1];
  bool m_bToCodaStop;
  bool m_bFineStop;
  bool m_bDCStop;
  bool m_bJumpsInRepeats;
};
