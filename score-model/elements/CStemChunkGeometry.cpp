// CStemChunk's geometry: the sides of its noteheads, its widths for
// spacing, the ends of the stem and its flag, its hit-test rectangles, its
// edit point and its drawing.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "services/IPropertiesOwner.h"

namespace {

// A side minimum still at this value means that no head stands on that side in that staff class.
// The recognition bounds also start their minima from it.
const int kNoMin = 0x7fffffff;
// Rectangle flags of the areas of the articulations above and below.
const unsigned long kRectArticulationAbove = 0x200;
// Both flags mark rectangles that belong to the stem chunk but are not its body; Draw tests them
// and draws nothing for such a rectangle.
const unsigned long kRectArticulationBelow = 0x400;
// Edit point of the stem's end.
const int kStemEndPoint = 5;
// The stem's end only moves up and down. RealizeMoveTo recognises the point by kStemEndPoint, so
// creation and move must use the same kind.
const ESMoveType kStemMoveVertical = ESMoveType(1);
// Document property: the style of the lines that follow a voice across staves.
const unsigned int kCrossStaffLineStyle = 8248;

// The side extents' index of a note's staff class: 0 above, 1 own, 2 below.
int ClassIndex(int pitch) {
  // Any class bits other than above and below count as the own staff, so the index is always
  // within 0 to 2.
  const int bits = pitch & NOTE_CLASS_MASK;
  return bits == NOTE_CLASS_ABOVE ? 0 : bits == NOTE_CLASS_BELOW ? 2 : 1;
}

// Whether the chunk fills a slot of the event and no other slot is filled.
bool IsSoleVoice(const CVerticalEventChunk* event, const CDurationChunk* chunk) {
  // The count alone is not enough: the one filled slot could hold another chunk, so the chunk
  // itself must be found too.
  int filled = 0;
  bool held = false;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    const CDurationChunk* each = event->GetStem(voice);
    filled += each != nullptr ? 1 : 0;
    held |= each == chunk;
  }
  return held && filled == 1;
}

}  // namespace

// A head is 9/8 of the line distance wide, a grace head half of that, both rounded down by the
// integer division: distance 16 gives 18 and 9.
int CStemChunk::GetNoteheadWidth(int lineDistance, bool grace) {
  return grace ? 9 * lineDistance / 16 : 9 * lineDistance / 8;
}

// Notehead sides.

void CStemChunk::ManageNoteSides() {
  // The loop below only widens the extents, so those of an earlier layout must be cleared first.
  m_Notes.ResetSides();
  m_bHasSecond = false;
  const bool down = IsInverted();
  // Remembers the direction the sides were computed for; NeedsNoteSides compares it to tell
  // whether they are stale.
  m_nSidesDown = down ? 1 : 0;
  int previous = 0;
  bool displaced = false;
  bool accidentals = false;
  // The heads are walked from the stem's root: upwards beside an up-stem,
  // downwards beside a down-stem.
  auto place = [&](CNoteChunk* note) {
    const int pitch = note->GetPitch();
    bool left;
    // A head that follows a displaced one returns to the normal side even at a second, so a
    // cluster alternates. Up-stem with pitches 4, 5, 6, 7: 4 goes left, 5 right, 6 left, 7 right.
    if (std::abs(pitch - previous) > 1 || displaced) {
      left = !down;  // the normal side: left of an up-stem, right of a down-stem
      displaced = false;
    } else {
      left = down;  // a second or unison beside an undisplaced neighbour
      m_bHasSecond = true;
      displaced = true;
    }
    note->SetLeftOfStem(left);
    // Extents are kept per staff class because DrawLedgerLines draws the ledger lines of one class
    // at a time. They hold steps, while the test for seconds above uses pitches.
    const int c = ClassIndex(pitch);
    const int step = note->GetStep();
    int* maxima = left ? m_Notes.m_LeftMax : m_Notes.m_RightMax;
    int* minima = left ? m_Notes.m_LeftMin : m_Notes.m_RightMin;
    maxima[c] = std::max(maxima[c], step);
    minima[c] = std::min(minima[c], step);
    previous = pitch;
    accidentals |= note->GetAccidental() != ACC_NONE;
  };
  const CStemNoteList& notes = m_Notes.GetList();
  if (down)
    std::for_each(notes.rbegin(), notes.rend(), place);
  else
    std::for_each(notes.begin(), notes.end(), place);
  // The heads' sides decide how the event's voices stand beside each other.
  // A stem alone in its event and without accidentals has nothing to stand
  // beside: the event's layout would only give it offset 0, which it takes
  // here without the layout's set-up.
  CVerticalEventChunk* event = GetVerticalEvent();
  // The sides are complete at this point; without an event there are no other voices to be placed
  // against, and the shift stays as it is.
  if (event == nullptr) return;
  if (!accidentals && IsSoleVoice(event, this))
    SetShift(0);
  else
    event->ManageStemPositions();
}

// Tells whether ManageNoteSides must run again for a stem of the given direction. False is only
// answered when the sides already fit that direction and the event's layout would change nothing:
// no event, or a sole voice at shift 0 without accidentals.
bool CStemChunk::NeedsNoteSides(bool inverted) const {
  if (m_nSidesDown != (inverted ? 1 : 0)) return true;
  // The event's layout reads the stem's length only to place other voices
  // and accidentals; a voice alone without them just keeps offset 0.
  const CVerticalEventChunk* event = GetVerticalEvent();
  if (event == nullptr) return false;
  if (GetShift() != 0 || event->GetVoicesCount(false) != 1 || event->FindStem(this) < 0) return true;
  return std::any_of(m_Notes.GetList().begin(), m_Notes.GetList().end(),
                     [](const CNoteChunk* note) { return note->GetAccidental() != ACC_NONE; });
}

// Testing the minima suffices, since place updates a side's minimum and maximum together.
bool CStemChunk::HasLeftHeads() const {
  const int* m = m_Notes.m_LeftMin;
  return m[0] != kNoMin || m[1] != kNoMin || m[2] != kNoMin;
}

bool CStemChunk::HasRightHeads() const {
  return std::any_of(std::begin(m_Notes.m_RightMin), std::end(m_Notes.m_RightMin), [](int m) { return m != kNoMin; });
}

// Horizontal position and sizes.

int CStemChunk::GetCurrentPos(int lineDistance) const {
  // The beams ask this of every stem several times: the event is fetched
  // once for its measure, its grace flag and its x.
  const CVerticalEventChunk* event = GetVerticalEvent();
  // Without an event there is no measure to ask, so a negative distance becomes 0 and the result
  // is only the offset from the left heads and the shift.
  if (event == nullptr) {
    const int width = GetNoteheadWidth(std::max(lineDistance, 0), false);
    return (HasLeftHeads() ? width : 0) + width * GetShift() / 4;
  }
  const CMeasure* measure = event->GetMeasure();
  // A negative distance asks for the measure's current one; without a measure it becomes 0 and so
  // does the head width.
  if (lineDistance < 0) lineDistance = measure != nullptr ? measure->GetCurrentLineDistance() : 0;
  const int width = GetNoteheadWidth(lineDistance, event->IsGrace());
  // The result is the stem's x, not the chord's left edge: heads on the left push it one width to
  // the right. The shift counts quarters of a head width. With width 18, left heads and shift 2
  // the stem stands at the event's x + 18 + 9.
  return event->GetCurrentPos() + (HasLeftHeads() ? width : 0) + width * GetShift() / 4;
}

// The largest reach of the accidentals to the left. An offset is subtracted, so a negative one
// adds to the reach: width 10 at offset -6 needs 16. A chord without accidentals needs 0.
int CStemChunk::CalculateLeftSize() {
  int size = 0;
  for (const CNoteChunk* note : m_Notes.GetList()) {
    if (note->GetAccidental() == ACC_NONE) continue;
    int top = 0, bottom = 0, width = 0;
    note->GetAccidentalSizes(top, bottom, width);
    size = std::max(size, width - note->GetAccidentalOffset());
  }
  return size;
}

// Counted in quarters of a head width, like the shift, so 4 is one head. Heads on the right and a
// flag take the same room, which is why the flag counts only without right heads: an unbeamed
// eighth with left heads at shift 0 needs 4 + 4 = 8.
int CStemChunk::CalculateRightSize() {
  int size = GetShift();
  if (HasLeftHeads()) size += 4;
  if (HasRightHeads())
    size += 4;
  else if (GetDuration() >= QVF_EIGHTH && GetBeam() == nullptr)
    size += 4;  // the flag
  return size;
}

// Ends.

int CStemChunk::GetUpEnd(bool normal) {
  // Ends are in 1/256 of a pitch step, and a positive height points up. Highest pitch 4 with
  // height 1792 ends at 1024 + 1792 = 2816. The normal variant goes by the sign of the normal
  // height instead of the stem's direction and duration.
  const int highest = GetMaxNotePitch() * 256;
  if (normal) return GetNormHeight() > 0 ? highest + GetNormHeight() : highest;
  if (IsInverted() || GetDuration() < QVF_HALF) return highest;
  return highest + GetHeight();
}

// The mirror of GetUpEnd: a down-stem's height is added to the lowest note and must be negative to
// reach below it. An up-stem or a stemless duration ends at the note itself.
int CStemChunk::GetDownEnd(bool normal) {
  const int lowest = GetMinNotePitch() * 256;
  if (normal) return GetNormHeight() <= 0 ? lowest + GetNormHeight() : lowest;
  if (!IsInverted() || GetDuration() < QVF_HALF) return lowest;
  return lowest + GetHeight();
}

int CStemChunk::GetUpFlagEnd() {
  if (GetDuration() < QVF_EIGHTH) return 0;
  // A down-stem's flag starts at the stem's end and runs back up: 6 steps (1536), plus one step
  // for every two codes above 5. Code 7 gives 256 + 1536 = 1792.
  if (IsInverted()) return GetDownEnd(false) + ((GetDuration() - 5) / 2) * 256 + 1536;
  return GetUpEnd(false);
}

int CStemChunk::GetDownFlagEnd() {
  // Here 0 means that there is no flag, but it is also a possible height, so callers have to know
  // the duration to tell them apart.
  if (GetDuration() < QVF_EIGHTH) return 0;
  if (!IsInverted()) return GetUpEnd(false) - ((GetDuration() - 5) / 2 + 6) * 256;
  return GetDownEnd(false);
}

// Rectangles and the edit point.

void CStemChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int parent, int unit, int x,
                                          std::list<int>& rects, unsigned long) {
  if (pool == nullptr) return;
  const int width = GetNoteheadWidth(unit, IsGraceNote());
  // x0 is the stem's own x and becomes the anchor of each rectangle set here; Draw and the edit
  // point take the stem's position from that anchor.
  const int x0 = GetCurrentPos(unit) + x;
  const int left = HasLeftHeads() ? x0 - width : x0;
  int right;
  // To the right the chunk covers its heads, else the flag of an unbeamed stem, else nothing
  // beyond the stem line.
  if (HasRightHeads())
    right = x0 + width;
  else
    right = GetDuration() < QVF_EIGHTH || GetBeam() != nullptr ? x0 : x0 + width;
  const int up = GetUpEnd(false), down = GetDownEnd(false);
  const int index = pool->GetNew();
  pool->GetAt(index)->Set(this, left, up, right, down, x0);
  rects.push_back(index);
  // Grows the parent's rectangle, if there is one, to enclose this stem. Set also takes the chunk
  // and the anchor, so the parent's own are read first and handed back. Both ends enter the
  // minimum and the maximum, so it does not matter which is larger.
  if (parent >= 0 && parent != index) {
    CStaffRect* outer = pool->GetAt(parent);
    CRect r = outer->GetRect();
    CChunk* owner = outer->GetChunk();
    const int anchor = outer->GetAnchorX();
    outer->Set(owner, std::min<int>(r.left, left), std::min<int>({int(r.top), up, down}), std::max<int>(r.right, right),
               std::max<int>({int(r.bottom), up, down}), anchor);
  }
  auto area = [&](int from, int to, unsigned long flag) {
    const int i = pool->GetNew();
    pool->GetAt(i)->Set(this, left, from, right, to, x0);
    pool->GetAt(i)->SetFlags(flag);
    rects.push_back(i);
  };
  // The area lies 2 to 6 steps above the upper end: for an end at 2816 it spans 3328 to 4352. The
  // one below lies 1 to 5 steps under the lower end.
  if (HasTopArticulation()) area(up + 512, up + 1536, kRectArticulationAbove);
  if (HasBottomArticulation()) area(down - 1280, down - 256, kRectArticulationBelow);
  for (CNoteChunk* note : m_Notes.GetList()) note->CalculateRect(pool, unit, x0, rects);
}

void CStemChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) {
  // A beamed stem gets no point of its own, and durations before the half have no stem whose end
  // could be dragged.
  if (pool == nullptr || rect == nullptr || GetBeam() != nullptr || GetDuration() < QVF_HALF) return;
  const int index = pool->GetNew();
  CEditShapePoint* point = pool->GetAt(index);
  point->Set(rect->GetAnchorX(), GetEndPitchExNormal(), kStemMoveVertical, this, kStemEndPoint);
  point->SetFlags(1);
  point->SetStaff(rect->GetStaff());
  points.push_back(index);
}

void CStemChunk::RealizeMoveTo(CEditShapePoint* point, int, int y, CScoreOperator* op) {
  if (point == nullptr || point->GetKind() != kStemEndPoint) return;
  const int lowest = GetMinNotePitch() * 256, highest = GetMaxNotePitch() * 256;
  if (y >= lowest && y <= highest) return;  // inside the chord: no change
  // The height is measured from the note nearest the new end, so its sign follows the side. With
  // notes from 1024 to 2048, y = 3840 gives 1792 (up) and y = 512 gives -512 (down).
  SetHeight(op, y > highest ? y - highest : y - lowest);
}

// Drawing.

void CStemChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool drawNotes) {
  if (rect == nullptr) rect = GetSingleStaffRect();  // drawn by its event
  if (dc == nullptr || rect == nullptr) return;
  if ((rect->GetFlags() & (kRectArticulationAbove | kRectArticulationBelow)) != 0) return;
  if (GetSingleStaffRect() == nullptr || m_Notes.GetList().empty()) return;
  // The bits are added, not or-ed, so the caller must pass flags without them. The notes and
  // cross-staff lines below receive the changed flags too.
  if (IsSelected()) flags += 1;
  if (IsHidden()) flags += 16;
  // Paired with RestoreColor at the end; a return added between the two would leave the colour
  // set.
  dc->SetDefaultColor(flags, GetVoice(), 0);
  const int x = rect->GetAnchorX();
  const int code = GetDuration();
  const int length = code < QVF_HALF ? 0 : GetHeight();
  const int lowest = GetMinNotePitch(), highest = GetMaxNotePitch();
  // A beam with a single stem does not count as one here, so that stem is drawn with its own
  // duration. In a real beam the quarter's code stands in, since the beam replaces the flags.
  const bool beamed = GetBeam() != nullptr && GetBeam()->GetNumStems() >= 2;
  dc->DrawStem(x, beamed ? QVF_QUARTER : code, lowest, highest, length, IsGraceNote(),
               m_Articulation.Get(CStemArticulation::kTremolo), beamed);

  const int lineDistance = rect->GetLineDistance();
  const int width = GetNoteheadWidth(lineDistance, IsGraceNote());
  // Centres the articulation on the heads, half a width from the stem; the left side wins if both
  // sides have heads.
  const int ax = HasLeftHeads() ? x - width / 2 : x + width / 2;
  // In whole pitch steps, 3 beyond the chord or the stem's end. Notes 4 to 8 with length 1792 give
  // top 8 + 7 + 3 = 18 and bottom 4 - 0 - 3 = 1.
  const int top = highest + (length > 0 ? length / 256 : 0) + 3;
  const int bottom = lowest - (length < 0 ? -length / 256 : 0) - 3;
  if (HasTopArticulation() || HasBottomArticulation()) {
    signed char bytes[CStemArticulation::kCount];
    for (int i = 0; i < CStemArticulation::kCount; ++i) bytes[i] = m_Articulation.Get(i);
    dc->DrawStemArticulation(ax, top, bottom, bytes, static_cast<char>(GetFermata()));
  }

  if (drawNotes)
    for (CNoteChunk* note : m_Notes.GetList()) note->Draw(dc, nullptr, flags, true);

  if (GetNumDots() > 0) {
    std::vector<int> positions;
    bool anyRight = false;
    for (const CNoteChunk* note : m_Notes.GetList()) {
      int pos = note->GetPitch();
      if (pos % 2 == 0) pos += 1;  // dots sit in spaces
      // Comparing with the last position is enough only because the notes are in pitch order.
      // Pitches 4, 5, 7 become 5, 5, 7 and give dots at 5 and 7.
      if (positions.empty() || positions.back() != pos) positions.push_back(pos);
      anyRight = anyRight || !note->IsLeftOfStem();
    }
    // Heads on the right of the stem push the dots one line distance further: at distance 16 they
    // stand 12 or 28 from the stem.
    const int dx = x + 3 * lineDistance / 4 + (anyRight ? lineDistance : 0);
    dc->DrawStemDots(dx, GetNumDots(), static_cast<int>(positions.size()), positions.data());
  }

  DrawCrossStaffLines(dc, rect, flags);
  dc->RestoreColor(1);
}

void CStemChunk::DrawCrossStaffLines(CScoreDC* dc, CStaffRect* rect, unsigned long flags) {
  if (GetBeam() != nullptr || GetVerticalEvent() == nullptr) return;
  // Up is tested first below, so it decides if both hold.
  const bool up = IsVisitingUp(), down = IsVisitingDown();
  if (!up && !down) return;
  IPropertiesOwner* properties = GetDocProperties();
  const int style = properties != nullptr ? properties->GetPropertyValue_int(kCrossStaffLineStyle) : 0;
  // The neighbours in the same voice within the measure that stay on their staff.
  auto neighbour = [&](bool next) -> CDurationChunk* {
    // Events without a chunk in this voice are skipped, and the first chunk found decides: if it
    // is itself visiting another staff, no line is drawn to it. A negative voice finds nothing.
    for (CVerticalEventChunk* e = GetVerticalEvent(); e != nullptr;) {
      e = next ? e->GetNextVE(true, false) : e->GetPrevVE(true, false);
      if (e == nullptr) return nullptr;
      CDurationChunk* chunk = GetVoice() >= 0 ? e->GetStem(GetVoice()) : nullptr;
      if (chunk != nullptr) return chunk->IsNotVisiting() ? chunk : nullptr;
    }
    return nullptr;
  };
  const CRect own = rect->GetRect();
  if (CDurationChunk* prev = neighbour(false); prev != nullptr && prev->GetSingleStaffRect() != nullptr) {
    const CRect r = prev->GetSingleStaffRect()->GetRect();
    // The line joins the edges that face each other: visiting up, the neighbour's top and this
    // stem's bottom; visiting down, the neighbour's bottom and this stem's top.
    if (up)
      dc->DrawCrossStaffVoicingLine(r.right, r.top - 512, own.left, own.bottom + 512, style != 0, GetVoice(), flags);
    else
      dc->DrawCrossStaffVoicingLine(r.right, r.bottom + 512, own.left, own.top - 512, style != 0, GetVoice(), flags);
  }
  if (CDurationChunk* next = neighbour(true); next != nullptr && next->GetSingleStaffRect() != nullptr) {
    const CRect r = next->GetSingleStaffRect()->GetRect();
    if (up)
      dc->DrawCrossStaffVoicingLine(own.right, own.bottom + 512, r.left, r.top - 512, style != 0, GetVoice(), flags);
    else
      dc->DrawCrossStaffVoicingLine(own.right, own.top - 512, r.left, r.bottom + 512, style != 0, GetVoice(), flags);
  }
}

void CStemChunk::DrawLedgerLines(CScoreDC* dc, int classOffset) {
  CStaffRect* rect = GetSingleStaffRect();
  const CMeasure* measure = GetParentMeasure();
  if (dc == nullptr || rect == nullptr || measure == nullptr || m_Notes.GetList().empty()) return;
  // Turns an offset of -1, 0 or 1 into the class index 0, 1 or 2; values outside are clamped to
  // the nearest class.
  const int c = std::clamp(classOffset + 1, 0, 2);
  if (m_Notes.m_LeftMin[c] == kNoMin && m_Notes.m_RightMin[c] == kNoMin) return;
  const int widthType = IsGraceNote() ? 1 : GetDuration() < QVF_HALF ? 2 : 0;
  const int first = measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
  const int lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
  // A side without heads in the class spans nothing (its low end above its high end).
  auto low = [](int m) { return m == kNoMin ? 0x7fff0000 : m; };
  dc->DrawLedgerLines(rect->GetAnchorX(), low(m_Notes.m_LeftMin[c]), m_Notes.m_LeftMax[c], low(m_Notes.m_RightMin[c]),
                      m_Notes.m_RightMax[c], widthType, first, first + 2 * lines - 2);
}

// Recognition bounds.

int CStemChunk::GetRecogPosLeft() const {
  // Notes whose page is -1 are skipped. If none remains the answer is kNoMin, which leaves a
  // caller's minimum over several stems unchanged; the right and bottom bounds answer 0 instead.
  int v = kNoMin;
  for (const CNoteChunk* n : m_Notes.GetList())
    if (n->GetRecogRect().GetPage() != -1) v = std::min<int>(v, n->GetRecogRect().GetRect().left);
  return v;
}

int CStemChunk::GetRecogPosTop() const {
  int v = kNoMin;
  for (const CNoteChunk* n : m_Notes.GetList())
    if (n->GetRecogRect().GetPage() != -1) v = std::min<int>(v, n->GetRecogRect().GetRect().top);
  return v;
}

int CStemChunk::GetRecogPosRight() const {
  int v = 0;
  for (const CNoteChunk* n : m_Notes.GetList())
    if (n->GetRecogRect().GetPage() != -1) v = std::max<int>(v, n->GetRecogRect().GetRect().right);
  return v;
}

int CStemChunk::GetRecogPosBottom() const {
  int v = 0;
  for (const CNoteChunk* n : m_Notes.GetList())
    if (n->GetRecogRect().GetPage() != -1) v = std::max<int>(v, n->GetRecogRect().GetRect().bottom);
  return v;
}

// Adds to the caller's totals without resetting them, so one mean can be taken over many stems.
// The count may still be 0, which must be checked before dividing.
void CStemChunk::CalcRecogNoteheadWidth(double& sum, int& count) const {
  for (const CNoteChunk* n : m_Notes.GetList()) {
    if (n->GetRecogRect().GetPage() == -1) continue;
    sum += n->GetRecogRect().GetRect().Width();
    ++count;
  }
}
