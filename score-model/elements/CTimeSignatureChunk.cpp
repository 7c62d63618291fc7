/*
 * Holds the numbers of a time signature, turns them into bar and beat lengths, and keeps the
 * two-way link between the signature and the bars it governs. Edits made with an operator run as
 * atoms, while Set, Load and the association methods write directly and record nothing. The front
 * of the bar list decides where the signature stands and which part it belongs to, so after
 * unsorted joins SortSystems must run before GetFirstSystem, IsFirst or GetDocProperties is relied
 * on.
 */
#include "score-model/elements/CTimeSignatureChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpHideTimeSignature.h"
#include "score-model/atoms/COpTimeSignatureChg.h"
#include "score-model/atoms/COpTimeSignatureDel.h"
#include "score-model/atoms/COpTimeSignatureIns.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystem.h"

namespace {

// A 0 from a file stands for 1 wherever it divides or multiplies.
long long NonZero(int value) { return value == 0 ? 1 : value; }

// Limits a 64-bit result to the unsigned range: a negative length becomes 0 and one too large
// becomes 0xFFFFFFFF instead of wrapping round.
unsigned int Clip(long long value) {
  return static_cast<unsigned int>(std::clamp<long long>(value, 0, 0xFFFFFFFFLL));
}

struct TimeCommand {
  int num;
  int den;
  unsigned int command;
};

// Matched on the stored pair, so the symbol (4, 0) and the written 4/4 have different commands,
// 16474 and 16479.
const TimeCommand kCommands[] = {{4, 0, 16474}, {2, 0, 16475}, {2, 2, 16476}, {2, 4, 16477},
                                 {3, 4, 16478}, {4, 4, 16479}, {3, 8, 16480}, {6, 8, 16481}};
const unsigned int kOtherTimeCommand = 16497;
const unsigned int kRemoveTimeName = 44068;
const unsigned int kHideName = 44115;

// The range test relies on the table's commands being consecutive; a command added outside 16474
// to 16481 must be added here too.
bool IsTimeCommand(unsigned int command) { return (command >= 16474 && command <= 16481) || command == kOtherTimeCommand; }

}  // namespace

CTimeSignatureChunk::CTimeSignatureChunk(unsigned int id)
    : CChunk(kType, id), m_bShowChange(true), m_nNumerator(4), m_nDenominator(0) {}

CTimeSignatureChunk::~CTimeSignatureChunk() = default;

unsigned int CTimeSignatureChunk::GetTimeDuration() const {
  if (m_nDenominator == 0) return TIME_WHOLE_NOTE;
  // Multiplying before dividing keeps the result exact: 3/4 gives 3 x 172032 / 4 = 129024.
  return Clip(static_cast<long long>(m_nNumerator) * TIME_WHOLE_NOTE / NonZero(m_nDenominator));
}

unsigned int CTimeSignatureChunk::GetBeatTimeDuration() const {
  // The beat is the written unit, not a group of them: 6/8 gives 172032 / 8 = 21504. Common time
  // gives 172032 / 4 = 43008.
  return Clip(TIME_WHOLE_NOTE / NonZero(m_nDenominator == 0 ? m_nNumerator : m_nDenominator));
}

// The stored numbers come back unguarded: 0 over 0 answers 0 for both, so a caller that divides
// must check.
void CTimeSignatureChunk::GetNumDenom(int& num, int& den) const {
  num = m_nNumerator;
  den = m_nDenominator == 0 ? m_nNumerator : m_nDenominator;
}

void CTimeSignatureChunk::Set(int num, int den, bool showChange) {
  m_nNumerator = num;
  m_nDenominator = den;
  m_bShowChange = showChange;
}

void CTimeSignatureChunk::SetNumDenom(CScoreOperator* op, int num, int den, bool showChange) {
  CScoreAtomOperation::ExecuteThrough(op, new COpTimeSignatureChg(this, num, den, showChange));
}

void CTimeSignatureChunk::SetHidden(CScoreOperator* op, bool hidden) {
  if (op == nullptr) {
    SetHiddenDirect(hidden);
    return;
  }
  // Within Remove this pair is nested inside the action that Remove has already opened.
  op->BeginOperation(kHideName);
  CScoreAtomOperation::ExecuteThrough(op, new COpHideTimeSignature(this, hidden));
  op->FinishOperation();
}

CTimeSignatureChunk* CTimeSignatureChunk::InsertTimeSignature(CScoreOperator* op, CSystem* bar, unsigned int id) {
  if (bar == nullptr) return nullptr;
  CScoreAtomOperation::ExecuteThrough(op, new COpTimeSignatureIns(bar, id));
  // Read back from the bar, so a caller gets whatever signature the bar has after the atom has
  // run, and null if it has none.
  return bar->GetTimeSignature();
}

bool CTimeSignatureChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return COpTimeSignatureDel::DoIt(this);
  op->BeginOperation(kRemoveTimeName);
  // Writes the present values over themselves: nothing changes, but the atom puts them on record.
  SetNumDenom(op, m_nNumerator, m_nDenominator, m_bShowChange);
  SetHidden(op, false);
  // The deletion comes last because the steps above need the signature in place; after it only op
  // and the local result are used.
  const bool removed = CScoreAtomOperation::ExecuteThrough(op, new COpTimeSignatureDel(this));
  op->FinishOperation();
  return removed;
}

void CTimeSignatureChunk::PasteCopyOfSelfToSystem(CSystem* bar, CScoreOperator* op, CPasteAssociationsMap*,
                                                  ClipboardData*) {
  // The paste association map belongs to the editor's clipboard, which the
  // score model does not see.
  if (bar == nullptr || op == nullptr) return;
  CTimeSignatureChunk* target = bar->GetTimeSignature();
  // A signature that merely governs the bar from further back must not be changed, or its other
  // bars would change too. If one stands at bar 1 and the paste goes to bar 5, a new one is
  // inserted at bar 5.
  if (target == nullptr || !target->IsFirst(bar)) target = InsertTimeSignature(op, bar, op->GetNewID());
  // The hidden state is not carried over to the target.
  if (target != nullptr) target->SetNumDenom(op, m_nNumerator, m_nDenominator, m_bShowChange);
}

// Governed bars.

void CTimeSignatureChunk::AssociateToSystem(CSystem* bar, bool sort) {
  if (bar == nullptr) return;
  bar->SetTimeSignatureDirect(this);
  // The search keeps a bar from being listed twice when it joins again.
  if (std::find(m_Systems.begin(), m_Systems.end(), bar) == m_Systems.end()) m_Systems.push_back(bar);
  if (sort) SortSystems();
}

void CTimeSignatureChunk::AssociateToSystem(CSystem* bar, ListedSystems& listed, unsigned long walk) {
  if (bar == nullptr) return;
  auto [entry, first] = listed.try_emplace(this);
  // The set is filled from the list only at the first meeting. During the walk, bars must join or
  // leave this signature through this overload alone, or the set no longer matches the list.
  if (first) entry->second.insert(m_Systems.begin(), m_Systems.end());
  bar->SetTimeSignatureDirect(this, walk);
  if (entry->second.insert(bar).second) m_Systems.push_back(bar);
}

void CTimeSignatureChunk::DeassociateFromSystem(CSystem* bar, bool deleteWhenEmpty) {
  if (bar == nullptr) return;
  // A bar that already points to another signature keeps that pointer and only leaves this list.
  if (bar->GetTimeSignature() == this) bar->SetTimeSignatureDirect(nullptr);
  m_Systems.remove(bar);
  SortSystems();
  // The caller must not touch the signature after this call when deleteWhenEmpty is set, unless it
  // knows that bars remain.
  if (deleteWhenEmpty && m_Systems.empty()) delete this;
}

void CTimeSignatureChunk::SortSystems() {
  // A bar added after the last or a bar taken out leaves the list in order:
  // the stable sort would give the same list, and a signature of a long
  // score is sorted once for each of its bars as they join it.
  if (!std::is_sorted(m_Systems.begin(), m_Systems.end(), CSystemSorter())) m_Systems.sort(CSystemSorter());
}

CSystem* CTimeSignatureChunk::GetFirstSystem() const { return m_Systems.empty() ? nullptr : m_Systems.front(); }

bool CTimeSignatureChunk::IsFirst(const CSystem* bar) const {
  return bar != nullptr && !m_Systems.empty() && m_Systems.front() == bar;
}

IPropertiesOwner* CTimeSignatureChunk::GetDocProperties() const {
  CPart* part = m_Systems.empty() ? nullptr : m_Systems.front()->GetPart();
  return part != nullptr ? part->GetDocProperties() : nullptr;
}

// Chunk surface.

bool CTimeSignatureChunk::Load(CQVFLoader& loader) {
  CChunk::Load(loader);
  // The numbers are read unsigned and stored signed, so 0xFFFFFFFF becomes -1; a length that comes
  // out negative from it is then clipped to 0.
  m_nNumerator = static_cast<int>(loader.GetValue(4));
  m_nDenominator = static_cast<int>(loader.GetValue(4));
  m_bShowChange = loader.GetValue(1) != 0;
  SetHiddenDirect(loader.GetValue(1) != 0);
  // The fields are already overwritten when this answers false.
  return !loader.HasReadPastEnd();
}

void CTimeSignatureChunk::ConnectSelfTo(CScoreObject*) {}

void CTimeSignatureChunk::OnFinishLoading() { SortSystems(); }

void CTimeSignatureChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CChunk::SaveContents(saver, flag);
  // Order and widths must match Load: 4, 4, 1 and 1 bytes.
  saver.AddValue(static_cast<unsigned int>(m_nNumerator), 4);
  saver.AddValue(static_cast<unsigned int>(m_nDenominator), 4);
  saver.AddValue(m_bShowChange ? 1 : 0, 1);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
}

bool CTimeSignatureChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & 16) && IsTimeCommand(command)) return true;
  if ((operation & 64) && (command == 0 || IsTimeCommand(command))) return true;
  if (operation & (0x100 | 0x100000)) return true;
  // Command 0 with bit 16 needs bit 0x10000 as well: operation 16 alone is refused, 0x10010 is
  // accepted.
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

unsigned int CTimeSignatureChunk::GetMainCommand(CStaffRect*) {
  for (const TimeCommand& c : kCommands)
    if (c.num == m_nNumerator && c.den == m_nDenominator) return c.command;
  return kOtherTimeCommand;
}
