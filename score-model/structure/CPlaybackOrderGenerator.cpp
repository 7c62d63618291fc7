/*
 * Unrolls a part's bars into the order they are heard, appending one entry per sounding bar.
 * Generate resets the shared state, notes which jump symbols exist and starts NormalPlay over the
 * whole part. NormalPlay hands repeated sections to RepeatPlay, and both call the jump methods,
 * which call NormalPlay again on another range. The m_Begun flags let a jump kind be taken once,
 * which keeps this recursion finite. The stop flags tell RepeatPlay where to break off during a
 * replay. The playing methods rely on the order, manager and pass counts that Generate sets up.
 */
#include "score-model/structure/CPlaybackOrderGenerator.h"

#include <algorithm>

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CPlaybackOrder.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// Jump kinds.
const RepeatType kDaCapoAlCoda = 1;
const RepeatType kDalSegnoAlCoda = 2;
const RepeatType kDaCapoAlFine = 3;
const RepeatType kDaCapoAlSegno = 4;
const RepeatType kFine = 5;
const RepeatType kSegno = 6;
const RepeatType kDalSegnoAlFine = 7;
const RepeatType kCoda = 8;
const RepeatType kToCoda = 9;
const RepeatType kDaCapo = 11;
const RepeatType kDalSegno = 12;

// Style 6 is in both lists, so one barline can close a section and open the next.
bool IsOpeningKind(BarlineType style) { return style == 4 || style == 6 || style == 7 || style == 8; }
bool IsClosingKind(BarlineType style) { return style == 5 || style == 6; }

// The number of the highest set bit counted from 1; 0 for an empty mask.
int Highest(unsigned int mask) {
  // Mask 5 (binary 101) needs three shifts to reach zero and gives 3.
  int n = 0;
  while (mask != 0) {
    ++n;
    mask >>= 1;
  }
  return n;
}

// The passes a section can tell apart: its masks have 32 bits.
const int kMaxPasses = 32;

}  // namespace

CPlaybackOrderGenerator::CPlaybackOrderGenerator(CPart* part)
    : m_pPart(part),
      m_pManager(nullptr),
      m_pOrder(nullptr),
      m_Begun{},
      m_Present{},
      m_bToCodaStop(false),
      m_bFineStop(false),
      m_bDCStop(false),
      m_bJumpsInRepeats(false) {}

int CPlaybackOrderGenerator::BarCount() const { return m_pManager != nullptr ? m_pManager->GetNumOfSystems() : 0; }

CSystem* CPlaybackOrderGenerator::Bar(int i) const {
  return i >= 0 && i < BarCount() ? m_pManager->GetSystemRef(static_cast<unsigned long>(i)) : nullptr;
}

CBarlineChunk* CPlaybackOrderGenerator::Barline(int i, bool opening) const {
  CSystem* bar = Bar(i);
  return bar != nullptr ? bar->GetBarline(opening) : nullptr;
}

bool CPlaybackOrderGenerator::Carries(int i, bool opening, RepeatType kind) const {
  CBarlineChunk* barline = Barline(i, opening);
  return barline != nullptr && barline->HasJumpSymbol(kind);
}

bool CPlaybackOrderGenerator::IsRepeatBegin(int i) const {
  CBarlineChunk* barline = Barline(i, true);
  return barline != nullptr && IsOpeningKind(barline->GetStyle());
}

bool CPlaybackOrderGenerator::IsRepeatEnd(int i) const {
  if (Bar(i) == nullptr) return true;
  CBarlineChunk* barline = Barline(i, false);
  if (barline == nullptr) return false;
  // Tested before the style, so a volta number on the closing barline keeps the section open even
  // when the style is a closing one.
  if (barline->GetAltRepeatNum() != 0) return false;
  if (barline->GetAltRepeatEnd()) return true;
  return IsClosingKind(barline->GetStyle());
}

// Tells whether the music opens with a repeated section that has no opening sign. The first
// closing barline with a volta number or a repeat style decides; style 6 is tested as closing
// first and so answers true.
bool CPlaybackOrderGenerator::StartsFromRepeat() const {
  for (int i = 0; i < BarCount(); ++i) {
    CBarlineChunk* barline = Barline(i, false);
    if (barline == nullptr) continue;
    if (barline->GetAltRepeatNum() != 0 || IsClosingKind(barline->GetStyle())) return true;
    if (IsOpeningKind(barline->GetStyle())) return false;
  }
  return false;
}

// A search of closing barlines gives the bar a range ends with, a search of opening ones the bar
// it starts with. An opening search that finds the symbol only at the very end answers count, one
// past the last bar, and NormalPlay from there plays nothing.
int CPlaybackOrderGenerator::FindSymbol(RepeatType kind, bool opening) const {
  int count = BarCount();
  for (int i = 0; i < count; ++i)
    if (Carries(i, opening, kind)) return i;
  if (opening && Carries(count - 1, false, kind)) return count;
  return -1;
}

void CPlaybackOrderGenerator::Add(int i) {
  CSystem* bar = Bar(i);
  if (bar == nullptr) return;
  PlaybackOrderData data;
  data.m_nSystemIndex = i;
  data.m_pSystem = bar;
  // Stored before the increment below, so the first playing has pass 0.
  data.m_nPass = m_Passes[static_cast<size_t>(i)];
  m_pOrder->Add(data);
  ++m_Passes[static_cast<size_t>(i)];
}

// To Coda is ignored until each al Coda jump present in the part has begun, so the first time
// through plays past it.
bool CPlaybackOrderGenerator::ToCodaAllowed() const {
  return !m_Begun[kToCoda] && (!m_Present[kDaCapoAlCoda] || m_Begun[kDaCapoAlCoda]) &&
         (!m_Present[kDalSegnoAlCoda] || m_Begun[kDalSegnoAlCoda]);
}

void CPlaybackOrderGenerator::SetupJumpsExistance() {
  bool inside = false;
  for (int i = BarCount() - 1; i >= 0; --i) {
    CBarlineChunk* barline = Barline(i, true);
    if (barline == nullptr) continue;
    if (IsOpeningKind(barline->GetStyle())) inside = false;
    // Tested after the opening kinds, so that style 6 leaves inside true for the bars before it,
    // which this backward walk reaches next.
    if (IsClosingKind(barline->GetStyle())) inside = true;
    if (!inside) continue;
    for (RepeatType kind : {kDaCapoAlCoda, kDalSegnoAlCoda, kDaCapoAlFine, kDaCapoAlSegno, kDalSegnoAlFine})
      if (barline->HasJumpSymbol(kind)) {
        m_bJumpsInRepeats = true;
        return;
      }
  }
}

void CPlaybackOrderGenerator::Generate(CPlaybackOrder& order) {
  order.Reset(100);
  m_pOrder = &order;
  std::fill(std::begin(m_Begun), std::end(m_Begun), false);
  std::fill(std::begin(m_Present), std::end(m_Present), false);
  m_bToCodaStop = m_bFineStop = m_bDCStop = m_bJumpsInRepeats = false;
  m_pManager = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  int count = BarCount();
  if (count == 0) return;
  SetupJumpsExistance();
  for (int i = 0; i < count; ++i)
    if (CBarlineChunk* barline = Barline(i, true)) barline->AddJumpSymbolTypes(m_Present);
  if (CBarlineChunk* last = Barline(count - 1, false)) last->AddJumpSymbolTypes(m_Present);
  // Add indexes this by bar, so it needs its full size before play starts.
  m_Passes.assign(static_cast<size_t>(count), 0);
  NormalPlay(0, count - 1);
}

// Plays from..end inclusive. A return after a jump means that the called method has dealt with the
// rest, so going on would sound the following bars again.
void CPlaybackOrderGenerator::NormalPlay(int from, int end) {
  int i = from;
  while (i <= end) {
    if ((i == 0 && StartsFromRepeat()) || IsRepeatBegin(i)) {
      int r = RepeatPlay(i, end);
      if (r > end) return;
      i = r + 1;
      continue;
    }
    Add(i);
    if (Carries(i, false, kDaCapoAlFine) && !m_Begun[kDaCapoAlFine]) {
      DaCapoAlFinePlay();
      return;
    }
    if (Carries(i, false, kDalSegnoAlFine) && !m_Begun[kDalSegnoAlFine]) {
      DaSegnoAlFinePlay();
      return;
    }
    // Inside repeated music the al Coda, al Fine and al Segno jumps wait for
    // the second time through.
    if (m_bJumpsInRepeats && m_Passes[static_cast<size_t>(i)] < 2) {
      // Add has already counted this playing, so a count of 1 means the first time. Skipping here
      // holds back the plain da capo, dal segno and To Coda as well.
      ++i;
      continue;
    }
    // These three calls do not end the loop: after the replay, play goes on behind the jump's bar.
    if (Carries(i, false, kDaCapoAlSegno)) DaCapoAlSegnoPlay();
    if (Carries(i, false, kDaCapoAlCoda)) DaCapoAlCodaPlay();
    if (Carries(i, false, kDalSegnoAlCoda)) DaSegnoAlCodaPlay();
    if (Carries(i, false, kDalSegno) && !m_Begun[kDalSegno]) {
      DalSegnoPlay();
      return;
    }
    if (Carries(i, false, kToCoda) && ToCodaAllowed()) {
      ToCodaPlay();
      return;
    }
    if (Carries(i, false, kDaCapo) && !m_Begun[kDaCapo]) {
      // The piece is played again from its first bar up to this one.
      m_Begun[kDaCapo] = true;
      // Taken before i is reset. With the sign on bar 7 the order is 0-7, 0-7; the begun flag lets
      // the second time pass the sign, and the loop then ends.
      end = i;
      i = 0;
      continue;
    }
    ++i;
  }
}

// Plays one repeated section with its voltas. The result is the bar after which the caller goes
// on: the section's last bar, end when a stop flag breaks it off, or kTakenOver when a jump has
// played the rest.
int CPlaybackOrderGenerator::RepeatPlay(int start, int end) {
  int last = end;
  for (int i = start; i <= end; ++i)
    if (IsRepeatEnd(i)) {
      last = i;
      break;
    }
  CBarlineChunk* opening = Barline(start, true);
  int passes = opening != nullptr ? opening->GetRepeatCount() : 2;

  // The passes each bar of the section sounds in, from the voltas.
  std::vector<CMeasurePlayData> data(static_cast<size_t>(last - start + 1));
  CMeasurePlayData running;
  unsigned int nested = 0;
  for (int i = start; i <= last; ++i) {
    CBarlineChunk* barline = Barline(i, true);
    // Reset before the new number is read, so a barline that ends one volta and starts another
    // keeps the new mask. Bars without a number inherit the running one.
    if (barline != nullptr && barline->GetAltRepeatEnd()) running.Reset();
    unsigned int mask = barline != nullptr ? barline->GetAltRepeatNum() : 0;
    if (mask != 0) {
      running.m_nPassMask = mask;
      if (IsOpeningKind(barline->GetStyle()) && i != start) {
        running.m_nNestedMask = mask;
        running.m_nNestedCount = static_cast<unsigned int>(std::max(barline->GetRepeatCount(), 0));
      }
      passes = std::max(passes, Highest(mask));
    }
    data[static_cast<size_t>(i - start)] = running;
    nested |= running.m_nNestedMask;
  }
  // Keeps the shift by p below 32, the width of the masks. The recount below cannot exceed it, as
  // Highest gives at most 32.
  passes = std::min(passes, kMaxPasses);
  // A second loop, because nested is complete only once the whole section has been read.
  for (CMeasurePlayData& bar : data) bar.CommitDuplicate(nested, passes);
  for (const CMeasurePlayData& bar : data) passes = std::max(passes, Highest(bar.m_nPassMask));

  // A bar outside the section has no play data: it sounds in no pass of it
  // and no pass is its last.
  auto passMask = [&](int i) -> unsigned int {
    return i >= start && i <= last ? data[static_cast<size_t>(i - start)].m_nPassMask : 0;
  };
  for (int p = 0; p < passes; ++p) {
    int i = start;
    while (i <= last) {
      // Bit p stands for pass p + 1: a bar with mask 2 is skipped at p = 0 and sounds at p = 1.
      if (((passMask(i) >> p) & 1u) == 0) {
        ++i;
        continue;
      }
      Add(i);
      // Jumps below may move i, while the symbol tests must still read the bar that sounded.
      int played = i;
      if ((m_bFineStop && Carries(played, false, kFine)) || (m_bDCStop && Carries(played, false, kDaCapo)) ||
          (m_bToCodaStop && Carries(played, false, kCoda)))
        return end;
      if (Carries(played, false, kToCoda) && ToCodaAllowed()) {
        int s = FindSymbol(kCoda, true);
        if (s >= last || s < start) {
          ToCodaPlay();
          return kTakenOver;
        }
        m_Begun[kToCoda] = true;
        // The ++i at the foot of the loop lands on s. When s is start, i is briefly start - 1, for
        // which passMask gives 0.
        i = s - 1;
      }
      // Jumps other than To Coda wait for the bar's last pass: mask 3 gives 2, so they are taken
      // at p = 1.
      if (Highest(passMask(i)) == p + 1) {
        if (Carries(played, false, kDaCapoAlSegno)) DaCapoAlSegnoPlay();
        if (Carries(played, false, kDaCapoAlCoda)) {
          int r = DaCapoAlCodaPlay();
          if (r >= 0) i = r;
        }
        if (Carries(played, false, kDalSegnoAlCoda)) {
          int r = DaSegnoAlCodaPlay();
          if (r >= 0) i = r;
        }
        if (Carries(played, false, kDaCapoAlFine) && !m_Begun[kDaCapoAlFine]) {
          DaCapoAlFinePlay();
          return kTakenOver;
        }
        if (Carries(played, false, kDalSegnoAlFine) && !m_Begun[kDalSegnoAlFine]) {
          DaSegnoAlFinePlay();
          return kTakenOver;
        }
        if (Carries(played, false, kDalSegno) && !m_Begun[kDalSegno]) {
          int s = FindSymbol(kSegno, true);
          if (s >= last || s < start) {
            DalSegnoPlay();
            return kTakenOver;
          }
          m_Begun[kDalSegno] = true;
          i = s - 1;
        }
        if (Carries(played, false, kDaCapo) && !m_Begun[kDaCapo]) {
          // The replay can enter this section again through a nested RepeatPlay. The flag makes
          // that call stop at the da capo bar instead of playing its remaining passes.
          m_bDCStop = true;
          m_Begun[kDaCapo] = true;
          NormalPlay(0, i);
          m_bDCStop = false;
        }
      }
      if (i == end) break;
      ++i;
    }
  }
  return last;
}

void CPlaybackOrderGenerator::DaCapoAlFinePlay() {
  if (m_Begun[kDaCapoAlFine]) return;
  m_Begun[kDaCapoAlFine] = true;
  int fine = FindSymbol(kFine, false);
  if (fine < 0) return;
  // NormalPlay stops by its end argument; the flag is for RepeatPlay, which must break off at the
  // Fine when it lies in a repeated section.
  m_bFineStop = true;
  NormalPlay(0, fine);
}

void CPlaybackOrderGenerator::DaSegnoAlFinePlay() {
  if (m_Begun[kDalSegnoAlFine]) return;
  m_Begun[kDalSegnoAlFine] = true;
  int segno = FindSymbol(kSegno, true);
  if (segno < 0) return;
  int fine = FindSymbol(kFine, false);
  if (fine < 0) return;
  m_bFineStop = true;
  NormalPlay(segno, fine);
}

void CPlaybackOrderGenerator::DaCapoAlSegnoPlay() {
  if (m_Begun[kDaCapoAlSegno]) return;
  m_Begun[kDaCapoAlSegno] = true;
  int segno = FindSymbol(kSegno, false);
  if (segno >= 0) NormalPlay(0, segno);
}

// Replays from the first bar and answers the bar before the coda, or -1 when nothing was replayed.
// With To Coda after bar 3, the jump after bar 7 and the coda from bar 8 to 9, the order is 0-7,
// 0-3, 8-9.
int CPlaybackOrderGenerator::DaCapoAlCodaPlay() {
  if (m_Begun[kDaCapoAlCoda]) return -1;
  m_Begun[kDaCapoAlCoda] = true;
  int coda = FindSymbol(kCoda, false);
  if (coda < 0) return -1;
  m_bToCodaStop = true;
  NormalPlay(0, coda);
  m_bToCodaStop = false;
  return coda;
}

int CPlaybackOrderGenerator::DaSegnoAlCodaPlay() {
  if (m_Begun[kDalSegnoAlCoda]) return -1;
  m_Begun[kDalSegnoAlCoda] = true;
  int coda = FindSymbol(kCoda, false);
  // Both symbols are looked up before anything plays; if one is absent the jump is dropped, yet
  // stays marked as begun.
  if (coda < 0) return -1;
  int segno = FindSymbol(kSegno, true);
  if (segno < 0) return -1;
  m_bToCodaStop = true;
  NormalPlay(segno, coda);
  m_bToCodaStop = false;
  return coda;
}

void CPlaybackOrderGenerator::DalSegnoPlay() {
  if (m_Begun[kDalSegno]) return;
  m_Begun[kDalSegno] = true;
  int segno = FindSymbol(kSegno, true);
  // Runs to the end of the part, not back to the jump: with the segno at bar 2 and the jump after
  // bar 5 of 8 bars, the order is 0-5, 2-7.
  if (segno >= 0) NormalPlay(segno, BarCount() - 1);
}

void CPlaybackOrderGenerator::ToCodaPlay() {
  if ((m_Present[kDaCapoAlCoda] && !m_Begun[kDaCapoAlCoda]) ||
      (m_Present[kDalSegnoAlCoda] && !m_Begun[kDalSegnoAlCoda]))
    return;
  if (m_Begun[kToCoda]) return;
  m_Begun[kToCoda] = true;
  int coda = FindSymbol(kCoda, true);
  // During an al Coda replay nothing is played here; the replay just ends, and the method that
  // took the al Coda jump goes on into the coda. Otherwise the coda would sound twice.
  if (!m_bToCodaStop && coda >= 0) NormalPlay(coda, BarCount() - 1);
}
