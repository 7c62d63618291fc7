/*
 * Places a rest in a vertical event, lays it out, draws it and edits it. Off tablature its place
 * follows from m_nBasePitch: GetUpEnd and GetDownEnd turn it into pitchEx bounds, 256 to a step,
 * and CalculateChunkRectangles builds hit rectangles from them. Draw, Remove and GetMainCommand
 * take such a rectangle and read its flags to tell a fermata from the rest. On a tablature staff
 * the strings set the place of the rest instead. Edits run as atoms when the operator has an undo
 * manager, and directly otherwise.
 */
#include "score-model/elements/CRestChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpRestBasePitch.h"
#include "score-model/atoms/COpStemDel.h"
#include "score-model/atoms/COpStemIns.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"

namespace {

// Staff class bits of a pitch number.
const int kClassMask = 0x2F0000;
const int kClassAbove = 0x200000;
const int kClassBelow = 0x10000;
const int kClassOwn = 0x80000;
// The own-staff bit at the pitchEx level.
const int kOwnStaffPitchEx = 0x8000000;
// Application preference: symbols of a tablature staff are shown in full.
const unsigned int kPrefDrawOnTablature = 72;
const ESMoveType kMoveVertical = ESMoveType(1);

// Editor commands: the rests of codes 1..9, any other rest, dots and the
// fermata.
const unsigned int kCmdFirstRest = 16422;
const unsigned int kCmdLastRest = 16430;
const unsigned int kCmdOtherRest = 16403;
const unsigned int kCmdDot = 16432;
const unsigned int kCmdDoubleDot = 16433;
const unsigned int kCmdFermata = 16439;
const unsigned int kCmdFirstExtra = 16498;
const unsigned int kCmdLastExtra = 16503;
const unsigned int kCmdExtra = 16561;
// Tool masks of the editor: insertion, deletion and the others that take
// any symbol.
const int kToolInsert = 0x10;
const int kToolDelete = 0x40;
const int kToolAnyA = 0x100;
const int kToolAnyB = 0x400;
const int kToolAnyC = 0x100000;
const int kToolVoice = 0x10000;
// The playback value of a fermata a removed rest is brought back to.
const int kDefaultFermataValue = 50;

// Decides between the two ways to edit: an operator without an undo manager counts the same as no
// operator.
bool RestRecording(const CScoreOperator* op) { return op != nullptr && op->GetUndoManager() != nullptr; }

}  // namespace

CRestChunk::CRestChunk(unsigned int id, QVF_DURATION duration, int dots)
    : CDurationChunk(kType, id, duration, dots), m_nBasePitch(REST_DEFAULT_BASE_PITCH) {}

CRestChunk* CRestChunk::Create(CScoreOperator* op, CVerticalEventChunk* event, int voice, QVF_DURATION duration) {
  if (event == nullptr) return nullptr;
  // The identifier is drawn before the insertion because the new rest is afterwards looked up by
  // it in the event.
  unsigned int id = 0;
  if (op != nullptr) {
    id = op->GetNewID();
  } else if (CMeasure* measure = event->GetMeasure(); measure != nullptr && measure->GetStaff() != nullptr &&
                                                      measure->GetStaff()->GetIDGen() != nullptr) {
    id = measure->GetStaff()->GetIDGen()->GetNewID();
  }
  if (RestRecording(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStemIns(event, voice, kType, duration, id));
  else
    COpStemIns::DoIt(event, voice, kType, duration, id);
  // The cast also turns a failed lookup into null, which is how a refused slot reaches the caller.
  return dynamic_cast<CRestChunk*>(event->FindSubChunkByID(id));
}

// Record.

bool CRestChunk::Load(CQVFLoader& loader) {
  const bool base = CDurationChunk::Load(loader);
  // Read even when the base part reported failure; the base result is held and joined with the end
  // check below.
  m_nBasePitch = static_cast<int>(loader.GetValue(4));
  return base && !loader.HasReadPastEnd();
}

void CRestChunk::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CDurationChunk::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nBasePitch), 4);
}

// Geometry.

int CRestChunk::GetWidth(QVF_DURATION duration) {
  // Quarters of a unit: 4 is one unit wide and 8 is two. An unlisted code gets half a unit.
  switch (duration) {
    case 1: case 7: case 8: case 9: return 6;
    case 2: case 3: return 8;
    case 4: case 5: case 6: return 4;
    default: return 2;
  }
}

// The top edge as pitchEx. With the default base pitch 0x88004, code 7 gives 0x88008 << 8 =
// 0x8800800.
int CRestChunk::GetUpEnd(bool) {
  const int b = m_nBasePitch;
  switch (GetDuration()) {
    case 4: return (b + 3) << 8;
    case 7: case 8: case 9: return (b + 4) << 8;
    default: return (b + 2) << 8;
  }
}

// The bottom edge, chosen by code apart from the top: code 4 spans from two steps below the base
// pitch to three above, while codes 2 and 3 stand right on it.
int CRestChunk::GetDownEnd(bool) {
  const int b = m_nBasePitch;
  switch (GetDuration()) {
    case 2: case 3: return b << 8;
    case 4: return (b - 2) << 8;
    case 6: case 7: case 8: return (b - 3) << 8;
    case 9: return (b - 5) << 8;
    default: return (b - 2) << 8;
  }
}

// The class is compared after masking, so the step bits don't matter: 0x88004 & 0x2F0000 is
// 0x80000, the own staff.
bool CRestChunk::IsVisitingUp() const { return (m_nBasePitch & kClassMask) == kClassAbove; }

bool CRestChunk::IsVisitingDown() const { return (m_nBasePitch & kClassMask) == kClassBelow; }

bool CRestChunk::IsNotVisiting() const { return (m_nBasePitch & kClassMask) == kClassOwn; }

void CRestChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int eventRect, int unit, int xOrigin,
                                          std::list<int>& rects, unsigned long) {
  if (pool == nullptr) return;
  // Integer arithmetic, rounded down: a unit of 8 gives 9, a unit of 10 gives 11.
  const int u = unit * 9 / 8;
  const int x = (GetVerticalEvent() != nullptr ? GetVerticalEvent()->GetCurrentPos() : 0) + xOrigin;
  const CMeasure* measure = GetParentMeasure();
  int x0, x1, top, bottom, anchor;
  if (measure != nullptr && measure->IsTabulatureMeasure()) {
    // On a tablature staff the rest stands above the strings for voice 0,
    // below them for the other voices.
    const int first = measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
    const int lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
    x0 = x - u / 2;
    x1 = x + u / 2;
    // Strings lie two steps apart, so six of them put the top one ten steps above the first.
    // Shifting by 8 makes a pitchEx of the step.
    top = ((first + 2 * lines - 2) << 8) | kOwnStaffPitchEx;
    bottom = (first << 8) | kOwnStaffPitchEx;
    // 1280 is five steps of 256, added on the side of the strings where this voice's rest stands.
    if (GetVoice() == 0)
      top += 1280;
    else
      bottom -= 1280;
    anchor = x;
  } else {
    // The shift counts quarters of u, like the width: a shift of 4 moves the rest by one whole u.
    x0 = x + u * GetShift() / 4;
    x1 = x0 + GetWidth() * u / 4;
    // A whole rest alone in its event hangs from the line one unit further
    // left, into the middle of the bar.
    if (GetDuration() == QVF_WHOLE && GetVerticalEvent() != nullptr && GetVerticalEvent()->GetVoicesCount(false) == 1) {
      x0 -= u;
      x1 -= u;
    }
    top = GetUpEnd(false);
    bottom = GetDownEnd(false);
    anchor = x0;
  }
  const int index = pool->GetNew();
  // Pitches grow upwards, so the lower bound goes into the rectangle's top field and the upper
  // bound into its bottom field. That keeps top below bottom in number for the union that follows.
  pool->GetAt(index)->Set(this, x0, bottom, x1, top, anchor);
  rects.push_back(index);
  // Widens the event's own rectangle to take in the rest, keeping its chunk and anchor. The outer
  // pointer may be held here because no GetNew comes between; the fermata rectangles are added
  // later and do not widen it.
  if (eventRect >= 0 && eventRect != index) {
    CStaffRect* outer = pool->GetAt(eventRect);
    CRect r = outer->GetRect();
    r.UnionRect(&r, &pool->GetAt(index)->GetRect());
    outer->Set(outer->GetChunk(), r.left, r.top, r.right, r.bottom, outer->GetAnchorX());
  }
  // GetNew may move the pool's items, so the item is fetched by index after the call and no
  // earlier pointer is used again.
  auto fermata = [&](int from, int to, unsigned long flag) {
    const int i = pool->GetNew();
    pool->GetAt(i)->Set(this, x0, from, x1, to, anchor);
    pool->GetAt(i)->SetFlags(flag);
    rects.push_back(i);
  };
  // The band starts two steps (512) above the rest and ends six steps (1536) above it. The one
  // below mirrors it.
  if (SignedFermata() < 0) fermata(GetUpEnd(false) + 512, GetUpEnd(false) + 1536, kFermataAboveRect);
  if (SignedFermata() > 0) fermata(GetDownEnd(false) - 1536, GetDownEnd(false) - 512, kFermataBelowRect);
}

// Editing.

void CRestChunk::SetBasePitch(CScoreOperator* op, int pitch) {
  if (RestRecording(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpRestBasePitch(this, pitch));
  else
    COpRestBasePitch::DoIt(this, pitch);
}

void CRestChunk::SetBasePitchDirect(int pitch) {
  m_nBasePitch = pitch;
  // The voices beside each other depend on the rest's extent.
  if (GetVerticalEvent() != nullptr) GetVerticalEvent()->ManageStemPositions();
}

// The delta is added to the whole pitch number, so the staff class stays while the step stays
// within its 16 bits: 0x88004 plus 2 is 0x88006.
void CRestChunk::MassPitchChange(CScoreOperator* op, int delta, int) { SetBasePitch(op, m_nBasePitch + delta); }

void CRestChunk::RealizeMoveTo(CEditShapePoint* point, int, int y, CScoreOperator* op) {
  if (point == nullptr || point->GetKind() != kBasePitchPoint) return;
  // Undoes the shift by 8 made in CreateEditShapePoints and drops the part of a step: 0x8800680
  // becomes 0x88006.
  SetBasePitch(op, y >> 8);
}

void CRestChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  const CMeasure* measure = GetParentMeasure();
  // The base pitch does not place a rest on tablature, so there is nothing to drag.
  if (measure != nullptr && measure->IsTabulatureMeasure()) return;
  const CRect& r = rect->GetRect();
  const int index = pool->GetNew();
  CEditShapePoint* point = pool->GetAt(index);
  point->Set((r.left + r.right) / 2, m_nBasePitch << 8, kMoveVertical, this, kBasePitchPoint);
  point->SetStaff(rect->GetStaff());
  points.push_back(index);
}

bool CRestChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (rect != nullptr && (rect->GetFlags() & (kFermataAboveRect | kFermataBelowRect)) != 0) {
    if (op != nullptr) op->BeginOperation(IDS_UNDO_DELETE_FERMATA);
    SetFermata(op, 0);
    if (op != nullptr) op->FinishOperation();
    return true;
  }
  // Without a history there is nothing to restore, so the fields are not reset first. The result
  // is held in a local, and no member of the rest is touched after the deletion.
  if (!RestRecording(op)) {
    if (op != nullptr) op->BeginOperation(IDS_UNDO_DELETE_REST);
    const bool removed = COpStemDel::DoIt(this);
    if (op != nullptr) op->FinishOperation();
    return removed;
  }
  // One operation encloses the resets and the deletion, so they belong to a single undo entry. The
  // resets must run while the rest is still in its event.
  op->BeginOperation(IDS_UNDO_DELETE_REST);
  // The deletion atom re-creates a bare rest: what it carried comes back
  // through the inverses of these.
  ChangeDots(op, 0, false);
  SetDrawPriority(op, 0);
  SetFermata(op, 0);
  SetProperty(op, STEM_PARAM_FERMATA_VALUE, kDefaultFermataValue);
  SetHidden(op, false);
  SetBasePitch(op, REST_DEFAULT_BASE_PITCH);
  const bool removed = CScoreAtomOperation::ExecuteThrough(op, new COpStemDel(this));
  op->FinishOperation();
  return removed;
}

// Builds the copy through Create and then the setters, all with the same operator, so each step is
// recorded when it keeps a history. It opens no operation of its own, unlike Remove.
void CRestChunk::PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk* event, int voice, CScoreOperator* op,
                                                     CPasteAssociationsMap* map, ClipboardData*) {
  CRestChunk* copy = Create(op, event, voice, GetDuration());
  if (copy == nullptr) return;
  // Files the copy under the source's identifier, so it can be found from the old one.
  if (map != nullptr) map->insert(GetID(), copy);
  copy->ChangeDots(op, GetNumDots(), false);
  copy->SetDrawPriority(op, GetDrawPriority());
  copy->SetFermata(op, GetFermata());
  copy->SetProperty(op, STEM_PARAM_FERMATA_VALUE, GetFermataValue());
  copy->SetBasePitch(op, m_nBasePitch);
}

// Editor commands.

unsigned int CRestChunk::GetMainCommand(CStaffRect* rect) {
  const unsigned long flags = rect != nullptr ? rect->GetFlags() : 0;
  // The fermata must still stand on the rectangle's side; a rectangle whose sign no longer matches
  // gives 0.
  if (flags & kFermataAboveRect) return SignedFermata() < 0 ? kCmdFermata : 0;
  if (flags & kFermataBelowRect) return SignedFermata() > 0 ? kCmdFermata : 0;
  const int code = GetDuration();
  // Codes 1 to 9 map in order onto 16422 to 16430, so code 3 gives 16424.
  if (code >= 1 && code <= 9) return kCmdFirstRest + code - 1;
  return kCmdOtherRest;
}

unsigned int CRestChunk::GetSubCommand1(CStaffRect*) {
  if (GetNumDots() == 0) return 0;
  // Two dots have their own command; any other count above or below it, except 0, reports the
  // single dot.
  return GetNumDots() == 2 ? kCmdDoubleDot : kCmdDot;
}

bool CRestChunk::IsOperationRealizable(CStaffRect*, int toolMask, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  const bool restCommand = command >= kCmdFirstRest && command <= kCmdLastRest;
  const bool dotCommand = command == kCmdDot || command == kCmdDoubleDot;
  if (toolMask & kToolInsert) {
    // Inserting the value the rest already has would change nothing and is refused: a rest of code
    // 4 refuses 16425.
    if (restCommand) return command != kCmdFirstRest + static_cast<unsigned int>(GetDuration()) - 1;
    if (dotCommand) return GetNumDots() < DURATION_MAX_DOTS;
    if (command == kCmdFermata || (command >= kCmdFirstExtra && command <= kCmdLastExtra) || command == kCmdExtra)
      return true;
  }
  // The mask can hold several tools. A command the insertion part did not settle is tried here,
  // then against the tools that take any symbol.
  if (toolMask & kToolDelete) {
    // A rest command of any value can delete this rest, whatever its own duration.
    if (restCommand || command == 0) return true;
    if (dotCommand) return GetNumDots() > 0;
    if (command == kCmdFermata) return GetFermata() != 0;
  }
  if (toolMask & (kToolAnyA | kToolAnyB | kToolAnyC)) return true;
  // Command 0 is left for insertion only when the voice bit is set as well.
  return command == 0 && (toolMask & kToolInsert) && (toolMask & kToolVoice);
}

// Drawing.

void CRestChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || rect == nullptr) return;
  if ((rect->GetFlags() & (kFermataAboveRect | kFermataBelowRect)) != 0) return;  // drawn with the rest
  // These bits are set in the local copy of the flags before the staff kinds part, so they count
  // for both ways of drawing.
  if (IsSelected()) flags |= DRAW_SELECTED;
  if (IsHidden()) flags |= DRAW_HIDDEN;
  const CRect& r = rect->GetRect();
  const CMeasure* measure = GetParentMeasure();
  if (measure != nullptr && measure->IsTabulatureMeasure()) {
    // A tablature staff shows rests only on the screen, greyed, unless the
    // preference shows its symbols in full.
    if (!g_Properties->GetPropertyValue_bool(kPrefDrawOnTablature)) {
      // This return stands before SetDefaultColor, so no colour is left set without its
      // RestoreColor.
      if (dc->IsPrintRendering() || (flags & DRAW_ON_STAFF) == 0) return;
      flags |= DRAW_HIDDEN;
    }
    dc->SetDefaultColor(flags, GetVoice(), 0);
    dc->DrawTabulatureRest(r.left, GetDuration(), GetNumDots(), GetVoice() == 0);
    dc->RestoreColor(1);
    return;
  }
  dc->SetDefaultColor(flags, GetVoice(), 0);
  dc->DrawRest(r.left, GetDuration(), m_nBasePitch);
  if (GetNumDots() > 0) {
    const int code = GetDuration();
    const int d = rect->GetLineDistance();
    // The gap between the rest's right edge and its dots, as a share of the line distance, by
    // code: with a distance of 8, code 2 gets 6, code 5 gets 4 and code 8 gets 2.
    int offset;
    if (code >= 1 && code <= 3)
      offset = d * 3 / 4;
    else if (code >= 4 && code <= 6)
      offset = d / 2;
    else if (code == 7)
      offset = 0;
    else if (code == 8 || code == 9)
      offset = d / 4;
    else
      offset = d;
    // Dots go an odd number of steps above the base pitch. From the middle line, step 4, that is 5
    // or 7, a space and not a line.
    int step = m_nBasePitch + (code < 7 ? 1 : 3);
    dc->DrawStemDots(r.right + offset, GetNumDots(), 1, &step);
  }
  // The ends are shifted back from pitchEx to steps. Two steps above the rest is the lower edge of
  // the upper hit band; four below is the middle of the lower one. The sign of the fermata value
  // tells the side.
  if (GetFermata() != 0)
    dc->DrawStemArticulation((r.left + r.right) / 2, (GetUpEnd(false) >> 8) + 2, (GetDownEnd(false) >> 8) - 4, nullptr,
                             static_cast<char>(GetFermata()));
  dc->RestoreColor(1);
}
