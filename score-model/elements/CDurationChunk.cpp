/*
 * Keeps the state shared by the chunks that have a note value: duration, dots, voices, fermata,
 * and the links to event, beams, tuplets and MIDI twins. Position, time and measure are not stored
 * but asked of the vertical event, so an unlinked chunk answers 0 or null. Load notes the event's
 * id and ConnectSelfTo later turns it into a pointer. The Direct setters change fields at once,
 * while the methods taking an operator wrap a change in an atom. Seldom used links sit in m_pRare,
 * which may be null.
 */
#include "score-model/elements/CDurationChunk.h"

#include <algorithm>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpDurationChunkChangeVe.h"
#include "score-model/atoms/COpDurationChunkPermanentVoice.h"
#include "score-model/atoms/COpDurationChunkVoice.h"
#include "score-model/atoms/COpHideDurationChunk.h"
#include "score-model/atoms/COpStemParamChg.h"
#include "services/CGProperties.h"
#include "score-model/elements/CBeamChunk.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/IMidiNoteGroupTwin.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/IArticulationGroup.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/IScoreMidiConversion.h"
#include "score-model/elements/IMidiNoteGroupTwin.h"
#include "score-base/midi-link/CMidiSyncObject.h"

namespace {

// Hidden setting: repeat a stem's velocity as a modulation-wheel controller.
const UINT kHiddenVelocityAsMod = 1825;

// A record's fixed fields after the chunk's own: the event, the voices, the
// duration, dots, draw priority, fermata, its value and the hidden flag.
const unsigned int kFixedBytes = 4 + 1 + 1 + 2 + 1 + 1 + 1 + 1 + 1;

}  // namespace

CDurationChunk::CDurationChunk(unsigned long type, unsigned int id, QVF_DURATION duration, int dots)
    : CDurationChunk(type, id, duration, dots, ForRecord{}) {
  // The ForRecord constructor leaves this value 0 and asks for no setting; Load fills it in from
  // the record.
  m_nFermataValue = static_cast<BYTE>(g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_FERMATA_VALUE));
}

CDurationChunk::CDurationChunk(unsigned long type, unsigned int id, QVF_DURATION duration, int dots, ForRecord)
    : CChunk(type, id),
      m_pVerticalEvent(nullptr),
      m_nDuration(duration),
      m_nDrawPriority(0),
      m_cFermata(0),
      m_nFermataValue(0),
      m_pBeam(nullptr),
      m_nHookSide(1),
      m_nVoice(-1),
      m_nPermanentVoice(-1),
      m_nLentTime(0),
      m_nDots(dots),
      m_nShift(0) {}

// The MIDI twins and articulation groups are owned and get deleted here. The event, tuplets and
// beams are not owned; they are told to let go of the chunk, so that none keeps a pointer to it.
CDurationChunk::~CDurationChunk() {
  SetCorrespondingMidiFermata(nullptr);
  SetCorrespondingMidiVelocityAsMod(nullptr);
  RemoveAllArticulationGroups();
  // A chunk destroyed while its event still holds it leaves the slot, so
  // that the event keeps no pointer to it.
  if (m_pVerticalEvent != nullptr && m_pVerticalEvent->FindStem(this) >= 0) m_pVerticalEvent->RemoveStem(this);
  while (GetTupletCount() > 0) DeassociateTuplet(m_pRare->tuplets.front());
  SetFermataDirect(0);
  if (m_pBeamChunk != nullptr) m_pBeamChunk->UnassociateStem(this);
  if (m_pBeam != nullptr) m_pBeam->DeassociateStem(this);
}

// Forgets the neighbours without telling them, for a teardown in which they may already be gone.
// The destructor then finds no event, beam or tuplet to call, but still deletes the MIDI twins and
// articulation groups.
void CDurationChunk::ReleaseForDisposal() {
  m_pVerticalEvent = nullptr;
  m_pBeam = nullptr;
  m_pBeamChunk = nullptr;
  if (m_pRare != nullptr) m_pRare->tuplets.clear();
}

// A chunk counts as valid while its event holds it in a slot. When this returns true the object
// has been deleted, and the caller must not use its pointer again.
bool CDurationChunk::RemoveSelfIfInvalid(CRemovedObjectList* removed) {
  if (m_pVerticalEvent != nullptr && m_pVerticalEvent->FindStem(this) >= 0) return false;
  // The id and type are noted before the deletion, as they cannot be read afterwards.
  if (removed != nullptr) removed->Add(GetID(), GetType());
  m_pVerticalEvent = nullptr;
  delete this;
  return true;
}

bool CDurationChunk::IsHighlighted() const {
  return CChunk::IsHighlighted() || (m_pVerticalEvent != nullptr && m_pVerticalEvent->IsHighlighted());
}

void CDurationChunk::PrepareLoadData() {
  // The chunk's three lists, the first holding the event.
  m_LoadIDs.Shape({1, 0, 0});
}

bool CDurationChunk::Load(CQVFLoader& loader) {
  CChunk::Load(loader);
  unsigned int code = 0;
  // Needs the shape made by PrepareLoadData: without one entry in the first list this would point
  // outside it.
  unsigned int* const event = &m_LoadIDs[0][0];
  // The reads must add up to kFixedBytes, 4+1+1+2+1+1+1+1+1 = 13, and keep the order in which
  // SaveContents writes them.
  CQVFFieldReader::ReadRun(loader, kFixedBytes, [&](auto& fields) {
    *event = fields.GetValue(4);
    // The signed cast brings back -1, the value for no voice: it is stored as the byte 0xFF, which
    // would otherwise read as 255.
    m_nVoice = static_cast<signed char>(fields.GetValue(1));
    m_nPermanentVoice = static_cast<signed char>(fields.GetValue(1));
    code = fields.GetValue(2);
    m_nDots = static_cast<int>(fields.GetValue(1));
    m_nDrawPriority = static_cast<BYTE>(fields.GetValue(1));
    m_cFermata = static_cast<char>(fields.GetValue(1));
    m_nFermataValue = static_cast<BYTE>(fields.GetValue(1));
    SetHiddenDirect(fields.GetValue(1) != 0);
  });
  // Read before the duration code is judged, so that a refused record has still been consumed up
  // to its end.
  m_RecogRect.Load(loader);
  if (!IsValidDuration(code)) {
    // A code with no note value would shift the breve's length out of
    // range: the record is damaged.
    m_nDuration = QVF_QUARTER;
    loader.MarkDamaged();
    return false;
  }
  m_nDuration = static_cast<QVF_DURATION>(code);
  return !loader.HasReadPastEnd();
}

void CDurationChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CChunk::SaveContents(saver, flag);
  // The voices go into signed bytes, the dots into an unsigned one; a value
  // past its field would be read back as another.
  const auto fitsSigned = [](int v) { return v >= -128 && v <= 127; };
  // A voice of 200, for example, would be stored as 0xC8 and come back as -56. The fields are
  // still written after the failure is marked, so the record keeps its layout.
  if (!fitsSigned(m_nVoice) || !fitsSigned(m_nPermanentVoice) || m_nDots < 0 || m_nDots > 0xFF)
    saver.MarkFailed(IDS_SAVE_COUNT_OVERFLOW);
  saver.AddValue(m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nVoice), 1);
  saver.AddValue(static_cast<unsigned int>(m_nPermanentVoice), 1);
  saver.AddValue(static_cast<unsigned int>(m_nDuration), 2);
  saver.AddValue(static_cast<unsigned int>(m_nDots), 1);
  saver.AddValue(m_nDrawPriority, 1);
  saver.AddValue(static_cast<unsigned char>(m_cFermata), 1);
  saver.AddValue(m_nFermataValue, 1);
  saver.AddValue(IsHidden() ? 1 : 0, 1);
  m_RecogRect.Save(saver);
}

void CDurationChunk::ConnectSelfTo(CScoreObject* object) {
  // Both the type and the id noted by Load or SetVEID must match before the cast below is made.
  if (object == nullptr || object->GetType() != CVerticalEventChunk::kType) return;
  if (m_LoadIDs.empty() || m_LoadIDs[0].empty() || m_LoadIDs[0][0] != object->GetID()) return;
  // The event's own connection puts the chunk into a slot and links it; a
  // chunk the event does not hold (a damaged stream) stays unlinked, so
  // that it never points to an event that does not own it.
  CVerticalEventChunk* event = static_cast<CVerticalEventChunk*>(object);
  if (event->FindStem(this) >= 0) m_pVerticalEvent = event;
}

void CDurationChunk::SetVoice(int voice) {
  m_nVoice = voice;
  // The first real voice also fixes the draw priority: voice 2 on a new chunk gives 3, and a later
  // move to voice 0 leaves it at 3. Voice -1 gives 0, so the priority stays open.
  if (m_nDrawPriority == 0) m_nDrawPriority = static_cast<BYTE>(voice + 1);
}

int CDurationChunk::GetLogicalPos() const {
  return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetLogicalPos() : 0;
}

// Covers the same five types as SetParamDirect, so that a value read here can be put back there. A
// new type needs a case in both.
int CDurationChunk::GetParam(StemParamType type) const {
  switch (type) {
    case STEM_PARAM_DOTS: return m_nDots;
    case STEM_PARAM_DRAW_PRIORITY: return m_nDrawPriority;
    case STEM_PARAM_DURATION: return m_nDuration;
    case STEM_PARAM_FERMATA: return GetFermata();
    case STEM_PARAM_FERMATA_VALUE: return m_nFermataValue;
    default: return 0;
  }
}

void CDurationChunk::SetParamDirect(StemParamType type, int value) {
  switch (type) {
    case STEM_PARAM_DOTS: SetNumDotsDirect(value); break;
    case STEM_PARAM_DRAW_PRIORITY:
      m_nDrawPriority = static_cast<BYTE>(value);
      break;
    case STEM_PARAM_DURATION:
      // A code outside 1..9 has no length; the change is refused.
      if (IsValidDuration(static_cast<unsigned int>(value))) SetDurationDirect(static_cast<QVF_DURATION>(value));
      break;
    case STEM_PARAM_FERMATA: SetFermataDirect(value); break;
    case STEM_PARAM_FERMATA_VALUE: SetFermataValueDirect(value); break;
    default: break;
  }
}

void CDurationChunk::SetNumDotsDirect(int dots) {
  // Set before the partner is called: the partner then finds equal dots on this chunk and does not
  // call back, which ends the recursion.
  m_nDots = dots;
  CDurationChunk* partner = GetTremoloPair();
  if (partner != nullptr && partner->m_nDots != dots) partner->SetNumDotsDirect(dots);
  // Dots change the length of the chunk, so the times in the measure have to be set up again. A
  // tremolo partner has done the same for its own measure by now.
  if (GetParentMeasure() != nullptr) GetParentMeasure()->SetupTimePositions(false);
}

void CDurationChunk::SetDurationDirect(QVF_DURATION duration) {
  // Stored first for the same reason as in SetNumDotsDirect: the partner compares against it and
  // stops.
  m_nDuration = duration;
  CDurationChunk* partner = GetTremoloPair();
  if (partner != nullptr && partner->m_nDuration != duration) partner->SetDurationDirect(duration);
}

void CDurationChunk::SetFermataDirect(int kind) { m_cFermata = static_cast<char>(kind); }

void CDurationChunk::SetFermataValueDirect(int value) { m_nFermataValue = static_cast<BYTE>(value); }

void CDurationChunk::SetVEID(unsigned int id) {
  // Lists of any other shape are rebuilt first, so that the entry written below exists.
  // ConnectSelfTo looks for the id there.
  if (m_LoadIDs.size() != 3 || m_LoadIDs[0].size() != 1) PrepareLoadData();
  m_LoadIDs[0][0] = id;
}

bool CDurationChunk::InsertSelfToVE(CVerticalEventChunk* event) {
  if (event == nullptr) return false;
  if (m_pVerticalEvent == event) return true;
  m_pVerticalEvent = event;
  int voice = m_nVoice;
  // InsertStem may pick another voice and hand it back in the local variable; the chunk takes that
  // voice over only once the insertion has succeeded. On failure the link is undone, so the chunk
  // does not point to an event that refused it.
  if (!event->InsertStem(this, voice)) {
    m_pVerticalEvent = nullptr;
    return false;
  }
  if (voice != m_nVoice) SetVoice(voice);
  return true;
}

void CDurationChunk::RemoveSelf(bool deleteSelf) {
  if (m_pVerticalEvent != nullptr) m_pVerticalEvent->RemoveStem(this);
  // Cleared before a possible deletion, so the destructor does not search the event again. With
  // deleteSelf false the chunk lives on without event or voice, and its permanent voice is kept.
  m_pVerticalEvent = nullptr;
  m_nVoice = -1;
  if (deleteSelf) delete this;
}

bool CDurationChunk::SetBeam(CBeamChunkData* beam) {
  if (beam == m_pBeam) return false;
  if (m_pBeam != nullptr) m_pBeam->DeassociateStem(this);
  // The pointer changes between the two calls: the old beam lets go first, and if the new one
  // calls back with itself, the test at the top returns at once.
  m_pBeam = beam;
  if (beam != nullptr) beam->AddStem(this);
  return true;
}

bool CDurationChunk::IsFirstInBeam() const {
  return m_pBeam != nullptr && m_pBeam->GetFirstStem() == this;
}

// Finds how many beams join this stem to its left and right neighbours. When both neighbours have
// fewer beams than the stem, the surplus has to stick out on one side, and flag or m_nHookSide
// decides which.
void CDurationChunk::GetLeftRightBeams(int& left, int& right, bool flag) const {
  left = 0;
  right = 0;
  if (m_pBeam == nullptr) return;
  const CDurationChunk* prev = m_pBeam->GetPrevStem(this);
  const CDurationChunk* next = m_pBeam->GetNextStem(this);
  // The code less 4 is the number of beams: a quarter (4) has none, an eighth (5) one, a sixteenth
  // (6) two.
  const int own = m_nDuration - 4;
  const int p = prev != nullptr ? prev->m_nDuration - 4 : 0;
  const int n = next != nullptr ? next->m_nDuration - 4 : 0;
  int l;
  int r;
  // At least one neighbour has as many beams, so each side takes the smaller number. A sixteenth
  // between a sixteenth and an eighth gets 2 on the left and 1 on the right.
  if (!(p < own && n < own)) {
    l = p < own ? p : own;
    r = n < own ? n : own;
  } else if (flag) {
    // Leaves the surplus out: a sixteenth between two eighths gets 1 and 1.
    l = p;
    r = n;
  } else if (m_nHookSide == 1) {
    // The surplus goes to the right: the same sixteenth gets 1 and 2.
    l = p;
    r = own;
  } else if (m_nHookSide == 0) {
    // The surplus goes to the left: 2 and 1.
    l = own;
    r = n;
  } else {
    l = p;
    r = n;
  }
  // A side without a neighbour stays 0 whatever the branches chose, so the first stem has no left
  // beams and the last no right ones.
  if (prev != nullptr) left = l;
  if (next != nullptr) right = r;
}

// Creates the parts on first need, so call it only to store something. Readers test m_pRare for
// null instead, and a chunk without such links stays small.
CDurationChunk::RareParts& CDurationChunk::Rare() {
  if (m_pRare == nullptr) m_pRare = std::make_unique<RareParts>();
  return *m_pRare;
}

void CDurationChunk::AssociateTuplet(CTupletChunkData* tuplet) {
  if (tuplet == nullptr) return;
  // Duplicates are not looked for: a tuplet associated twice would appear twice in
  // GetTupletRatios.
  Rare().tuplets.push_back(tuplet);
  tuplet->AssociateStem(this);
}

void CDurationChunk::DeassociateTuplet(CTupletChunkData* tuplet) {
  if (m_pRare == nullptr) return;
  std::list<CTupletChunkData*>& tuplets = m_pRare->tuplets;
  auto it = std::find(tuplets.begin(), tuplets.end(), tuplet);
  if (it == tuplets.end()) return;
  // Erased before the tuplet is told, so a call back from it finds nothing and ends there. The
  // destructor's loop also relies on this to shrink the list.
  tuplets.erase(it);
  tuplet->DeassociateStem(this);
}

CTupletChunkData* CDurationChunk::GetTuplet(int index) const {
  if (index < 0 || index >= GetTupletCount()) return nullptr;
  return *std::next(m_pRare->tuplets.begin(), index);
}

// One ratio for each tuplet, in the order of association; an empty result means that no tuplet
// changes the written length.
std::vector<CTupletRatio> CDurationChunk::GetTupletRatios() const {
  std::vector<CTupletRatio> ratios;
  if (m_pRare == nullptr) return ratios;
  for (const CTupletChunkData* tuplet : m_pRare->tuplets)
    ratios.push_back(CTupletRatio{tuplet->GetActual(), tuplet->GetNormal()});
  return ratios;
}

int CDurationChunk::GetLogTimeDur(QVF_DURATION duration, int dots) {
  return CScoreUnits::GetLogTimeDur(duration, dots);
}

int CDurationChunk::GetLogTimeDur(bool nominal) {
  // A chunk is a grace note only in a grace event: the event's own flag
  // answers for most chunks, and only there is the chunk's virtual question
  // asked (a rest in a grace event keeps its full length). The grace offset
  // counts only for the sounding length.
  const bool grace = m_pVerticalEvent != nullptr && m_pVerticalEvent->IsGrace() && IsGraceNote();
  const unsigned int graceOffset = !nominal && m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetGraceOffset() : 0;
  // Most chunks are in no tuplet: their written length stands, and no list
  // of ratios is built here (ScaleByOwnTuplets builds it, apart, so that
  // this path keeps no list on its stack to set up and let go).
  int length = CScoreUnits::GetLogTimeDur(m_nDuration, m_nDots);
  if (m_pRare != nullptr && !m_pRare->tuplets.empty()) length = ScaleByOwnTuplets(length);
  return CScoreUnits::GetSoundingTimeDurOfScaled(length, HasLongTremolo(), grace, m_nLentTime, graceOffset, nominal);
}

int CDurationChunk::ScaleByOwnTuplets(int length) const {
  return CScoreUnits::ScaleByTuplets(length, GetTupletRatios());
}

int CDurationChunk::CalculateOptimalDurationDivision() {
  return CScoreUnits::CalculateOptimalDurationDivision(m_nDuration, m_nDots, GetTupletRatios());
}

int CDurationChunk::CalculateMusicXMLDuration(int divisionsPerQuarter) {
  return CScoreUnits::CalculateMusicXMLDuration(m_nDuration, m_nDots, GetTupletRatios(), HasLongTremolo(),
                                                divisionsPerQuarter);
}

bool CDurationChunk::GetTimeModification(int& actual, int& normal, QVF_DURATION& normalType) {
  return CScoreUnits::GetTimeModification(GetTupletRatios(), HasLongTremolo(), actual, normal, normalType);
}

unsigned int CDurationChunk::GetTimePos() const {
  return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetTimePos() : 0;
}

unsigned int CDurationChunk::GetTimePosNoGrace() const {
  if (m_pVerticalEvent == nullptr) return 0;
  // The event's time includes its grace offset, which is taken off here: a time of 960 with an
  // offset of 60 gives 900.
  return m_pVerticalEvent->GetTimePos() - m_pVerticalEvent->GetGraceOffset();
}

int CDurationChunk::GetCurrentPos(int) const {
  return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetCurrentPos() : 0;
}

CDynaSymbolChunk* CDurationChunk::GetDynamics() const {
  return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetDyna() : nullptr;
}

IPropertiesOwner* CDurationChunk::GetDocProperties() const {
  return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetDocProperties() : nullptr;
}

CMeasure* CDurationChunk::GetParentMeasure() const {
  return m_pVerticalEvent != nullptr ? m_pVerticalEvent->GetMeasure() : nullptr;
}

// Undoable changes.

namespace {

// Runs the atom inside one level of the operator's operation (named when it
// is the outermost one); an atom that does not execute is disposed of.
void Record(CScoreOperator* op, unsigned int nameId, CAtomOperation* atom) {
  op->BeginOperation(nameId);
  if (!op->ExecuteAtom(atom)) delete atom;
  op->FinishOperation();
}

// An operator without an undo manager does not count as recording; the callers then make the
// change through the atom's DoIt and build no atom.
bool Recording(CScoreOperator* op) { return op != nullptr && op->GetUndoManager() != nullptr; }

}  // namespace

void CDurationChunk::SetProperty(CScoreOperator* op, StemParamType type, int value) {
  if (op == nullptr) {
    COpStemParamChg::DoIt(this, type, value);
    return;
  }
  // Any operator will do here, with or without an undo manager, unlike in ChangeDots and
  // SetDrawPriority, which ask Recording first.
  Record(op, 0, new COpStemParamChg(this, type, value));
}

void CDurationChunk::SetDuration(CScoreOperator* op, QVF_DURATION duration) {
  SetProperty(op, STEM_PARAM_DURATION, duration);
}

void CDurationChunk::SetFermata(CScoreOperator* op, int kind) { SetProperty(op, STEM_PARAM_FERMATA, kind); }

void CDurationChunk::ChangeDots(CScoreOperator* op, int count, bool relative) {
  // Clamped after the sum, so a relative change cannot leave the range: one dot and a count of -3
  // give -2, hence 0.
  const int dots = std::clamp(relative ? count + m_nDots : count, 0, DURATION_MAX_DOTS);
  if (Recording(op))
    Record(op, IDS_UNDO_DOTS, new COpStemParamChg(this, STEM_PARAM_DOTS, dots));
  else
    COpStemParamChg::DoIt(this, STEM_PARAM_DOTS, dots);
}

void CDurationChunk::SetDrawPriority(CScoreOperator* op, int priority) {
  if (Recording(op))
    Record(op, 0, new COpStemParamChg(this, STEM_PARAM_DRAW_PRIORITY, priority));
  else
    COpStemParamChg::DoIt(this, STEM_PARAM_DRAW_PRIORITY, priority);
}

void CDurationChunk::SetHidden(CScoreOperator* op, bool hidden) {
  if (op == nullptr) {
    SetHiddenDirect(hidden);
    return;
  }
  Record(op, IDS_UNDO_HIDE, new COpHideDurationChunk(this, hidden));
}

void CDurationChunk::ChangeVe(CScoreOperator* op, CVerticalEventChunk* event) {
  // This change has no direct form: without an operator nothing happens.
  if (event == nullptr || op == nullptr) return;
  // The free voice is chosen now, from the event as it stands before the atom runs.
  Record(op, 0, new COpDurationChunkChangeVe(this, event, event->FindFreeVoice()));
}

void CDurationChunk::SetPermanentVoice(CScoreOperator* op, int voice) {
  // An unchanged voice returns early, so that no empty step is recorded.
  if (voice == m_nPermanentVoice) return;
  if (op == nullptr) {
    SetPermanentVoice(voice);
    return;
  }
  Record(op, 0, new COpDurationChunkPermanentVoice(this, voice));
}

void CDurationChunk::DefaultVoice(CScoreOperator* op) {
  if (m_nPermanentVoice != -1) SetPermanentVoice(op, -1);
}

void CDurationChunk::ChangeVoice(CScoreOperator* op, int voice) {
  // Both voices must match. This test also ends the walk along the ties, when a tied chunk calls
  // back to the one it was reached from.
  if (m_nVoice == voice && m_nPermanentVoice == voice) return;
  if (Recording(op))
    Record(op, 0, new COpDurationChunkVoice(this, voice));
  else
    COpDurationChunkVoice::DoIt(this, voice);
  if (m_pVerticalEvent != nullptr) m_pVerticalEvent->SetPermanentVoice(op, voice);
  // The whole tie chain follows; each chunk stops once it has the voice.
  for (int side = 0; side < 2; ++side) {
    CDurationChunk* tied = GetProperlyTiedStem(side);
    if (tied != nullptr && tied != this) tied->ChangeVoice(op, voice);
  }
}

// Articulation groups.

void CDurationChunk::SetCorrespondingMidiFermata(CMidiSyncObject* group) {
  // Comparing through the null test means that clearing a chunk without rare parts does not create
  // them.
  if (group == (m_pRare != nullptr ? m_pRare->midiFermata : nullptr)) return;
  CMidiSyncObject* old = Rare().midiFermata;
  // The field is changed before the old group is deleted, so code run by that deletion does not
  // find the dying group here.
  m_pRare->midiFermata = group;
  delete old;
}

bool CDurationChunk::VelocityAsModSetting() { return g_Properties->GetHiddenPropertyValue_bool(kHiddenVelocityAsMod); }

void CDurationChunk::RecalcMidiVelocityAsMod() {
  if (!HasVelocity()) return;
  RecalcMidiVelocityAsMod(VelocityAsModSetting());
}

// Takes the setting as an argument, so a caller with many chunks can read it once. Turned off, it
// drops the twin; turned on, it leaves the work to the conversion, if there is one.
void CDurationChunk::RecalcMidiVelocityAsMod(bool velocityAsMod) {
  if (!velocityAsMod) {
    RemoveMidiVelocityAsMod();
    return;
  }
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->VelocityAsModChanged(this);
}

void CDurationChunk::RemoveMidiVelocityAsMod() {
  if (m_pRare == nullptr || m_pRare->midiVelocityAsMod == nullptr) return;
  // Marking has to come before the next line, which deletes the group. A twin of another class is
  // deleted without marking.
  if (auto* group = dynamic_cast<IMidiNoteGroupTwin*>(m_pRare->midiVelocityAsMod)) group->MarkAllForRecalculation();
  SetCorrespondingMidiVelocityAsMod(nullptr);
}

void CDurationChunk::SetCorrespondingMidiVelocityAsMod(CMidiSyncObject* group) {
  if (group == (m_pRare != nullptr ? m_pRare->midiVelocityAsMod : nullptr)) return;
  CMidiSyncObject* old = Rare().midiVelocityAsMod;
  m_pRare->midiVelocityAsMod = group;
  delete old;
}

const std::list<IArticulationGroup*>& CDurationChunk::GetArticulationGroups() const {
  // A shared empty list lets a reference be returned without creating the rare parts.
  static const std::list<IArticulationGroup*> none;
  return m_pRare != nullptr ? m_pRare->articulationGroups : none;
}

void CDurationChunk::AddArticulationGroup(IArticulationGroup* group) {
  if (group == nullptr) return;
  std::list<IArticulationGroup*>& groups = Rare().articulationGroups;
  if (std::find(groups.begin(), groups.end(), group) != groups.end()) return;
  // From here on the chunk owns the group. It is listed before it is told its stem, so a call back
  // into this method stops at the duplicate test.
  groups.push_back(group);
  group->SetCorrespondingScoreStem(this);
}

void CDurationChunk::RemoveArticulationGroup(IArticulationGroup* group) {
  // Takes the group off the list without deleting it; ownership passes to the caller.
  if (m_pRare != nullptr) m_pRare->articulationGroups.remove(group);
}

void CDurationChunk::RemoveAllArticulationGroups() {
  if (m_pRare == nullptr) return;
  std::list<IArticulationGroup*>& groups = m_pRare->articulationGroups;
  while (!groups.empty()) {
    IArticulationGroup* group = groups.front();
    // Taken off before it is deleted, so a group that removes itself while being destroyed finds
    // no entry and cannot disturb the loop.
    groups.pop_front();
    delete group;
  }
}

void CDurationChunk::ReassociateArticulationGroups() {
  if (m_pRare == nullptr) return;
  // Works on a copy, since a group told its stem may change the list in doing so.
  const std::vector<IArticulationGroup*> groups(m_pRare->articulationGroups.begin(), m_pRare->articulationGroups.end());
  for (IArticulationGroup* group : groups) group->SetCorrespondingScoreStem(this);
  if (auto* fermata = dynamic_cast<IMidiNoteGroupTwin*>(m_pRare->midiFermata)) fermata->Reassociate();
}

void CDurationChunk::RecalculateArticulationGroups() {
  // The whole measure is marked rather than the single groups. A chunk without an event has no
  // measure, and nothing is marked.
  if (CMeasure* measure = GetParentMeasure()) measure->MarkMidiTwinForRecalculation();
}

// Spanner markers.

namespace {

// Moves the start (end) marker of a tuplet begun (ended) at the event.
void MoveTupletMarker(CTupletChunkData* tuplet, const CVerticalEventChunk* event, CMeasure* measure,
                      CScoreOperator* op, int pos, bool anyMeasure, bool force, bool starts) {
  // Only the chunk at the tuplet's first (last) event may move its marker; for a stem in the
  // middle nothing happens.
  if (!(starts ? tuplet->IsFirst(event) : tuplet->IsLast(event))) return;
  CLongChunkEnd* marker = starts ? tuplet->GetStartEnd() : tuplet->GetEndEnd();
  if (marker == nullptr) return;
  if (!anyMeasure && marker->GetMeasure() != measure) return;
  if (marker->GetMeasure() == measure) {
    // With force a start marker moves only to the left: for pos 120 a marker at 100 stays and one
    // at 140 moves. Without force the one at 100 moves too, unless the tuplet has fewer than two
    // stems.
    if (starts && marker->GetLogicalPos() <= pos && (force || tuplet->GetStems().size() < 2)) return;
    // The mirror case: with force an end marker moves only to the right, so for pos 180 a marker
    // at 200 stays. Without force it is brought back to 180.
    if (!starts && marker->GetLogicalPos() >= pos && force) return;
  }
  marker->MoveTo(op, measure, pos);
}

}  // namespace

void CDurationChunk::MoveAllLongSymbolBegsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force) {
  if (m_pVerticalEvent == nullptr) return;
  if (m_pRare == nullptr) return;
  // Copied so that the loop does not depend on the list staying unchanged while markers move.
  const std::vector<CTupletChunkData*> tuplets(m_pRare->tuplets.begin(), m_pRare->tuplets.end());
  for (CTupletChunkData* tuplet : tuplets)
    MoveTupletMarker(tuplet, m_pVerticalEvent, GetParentMeasure(), op, pos, anyMeasure, force, true);
}

// Counterpart of MoveAllLongSymbolBegsTo for the end markers; the last argument of
// MoveTupletMarker is the one that differs.
void CDurationChunk::MoveAllLongSymbolEndsTo(CScoreOperator* op, int pos, bool anyMeasure, bool force) {
  if (m_pVerticalEvent == nullptr) return;
  if (m_pRare == nullptr) return;
  const std::vector<CTupletChunkData*> tuplets(m_pRare->tuplets.begin(), m_pRare->tuplets.end());
  for (CTupletChunkData* tuplet : tuplets)
    MoveTupletMarker(tuplet, m_pVerticalEvent, GetParentMeasure(), op, pos, anyMeasure, force, false);
}
