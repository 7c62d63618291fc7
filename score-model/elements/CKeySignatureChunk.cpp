/*
 * Keeps one key signature shared by a run of measures, along with the measures' pointers back to
 * it and its links to the neighbouring signatures. Edits made with an operator run as atoms, while
 * the direct setters and the atoms' static DoIt serve the paths that record nothing. The first and
 * last measure queries rely on the list being in bar order, so loading appends measures unsorted
 * and OnFinishLoading sorts them once. Naturals and widths are not stored but worked out from the
 * previous signature's kind and count.
 */
#include "score-model/elements/CKeySignatureChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpHideKeySignature.h"
#include "score-model/atoms/COpKeySignatureChg.h"
#include "score-model/atoms/COpKeySignatureDel.h"
#include "score-model/atoms/COpKeySignatureIns.h"
#include "score-model/elements/CAccidentalModifiers.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CSystem.h"

namespace {

const unsigned int kRemoveKeyName = 44069;
const unsigned int kHideName = 44115;

// Letters (0 C .. 6 B) of the sharps in order F C G D A E B and of the flats
// in order B E A D G C F.
const int kSharpLetters[7] = {3, 0, 4, 1, 5, 2, 6};
const int kFlatLetters[7] = {6, 2, 5, 1, 4, 0, 3};

// A measure without a system gets -1 and so sorts ahead of bars whose index is 0 or more.
int KeyBarIndex(const CMeasure* measure) {
  return measure != nullptr && measure->GetSystem() != nullptr ? measure->GetSystem()->GetIndex() : -1;
}

unsigned char ClampCount(int count) { return static_cast<unsigned char>(std::clamp(count, 0, KEY_MAX_COUNT)); }

}  // namespace

CKeySignatureChunk::CKeySignatureChunk(unsigned int id)
    : CChunk(kType, id), m_nKind(0), m_nCount(0), m_bShowChange(false), m_pNext(nullptr), m_pPrevious(nullptr) {}

CKeySignatureChunk::~CKeySignatureChunk() {
  // A neighbour's link is cleared only while it still names this signature, so one that has been
  // relinked elsewhere keeps its new link.
  if (m_pPrevious != nullptr && m_pPrevious->m_pNext == this) m_pPrevious->m_pNext = nullptr;
  if (m_pNext != nullptr && m_pNext->m_pPrevious == this) m_pNext->m_pPrevious = nullptr;
  // The loop walks a copy because each call removes its measure from m_Measures. Passing false for
  // deleteWhenEmpty keeps the last call from deleting the object a second time.
  for (CMeasure* measure : std::list<CMeasure*>(m_Measures)) DeassociateFromMeasure(measure, false, nullptr);
}

int CKeySignatureChunk::GetMidiKey() const {
  if (m_nKind == KEY_SHARPS) return m_nCount;
  if (m_nKind == KEY_FLATS) return -m_nCount;
  return 0;
}

void CKeySignatureChunk::Set(int count, unsigned char kind, bool showChange) {
  m_nCount = ClampCount(count);
  m_nKind = kind;
  m_bShowChange = showChange;
}

void CKeySignatureChunk::Set(CScoreOperator* op, int count, unsigned char kind, bool showChange) {
  CScoreAtomOperation::ExecuteThrough(op, new COpKeySignatureChg(this, count, kind, showChange));
}

void CKeySignatureChunk::SetHidden(CScoreOperator* op, bool hidden) {
  // Without an operator the flag changes at once and no action is opened.
  if (op == nullptr) {
    SetHiddenDirect(hidden);
    return;
  }
  op->BeginOperation(kHideName);
  CScoreAtomOperation::ExecuteThrough(op, new COpHideKeySignature(this, hidden));
  op->FinishOperation();
}

CKeySignatureChunk* CKeySignatureChunk::InsertKeySignature(CScoreOperator* op, unsigned int id, CMeasure* measure) {
  if (measure == nullptr) return nullptr;
  if (CScoreAtomOperation::Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpKeySignatureIns(measure, id));
  else
    COpKeySignatureIns::DoIt(measure, id);
  // Neither path hands back the new signature, so it is read from the measure.
  return measure->GetKeySignature();
}

// Governed measures.

void CKeySignatureChunk::AssociateToMeasure(CMeasure* measure) {
  if (measure == nullptr) return;
  measure->SetKeySignatureDirect(this);
  // Associating the same measure twice must not list it twice, since the list would then stay
  // non-empty after one removal was expected to empty it.
  if (std::find(m_Measures.begin(), m_Measures.end(), measure) == m_Measures.end()) m_Measures.push_back(measure);
  SortMeasures();
}

void CKeySignatureChunk::DeassociateFromMeasure(CMeasure* measure, bool deleteWhenEmpty, CRemovedObjectList* removed) {
  if (measure == nullptr) return;
  // The pointer is cleared only if it still names this signature; a measure already taken over by
  // another one keeps its new key.
  if (measure->GetKeySignature() == this) measure->SetKeySignatureDirect(nullptr);
  m_Measures.remove(measure);
  SortMeasures();
  if (deleteWhenEmpty && m_Measures.empty()) {
    // The list keeps what the signature was, never its address.
    if (removed != nullptr) removed->Add(GetID(), GetType());
    // Nothing may touch the signature after this, so a caller that passes deleteWhenEmpty must
    // treat its pointer as possibly gone.
    delete this;
  }
}

void CKeySignatureChunk::AddMeasure(CMeasure* measure) {
  if (measure != nullptr) m_Measures.push_back(measure);
}

void CKeySignatureChunk::SortMeasures() {
  m_Measures.sort([](CMeasure* a, CMeasure* b) { return KeyBarIndex(a) < KeyBarIndex(b); });
}

void CKeySignatureChunk::ReleaseForDisposal() {
  // With the list and links empty, the destructor has nothing to detach and never reaches into
  // measures or neighbours that may already be destroyed.
  m_Measures.clear();
  m_pNext = nullptr;
  m_pPrevious = nullptr;
}

CMeasure* CKeySignatureChunk::GetFirstMeasure() const { return m_Measures.empty() ? nullptr : m_Measures.front(); }

CMeasure* CKeySignatureChunk::GetLastMeasure() const { return m_Measures.empty() ? nullptr : m_Measures.back(); }

bool CKeySignatureChunk::IsFirst(const CMeasure* measure) const {
  return measure != nullptr && !m_Measures.empty() && m_Measures.front() == measure;
}

// Widths and accidentals.

int CKeySignatureChunk::GetNumNaturals() const {
  if (m_pPrevious == nullptr) return 0;
  // A change of kind cancels the whole old key, while the same kind cancels only the surplus.
  // Three sharps to two flats gives 3 naturals, four sharps to two sharps gives 2, and two sharps
  // to four gives 0.
  if (m_pPrevious->m_nKind != m_nKind) return m_pPrevious->m_nCount;
  return std::max(m_pPrevious->m_nCount - m_nCount, 0);
}

int CKeySignatureChunk::GetWidth(int unit, bool withNaturals) const {
  int naturals = 0;
  if (withNaturals) {
    if (m_pPrevious != nullptr && m_pPrevious->m_nKind == m_nKind && m_pPrevious->m_nCount == m_nCount) return 0;
    naturals = GetNumNaturals();
  }
  // Two sharps after four, at unit 10, take (2 + 2) * 10 + 5 = 45, or 25 without the naturals.
  return (naturals + m_nCount) * unit + unit / 2;
}

void CKeySignatureChunk::SetupAccidentalModifiers(CAccidentalModifiers& modifiers) const {
  const bool sharps = m_nKind == KEY_SHARPS;
  const int* letters = sharps ? kSharpLetters : kFlatLetters;
  // With two sharps this sets letters 3 and 0, F and C, to +1. A count of 0 leaves the modifiers
  // untouched whatever the kind.
  for (int i = 0; i < m_nCount && i < KEY_MAX_COUNT; ++i) modifiers.SetForAllOctaves(letters[i], sharps ? 1 : -1);
}

// Chunk surface.

bool CKeySignatureChunk::Load(CQVFLoader& loader) {
  CChunk::Load(loader);
  // The four one-byte reads must keep the order of SaveContents. Running past the end is reported
  // only by the return value, after the fields have been set.
  m_nKind = static_cast<unsigned char>(loader.GetValue(1));
  // The placement and modifier tables have seven entries.
  m_nCount = ClampCount(static_cast<int>(loader.GetValue(1)));
  m_bShowChange = loader.GetValue(1) != 0;
  SetHiddenDirect(loader.GetValue(1) != 0);
  return !loader.HasReadPastEnd();
}

void CKeySignatureChunk::ConnectSelfTo(CScoreObject*) {}

void CKeySignatureChunk::OnFinishLoading() { SortMeasures(); }

void CKeySignatureChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CChunk::SaveContents(saver, flag);
  saver.AddValue(m_nKind, 1);
  saver.AddValue(m_nCount, 1);
  saver.AddValue(m_bShowChange ? 1 : 0, 1);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
}

bool CKeySignatureChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  // The range holds the fifteen codes GetMainCommand can answer: one for no accidentals, seven for
  // sharps and seven for flats.
  const bool keyCommand = command >= 16482 && command <= 16496;
  if (flags & 1) return true;
  if ((operation & 16) && keyCommand) return true;
  if ((operation & 64) && (command == 0 || keyCommand)) return true;
  if (operation & (0x100 | 0x100000)) return true;
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

unsigned int CKeySignatureChunk::GetMainCommand(CStaffRect*) {
  if (m_nCount < 1 || m_nCount > KEY_MAX_COUNT) return 16482;
  // Three sharps give 16485 and two flats 16491. The flat base equals the code for seven sharps,
  // so flats start one above it, at 16490.
  return (m_nKind == KEY_FLATS ? 16489u : 16482u) + m_nCount;
}

bool CKeySignatureChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return COpKeySignatureDel::DoIt(this);
  op->BeginOperation(kRemoveKeyName);
  bool removed;
  if (CScoreAtomOperation::Records(op)) {
    Set(op, m_nCount, m_nKind, m_bShowChange);
    SetHidden(op, false);
    removed = CScoreAtomOperation::ExecuteThrough(op, new COpKeySignatureDel(this));
  } else {
    removed = COpKeySignatureDel::DoIt(this);
  }
  // A successful deletion has destroyed this object, so only op and the local result may be used
  // from here on.
  op->FinishOperation();
  return removed;
}

bool CKeySignatureChunk::HasSelected(unsigned long) { return IsSelected(); }

void CKeySignatureChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*, ClipboardData*,
                                         int) {
  // The paste association map belongs to the editor's clipboard, which the
  // score model does not see.
  if (measure == nullptr || op == nullptr) return;
  CKeySignatureChunk* target = measure->GetKeySignature();
  // A signature that merely reaches this measure from an earlier bar must not be changed, as that
  // would alter the earlier bars too. A new one is inserted instead, and the target is read again
  // because the measure now points to it.
  if (target == nullptr || !target->IsFirst(measure)) {
    if (!CScoreAtomOperation::ExecuteThrough(op, new COpKeySignatureIns(measure, op->GetNewID()))) return;
    target = measure->GetKeySignature();
  }
  if (target != nullptr) target->Set(op, m_nCount, m_nKind, m_bShowChange);
}
