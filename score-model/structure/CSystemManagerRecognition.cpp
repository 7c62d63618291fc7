// The grid's share of turning recognised pages into a finished part: the
// appending of another page's grid, the clean-up of bars made by doubled
// barlines, the numbering of recognised alternative endings, the staff kinds
// read from the recognised line counts, and the tablature duration pass.
#include <algorithm>
#include <list>
#include <vector>

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CExistanceMap.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/CUnifyTABDurations.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"

namespace {

// The recognition setting that prefers percussion over four-line tablature.
const unsigned int kPreferPercussionProperty = 547;
// Ending numbers that recognition saw but could not read.
const unsigned int kUnreadEndingNumbers = 255;

// A staff of this grid and the staff of the appended grid that goes with it;
// either may be missing until the merge creates it.
struct StaffPair {
  CStaff* own;
  CStaff* other;
};

// Staff type, percussion flag and tablature flag must all agree; names and line counts play no
// part in the pairing.
bool StavesMatch(const CStaff* a, const CStaff* b) {
  return a->GetStaffType() == b->GetStaffType() && a->IsPercussionStaff() == b->IsPercussionStaff() &&
         a->IsTabulature() == b->IsTabulature();
}

// Pairs the staves of the two grids, from the top down or from the bottom
// up; either way the list runs from the top staff down.
std::list<StaffPair> PairStaves(const CSystemManager& own, const CSystemManager& other, bool fromBottom) {
  // A mismatch does not make one side search for a later partner: both staves become single
  // entries and both indexes move on. With own staves [melody, tablature] and one other melody
  // staff, pairing from the top gives (melody, melody), (tablature, none). From the bottom the
  // tablature meets the melody staff, so three single entries come out: own melody, other melody,
  // own tablature.
  std::list<StaffPair> pairs;
  const int ownCount = own.GetNumOfStaffs();
  const int otherCount = other.GetNumOfStaffs();
  if (!fromBottom) {
    int i = 0, j = 0;
    for (; i < ownCount && j < otherCount; ++i, ++j) {
      CStaff* a = own.GetStaffRef(i);
      CStaff* b = other.GetStaffRef(j);
      if (StavesMatch(a, b)) {
        pairs.push_back({a, b});
      } else {
        pairs.push_back({a, nullptr});
        pairs.push_back({nullptr, b});
      }
    }
    for (; i < ownCount; ++i) pairs.push_back({own.GetStaffRef(i), nullptr});
    for (; j < otherCount; ++j) pairs.push_back({nullptr, other.GetStaffRef(j)});
    return pairs;
  }
  // Walking upwards with push_front keeps the top staff first, which the caller relies on when it
  // uses the running position as insertion index.
  int i = ownCount - 1, j = otherCount - 1;
  for (; i >= 0 && j >= 0; --i, --j) {
    CStaff* a = own.GetStaffRef(i);
    CStaff* b = other.GetStaffRef(j);
    if (StavesMatch(a, b)) {
      pairs.push_front({a, b});
    } else {
      pairs.push_front({a, nullptr});
      pairs.push_front({nullptr, b});
    }
  }
  for (; i >= 0; --i) pairs.push_front({own.GetStaffRef(i), nullptr});
  for (; j >= 0; --j) pairs.push_front({nullptr, other.GetStaffRef(j)});
  return pairs;
}

// The chunk kinds the bar holds.
CExistanceMap BarContents(const CSystem* bar) {
  CExistanceMap kinds;
  bar->FillExistance(kinds);
  return kinds;
}

bool Holds(CExistanceMap& kinds, unsigned long type) { return kinds[type] > 0; }

// The style an opening barline takes when it also starts the repeat its
// bar's closing barline started.
BarlineType TakeOverRepeatStart(BarlineType style) {
  switch (style) {
    case 3: return 8;
    case 5: return 6;
    case 2: return 7;
    default: return 4;
  }
}

}  // namespace

// Gives a verdict and leaves the staff unchanged. The percussion flag comes from line counts or a
// percussion clef, the tablature test from counting the shown measures, and the two are combined
// at the end. A staff without a visible measure is kept as it is.
RecogStaffKind CSystemManager::GetRecognisedStaffKind(const CStaff* staff) {
  const CMeasure* first = staff->GetFirstVisibleMeasure();
  if (first == nullptr) return RECOG_STAFF_KEEP;
  auto lines = [](const CMeasure* m) { return m->GetFavouriteMeasureParam(MEASURE_NUM_LINES); };
  // Fewer than five lines in the first visible measure suggests percussion, but one later measure
  // with five or more, shown or hidden, withdraws it.
  bool percussion = lines(first) < 5;
  for (int i = 1; i < staff->GetNumOfMeasures() && percussion; ++i)
    if (const CMeasure* m = staff->GetMeasure(i); m != nullptr && lines(m) >= 5) percussion = false;
  const CMeasure* opening = staff->GetMeasure(0);
  // Clefs are consulted only when the first measure exists and has no opening clef. A percussion
  // clef in a later measure then sets the flag even if the line counts had cleared it.
  if (opening != nullptr && opening->GetBeginingClef() == nullptr) {
    for (int i = 0; i < staff->GetNumOfMeasures(); ++i) {
      const CMeasure* m = staff->GetMeasure(i);
      if (m != nullptr && m->GetBeginingClef() != nullptr && m->GetBeginingClef()->GetClefType() == CLEF_PERCUSSION)
        percussion = true;
    }
  }
  // Only shown measures vote, and only with four, five or six lines. A one-line staff leaves the
  // three counters at 0, so it is not tablature-like and ends as percussion.
  int c4 = 0, c5 = 0, c6 = 0;
  for (int i = 0; i < staff->GetNumOfMeasures(); ++i) {
    const CMeasure* m = staff->GetMeasure(i);
    if (m == nullptr || !m->IsShown()) continue;
    const int n = lines(m);
    c4 += n == 4;
    c5 += n == 5;
    c6 += n == 6;
  }
  const bool tablatureLike = c4 > c5 || c6 > c5;
  if (percussion && !tablatureLike) return RECOG_STAFF_PERCUSSION;
  // Six-line measures clear the flag taken from line counts, so this case comes about through the
  // percussion clef.
  if (percussion && c4 <= c6) return RECOG_STAFF_PERCUSSION_THEN_TAB6;
  // More four-line than six-line measures fit either reading, so the property decides. Ten
  // four-line measures give c4 = 10, c5 = 0, c6 = 0 and arrive here.
  if (percussion)
    return g_Properties->GetHiddenPropertyValue_bool(kPreferPercussionProperty) ? RECOG_STAFF_PERCUSSION
                                                                                 : RECOG_STAFF_TAB4;
  // A tie between four and six lines goes to six. Eight four-line and two five-line measures give
  // c4 = 8, c5 = 2: the five-line ones clear the percussion flag and the result is
  // RECOG_STAFF_TAB4.
  if (tablatureLike) return c4 <= c6 ? RECOG_STAFF_TAB6 : RECOG_STAFF_TAB4;
  return RECOG_STAFF_KEEP;
}

// Only bars without events are changed. One with a clef can lose its closing barline, one around a
// signature change its opening barline, and the barline that stays takes over the style. The loop
// stops one short because the second case also works on the next bar, and it asks for the bar
// count on each pass since barlines are removed inside it.
void CSystemManager::ManageDoubledBarlines(CScoreOperator* op) {
  for (int i = 0; i + 1 < GetNumOfSystems(); ++i) {
    CSystem* bar = GetSystemRef(static_cast<unsigned long>(i));
    if (bar->HasRepeatLastMeasure()) continue;
    if (i > 0 && GetSystemRef(static_cast<unsigned long>(i - 1))->HasRepeatLastMeasure()) continue;
    CExistanceMap kinds = BarContents(bar);
    CBarlineChunk* opening = bar->GetBarline(true);
    CBarlineChunk* closing = bar->GetBarline(false);
    if (opening == nullptr || closing == nullptr) continue;
    const bool events = Holds(kinds, CVerticalEventChunk::kType);
    if (!events && Holds(kinds, CClefChunk::kType)) {
      if (closing->GetStyle() == 4) {
        // The new style is worked out before the closing barline goes, so the removal cannot
        // influence it. A closing style 4 with an opening style 2 gives 7.
        const BarlineType style = TakeOverRepeatStart(opening->GetStyle());
        closing->Remove(op, true, nullptr);
        opening->SetProperty(op, BARLINE_STYLE, style);
      }
      // A clef bar without events ends here even if nothing was changed, so signatures beside the
      // clef do not reach the steps below.
      continue;
    }
    // The steps below take away the opening barline. The first bar is exempt, and
    // NumberRecognisedEndings does nothing when that bar has no opening barline.
    if (i == 0 || events) continue;
    CSystem* next = GetSystemRef(static_cast<unsigned long>(i + 1));
    const bool key = Holds(kinds, CKeySignatureChunk::kType);
    const bool time = Holds(kinds, CTimeSignatureChunk::kType);
    if (!key && !time) {
      CExistanceMap nextKinds = BarContents(next);
      // An empty bar without signatures of its own is dissolved only if the next bar holds a key
      // signature; otherwise it stays.
      if (!Holds(nextKinds, CKeySignatureChunk::kType)) continue;
      next->ShowKeySignatureChanges(op);
      bar->ShowKeySignatureChanges(op);
    } else {
      if (key) {
        next->ShowKeySignatureChanges(op);
        bar->ShowKeySignatureChanges(op);
      }
      if (time) {
        next->ShowTimeSignatureChanges(op);
        bar->ShowTimeSignatureChanges(op);
      }
    }
    // The style is copied first because the opening barline is gone after the next step.
    closing->SetProperty(op, BARLINE_STYLE, opening->GetStyle());
    opening->Remove(op, true, nullptr);
  }
}

// The variable e carries the ending in force from barline to barline, with 0 for none. An unread
// number on a starting barline becomes 1, the next unread one that closes and opens becomes 2, the
// one after it 4, so guessed numbers take one bit per pass.
void CSystemManager::NumberRecognisedEndings() {
  if (m_Systems.empty() || m_Systems.front()->GetBarline(true) == nullptr) return;
  unsigned int e = m_Systems.front()->GetBarline(true)->GetAltRepeatNum();
  for (CSystem* bar : m_Systems) {
    CBarlineChunk* c = bar->GetBarline(false);
    if (c == nullptr) continue;
    const unsigned int numbers = c->GetAltRepeatNum();
    if (c->GetAltRepeatEnd() && numbers != 0) {
      // One ending closes here and the next one opens: the next pass.
      e = e == 0 ? 1 : e * 2;
      if (numbers == kUnreadEndingNumbers)
        c->SetAltRepeatNumDirect(e);
      else
        e = numbers;
      continue;
    }
    if (numbers != 0) {
      // This barline closes no ending, so an unread number starts a new group at 1, whatever e
      // held.
      if (numbers == kUnreadEndingNumbers) {
        c->SetAltRepeatNumDirect(1);
        e = 1;
      } else {
        e = numbers;
      }
    }
    // An end flag gets this far only with number 0: the ending closes and none follows, so the
    // next group starts afresh.
    if (c->GetAltRepeatEnd()) e = 0;
  }
}

void CSystemManager::PostRecogGuessTABDurations() {
  for (CStaff* staff : m_Staffs) {
    if (!staff->IsTabulature()) continue;
    for (int i = 0; i < staff->GetNumOfMeasures(); ++i)
      if (CMeasure* measure = staff->GetMeasure(i)) measure->PostRecogGuessTABDuration();
  }
  // The guesses above look at one measure at a time. Copying from the melody staff directly above
  // comes second, so that matched durations replace guesses and not the other way round.
  for (size_t i = 1; i < m_Staffs.size(); ++i)
    if (m_Staffs[i]->IsTabulature() && m_Staffs[i - 1]->IsMelodyStaff()) {
      // Each pair needs a new object, because it keeps pitch lists, links and maps, and Unify does
      // not rebuild lists that are already filled.
      CUnifyTABDurations unify;
      unify.Unify(m_Staffs[i], m_Staffs[i - 1]);
    }
}

void CSystemManager::PostRecogJoinOssias() {
  // Comparing i + 1 with the size keeps the unsigned arithmetic from wrapping when there are no
  // staves.
  for (size_t i = 0; i + 1 < m_Staffs.size(); ++i)
    if (m_Staffs[i]->IsOssia() && m_Staffs[i + 1]->IsOssia()) m_Staffs[i]->MergeTo(m_Staffs[i + 1]);
}

void CSystemManager::RemoveEmptyOssias(CScoreOperator* op) {
  // The loop runs over a copy because removing a staff may change m_Staffs.
  for (CStaff* staff : std::vector<CStaff*>(m_Staffs))
    if (staff->IsOssia() && !staff->ManageOssiaStaff(op)) staff->Remove(op);
}

// Both grids first get the same staves in the same order, then the bars move over and the barlines
// at the join become one, and only then does the staff data follow. The other grid ends up without
// bars.
void CSystemManager::AddDataFromSystemManager(CSystemManager* other, bool fromBottom) {
  if (other == nullptr || other == this || other->m_Systems.empty() || m_Systems.empty()) return;
  std::list<StaffPair> pairs = PairStaves(*this, *other, fromBottom);
  unsigned long position = 0;
  for (StaffPair& pair : pairs) {
    if (pair.own == nullptr) {
      // Own staves [A] and other staves [A, B] give this grid a new staff of B's type at position
      // 1. The empty measures are made while each grid still has its own bar list.
      pair.own = InsertNewStaff(0u, pair.other->GetStaffType(), position);
      pair.own->CreateEmptyMeasures();
    }
    if (pair.other == nullptr) {
      pair.other = other->InsertNewStaff(0u, pair.own->GetStaffType(), position);
      pair.other->CreateEmptyMeasures();
    }
    ++position;
  }

  // These are looked up now because after the move the back of m_Systems is another bar and the
  // other grid's list is empty.
  CBarlineChunk* seam = m_Systems.back()->GetBarline(false);
  CSystem* first = other->m_Systems.front();
  CBarlineChunk* otherOpening = first->GetBarline(true);
  for (CSystem*& bar : other->m_Systems) {
    m_Systems.push_back(bar);
    bar->SetSystemManager(this);
    bar = nullptr;
  }
  other->m_Systems.clear();
  if (seam != nullptr && otherOpening != nullptr) {
    // Neighbouring bars share one barline object. The seam takes over the other barline's data,
    // that barline leaves the bar, and the seam fills the opening place it left.
    seam->AddDataFromBarline(otherOpening);
    otherOpening->RemoveSelfFromSystem(first, nullptr);
    seam->InsertSelfToSystem(first, true);
  }
  for (CSystem* bar : m_Systems)
    if (CBarlineChunk* closing = bar->GetBarline(false)) closing->SetPart(m_pPart);
  // Inside the grid an opening barline is the closing one of the bar before, so only the first
  // bar's needs a call of its own.
  if (CBarlineChunk* opening = m_Systems.front()->GetBarline(true)) opening->SetPart(m_pPart);
  RenumberBarlines();
  for (const StaffPair& pair : pairs) pair.own->AddDataFromStaff(pair.other);
}

void CSystemManager::ApplyRecognisedStaffKind(CScoreOperator* op, CStaff* staff, CProgressInterface* progress) {
  // The verdict is taken once, before a conversion can alter the line counts it rests on.
  switch (GetRecognisedStaffKind(staff)) {
    case RECOG_STAFF_PERCUSSION:
      staff->MakePercussionStaff(op, progress);
      break;
    case RECOG_STAFF_PERCUSSION_THEN_TAB6:
      staff->MakePercussionStaff(op, progress);
      staff->MakeTabulature(op, 6, nullptr, false, progress);
      break;
    case RECOG_STAFF_TAB6:
      staff->MakeTabulature(op, 6, nullptr, false, progress);
      break;
    case RECOG_STAFF_TAB4:
      staff->MakeTabulature(op, 4, nullptr, false, progress);
      break;
    case RECOG_STAFF_KEEP:
      break;
  }
}

void CSystemManager::PostRecogRecalculation(CScoreOperator* op, ILyricDictionary* dictionary,
                                            CProgressInterface* progress) {
  // Staff kinds are settled before the other passes, over a copy of the list in case a conversion
  // changes m_Staffs.
  for (CStaff* staff : std::vector<CStaff*>(m_Staffs)) {
    staff->OnFinishLoading();
    ApplyRecognisedStaffKind(op, staff, progress);
  }
  CheckLongSymbols();
  for (CSystem* bar : m_Systems) bar->PostRecogRecalculation(op);
  // Doubled barlines go before the numbering, which walks the closing barlines and would otherwise
  // count ones about to disappear.
  ManageDoubledBarlines(op);
  NumberRecognisedEndings();
  CheckLongSymbols();
  RemoveDuplicateSignatures(op, nullptr);
  CheckTimeSignatures();
  CheckClefs();
  if (progress != nullptr) progress->BeginSubproces(GetNumOfStaffs());
  // The voices are put in order before the per-staff passes over ties,
  // spanners and lyrics, and once more after the pedals are checked.
  ReorderVoices(op);
  for (CStaff* staff : m_Staffs) {
    staff->PostRecog_ManageTies(op);
    staff->PostRecog_ManageLongChunks(op);
    staff->PostRecog_VerifyLyric(dictionary, progress);
    if (progress != nullptr) progress->Step(1);
  }
  if (progress != nullptr) progress->EndSubproces();
  CheckLongSymbols();
  ChceckPedals();
  ReorderVoices(op);
  // This comes last, when ties, spanners and voices are settled, and it depends on the staff kinds
  // set at the top, since it passes over staves that are not tablature.
  PostRecogGuessTABDurations();
}
