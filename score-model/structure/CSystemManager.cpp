/*
 * Keeps the grid of a part: a list of staves, a list of bars, and measures at their crossings that
 * are reached from both sides. Neighbouring bars share one barline, so inserting or removing a bar
 * rewires the barlines beside it and then renumbers. The low-level methods change the lists
 * directly and notify the MIDI conversion when the part has a MIDI object. The editing methods
 * that take a CScoreOperator go through atom operations and find a new object again by an ID drawn
 * beforehand. The lists can also be sized with empty slots, filled by index and linked last.
 */
#include "score-model/structure/CSystemManager.h"

#include <algorithm>
#include <vector>

#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpMeasureCreate.h"
#include "score-model/atoms/COpStaffBracketing.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "services/IPropertiesOwner.h"
#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/atoms/COpStaffDel.h"
#include "score-model/atoms/COpStaffIns.h"
#include "score-model/atoms/COpSystemIns.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CMeasure.h"
#include "operations/CScoreIdGenerator.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/IScoreContext.h"
#include "score-model/structure/IScoreMidiConversion.h"
#include "score-model/elements/ILaidOutStaff.h"

namespace {

// The width of the first bar of a new grid.
const int kFirstBarWidth = 100;
// The document property holding the number of the first bar.
const unsigned int kFirstBarNumberProperty = 8242;

}  // namespace

CSystemManager::CSystemManager(CScoreIdGenerator& generator) : m_pPart(nullptr), m_Generator(generator) {}

// The manager owns both its staves and its bars, so every pointer in the two lists is deleted
// here.
CSystemManager::~CSystemManager() {
  // The measures forget their staves first: the staves go before the bars.
  for (CSystem* bar : m_Systems)
    for (int i = 0; bar != nullptr && i < bar->GetNumOfMeasures(); ++i)
      if (CMeasure* measure = bar->GetMeasureRef(i)) measure->SetStaff(nullptr);
  for (CStaff* staff : m_Staffs) delete staff;
  m_Staffs.clear();
  for (CSystem* bar : m_Systems) delete bar;
  m_Systems.clear();
}

// Makes only null slots, which SetStaff and SetSystem fill by index; a negative count is taken as
// 0. Until the slots are filled, methods that follow the pointers without a null test must not be
// called.
void CSystemManager::CreateEmptySystemManager(CPart* part, int staffCount, int barCount) {
  m_pPart = part;
  m_Staffs.assign(static_cast<size_t>(std::max(staffCount, 0)), nullptr);
  m_Systems.assign(static_cast<size_t>(std::max(barCount, 0)), nullptr);
}

// The staff has to exist before the bar, because the bar is created from m_Staffs and would
// otherwise find no staff to make a measure for.
void CSystemManager::CreateSystemManager(CPart* part) {
  m_pPart = part;
  InsertNewStaff(m_Generator.GetNewID(), 0, 0);
  InsertNewSystem(0, kFirstBarWidth, 1);
  RenumberBarlines();
}

// Builds the same one-staff, one-bar grid, but with IDs chosen by the caller for the bar, the
// measure and both barlines. Only a staffId of 0 is replaced by a generated ID, in InsertNewStaff.
void CSystemManager::CreateSystemManager(CPart* part, unsigned int staffId, unsigned int barId,
                                         unsigned int measureId, unsigned int openingId, unsigned int closingId) {
  m_pPart = part;
  InsertNewStaff(staffId, 0, 0);
  CreateFirstSystem(barId, measureId, openingId, closingId);
  RenumberBarlines();
}

// Meant for a grid that has no bar yet: the bar is appended and gets two barlines of its own, with
// no attempt to share one with a neighbour.
CSystem* CSystemManager::CreateFirstSystem(unsigned int barId, unsigned int measureId, unsigned int openingId,
                                           unsigned int closingId) {
  CSystem* bar = new CSystem(barId, 0, this, -1);
  m_Systems.push_back(bar);
  bar->CreateBasicSystem(this, m_Staffs, measureId, SYSTEM_DEFAULT_WIDTH);
  (new CBarlineChunk(openingId, m_pPart, 1))->InsertSelfToSystem(bar, true);
  (new CBarlineChunk(closingId, m_pPart, 1))->InsertSelfToSystem(bar, false);
  // The conversion is told only once the bar has its measures and both barlines.
  if (IScoreMidiConversion* conversion = MidiConversion()) conversion->SystemInserted(bar);
  RenumberBarlines();
  return bar;
}

// Null means that there is no MIDI side to keep in step, either because no part is set or because
// the part has no MIDI object. Callers then simply skip the notification.
IScoreMidiConversion* CSystemManager::MidiConversion() const {
  if (m_pPart == nullptr || m_pPart->GetCorrespondingMidiObject() == nullptr) return nullptr;
  return IScoreMidiConversion::Get();
}

// Setting index 4 in a list of 2 grows it to 5, with null in slots 2 and 3. A pointer already in
// the slot is overwritten without being deleted, and the staff's own index is not set here.
void CSystemManager::SetStaff(int index, CStaff* staff) {
  if (index < 0) return;
  if (index >= GetNumOfStaffs()) m_Staffs.resize(static_cast<size_t>(index) + 1, nullptr);
  m_Staffs[static_cast<size_t>(index)] = staff;
}

void CSystemManager::SetSystem(int index, CSystem* bar) {
  if (index < 0) return;
  if (index >= GetNumOfSystems()) m_Systems.resize(static_cast<size_t>(index) + 1, nullptr);
  m_Systems[static_cast<size_t>(index)] = bar;
  if (bar != nullptr) {
    // Unlike SetStaff, this also gives the bar its index and its manager. The bar's measures are
    // not entered in the staves; LinkMeasuresToStaves does that once all slots are filled.
    bar->SetIndex(index);
    bar->SetSystemManager(this);
  }
}

// Opens a null slot and returns where it really is. A position at or past the end appends, so with
// 3 bars a request for 10 returns 3. Callers must go on with the returned position, not with the
// one they passed in.
unsigned long CSystemManager::OpenSystemSlot(unsigned long pos) {
  if (pos < m_Systems.size()) {
    m_Systems.insert(m_Systems.begin() + static_cast<long>(pos), nullptr);
    return pos;
  }
  m_Systems.push_back(nullptr);
  return m_Systems.size() - 1;
}

// Inserts a bar with an empty measure slot for each staff; the measures themselves are created
// separately. The position is where the new bar will stand, while before decides which side of it
// gets the fresh barline when it has a bar on both sides.
CSystem* CSystemManager::InsertNewSystem(unsigned int barId, unsigned int barlineId, unsigned long pos, bool before) {
  pos = OpenSystemSlot(pos);
  CSystem* bar = new CSystem(barId, GetNumOfStaffs(), this, -1);
  m_Systems[pos] = bar;
  // The staves' lists run parallel to m_Systems, so each gets a null slot at the same position, or
  // later bars would be matched with the wrong measures.
  for (CStaff* staff : m_Staffs) staff->InsertMeasureAtPos(static_cast<int>(pos), nullptr);

  // The neighbours are looked up after the slot was opened, so the bar that used to stand at pos
  // is now next.
  CSystem* prev = pos > 0 ? m_Systems[pos - 1] : nullptr;
  CSystem* next = pos + 1 < m_Systems.size() ? m_Systems[pos + 1] : nullptr;
  CBarlineChunk* fresh = new CBarlineChunk(barlineId, m_pPart, 1);
  if (prev == nullptr && next == nullptr) {
    // An empty grid: the new bar needs both of its barlines.
    fresh->InsertSelfToSystem(bar, true);
    (new CBarlineChunk(m_Generator.GetNewID(), m_pPart, 1))->InsertSelfToSystem(bar, false);
  } else if ((pos == 0 || before) && next != nullptr) {
    // The barline that opened the next bar now closes the new one and remains the opening of next.
    // The fresh barline stands to the left, shared with the previous bar if there is one.
    next->GetBarline(true)->InsertSelfToSystem(bar, false);
    fresh->InsertSelfToSystem(bar, true);
    if (prev != nullptr) fresh->InsertSelfToSystem(prev, false);
  } else if (before) {
    // Appending at the end with before set: the previous bar's closing barline moves on to close
    // the new bar, so the barline that ended the part still ends it. The fresh one takes its place
    // between the two bars.
    prev->GetBarline(false)->InsertSelfToSystem(bar, false);
    fresh->InsertSelfToSystem(bar, true);
    fresh->InsertSelfToSystem(prev, false);
  } else {
    // The usual case: the previous bar's closing barline also becomes the opening of the new bar,
    // and the fresh one closes it and opens the next bar, if any.
    prev->GetBarline(false)->InsertSelfToSystem(bar, true);
    fresh->InsertSelfToSystem(bar, false);
    if (next != nullptr) fresh->InsertSelfToSystem(next, true);
  }
  RenumberBarlines();
  // Follows the renumbering, so the bar already has its index when it joins the signature, whose
  // bars are sorted by index.
  TakeTimeSignatureOfPrevious(bar, prev);
  if (IScoreMidiConversion* conversion = MidiConversion()) conversion->SystemInserted(bar);
  return bar;
}

// Unlike the variant with given IDs, this one creates the measures with the bar through
// CreateSystem and draws all IDs from the generator.
CSystem* CSystemManager::InsertNewSystem(unsigned long pos, int width, BarlineType style) {
  pos = OpenSystemSlot(pos);
  CSystem* bar = new CSystem(m_Generator.GetNewID(), 0, nullptr, -1);
  m_Systems[pos] = bar;
  bar->CreateSystem(this, m_Staffs, pos, width);
  CSystem* prev = pos > 0 ? m_Systems[pos - 1] : nullptr;
  CSystem* next = pos + 1 < m_Systems.size() ? m_Systems[pos + 1] : nullptr;
  // Bars share a barline with their neighbour, so a new opening is made only where no previous bar
  // can supply its closing one, as at position 0.
  CBarlineChunk* opening = prev != nullptr ? prev->GetBarline(false) : nullptr;
  if (opening == nullptr) opening = new CBarlineChunk(m_Generator.GetNewID(), m_pPart, style);
  opening->InsertSelfToSystem(bar, true);
  CBarlineChunk* closing = new CBarlineChunk(m_Generator.GetNewID(), m_pPart, style);
  closing->InsertSelfToSystem(bar, false);
  if (next != nullptr) closing->InsertSelfToSystem(next, true);
  RenumberBarlines();
  TakeTimeSignatureOfPrevious(bar, prev);
  // The bar's measures were made before its MIDI bar: the conversion gives
  // them their MIDI measures with it.
  if (IScoreMidiConversion* conversion = MidiConversion()) conversion->SystemInserted(bar);
  return bar;
}

// An ID of 0 asks for a generated one. Positions past the end append, and pos is then corrected to
// the real index, because CreateStaff and the slot assignment below depend on it.
CStaff* CSystemManager::InsertNewStaff(unsigned int id, STAFF_TYPE type, unsigned long pos) {
  if (id == 0) id = m_Generator.GetNewID();
  if (pos < m_Staffs.size()) {
    m_Staffs.insert(m_Staffs.begin() + static_cast<long>(pos), nullptr);
  } else {
    m_Staffs.push_back(nullptr);
    pos = m_Staffs.size() - 1;
  }
  CStaff* staff = new CStaff(id);
  m_Staffs[pos] = staff;
  // The staff is given the current number of bars, so that its measure list has the same length as
  // m_Systems.
  staff->CreateStaff(this, static_cast<int>(pos), GetNumOfSystems());
  staff->SetStaffType(type);
  RenumberStaffs();
  // Inserting a staff shifts those after it, so the bars match their measures with the staves
  // again, after the staves have their new indexes.
  for (CSystem* bar : m_Systems) bar->ReasignMeasuresToStaffs(m_Staffs);
  if (IScoreMidiConversion* conversion = MidiConversion(); conversion != nullptr && !staff->IsOssia())
    conversion->StaffInserted(staff);
  return staff;
}

// Only bars without a measure on this staff get one, so calling it on a complete staff changes
// nothing.
void CSystemManager::CreateMissingMeasures(unsigned long staffPos) {
  CStaff* staff = GetStaffRef(static_cast<int>(staffPos));
  if (staff == nullptr) return;
  for (CSystem* bar : m_Systems) {
    if (bar->GetMeasureRef(static_cast<int>(staffPos)) != nullptr) continue;
    (new CMeasure(m_Generator.GetNewID()))->CreateMeasure(bar, staff);
  }
}

// Closing the gaps shifts the bars behind them. Their stored indexes are out of date until
// RenumberBarlines sets them again.
void CSystemManager::SqueezeSystems() {
  m_Systems.erase(std::remove(m_Systems.begin(), m_Systems.end(), nullptr), m_Systems.end());
}

// Takes the bar out of the grid without deleting it; that is left to the caller. For bars A, B, C
// with barlines 1 to 4, removing B with joinToPrevious drops barline 2, and 3 then closes A and
// still opens C. Without it, 3 is dropped and 2 closes A and opens C.
void CSystemManager::RemoveEmptySystem(CSystem* bar, bool joinToPrevious, CRemovedObjectList* removed) {
  unsigned long pos = FindSystemPosition(bar);
  if (pos == SYSTEM_NOT_FOUND) return;
  CSystem* prev = pos > 0 ? m_Systems[pos - 1] : nullptr;
  CSystem* next = pos + 1 < m_Systems.size() ? m_Systems[pos + 1] : nullptr;
  CBarlineChunk* opening = bar->GetBarline(true);
  CBarlineChunk* closing = bar->GetBarline(false);
  if (joinToPrevious) {
    if (opening != nullptr) {
      if (prev != nullptr) opening->RemoveSelfFromSystem(prev, removed);
      bar->ClearBarline(true, removed);  // the barline goes with its last bar
    }
    // The surviving barline is attached to the neighbour before the bar lets go of it below, so
    // that it still has a bar at that moment.
    if (prev != nullptr && closing != nullptr) closing->InsertSelfToSystem(prev, false);
  } else {
    if (closing != nullptr) {
      if (next != nullptr) closing->RemoveSelfFromSystem(next, removed);
      bar->ClearBarline(false, removed);
    }
    if (next != nullptr && opening != nullptr) opening->InsertSelfToSystem(next, true);
  }
  // Releases the bar's other barline: the closing one when joining to the previous bar, the
  // opening one otherwise.
  bar->ClearBarline(!joinToPrevious, removed);
  // The slot is only emptied here, so pos still holds for the staves, which remove the same
  // position from their own lists before the bars are squeezed together.
  m_Systems[pos] = nullptr;
  for (CStaff* staff : m_Staffs) staff->RemoveMeasureAtPos(static_cast<int>(pos), false);
  SqueezeSystems();
  // From here on the bar cannot reach the grid through its manager pointer, although the caller
  // still holds it.
  bar->SetSystemManager(nullptr);
  RenumberBarlines();
  // The MIDI bar goes with the bar (the MIDI part's measures in it too).
  IScoreMidiConversion* conversion = MidiConversion();
  if (conversion != nullptr && bar->GetCorrespondingMidiObject() != nullptr) conversion->SystemRemoved(bar);
}

// A bar that is not in this grid is left untouched, neither emptied nor deleted. Otherwise its
// measures go first, then its place in the grid, then the bar itself, so the caller's pointer is
// dead on return.
void CSystemManager::RemoveSystemAndMeasures(CSystem* bar, bool joinToPrevious, CRemovedObjectList* removed) {
  if (FindSystemPosition(bar) == SYSTEM_NOT_FOUND) return;
  for (int i = 0; i < bar->GetNumOfMeasures(); ++i) {
    CMeasure* measure = bar->RemoveMeasureAtPos(i);
    if (measure == nullptr) continue;
    // Recorded before the delete, because ID and type are read from the measure itself.
    if (removed != nullptr) removed->push_back(CRemovedObject{measure->GetID(), measure->GetType()});
    delete measure;
  }
  RemoveEmptySystem(bar, joinToPrevious, removed);
  delete bar;
}

void CSystemManager::RemoveEmptyStaff(CStaff* staff) {
  unsigned long pos = FindStaffPosition(staff);
  if (pos == SYSTEM_NOT_FOUND) return;
  // The measures of the staff go with it; the bars keep no pointer to them.
  for (CSystem* bar : m_Systems) delete bar->RemoveMeasureAtPos(static_cast<int>(pos));
  m_Staffs[pos] = nullptr;
  IScoreMidiConversion* conversion = MidiConversion();
  // The conversion is told while the staff object still exists, as it receives the staff as its
  // argument; the delete must stay after this call.
  if (conversion != nullptr && staff->GetCorrespondingMidiObject() != nullptr) conversion->StaffRemoving(staff);
  delete staff;
  m_Staffs.erase(std::remove(m_Staffs.begin(), m_Staffs.end(), nullptr), m_Staffs.end());
  // Indexes come first: the bars then match their measures against a staff list that is already
  // closed up and numbered.
  RenumberStaffs();
  for (CSystem* bar : m_Systems) bar->ReasignMeasuresToStaffs(m_Staffs);
}

namespace {

// The measure's first track-name meta chunk; null when it holds none.
CMetaEvChunk* NameChunkOf(const CMeasure* measure) {
  for (CMidiChunk* chunk = measure->GetFirstMidiChunk(CMetaEvChunk::kType, META_TRACK_NAME); chunk != nullptr;
       chunk = measure->GetNextMidiChunk(chunk, CMetaEvChunk::kType, META_TRACK_NAME))
    if (auto* meta = dynamic_cast<CMetaEvChunk*>(chunk)) return meta;
  return nullptr;
}

}  // namespace

// Swaps two crossings, which may lie on the same staff or in the same bar. Nothing happens when a
// staff or bar is not in the grid or when both crossings are the same. Either measure may be null,
// which turns the swap into a move.
void CSystemManager::SwapMeasures(CStaff* a, unsigned long barA, CStaff* b, unsigned long barB) {
  CSystem* first = GetSystemRef(barA);
  CSystem* second = GetSystemRef(barB);
  unsigned long staffA = FindStaffPosition(a);
  unsigned long staffB = FindStaffPosition(b);
  if (first == nullptr || second == nullptr || staffA == SYSTEM_NOT_FOUND || staffB == SYSTEM_NOT_FOUND) return;
  if (a == b && first == second) return;
  CMeasure* measureA = first->GetMeasureRef(static_cast<int>(staffA));
  CMeasure* measureB = second->GetMeasureRef(static_cast<int>(staffB));
  // Each measure is referenced from its staff by bar position and from its bar by staff position.
  // All four entries and both staff pointers must change together, otherwise IsConsistent fails.
  a->SetMeasure(static_cast<int>(barA), measureB);
  b->SetMeasure(static_cast<int>(barB), measureA);
  first->SetMeasure(static_cast<int>(staffA), measureB);
  second->SetMeasure(static_cast<int>(staffB), measureA);
  if (measureA != nullptr) measureA->SetStaff(b);
  if (measureB != nullptr) measureB->SetStaff(a);
  // A staff's track name stays with the staff: each measure's name chunk
  // goes over into the measure that now stands in its old place.
  CMetaEvChunk* nameA = measureA != nullptr ? NameChunkOf(measureA) : nullptr;
  // Both names are looked up before either is moved. After nameA has gone into measureB, a search
  // there could return nameA instead of the measure's own name.
  CMetaEvChunk* nameB = measureB != nullptr ? NameChunkOf(measureB) : nullptr;
  if (nameA != nullptr && measureB != nullptr) {
    measureA->RemoveChunk(nameA, false, nullptr);
    measureB->InsertChunk(nameA);
  }
  if (nameB != nullptr && measureA != nullptr) {
    measureB->RemoveChunk(nameB, false, nullptr);
    measureA->InsertChunk(nameB);
  }
  // A clef moves with its measure: the clefs in force are passed along both
  // staves again before the measures are converted.
  a->RecalculateClefInfo();
  if (b != a) b->RecalculateClefInfo();
  // Two normal staves: the MIDI measures of both crossings are made anew.
  if (IScoreMidiConversion* conversion = MidiConversion(); conversion != nullptr && !a->IsOssia() && !b->IsOssia())
    conversion->MeasuresSwapped(a, first, b, second);
}

// Staff type 0 counts as a normal staff here; every other type is treated as an ossia.
int CSystemManager::GetNumOfNoOssiaStaffs() const {
  return static_cast<int>(std::count_if(m_Staffs.begin(), m_Staffs.end(),
                                        [](const CStaff* s) { return s != nullptr && s->GetStaffType() == 0; }));
}

CSystem* CSystemManager::GetSystemRef(unsigned long n) const { return n < m_Systems.size() ? m_Systems[n] : nullptr; }

// Starts at the crossing of the first staff and first bar and, with visibleOnly, walks down
// through the staves of that bar. The result is null when none of them is visible.
CMeasure* CSystemManager::GetFirstMeasure(bool visibleOnly) const {
  CStaff* staff = GetStaffRef(0);
  CMeasure* measure = staff != nullptr ? staff->GetMeasure(0) : nullptr;
  if (!visibleOnly) return measure;
  for (; measure != nullptr; measure = measure->GetDownMeasure(false))
    if (measure->IsVisibleInLayout()) return measure;
  return nullptr;
}

CStaff* CSystemManager::GetStaffRef(int n) const {
  return n >= 0 && n < GetNumOfStaffs() ? m_Staffs[static_cast<size_t>(n)] : nullptr;
}

// Counts normal staves only: n is lowered just for staves of type 0. With types 0, 1, 0 and n = 1
// the third staff is returned. A negative n finds nothing.
CStaff* CSystemManager::GetNoOssiaStaffRef(int n) const {
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr && staff->GetStaffType() == 0 && n-- == 0) return staff;
  return nullptr;
}

CSystem* CSystemManager::GetFirstSystem() const { return m_Systems.empty() ? nullptr : m_Systems.front(); }
CSystem* CSystemManager::GetLastSystem() const { return m_Systems.empty() ? nullptr : m_Systems.back(); }

// Null is reported as not found even when the list has empty slots, so the result never points at
// an empty slot.
unsigned long CSystemManager::FindSystemPosition(const CSystem* bar) const {
  for (size_t i = 0; i < m_Systems.size(); ++i)
    if (m_Systems[i] == bar && bar != nullptr) return i;
  return SYSTEM_NOT_FOUND;
}

unsigned long CSystemManager::FindStaffPosition(const CStaff* staff) const {
  for (size_t i = 0; i < m_Staffs.size(); ++i)
    if (m_Staffs[i] == staff && staff != nullptr) return i;
  return SYSTEM_NOT_FOUND;
}

// The inverse of GetNoOssiaStaffRef. With types 0, 1, 0 the third staff has position 1 here but 2
// in FindStaffPosition, and the ossia itself is reported as not found.
unsigned long CSystemManager::FindNoOssiaStaffPosition(const CStaff* staff) const {
  unsigned long n = 0;
  for (CStaff* s : m_Staffs) {
    if (s == nullptr || s->GetStaffType() != 0) continue;
    if (s == staff) return n;
    ++n;
  }
  return SYSTEM_NOT_FOUND;
}

CSystem* CSystemManager::FindSystemByID(unsigned int id) const {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr && bar->GetID() == id) return bar;
  return nullptr;
}

CStaff* CSystemManager::FindStaffByID(unsigned int id) const {
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr && staff->GetID() == id) return staff;
  return nullptr;
}

CMeasure* CSystemManager::FindMeasureByID(unsigned int id) const {
  for (CSystem* bar : m_Systems)
    if (CMeasure* measure = bar != nullptr ? bar->FindMeasureByID(id) : nullptr) return measure;
  return nullptr;
}

CBarlineChunk* CSystemManager::FindBarlineByID(unsigned int id) const {
  for (CSystem* bar : m_Systems) {
    if (bar == nullptr) continue;
    // A barline between two bars is met first as the closing of the left one. The opening side
    // matters for the first bar, whose opening closes no other bar.
    for (bool opening : {true, false}) {
      CBarlineChunk* barline = bar->GetBarline(opening);
      if (barline != nullptr && barline->GetID() == id) return barline;
    }
  }
  return nullptr;
}

bool CSystemManager::HasOssia() const {
  return std::any_of(m_Staffs.begin(), m_Staffs.end(),
                     [](const CStaff* s) { return s != nullptr && s->GetStaffType() != 0; });
}

bool CSystemManager::HasAnyPercussionStaff() const {
  return std::any_of(m_Staffs.begin(), m_Staffs.end(),
                     [](const CStaff* s) { return s != nullptr && s->IsPercussionStaff(); });
}

CMeasure* CSystemManager::GetFirstMeasureOnCurrentStaff(IScoreContext* context) const {
  if (context == nullptr) return nullptr;
  // The context is validated before it is asked for its current staff, so the answer belongs to
  // the present layout.
  context->Validate();
  ILaidOutStaff* staff = context->GetCurrentStaff();
  return staff != nullptr ? staff->GetFirstMeasure() : nullptr;
}

void CSystemManager::RenumberStaffs() {
  for (size_t i = 0; i < m_Staffs.size(); ++i)
    if (m_Staffs[i] != nullptr) m_Staffs[i]->SetIndex(static_cast<int>(i));
}

// Gives barlines their numbers and bars their indexes, so it has to follow each change to the bar
// list. A multi-rest counts for as many bars as it holds: starting at 1 with multi-rests 0, 4, 0,
// the barlines get 1, 2, 6 and 7.
void CSystemManager::RenumberBarlines() {
  if (m_Systems.empty()) return;
  int number = 0;
  CScore* score = m_pPart != nullptr ? m_pPart->GetScore() : nullptr;
  if (score != nullptr) {
    IPropertiesOwner* properties = m_pPart->GetDocProperties();
    // The document property decides the first number; without properties it is 1, and without a
    // score numbering starts at 0.
    number = properties != nullptr ? properties->GetPropertyValue_int(kFirstBarNumberProperty) : 1;
  }
  if (m_Systems.front() != nullptr) m_Systems.front()->SetBarlineNumber(true, number);
  for (size_t i = 0; i < m_Systems.size(); ++i) {
    CSystem* bar = m_Systems[i];
    if (bar == nullptr) continue;
    number += bar->GetMultiRest() > 1 ? bar->GetMultiRest() : 1;
    bar->SetBarlineNumber(false, number);
    bar->SetIndex(static_cast<int>(i));
  }
}

// Needs at least one bar, as does GetLastMeasureNumber: neither tests for an empty list.
int CSystemManager::GetFirstMeasureNumber() const { return m_Systems.front()->GetNumber(); }

int CSystemManager::GetLastMeasureNumber() const { return m_Systems.back()->GetNumber(); }

// A number inside a multi-rest leads to the bar that holds it. If the bars are numbered 1, 2 and
// 6, asking for 4 stops at 6 and returns the bar before it. A number below the first bar's gives
// null.
CSystem* CSystemManager::GetSystemWithNumber(int n) const {
  for (size_t i = 0; i < m_Systems.size(); ++i) {
    int number = m_Systems[i]->GetNumber();
    if (n == number) return m_Systems[i];
    if (n < number) return i > 0 ? m_Systems[i - 1] : nullptr;
  }
  if (m_Systems.empty()) return nullptr;
  const CSystem* last = m_Systems.back();
  int rest = last->GetMultiRest();
  if (rest == 0) return nullptr;
  // No later bar limits the last one, so its multi-rest does: a last bar numbered 6 with a
  // multi-rest of 3 also answers to 7 and 8, but not to 9.
  return n < last->GetNumber() + rest ? m_Systems.back() : nullptr;
}

// The division is done on integers after the multiplication, so fractions are dropped: a width of
// 101 at 50 percent becomes 50.
void CSystemManager::ResizeAllSystemsInPercent(int percent) {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr) bar->Resize(nullptr, bar->GetFavouriteWidth() * percent / 100);
}

void CSystemManager::SetSystemDistances(CScoreOperator* op, int distance) {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr) bar->SetFavouriteSystemParam(op, SYSTEM_DISTANCE, distance);
}

// Measures are paired by staff index up to the shorter bar. Staves whose model measure is not
// visible keep their own distances in the other bars.
void CSystemManager::UnifySpaces_BasedOnSystem(CScoreOperator* op, CSystem* model) {
  if (model == nullptr) return;
  for (CSystem* bar : m_Systems) {
    if (bar == nullptr || bar == model) continue;
    bar->SetFavouriteSystemParam(op, SYSTEM_DISTANCE, model->GetFavouriteSystemParam(SYSTEM_DISTANCE));
    int shared = std::min(bar->GetNumOfMeasures(), model->GetNumOfMeasures());
    for (int s = 0; s < shared; ++s) {
      CMeasure* source = model->GetMeasureRef(s);
      CMeasure* target = bar->GetMeasureRef(s);
      if (source == nullptr || target == nullptr || !source->IsVisibleInLayout()) continue;
      for (measure_param p : {MEASURE_TOP_DISTANCE, MEASURE_BOTTOM_DISTANCE, MEASURE_LINE_DISTANCE,
                              MEASURE_VERTICAL_OFFSET})
        target->SetFavouriteMeasureParam(op, p, source->GetFavouriteMeasureParam(p));
    }
  }
}

// Applies only with exactly two normal staves; any ossias come in addition.
void CSystemManager::SetPianoGrandStaff(CScoreOperator* op) {
  if (GetNumOfNoOssiaStaffs() != 2) return;
  int normal = 0;
  for (CStaff* staff : m_Staffs) {
    // Clears the bits of 0x770 and keeps the rest, so old bracketing cannot mix with the new. On
    // the first normal staff 0x775 becomes 0x005 and then 0x305.
    unsigned long flags = staff->GetBracketing() & ~0x770ul;
    if (staff->GetStaffType() == 0) {
      flags |= normal == 0 ? 0x300ul : 0x500ul;
      ++normal;
    } else if (normal == 1) {
      // An ossia between the two normal staves gets 0x100, a bit that both of them carry too.
      // Ossias above the first or below the second just have the masked bits cleared.
      flags |= 0x100ul;
    }
    if (CScoreAtomOperation::Records(op))
      CScoreAtomOperation::ExecuteThrough(op, new COpStaffBracketing(staff, flags));
    else
      COpStaffBracketing::DoIt(staff, flags);
  }
}

void CSystemManager::ChceckPedals() {
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr) staff->CheckPedals();
}

// A bar inserted at the front has no previous one and gets no signature from here.
void CSystemManager::TakeTimeSignatureOfPrevious(CSystem* bar, CSystem* previous) {
  if (previous != nullptr && previous->GetTimeSignature() != nullptr)
    previous->GetTimeSignature()->AssociateToSystem(bar, true);
}

// Goes from left to right and moves previous on with each bar, so a signature given to one bar can
// be handed on to the next. Bars that have their own signature are left alone, and bars ahead of
// the first signature stay without one.
void CSystemManager::CheckTimeSignatures(unsigned long walk) {
  // Each signature sorts its bars once, after the last has joined it, not
  // once per bar: nothing reads their order in between, and the sort by bar
  // index gives the same list.
  std::vector<CTimeSignatureChunk*> joined;
  CTimeSignatureChunk::ListedSystems listed;
  CSystem* previous = nullptr;
  for (CSystem* bar : m_Systems) {
    if (bar == nullptr) continue;
    if (bar->GetTimeSignature() == nullptr && previous != nullptr && previous->GetTimeSignature() != nullptr) {
      CTimeSignatureChunk* signature = previous->GetTimeSignature();
      signature->AssociateToSystem(bar, listed, walk);
      // Comparing with the last entry is enough for a run of neighbouring bars; a signature that
      // turned up again later would merely be sorted twice.
      if (joined.empty() || joined.back() != signature) joined.push_back(signature);
    }
    previous = bar;
  }
  for (CTimeSignatureChunk* signature : joined) signature->SortSystems();
}

void CSystemManager::SetupLockToTimeSignatureInMIDI() {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr) bar->SetupLockToTimeSignatureInMIDI();
}

void CSystemManager::SetupClefsAndSignatures() {
  for (CStaff* staff : m_Staffs) {
    if (staff == nullptr) continue;
    // With the clef recalculation on, setting up the clefs sets up every
    // measure's events again right after: the signatures' own pass over the
    // events would only be overwritten.
    if (staff->IsClefRecalculation())
      staff->LinkKeySignatures();
    else
      staff->CheckKeySignatures();
    // The clefs come after the key signatures in both cases, since this pass may set up the events
    // again.
    staff->RecalculateClefInfo();
  }
}

// Rebuilds the staves' side of the grid from the bars, whose measure lists are taken as correct.
// It has to run after the slots were filled through SetStaff and SetSystem, as those do not
// connect the two sides.
void CSystemManager::LinkMeasuresToStaves() {
  for (size_t s = 0; s < m_Staffs.size(); ++s) {
    CStaff* staff = m_Staffs[s];
    if (staff == nullptr) continue;
    // Sizes the staff for the current number of bars before measures are entered by position.
    staff->CreateStaff(this, static_cast<int>(s), GetNumOfSystems());
    for (size_t b = 0; b < m_Systems.size(); ++b) {
      CMeasure* measure = m_Systems[b] != nullptr ? m_Systems[b]->GetMeasureRef(static_cast<int>(s)) : nullptr;
      staff->SetMeasure(static_cast<int>(b), measure);
      if (measure != nullptr) measure->SetStaff(staff);
    }
  }
}

bool CSystemManager::IsConsistent() const {
  // Every staff, bar and measure of the grid is listed here and must be met
  // once: the list is sorted and searched for a repeat at the end, one
  // allocation instead of a tree node for each of a large part's measures.
  std::vector<const void*> seen;
  // One entry per staff, plus one per bar and one per crossing: 2 staves and 3 bars make 2 + 3 * 3
  // = 11.
  seen.reserve(m_Staffs.size() + m_Systems.size() * (m_Staffs.size() + 1));
  for (CStaff* staff : m_Staffs) {
    if (staff == nullptr || staff->GetNumOfMeasures() != GetNumOfSystems()) return false;
    seen.push_back(staff);
  }
  for (size_t b = 0; b < m_Systems.size(); ++b) {
    CSystem* bar = m_Systems[b];
    if (bar == nullptr || !bar->IsComplete()) return false;
    seen.push_back(bar);
    if (bar->GetNumOfMeasures() != GetNumOfStaffs() || bar->GetSystemManager() != this) return false;
    for (int s = 0; s < GetNumOfStaffs(); ++s) {
      CMeasure* measure = bar->GetMeasureRef(s);
      // The same measure must be found from the staff by bar position and from the bar by staff
      // position.
      if (m_Staffs[static_cast<size_t>(s)]->GetMeasure(static_cast<int>(b)) != measure) return false;
      seen.push_back(measure);
    }
    CBarlineChunk* opening = bar->GetBarline(true);
    CBarlineChunk* closing = bar->GetBarline(false);
    if (opening == closing || opening->GetOpenedSystem() != bar || closing->GetClosedSystem() != bar) return false;
    CSystem* prev = b > 0 ? m_Systems[b - 1] : nullptr;
    CSystem* next = b + 1 < m_Systems.size() ? m_Systems[b + 1] : nullptr;
    // Checks the sharing from both ends: the opening barline must close the previous bar and the
    // closing one must open the next. At the edges of the part the missing neighbour has to be
    // null.
    if (opening->GetClosedSystem() != prev || closing->GetOpenedSystem() != next) return false;
    if (prev != nullptr && prev->GetBarline(false) != opening) return false;
  }
  std::sort(seen.begin(), seen.end());
  // Sorting puts equal pointers side by side. Null measures are listed too, so two of them also
  // count as a repeat.
  return std::adjacent_find(seen.begin(), seen.end()) == seen.end();
}

// An empty slot is written as ID 0 rather than left out, so the number of IDs matches the count
// before them and positions are kept.
void CSystemManager::SaveStaffIDs(CQVFSaver& saver, bool) const {
  saver.AddValue(static_cast<unsigned int>(m_Staffs.size()), 2);
  for (CStaff* staff : m_Staffs) saver.AddValue(staff != nullptr ? staff->GetID() : 0, 4);
}

void CSystemManager::SaveSystemIDs(CQVFSaver& saver, bool) const {
  saver.AddValue(static_cast<unsigned int>(m_Systems.size()), 2);
  for (CSystem* bar : m_Systems) saver.AddValue(bar != nullptr ? bar->GetID() : 0, 4);
}

void CSystemManager::SaveStaffs(CQVFSaver& saver, bool copyOnly) {
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr) staff->Save(saver, copyOnly);
}

void CSystemManager::SaveSystemsAndMeasures(CQVFSaver& saver, bool copyOnly) {
  if (m_Systems.empty() || m_Systems.front() == nullptr) return;
  // The first opening barline is written ahead of the loop. Each bar is then followed by its
  // closing one, so a barline shared by two bars is saved once, not twice.
  if (CBarlineChunk* first = m_Systems.front()->GetBarline(true)) first->Save(saver, copyOnly);
  for (CSystem* bar : m_Systems) {
    if (bar == nullptr) continue;
    bar->Save(saver, copyOnly);
    if (CBarlineChunk* closing = bar->GetBarline(false)) closing->Save(saver, copyOnly);
  }
}

void CSystemManager::AddToList(CScoreObjectList& list) { AddToList(list, nullptr); }

// The optional step runs after each bar with its closing barline, after each staff and once at the
// end, so it sees the list grow in portions. An empty function is allowed.
void CSystemManager::AddToList(CScoreObjectList& list, const std::function<void(CScoreObjectList&)>& step) {
  for (CSystem* bar : m_Systems) {
    if (bar == nullptr) continue;
    bar->AddToList(list);
    if (CBarlineChunk* closing = bar->GetBarline(false)) closing->AddToList(list);
    if (step) step(list);
  }
  for (CStaff* staff : m_Staffs) {
    if (staff == nullptr) continue;
    staff->AddToList(list);
    if (step) step(list);
  }
  // The first bar's opening barline closes no bar, so the loop above has not added it.
  if (!m_Systems.empty() && m_Systems.front() != nullptr)
    if (CBarlineChunk* first = m_Systems.front()->GetBarline(true)) first->AddToList(list);
  if (step) step(list);
}

void CSystemManager::ToCopy(bool toCopy) {
  for (CSystem* bar : m_Systems)
    if (bar != nullptr) bar->ToCopy(toCopy);
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr) staff->ToCopy(toCopy);
}

// There is no early return: every bar and staff must be asked, even after one has already answered
// true.
bool CSystemManager::SelectedToCopy() {
  bool any = false;
  for (CSystem* bar : m_Systems)
    if (bar != nullptr && bar->SelectedToCopy()) any = true;
  for (CStaff* staff : m_Staffs)
    if (staff != nullptr && staff->SelectedToCopy()) any = true;
  return any;
}

// Editing through the score operator.

bool CSystemManager::CreateMeasure(CScoreOperator* op, CStaff* staff, CSystem* bar, unsigned int id) {
  if (CScoreAtomOperation::Records(op))
    return CScoreAtomOperation::ExecuteThrough(op, new COpMeasureCreate(staff, bar, id));
  return COpMeasureCreate::DoIt(staff, bar, id);
}

// IDs are drawn before the operation runs, because it reports only success or failure and the bar
// has to be found by its ID afterwards.
CSystem* CSystemManager::InsertNewSystem(CScoreOperator* op, unsigned long pos, bool before) {
  unsigned int barId = m_Generator.GetNewID();
  unsigned int barlineId = m_Generator.GetNewID();
  pos = std::min<unsigned long>(pos, m_Systems.size());
  bool inserted = CScoreAtomOperation::Records(op)
                      ? CScoreAtomOperation::ExecuteThrough(
                            op, new COpSystemIns(m_pPart, barId, barlineId, static_cast<int>(pos), before))
                      : COpSystemIns::DoIt(m_pPart, barId, barlineId, static_cast<int>(pos), before);
  CSystem* bar = inserted ? FindSystemByID(barId) : nullptr;
  if (bar == nullptr) return nullptr;
  // The inserted bar has only empty slots at first; each staff now gets its measure through the
  // same operator.
  for (CStaff* staff : m_Staffs) CreateMeasure(op, staff, bar, m_Generator.GetNewID());
  return bar;
}

void CSystemManager::InsertNewMeasuresToStaff(unsigned long staffPos, CScoreOperator* op,
                                              CScoreIdGenerator* generator) {
  CStaff* staff = GetStaffRef(static_cast<int>(staffPos));
  if (staff == nullptr) return;
  for (CSystem* bar : m_Systems) {
    // Passing over bars that already have a measure on this staff keeps those measures from being
    // replaced.
    if (bar->GetMeasureRef(static_cast<int>(staffPos)) != nullptr) continue;
    CreateMeasure(op, staff, bar, generator->GetNewID());
  }
}

// Null is returned when the position does not exist or the operation fails; otherwise the measure
// is looked up by the ID drawn for it.
CMeasure* CSystemManager::InsertNewMeasure(unsigned long barPos, unsigned long staffPos, CScoreOperator* op,
                                           CScoreIdGenerator* generator) {
  CSystem* bar = GetSystemRef(barPos);
  CStaff* staff = GetStaffRef(static_cast<int>(staffPos));
  if (bar == nullptr || staff == nullptr) return nullptr;
  unsigned int id = generator->GetNewID();
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpMeasureCreate(staff, bar, id))) return nullptr;
  return FindMeasureByID(id);
}

// The staff must already be in the grid under staffId. The model is optional: with it, each new
// measure takes over the properties of the model's measure in the same bar.
CStaff* CSystemManager::CreateMeasuresForNewStaff(CScoreOperator* op, unsigned int staffId, CStaff* model) {
  CStaff* staff = FindStaffByID(staffId);
  if (staff == nullptr) return nullptr;
  for (CSystem* bar : m_Systems) {
    unsigned int id = m_Generator.GetNewID();
    CScoreAtomOperation::ExecuteThrough(op, new COpMeasureCreate(staff, bar, id));
    CMeasure* modelMeasure = model != nullptr ? bar->GetMeasureRef(model->GetIndex()) : nullptr;
    if (modelMeasure != nullptr) modelMeasure->CopyPropertiesTo(bar->FindMeasureByID(id), op, true, false);
  }
  // The new staff opens with the model's clef.
  CMeasure* modelFirst = model != nullptr ? model->GetMeasure(0) : nullptr;
  CMeasure* first = staff->GetMeasure(0);
  if (op != nullptr && modelFirst != nullptr && modelFirst->GetBeginingClef() != nullptr && first != nullptr) {
    const ClefType type = modelFirst->GetBeginingClef()->GetClefType();
    if (CClefChunk* clef = CClefChunk::InsertClef(op, first, 0, op->GetNewID())) clef->SetClefType(op, type);
  }
  return staff;
}

CStaff* CSystemManager::InsertNewStaff(CScoreOperator* op, STAFF_TYPE type, unsigned long pos) {
  // Clamped because the same pos is used again below to find the staff's column; an appended staff
  // then stands exactly at pos.
  pos = std::min<unsigned long>(pos, m_Staffs.size());
  unsigned int id = m_Generator.GetNewID();
  if (!CScoreAtomOperation::ExecuteThrough(op, new COpStaffIns(m_pPart, static_cast<int>(pos), id, type)))
    return nullptr;
  CStaff* staff = FindStaffByID(id);
  InsertNewMeasuresToStaff(pos, op, &m_Generator);
  return staff;
}

// Measures go before the staff, so each has its own operation when the operator records. Otherwise
// RemoveEmptyStaff finishes the work directly and frees the staff.
void CSystemManager::RemoveStaffAndMeasures(CScoreOperator* op, CStaff* staff) {
  bool records = CScoreAtomOperation::Records(op);
  for (CSystem* bar : m_Systems) {
    CMeasure* measure = bar->GetMeasureRef(staff->GetIndex());
    if (measure == nullptr) continue;
    if (records) {
      CScoreAtomOperation::ExecuteThrough(op, new COpMeasureDel(measure));
    } else {
      COpMeasureDel::DoIt(measure);
    }
  }
  if (records) {
    CScoreAtomOperation::ExecuteThrough(op, new COpStaffDel(staff));
  } else {
    RemoveEmptyStaff(staff);
  }
}

void CSystemManager::DeleteSelected(CScoreOperator* op) {
  // Walks a copy, since removing a bar changes m_Systems during the loop.
  std::vector<CSystem*> bars = m_Systems;
  for (CSystem* bar : bars) {
    bar->DeleteSelected(op);
    if (!bar->IsHidden()) continue;
    // The last bar is never removed: the grid is reduced to one emptied bar on one staff, and the
    // voices are not reordered.
    if (GetNumOfSystems() < 2) {
      RemoveAllButOne(op);
      return;
    }
    bar->Remove(op);
  }
  if (CSystem* first = GetFirstSystem()) first->ReorderVoices(op, false);
}

// Contents are emptied first, then staves and bars are taken from the back until one of each is
// left. Both loops end only because each removal shortens its list.
void CSystemManager::RemoveAllButOne(CScoreOperator* op) {
  for (CSystem* bar : m_Systems) bar->RemoveContents(op);
  while (GetNumOfStaffs() >= 2) RemoveStaffAndMeasures(op, m_Staffs.back());
  while (GetNumOfSystems() >= 2) m_Systems.back()->Remove(op);
  if (CSystem* bar = GetFirstSystem()) bar->MeasureUnselect();
}
