/*
 * Keeps a barline as the link between two neighbouring bars and owns its jump symbols, with
 * drawing left to other code. Walking along a part goes from barline to bar to barline through the
 * two system pointers, which the volta searches rely on. Loading has two stages: Load stores
 * identifiers in m_LoadIDs, then ConnectSelfTo turns them into pointers as objects are offered to
 * it. Edits that take an operator run through atoms or the matching direct code, and the volta
 * setters then adjust the style from the members just changed.
 */
#include "score-model/elements/CBarlineChunk.h"

#include <algorithm>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-model/atoms/COpBarlineAltRepeatEnd.h"
#include "score-model/atoms/COpBarlineAltRepeatNum.h"
#include "score-model/atoms/COpBarlineParam.h"
#include "score-model/atoms/COpSystemResize.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CSystem.h"

namespace {

// The palette command of each style.
const unsigned int kStyleCommands[BARLINE_LAST_STYLE + 1] = {16456, 16456, 16457, 16458, 16459,
                                                             16460, 16461, 16459, 16459};
// The first file version whose barline records carry the repeat count.
const unsigned short kFirstRepeatCountVersion = 518;

}  // namespace

CBarlineChunk::CBarlineChunk(unsigned int id) : CBarlineChunk(id, nullptr, 1) {}

CBarlineChunk::CBarlineChunk(unsigned int id, CPart* part, BarlineType style)
    : CChunk(kType, id),
      m_pClosedSystem(nullptr),
      m_pOpenedSystem(nullptr),
      m_pPart(part),
      m_nNumber(0),
      m_nStyle(ValidStyle(style)),
      m_nAltRepeatNum(0),
      m_nRepeatCount(2),
      m_bAltRepeatEnd(false),
      m_nBreak(0) {}

// The list is emptied into a local one first, so m_Jumps holds no pointer to a jump that is being
// deleted, and each jump drops its barline before its own destructor runs.
CBarlineChunk::~CBarlineChunk() {
  std::list<CJumpChunk*> jumps;
  jumps.swap(m_Jumps);
  for (CJumpChunk* jump : jumps) {
    jump->DetachFromBarline();
    delete jump;
  }
}

// Guards values from files and callers before they are stored or used as an index: 8 stays 8,
// while 9 or -1 gives 1.
BarlineType CBarlineChunk::ValidStyle(long long style) {
  return style >= 0 && style <= BARLINE_LAST_STYLE ? static_cast<BarlineType>(style) : 1;
}

int CBarlineChunk::GetProperty(BarlineParamType selector) const {
  switch (selector) {
    case BARLINE_STYLE: return m_nStyle;
    case BARLINE_HIDDEN: return IsHidden() ? 1 : 0;
    case BARLINE_BREAK: return m_nBreak;
    case BARLINE_REPEAT_COUNT: return m_nRepeatCount;
    default: return 0;
  }
}

// Only the style is checked for range; break and repeat count are stored as given, and an unknown
// selector changes nothing. No atom is made here, so undo must be handled by the caller.
void CBarlineChunk::SetPropertyDirect(BarlineParamType selector, int value) {
  switch (selector) {
    case BARLINE_STYLE: m_nStyle = ValidStyle(value); break;
    case BARLINE_HIDDEN: SetHiddenDirect(value != 0); break;
    case BARLINE_BREAK: m_nBreak = value; break;
    case BARLINE_REPEAT_COUNT: m_nRepeatCount = value; break;
    default: break;
  }
}

// Sets the link in both directions for one side only. A barline between two bars therefore needs
// two calls, one as the closing barline of the bar before and one as the opening barline of the
// bar after.
void CBarlineChunk::InsertSelfToSystem(CSystem* bar, bool opening) {
  if (bar == nullptr) return;
  bar->ChangeBarline(opening, this, nullptr);
  if (opening)
    m_pOpenedSystem = bar;
  else
    m_pClosedSystem = bar;
}

// With a null bar no side is released, but a barline that already has no bars is still destroyed.
void CBarlineChunk::RemoveSelfFromSystem(CSystem* bar, CRemovedObjectList* removed) {
  if (bar != nullptr) {
    if (bar == m_pClosedSystem) m_pClosedSystem = nullptr;
    if (bar == m_pOpenedSystem) m_pOpenedSystem = nullptr;
    bar->ForgetBarline(this);
  }
  if (m_pClosedSystem != nullptr || m_pOpenedSystem != nullptr) return;
  // Identifiers are collected before the deletion below, because the destructor also destroys the
  // jumps.
  if (removed != nullptr) {
    removed->push_back(CRemovedObject{GetID(), GetType()});
    for (CJumpChunk* jump : m_Jumps) removed->push_back(CRemovedObject{jump->GetID(), jump->GetType()});
  }
  delete this;
}

void CBarlineChunk::AddJumpSymbol(CJumpChunk* jump) {
  if (jump != nullptr) m_Jumps.push_back(jump);
}

void CBarlineChunk::RemoveJumpSymbol(CJumpChunk* jump) { m_Jumps.remove(jump); }

CJumpChunk* CBarlineChunk::GetJumpSymbol(int index) const {
  if (index < 0) return nullptr;
  for (CJumpChunk* jump : m_Jumps)
    if (index-- == 0) return jump;
  return nullptr;
}

CJumpChunk* CBarlineChunk::GetJumpSymbolOfKind(int kind) const {
  for (CJumpChunk* jump : m_Jumps)
    if (jump->GetKind() == kind) return jump;
  return nullptr;
}

CJumpChunk* CBarlineChunk::GetJumpById(unsigned int id) const {
  for (CJumpChunk* jump : m_Jumps)
    if (jump->GetID() == id) return jump;
  return nullptr;
}

// Entries are only ever set to true, so the caller must clear the array first; calls on several
// barlines then add up in the same array.
void CBarlineChunk::AddJumpSymbolTypes(bool* present) const {
  for (CJumpChunk* jump : m_Jumps) present[CJumpChunk::ValidKind(jump->GetKind())] = true;
}

// Each step takes the closing barline of the bar that the current barline opens. This barline's
// own end mark is not looked at, since it would belong to an earlier volta.
CBarlineChunk* CBarlineChunk::FindAltRepeatEnd() const {
  if (m_nAltRepeatNum == 0) return nullptr;
  CBarlineChunk* barline = m_pOpenedSystem != nullptr ? m_pOpenedSystem->GetBarline(false) : nullptr;
  while (barline != nullptr && barline != this) {
    // The end mark is tested before the numbers because one barline can end this volta and start
    // the next: with numbers 1 here and a later barline carrying both an end mark and numbers 2,
    // that later barline is the answer.
    if (barline->m_bAltRepeatEnd) return barline;
    if (barline->m_nAltRepeatNum != 0) return nullptr;
    barline = barline->m_pOpenedSystem != nullptr ? barline->m_pOpenedSystem->GetBarline(false) : nullptr;
  }
  return nullptr;
}

// The mirror of FindAltRepeatEnd, stepping back through the opening barline of each closed bar.
// Here the numbers are tested before the end mark, so a barline that ends volta 1 and starts volta
// 2 counts as the start of volta 2.
unsigned int CBarlineChunk::GetAltRepeatEndNum(CBarlineChunk** start) const {
  if (start != nullptr) *start = nullptr;
  if (!m_bAltRepeatEnd) return 0;
  CBarlineChunk* barline = m_pClosedSystem != nullptr ? m_pClosedSystem->GetBarline(true) : nullptr;
  while (barline != nullptr && barline != this) {
    if (barline->m_nAltRepeatNum != 0) {
      if (start != nullptr) *start = barline;
      return barline->m_nAltRepeatNum;
    }
    if (barline->m_bAltRepeatEnd) return 0;
    barline = barline->m_pClosedSystem != nullptr ? barline->m_pClosedSystem->GetBarline(true) : nullptr;
  }
  return 0;
}

void CBarlineChunk::UnhighlightAll() {
  Unhighlight();
  for (CJumpChunk* jump : m_Jumps) jump->Unhighlight();
}

bool CBarlineChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  const bool barlineCommand = command >= 16456 && command <= 16461;
  if (flags & 1) return true;
  // Bit 64 asks for the same condition as Remove, a bar on both sides, for command 0 and the
  // barline styles; the two volta commands need the mark they refer to. Other commands fall
  // through to the tests below.
  if (operation & 64) {
    if (command == 0 || barlineCommand) return m_pClosedSystem != nullptr && m_pOpenedSystem != nullptr;
    if (command == 16468) return m_nAltRepeatNum != 0;
    if (command == 16469) return m_bAltRepeatEnd;
  }
  if (operation & 16) {
    if (command == 16468 || command == 16469 || (command >= 16462 && command <= 16472) || command == 16559 ||
        command == 16560 || barlineCommand)
      return true;
  }
  if (operation & (0x1000 | 0x2000 | 0x100000)) return true;
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

// Style, break and hidden state stay those of this barline. Numbers are bit sets, so 1 (first
// ending) merged with 2 (second ending) gives 3, both endings.
void CBarlineChunk::AddDataFromBarline(CBarlineChunk* other) {
  if (other == nullptr || other == this) return;
  m_nAltRepeatNum |= other->m_nAltRepeatNum;
  m_nRepeatCount = std::max(m_nRepeatCount, other->m_nRepeatCount);
  m_bAltRepeatEnd = m_bAltRepeatEnd || other->m_bAltRepeatEnd;
  // A copy is walked because moving a jump changes the other barline's own list.
  std::list<CJumpChunk*> jumps = other->m_Jumps;
  for (CJumpChunk* jump : jumps) {
    jump->RemoveSelf(false);
    jump->InsertSelfToBarline(this);
  }
}

// Lays out the identifier lists: list 0 holds the closed bar and then the opened bar, list 1 the
// part, list 2 the jumps. Load, SetConnectionData and ConnectSelfTo index them by these positions.
void CBarlineChunk::PrepareLoadData() {
  m_LoadIDs.Reset(3);
  m_LoadIDs[0].assign(2, 0);
  m_LoadIDs[1].assign(1, 0);
}

// Since a zero bar identifier leaves the stored one alone, two calls can each supply one side. The
// part identifier is overwritten each time, even by zero.
void CBarlineChunk::SetConnectionData(unsigned int partId, unsigned int closedBarId, unsigned int openedBarId) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[1][0] = partId;
  if (closedBarId != 0) m_LoadIDs[0][0] = closedBarId;
  if (openedBarId != 0) m_LoadIDs[0][1] = openedBarId;
}

void CBarlineChunk::AddJumpSymbolId(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[2].push_back(id);
}

// The order and byte sizes must match SaveContents. The result is false when the record ended too
// early.
bool CBarlineChunk::Load(CQVFLoader& loader) {
  CChunk::Load(loader);
  PrepareLoadData();
  m_nStyle = ValidStyle(loader.GetValue(4));
  m_LoadIDs[0][0] = loader.GetValue(4);
  m_LoadIDs[0][1] = loader.GetValue(4);
  m_LoadIDs[1][0] = loader.GetValue(4);
  loader.LoadIDList(m_LoadIDs[2]);
  m_nAltRepeatNum = loader.GetValue(4);
  m_bAltRepeatEnd = loader.GetValue(1) != 0;
  // Older records have no byte for the count, so reading one would shift the break and hidden
  // values that follow; they get 2, the constructor's value.
  m_nRepeatCount = loader.GetVersion() >= kFirstRepeatCountVersion ? static_cast<int>(loader.GetValue(1)) : 2;
  m_nBreak = static_cast<int>(loader.GetValue(1));
  SetHiddenDirect(loader.GetValue(1) != 0);
  return !loader.HasReadPastEnd();
}

void CBarlineChunk::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_LoadIDs.size() < 3) return;
  unsigned int id = object->GetID();
  if (object->GetType() == CJumpChunk::kType) {
    // The second test keeps a jump that is already attached from being added twice.
    if (IsOnList(2, id) && GetJumpById(id) == nullptr) static_cast<CJumpChunk*>(object)->InsertSelfToBarline(this);
  } else if (object->GetType() == CSystem::kType) {
    if (id == m_LoadIDs[0][0]) m_pClosedSystem = static_cast<CSystem*>(object);
    if (id == m_LoadIDs[0][1]) m_pOpenedSystem = static_cast<CSystem*>(object);
  } else if (object->GetType() == CPart::kType) {
    if (id == m_LoadIDs[1][0]) m_pPart = static_cast<CPart*>(object);
  }
}

void CBarlineChunk::AddToList(CScoreObjectList& list) {
  for (CJumpChunk* jump : m_Jumps) jump->AddToList(list);
  list.push_back(this);
}

void CBarlineChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_nStyle), 4);
  saver.AddValue(m_pClosedSystem != nullptr ? m_pClosedSystem->GetID() : 0, 4);
  saver.AddValue(m_pOpenedSystem != nullptr ? m_pOpenedSystem->GetID() : 0, 4);
  saver.AddValue(m_pPart != nullptr ? m_pPart->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_Jumps.size()), 2);
  for (CJumpChunk* jump : m_Jumps) saver.AddValue(jump->GetID(), 4);
  saver.AddValue(m_nAltRepeatNum, 4);
  saver.AddValue(m_bAltRepeatEnd ? 1 : 0, 1);
  saver.AddValue(static_cast<unsigned int>(m_nRepeatCount), 1);
  saver.AddValue(static_cast<unsigned int>(m_nBreak), 1);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
}

void CBarlineChunk::SaveSubChunks(CQVFSaver& saver, bool flag) {
  for (CJumpChunk* jump : m_Jumps) jump->Save(saver, flag);
}

// Styles 0 and 1 share a command, as do 4, 7 and 8, so the style can't be recovered from the
// command.
unsigned int CBarlineChunk::GetMainCommand(CStaffRect*) { return kStyleCommands[ValidStyle(m_nStyle)]; }

// Editing through the score operator.

void CBarlineChunk::SetProperty(CScoreOperator* op, BarlineParamType selector, int value) {
  if (CScoreAtomOperation::Records(op)) {
    CScoreAtomOperation::ExecuteThrough(op, new COpBarlineParam(this, selector, value));
  } else {
    COpBarlineParam::DoIt(this, selector, value);
  }
}

void CBarlineChunk::SetAltRepeatEnd(CScoreOperator* op, bool end) {
  CScoreAtomOperation::ExecuteThrough(op, new COpBarlineAltRepeatEnd(this, end));
  SetupAltBarlineType(op);
}

void CBarlineChunk::SetAltRepeatNum(CScoreOperator* op, unsigned long numbers) {
  CScoreAtomOperation::ExecuteThrough(op, new COpBarlineAltRepeatNum(this, numbers));
  SetupAltBarlineType(op);
}

// Must run after the mark or the numbers have changed, as it reads both members. For example,
// style 2 with only an end mark becomes 3, while style 5 stays 5; numbers without an end mark turn
// even style 4 into 1. Clearing both marks does not bring an earlier style back.
void CBarlineChunk::SetupAltBarlineType(CScoreOperator* op) {
  BarlineType style = m_nStyle;
  if (m_bAltRepeatEnd) {
    if (m_nAltRepeatNum != 0) {
      style = 5;
    } else if (style == 1 || style == 2) {
      style = 3;
    }
  } else if (m_nAltRepeatNum != 0) {
    style = 1;
  }
  SetProperty(op, BARLINE_STYLE, style);
}

void CBarlineChunk::RemoveJumpSymbols(CScoreOperator* op) {
  // The copy keeps the loop valid while removals take jumps off m_Jumps.
  std::vector<CJumpChunk*> jumps(m_Jumps.begin(), m_Jumps.end());
  for (CJumpChunk* jump : jumps) jump->Remove(op, nullptr);
}

void CBarlineChunk::PasteCopyOfSelfToBarlineChunk(CBarlineChunk* target, CScoreOperator* op, CPasteAssociationsMap*,
                                                  ClipboardData*) {
  target->SetProperty(op, BARLINE_STYLE, m_nStyle);
  target->SetAltRepeatEnd(op, m_bAltRepeatEnd);
  target->SetAltRepeatNum(op, m_nAltRepeatNum);
  for (CJumpChunk* jump : m_Jumps) jump->PasteCopyOfSelfToBarlineChunk(target, op, nullptr, nullptr);
}

bool CBarlineChunk::Remove(CScoreOperator* op, bool, CStaffRect*) {
  // Both bars are held in locals because this barline is gone by the end, and everything after the
  // check works on them or on the barline while it still exists.
  CSystem* closed = m_pClosedSystem;
  CSystem* opened = m_pOpenedSystem;
  if (closed == nullptr || opened == nullptr) return false;
  RemoveJumpSymbols(op);
  SetAltRepeatEnd(op, false);
  SetAltRepeatNum(op, 0);
  SetProperty(op, BARLINE_REPEAT_COUNT, 2);
  // The sum is taken before the join, while both bars still have their own widths: 300 and 200
  // give a joined bar of 500.
  int width = closed->GetCurrentWidth() + opened->GetCurrentWidth();
  // The bar after keeps its content: it moves into the bar before.
  closed->JoinSystemWith(opened, op, false);
  CScoreAtomOperation::ExecuteThrough(op, new COpSystemResize(closed, width));
  // Must come last: it takes this barline with it, so no member may be touched afterwards.
  opened->Remove(op);
  return true;
}
