// CQVFSystem: the edits of a line of music. A line is never stored, so every
// change is written into the bars and measures of the line (and, for "all
// following", of the bars after it in the part) through the score operator;
// the next arrangement derives the line from them again.
#include <cstring>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFSystem.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// "The lines do not hold the same number of bars." (stop icon)
const unsigned int IDS_LINES_DIFFER_IN_BARS = 61471;
const unsigned int MB_ICON_STOP = 16;
// Room left on both sides of a split for the new line's start and the old
// line's end (about 5 mm).
const int kSplitMargin = 1800;

// The bars of a line, in order; none for no line.
std::vector<CSystem*> LineBars(const CQVFSystem* line) {
  std::vector<CSystem*> bars;
  if (line != nullptr)
    for (int i = 0; i < line->GetNumOfSystems(); ++i) bars.push_back(line->GetSystem(i));
  return bars;
}

}  // namespace

// ---------------------------------------------------------------------------
// Widths

// The favourite widths written back are the bars' shares of the line without
// their zones, which the next layout adds again: storing and laying out anew
// gives the same widths.
void CQVFSystem::ChangeWidths(CScoreOperator* op, int delta) {
  // No bar area width means there are no shares to scale, so nothing is written.
  if (m_nBarAreaWidth == 0) return;
  const long long area = GetSpreadWidth();
  // The delta falls on the shared width alone, because the zones do not stretch. When the zones
  // use up the whole area, the area itself serves as divisor, which keeps the factor's division
  // away from a zero or negative remainder.
  long long shared = area;
  for (const CQVFSystemReferenceData& record : m_Bars) shared -= ZonesOf(record);
  if (shared <= 0) shared = area;
  // With 10000 shared and a delta of 500 the factor is 1.05, so a bar whose share is 2000 is
  // resized to 2100. The cast drops fractions, so the bars' sum can fall slightly short of the
  // requested width.
  const double factor = static_cast<double>(shared + delta) / static_cast<double>(shared);
  for (int i = 0; i < GetNumOfSystems(); ++i)
    GetSystem(i)->Resize(op, static_cast<int>(GetSharedWidth(i) * factor));
}

// Writes the shares straight into the bars without an operator; the overload below sends the same
// values through Resize and the operator.
void CQVFSystem::StoreWidths() {
  for (int i = 0; i < GetNumOfSystems(); ++i) GetSystem(i)->SetFavouriteWidth(GetSharedWidth(i));
}

void CQVFSystem::StoreWidths(CScoreOperator* op) {
  for (int i = 0; i < GetNumOfSystems(); ++i) GetSystem(i)->Resize(op, GetSharedWidth(i));
}

// ---------------------------------------------------------------------------
// Line parameters

std::vector<CSystem*> CQVFSystem::Bars(bool allFollowing) const {
  std::vector<CSystem*> bars;
  if (!allFollowing) {
    for (const CQVFSystemReferenceData& record : m_Bars) bars.push_back(record.m_pSystem);
    return bars;
  }
  // Starts at the line's own first bar, not after its last, so the result holds this line as well
  // as what follows. A null first bar gives an empty list.
  for (CSystem* bar = GetFirstSystem(); bar != nullptr; bar = bar->GetNextSystem()) bars.push_back(bar);
  return bars;
}

// The loop starts at the second bar, so a line of one bar or none copies nothing and never touches
// the first pointer.
void CQVFSystem::StorePositionsFromFirst(CScoreOperator* op) {
  CSystem* first = GetFirstSystem();
  for (size_t i = 1; i < m_Bars.size(); ++i) first->CopyPropertiesTo(m_Bars[i].m_pSystem, op, false, true);
}

// Gives the bars after the first the properties of the bar that follows the line. At the end of
// the part there is no such bar, and the line's first bar serves as source instead.
void CQVFSystem::StorePositionsFromNext(CScoreOperator* op) {
  CSystem* last = GetLastSystem();
  CSystem* source = last != nullptr ? last->GetNextSystem() : nullptr;
  if (source == nullptr) {
    StorePositionsFromFirst(op);
    return;
  }
  for (size_t i = 1; i < m_Bars.size(); ++i) source->CopyPropertiesTo(m_Bars[i].m_pSystem, op, false, true);
}

// The copy must come before the new indent is set: where the line's first bar is the source, the
// reverse order would copy from a bar that already holds the new value. Only the first bar
// receives the new indent.
void CQVFSystem::ChangeLeftIdent(CScoreOperator* op, int value) {
  StorePositionsFromNext(op);
  if (CSystem* first = GetFirstSystem()) first->SetFavouriteSystemParam(op, SYSTEM_LEFT_INDENT, value);
}

void CQVFSystem::ChangeRightIdent(CScoreOperator* op, int value) {
  StorePositionsFromNext(op);
  if (CSystem* first = GetFirstSystem()) first->SetFavouriteSystemParam(op, SYSTEM_RIGHT_INDENT, value);
}

void CQVFSystem::ChangeStaffNamePos(CScoreOperator* op, int value) {
  for (CSystem* bar : Bars(false)) bar->SetFavouriteSystemParam(op, SYSTEM_STAFF_NAME_POS, value);
}

void CQVFSystem::ChangeTopOffset(CScoreOperator* op, int value) {
  for (CSystem* bar : Bars(false)) bar->SetFavouriteSystemParam(op, SYSTEM_TOP_OFFSET, value);
}

// Writes the same parameter as ChangeTopOffset, but into the first bar alone.
void CQVFSystem::ChangeSystemTopModifier(CScoreOperator* op, int value) {
  if (CSystem* first = GetFirstSystem()) first->SetFavouriteSystemParam(op, SYSTEM_TOP_OFFSET, value);
}

void CQVFSystem::ChangeSystemDistance(CScoreOperator* op, int value, bool allFollowing) {
  for (CSystem* bar : Bars(allFollowing)) bar->SetFavouriteSystemParam(op, SYSTEM_DISTANCE, value);
}

// ---------------------------------------------------------------------------
// Staves

std::vector<CMeasure*> CQVFSystem::MeasuresOfStaff(int staffIndex, bool allFollowing) const {
  std::vector<CMeasure*> measures;
  // Bars without a measure at this index are left out, so the list can be shorter than the list of
  // bars and its positions need not match theirs.
  for (CSystem* bar : Bars(allFollowing))
    if (CMeasure* measure = bar->GetMeasureRef(staffIndex)) measures.push_back(measure);
  return measures;
}

// The staff is given by its place in the line, while measures are looked up by Number(). If the
// staff at place 1 has number 2, the measures at index 2 change.
void CQVFSystem::ChangeDistances(CScoreOperator* op, int staffInLine, int top, int bottom, int lineDistance,
                                 bool allFollowing) {
  CQVFStaff* staff = GetStaffOfNum(staffInLine);
  if (staff == nullptr) return;
  for (CMeasure* measure : MeasuresOfStaff(staff->Number(), allFollowing))
    measure->SetFavouriteDistances(op, top, bottom, lineDistance);
}

// Takes the index used by the bars' measures, not a place in the line, since a staff to be shown
// may have no laid-out staff to look up.
void CQVFSystem::ShowStaff(CScoreOperator* op, int staffIndex, bool allFollowing) {
  for (CMeasure* measure : MeasuresOfStaff(staffIndex, allFollowing)) measure->Show(op, true);
}

void CQVFSystem::HideStaff(CScoreOperator* op, int staffIndex, bool allFollowing) {
  CSystemManager* grid = GetFirstSystem() != nullptr ? GetFirstSystem()->GetSystemManager() : nullptr;
  if (grid == nullptr || grid->GetStaffRef(staffIndex) == nullptr) return;
  // Type 1 staves directly above and type 2 staves directly below belong to the staff and are
  // hidden with it. For types 1, 0, 2, 0 and index 1 the range becomes 0 to 2, and the last staff
  // stays.
  int first = staffIndex, last = staffIndex;
  while (first > 0 && grid->GetStaffRef(first - 1)->GetStaffType() == 1) --first;
  while (last + 1 < grid->GetNumOfStaffs() && grid->GetStaffRef(last + 1)->GetStaffType() == 2) ++last;
  for (int i = first; i <= last; ++i)
    for (CMeasure* measure : MeasuresOfStaff(i, allFollowing)) measure->RemoveChunksAndHide(op, true);
}

// The table has the layout GetVoiceUsage fills: row by staff number, column by voice. A zero asks
// for removal, so a caller keeps a voice by leaving its entry nonzero.
void CQVFSystem::RemoveVoice(CScoreOperator* op, int usage[100][4], bool allFollowing) {
  for (CQVFStaff* staff : m_Staves) {
    const int number = staff->Number();
    if (number < 0 || number > 99) continue;
    for (int voice = 0; voice < 4; ++voice)
      if (usage[number][voice] == 0) staff->RemoveVoice(op, voice, allFollowing);
  }
}

void CQVFSystem::RelinkStaves(const int* targets, int count, CScoreOperator* op, int mode) {
  for (CSystem* bar : LineBars(this)) bar->RelinkStaves(targets, count, op, mode);
}

// The bars are taken before the merge, which removes the bars merged away.
bool CQVFSystem::MergeWithNextSystem(CScoreOperator* op) {
  const std::vector<CSystem*> own = LineBars(this), other = LineBars(GetNextQVFSystem());
  if (other.empty()) return false;
  // Bars pair up by index as far as the shorter line reaches, and the first pair that fails ends
  // the merge. CheckIfNumberOfBarlinesIsEqualWithNextSystem is the test for equal counts.
  for (size_t i = 0; i < own.size() && i < other.size(); ++i)
    if (!own[i]->MergeWithSystemDown(other[i], op)) return false;
  return true;
}

bool CQVFSystem::MergeWithPrevSystem(CScoreOperator* op) {
  const std::vector<CSystem*> own = LineBars(this), other = LineBars(GetPrevQVFSystem());
  if (other.empty()) return false;
  for (size_t i = 0; i < own.size() && i < other.size(); ++i)
    if (!own[i]->MergeWithSystemUp(other[i], op)) return false;
  return true;
}

CStaff* CQVFSystem::AddStaff(CScoreOperator* op, CQVFStaff* reference, bool below, STAFF_TYPE type, int x) {
  // The reference must be a staff of this line, because the new staff's place is searched from its
  // position in the grid.
  if (reference == nullptr || GetNumOfStaff(reference) < 0 || GetFirstSystem() == nullptr) return nullptr;
  CSystemManager* grid = GetFirstSystem()->GetSystemManager();
  CPart* part = grid != nullptr ? grid->GetPart() : nullptr;
  if (part == nullptr) return nullptr;
  const int count = grid->GetNumOfStaffs();
  const int n = static_cast<int>(grid->FindStaffPosition(reference->GetStaff()));
  auto typeOf = [&](int i) { return grid->GetStaffRef(i)->GetStaffType(); };
  auto shown = [&](int i) { return FindStaff(grid->GetStaffRef(i)) != nullptr; };
  // An ossia staff is free for an ossia at x when the line does not show it
  // or shows it without an ossia there.
  auto freeForOssia = [&](int i) {
    CQVFStaff* laidOut = FindStaff(grid->GetStaffRef(i));
    return laidOut == nullptr || laidOut->IsPointInOssia(x) == 0;
  };
  CStaff* candidate = nullptr;
  int index = -1;
  // Looks downwards for the next type 0 staff. One the line does not show is reused; a shown one
  // marks the place to insert, moved up to a type 1 staff passed on the way so that the two stay
  // together. With types 0, 1, 0 all shown and the reference at 0, the index is 1.
  if (type == 0 && below) {
    int remembered = -1;
    for (int i = n + 1; i < count && candidate == nullptr && index < 0; ++i) {
      if (typeOf(i) == 1) remembered = i;
      if (typeOf(i) != 0) continue;
      if (!shown(i))
        candidate = grid->GetStaffRef(i);
      else
        index = remembered >= 0 ? remembered : i;
    }
    if (candidate == nullptr && index < 0) index = remembered >= 0 ? remembered : count;
  } else if (type == 0) {
    // The mirror search upwards: a type 2 staff belongs to the staff above it, so the new one goes
    // after it. With types 0, 2, 0 all shown and the reference at 2, the index is 2, directly
    // above the reference.
    int remembered = -1;
    for (int i = n - 1; i >= 0 && candidate == nullptr && index < 0; --i) {
      if (typeOf(i) == 2) remembered = i + 1;
      if (typeOf(i) != 0) continue;
      if (!shown(i))
        candidate = grid->GetStaffRef(i);
      else
        index = remembered >= 0 ? remembered : i + 1;
    }
    if (candidate == nullptr && index < 0) index = remembered >= 0 ? remembered : 0;
  } else if (below) {
    if (type == 2 && n + 1 < count && typeOf(n + 1) == 2 && freeForOssia(n + 1))
      candidate = grid->GetStaffRef(n + 1);
    else
      index = n + 1 < count ? n + 1 : count;
  } else {
    // Type 1 sits directly above its staff. Inserting at n puts the new staff in the reference's
    // place and moves the reference down by one.
    if (type == 1 && n > 0 && typeOf(n - 1) == 1 && freeForOssia(n - 1))
      candidate = grid->GetStaffRef(n - 1);
    else
      index = n;
  }
  if (candidate == nullptr) {
    part->CreateNewStaff(op, index, type, reference->GetStaff());
    candidate = grid->GetStaffRef(index);
  }
  if (candidate == nullptr) return nullptr;
  // A type 0 staff is shown in this line's bars only. This comes before the distances of hidden
  // measures are set up, so that step meets these measures already shown.
  if (type == 0)
    for (const CQVFSystemReferenceData& record : m_Bars)
      if (CMeasure* measure = record.m_pSystem->GetMeasureRef(static_cast<int>(grid->FindStaffPosition(candidate))))
        measure->Show(op, true);
  candidate->SetupDistancesInHiddenMeasures(op);
  return candidate;
}

// ---------------------------------------------------------------------------
// Voices

void CQVFSystem::GetVoiceUsage(int usage[100][4]) const {
  // The parameter is really a pointer to rows of four, so sizeof(usage) would give a pointer's
  // size; the full size is spelled out. Staves not in this line keep zeros.
  std::memset(usage, 0, sizeof(int) * 100 * 4);
  for (const CQVFStaff* staff : m_Staves) {
    const int number = staff->Number();
    if (number < 0 || number > 99) continue;
    for (int v = 0; v < 4; ++v) usage[number][v] = staff->ContainsVoice(v) ? 1 : 0;
  }
}

// ---------------------------------------------------------------------------
// Splitting and merging

void CQVFSystem::SplitSystem(CScoreOperator* op, CBarlineChunk* barline, int x) {
  if (barline == nullptr) return;
  CSystem* left = barline->GetClosedSystem();
  CSystem* right = barline->GetOpenedSystem();
  CSystem* first = GetFirstSystem();
  if (left == nullptr || right == nullptr || first == nullptr) return;
  // Both indents are read before anything is written, since the first bar's right indent is
  // replaced below.
  const int firstLeft = first->GetFavouriteSystemParam(SYSTEM_LEFT_INDENT);
  const int firstRight = first->GetFavouriteSystemParam(SYSTEM_RIGHT_INDENT);
  const int height = GetHeight();
  // With a bar area of 20000, x at 12000 and both old indents 0, the new line is indented 13800
  // from the left and the old one 9800 from the right. The two indents overlap by twice the
  // margin, which is the gap between the parts.
  right->SetFavouriteSystemParam(op, SYSTEM_LEFT_INDENT, x + firstLeft + kSplitMargin);
  first->SetFavouriteSystemParam(op, SYSTEM_RIGHT_INDENT, (m_nBarAreaWidth - x) + firstRight + kSplitMargin);
  // The bars on either side of the split each give up one margin of width to make that room.
  left->Resize(op, left->GetFavouriteWidth() - kSplitMargin);
  right->Resize(op, right->GetFavouriteWidth() - kSplitMargin);
  // The negative offset lifts the new line beside the old one instead of below it: a height of
  // 5000 with a top offset of 800 gives -4200.
  right->SetFavouriteSystemParam(op, SYSTEM_TOP_OFFSET, -(height - m_nTopOffset));
  const int staves = first->GetNumOfMeasures();
  for (int i = 0; i < staves; ++i) {
    CMeasure* from = first->GetMeasureRef(i);
    CMeasure* to = right->GetMeasureRef(i);
    if (from == nullptr || to == nullptr) continue;
    // Staff distances are taken over from the first bar so that both parts space their staves
    // alike.
    for (measure_param p : {MEASURE_TOP_DISTANCE, MEASURE_LINE_DISTANCE, MEASURE_BOTTOM_DISTANCE, MEASURE_VERTICAL_OFFSET})
      to->SetFavouriteMeasureParam(op, p, from->GetFavouriteMeasureParam(p));
  }
}

// Also shows the message when there is no next line, so call it only where the user should see the
// refusal.
bool CQVFSystem::CheckIfNumberOfBarlinesIsEqualWithNextSystem() const {
  const CQVFSystem* next = GetNextQVFSystem();
  if (next != nullptr && next->GetNumOfSystems() == GetNumOfSystems()) return true;
  AfxMessageBox(IDS_LINES_DIFFER_IN_BARS, MB_ICON_STOP);
  return false;
}

bool CQVFSystem::CheckIfNumberOfBarlinesIsEqualWithPrevSystem() const {
  const CQVFSystem* previous = GetPrevQVFSystem();
  if (previous != nullptr && previous->GetNumOfSystems() == GetNumOfSystems()) return true;
  AfxMessageBox(IDS_LINES_DIFFER_IN_BARS, MB_ICON_STOP);
  return false;
}
