/*
 * Implements a dynamics mark in a measure: its record, drawing, undoable edits and links to what
 * it governs. The kind picks a default volume, a width and a palette command, while an uncommon
 * name, once set, replaces the width and the drawn symbol. Measures that begin or end with the
 * mark and the events under it are listed here, and each of them stores its own index in that
 * list. List and index must therefore change together, which Enlist and Delist see to, and the
 * destructor clears the links from the other side.
 */
#include "score-model/elements/CDynaSymbolChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpDynamicsSymbolVolume.h"
#include "score-model/atoms/COpSimpleMeasureChunkDel.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "services/CGProperties.h"

namespace {

// Per kind: the width in rectangle units (0: the new symbol's width stays)
// and the palette command.
struct KindInfo {
  int length;
  unsigned int command;
};
// Indexed by kind, so the order of the entries matters. Kinds may share a command (9 and 10 both
// have 16514), so a command does not lead back to a single kind.
const KindInfo kKinds[DYNA_LAST_KIND + 1] = {
    {0, 16513}, {0, 16513}, {0, 16513}, {3, 16508}, {2, 16509}, {1, 16510}, {3, 16511}, {3, 16512},
    {1, 16513}, {2, 16514}, {2, 16514}, {0, 16513}, {0, 16513}, {4, 16554}, {3, 16555}, {2, 16558},
};

const unsigned int IDS_UNDO_DELETE_SYMBOL = 44040;
// One staff step in pitchEx units.
const int kStep = 256;
const unsigned int IDS_UNDO_DYNAMIC_VOLUME = 44109;
// The room a mark's list of governed events takes at its first event.
const size_t kEventsReserved = 8;

// Command 0 passes here but not in the insert test below; IsOperationRealizable hands both tests
// on.
bool IsDynamicCommand(unsigned int c) {
  return c == 0 || (c >= 16508 && c <= 16515) || c == 16554 || c == 16555 || c == 16558;
}

bool IsDynamicInsertCommand(unsigned int c) { return c != 0 && IsDynamicCommand(c); }

}  // namespace

CDynaSymbolChunk::CDynaSymbolChunk(unsigned int id, int kind)
    : CSimpleMeasureChunk(id, kType, PITCHEX_FREE_SYMBOL_DEFAULT), m_nVolume(0) {
  // Clamped first, because the kind is then added to the setting's number and used by CheckLen as
  // a table index.
  m_nSubType = ClampKind(kind);
  m_nVolume = g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_DYNAMICS_VOLUME + m_nSubType);
  CheckLen();
}

// A measure is cleared only while it still names this mark, so one that has since taken another
// mark keeps it.
CDynaSymbolChunk::~CDynaSymbolChunk() {
  // Copies: clearing a measure's pointer takes it out of the list walked.
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures[0].begin(), m_Measures[0].end()))
    if (measure->GetBeginingDynamics() == this) measure->SetBeginingDynamics(nullptr);
  for (CMeasure* measure : std::vector<CMeasure*>(m_Measures[1].begin(), m_Measures[1].end()))
    if (measure->GetEndingDynamics() == this) measure->SetEndingDynamics(nullptr);
  for (CVerticalEventChunk* event : std::vector<CVerticalEventChunk*>(m_Events)) event->SetDyna(nullptr);
}

CDynaSymbolChunk* CDynaSymbolChunk::Create(CScoreOperator* op, CMeasure* measure, int kind, int logicalPos) {
  return dynamic_cast<CDynaSymbolChunk*>(CSimpleMeasureChunk::Create(op, measure, kType, kind, logicalPos));
}

// The wide parameter lets a large value be clamped before it is narrowed to int; -3 becomes 0.
int CDynaSymbolChunk::ClampKind(long long kind) {
  return static_cast<int>(std::clamp<long long>(kind, 0, DYNA_LAST_KIND));
}

bool CDynaSymbolChunk::Load(CQVFLoader& loader) {
  CSimpleMeasureChunk::Load(loader);
  // The kind comes from the record and indexes kKinds, so it is brought into range at once.
  m_nSubType = ClampKind(m_nSubType);
  m_nVolume = static_cast<int>(loader.GetValue(2));
  m_strUncommonName = loader.GetStringMFC(CEncodingConversion::UTF8);
  return !loader.HasReadPastEnd();
}

void CDynaSymbolChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CSimpleMeasureChunk::SaveContents(saver, flag);
  // Two bytes of volume, then the name, in the order Load reads them. The mask keeps the low 16
  // bits: 70000 would be written as 4464.
  saver.AddValue(static_cast<unsigned int>(m_nVolume) & 0xFFFF, 2);
  saver.AddStringMFC(m_strUncommonName, CEncodingConversion::UTF8);
}

bool CDynaSymbolChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_UNDO_DELETE_SYMBOL);
  // These steps must precede the deletion and share its operation, so that one undo covers them
  // all. ChangeVolume begins and finishes an operation of its own inside this one.
  if (CScoreAtomOperation::Records(op)) {
    SetBasePitchEx(op, GetPitchEx());
    SetHidden(op, false);
    ChangeVolume(op, m_nVolume);
    SetUncommonName(op, CString());
  }
  const bool removed = CScoreAtomOperation::ExecuteThrough(op, new COpSimpleMeasureChunkDel(this));
  op->FinishOperation();
  return removed;
}

void CDynaSymbolChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*,
                                       ClipboardData*, int offset) {
  auto* copy = dynamic_cast<CDynaSymbolChunk*>(PasteBase(measure, op, offset));
  if (copy == nullptr) return;
  // Name and volume are carried over separately, since a newly constructed mark takes its volume
  // from the settings for its kind.
  copy->SetUncommonName(op, m_strUncommonName);
  copy->ChangeVolume(op, m_nVolume);
}

void CDynaSymbolChunk::SetUncommonNameDirect(const CString& name) {
  m_strUncommonName = name;
  CheckLen();
}

// A name of six characters gives length 6. Without a name, kind 4 gives 2, while kind 0, whose
// entry is 0, leaves the present length alone.
void CDynaSymbolChunk::CheckLen() {
  if (!m_strUncommonName.IsEmpty()) {
    m_nLength = CharacterCount(m_strUncommonName);
    return;
  }
  const int length = kKinds[ClampKind(m_nSubType)].length;
  if (length != 0) m_nLength = length;
}

// With a rectangle top of 1024 and a DownPitchSize of 3 the result is 1024 + 3 * 256 = 1792.
// Without a single rectangle the mark's own pitch serves.
int CDynaSymbolChunk::GetDrawnPitchEx() const {
  const CStaffRect* rect = GetSingleStaffRect();
  return rect != nullptr ? rect->GetRect().top + DownPitchSize() * kStep : GetPitchEx();
}

void CDynaSymbolChunk::Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool) {
  const int pitchEx = GetDrawnPitchEx();
  DrawFramed(dc, flags, [&](CScoreDC* d, int x) {
    if (!m_strUncommonName.IsEmpty())
      d->DrawDynaSymbolUncommon(x, pitchEx, m_strUncommonName);
    else
      d->DrawDynaSymbol(x, pitchEx, m_nSubType);
  });
}

void CDynaSymbolChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                             CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  const int index = pool->GetNew();
  // Same height formula as GetDrawnPitchEx, applied to the given rectangle; change both together
  // or the handle leaves the drawn mark.
  pool->GetAt(index)->Set(rect->GetAnchorX(), rect->GetRect().top + DownPitchSize() * kStep, static_cast<ESMoveType>(3),
                          this, EDIT_POINT_FREE_SYMBOL);
  points.push_back(index);
}

unsigned int CDynaSymbolChunk::GetMainCommand(CStaffRect*) { return kKinds[ClampKind(m_nSubType)].command; }

bool CDynaSymbolChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command,
                                             unsigned long flags) {
  return IsRealizable(operation, command, flags, {IsDynamicCommand, IsDynamicInsertCommand, true});
}

void CDynaSymbolChunk::ChangeVolume(CScoreOperator* op, int volume) {
  // Without recording the value is set directly and no operation is opened.
  if (!CScoreAtomOperation::Records(op)) {
    SetVolume(volume);
    return;
  }
  op->BeginOperation(IDS_UNDO_DYNAMIC_VOLUME);
  CScoreAtomOperation::ExecuteThrough(op, new COpDynamicsSymbolVolume(this, volume));
  op->FinishOperation();
}

// Multiplying before dividing matters in integers: volume 75 and velocity 45 give 3375 / 100 = 33,
// where 75 / 100 first would give 0. The result is not limited here, so a volume above 100 raises
// the velocity.
int CDynaSymbolChunk::GetVelocity(int velocity) const { return GetVolume() * velocity / 100; }

namespace {

// A list whose members know their own place in it (slot(member) is -1 when
// outside): taking a member in or out costs the same whatever the list's
// length; the last member fills the place of one taken out.
template <class List, class T, class Slot>
void Enlist(List& list, T* member, Slot slot) {
  int& at = slot(member);
  // The stored index counts only if the list really holds the member there, as it may stem from
  // another mark's list. A second add of the same member thus changes nothing.
  if (at >= 0 && static_cast<size_t>(at) < list.size() && list[static_cast<size_t>(at)] == member) return;
  at = static_cast<int>(list.size());
  list.push_back(member);
}

template <class List, class T, class Slot>
void Delist(List& list, T* member, Slot slot) {
  int& at = slot(member);
  size_t pos = static_cast<size_t>(at);
  if (at < 0 || pos >= list.size() || list[pos] != member) {
    // Not where it says: a member listed by a mark it no longer names.
    auto it = std::find(list.begin(), list.end(), member);
    // The index is left as it is, since it may be valid in another mark's list.
    if (it == list.end()) return;
    pos = static_cast<size_t>(it - list.begin());
  }
  at = -1;
  // Taking B out of A, B, C, D puts D at index 1 and shortens the list, so order is not kept. The
  // last member skips this step, which would otherwise overwrite its -1 with its old index.
  if (pos + 1 != list.size()) {
    list[pos] = list.back();
    slot(list[pos]) = static_cast<int>(pos);
  }
  list.pop_back();
}

}  // namespace

void CDynaSymbolChunk::MeasureList::push_back(CMeasure* measure) {
  if (m_bOnHeap) {
    m_Heap.push_back(measure);
  } else if (m_nInline < kInline) {
    m_Inline[m_nInline++] = measure;
  } else {
    // The inline places are full: the list moves to the heap and stays
    // there, however short it becomes later.
    m_Heap.reserve(2 * kInline);
    m_Heap.assign(m_Inline, m_Inline + kInline);
    m_Heap.push_back(measure);
    m_bOnHeap = true;
  }
}

// Needs a non-empty list; Delist calls it only after finding a member. Once on the heap, m_nInline
// is stale and m_bOnHeap alone tells which store counts.
void CDynaSymbolChunk::MeasureList::pop_back() {
  if (m_bOnHeap)
    m_Heap.pop_back();
  else
    --m_nInline;
}

void CDynaSymbolChunk::AddReferencedMeasure(CMeasure* measure, bool ending) {
  if (measure == nullptr) return;
  const int side = ending ? 1 : 0;
  // The side selects both the list and the measure's index for it, so a measure can begin and end
  // with the same mark.
  Enlist(m_Measures[side], measure, [side](CMeasure* m) -> int& { return m->m_nDynamicsSlots[side]; });
}

void CDynaSymbolChunk::RemoveMeasureReference(CMeasure* measure, bool ending) {
  if (measure == nullptr) return;
  const int side = ending ? 1 : 0;
  Delist(m_Measures[side], measure, [side](CMeasure* m) -> int& { return m->m_nDynamicsSlots[side]; });
}

std::vector<CMeasure*> CDynaSymbolChunk::GetReferencedMeasures(bool ending) const {
  const MeasureList& listed = m_Measures[ending ? 1 : 0];
  // A copy is sorted, because reordering m_Measures itself would invalidate the indices stored in
  // the measures. Removals scramble the list, hence the sort; measures without a system count as
  // -1 and come first.
  std::vector<CMeasure*> list(listed.begin(), listed.end());
  auto bar = [](const CMeasure* m) { return m->GetSystem() != nullptr ? m->GetSystem()->GetIndex() : -1; };
  std::stable_sort(list.begin(), list.end(), [&](const CMeasure* a, const CMeasure* b) { return bar(a) < bar(b); });
  return list;
}

void CDynaSymbolChunk::AddGovernedEvent(CVerticalEventChunk* event) {
  if (event == nullptr) return;
  // A mark governs the events of a bar or more: the first one takes room
  // for a bar of eighths at once, where growing one by one would allocate
  // four times before the eighth.
  if (m_Events.capacity() == 0) m_Events.reserve(kEventsReserved);
  Enlist(m_Events, event, [](CVerticalEventChunk* e) -> int& { return e->m_nDynamicSlot; });
}

void CDynaSymbolChunk::RemoveGovernedEvent(CVerticalEventChunk* event) {
  if (event == nullptr) return;
  // An event has a single index, shared by whichever mark lists it, unlike a measure with one for
  // each side.
  Delist(m_Events, event, [](CVerticalEventChunk* e) -> int& { return e->m_nDynamicSlot; });
}
