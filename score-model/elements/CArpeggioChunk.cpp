/*
 * Keeps an arpeggio line on one vertical event and links it with neighbours above and below into a
 * chain that acts as one. Edits with an operator run as atoms, and the Direct methods change the
 * fields themselves. Whatever alters the range, the owner or a link through these methods ends in
 * ReassociateMidi, which refills the playing note group. Selection, playback setting, moves and
 * removal pass from member to member through m_pUp and m_pDown. After a load the links exist only
 * as ids until ConnectSelfTo has been given the objects.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CArpeggioChunk.h"

#include <algorithm>
#include <climits>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-base/midi-link/CMidiSyncObject.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpArpeggioChangePitches.h"
#include "score-model/atoms/COpArpeggioConnect.h"
#include "score-model/atoms/COpArpeggioDel.h"
#include "score-model/atoms/COpArpeggioIns.h"
#include "score-model/atoms/COpArpeggioProperty.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/IMidiNoteGroupTwin.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "services/CGProperties.h"

namespace {

const ESMoveType kMoveVertical = static_cast<ESMoveType>(1);
// The setting every member records before a removal, so that undo gives
// the chain its own back.
const unsigned char kRemovalDuration = 32;
// Chain walks stop on a member met twice (a damaged file).
const int kMaxChain = 64;

using score_atom_steps::Execute;

}  // namespace

// Both limits start open, and GetSettledRange fills them from the notes when positions are needed.
// The playback setting is cut to one byte.
CArpeggioChunk::CArpeggioChunk(unsigned int id, ArpeggioType type)
    : CChunk(kType, id),
      m_nType(type),
      m_pUp(nullptr),
      m_pDown(nullptr),
      m_pVerticalEvent(nullptr),
      m_nTop(ARPEGGIO_NO_TOP),
      m_nBottom(ARPEGGIO_NO_BOTTOM),
      m_nDuration(static_cast<unsigned char>(g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_ARPEGGIO_DURATION))) {}

CArpeggioChunk::~CArpeggioChunk() {
  // Each partner is cleared only if it still points back here, as it may have been given another
  // arpeggio meanwhile. The neighbours are told with both = false, so they change only their own
  // side and refill their own groups. After ReleaseForDisposal all three pointers are null and
  // none of this happens.
  if (m_pVerticalEvent != nullptr && m_pVerticalEvent->GetArpeggio() == this) m_pVerticalEvent->SetArpeggio(nullptr);
  if (m_pUp != nullptr && m_pUp->m_pDown == this) m_pUp->ConnectDownToDirect(nullptr, false);
  if (m_pDown != nullptr && m_pDown->m_pUp == this) m_pDown->ConnectUpToDirect(nullptr, false);
  // The arpeggio owns the note group that plays it.
  delete dynamic_cast<IMidiNoteGroupTwin*>(GetCorrespondingMidiObject());
}

// Rebuilds the group from nothing instead of adjusting it, so a caller need not know which notes
// came or went. Without an event the group is left empty, which RemoveSelf relies on.
void CArpeggioChunk::ReassociateMidi() {
  auto* group = dynamic_cast<IMidiNoteGroupTwin*>(GetCorrespondingMidiObject());
  if (group == nullptr) return;
  group->RemoveAllScoreNotes();
  if (m_pVerticalEvent == nullptr) return;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    auto* stem = dynamic_cast<CStemChunk*>(m_pVerticalEvent->GetStem(voice));
    if (stem == nullptr) continue;
    for (CNoteChunk* note : stem->GetNotes().GetList())
      if (Takes(note)) group->InsertScoreNote(note);
  }
  group->MarkAllForRecalculation();
}

// A limit counts only on a side without a neighbour, since the line runs on through that side.
// With limits 60 and 72 a note of pitch 76 is refused, but it is taken as soon as there is an
// upper neighbour. Both limits are inclusive.
bool CArpeggioChunk::Takes(const CNoteChunk* note) const {
  if (note == nullptr) return false;
  const bool aboveBottom = note->GetPitch() >= m_nBottom || m_pDown != nullptr;
  const bool belowTop = note->GetPitch() <= m_nTop || m_pUp != nullptr;
  return aboveBottom && belowTop;
}

// Forgets the partners without telling them, so that a destructor run afterwards does not reach
// into objects that may already be gone.
void CArpeggioChunk::ReleaseForDisposal() {
  m_pUp = m_pDown = nullptr;
  m_pVerticalEvent = nullptr;
}

CArpeggioChunk* CArpeggioChunk::InsertArpeggio(CScoreOperator* op, CVerticalEventChunk* event, ArpeggioType type) {
  if (op == nullptr || event == nullptr) return nullptr;
  // The id is drawn first because the atom creates the object: looking that id up in the event is
  // how the new arpeggio is found. The result is null if the event holds no such arpeggio
  // afterwards.
  const unsigned int id = op->GetNewID();
  Execute(op, new COpArpeggioIns(event, id, type));
  return dynamic_cast<CArpeggioChunk*>(event->FindSubChunkByID(id));
}

// Selection follows the chain.

void CArpeggioChunk::Select() {
  // Own state changes before the neighbours are asked. They then find this member already selected
  // and do not call back, which ends the recursion. Unselect works the same way.
  CChunk::Select();
  if (m_pUp != nullptr && !m_pUp->IsSelected()) m_pUp->Select();
  if (m_pDown != nullptr && !m_pDown->IsSelected()) m_pDown->Select();
}

void CArpeggioChunk::Unselect() {
  CChunk::Unselect();
  if (m_pUp != nullptr && m_pUp->IsSelected()) m_pUp->Unselect();
  if (m_pDown != nullptr && m_pDown->IsSelected()) m_pDown->Unselect();
}

// Record.

void CArpeggioChunk::PrepareLoadData() {
  // List 0 holds the id of the vertical event; the up/down list holds the upper neighbour at 0 and
  // the lower at 1. An id of 0 means none.
  m_LoadIDs.Reset(3);
  m_LoadIDs[0].assign(1, 0);
  m_LoadIDs[kUpDownList].assign(2, 0);
}

// The ids are only noted here, as the objects they name may not be loaded yet. The order of the
// fields must match SaveContents.
bool CArpeggioChunk::Load(CQVFLoader& loader) {
  CChunk::Load(loader);
  PrepareLoadData();
  m_LoadIDs[0][0] = loader.GetValue(4);
  m_LoadIDs[kUpDownList][0] = loader.GetValue(4);
  m_LoadIDs[kUpDownList][1] = loader.GetValue(4);
  m_nType = static_cast<ArpeggioType>(loader.GetValue(1));
  m_nTop = static_cast<int>(loader.GetValue(4));
  m_nBottom = static_cast<int>(loader.GetValue(4));
  m_nDuration = static_cast<unsigned char>(loader.GetValue(1));
  return !loader.HasReadPastEnd();
}

void CArpeggioChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CChunk::SaveContents(saver, flag);
  saver.AddValue(m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetID() : 0, 4);
  saver.AddValue(m_pUp != nullptr ? m_pUp->GetID() : 0, 4);
  saver.AddValue(m_pDown != nullptr ? m_pDown->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nType) & 0xff, 1);
  saver.AddValue(static_cast<unsigned int>(m_nTop), 4);
  saver.AddValue(static_cast<unsigned int>(m_nBottom), 4);
  saver.AddValue(m_nDuration, 1);
}

void CArpeggioChunk::ConnectSelfTo(CScoreObject* object) {
  // Without prepared id lists there is nothing to match against, so the object is ignored.
  if (object == nullptr || m_LoadIDs.size() <= kUpDownList || m_LoadIDs[kUpDownList].size() < 2) return;
  const unsigned int id = object->GetID();
  if (object->GetType() == kType && object != this) {
    // A neighbour is taken only when its own record names this one back: a
    // link one way only (a damaged file) would not be cut when the
    // neighbour goes.
    auto* other = static_cast<CArpeggioChunk*>(object);
    // The sides cross: the upper neighbour must name this one as its lower (side 1). If this is 7
    // and names 9 above, 9 is taken only when its own entry 1 is 7.
    if (id == m_LoadIDs[kUpDownList][0] && id != 0 && other->NamesNeighbour(1, GetID())) m_pUp = other;
    if (id == m_LoadIDs[kUpDownList][1] && id != 0 && other->NamesNeighbour(0, GetID())) m_pDown = other;
  } else if (object->GetType() == CVerticalEventChunk::kType && id == m_LoadIDs[0][0]) {
    m_pVerticalEvent = static_cast<CVerticalEventChunk*>(object);
  }
}

bool CArpeggioChunk::NamesNeighbour(int side, unsigned int id) const {
  return m_LoadIDs.size() > kUpDownList && m_LoadIDs[kUpDownList].size() >= 2 &&
         m_LoadIDs[kUpDownList][static_cast<size_t>(side)] == id;
}

// Owner.

void CArpeggioChunk::InsertSelfToVe(CVerticalEventChunk* event) {
  // Sets both directions of the link, which the destructor and RemoveSelf compare before they
  // clear it.
  m_pVerticalEvent = event;
  if (event != nullptr) event->SetArpeggio(this);
}

// The event pointer is cleared before ReassociateMidi, so that the group is emptied and not filled
// again. The chain links stay; with destroy the destructor cuts them. Without destroy the object
// lives on detached and the caller must keep hold of it.
void CArpeggioChunk::RemoveSelf(bool destroy) {
  CVerticalEventChunk* owner = m_pVerticalEvent;
  m_pVerticalEvent = nullptr;
  ReassociateMidi();
  if (owner != nullptr && owner->GetArpeggio() == this) owner->SetArpeggio(nullptr);
  if (destroy) delete this;
}

// Range and playback setting.

void CArpeggioChunk::SetPitches(CScoreOperator* op, int top, int bottom) {
  if (op == nullptr) {
    SetPitchesDirect(top, bottom);
    return;
  }
  Execute(op, new COpArpeggioChangePitches(this, top, bottom));
}

void CArpeggioChunk::SetPitchesDirect(int top, int bottom) {
  m_nTop = top;
  m_nBottom = bottom;
  // The range decides which notes Takes accepts, so the group has to be refilled.
  ReassociateMidi();
}

void CArpeggioChunk::SetDurationProperty(CScoreOperator* op, unsigned char duration) {
  if (op == nullptr) {
    SetDurationPropertyDirect(duration);
    return;
  }
  Execute(op, new COpArpeggioProperty(this, duration));
}

// The value is stored before the neighbours are called, so the one that called finds it equal and
// the spread ends. In a chain of three at 32, setting 48 in the middle changes the lower, which
// does not call back, then the upper. The spread also halts at a member that already has the
// value.
void CArpeggioChunk::SetDurationPropertyDirect(unsigned char duration) {
  m_nDuration = duration;
  if (m_pDown != nullptr && m_pDown->m_nDuration != duration) m_pDown->SetDurationPropertyDirect(duration);
  if (m_pUp != nullptr && m_pUp->m_nDuration != duration) m_pUp->SetDurationPropertyDirect(duration);
}

// Links.

void CArpeggioChunk::ConnectDownTo(CScoreOperator* op, CArpeggioChunk* lower) {
  if (op == nullptr) {
    ConnectDownToDirect(lower, true);
    return;
  }
  // The links the two have now are cut as atoms of their own first, so
  // that undo gives both their previous neighbours back.
  if (m_pDown != nullptr && m_pDown != lower) Execute(op, new COpArpeggioConnect(this, m_pDown, false));
  if (lower != nullptr && lower->m_pUp != nullptr && lower->m_pUp != this)
    Execute(op, new COpArpeggioConnect(lower->m_pUp, lower, false));
  Execute(op, new COpArpeggioConnect(this, lower, true));
}

// The atom takes the upper member first and the lower second, so the order depends on which side
// the other is. An arpeggio that is no neighbour is ignored.
void CArpeggioChunk::DisconnectFrom(CScoreOperator* op, CArpeggioChunk* other) {
  if (other == nullptr) return;
  if (other == m_pUp)
    Execute(op, new COpArpeggioConnect(other, this, false));
  else if (other == m_pDown)
    Execute(op, new COpArpeggioConnect(this, other, false));
}

// With both set, the old partners on either side are freed too. Given pairs A-B and C-D, linking A
// down to D clears B's upper and C's lower link, then joins A and D. Without it only this member's
// pointer changes, as the destructor needs. An existing link returns at once.
void CArpeggioChunk::ConnectDownToDirect(CArpeggioChunk* lower, bool both) {
  if (lower == m_pDown) return;
  if (both) {
    if (m_pDown != nullptr && m_pDown->m_pUp == this) m_pDown->m_pUp = nullptr;
    if (lower != nullptr) {
      if (lower->m_pUp != nullptr && lower->m_pUp != this && lower->m_pUp->m_pDown == lower) lower->m_pUp->m_pDown = nullptr;
      lower->m_pUp = this;
    }
  }
  m_pDown = lower;
  ReassociateMidi();
}

// The mirror of ConnectDownToDirect, with upper and lower exchanged.
void CArpeggioChunk::ConnectUpToDirect(CArpeggioChunk* upper, bool both) {
  if (upper == m_pUp) return;
  if (both) {
    if (m_pUp != nullptr && m_pUp->m_pDown == this) m_pUp->m_pDown = nullptr;
    if (upper != nullptr) {
      if (upper->m_pDown != nullptr && upper->m_pDown != this && upper->m_pDown->m_pUp == upper)
        upper->m_pDown->m_pUp = nullptr;
      upper->m_pDown = this;
    }
  }
  m_pUp = upper;
  ReassociateMidi();
}

// Ends at the member without an upper neighbour, on coming round to this one, or after 64 steps,
// so a ring in the links cannot hang it.
CArpeggioChunk* CArpeggioChunk::GetTopmost() {
  CArpeggioChunk* top = this;
  for (int i = 0; i < kMaxChain && top->m_pUp != nullptr && top->m_pUp != this; ++i) top = top->m_pUp;
  return top;
}

// Notes.

CNoteChunk* CArpeggioChunk::GetTopNote() {
  // The chain's highest note is sought only in the topmost member's event. On equal pitches the
  // lower voice index wins, as only a strictly higher note replaces the best.
  CArpeggioChunk* top = GetTopmost();
  if (top->m_pVerticalEvent == nullptr) return nullptr;
  CNoteChunk* best = nullptr;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    auto* stem = dynamic_cast<CStemChunk*>(top->m_pVerticalEvent->GetStem(voice));
    CNoteChunk* note = stem != nullptr ? stem->GetTopArpeggioNote() : nullptr;
    if (note != nullptr && (best == nullptr || note->GetPitch() > best->GetPitch())) best = note;
  }
  return best;
}

CNoteChunk* CArpeggioChunk::GetBottomNote() {
  // Walks down under the same limits as GetTopmost, then takes the lowest note in the last
  // member's event.
  CArpeggioChunk* bottom = this;
  for (int i = 0; i < kMaxChain && bottom->m_pDown != nullptr && bottom->m_pDown != this; ++i) bottom = bottom->m_pDown;
  if (bottom->m_pVerticalEvent == nullptr) return nullptr;
  CNoteChunk* best = nullptr;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    auto* stem = dynamic_cast<CStemChunk*>(bottom->m_pVerticalEvent->GetStem(voice));
    CNoteChunk* note = stem != nullptr ? stem->GetBottomArpeggioNote() : nullptr;
    if (note != nullptr && (best == nullptr || note->GetPitch() < best->GetPitch())) best = note;
  }
  return best;
}

// Placement.

int CArpeggioChunk::GetLeftOffsetFromVe(bool up, bool down) const {
  // Takes the largest left size in the chain, so that the line stands at one distance on every
  // staff. Each neighbour is asked only in its own direction and so does not ask back. With left
  // sizes 3 here and 6 above, the offset is 8.
  int offset = (m_pVerticalEvent != nullptr ? m_pVerticalEvent->CalculateLeftSize() : 0) + 2;
  if (up && m_pUp != nullptr && m_pUp != this) offset = std::max(offset, m_pUp->GetLeftOffsetFromVe(true, false));
  if (down && m_pDown != nullptr && m_pDown != this)
    offset = std::max(offset, m_pDown->GetLeftOffsetFromVe(false, true));
  return offset;
}

void CArpeggioChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                              unsigned long) {
  if (pool == nullptr) return;
  const int w = unit * 9 / 8;
  // The offset counts quarters of w. With unit 8, w is 9, and an offset of 8 gives q = 18: the
  // rectangle runs from x - 27 to x - 18.
  const int q = GetLeftOffsetFromVe(true, true) * w / 4;
  int top = 0, bottom = 0;
  GetSettledRange(top, bottom);
  const int index = pool->GetNew();
  // The rectangle reaches one step past each limit. The 1LL makes the sum 64 bits wide, so a limit
  // at the edge of int does not overflow before ScaledStep clamps it.
  pool->GetAt(index)->Set(this, x - w - q, ScaledStep(top + 1LL), x - q, ScaledStep(bottom - 1LL), x - q);
  rects.push_back(index);
}

// One step is 256 units: step 10 gives 2560. Step 8388608 would give 2^31, one past the range, and
// is held at INT_MAX.
int CArpeggioChunk::ScaledStep(long long step) {
  return static_cast<int>(std::clamp<long long>(step * 256, INT_MIN, INT_MAX));
}

void CArpeggioChunk::GetSettledRange(int& top, int& bottom) const {
  // A limit left open (a new arpeggio's) is the outermost note of this
  // event that the line takes, so that the rectangle and the edit points
  // stay on its notes; the staff positions are scaled in 64 bits and kept
  // inside int.
  top = m_nTop;
  bottom = m_nBottom;
  if ((top == ARPEGGIO_NO_TOP || bottom == ARPEGGIO_NO_BOTTOM) && m_pVerticalEvent != nullptr) {
    int high = 0, low = 0;
    bool any = false;
    for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
      auto* stem = dynamic_cast<CStemChunk*>(m_pVerticalEvent->GetStem(voice));
      CNoteChunk* upper = stem != nullptr ? stem->GetTopArpeggioNote() : nullptr;
      CNoteChunk* lower = stem != nullptr ? stem->GetBottomArpeggioNote() : nullptr;
      // A stem that offers no arpeggio note must not count, or the starting zeros would enter the
      // range.
      if (upper == nullptr || lower == nullptr) continue;
      high = any ? std::max(high, upper->GetStep()) : upper->GetStep();
      low = any ? std::min(low, lower->GetStep()) : lower->GetStep();
      any = true;
    }
    // Only an open limit is replaced. With bottom set to 2, top open and notes on steps 0 to 7,
    // the result is 7 and 2. Without notes an open limit keeps its marker value.
    if (any && top == ARPEGGIO_NO_TOP) top = high;
    if (any && bottom == ARPEGGIO_NO_BOTTOM) bottom = low;
  }
}

void CArpeggioChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool all) {
  if (dc == nullptr || rect == nullptr) return;
  if (m_pDown != nullptr) {
    // The bottom member draws the chain.
    if (all && m_pDown->GetSingleStaffRect() != nullptr) m_pDown->Draw(dc, m_pDown->GetSingleStaffRect(), flags, true);
    return;
  }
  if (m_pUp != nullptr) flags |= DRAW_ON_STAFF;
  CArpeggioChunk* top = GetTopmost();
  // The line starts at the topmost member's rectangle; if that member has none, the one being
  // drawn serves for both ends.
  CStaffRect* topRect = top->GetSingleStaffRect() != nullptr ? top->GetSingleStaffRect() : rect;
  dc->SetDefaultColor(flags, -1, 0);
  dc->DrawArpeggio(rect->GetAnchorX(), topRect->GetStaff(), topRect->GetRect().bottom, rect->GetStaff(),
                   rect->GetRect().top, m_nType == ARPEGGIO_DOWN);
  dc->RestoreColor(1);
}

void CArpeggioChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                           CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  const int x = (rect->GetRect().left + rect->GetRect().right) / 2;
  auto add = [&](int y, int number) {
    const int index = pool->GetNew();
    CEditShapePoint* point = pool->GetAt(index);
    point->Set(x, y, kMoveVertical, this, number);
    point->SetStaff(rect->GetStaff());
    points.push_back(index);
  };
  int top = 0, bottom = 0;
  GetSettledRange(top, bottom);
  // Only the ends of the chain get a handle: number 0 where there is no upper neighbour, 1 where
  // there is no lower. A member between two others gets none.
  if (m_pUp == nullptr) add(ScaledStep(top), 0);
  if (m_pDown == nullptr) add(ScaledStep(bottom), 1);
}

void CArpeggioChunk::RealizeMoveTo(CEditShapePoint* point, int, int y, CScoreOperator* op) {
  if (point == nullptr) return;
  // Turns a position back into a step, the reverse of ScaledStep, rounding down: 2560 and 2600
  // both give 10. The horizontal position is not used.
  const int p = y >> 8;
  // The dragged limit pushes the other along, so that top does not fall below bottom. With a range
  // of 2 to 7, dragging the top to 1 gives 1 to 1.
  if (point->GetKind() == 0)
    SetPitches(op, p, std::min(p, m_nBottom));
  else if (point->GetKind() == 1)
    SetPitches(op, std::max(p, m_nTop), p);
}

bool CArpeggioChunk::CanBeMovedTo(int pos, bool up, bool down) {
  // With both directions set, this member's own event is not asked, only the neighbours'. They are
  // called with one direction and do check theirs. The qualified call bypasses any override in the
  // event's class.
  if (!(up && down) && m_pVerticalEvent != nullptr && !m_pVerticalEvent->CMeasureChunk::CanBeMovedTo(pos, nullptr))
    return false;
  if (up && m_pUp != nullptr && !m_pUp->CanBeMovedTo(pos, true, false)) return false;
  if (down && m_pDown != nullptr && !m_pDown->CanBeMovedTo(pos, false, true)) return false;
  return true;
}

// Unlike CanBeMovedTo, this moves its own event whichever directions are set. Each neighbour
// carries the move on in one direction only, so no member is called back.
void CArpeggioChunk::MoveTo(CScoreOperator* op, int pos, bool up, bool down) {
  if (m_pVerticalEvent != nullptr) m_pVerticalEvent->CMeasureChunk::MoveTo(op, pos);
  if (up && m_pUp != nullptr) m_pUp->MoveTo(op, pos, true, false);
  if (down && m_pDown != nullptr) m_pDown->MoveTo(op, pos, false, true);
}

// Editing.

bool CArpeggioChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_UNDO_DELETE_ARPEGGIO);
  if (op->GetUndoManager() != nullptr) {
    // Writes the range it already has: the values do not change, but the atom puts them on record
    // ahead of the deletion.
    SetPitches(op, m_nTop, m_nBottom);
    SetDurationProperty(op, kRemovalDuration);
  }
  // The neighbour is held in a local because cutting the link clears the member. The cut must come
  // before the neighbour's Remove, which would otherwise follow the link back here. Each neighbour
  // thus removes the rest of the chain on its side.
  if (CArpeggioChunk* up = m_pUp) {
    DisconnectFrom(op, up);
    up->Remove(op, nullptr);
  }
  if (CArpeggioChunk* down = m_pDown) {
    DisconnectFrom(op, down);
    down->Remove(op, nullptr);
  }
  // This member goes last, when both links have been cut as recorded steps.
  Execute(op, new COpArpeggioDel(this));
  op->FinishOperation();
  return true;
}

// Bit 1 of flags accepts everything. Bit 64 takes the arpeggio command or none, and the last case
// needs both 16 and 0x10000 with no command.
bool CArpeggioChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & 64) && (command == ARPEGGIO_COMMAND || command == 0)) return true;
  if (operation & (0x100 | 0x100000)) return true;
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

void CArpeggioChunk::PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk* event, CScoreOperator* op,
                                                         CPasteAssociationsMap* map, ClipboardData*) {
  if (event == nullptr || op == nullptr) return;
  const unsigned int id = op->GetNewID();
  Execute(op, new COpArpeggioIns(event, id, m_nType));
  auto* copy = dynamic_cast<CArpeggioChunk*>(event->FindSubChunkByID(id));
  if (copy == nullptr) return;
  Execute(op, new COpArpeggioChangePitches(copy, m_nTop, m_nBottom));
  copy->SetDurationProperty(op, m_nDuration);
  if (map == nullptr) return;
  // The copy is entered under the original's id, so that members pasted later can find it. Of two
  // linked members, the first pasted finds no partner in the map; the second finds the first and
  // makes the link. Without a map the copy stays unlinked.
  map->insert(GetID(), copy);
  if (m_pUp != nullptr)
    if (auto* up = dynamic_cast<CArpeggioChunk*>(map->find(m_pUp->GetID()))) Execute(op, new COpArpeggioConnect(up, copy, true));
  if (m_pDown != nullptr)
    if (auto* down = dynamic_cast<CArpeggioChunk*>(map->find(m_pDown->GetID())))
      Execute(op, new COpArpeggioConnect(copy, down, true));
}
