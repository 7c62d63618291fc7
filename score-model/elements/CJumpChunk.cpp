/*
 * Ties a jump symbol to the barline that lists it, stores it and edits it through the score
 * operator. The link has two sides, the jump's barline pointer and the barline's list, and the
 * insertion and removal methods change both together. On loading, the barline is known only by its
 * identifier until ConnectSelfTo meets the object. Edits run as atoms, grouped into named actions
 * where several belong together.
 */
#include "score-model/elements/CJumpChunk.h"

#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpHideJumpSymbol.h"
#include "score-model/atoms/COpJumpSymbolDel.h"
#include "score-model/atoms/COpJumpSymbolIns.h"
#include "score-model/atoms/COpJumpSymbolPos.h"
#include "score-model/elements/CBarlineChunk.h"

namespace {

// The palette command of each kind.
const unsigned int kKindCommands[REPEAT_KIND_COUNT] = {16467, 16462, 16464, 16463, 16465, 16466, 16467,
                                                       16470, 16471, 16472, 16473, 16559, 16560};

}  // namespace

// The kind passes through ValidKind on every way in (here, the setter and Load), so it stays a
// valid index.
CJumpChunk::CJumpChunk(unsigned int id, RepeatType kind)
    : CChunk(kType, id), m_pBarline(nullptr), m_nKind(ValidKind(kind)), m_nY(JUMP_DEFAULT_Y), m_nXOffset(0) {}

CJumpChunk::~CJumpChunk() {
  if (m_pBarline != nullptr) m_pBarline->RemoveJumpSymbol(this);
}

RepeatType CJumpChunk::ValidKind(long long kind) {
  // The wide parameter lets a large unsigned value from a record be tested before it is narrowed:
  // 12 stays 12, while 13 and -1 become 0.
  return kind >= 0 && kind <= REPEAT_LAST_KIND ? static_cast<RepeatType>(kind) : 0;
}

void CJumpChunk::InsertSelfToBarline(CBarlineChunk* barline) {
  // A previous barline is not told, so a jump that already has one must leave it through
  // RemoveSelf first.
  m_pBarline = barline;
  if (barline != nullptr) barline->AddJumpSymbol(this);
}

void CJumpChunk::RemoveSelf(bool destroy) {
  if (m_pBarline != nullptr) m_pBarline->RemoveJumpSymbol(this);
  // Cleared before the delete, so that the destructor does not ask the barline to remove the jump
  // a second time.
  m_pBarline = nullptr;
  if (destroy) delete this;
}

void CJumpChunk::PrepareLoadData() {
  m_LoadIDs.Reset(3);
  // Gives list 0 its one slot, the barline's identifier, which Load and SetParentID then write by
  // index.
  m_LoadIDs[0].assign(1, 0);
}

void CJumpChunk::SetParentID(unsigned int id) {
  if (m_LoadIDs.empty() || m_LoadIDs[0].empty()) PrepareLoadData();
  m_LoadIDs[0][0] = id;
}

bool CJumpChunk::Load(CQVFLoader& loader) {
  CChunk::Load(loader);
  PrepareLoadData();
  m_nKind = ValidKind(loader.GetValue(1));
  // The field order must match SaveContents: kind, barline, horizontal offset, height, hidden
  // flag, 14 bytes after the base part. The offset comes before the height, the reverse of SetPos.
  m_LoadIDs[0][0] = loader.GetValue(4);
  m_nXOffset = static_cast<int>(loader.GetValue(4));
  m_nY = static_cast<int>(loader.GetValue(4));
  SetHiddenDirect(loader.GetValue(1) != 0);
  return !loader.HasReadPastEnd();
}

// The barline collects its jumps from its own list; the jump only notes the
// barline it names, so that a jump the barline does not list stays detached.
void CJumpChunk::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || object->GetType() != CBarlineChunk::kType) return;
  // A jump that already has a barline keeps it, so a repeated call changes nothing.
  if (m_pBarline == nullptr && IsOnList(0, object->GetID())) {
    CBarlineChunk* barline = static_cast<CBarlineChunk*>(object);
    // Looking the jump up by its identifier first keeps it from entering the same list twice.
    if (barline->GetJumpById(GetID()) == nullptr) barline->AddJumpSymbol(this);
    m_pBarline = barline;
  }
}

void CJumpChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_nKind), 1);
  // A detached jump is saved with barline identifier 0.
  saver.AddValue(m_pBarline != nullptr ? m_pBarline->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nXOffset), 4);
  saver.AddValue(static_cast<unsigned int>(m_nY), 4);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
}

bool CJumpChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  // Bit 0 of flags accepts everything. Otherwise bit 64 needs no command or one of the listed
  // ones, and bits 16 and 0x10000 must come together with no command.
  if (flags & 1) return true;
  if ((operation & 64) && (command == 0 || (command >= 16462 && command <= 16467) ||
                           (command >= 16470 && command <= 16472) || command == 16559 || command == 16560))
    return true;
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

unsigned int CJumpChunk::GetMainCommand(CStaffRect*) { return kKindCommands[ValidKind(m_nKind)]; }

// Editing through the score operator.

namespace {
const unsigned int IDS_UNDO_PASTE_JUMP = 44083;
const unsigned int IDS_UNDO_REMOVE_JUMP = 44084;
const unsigned int IDS_UNDO_HIDE_JUMP = 44115;
}  // namespace

void CJumpChunk::SetPos(CScoreOperator* op, int y, int xOffset) {
  CScoreAtomOperation::ExecuteThrough(op, new COpJumpSymbolPos(this, y, xOffset));
}

void CJumpChunk::SetHidden(CScoreOperator* op, bool hidden) {
  // Remove and the paste call this inside an action of their own, so these calls nest and each
  // begin needs its finish.
  op->BeginOperation(IDS_UNDO_HIDE_JUMP);
  CScoreAtomOperation::ExecuteThrough(op, new COpHideJumpSymbol(this, hidden));
  op->FinishOperation();
}

bool CJumpChunk::Remove(CScoreOperator* op, CStaffRect*) {
  op->BeginOperation(IDS_UNDO_REMOVE_JUMP);
  // Sets the position the jump already has, just to get it into the undo record. This and the next
  // step must precede the deletion, after which only op may be used.
  SetPos(op, m_nY, m_nXOffset);
  SetHidden(op, false);
  CScoreAtomOperation::ExecuteThrough(op, new COpJumpSymbolDel(this));
  op->FinishOperation();
  return true;
}

void CJumpChunk::PasteCopyOfSelfToBarlineChunk(CBarlineChunk* target, CScoreOperator* op, CPasteAssociationsMap*,
                                               ClipboardData*) {
  op->BeginOperation(IDS_UNDO_PASTE_JUMP);
  unsigned int id = op->GetNewID();
  if (CScoreAtomOperation::ExecuteThrough(op, new COpJumpSymbolIns(target, id, m_nKind))) {
    // The copy is looked up by its new identifier, because the insertion reports only whether it
    // succeeded. If it fails, the action is still closed below.
    if (CJumpChunk* copy = target->GetJumpById(id)) copy->SetHidden(op, IsHidden());
  }
  op->FinishOperation();
}
