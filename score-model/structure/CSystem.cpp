/*
 * Holds one bar of the score across its staves: a row of measure slots, some of which may be null,
 * an opening and a closing barline shared with the neighbouring bars, and a time signature that
 * may cover several bars. Loading takes two steps: Load reads the values and object IDs, then
 * ConnectSelfTo is offered objects and turns matching IDs into pointers. Edits take a
 * CScoreOperator; when it records, the change becomes an atom operation, otherwise it is applied
 * directly. The larger edits, such as dividing or removing a bar, are built from these small ones,
 * and their order decides what undo can restore.
 */
#include "score-model/structure/CSystem.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/IBarSpacer.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CExistanceMap.h"
#include "score-model/structure/CPart.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/atoms/COpBarlineAltRepeatEnd.h"
#include "score-model/atoms/COpBarlineAltRepeatNum.h"
#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/atoms/COpSystemDel.h"
#include "score-model/atoms/COpSystemFavSysParam.h"
#include "score-model/atoms/COpSystemResize.h"
#include "score-model/atoms/COpSystemSetMultiRest.h"
#include "score-model/structure/CScore.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-model/structure/IMidiBarTwin.h"
#include "score-model/structure/IScoreMidi.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/IPropertiesOwner.h"

namespace {

// Stands for a bar without a place in a grid. Code that steps to a neighbouring position tests for
// it before adding or subtracting one.
const unsigned long kNotFound = 0x7fffffff;
// The widest bar, and the farthest its line's indents, staff-name position
// and top offset reach: fifty inches, beyond the largest paper. Layout adds
// them over whole lines and spanners, which stays inside an int only with
// them bound.
const int kMaxBarReach = 50 * 9144;
// The most bars a multi-measure rest stands for. Bar numbers add them up
// over a part's bars as the part loads, before the part's own bounds are
// checked; with this bound the sum stays inside an int.
const int kMaxMultiRest = 10000;
// Undo name of setting a multi-measure rest.
const unsigned int kUndoMultiRest = 44088;
// The document property that, at 1, lets no bar lock to its time signature.
const unsigned int kNoLockToTimeSignatureProperty = 8321;

// The system distance is stored in 16 bits: a value outside them is held at
// the nearest end rather than wrapped.
unsigned int ClampToShort(int value) {
  // 40000 is held at 32767. A negative value keeps its two's complement bits: -5 is stored as
  // 0xFFFB, which Load turns back into -5 through its cast to short.
  int clamped = std::clamp(value, -32768, 32767);
  return static_cast<unsigned int>(clamped) & 0xFFFF;
}

}  // namespace

// The slots start out null and are filled later by a Create method, by SetMeasure or by
// ConnectSelfTo. A negative staff count is taken as zero.
CSystem::CSystem(unsigned int id, int staffCount, CSystemManager* manager, int index)
    : CScoreObject(kType, id),
      m_nMultiRest(0),
      m_nIndex(index),
      m_nBeginningTempo(120),
      m_pSystemManager(manager),
      m_Measures(static_cast<size_t>(std::max(staffCount, 0)), nullptr),
      m_nFavouriteWidth(SYSTEM_DEFAULT_WIDTH),
      m_nCurrentWidth(SYSTEM_DEFAULT_WIDTH),
      m_nSystemDistance(0),
      m_nTopOffset(0),
      m_bLockToTimeSignature(true),
      m_nFullTime(0),
      m_nLeftIndent(0),
      m_nRightIndent(0),
      m_nStaffNamePos(0),
      m_pBegBarline(nullptr),
      m_pEndBarline(nullptr),
      m_pTimeSignature(nullptr) {}

// Deletes the measures it holds, but only lets go of the time signature and the barlines, since
// other bars may still use them.
CSystem::~CSystem() {
  if (m_pTimeSignature != nullptr) m_pTimeSignature->DeassociateFromSystem(this, true);
  ClearBarline(true, nullptr);
  ClearBarline(false, nullptr);
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    if (CStaff* staff = measure->GetStaff()) {
      // The staff must not keep a pointer to a destroyed measure.
      for (int i = 0; i < staff->GetNumOfMeasures(); ++i)
        if (staff->GetMeasure(i) == measure) staff->SetMeasure(i, nullptr);
    }
    delete measure;
  }
}

// Builds a bar with a single measure at index 0. The measure takes the ID it is given instead of
// one from the manager's generator, and stays without a staff when the list is empty.
void CSystem::CreateBasicSystem(CSystemManager* manager, std::vector<CStaff*>& staves, unsigned int measureId,
                                int width) {
  SetIndex(0);
  m_pSystemManager = manager;
  SetFavouriteWidth(width);
  CMeasure* measure = new CMeasure(measureId);
  measure->SetSystem(this);
  m_Measures.assign(1, measure);
  if (!staves.empty() && staves[0] != nullptr) {
    measure->SetStaff(staves[0]);
    staves[0]->InsertMeasureAtPos(0, measure);
  }
}

// Makes one measure for each entry of the list, even a null one, so that row i of the bar matches
// entry i of staves. Each measure also enters its staff at the bar's index, which keeps staff and
// grid in step.
void CSystem::CreateSystem(CSystemManager* manager, std::vector<CStaff*>& staves, unsigned long index, int width) {
  m_pSystemManager = manager;
  SetFavouriteWidth(width);
  SetIndex(static_cast<int>(index));
  m_Measures.clear();
  for (CStaff* staff : staves) {
    CMeasure* measure = new CMeasure(manager->GetIDGen().GetNewID());
    measure->SetSystem(this);
    measure->SetStaff(staff);
    m_Measures.push_back(measure);
    if (staff != nullptr) staff->InsertMeasureAtPos(static_cast<int>(index), measure);
  }
}

// Fills only the empty slots and leaves existing measures alone. The row may grow to the staff
// count but is not shortened, so it can be called on a bar that is partly filled.
void CSystem::CreateAllMeasures() {
  if (m_pSystemManager == nullptr) return;
  int staffCount = m_pSystemManager->GetNumOfStaffs();
  if (GetNumOfMeasures() < staffCount) m_Measures.resize(static_cast<size_t>(staffCount), nullptr);
  for (int i = 0; i < staffCount; ++i) {
    if (m_Measures[static_cast<size_t>(i)] != nullptr) continue;
    CMeasure* measure = new CMeasure(m_pSystemManager->GetIDGen().GetNewID());
    measure->CreateMeasure(this, m_pSystemManager->GetStaffRef(i));
  }
}

// Rebuilds the row in the order of staves. With measures of staves A and B and a list of B, A, C,
// the new row is B's measure, A's measure and null. The bar owns its measures, so those without a
// place are deleted.
void CSystem::ReasignMeasuresToStaffs(std::vector<CStaff*>& staves) {
  std::vector<CMeasure*> slots(staves.size(), nullptr);
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    bool placed = false;
    for (size_t s = 0; s < staves.size(); ++s) {
      // The first measure of a staff wins the slot; a second one of the same staff finds it taken
      // and is deleted below.
      if (staves[s] != nullptr && staves[s] == measure->GetStaff() && slots[s] == nullptr) {
        slots[s] = measure;
        placed = true;
        break;
      }
    }
    if (!placed) delete measure;  // its staff is gone
  }
  m_Measures.swap(slots);
}

// An index outside the row gives null, the same as an empty slot, so callers need only one check.
CMeasure* CSystem::GetMeasureRef(int i) const {
  if (i < 0 || i >= GetNumOfMeasures()) return nullptr;
  return m_Measures[static_cast<size_t>(i)];
}

// Grows the row when needed: setting slot 4 of a two-slot row leaves slots 2 and 3 null. A measure
// already in the slot is overwritten without being deleted, so the caller must have taken charge
// of it.
void CSystem::SetMeasure(int i, CMeasure* measure) {
  if (i < 0) return;
  if (i >= GetNumOfMeasures()) m_Measures.resize(static_cast<size_t>(i) + 1, nullptr);
  m_Measures[static_cast<size_t>(i)] = measure;
  if (measure != nullptr) measure->SetSystem(this);
}

// The slot stays in place as null, so the rows below keep their numbers. The measure is not
// deleted and passes to the caller.
CMeasure* CSystem::RemoveMeasureAtPos(int i) {
  CMeasure* measure = GetMeasureRef(i);
  if (measure != nullptr) m_Measures[static_cast<size_t>(i)] = nullptr;
  return measure;
}

// Closes the gap, moving the rows below up by one. It does not delete what the slot holds, so the
// measure has to be taken out with RemoveMeasureAtPos beforehand.
void CSystem::EraseMeasureSlot(int i) {
  if (i >= 0 && i < GetNumOfMeasures()) m_Measures.erase(m_Measures.begin() + i);
}

void CSystem::InsertMeasureSlot(int i) {
  // A negative index inserts at the top, and one past the end appends.
  i = std::clamp(i, 0, GetNumOfMeasures());
  m_Measures.insert(m_Measures.begin() + i, nullptr);
}

// Given null, it finds the first empty slot.
int CSystem::FindMeasure(const CMeasure* measure) const {
  for (int i = 0; i < GetNumOfMeasures(); ++i)
    if (m_Measures[static_cast<size_t>(i)] == measure) return i;
  return -1;
}

CMeasure* CSystem::FindMeasureByID(unsigned int id) const {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->GetID() == id) return measure;
  return nullptr;
}

CStaff* CSystem::GetStaffRef(int i) const {
  CMeasure* measure = GetMeasureRef(i);
  return measure != nullptr ? measure->GetStaff() : nullptr;
}

// Counts only measures whose staff is of type 0.
CMeasure* CSystem::GetNoOssiaMeasureRef(int n) const {
  for (CMeasure* measure : m_Measures) {
    CStaff* staff = measure != nullptr ? measure->GetStaff() : nullptr;
    // The conditions are tested left to right, so n drops only for a staff of type 0. With staff
    // types 0, 1, 0 and n = 1, the third measure is returned.
    if (staff != nullptr && staff->GetStaffType() == 0 && n-- == 0) return measure;
  }
  return nullptr;
}

// For a measure that is not in this bar the search starts at -2 and ends at once with null.
// Without visibleOnly the direct neighbour is returned, even when its slot is null.
CMeasure* CSystem::GetUpMeasure(const CMeasure* measure, bool visibleOnly) const {
  for (int i = FindMeasure(measure) - 1; i >= 0; --i) {
    CMeasure* up = m_Measures[static_cast<size_t>(i)];
    if (!visibleOnly) return up;
    if (up != nullptr && up->IsVisibleInLayout()) return up;
  }
  return nullptr;
}

CMeasure* CSystem::GetDownMeasure(const CMeasure* measure, bool visibleOnly) const {
  int at = FindMeasure(measure);
  // Needed here, unlike in GetUpMeasure: -1 + 1 would start the search at the top row.
  if (at < 0) return nullptr;
  for (int i = at + 1; i < GetNumOfMeasures(); ++i) {
    CMeasure* down = m_Measures[static_cast<size_t>(i)];
    if (!visibleOnly) return down;
    if (down != nullptr && down->IsVisibleInLayout()) return down;
  }
  return nullptr;
}

// Goes by IsShown, whereas the up and down searches go by IsVisibleInLayout; these are separate
// states of a measure.
CMeasure* CSystem::GetFirstVisibleMeasure() const {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->IsShown()) return measure;
  return nullptr;
}

CMeasure* CSystem::GetLastVisibleMeasure() const {
  for (auto it = m_Measures.rbegin(); it != m_Measures.rend(); ++it)
    if (*it != nullptr && (*it)->IsShown()) return *it;
  return nullptr;
}

int CSystem::GetUnhiddenMeasuresNum() const {
  return static_cast<int>(
      std::count_if(m_Measures.begin(), m_Measures.end(), [](const CMeasure* m) { return m != nullptr && m->IsShown(); }));
}

int CSystem::GetUnhiddenNoOssiaMeasuresNum() const {
  return static_cast<int>(std::count_if(m_Measures.begin(), m_Measures.end(), [](const CMeasure* m) {
    return m != nullptr && m->IsShown() && m->GetStaff() != nullptr && m->GetStaff()->GetStaffType() == 0;
  }));
}

// True when a shown measure stands at row i or below it. A negative i searches the whole row.
bool CSystem::MergeableMeasure(int i) const {
  for (int k = std::max(i, 0); k < GetNumOfMeasures(); ++k)
    if (m_Measures[static_cast<size_t>(k)] != nullptr && m_Measures[static_cast<size_t>(k)]->IsShown()) return true;
  return false;
}

bool CSystem::HasRepeatLastMeasure() const {
  for (const CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->IsRepeatLastMeasure()) return true;
  return false;
}

// Hidden measures add nothing, and the time signature is counted only in the bar it starts in.
void CSystem::FillExistance(CExistanceMap& kinds) const {
  for (const CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->IsShown()) measure->FillExistanceMap(kinds);
  if (TimeSignatureStartsHere()) ++kinds[CTimeSignatureChunk::kType];
}

void CSystem::UnhideAllMeasures() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetShown(true);
}

// Sets the layout state only; the shown state is the one UnhideAllMeasures sets.
void CSystem::SetAllMeasuresUnhidden() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetVisibleInLayout(true);
}

// Flags are only ever raised, so calling this for several bars in turn leaves true each row shown
// in at least one of them. Bars showing rows 0 and 2 give true, false, true.
void CSystem::UpdateVisibility(std::vector<bool>& flags) const {
  if (flags.size() < m_Measures.size()) flags.resize(m_Measures.size(), false);
  for (size_t i = 0; i < m_Measures.size(); ++i)
    flags[i] = flags[i] || (m_Measures[i] != nullptr && m_Measures[i]->IsShown());
}

// Passes on the lock in force, document property included, and not the bar's own flag. A bar
// without a MIDI twin is passed over, as the cast then gives null.
void CSystem::SetupLockToTimeSignatureInMIDI() {
  if (auto* twin = dynamic_cast<IMidiBarTwin*>(GetCorrespondingMidiObject())) twin->SetLockToTimeSignature(LockToTimeSignature());
}

// The document property overrides the bar's flag without changing it, so the flag counts again
// once the property is no longer 1. GetFavouriteSystemParam and Save use the flag itself.
bool CSystem::LockToTimeSignature() const {
  CPart* part = GetPart();
  IPropertiesOwner* properties = part != nullptr ? part->GetDocProperties() : nullptr;
  if (properties != nullptr && properties->GetPropertyValue_int(kNoLockToTimeSignatureProperty) == 1) return false;
  return m_bLockToTimeSignature;
}

// The shared barline leads to the neighbour directly. The position in the grid is searched only
// for a bar that has no closing barline.
CSystem* CSystem::GetNextSystem() const {
  if (m_pEndBarline != nullptr) return m_pEndBarline->GetOpenedSystem();
  if (m_pSystemManager == nullptr) return nullptr;
  unsigned long pos = GetPosition();
  return pos == kNotFound ? nullptr : m_pSystemManager->GetSystemRef(pos + 1);
}

CSystem* CSystem::GetPrevSystem() const {
  if (m_pBegBarline != nullptr) return m_pBegBarline->GetClosedSystem();
  if (m_pSystemManager == nullptr) return nullptr;
  unsigned long pos = GetPosition();
  // At position 0 the unsigned subtraction would wrap round, so the first bar is caught
  // beforehand.
  return pos == kNotFound || pos == 0 ? nullptr : m_pSystemManager->GetSystemRef(pos - 1);
}

unsigned long CSystem::GetPosition() const {
  return m_pSystemManager != nullptr ? m_pSystemManager->FindSystemPosition(this) : kNotFound;
}

bool CSystem::IsFirst() const { return m_pSystemManager != nullptr && m_pSystemManager->GetFirstSystem() == this; }

// The number is kept on the opening barline; a bar without one counts as 0.
int CSystem::GetNumber() const { return m_pBegBarline != nullptr ? m_pBegBarline->GetNumber() : 0; }

void CSystem::SetBarlineNumber(bool opening, int number) {
  if (CBarlineChunk* barline = GetBarline(opening)) barline->SetNumber(number);
}

// Breaks belong to the barline, so this and BreakPageAfter of the bar before read the same object
// when the two bars share it.
bool CSystem::BreakPageBefore() const { return m_pBegBarline != nullptr && m_pBegBarline->GetBreak() == BARLINE_BREAK_PAGE; }
bool CSystem::KeepInLineWithPrev() const {
  return m_pBegBarline != nullptr && m_pBegBarline->GetBreak() == BARLINE_KEEP_IN_LINE;
}
bool CSystem::BreakPageAfter() const { return m_pEndBarline != nullptr && m_pEndBarline->GetBreak() == BARLINE_BREAK_PAGE; }
bool CSystem::KeepInLineWithNext() const {
  return m_pEndBarline != nullptr && m_pEndBarline->GetBreak() == BARLINE_KEEP_IN_LINE;
}

// Works on the member through a reference, so one body serves both sides.
void CSystem::ClearBarline(bool opening, CRemovedObjectList* removed) {
  CBarlineChunk*& side = opening ? m_pBegBarline : m_pEndBarline;
  CBarlineChunk* barline = side;
  // Cleared before the barline is told, so that a call back into this bar no longer finds the
  // pointer.
  side = nullptr;
  // The barline lets go of this bar; when it then holds no bar it goes.
  if (barline != nullptr) barline->RemoveSelfFromSystem(this, removed);
}

// Only drops the pointers and does not call the barline, unlike ClearBarline.
void CSystem::ForgetBarline(const CBarlineChunk* barline) {
  if (barline == nullptr) return;
  if (m_pBegBarline == barline) m_pBegBarline = nullptr;
  if (m_pEndBarline == barline) m_pEndBarline = nullptr;
}

void CSystem::ChangeBarline(bool opening, CBarlineChunk* barline, CRemovedObjectList* removed) {
  // Without this check, setting the barline already in place would first release it, and it could
  // be gone before being stored again.
  if (GetBarline(opening) == barline) return;
  ClearBarline(opening, removed);
  (opening ? m_pBegBarline : m_pEndBarline) = barline;
}

CPart* CSystem::GetPart() const { return m_pSystemManager != nullptr ? m_pSystemManager->GetPart() : nullptr; }

// The width is at least 1, and the current width is reset to it, which discards any factor applied
// earlier.
void CSystem::SetFavouriteWidth(int width) {
  m_nFavouriteWidth = std::max(width, 1);
  m_nCurrentWidth = m_nFavouriteWidth;
}

// Starts from the favourite width, so factors do not build up: a width of 1000 taken by 1.5 and
// then by 1.2 ends at 1200. Fractions are cut off.
void CSystem::SetCurrentWidthByFactor(double factor) {
  m_nCurrentWidth = static_cast<int>(m_nFavouriteWidth * factor);
}

// Adds up the bars chained by keep-in-line barlines: 300 joined to 200 and 100 gives 600. The
// favourite widths are used, so a factor on the current width has no effect.
int CSystem::GetFavouriteWidthWithNextConnected() const {
  int width = m_nFavouriteWidth;
  const CSystem* bar = this;
  while (bar->KeepInLineWithNext()) {
    const CSystem* next = bar->GetNextSystem();
    // Ends the walk at the last bar, or if the chain should lead back to its start.
    if (next == nullptr || next == this) break;
    width += next->m_nFavouriteWidth;
    bar = next;
  }
  return width;
}

// The lock is given as 0 or 1, and an unknown parameter as 0.
int CSystem::GetFavouriteSystemParam(system_param p) const {
  switch (p) {
    case SYSTEM_DISTANCE: return m_nSystemDistance;
    case SYSTEM_LEFT_INDENT: return m_nLeftIndent;
    case SYSTEM_RIGHT_INDENT: return m_nRightIndent;
    case SYSTEM_STAFF_NAME_POS: return m_nStaffNamePos;
    case SYSTEM_TOP_OFFSET: return m_nTopOffset;
    case SYSTEM_LOCK_TO_TIME_SIGNATURE: return m_bLockToTimeSignature ? 1 : 0;
    default: return 0;
  }
}

// Stores the value without any undo record. The lock is the one parameter that is also passed on
// to the MIDI bar.
void CSystem::SetFavouriteSystemParamDirect(system_param p, int value) {
  switch (p) {
    case SYSTEM_DISTANCE: m_nSystemDistance = value; break;
    case SYSTEM_LEFT_INDENT: m_nLeftIndent = value; break;
    case SYSTEM_RIGHT_INDENT: m_nRightIndent = value; break;
    case SYSTEM_STAFF_NAME_POS: m_nStaffNamePos = value; break;
    case SYSTEM_TOP_OFFSET: m_nTopOffset = value; break;
    case SYSTEM_LOCK_TO_TIME_SIGNATURE:
      m_bLockToTimeSignature = value != 0;
      SetupLockToTimeSignatureInMIDI();
      break;
    default: break;
  }
}

bool CSystem::IsComplete() const {
  if (m_pBegBarline == nullptr || m_pEndBarline == nullptr) return false;
  for (CMeasure* measure : m_Measures)
    if (measure == nullptr) return false;
  return true;
}

// Marks the measures and the signature along with the bar; the barlines are left to their own
// marks.
void CSystem::ToCopy(bool toCopy) {
  m_bToCopy = toCopy ? TRUE : FALSE;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->ToCopy(toCopy);
  if (m_pTimeSignature != nullptr) m_pTimeSignature->ToCopy(toCopy);
}

bool CSystem::SelectedToCopy() {
  bool any = false;
  // Does not stop at the first hit: each measure has to be asked, since the call can set that
  // measure's own copy mark, as this one does for the bar.
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->SelectedToCopy()) any = true;
  if (m_pTimeSignature != nullptr && m_pTimeSignature->SelectedToCopy()) any = true;
  m_bToCopy = any ? TRUE : FALSE;
  return IsToCopy();
}

// Sets up the four ID lists: 0 holds the measures in row order, 1 the part, 2 the opening and
// closing barline, 3 the time signature. An ID of 0 stands for none.
void CSystem::PrepareLoadData() {
  m_LoadIDs.Reset(4);
  m_LoadIDs[1].assign(1, 0);
  m_LoadIDs[2].assign(2, 0);
  m_LoadIDs[3].assign(1, 0);
}

// Reads the fields in the order in which Save writes them; a change to one has to be made in the
// other. Pointers stay null until ConnectSelfTo is called.
bool CSystem::Load(CQVFLoader& loader) {
  PrepareLoadData();
  m_LoadIDs[1][0] = loader.GetValue(4);
  m_LoadIDs[2][0] = loader.GetValue(4);
  m_LoadIDs[2][1] = loader.GetValue(4);
  m_LoadIDs[3][0] = loader.GetValue(4);
  m_nMultiRest = static_cast<int>(loader.GetValue(4));
  loader.LoadIDList(m_LoadIDs[0]);
  // One slot for each ID, so that an index means the same row in both lists.
  m_Measures.assign(m_LoadIDs[0].size(), nullptr);
  // Assigned directly, so a stored 0 stays 0, where SetFavouriteWidth would raise it to 1.
  m_nFavouriteWidth = static_cast<int>(loader.GetValue(4));
  m_nCurrentWidth = m_nFavouriteWidth;
  // Passing through short restores the sign of the 16-bit value.
  m_nSystemDistance = static_cast<short>(loader.GetValue(2));
  m_nLeftIndent = static_cast<int>(loader.GetValue(4));
  m_nRightIndent = static_cast<int>(loader.GetValue(4));
  m_nStaffNamePos = static_cast<int>(loader.GetValue(4));
  m_nTopOffset = static_cast<int>(loader.GetValue(4));
  m_bLockToTimeSignature = loader.GetValue(1) != 0;
  auto within = [](int value) { return value >= -kMaxBarReach && value <= kMaxBarReach; };
  if (m_nFavouriteWidth < 0 || m_nFavouriteWidth > kMaxBarReach || !within(m_nLeftIndent) ||
      !within(m_nRightIndent) || !within(m_nStaffNamePos) || !within(m_nTopOffset) || m_nMultiRest < 0 ||
      m_nMultiRest > kMaxMultiRest) {
    // No version of the program writes these: the record is damaged.
    m_nFavouriteWidth = m_nCurrentWidth = 0;
    // Reset so that later sums do not meet the rejected values even if the bar remains in use.
    m_nLeftIndent = m_nRightIndent = m_nStaffNamePos = m_nTopOffset = 0;
    m_nMultiRest = 0;
    loader.MarkDamaged();
    return false;
  }
  return !loader.HasReadPastEnd();
}

// Can be offered any object in any order: one whose type or ID does not match is ignored. Without
// prepared ID lists there is nothing to match.
void CSystem::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_LoadIDs.size() < 4) return;
  unsigned int id = object->GetID();
  if (object->GetType() == CBarlineChunk::kType) {
    if (id == m_LoadIDs[2][0]) m_pBegBarline = static_cast<CBarlineChunk*>(object);
    if (id == m_LoadIDs[2][1]) m_pEndBarline = static_cast<CBarlineChunk*>(object);
  } else if (object->GetType() == CMeasure::kType) {
    for (size_t i = 0; i < m_LoadIDs[0].size(); ++i) {
      // The place in the ID list decides the row, not the order in which measures arrive. A filled
      // slot is passed over, so a repeated ID goes on to the next free one.
      if (m_LoadIDs[0][i] == id && m_Measures[i] == nullptr) {
        m_Measures[i] = static_cast<CMeasure*>(object);
        m_Measures[i]->SetSystem(this);
        break;
      }
    }
  } else if (object->GetType() == CPart::kType) {
    // The file names the part, but the bar keeps a pointer to that part's system manager.
    if (id == m_LoadIDs[1][0]) m_pSystemManager = static_cast<CPart*>(object)->GetSystemManager();
  } else if (object->GetType() == CTimeSignatureChunk::kType) {
    // The signature makes the link itself, and only while the bar has none.
    if (id == m_LoadIDs[3][0] && m_pTimeSignature == nullptr)
      static_cast<CTimeSignatureChunk*>(object)->AssociateToSystem(this, false);
  }
}

void CSystem::AddToList(CScoreObjectList& list) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->AddToList(list);
  // Listed only by the bar it starts in, so that a signature over several bars is not added by
  // each of them.
  if (TimeSignatureStartsHere()) m_pTimeSignature->AddToList(list);
  list.push_back(this);
}

// Writes the bar's own record and closes it before its measures and signature write theirs, so the
// records do not nest.
void CSystem::Save(CQVFSaver& saver, bool copyOnly) {
  CPart* part = GetPart();
  saver.StartObject(GetType(), GetID());
  saver.AddValue(part != nullptr ? part->GetID() : 0, 4);
  saver.AddValue(m_pBegBarline != nullptr ? m_pBegBarline->GetID() : 0, 4);
  saver.AddValue(m_pEndBarline != nullptr ? m_pEndBarline->GetID() : 0, 4);
  const bool time = TimeSignatureStartsHere();
  // Bars further along under the same signature write 0, so on loading only the first bar claims
  // it by ID.
  saver.AddValue(time ? m_pTimeSignature->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nMultiRest), 4);
  saver.AddValue(static_cast<unsigned int>(m_Measures.size()), 2);
  // An empty slot is written as 0 so that the rows after it keep their places.
  for (CMeasure* measure : m_Measures) saver.AddValue(measure != nullptr ? measure->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nFavouriteWidth), 4);
  saver.AddValue(ClampToShort(m_nSystemDistance), 2);
  saver.AddValue(static_cast<unsigned int>(m_nLeftIndent), 4);
  saver.AddValue(static_cast<unsigned int>(m_nRightIndent), 4);
  saver.AddValue(static_cast<unsigned int>(m_nStaffNamePos), 4);
  saver.AddValue(static_cast<unsigned int>(m_nTopOffset), 4);
  saver.AddValue(m_bLockToTimeSignature ? 1 : 0, 1);
  saver.FinishObject();
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->Save(saver, copyOnly);
  if (time && (!copyOnly || m_pTimeSignature->IsToCopy())) m_pTimeSignature->Save(saver, copyOnly);
}

// The time signature.

void CSystem::SetTimeSignatureDirect(CTimeSignatureChunk* timeSignature) { SetTimeSignatureDirect(timeSignature, 0); }

// Puts the signature in place without an undo record and checks the measures against it. A null
// signature clears the pointer but does not tell the old one. A walk of 0 means no measure is
// passed over in the check.
void CSystem::SetTimeSignatureDirect(CTimeSignatureChunk* timeSignature, unsigned long walk) {
  if (timeSignature != nullptr && m_pTimeSignature != nullptr && m_pTimeSignature != timeSignature) {
    CTimeSignatureChunk* old = m_pTimeSignature;
    // Cleared before the old signature is told, so that a call back into this bar does not find it
    // still in place.
    m_pTimeSignature = nullptr;
    old->DeassociateFromSystem(this, true);
  }
  m_pTimeSignature = timeSignature;
  // Each measure is checked against the signature now in force. The check
  // only ever adds a mark; in a locked bar it marks no whole bar wrong, so
  // a measure that marks itself afresh later in the load is passed.
  const bool locked = walk != 0 && timeSignature != nullptr && LockToTimeSignature();
  bool wholeBarWrong = false;
  for (CMeasure* measure : m_Measures) {
    if (measure == nullptr) continue;
    if (locked && measure->MarkedAfreshLaterInWalk(this, walk)) continue;
    if (measure->CheckForErrors(&wholeBarWrong)) measure->SetErrorDirect(true);
  }
  // Comes after the loop, so it also marks the measures that were passed over or found correct.
  if (wholeBarWrong) MakeAllMeasuresError();
}

// The bar lasts as long as its longest measure: lengths of 480 and 360 give 480. A bar without
// measures gets 0.
void CSystem::UpdateFullTime() {
  unsigned int longest = 0;
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) longest = std::max(longest, measure->GetTimeLength());
  m_nFullTime = longest;
}

void CSystem::MakeAllMeasuresError() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetErrorDirect(true);
}

// Looks at the first n rows only; an n beyond the row count is harmless.
bool CSystem::HasErrorsOver(int n) const {
  for (int i = 0; i < n && i < static_cast<int>(m_Measures.size()); ++i)
    if (m_Measures[i] != nullptr && m_Measures[i]->IsError()) return true;
  return false;
}

// The bars under one signature all point to it, but it starts in just one of them. Saving,
// listing, emptiness and size go by this test, so that the signature is handled once.
bool CSystem::TimeSignatureStartsHere() const {
  return m_pTimeSignature != nullptr && m_pTimeSignature->IsFirst(this);
}

int CSystem::GetTimeSignatureSize(int n) const { return TimeSignatureStartsHere() ? 2 * n : 0; }

void CSystem::ShowKeySignatureChanges(CScoreOperator* op) {
  for (CMeasure* measure : m_Measures) {
    CKeySignatureChunk* key = measure != nullptr ? measure->GetKeySignature() : nullptr;
    // Sets the key to the count and kind it already has, so only the final flag can make a
    // difference. Measures that merely continue a key are skipped.
    if (key != nullptr && key->IsFirst(measure)) key->Set(op, key->GetCount(), key->GetKind(), true);
  }
}

void CSystem::ShowTimeSignatureChanges(CScoreOperator* op) {
  if (!TimeSignatureStartsHere()) return;
  // Numerator and denominator are passed back unchanged; only the final flag is meant to take
  // effect.
  m_pTimeSignature->SetNumDenom(op, m_pTimeSignature->GetNumerator(), m_pTimeSignature->GetDenominator(), true);
}

void CSystem::UnhighlightAll() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->UnhighlightAll();
  // The opening barline of a later bar is the closing one of the bar before, which clears it. Only
  // the bar at index 0 has to clear its own.
  if (m_nIndex == 0 && m_pBegBarline != nullptr) m_pBegBarline->Unhighlight();
  if (m_pEndBarline != nullptr) m_pEndBarline->Unhighlight();
  if (m_pTimeSignature != nullptr) m_pTimeSignature->Unhighlight();
}

void CSystem::ClearSelection() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->ClearSelection();
  if (m_pTimeSignature != nullptr) m_pTimeSignature->Unselect();
}

// The type narrows the search inside the measures, while a selected time signature counts for any
// type.
bool CSystem::HasSelected(unsigned long type) const {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->HasSelected(type)) return true;
  return m_pTimeSignature != nullptr && m_pTimeSignature->IsSelected();
}

// This and the ID setters below describe a bar without reading a record. The lists are prepared on
// first use only, so IDs set earlier are kept.
void CSystem::SetLoadPartID(unsigned int id) {
  if (m_LoadIDs.size() < 4) PrepareLoadData();
  m_LoadIDs[1][0] = id;
}

void CSystem::SetBegBarlineID(unsigned int id) {
  if (m_LoadIDs.size() < 4) PrepareLoadData();
  m_LoadIDs[2][0] = id;
}

void CSystem::SetEndBarlineID(unsigned int id) {
  if (m_LoadIDs.size() < 4) PrepareLoadData();
  m_LoadIDs[2][1] = id;
}

void CSystem::SetTimeSignatureID(unsigned int id) {
  if (m_LoadIDs.size() < 4) PrepareLoadData();
  m_LoadIDs[3][0] = id;
}

void CSystem::AddMeasureID(unsigned int id) {
  if (m_LoadIDs.size() < 4) PrepareLoadData();
  // The ID and its empty slot are added together, because ConnectSelfTo uses one index for both
  // lists.
  m_LoadIDs[0].push_back(id);
  m_Measures.push_back(nullptr);
}

bool CSystem::HasTimeSignatureID() const { return m_LoadIDs.size() >= 4 && m_LoadIDs[3][0] != 0; }

// Editing through the score operator.

void CSystem::SetFavouriteSystemParam(CScoreOperator* op, system_param p, int value) {
  if (CScoreAtomOperation::Records(op)) {
    CScoreAtomOperation::ExecuteThrough(op, new COpSystemFavSysParam(this, p, value));
  } else {
    COpSystemFavSysParam::DoIt(this, p, value);
  }
}

// Gives this bar the signature num/den, inserting one here when the present one starts earlier.
// With 4/4 from bar 1, setting 3/4 in bar 5 leaves bars 1 to 4 at 4/4.
CTimeSignatureChunk* CSystem::SetTimeSignature(CScoreOperator* op, int num, int den) {
  // An equal signature is returned as it is, even when it started in an earlier bar.
  if (m_pTimeSignature != nullptr && m_pTimeSignature->GetNumerator() == num &&
      m_pTimeSignature->GetDenominator() == den)
    return m_pTimeSignature;
  // Changing a signature that starts earlier would alter the bars before this one too, hence a new
  // one. Without an operator or ID generator none can be made, and the present one, if there is
  // one, is changed below.
  if ((m_pTimeSignature == nullptr || !m_pTimeSignature->IsFirst(this)) && op != nullptr &&
      op->GetIDGen() != nullptr)
    CTimeSignatureChunk::InsertTimeSignature(op, this, op->GetIDGen()->GetNewID());
  if (m_pTimeSignature != nullptr) m_pTimeSignature->SetNumDenom(op, num, den, true);
  return m_pTimeSignature;
}

// Splits the bar at x and returns the new bar that follows it, or null when the bar is not in a
// grid or no bar could be added.
CSystem* CSystem::DivideSystem(int x, CScoreOperator* op) {
  if (m_pSystemManager == nullptr) return nullptr;
  // Read before any change, since the second part's width is worked out from it: 1000 divided at
  // 400 gives 400 and 600.
  int width = m_nCurrentWidth;
  unsigned long position = GetPosition();
  if (position == kNotFound) return nullptr;
  CSystem* added = m_pSystemManager->InsertNewSystem(op, position + 1, true);
  if (added == nullptr) return nullptr;
  // The two bars may differ in row count; only rows present in both are divided.
  int shared = std::min(GetNumOfMeasures(), added->GetNumOfMeasures());
  for (int i = 0; i < shared; ++i)
    if (m_Measures[static_cast<size_t>(i)] != nullptr && added->GetMeasureRef(i) != nullptr)
      m_Measures[static_cast<size_t>(i)]->DivideMeasure(x, added->GetMeasureRef(i), op);
  Resize(op, x);
  added->Resize(op, width - x);
  // A multi-measure rest goes to the larger part. In a bar of 1000, a split at 400 moves it to the
  // new bar, while one at 500 leaves it here.
  if (m_nMultiRest != 0 && x < width / 2) {
    int count = m_nMultiRest;
    added->ChangeMultiRest(op, count);
    ChangeMultiRest(op, 0);
  }
  // The first flag is true, so the new bar keeps its own top offset while taking the other line
  // settings.
  CopyPropertiesTo(added, op, true, false);
  return added;
}

// Joins the measures of other to this bar's, row by row. It does not itself take other out of the
// grid.
void CSystem::JoinSystemWith(CSystem* other, CScoreOperator* op, bool keepPositions) {
  if (other == nullptr) return;
  // Taken before the measures are joined. Rests of 4 and 6 bars give 6, not their sum.
  int count = std::max(m_nMultiRest, other->GetMultiRest());
  int shared = std::min(GetNumOfMeasures(), other->GetNumOfMeasures());
  for (int i = 0; i < shared; ++i)
    if (m_Measures[static_cast<size_t>(i)] != nullptr && other->GetMeasureRef(i) != nullptr)
      m_Measures[static_cast<size_t>(i)]->JoinMeasureWith(other->GetMeasureRef(i), op, keepPositions);
  // Tested after the join, so the rest is set only if neither bar brought any events into this
  // one.
  if (count != 0 && GetNumVEs() == 0) ChangeMultiRest(op, count);
}

void CSystem::SetupTimePositions() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->SetupTimePositions(false);
}

// The time positions are set up first because the spacer works on the bar after them. With no
// spacer installed, that is all that happens.
void CSystem::Punctuate(CScoreOperator* op) {
  SetupTimePositions();
  if (IBarSpacer* spacer = IBarSpacer::Installed()) spacer->Punctuate(this, op, 1, 0, 0x7fffffff);
}

void CSystem::RecalculateTextsSizes(CDC* dc) {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->RecalculateTextsSizes(dc);
}

// Copies the measure properties for rows present in both bars, then the line settings. Width, lock
// and multi-measure rest are not copied.
void CSystem::CopyPropertiesTo(CSystem* other, CScoreOperator* op, bool keepTopOffset, bool measureFlag) {
  if (other == nullptr) return;
  int shared = std::min(GetNumOfMeasures(), other->GetNumOfMeasures());
  for (int i = 0; i < shared; ++i)
    if (m_Measures[static_cast<size_t>(i)] != nullptr && other->GetMeasureRef(i) != nullptr)
      m_Measures[static_cast<size_t>(i)]->CopyPropertiesTo(other->GetMeasureRef(i), op, keepTopOffset, measureFlag);
  for (system_param p : {SYSTEM_DISTANCE, SYSTEM_LEFT_INDENT, SYSTEM_RIGHT_INDENT, SYSTEM_STAFF_NAME_POS})
    other->SetFavouriteSystemParam(op, p, GetFavouriteSystemParam(p));
  if (!keepTopOffset) other->SetFavouriteSystemParam(op, SYSTEM_TOP_OFFSET, GetFavouriteSystemParam(SYSTEM_TOP_OFFSET));
}

int CSystem::GetNumVEs() const {
  int count = 0;
  for (const CMeasure* measure : m_Measures)
    if (measure != nullptr) count += measure->GetNumVEs();
  return count;
}

// A signature starting here makes the bar non-empty, but one carried on from an earlier bar does
// not.
bool CSystem::IsEmpty() const {
  for (const CMeasure* measure : m_Measures)
    if (measure != nullptr && !measure->IsEmpty()) return false;
  return !TimeSignatureStartsHere();
}

// This bar is included, so the answer is false as soon as it has contents itself.
bool CSystem::IsEndingEmpty() const {
  for (const CSystem* bar = this; bar != nullptr; bar = bar->GetNextSystem())
    if (!bar->IsEmpty()) return false;
  return true;
}

bool CSystem::IsBeginingEmpty() const {
  for (const CSystem* bar = this; bar != nullptr; bar = bar->GetPrevSystem())
    if (!bar->IsEmpty()) return false;
  return true;
}

// Applies the count without an undo record. Bar numbers depend on it, so the barlines are
// renumbered, and the MIDI bar is updated when there is one.
void CSystem::SetMultiRest(int count) {
  m_nMultiRest = count;
  if (m_pSystemManager != nullptr) m_pSystemManager->RenumberBarlines();
  CScore* score = GetPart() != nullptr ? GetPart()->GetScore() : nullptr;
  IScoreMidi* midi = score != nullptr ? score->GetCorrespondingMidi() : nullptr;
  if (midi != nullptr && GetCorrespondingMidiObject() != nullptr)
    midi->SetSystemMultiRest(GetCorrespondingMidiObject(), count);
}

// Makes one undo step of clearing the measures and setting the count, so both are undone together.
// A count of 0 leaves the contents alone, and without an operator nothing happens.
void CSystem::SetMultiRest(CScoreOperator* op, int count) {
  if (op == nullptr) return;
  op->BeginOperation(kUndoMultiRest);
  if (count != 0)
    for (CMeasure* measure : m_Measures)
      if (measure != nullptr) measure->RemoveDurationChunks(op);
  ChangeMultiRest(op, count);
  op->FinishOperation();
}

// The form used inside larger edits: it opens no undo step of its own and does not clear the
// measures.
void CSystem::ChangeMultiRest(CScoreOperator* op, int count) {
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpSystemSetMultiRest(this, count));
  else
    SetMultiRest(count);
}

void CSystem::Resize(CScoreOperator* op, int width) {
  if (CScoreAtomOperation::Records(op)) {
    CScoreAtomOperation::ExecuteThrough(op, new COpSystemResize(this, width));
  } else {
    COpSystemResize::DoIt(this, width);
  }
}

namespace {
// percent * value / 100 with the product taken in 32 bits, as stored files
// expect, and the division truncated toward zero.
int ScaledValue(int value, int percent) {
  // Multiplied as unsigned because signed overflow is undefined in C++. For ordinary values, 150
  // at 50 percent gives 7500 / 100 = 75, and -15 gives -750 / 100 = -7.
  auto product = static_cast<int>(static_cast<unsigned int>(value) * static_cast<unsigned int>(percent));
  return product / 100;
}
}  // namespace

void CSystem::Scale(CScoreOperator* op, int percent) {
  // Runs over the enum's order, so a parameter added between these two would be scaled as well.
  for (system_param p = SYSTEM_DISTANCE; p <= SYSTEM_TOP_OFFSET; ++p)
    SetFavouriteSystemParam(op, p, ScaledValue(GetFavouriteSystemParam(p), percent));
  Resize(op, ScaledValue(m_nFavouriteWidth, percent));
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->Scale(op, percent);
}

// Width and barline styles are set to the values they already have. The bar looks the same, but a
// recording operator then holds them for undo.
void CSystem::RemoveContents(CScoreOperator* op) {
  Resize(op, m_nFavouriteWidth);
  for (bool opening : {true, false}) {
    if (CBarlineChunk* barline = GetBarline(opening)) barline->SetProperty(op, BARLINE_STYLE, barline->GetStyle());
  }
  if (TimeSignatureStartsHere()) m_pTimeSignature->Remove(op, nullptr);
  // Walks a copy of the row, so that removing contents cannot disturb the loop if the row itself
  // changes.
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures))
    if (measure != nullptr) measure->RemoveChunksAndHide(op, false);
}

namespace {
// A barline that leaves the grid with its bar is re-created bare when the
// removal is undone: its jumps and properties are recorded first, so that
// undo restores them.
void RecordLeavingBarline(CBarlineChunk* barline, CScoreOperator* op) {
  barline->RemoveJumpSymbols(op);
  // Each property is set to its present value, which changes nothing but puts it on the record.
  for (BarlineParamType selector : {BARLINE_STYLE, BARLINE_HIDDEN, BARLINE_BREAK, BARLINE_REPEAT_COUNT})
    barline->SetProperty(op, selector, barline->GetProperty(selector));
  CScoreAtomOperation::ExecuteThrough(op, new COpBarlineAltRepeatEnd(barline, barline->GetAltRepeatEnd()));
  CScoreAtomOperation::ExecuteThrough(op, new COpBarlineAltRepeatNum(barline, barline->GetAltRepeatNum()));
}
}  // namespace

// Takes the bar out of the grid. The steps run from contents to container: signatures, line
// parameters, measures, remaining contents, barline and MIDI data, and the bar itself last,
// because the earlier steps still need it in place.
void CSystem::Remove(CScoreOperator* op) {
  bool records = CScoreAtomOperation::Records(op);
  // Key and time signatures that start here also govern the bars after, so they are handed to the
  // next bar first. The last bar has nobody to hand them to.
  if (CSystem* next = GetNextSystem()) MoveSignaturesTo(op, next);
  if (records) {
    // Zeroing through the operator records the old values, which undo then puts back.
    for (system_param p = SYSTEM_DISTANCE; p <= SYSTEM_TOP_OFFSET; ++p) SetFavouriteSystemParam(op, p, 0);
  }
  for (int i = 0; i < GetNumOfMeasures(); ++i) {
    // Fetched by index in each round and not through an iterator, since removing a measure may
    // change the row.
    CMeasure* measure = GetMeasureRef(i);
    if (measure == nullptr) continue;
    // Undo brings a removed measure back shown: a hidden one is shown and
    // hidden again on the record, so that undo hides it again.
    if (records && !measure->IsShown()) {
      measure->Show(op, true);
      measure->Show(op, false);
    }
    measure->Remove(op);
  }
  RemoveContents(op);
  if (records) {
    // Only the opening barline is recorded as leaving; the closing one is left out of this step.
    if (m_pBegBarline != nullptr) RecordLeavingBarline(m_pBegBarline, op);
    // The MIDI bar is destroyed with the bar and made anew on undo: what
    // exists only in its tempo measure is recorded first.
    if (auto* twin = dynamic_cast<IMidiBarTwin*>(GetCorrespondingMidiObject()))
      twin->RemoveMidiOnlyTempoEventsForScore(op);
    CScoreAtomOperation::ExecuteThrough(op, new COpSystemDel(this, true));
  } else {
    COpSystemDel::DoIt(this, true);
  }
}

// Asks whether a measure is selected as a whole; selected objects inside the measures are what
// HasSelected looks for.
bool CSystem::HasSelectedMeasures() const {
  for (const CMeasure* measure : m_Measures)
    if (measure != nullptr && measure->IsMeasureSelected()) return true;
  return false;
}

void CSystem::MeasureUnselect() {
  for (CMeasure* measure : m_Measures)
    if (measure != nullptr) measure->MeasureUnselect();
}

// Orders bars by their stored index, not by a search of the grid, so the indices must be up to
// date before sorting. Neither pointer may be null.
bool CSystemSorter::operator()(const CSystem* a, const CSystem* b) const { return a->GetIndex() < b->GetIndex(); }
