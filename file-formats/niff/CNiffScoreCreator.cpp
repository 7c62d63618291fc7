/*
 * Builds the music of one part from horizontal positions measured within a system of the source
 * file. AddSystem and AddStaff first create one long bar for each source system, and InsertBarline
 * later splits these bars. A cursor, moved by SetNextSystem and SetNextStaff, selects the system
 * and staff the Insert methods work on; they find the bar by adding up favourite widths from the
 * system's first bar and convert the rest into a logical position. The edits share one operation,
 * begun by the constructor and finished by the destructor, so the object's lifetime spans the
 * whole import.
 */
#include "file-formats/niff/CNiffScoreCreator.h"

#include <algorithm>
#include <cstdlib>

#include "operations/CScoreOperator.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CBreathChunk.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CRehearsalChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-base/styled-text/CTextData.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// A clef this near the start of its measure opens it.
const int kClefOpensMeasure = 6553;

}  // namespace

// The part, its score and the operator are borrowed, and the destructor still uses them, so they
// must outlive this object.
CNiffScoreCreator::CNiffScoreCreator(CPart* part, CScoreOperator* op)
    : m_pScore(part->GetScore()), m_pOperator(op), m_pPart(part), m_pGrid(part->GetSystemManager()) {
  m_pOperator->BeginOperation(0);
}

// Settles what the inserts left open. Clef, key and time data are brought up to date for all
// staves first, then pages are rearranged and duplicate signatures and useless clefs removed. The
// removals take the operator, so FinishOperation has to come last.
CNiffScoreCreator::~CNiffScoreCreator() {
  for (int s = 0; s < m_pGrid->GetNumOfStaffs(); ++s) {
    CStaff* staff = m_pGrid->GetStaffRef(s);
    staff->RecalculateClefInfo();
    staff->CheckKeySignatures();
  }
  m_pGrid->CheckTimeSignatures();
  m_pScore->RearrangePages(nullptr);
  m_pPart->RemoveDuplicateSignatures(m_pOperator, nullptr);
  m_pPart->RemoveUselessClefs(m_pOperator, nullptr);
  m_pOperator->FinishOperation();
}

CSystem* CNiffScoreCreator::AddSystem() {
  CSystem* bar = nullptr;
  if (m_Bars.empty()) {
    // The part already has a bar, which serves the first source system; only later systems append
    // one. The measures of an appended bar start hidden, and AddStaff shows those that the source
    // system really has.
    bar = m_pGrid->GetSystemRef(0);
  } else {
    bar = m_pGrid->InsertNewSystem(m_pOperator, static_cast<unsigned long>(m_pGrid->GetNumOfSystems()), false);
    if (bar != nullptr)
      for (int s = 0; s < m_pGrid->GetNumOfStaffs(); ++s)
        if (CMeasure* m = bar->GetMeasureRef(s)) m->SetShown(false);
  }
  if (bar == nullptr) return nullptr;
  m_Bars.push_back(bar);
  // m_Rects grows in step with m_Bars, so one system index serves both. AddStaff fills the new,
  // still empty entry.
  m_Rects.emplace_back();
  m_nSystem = static_cast<int>(m_Bars.size()) - 1;
  return bar;
}

CStaff* CNiffScoreCreator::CreateStaff(int index) {
  if (index < 0 || index >= kMaxStaves) return nullptr;
  // Staves are added at the end until the index exists. Index 3 in a part with one staff creates
  // staves 1, 2 and 3, and AddStaff then shows only the measure of staff 3 in its bar.
  while (m_pGrid->GetNumOfStaffs() <= index) {
    CStaff* staff =
        m_pGrid->InsertNewStaff(m_pOperator, STAFF_TYPE(0), static_cast<unsigned long>(m_pGrid->GetNumOfStaffs()));
    if (staff == nullptr) return nullptr;
    // The new staff's measures in the bars before this system's stay
    // hidden: the staff was not there.
    const int pos = m_pGrid->GetNumOfStaffs() - 1;
    for (size_t b = 0; b < m_Bars.size(); ++b)
      if (CMeasure* m = m_Bars[b]->GetMeasureRef(pos)) m->SetShown(false);
  }
  return m_pGrid->GetStaffRef(index);
}

// Applies to the system added last, not to the one under the cursor, so a system's staves must be
// added before the next AddSystem.
CMeasure* CNiffScoreCreator::AddStaff(int index, const CRect& r) {
  if (m_Bars.empty() || CreateStaff(index) == nullptr) return nullptr;
  CSystem* bar = m_Bars.back();
  CMeasure* measure = bar->GetMeasureRef(index);
  if (measure == nullptr) return nullptr;
  measure->SetShown(true);
  // Five staff lines enclose four spaces, so a staff 40 high gets a line distance of 10. The
  // minimum of 1 keeps a very flat rectangle from giving 0.
  measure->SetFavouriteMeasureParamDirect(MEASURE_LINE_DISTANCE, std::max(1, r.Height() / 4));
  // The bar becomes as wide as the widest staff of the system. This width is the scale FindSystem
  // measures positions against.
  bar->SetFavouriteWidth(std::max(bar->GetFavouriteWidth(), r.Width()));
  // The source rectangle is kept with its staff index, because a system may use only some of the
  // part's staves.
  m_Rects.back().push_back({index, r});
  return measure;
}

// The staff is set to before the first one, so SetNextStaff has to be called before anything is
// inserted into a staff. At the last system the cursor stays unchanged.
bool CNiffScoreCreator::SetNextSystem() {
  if (m_nSystem + 1 >= static_cast<int>(m_Bars.size())) return false;
  ++m_nSystem;
  m_nStaff = -1;
  return true;
}

bool CNiffScoreCreator::SetNextStaff() {
  if (m_nSystem < 0 || m_nSystem >= static_cast<int>(m_Bars.size())) return false;
  CSystem* bar = m_Bars[static_cast<size_t>(m_nSystem)];
  // Hidden measures are passed over, so m_nStaff is an index in the part and not a count within
  // the system. A system using staves 0 and 2 is visited as 0, then 2.
  for (int s = m_nStaff + 1; s < m_pGrid->GetNumOfStaffs(); ++s) {
    CMeasure* m = bar->GetMeasureRef(s);
    if (m != nullptr && m->IsShown()) {
      m_nStaff = s;
      return true;
    }
  }
  return false;
}

// Gives the rectangle that AddStaff recorded for the staff under the cursor, or an empty one if
// the system has no such staff.
CRect CNiffScoreCreator::GetStaffOrygin() const {
  if (m_nSystem < 0 || m_nSystem >= static_cast<int>(m_Rects.size())) return CRect(0, 0, 0, 0);
  for (const StaffPlace& place : m_Rects[static_cast<size_t>(m_nSystem)])
    if (place.index == m_nStaff) return place.rect;
  return CRect(0, 0, 0, 0);
}

// Walks right from the first bar of the current system, which also finds the bars split off by
// InsertBarline. With widths 300 and 200, x = 350 lies in the second bar with xInBar = 50. When no
// bar contains x the result is null and xInBar is not set.
CSystem* CNiffScoreCreator::FindSystem(int x, int& xInBar) const {
  if (m_nSystem < 0 || m_nSystem >= static_cast<int>(m_Bars.size())) return nullptr;
  CSystem* bar = m_Bars[static_cast<size_t>(m_nSystem)];
  // A position left of the system still belongs to its first bar. The negative offset is passed
  // on, and FindPosition clamps what becomes of it.
  if (x < 0) {
    xInBar = x;
    return bar;
  }
  long long start = 0;
  for (; bar != nullptr; bar = bar->GetNextSystem()) {
    const long long end = start + bar->GetFavouriteWidth();
    // The start is inclusive and the end exclusive, so a position exactly on a bar line belongs to
    // the bar on its right.
    if (x >= start && x < end) {
      xInBar = static_cast<int>(x - start);
      return bar;
    }
    start = end;
  }
  return nullptr;
}

CMeasure* CNiffScoreCreator::FindMeasure(int x, int& xInBar) const {
  CSystem* bar = FindSystem(x, xInBar);
  return bar != nullptr && m_nStaff >= 0 ? bar->GetMeasureRef(m_nStaff) : nullptr;
}

CMeasure* CNiffScoreCreator::FindPosition(int x, int& pos) const {
  int xInBar = 0;
  CMeasure* measure = FindMeasure(x, xInBar);
  if (measure == nullptr) return nullptr;
  // The clamp keeps symbols drawn slightly outside a measure within its logical width.
  pos = std::clamp(measure->Recog_GetLogPosForX(xInBar), 0, QVF_LOGICAL_WIDTH);
  return measure;
}

CVerticalEventChunk* CNiffScoreCreator::InsertVerticalEvent(int x, bool grace) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure == nullptr) return nullptr;
  CVerticalEventChunk* event = CVerticalEventChunk::Create(m_pOperator, measure, pos);
  // Grace has to be set before stems are added, because InsertStem asks the event for it when
  // choosing the stem's height.
  if (event != nullptr) event->SetGraceDirect(grace);
  return event;
}

CStemChunk* CNiffScoreCreator::InsertStem(CVerticalEventChunk* ve, int voice, QVF_DURATION d, int dots, bool up,
                                          bool beamed) {
  if (ve == nullptr) return nullptr;
  // A voice the event holds already, or none, takes a free one.
  if (voice < 0 || voice > 3 || !ve->CanAddVoice(voice)) voice = ve->FindFreeVoice();
  // All four voices of the event are taken, so the stem is dropped and the caller gets null.
  if (voice < 0 || voice > 3) return nullptr;
  CStemChunk* stem = CStemChunk::Create(m_pOperator, ve, voice, d);
  if (stem == nullptr) return nullptr;
  stem->SetNumDotsDirect(dots);
  // The sign of the height carries the direction, positive for up. Only the magnitude of the
  // default is used, and a grace stem gets half of it: 70 becomes 35, or -35 when it points down.
  int height = std::abs(stem->GetHeight());
  if (ve->IsGrace()) height /= 2;
  stem->SetHeightDirect(up ? height : -height);
  stem->ManageNoteSides();
  // The flag joins this stem to the one before it in the same voice, so the first stem of a group
  // is inserted without it. Of three eighths, the second creates the beam and adds the first to
  // it, and the third finds that beam on the second and joins.
  if (beamed) {
    CStaff* staff = m_pGrid->GetStaffRef(m_nStaff);
    CDurationChunk* previous = staff != nullptr ? staff->FindPrevStemInVoice(stem, voice) : nullptr;
    // What precedes in the voice may be something other than a stem. The cast then gives null and
    // no beam is made.
    auto* prevStem = dynamic_cast<CStemChunk*>(previous);
    if (prevStem != nullptr && prevStem->GetDuration() >= QVF_EIGHTH && d >= QVF_EIGHTH) {
      CBeamChunkData* beam = prevStem->GetBeam();
      if (beam == nullptr) {
        beam = CBeamChunkData::CreateBeam(m_pOperator, staff);
        if (beam != nullptr) beam->AssociateDirect(prevStem);
      }
      if (beam != nullptr) {
        beam->AssociateDirect(stem);
        // The beam's pitches come from its stems, so they are derived again after each stem that
        // joins.
        beam->GetPitchesFromStems(m_pOperator);
      }
    }
  }
  return stem;
}

CNoteChunk* CNiffScoreCreator::InsertNote(CStemChunk* stem, int pitch) {
  if (stem == nullptr) return nullptr;
  CNoteChunk* note = CNoteChunk::Create(m_pOperator, stem, pitch);
  if (note != nullptr) {
    // A new note can change on which side of the stem the others belong, and it can move the beam.
    // Both are therefore worked out again after each note and not once for the whole chord.
    stem->ManageNoteSides();
    if (CBeamChunkData* beam = stem->GetBeam()) beam->GetPitchesFromStems(m_pOperator);
  }
  return note;
}

CDurationChunk* CNiffScoreCreator::InsertRest(CVerticalEventChunk* ve, int voice, QVF_DURATION d, int dots) {
  if (ve == nullptr) return nullptr;
  // Voices are chosen as in InsertStem: the wanted one if it is free in this event, otherwise any
  // free one, otherwise no rest.
  if (voice < 0 || voice > 3 || !ve->CanAddVoice(voice)) voice = ve->FindFreeVoice();
  if (voice < 0 || voice > 3) return nullptr;
  CRestChunk* rest = CRestChunk::Create(m_pOperator, ve, voice, d);
  if (rest != nullptr) rest->SetNumDotsDirect(dots);
  return rest;
}

void CNiffScoreCreator::InsertTie(CNoteChunk* note, bool curve, bool hidden) {
  if (note != nullptr && note->CanInsertTie()) note->InsertTie(m_pOperator, hidden, curve);
}

// Both stems must be different and on the same staff, otherwise nothing is inserted. The slur
// spans one logical unit beyond each stem so that both lie inside it, limited to the measure: a
// stem at 500 starts it at 499, one at 0 starts it at 0.
void CNiffScoreCreator::InsertSlur(CStemChunk* a, CStemChunk* b, bool below) {
  if (a == nullptr || b == nullptr || a == b) return;
  CMeasure* m1 = a->GetParentMeasure();
  CMeasure* m2 = b->GetParentMeasure();
  if (m1 == nullptr || m2 == nullptr || m1->GetStaff() != m2->GetStaff()) return;
  CSlurChunkData* slur = CSlurChunkData::Create(m_pOperator, m1, std::max(0, a->GetLogicalPos() - 1), m2,
                                                std::min(QVF_LOGICAL_WIDTH, b->GetLogicalPos() + 1));
  if (slur != nullptr) slur->GetPositionFromStems(m_pOperator, below);
}

void CNiffScoreCreator::InsertTuplet(CDurationChunk* first, CDurationChunk* last, int normal, int actual,
                                     bool above) {
  // A ratio with zero or a negative number is refused before anything is created.
  if (first == nullptr || last == nullptr || normal <= 0 || actual <= 0) return;
  CMeasure* m1 = first->GetParentMeasure();
  CMeasure* m2 = last->GetParentMeasure();
  if (m1 == nullptr || m2 == nullptr || m1->GetStaff() != m2->GetStaff()) return;
  // The span reaches one unit past the first and last member, as for slurs, so that both are
  // inside the tuplet.
  CTupletChunkData* tuplet = CTupletChunkData::Create(m_pOperator, m1, std::max(0, first->GetLogicalPos() - 1), m2,
                                                      std::min(QVF_LOGICAL_WIDTH, last->GetLogicalPos() + 1));
  if (tuplet == nullptr) return;
  // The two calls take the numbers in opposite order: SetData wants actual first, GetStringFor
  // wants normal first.
  tuplet->SetData(actual, normal, CTupletChunkData::GetStringFor(normal, actual).c_str());
  if (!above) {
    tuplet->SetParamDirect(tuplet_param(0), 0x087FFA00);
    tuplet->SetParamDirect(tuplet_param(1), 0x087FFA00);
  }
  if (CStaff* staff = m1->GetStaff()) staff->CheckLongSymbols();
}

void CNiffScoreCreator::InsertClef(int x, int type, bool hidden) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure == nullptr) return;
  // A clef near the start is moved to position 0, so 4000 becomes 0 while 7000 stays. The opening
  // of the measure is then widened to at least three line distances to make room, and a wider
  // opening is kept.
  if (pos < kClefOpensMeasure) {
    pos = 0;
    const int room = 3 * measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE);
    if (measure->GetRecogOpeningWidth() < room) measure->SetRecogOpeningWidth(room);
  }
  CClefChunk* clef = CClefChunk::InsertClef(m_pOperator, measure, pos, m_pOperator->GetNewID());
  if (clef == nullptr) return;
  clef->SetClefTypeDirect(static_cast<ClefType>(type));
  if (hidden) clef->SetHiddenDirect(true);
}

// Accepts whatever GetKeySignature returns for the measure, without the IsFirst test that
// InsertKeySignature makes. The position only selects the measure.
bool CNiffScoreCreator::HasKeyAt(int x) const {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  return measure != nullptr && measure->GetKeySignature() != nullptr;
}

void CNiffScoreCreator::InsertKeySignature(int x, unsigned char kind, int count, bool hidden) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure == nullptr) return;
  CKeySignatureChunk* key = measure->GetKeySignature();
  // A key that does not begin in this measure is left alone and a new one is inserted. A key that
  // does begin here is reused, so a second call for the same measure overwrites its values.
  if (key == nullptr || !key->IsFirst(measure))
    key = CKeySignatureChunk::InsertKeySignature(m_pOperator, m_pOperator->GetNewID(), measure);
  if (key == nullptr) return;
  key->Set(count, kind, true);
  if (hidden) key->SetHiddenDirect(true);
}

void CNiffScoreCreator::InsertTimeSignature(int x, int num, int den, bool hidden) {
  int xInBar = 0;
  CSystem* bar = FindSystem(x, xInBar);
  if (bar == nullptr) return;
  CTimeSignatureChunk* time = bar->GetTimeSignature();
  // Time signatures belong to the bar and not to a staff. When one already begins here, later
  // calls, such as those for the other staves, change nothing; the first one wins.
  if (time != nullptr && time->IsFirst(bar)) return;
  time = CTimeSignatureChunk::InsertTimeSignature(m_pOperator, bar, m_pOperator->GetNewID());
  if (time == nullptr) return;
  time->Set(num, den, true);
  if (hidden) time->SetHiddenDirect(true);
}

void CNiffScoreCreator::SetStaffName(const CString& name) {
  CStaff* staff = m_pGrid->GetStaffRef(m_nStaff);
  if (staff == nullptr) return;
  // A name known among the score's voices links the staff to that template. Otherwise the text
  // serves as both the full and the abbreviated name.
  const int index = m_pScore->GetVoices().FindByName(name);
  if (index >= 0)
    staff->SetTemplateIndexDirect(index);
  else
    staff->SetNameAndNameAbbr(m_pOperator, name, name);
}

void CNiffScoreCreator::EndSystemAt(int x) {
  if (m_nSystem < 0 || m_nSystem >= static_cast<int>(m_Bars.size())) return;
  CSystem* bar = m_Bars[static_cast<size_t>(m_nSystem)];
  // This can only shorten, and it looks only at the system's first bar. It therefore stands for
  // the whole system just as long as InsertBarline has not split it.
  if (x > 0 && x < bar->GetFavouriteWidth()) bar->SetFavouriteWidth(x);
}

// Finds or creates the barline at x. With one bar of 1000 and a tolerance of 10, x = 400 splits it
// into 400 and 600 and returns the right barline of the first. A later x = 405, perhaps from
// another staff, is within the tolerance of that line and returns it without a second split.
CBarlineChunk* CNiffScoreCreator::InsertBarline(int x) {
  if (m_nSystem < 0 || m_nSystem >= static_cast<int>(m_Bars.size())) return nullptr;
  CSystem* bar = m_Bars[static_cast<size_t>(m_nSystem)];
  CMeasure* first = bar->GetMeasureRef(0);
  const int t = first != nullptr ? std::abs(first->GetNoteheadWidthInLogicalUnits_Favourite()) : 0;
  long long start = 0;
  for (; bar != nullptr; bar = bar->GetNextSystem()) {
    // Only the system's first bar can match here. The start of each later bar is the end of the
    // one before, which was tested in the previous round.
    if (std::llabs(x - start) <= t) return bar->GetBarline(true);
    const long long end = start + bar->GetFavouriteWidth();
    if (std::llabs(x - end) <= t) return bar->GetBarline(false);
    if (start < x && x < end) {
      CSystem* next = m_pGrid->InsertNewSystem(m_pOperator, bar->GetPosition() + 1, false);
      if (next == nullptr) return nullptr;
      bar->CopyPropertiesTo(next, m_pOperator, true, false);
      for (int s = 0; s < m_pGrid->GetNumOfStaffs(); ++s) {
        CMeasure* from = bar->GetMeasureRef(s);
        CMeasure* to = next->GetMeasureRef(s);
        // The new bar must hide the same staves as the old one, or staves missing from this system
        // would appear after the split.
        if (from != nullptr && to != nullptr) to->SetShown(from->IsShown());
      }
      // The two widths add up to the old one, so positions further right still lead to the same
      // place.
      next->SetFavouriteWidth(static_cast<int>(end - x));
      bar->SetFavouriteWidth(static_cast<int>(x - start));
      return bar->GetBarline(false);
    }
    start = end;
  }
  return nullptr;
}

// Takes ownership of the chunk. If no measure is found or the measure refuses it, the chunk is
// deleted here, so callers may go on only with the returned pointer.
CMeasureChunk* CNiffScoreCreator::InsertMeasureChunk(CMeasureChunk* chunk, int x) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure != nullptr) {
    chunk->SetLogicalPos(pos);
    if (measure->InsertChunk(chunk)) return chunk;
  }
  delete chunk;
  return nullptr;
}

void CNiffScoreCreator::InsertJump(int x, int type) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure == nullptr || measure->GetSystem() == nullptr) return;
  // The jump goes to the nearer barline: the left one for a position in the first half of the
  // measure, otherwise the right one.
  CBarlineChunk* barline = measure->GetSystem()->GetBarline(pos < QVF_LOGICAL_WIDTH / 2);
  if (barline == nullptr) return;
  auto* jump = new CJumpChunk(m_pOperator->GetNewID(), static_cast<RepeatType>(type));
  jump->InsertSelfToBarline(barline);
}

void CNiffScoreCreator::InsertRepeatLastMeasure(int x) {
  int pos = 0;
  if (CMeasure* measure = FindPosition(x, pos)) measure->SetRepeatLastMeasureDirect(true);
}

void CNiffScoreCreator::InsertDyna(int x, int kind, bool under) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure == nullptr) return;
  CDynaSymbolChunk* mark = CDynaSymbolChunk::Create(m_pOperator, measure, kind, pos);
  if (mark != nullptr && under) mark->SetBasePitchEx(m_pOperator, CDynaSymbolChunk::kUnderTheStaffPitchEx);
}

void CNiffScoreCreator::InsertPedal(int x, int kind) {
  int pos = 0;
  if (CMeasure* measure = FindPosition(x, pos)) CPedalChunk::Create(m_pOperator, measure, pos, kind);
}

void CNiffScoreCreator::InsertBreath(int x) { InsertMeasureChunk(new CBreathChunk(m_pOperator->GetNewID()), x); }

void CNiffScoreCreator::InsertRehearsal(int x, int n) {
  // Rehearsal marks are counted from 1 by the caller and from 0 by the chunk, so mark 1 is passed
  // as 0.
  InsertMeasureChunk(new CRehearsalChunk(m_pOperator->GetNewID(), n - 1), x);
}

CMeasureChunk* CNiffScoreCreator::InsertText(int x, const CString& text, int style) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure == nullptr) return nullptr;
  CTextChunk* chunk = CTextChunk::Create(m_pOperator, measure, pos);
  if (chunk != nullptr) chunk->SetDataDirect(CTextData(text, style));
  return chunk;
}

void CNiffScoreCreator::InsertTempoSymbol(int x, int word, bool hidden) {
  CMeasureChunk* chunk = InsertMeasureChunk(new CTempoSymbolChunk(m_pOperator->GetNewID(), word), x);
  // The chunk is null when it could not be inserted, and it has then already been deleted.
  if (chunk != nullptr && hidden) chunk->SetHiddenDirect(true);
}

void CNiffScoreCreator::InsertTempoMark(int x, QVF_DURATION d, int dots, int bpm, bool hidden) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure == nullptr) return;
  CTempoMarkChunk* mark = CTempoMarkChunk::Create(m_pOperator, measure, pos, m_pOperator->GetNewID());
  if (mark == nullptr) return;
  // A hidden tempo mark is affected twice: the last argument here turns false and the chunk itself
  // is hidden below.
  mark->SetData(d, dots, bpm, !hidden);
  if (hidden) mark->SetHiddenDirect(true);
}

CGuitarChordChunk* CNiffScoreCreator::InsertGuitar(int x) {
  // The cast is valid because InsertMeasureChunk returns either null or the very chunk it was
  // given.
  return static_cast<CGuitarChordChunk*>(InsertMeasureChunk(new CGuitarChordChunk(m_pOperator->GetNewID()), x));
}

void CNiffScoreCreator::InsertCrescendo(int x, int subtype) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure != nullptr)
    CCrescendoChunkData::Create(m_pOperator, measure, pos, measure, QVF_LOGICAL_WIDTH,
                                static_cast<LongChunkSubType>(subtype));
}

void CNiffScoreCreator::InsertAccelerando(int x, int subtype) {
  int pos = 0;
  CMeasure* measure = FindPosition(x, pos);
  if (measure == nullptr) return;
  int end = 0;
  // No end is given here either, so a length of six line distances is assumed: with a distance of
  // 10, x = 200 ends at 260. The sum is made in 64 bits and capped before it is narrowed to int.
  const long long to = static_cast<long long>(x) + 6LL * measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE);
  CMeasure* last = FindPosition(static_cast<int>(std::min<long long>(to, 0x7FFFFFFF)), end);
  // If the assumed end lies beyond the last bar, the symbol stops at the end of its starting
  // measure.
  if (last == nullptr) {
    last = measure;
    end = QVF_LOGICAL_WIDTH;
  }
  CAccelerandoChunkData::Create(m_pOperator, measure, pos, last, end, static_cast<LongChunkSubType>(subtype));
}

void CNiffScoreCreator::InsertHairpin(int x1, int x2, bool opening, bool hidden, bool under) {
  int p1 = 0, p2 = 0;
  CMeasure* m1 = FindPosition(x1, p1);
  CMeasure* m2 = FindPosition(x2, p2);
  // Both ends have to fall into a bar. There is no fallback for a missing end as in
  // InsertAccelerando, and the hairpin is then dropped.
  if (m1 == nullptr || m2 == nullptr) return;
  CHairpinChunkData* hairpin =
      CHairpinChunkData::Create(m_pOperator, m1, p1, m2, p2, static_cast<LongChunkSubType>(opening ? 1 : 2));
  if (hairpin == nullptr) return;
  if (hidden) hairpin->SetHiddenDirect(true);
  // On the line of the marks under the staff.
  if (under) hairpin->SetBasePitchExOp(m_pOperator, CDynaSymbolChunk::kUnderTheStaffPitchEx);
}

void CNiffScoreCreator::InsertAll8(int x1, int x2, int subtype, bool hidden) {
  int p1 = 0, p2 = 0;
  CMeasure* m1 = FindPosition(x1, p1);
  CMeasure* m2 = FindPosition(x2, p2);
  if (m1 == nullptr || m2 == nullptr) return;
  CAll8ChunkData* line = CAll8ChunkData::Create(m_pOperator, m1, p1, m2, p2, static_cast<LongChunkSubType>(subtype));
  if (line != nullptr && hidden) line->SetHiddenDirect(true);
}

void CNiffScoreCreator::InsertTrill(int x1, int x2, unsigned char accidental, bool hidden) {
  int p1 = 0, p2 = 0;
  CMeasure* m1 = FindPosition(x1, p1);
  CMeasure* m2 = FindPosition(x2, p2);
  if (m1 == nullptr || m2 == nullptr) return;
  CTrillChunkData* trill = CTrillChunkData::Create(m_pOperator, m1, p1, m2, p2);
  if (trill == nullptr) return;
  // The accidental is set after creation and whatever its value, so the caller decides what stands
  // for none.
  trill->SetAccidentalDirect(accidental);
  if (hidden) trill->SetHiddenDirect(true);
}
