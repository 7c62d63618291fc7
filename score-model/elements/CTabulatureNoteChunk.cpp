/*
 * Keeps a fret number on a string line and turns that pair into staff positions, sounds, hit
 * rectangles and drawing. The note holds only line and fret; tuning, first line and number of
 * lines are asked from the measure of its parent stem, so most results need that parent. Edits go
 * through the inherited SetParam, and SetParamDirect writes the field and tells the stem, which
 * passes the news to its vertical event. Setting a sound goes further and has the event place its
 * notes on strings again. Creation and deletion run as atoms when the operator records, else
 * directly.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CTabulatureNoteChunk.h"

#include <algorithm>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpNoteDel.h"
#include "score-model/atoms/COpNoteIns.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CStaff.h"

namespace {

// Files up to this version keep no velocity and no stored pitch.
const unsigned short kLastVersionWithoutVelocity = 578;
const int kOwnStaff = 0x80000;
// The own-staff bit in the finer scale of 256 units to a step: 0x80000 * 256 = 0x8000000.
const int kOwnStaffPitchEx = 0x8000000;
const int kMaxDraggedFret = 99;
const ESMoveType kMoveVertical = ESMoveType(1);
// A paste onto a staff stem starts on the own staff's bottom line.
const int kPastedNotePitch = 0x88000;
// Editor commands of the tablature note.
const unsigned int kCmdFirst = 16400;
const unsigned int kCmdLast = 16409;
const int kModeInsert = 0x10;
const int kModeDelete = 0x40;
const int kModeVoice = 0x10000;
const int kModeAny = 0x400;
// The frame around a number being typed reaches this far over the rectangle.
const int kFrameMargin = 170;

using score_atom_steps::Records;

}  // namespace

CTabulatureNoteChunk::CTabulatureNoteChunk(unsigned int id)
    : CNoteBaseChunk(kType, id), m_pParent(nullptr), m_nLine(0), m_nFret(0), m_nEditingState(kNotEdited) {}

CTabulatureNoteChunk::~CTabulatureNoteChunk() = default;

CTabulatureNoteChunk* CTabulatureNoteChunk::CreateOnLine(CScoreOperator* op, CTabulatureStemChunk* stem, int line) {
  if (stem == nullptr) return nullptr;
  unsigned int id = 0;
  // The identifier is drawn before the insertion because the new note is looked up by it
  // afterwards. Without an operator it comes from the staff's generator.
  if (op != nullptr) {
    id = op->GetNewID();
  } else if (CMeasure* m = stem->GetParentMeasure(); m != nullptr && m->GetStaff() != nullptr &&
                                                       m->GetStaff()->GetIDGen() != nullptr) {
    id = m->GetStaff()->GetIDGen()->GetNewID();
  }
  if (Records(op))
    CScoreAtomOperation::ExecuteThrough(op, new COpNoteIns(stem, id));
  else
    COpNoteIns::DoIt(stem, id);
  // The insertion hands back no note here, so the stem is searched; when nothing was inserted the
  // cast gives null and so does the method.
  auto* note = dynamic_cast<CTabulatureNoteChunk*>(stem->FindSubChunkByID(id));
  if (note != nullptr) note->SetParam(op, NOTE_PARAM_LINE, line);
  return note;
}

CTabulatureNoteChunk* CTabulatureNoteChunk::CreateOnPitch(CScoreOperator* op, CTabulatureStemChunk* stem, int pitch) {
  const CMeasure* measure = stem != nullptr ? stem->GetParentMeasure() : nullptr;
  const int first = measure != nullptr ? measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD) : 0;
  return CreateOnLine(op, stem, ((pitch & 0xFFFF) - (first & 0xFFFF)) / 2);
}

// Record.

void CTabulatureNoteChunk::PrepareLoadData() {
  CNoteBaseChunk::PrepareLoadData();
  // The one stem slot must exist before Load writes to index 0; 0 stands for no stem, as in
  // SaveContents.
  m_LoadIDs[kStemList].assign(1, 0);
  m_LoadIDs[kLinkList].assign(4, 0);
}

bool CTabulatureNoteChunk::Load(CQVFLoader& loader) {
  CNoteBaseChunk::Load(loader);
  PrepareLoadData();
  m_LoadIDs[kStemList][0] = loader.GetValue(4);
  m_nLine = static_cast<int>(loader.GetValue(1));
  m_nFret = static_cast<int>(loader.GetValue(1));
  // For older files the velocity and stored pitch keep the values the note had before loading.
  if (loader.GetVersion() > kLastVersionWithoutVelocity) {
    m_nVelocity = static_cast<int>(loader.GetValue(1));
    // The cast brings back negative values: -1 is saved as 0xFF and read as -1 again, while 0 to
    // 127 are unchanged.
    m_nStoredMidiPitch = static_cast<signed char>(loader.GetValue(1));
  }
  m_nEditingState = kNotEdited;
  return !loader.HasReadPastEnd();
}

void CTabulatureNoteChunk::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CNoteBaseChunk::SaveContents(saver, onlyMarked);
  // Must come before the last byte below, so that the record gets the pitch stored by this call.
  StoreMidiPitch();
  saver.AddValue(m_pParent != nullptr ? m_pParent->GetID() : 0, 4);
  saver.AddValue(static_cast<unsigned int>(m_nLine) & 0xFF, 1);
  saver.AddValue(static_cast<unsigned int>(m_nFret) & 0xFF, 1);
  saver.AddValue(static_cast<unsigned int>(m_nVelocity) & 0xFF, 1);
  saver.AddValue(static_cast<unsigned int>(m_nStoredMidiPitch) & 0xFF, 1);
}

void CTabulatureNoteChunk::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr || object->GetType() != CTabulatureStemChunk::kType) return;
  // Sets only the note's side of the link; the stem lists the note in its own ConnectSelfTo.
  if (IsOnList(kStemList, object->GetID())) m_pParent = static_cast<CTabulatureStemChunk*>(object);
}

void CTabulatureNoteChunk::SetStemID(unsigned int id) {
  // A note that was not loaded may lack its identifier lists, and the stem's slot cannot be
  // written before they exist.
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  m_LoadIDs[kStemList].assign(1, id);
}

// Parent and parameters.

CDurationChunk* CTabulatureNoteChunk::GetParent() const { return m_pParent; }

void CTabulatureNoteChunk::SetParent(CDurationChunk* stem) {
  // A stem of another type clears the parent instead of keeping the old one, so m_pParent is only
  // ever cast from a tablature stem.
  m_pParent = stem != nullptr && stem->GetType() == CTabulatureStemChunk::kType ? static_cast<CTabulatureStemChunk*>(stem)
                                                                                 : nullptr;
}

int CTabulatureNoteChunk::GetParam(NoteParamType type) const {
  if (type == NOTE_PARAM_FRET) return m_nFret;
  if (type == NOTE_PARAM_LINE) return m_nLine;
  return CNoteBaseChunk::GetParam(type);
}

void CTabulatureNoteChunk::SetParamDirect(NoteParamType type, int value) {
  if (type != NOTE_PARAM_FRET && type != NOTE_PARAM_LINE) {
    CNoteBaseChunk::SetParamDirect(type, value);
    return;
  }
  (type == NOTE_PARAM_FRET ? m_nFret : m_nLine) = value;
  if (m_pParent != nullptr) m_pParent->OnPositionChange();
}

int CTabulatureNoteChunk::GetPitch() const {
  const CMeasure* measure = m_pParent != nullptr ? m_pParent->GetParentMeasure() : nullptr;
  const int first = measure != nullptr ? measure->GetFavouriteMeasureParam(MEASURE_FIRST_LINE_FIELD) : 32768;
  return (first | kOwnStaff) + 2 * m_nLine;
}

int CTabulatureNoteChunk::GetMidiPitch(bool) {
  const CMeasure* measure = m_pParent != nullptr ? m_pParent->GetParentMeasure() : nullptr;
  return measure != nullptr ? measure->GetMidiPitchForTabulature(m_nLine, m_nFret) : 0;
}

void CTabulatureNoteChunk::SetMidiPitch(int m, CScoreOperator* op) {
  const CMeasure* measure = m_pParent != nullptr ? m_pParent->GetParentMeasure() : nullptr;
  if (measure == nullptr) return;
  auto open = [&](int line) { return measure->GetMidiPitchForTabulature(line, 0); };
  const int lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
  // The present string is tried first, so a small change of sound leaves the line alone.
  const int fret = m - open(m_nLine);
  if (fret >= 0 && fret <= TAB_MAX_FRET) {
    SetParam(op, NOTE_PARAM_FRET, fret);
  } else {
    int found = -1;
    if (m >= open(m_nLine)) {
      for (int line = m_nLine + 1; line < lines && m > open(line - 1) + TAB_MAX_FRET; ++line) {
        const int f = m - open(line);
        if (f >= 0 && f <= TAB_MAX_FRET) {
          found = line;
          break;
        }
      }
    } else {
      for (int line = m_nLine - 1; line >= 0 && open(line + 1) > m; --line) {
        const int f = m - open(line);
        if (f >= 0 && f <= TAB_MAX_FRET) {
          found = line;
          break;
        }
      }
    }
    if (found >= 0) {
      SetParam(op, NOTE_PARAM_LINE, found);
      SetParam(op, NOTE_PARAM_FRET, m - open(found));
    }
  }
  // Runs even when no string was found and line and fret stayed as they were. The event may move
  // the notes again, so a caller should read line and fret anew afterwards.
  if (m_pParent != nullptr) m_pParent->OnMIDIPitchChange(op);
}

// Typing.

void CTabulatureNoteChunk::AddNum(CScoreOperator* op, int digit) {
  // Typing 1, 2, 3 gives 1, 12 and then 123 % 100 = 23. The entry state is not advanced here: as
  // long as it stays kFreshEntry, a further digit replaces the fret again.
  const int fret = m_nEditingState == kFreshEntry ? digit : (m_nFret * 10 + digit) % 100;
  if (op != nullptr) op->BeginOperation(0);
  SetParam(op, NOTE_PARAM_FRET, fret);
  if (op != nullptr) op->FinishOperation();
}

void CTabulatureNoteChunk::DelNum(CScoreOperator* op) {
  if (op != nullptr) op->BeginOperation(0);
  // Integer division drops the last digit: 12 becomes 1, then 0, and 0 stays 0.
  SetParam(op, NOTE_PARAM_FRET, m_nFret / 10);
  if (op != nullptr) op->FinishOperation();
}

// Editing.

void CTabulatureNoteChunk::ChangeVoice(CScoreOperator* op, int voice) {
  // Kept in a local because ChangeStem gives the note another parent, while the old stem must
  // still be tested for being empty.
  CTabulatureStemChunk* stem = m_pParent;
  CVerticalEventChunk* event = stem != nullptr ? stem->GetVerticalEvent() : nullptr;
  if (event == nullptr) return;
  const int target = voice % 2;
  // The remainder keeps the sign in C++, so voice -1 gives -1 and is turned away here, while voice
  // 3 gives 1.
  if (target == stem->GetVoice() || target < 0) return;
  CDurationChunk* slot = event->GetStem(target);
  // A slot taken by anything but a tablature stem, a rest for instance, blocks the change.
  if (slot != nullptr && slot->GetType() != CTabulatureStemChunk::kType) return;
  if (op != nullptr) op->BeginOperation(IDS_UNDO_CHANGE_VOICE);
  // With the other voice free and no other note in the chord, the whole stem moves, and no second
  // stem has to be made.
  if (slot == nullptr && stem->GetNotes().size() == 1) {
    stem->ChangeVoice(op, target);
  } else {
    auto* to = static_cast<CTabulatureStemChunk*>(slot);
    if (to == nullptr) {
      to = CTabulatureStemChunk::Create(op, event, target, stem->GetDuration());
      if (to != nullptr) to->ChangeDots(op, stem->GetNumDots(), false);
    }
    if (to != nullptr) {
      ChangeStem(op, to);
      if (stem->GetNotes().empty()) stem->Remove(op, nullptr);
    }
  }
  if (op != nullptr) op->FinishOperation();
}

bool CTabulatureNoteChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  CTabulatureStemChunk* stem = m_pParent;
  if (op != nullptr) op->BeginOperation(IDS_UNDO_DELETE_NOTE);
  bool removed;
  // Only a removal aimed at this note's own rectangle may take the chord along. The stem's Remove
  // passes a null rectangle for its notes, so the two methods do not call each other in a circle.
  if (rect != nullptr && rect->GetChunk() == this && stem != nullptr && stem->GetNotes().size() == 1) {
    // The only note of its chord: the chord goes, or the whole event when
    // it holds nothing else.
    CVerticalEventChunk* event = stem->GetVerticalEvent();
    if (event != nullptr && event->GetVoicesCount(false) == 1)
      removed = event->Remove(op, nullptr);
    else
      removed = stem->Remove(op, nullptr);
  } else if (Records(op)) {
    // The deletion re-creates a bare note: the line, fret and velocity come
    // back through the inverses of these.
    SetParam(op, NOTE_PARAM_LINE, 0);
    SetParam(op, NOTE_PARAM_FRET, 0);
    SetParam(op, NOTE_PARAM_VELOCITY, NOTE_DEFAULT_VELOCITY);
    removed = CScoreAtomOperation::ExecuteThrough(op, new COpNoteDel(this));
  } else {
    // No undo is kept on this path, so the parameters need no reset first.
    removed = COpNoteDel::DoIt(this);
  }
  if (op != nullptr) op->FinishOperation();
  return removed;
}

bool CTabulatureNoteChunk::IsOperationRealizable(CStaffRect*, int mode, unsigned int command, unsigned long) {
  const bool noteCommand = command >= kCmdFirst && command <= kCmdLast;
  if ((mode & kModeInsert) && noteCommand) return true;
  if ((mode & kModeDelete) && (noteCommand || command == 0)) return true;
  if ((mode & kModeInsert) && (mode & kModeVoice) && command == 0) return true;
  // This bit lets through whatever the tests above did not accept.
  return (mode & kModeAny) != 0;
}

// Pastes.

void CTabulatureNoteChunk::PasteCopyOfSelfToTabulatureStemChunk(CTabulatureStemChunk* stem, CScoreOperator* op,
                                                                CPasteAssociationsMap* map, ClipboardData*) {
  CTabulatureNoteChunk* copy = CreateOnLine(op, stem, m_nLine);
  if (copy == nullptr) return;
  if (map != nullptr) map->insert(GetID(), copy);
  copy->SetParam(op, NOTE_PARAM_FRET, m_nFret);
}

void CTabulatureNoteChunk::PasteCopyOfSelfToStemChunk(CStemChunk* stem, CScoreOperator* op, CPasteAssociationsMap* map,
                                                      ClipboardData*) {
  CNoteChunk* copy = CNoteChunk::Create(op, stem, kPastedNotePitch);
  if (copy == nullptr) return;
  if (map != nullptr) map->insert(GetID(), copy);
  // The stored pitch is part of the record, whereas GetMidiPitch gives 0 for a note that has no
  // measure to ask for a tuning.
  copy->SetMidiPitch(GetStoredMidiPitch(), op);
}

// Dragging.

void CTabulatureNoteChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points,
                                                 CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr) return;
  const CRect& r = rect->GetRect();
  const int index = pool->GetNew();
  CEditShapePoint* point = pool->GetAt(index);
  // The height is the staff position times 256, the scale RealizeMoveTo divides out again;
  // kLinePoint is the key by which it knows this point.
  point->Set((r.left + r.right) / 2, GetPitch() * 256, kMoveVertical, this, kLinePoint);
  point->SetStaff(rect->GetStaff());
  // The list holds pool indices, not pointers.
  points.push_back(index);
}

void CTabulatureNoteChunk::RealizeMoveTo(CEditShapePoint* point, int, int y, CScoreOperator* op) {
  if (point == nullptr || point->GetKind() != kLinePoint || m_pParent == nullptr) return;
  const CMeasure* measure = m_pParent->GetParentMeasure();
  if (measure == nullptr) return;
  const int lines = measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES);
  const int steps = ((y / 256) & 0xFFFF) - (GetPitch() & 0xFFFF);
  int target;
  if (steps >= 2 && m_nLine < lines - 1)
    target = m_nLine + 1;
  else if (steps <= -2 && m_nLine > 0)
    target = m_nLine - 1;
  else
    return;
  // The sound is read before any change, as it depends on the line and fret about to be replaced.
  // Sound 52, fret 7 on a string tuned to 45, becomes fret 2 on one tuned to 50.
  const int sound = GetMidiPitch(false);
  const int fret = sound - measure->GetMidiPitchForTabulature(target, 0);
  CTabulatureNoteChunk* other = nullptr;
  std::list<CTabulatureNoteChunk*> notes;
  // The whole event is searched, not just this stem, because a note of the other voice can occupy
  // the target string.
  if (m_pParent->GetVerticalEvent() != nullptr) m_pParent->GetVerticalEvent()->Tabulature_GetAllNotes(notes);
  for (CTabulatureNoteChunk* note : notes)
    if (note != this && note->GetLine() == target) other = note;
  auto fits = [](int f) { return f >= 0 && f <= kMaxDraggedFret; };
  if (other == nullptr) {
    if (!fits(fret)) return;
  } else {
    // The two numbers swap strings, each keeping its sound.
    const int otherFret = other->GetMidiPitch(false) - measure->GetMidiPitchForTabulature(m_nLine, 0);
    // Both frets are tested before the first write, so a refused swap leaves both notes untouched.
    // If the note met in the example above is the open 50, it goes to the 45 string at fret 5.
    if (!fits(fret) || !fits(otherFret)) return;
    other->SetParam(op, NOTE_PARAM_LINE, m_nLine);
    other->SetParam(op, NOTE_PARAM_FRET, otherFret);
  }
  SetParam(op, NOTE_PARAM_LINE, target);
  SetParam(op, NOTE_PARAM_FRET, fret);
}

// Rectangle and drawing.

void CTabulatureNoteChunk::CalculateRect(CRectManager<CStaffRect>* pool, int lineDistance, int x,
                                         std::list<int>& rects) {
  if (pool == nullptr) return;
  // Half the width, in integer steps: a line distance of 256 gives 288, then 216.
  const int w = (9 * lineDistance / 8) * 3 / 4;
  const int p = GetPitch();
  const int index = pool->GetNew();
  // One step to either side of the note covers exactly one string spacing, so rectangles on
  // neighbouring strings touch without overlapping.
  pool->GetAt(index)->Set(this, x - w, ((p - 1) * 256) | kOwnStaffPitchEx, x + w, ((p + 1) * 256) | kOwnStaffPitchEx, x);
  rects.push_back(index);
}

void CTabulatureNoteChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  // The stem draws its notes with a null rectangle, and the note then uses its own.
  if (rect == nullptr) rect = GetSingleStaffRect();
  if (dc == nullptr || rect == nullptr) return;
  if (IsSelected()) flags += DRAW_SELECTED;
  if (IsHidden()) flags += DRAW_HIDDEN;
  dc->SetDefaultColor(flags, GetVoice(), 0);
  const CRect& r = rect->GetRect();
  // Drawn before the number, which therefore lies on top of the frame.
  if (HasEntryFrame()) dc->DrawTabulatureNoteFrame(r.left, r.top - kFrameMargin, r.right, r.bottom + kFrameMargin);
  dc->DrawTabulatureNote(rect->GetAnchorX(), GetPitch(), m_nFret);
  dc->RestoreColor(1);
}
