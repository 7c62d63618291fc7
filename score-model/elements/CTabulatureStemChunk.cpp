/*
 * Keeps a tablature chord: its fret notes, and the duration, dots and beam link it has as a
 * duration chunk in one voice of a vertical event. The link to a note has two sides, the stem's
 * list and the note's parent, and loading, insertion and disposal must keep them in step. The stem
 * deletes the notes still listed when it is destroyed. Changes reported by a note are passed up to
 * the event, which knows both voices. Edits run as atoms when the operator records, else directly.
 * The rhythm is placed outside the staff lines, voice 0 above and the other voice below.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CTabulatureStemChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpStemDel.h"
#include "score-model/atoms/COpStemIns.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "services/CGProperties.h"

namespace {

const unsigned short kLastVersionWithoutBeamLink = 578;
const int kTabStemOwnStaff = 0x80000;
// Returned by GetMinNonZeroFret when no fret is above 0; as the largest int it loses against any
// real fret in std::min.
const int kNoFret = 0x7fffffff;
// Application preference: symbols of a tablature staff are shown in full.
const unsigned int kPrefDrawOnTablature = 72;
// Editor commands: the note values, the beam's ends, dots and the rest of
// the palette a tablature chord takes.
const unsigned int kCmdValueFirst = 16400;
const unsigned int kCmdValueLast = 16408;
const unsigned int kCmdOtherValue = 16403;
const unsigned int kCmdBeamFirst = 16410;
const unsigned int kCmdBeamMiddle = 16411;
const unsigned int kCmdBeamLast = 16412;
const unsigned int kCmdDot = 16432;
const unsigned int kCmdDoubleDot = 16433;
const int kTabStemModeInsert = 0x10;
const int kTabStemModeDelete = 0x40;
const int kTabStemModeAny = 0x100;

using score_atom_steps::Records;

// The palette commands of insertion mode that need room for another dot.
bool IsDottableCommand(unsigned int c) {
  return c == 16409 || c == kCmdDot || c == kCmdDoubleDot || c == 16436 || (c >= 16498 && c <= 16507) || c == 16561;
}

}  // namespace

CTabulatureStemChunk::CTabulatureStemChunk(unsigned int id, QVF_DURATION duration, int dots)
    : CDurationChunk(kType, id, duration, dots) {}

CTabulatureStemChunk::~CTabulatureStemChunk() {
  std::list<CTabulatureNoteChunk*> notes;
  // The list is emptied before the first deletion, so nothing reached from a dying note can
  // disturb the loop, and clearing the parent leaves the note no way back to this stem.
  notes.swap(m_Notes);
  for (CTabulatureNoteChunk* note : notes) {
    note->SetParent(nullptr);
    delete note;
  }
}

void CTabulatureStemChunk::ReleaseForDisposal() {
  CDurationChunk::ReleaseForDisposal();
  // Clears the list without deleting, so the destructor finds no notes and their disposal lies
  // elsewhere.
  m_Notes.clear();
}

bool CTabulatureStemChunk::RemoveSelfIfInvalid(CRemovedObjectList* removed) {
  // A stem is valid as long as its event still lists it.
  if (GetVerticalEvent() != nullptr && GetVerticalEvent()->FindStem(this) >= 0) return false;
  for (CTabulatureNoteChunk* note : m_Notes) note->SetParent(nullptr);
  // The notes are let go, not deleted, and this comes before the base call so that the end of the
  // stem does not take them along.
  m_Notes.clear();
  return CDurationChunk::RemoveSelfIfInvalid(removed);
}

CTabulatureStemChunk* CTabulatureStemChunk::Create(CScoreOperator* op, CVerticalEventChunk* event, int voice,
                                                   QVF_DURATION duration) {
  if (event == nullptr) return nullptr;
  if (voice >= 0 && voice < VE_VOICE_COUNT) {
    if (CDurationChunk* present = event->GetStem(voice)) {
      // A chord already in the voice is returned as it stands, with its own duration and not the
      // one asked for.
      if (present->GetType() == kType) return static_cast<CTabulatureStemChunk*>(present);
      if (present->GetType() != CDurationChunk::kRestType) return nullptr;
      // A rest gives way to the new chord; any other kind of occupant makes the creation fail
      // above.
      present->Remove(op, nullptr);
    }
  }
  unsigned int id = 0;
  if (op != nullptr) {
    id = op->GetNewID();
  } else if (CMeasure* m = event->GetMeasure(); m != nullptr && m->GetStaff() != nullptr &&
                                                   m->GetStaff()->GetIDGen() != nullptr) {
    id = m->GetStaff()->GetIDGen()->GetNewID();
  }
  if (Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpStemIns(event, voice, kType, duration, id));
  else
    COpStemIns::DoIt(event, voice, kType, duration, id);
  // Found again by its identifier, as in CTabulatureNoteChunk::CreateOnLine; null when the
  // insertion made nothing.
  return dynamic_cast<CTabulatureStemChunk*>(event->FindSubChunkByID(id));
}

// Selection and copy marks.

void CTabulatureStemChunk::Select() {
  CDurationChunk::Select();
  for (CTabulatureNoteChunk* note : m_Notes) note->Select();
}

void CTabulatureStemChunk::Unselect() {
  CDurationChunk::Unselect();
  for (CTabulatureNoteChunk* note : m_Notes) note->Unselect();
}

void CTabulatureStemChunk::ToCopy(bool toCopy) {
  CDurationChunk::ToCopy(toCopy);
  for (CTabulatureNoteChunk* note : m_Notes) note->ToCopy(toCopy);
}

void CTabulatureStemChunk::UnhighlightAll() {
  Unhighlight();
  for (CTabulatureNoteChunk* note : m_Notes) note->Unhighlight();
}

void CTabulatureStemChunk::AddToList(CScoreObjectList& list) {
  // Notes enter the list ahead of their stem.
  for (CTabulatureNoteChunk* note : m_Notes) note->AddToList(list);
  list.push_back(this);
}

CChunk* CTabulatureStemChunk::FindSubChunkByID(unsigned int id) {
  // Only the stem's own notes are searched. CreateOnLine relies on this to get at the note it has
  // just inserted.
  for (CTabulatureNoteChunk* note : m_Notes)
    if (note->GetID() == id) return note;
  return nullptr;
}

// Record.

bool CTabulatureStemChunk::Load(CQVFLoader& loader) {
  const bool base = CDurationChunk::Load(loader);
  loader.LoadIDList(m_LoadIDs[kNoteList]);
  // Older records end after the note list, so reading on would take bytes that belong to what
  // follows.
  if (loader.GetVersion() > kLastVersionWithoutBeamLink) loader.LoadIDList(m_LoadIDs[kLinkList]);
  return base && !loader.HasReadPastEnd();
}

void CTabulatureStemChunk::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CDurationChunk::SaveContents(saver, onlyMarked);
  // The notes are filtered into a list of their own first because the count is written ahead of
  // the identifiers and must match them.
  std::list<CTabulatureNoteChunk*> notes;
  for (CTabulatureNoteChunk* note : m_Notes)
    if (!onlyMarked || note->IsToCopy()) notes.push_back(note);
  saver.AddValue(static_cast<unsigned int>(notes.size()), 2);
  for (CTabulatureNoteChunk* note : notes) saver.AddValue(note->GetID(), 4);
  // Written as a list of none or one, the shape Load reads back. In a partial save the beam is
  // named only if it is marked too, so that no identifier points to an object left out.
  const bool beamed = GetBeam() != nullptr && (!onlyMarked || GetBeam()->IsToCopy());
  saver.AddValue(beamed ? 1 : 0, 2);
  if (beamed) saver.AddValue(GetBeam()->GetID(), 4);
}

void CTabulatureStemChunk::SaveSubChunks(CQVFSaver& saver, bool onlyMarked) {
  // Uses the same test as SaveContents, so the identifiers listed there and the notes saved here
  // agree.
  for (CTabulatureNoteChunk* note : m_Notes)
    if (!onlyMarked || note->IsToCopy()) note->Save(saver, onlyMarked);
}

void CTabulatureStemChunk::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || m_LoadIDs.size() < 3) return;
  const unsigned int id = object->GetID();
  if (object->GetType() == CTabulatureNoteChunk::kType && IsOnList(kNoteList, id)) {
    auto* note = static_cast<CTabulatureNoteChunk*>(object);
    // The search keeps a note from being listed twice when it is connected again. The note's
    // parent is set by its own ConnectSelfTo.
    if (std::find(m_Notes.begin(), m_Notes.end(), note) == m_Notes.end()) m_Notes.push_back(note);
    return;
  }
  if (object->GetType() == CBeamChunkData::kType && IsOnList(kLinkList, id)) return;  // the beam connects itself
  CDurationChunk::ConnectSelfTo(object);
}

void CTabulatureStemChunk::AddNoteID(unsigned int id) {
  // A stem that was not loaded may have no identifier lists yet, and they must exist before one is
  // indexed.
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kNoteList].push_back(id);
}

void CTabulatureStemChunk::AddLongChunkID(unsigned int id) {
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kLinkList].push_back(id);
}

// Notes.

bool CTabulatureStemChunk::InsertNote(CNoteBaseChunk* note) {
  if (note == nullptr || note->GetType() != CTabulatureNoteChunk::kType) return false;
  // A note that does not yet name this stem as its parent is sent through its own InsertSelf; the
  // list below is touched only once the parent is right.
  if (note->GetParent() != this) return note->InsertSelf(this);
  auto* tab = static_cast<CTabulatureNoteChunk*>(note);
  if (std::find(m_Notes.begin(), m_Notes.end(), tab) == m_Notes.end()) m_Notes.push_back(tab);
  // The articulation groups depend on the notes, so they are renewed after the list has changed,
  // here and in RemoveNote.
  ReassociateArticulationGroups();
  RecalculateArticulationGroups();
  return true;
}

bool CTabulatureStemChunk::RemoveNote(CNoteBaseChunk* note) {
  if (note == nullptr || note->GetType() != CTabulatureNoteChunk::kType) return false;
  // Only the list entry goes: the note is neither deleted nor told to forget its parent here.
  m_Notes.remove(static_cast<CTabulatureNoteChunk*>(note));
  ReassociateArticulationGroups();
  RecalculateArticulationGroups();
  return true;
}

CNoteBaseChunk* CTabulatureStemChunk::CreateNote(unsigned int id) {
  auto* note = new CTabulatureNoteChunk(id);
  if (!InsertNote(note)) {
    // A refused note has no owner, so it is deleted at once.
    delete note;
    return nullptr;
  }
  return note;
}

CNoteBaseChunk* CTabulatureStemChunk::GetFirstNote() { return m_Notes.empty() ? nullptr : m_Notes.front(); }

CNoteBaseChunk* CTabulatureStemChunk::GetLastNote() { return m_Notes.empty() ? nullptr : m_Notes.back(); }

CNoteBaseChunk* CTabulatureStemChunk::GetNextNote(CNoteBaseChunk* note) {
  // Null starts the walk, and the last note or one not on the list ends it, so a loop can begin
  // with GetNextNote(nullptr) and run until null.
  if (note == nullptr) return GetFirstNote();
  auto it = std::find(m_Notes.begin(), m_Notes.end(), note);
  if (it == m_Notes.end() || std::next(it) == m_Notes.end()) return nullptr;
  return *std::next(it);
}

void CTabulatureStemChunk::PlaceNote(CNoteBaseChunk* note, int index) {
  auto it = std::find(m_Notes.begin(), m_Notes.end(), note);
  if (it == m_Notes.end() || index < 0) return;
  CTabulatureNoteChunk* moving = *it;
  m_Notes.erase(it);
  auto place = m_Notes.begin();
  // The index counts places in the list without the moving note. In A, B, C, placing A at 1 first
  // leaves B, C and then gives B, A, C; an index beyond the end puts it last.
  for (int i = 0; i < index && place != m_Notes.end(); ++i) ++place;
  m_Notes.insert(place, moving);
}

void CTabulatureStemChunk::GetAllNotes(std::list<CTabulatureNoteChunk*>& out) const {
  out.insert(out.end(), m_Notes.begin(), m_Notes.end());
}

CTabulatureNoteChunk* CTabulatureStemChunk::GetNoteOnLine(int line) const {
  for (CTabulatureNoteChunk* note : m_Notes)
    if (note->GetLine() == line) return note;
  return nullptr;
}

CTabulatureNoteChunk* CTabulatureStemChunk::GetNoteOnPitch(int pitch) const {
  for (CTabulatureNoteChunk* note : m_Notes)
    if ((note->GetPitch() & 0xFFFF) == (pitch & 0xFFFF)) return note;
  return nullptr;
}

int CTabulatureStemChunk::GetMinNonZeroFret() const {
  int fret = kNoFret;
  for (const CTabulatureNoteChunk* note : m_Notes)
    if (note->GetFret() != 0) fret = std::min(fret, note->GetFret());
  return fret;
}

void CTabulatureStemChunk::StoreMidiPitches() {
  for (CTabulatureNoteChunk* note : m_Notes) note->StoreMidiPitch();
}

void CTabulatureStemChunk::GetStoredMidiPitches(std::list<int>& pitches) {
  // Appends in list order without clearing what the caller's list holds. These are the values last
  // stored or loaded, while GenerateMidiPitchesList works them out anew from tuning and fret.
  for (CTabulatureNoteChunk* note : m_Notes) pitches.push_back(note->GetStoredMidiPitch());
}

std::vector<int> CTabulatureStemChunk::GenerateMidiPitchesList() const {
  std::vector<int> pitches;
  for (CTabulatureNoteChunk* note : m_Notes) pitches.push_back(note->GetMidiPitch(false));
  return pitches;
}

void CTabulatureStemChunk::GenerateMidiPitchesList(MidiPitchesList& list) const {
  for (CTabulatureNoteChunk* note : m_Notes) list.Add(note);
}

void CTabulatureStemChunk::OnPositionChange() {
  // Reached from a note's SetParamDirect on a change of line or fret. It does not move notes to
  // other strings; that is left to OnMIDIPitchChange.
  if (GetVerticalEvent() != nullptr) GetVerticalEvent()->OnChangeAccidentalPitch();
}

void CTabulatureStemChunk::OnMIDIPitchChange(CScoreOperator* op) {
  // The end of a note's SetMidiPitch. The event may change the line and fret of notes in this stem
  // and of the other voice.
  if (GetVerticalEvent() != nullptr) GetVerticalEvent()->ManageTabulaturePositions(op);
}

void CTabulatureStemChunk::MergeWith(CScoreOperator* op, CTabulatureStemChunk* other) {
  if (other == nullptr || other == this) return;
  // A copy is walked because ChangeStem takes notes out of the other stem's list. A note whose
  // string is already taken here stays on the other stem, which is not removed by this method.
  const std::list<CTabulatureNoteChunk*> notes = other->m_Notes;
  for (CTabulatureNoteChunk* note : notes)
    if (!HasNoteOnLine(note->GetLine())) note->ChangeStem(op, this);
  // The greater duration value of the two wins, and the other's beam is taken only if this stem
  // has none.
  if (GetDuration() < other->GetDuration()) SetDuration(op, other->GetDuration());
  if (GetBeam() == nullptr && other->GetBeam() != nullptr) other->GetBeam()->Associate(op, this);
}

// Geometry.

int CTabulatureStemChunk::GetCurrentPos(int lineDistance) const {
  const CMeasure* measure = GetParentMeasure();
  // A negative distance asks for the measure's current one, and for 0 when there is no measure.
  if (lineDistance < 0) lineDistance = measure != nullptr ? measure->GetCurrentLineDistance() : 0;
  // An upright stem stands half a line distance further on: 128 for a distance of 256.
  return CDurationChunk::GetCurrentPos(lineDistance) + (IsInverted() ? 0 : lineDistance / 2);
}

int CTabulatureStemChunk::GetHiPitch() {
  const CMeasure* measure = GetParentMeasure();
  if (measure == nullptr) return 0;
  const int first = measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD);
  const int lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
  return (first | kTabStemOwnStaff) + 2 * lines - 2;
}

int CTabulatureStemChunk::GetLoPitch() {
  const CMeasure* measure = GetParentMeasure();
  return measure != nullptr ? measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD) | kTabStemOwnStaff : 0;
}

// Both ends follow the staff's outer lines and not the notes, in units of 256 to a step.
int CTabulatureStemChunk::GetUpEnd(bool) { return GetHiPitch() * 256; }

int CTabulatureStemChunk::GetDownEnd(bool) { return GetLoPitch() * 256; }

void CTabulatureStemChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int parent, int lineDistance,
                                                    int x, std::list<int>& rects, unsigned long) {
  if (pool == nullptr) return;
  // The base position is used on purpose of the notes' centre: it lacks the half line distance
  // that this class adds in its own GetCurrentPos.
  const int x0 = CDurationChunk::GetCurrentPos(lineDistance) + x;
  const int half = (9 * lineDistance / 8) / 2;
  int top, bottom;
  if (GetVoice() == 0) {
    bottom = GetUpEnd(false) + 256;
    // The rhythm takes the band from one step (256) to five steps (1280) outside the staff, above
    // the top line for voice 0 and below the bottom line otherwise.
    top = GetUpEnd(false) + 1280;
  } else {
    top = GetDownEnd(false) - 256;
    bottom = GetDownEnd(false) - 1280;
  }
  for (CTabulatureNoteChunk* note : m_Notes) note->CalculateRect(pool, lineDistance, x0, rects);
  const int index = pool->GetNew();
  // The smaller height is passed first in both cases, the order
  // CTabulatureNoteChunk::CalculateRect uses too.
  pool->GetAt(index)->Set(this, x0 - half, bottom, x0 + half, top, x0);
  rects.push_back(index);
  if (parent >= 0 && parent != index) {
    CStaffRect* outer = pool->GetAt(parent);
    CRect r = outer->GetRect();
    // The parent rectangle grows by the stem's own rectangle only; its chunk and anchor are kept.
    r.UnionRect(&r, &pool->GetAt(index)->GetRect());
    outer->Set(outer->GetChunk(), r.left, r.top, r.right, r.bottom, outer->GetAnchorX());
  }
}

// Editing.

bool CTabulatureStemChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  CVerticalEventChunk* event = GetVerticalEvent();
  if (event != nullptr && rect != nullptr && rect->GetChunk() == this) {
    std::list<CTabulatureNoteChunk*> all;
    event->Tabulature_GetAllNotes(all);
    // When the only note of the event belongs to the chord pointed at, the event goes as a whole.
    // The null rectangle keeps a nested removal from taking this branch again.
    if (all.size() == 1) return event->Remove(op, nullptr);
  }
  if (op != nullptr) op->BeginOperation(IDS_UNDO_DELETE_TAB_STEM);
  // The beam must let go first, while the stem still exists.
  if (GetBeam() != nullptr) GetBeam()->Deassociate(op, this);
  // The insertion atom is given only event, voice, type, duration and identifier. Dots, draw
  // priority and the hidden flag are therefore reset as recorded steps, whose inverses bring them
  // back on undo.
  if (Records(op)) {
    ChangeDots(op, 0, false);
    SetDrawPriority(op, 0);
    SetHidden(op, false);
  }
  // Last note first: undo re-creates them in their list order.
  const std::list<CTabulatureNoteChunk*> notes = m_Notes;
  // Works on a copy, since a removed note leaves m_Notes, and passes a null rectangle so that the
  // last note does not remove this stem in turn.
  for (auto it = notes.rbegin(); it != notes.rend(); ++it) (*it)->Remove(op, nullptr);
  bool removed;
  if (Records(op))
    removed = CScoreAtomOperation::ExecuteThrough(op, new COpStemDel(this));
  else
    removed = COpStemDel::DoIt(this);
  if (op != nullptr) op->FinishOperation();
  return removed;
}

void CTabulatureStemChunk::PasteCopyOfSelfToVerticalEventChunk(CVerticalEventChunk* event, int voice,
                                                               CScoreOperator* op, CPasteAssociationsMap* map,
                                                               ClipboardData* clip) {
  if (event == nullptr) return;
  if (event->IsTabulatureVE()) {
    // Create may return a chord already present in that voice; the pasted notes then join it.
    CTabulatureStemChunk* copy = Create(op, event, voice, GetDuration());
    if (copy == nullptr) return;
    if (map != nullptr) map->insert(GetID(), copy);
    copy->SetDrawPriority(op, GetDrawPriority());
    copy->ChangeDots(op, GetNumDots(), false);
    for (CTabulatureNoteChunk* note : m_Notes) note->PasteCopyOfSelfToTabulatureStemChunk(copy, op, map, clip);
    return;
  }
  // On an ordinary staff the strings mean nothing, so an ordinary stem is made and the notes are
  // carried over by their stored sound.
  CStemChunk* copy = CStemChunk::Create(op, event, voice, GetDuration());
  if (copy == nullptr) return;
  if (map != nullptr) map->insert(GetID(), copy);
  copy->SetDrawPriority(op, GetDrawPriority());
  copy->ChangeDots(op, GetNumDots(), false);
  for (CTabulatureNoteChunk* note : m_Notes) note->PasteCopyOfSelfToStemChunk(copy, op, map, clip);
}

unsigned int CTabulatureStemChunk::GetMainCommand(CStaffRect*) {
  switch (GetDuration()) {
    case 1: return 16400;
    case 2: return 16401;
    case 3: return 16402;
    case 5: return 16404;
    case 6: return 16405;
    case 7: return 16406;
    case 8: return 16407;
    case 9: return 16408;
    // The cases follow 16399 plus the duration; 4 has no case of its own and gets the 16403
    // missing from the row, as does any value outside 1 to 9.
    default: return kCmdOtherValue;
  }
}

unsigned int CTabulatureStemChunk::GetSubCommand1(CStaffRect*) {
  if (GetBeam() == nullptr) return 0;
  if (GetBeam()->IsFirstStem(this)) return kCmdBeamFirst;
  if (GetBeam()->IsLastStem(this)) return kCmdBeamLast;
  // Neither first nor last, so within the beam.
  return kCmdBeamMiddle;
}

unsigned int CTabulatureStemChunk::GetSubCommand2(CStaffRect*) {
  if (GetNumDots() == 1) return kCmdDot;
  return GetNumDots() == 2 ? kCmdDoubleDot : 0;
}

bool CTabulatureStemChunk::IsOperationRealizable(CStaffRect*, int mode, unsigned int command, unsigned long extra) {
  // The lowest bit of extra accepts the command whatever the mode, the dots or the command itself.
  if (extra & 1) return true;
  const bool valueCommand = command >= kCmdValueFirst && command <= kCmdValueLast;
  if (mode & kTabStemModeInsert) {
    if (valueCommand) return true;
    // The answer is final here: a chord with the most dots refuses these commands even if a later
    // mode bit would accept them.
    if (IsDottableCommand(command)) return GetNumDots() < DURATION_MAX_DOTS;
  }
  if (mode & kTabStemModeDelete) {
    if (valueCommand || command == 0) return true;
    // A dot can only be taken away where there is one, and here too the mode bit below is not
    // asked.
    if (command == kCmdDot || command == kCmdDoubleDot) return GetNumDots() > 0;
  }
  return (mode & kTabStemModeAny) != 0;
}

// Drawing.

void CTabulatureStemChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool drawNotes) {
  if (dc == nullptr || rect == nullptr) return;
  if (IsSelected()) flags += DRAW_SELECTED;
  if (IsHidden()) flags += DRAW_HIDDEN;
  dc->SetDefaultColor(flags, GetVoice(), 0);
  if (drawNotes)
    for (CTabulatureNoteChunk* note : m_Notes) note->Draw(dc, nullptr, flags, true);
  // Ends the colour of the notes; it is set again further down because the flags for the rhythm
  // may differ.
  dc->RestoreColor(1);
  // The rhythm: in full with the preference, else greyed on the screen for
  // the staff being drawn.
  if (!g_Properties->GetPropertyValue_bool(kPrefDrawOnTablature)) {
    // Without the preference the rhythm is left out altogether in print and where DRAW_ON_STAFF is
    // not set.
    if ((flags & DRAW_ON_STAFF) == 0 || dc->IsPrintRendering()) return;
    // Only the local flags change, to get the grey look; the chunk itself does not become hidden.
    flags |= DRAW_HIDDEN;
  }
  // A beam with a single stem counts as none. Beamed chords are drawn as quarters, which have a
  // stem but no flags.
  const bool beamed = GetBeam() != nullptr && GetBeam()->GetNumStems() >= 2;
  dc->SetDefaultColor(flags, GetVoice(), 0);
  dc->DrawTabulatureDuration(rect->GetAnchorX(), beamed ? QVF_QUARTER : GetDuration(), GetNumDots(), GetVoice() == 0);
  dc->RestoreColor(1);
}
