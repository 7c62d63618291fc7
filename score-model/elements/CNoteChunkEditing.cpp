// CNoteChunk in the editor: the head's place beside other voices, ties and
// glissandi with the search for their partner notes, drawing, hit-test
// rectangles, the edit point and its drag, commands, removal and paste.
#include <algorithm>
#include <set>
#include <vector>

#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/AtomSteps.h"
#include "score-model/atoms/CEditAction.h"
#include "score-model/atoms/COpHideLongChunk.h"
#include "score-model/atoms/COpLongChunkAssociate.h"
#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/atoms/COpNoteDel.h"
#include "score-model/atoms/COpNoteParam.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CEditShapePoint.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/IRecognisedArc.h"
#include "score-model/structure/IScoreMidiConversion.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/ILaidOutStaff.h"
#include "score-model/elements/INoteAudition.h"
#include "score-model/structure/ClipboardData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPasteAssociationsMap.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "services/IPropertiesOwner.h"

namespace {

// Document property: noteheads of different voices may share one head.
const unsigned int kPropertyShareNoteheads = 8225;
// The accidental's rectangle.
const unsigned long kRectAccidental = 0x100;
// The head's edit point.
const int kHeadPoint = 6;
const ESMoveType kMoveFree = ESMoveType(1);
// Editor modes.
const int kModeInsert = 0x10;
const int kModeDelete = 0x40;
// A tie partner lies at most two bars later.
const long long kTieReach = 2LL << 32;

using score_atom_steps::Records;

using score_atom_steps::Execute;

// The bar's index in the high word, the logical position in the low word.
long long FullPosition(const CVerticalEventChunk* event) {
  // A missing event gives 0, and an event without a bar or system counts as bar 0. Since the bar
  // fills the high word, a plain comparison orders by bar first and by place in the bar second:
  // bar 3, position 96 gives (3 << 32) + 96.
  const CMeasure* measure = event != nullptr ? event->GetMeasure() : nullptr;
  const long long bar = measure != nullptr && measure->GetSystem() != nullptr ? measure->GetSystem()->GetIndex() : 0;
  return (bar << 32) + (event != nullptr ? event->GetLogicalPos() : 0);
}

// The type code is compared before the static_cast, so null and any duration chunk that is not a
// stem both give null. Search results can be passed straight in.
CStemChunk* AsStem(CDurationChunk* chunk) {
  return chunk != nullptr && chunk->GetType() == CStemChunk::kType ? static_cast<CStemChunk*>(chunk) : nullptr;
}

int HeadWidth(int lineDistance, bool grace) { return CStemChunk::GetNoteheadWidth(lineDistance, grace); }

}  // namespace

// Place beside other voices.

int CNoteChunk::GetDrawingOffsetLeft() const {
  if (m_pParent == nullptr) return 0;
  int offset = m_pParent->GetShift();
  // Four quarter widths make one head. With a shift of 2, a right-hand head beside left-hand ones
  // starts at 2 + 4 = 6, one and a half heads from the event.
  if (!m_bLeftOfStem && m_pParent->HasLeftHeads()) offset += 4;
  return offset;
}

// The answer concerns the stems only. Pitch, accidental and notehead shape are not compared here,
// so a true result alone does not mean that the two heads coincide.
bool CNoteChunk::CanOverlapWith(CNoteChunk* other) const {
  if (other == nullptr || m_pParent == nullptr || other->m_pParent == nullptr) return false;
  if (IPropertiesOwner* properties = m_pParent->GetDocProperties())
    if (!properties->GetPropertyValue_bool(kPropertyShareNoteheads)) return false;
  const QVF_DURATION a = m_pParent->GetDuration();
  const QVF_DURATION b = other->m_pParent->GetDuration();
  // This relies on the order of the duration codes: the values below QVF_HALF are the longer
  // notes.
  if (a < QVF_HALF || b < QVF_HALF) return false;
  // A half note has an open head and shorter notes a filled one, so a quarter may share with an
  // eighth but not with a half.
  if ((a == QVF_HALF) != (b == QVF_HALF)) return false;
  return m_pParent->GetNumDots() == other->m_pParent->GetNumDots();
}

bool CNoteChunk::IsInArpeggio() const {
  CVerticalEventChunk* event = GetEvent();
  auto* arpeggio = event != nullptr ? dynamic_cast<CArpeggioChunk*>(event->GetArpeggio()) : nullptr;
  if (arpeggio == nullptr) return false;
  // The comparison includes the staff-class bits, which outweigh the step. A head on the staff
  // above (0x200000) therefore ranks over one on the own staff (0x80000), and that one over a head
  // on the staff below (0x10000). The open-end marker is tested first, so it is not used as a
  // pitch.
  const bool belowTop = arpeggio->GetTop() == ARPEGGIO_NO_TOP || m_nPitch <= arpeggio->GetTop();
  const bool aboveBottom = arpeggio->GetBottom() == ARPEGGIO_NO_BOTTOM || m_nPitch >= arpeggio->GetBottom();
  return belowTop && aboveBottom;
}

// Ties.

void CNoteChunk::SetTie(CTieChunkData* tie, bool incoming) {
  if (incoming)
    SetTieIn(tie);
  else
    SetTieOut(tie);
}

void CNoteChunk::SetTieID(bool incoming, unsigned int id) {
  // An importer may call this before any load has prepared the lists; the four link entries must
  // exist before one of them is written.
  if (m_LoadIDs.size() < 3) PrepareLoadData();
  // Entries 0 and 1 are the arriving and the leaving tie. Only the identifier is stored here;
  // ConnectSelfTo sets the pointer later.
  m_LoadIDs[kLinkList][incoming ? 0 : 1] = id;
}

CNoteChunk* CNoteChunk::FindTiePairCandidate() const {
  CVerticalEventChunk* event = GetEvent();
  CStaff* staff = GetStaff();
  if (event == nullptr || staff == nullptr || event->GetNextVE(false, false) == nullptr) return nullptr;
  CNoteChunk* best = nullptr;
  long long bestPos = 0;
  // The note's own voice comes first and turns up again among 0 to 3. The repeat is harmless,
  // because an equal position does not replace the best note.
  const int voices[] = {GetVoice(), 0, 1, 2, 3};
  for (int voice : voices) {
    CStemChunk* stem = AsStem(staff->FindNextStemInVoice(m_pParent, voice));
    // The search uses the whole pitch, staff class included, so a head at the same step but drawn
    // on another staff does not match. The accidental plays no part.
    CNoteChunk* note = stem != nullptr ? stem->FindNote(m_nPitch) : nullptr;
    if (note == nullptr) continue;
    const long long pos = FullPosition(stem->GetVerticalEvent());
    // Strictly earlier wins, so when two voices offer a note at the same position the own voice is
    // kept.
    if (best == nullptr || pos < bestPos) {
      best = note;
      bestPos = pos;
    }
  }
  // Only the nearest note is judged. If a tie already arrives there, the search ends without
  // trying a later note in another voice.
  if (best == nullptr || best->m_pTieIn != nullptr) return nullptr;
  // The limit counts position as well as bars: from bar 3, position 480, a note at bar 5, position
  // 480 is still accepted, and one at position 481 is not.
  if (bestPos - FullPosition(event) > kTieReach) return nullptr;
  return best;
}

CNoteChunk* CNoteChunk::FindTiePairCandidateBack() const {
  CVerticalEventChunk* event = GetEvent();
  CStaff* staff = GetStaff();
  CVerticalEventChunk* previous = event != nullptr ? event->GetPrevVE(false, false) : nullptr;
  if (previous == nullptr || staff == nullptr) return nullptr;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    CStemChunk* stem = AsStem(staff->FindPrevStemInVoice(m_pParent, voice));
    // Each voice is asked for its last stem, which may lie further back; only a stem in the
    // directly preceding event counts.
    if (stem == nullptr || stem->GetVerticalEvent() != previous) continue;
    // The first voice that holds the pitch decides. If its note already has a tie leaving, the
    // result is null and the remaining voices are not tried.
    if (CNoteChunk* note = stem->FindNote(m_nPitch)) return note->m_pTieOut != nullptr ? nullptr : note;
  }
  return nullptr;
}

// Stricter than TieWith, which also accepts a leaving tie that has no second note yet. Here any
// leaving tie means no.
bool CNoteChunk::CanInsertTie() const { return m_pTieOut == nullptr && FindTiePairCandidate() != nullptr; }

// The partner is searched for afresh, and TieWith makes the checks on ties already present at both
// notes.
bool CNoteChunk::InsertTie(CScoreOperator* op, bool hidden) {
  CNoteChunk* partner = FindTiePairCandidate();
  return partner != nullptr && TieWith(op, partner, hidden) != nullptr;
}

bool CNoteChunk::InsertTie(CScoreOperator* op, bool hidden, bool curveFlag) {
  CNoteChunk* partner = FindTiePairCandidate();
  return partner != nullptr && TieWith(op, partner, hidden, curveFlag) != nullptr;
}

CTieChunkData* CNoteChunk::TieWith(CScoreOperator* op, CNoteBaseChunk* other, bool hidden) {
  // GetStep drops the staff-class bits, so the limit holds for heads drawn on a neighbouring staff
  // too. Step 32772 is the highest that curves below; 32773 curves above.
  return TieWith(op, other, hidden, GetStep() < 32773);
}

CTieChunkData* CNoteChunk::TieWith(CScoreOperator* op, CNoteBaseChunk* other, bool hidden, bool curveFlag) {
  if (other == nullptr || other->GetType() != kType || op == nullptr) return nullptr;
  auto* second = static_cast<CNoteChunk*>(other);
  // A tie object with an open end does not block the new one; only a tie that really reaches a
  // note does. The next test applies the same rule to the tie arriving at the partner.
  if (m_pTieOut != nullptr && m_pTieOut->GetSecondNote() != nullptr) return nullptr;
  if (second->m_pTieIn != nullptr && second->m_pTieIn->GetFirstNote() != nullptr) return nullptr;
  CStaff* staff = GetStaff();
  if (staff == nullptr) return nullptr;
  CTieChunkData* tie = nullptr;
  {
    // The action lives in its own block, so it is closed before the staff recalculates its long
    // symbols, and also on the early returns.
    CEditAction action(op, IDS_UNDO_TIE);
    // The creating atom does not hand back the tie. The identifier is therefore drawn first and
    // used to look the new object up in the staff.
    const unsigned int id = op->GetNewID();
    if (!Execute(op, new COpLongChunkCreate(staff, CTieChunkData::kType, id, 0))) return nullptr;
    tie = dynamic_cast<CTieChunkData*>(staff->FindLongChunkByID(id));
    if (tie == nullptr) return nullptr;
    // The starting note is associated before the partner. The atom is not told which end it is
    // given, so keep this order.
    Execute(op, new COpLongChunkAssociate(tie, this));
    Execute(op, new COpLongChunkAssociate(tie, second));
    Execute(op, new COpHideLongChunk(tie, hidden));
    tie->SetProperty(op, TIE_PROPERTY_BELOW, curveFlag ? 1 : 0);
  }
  // Reached only when the tie exists with its notes and properties set; a failed creation returns
  // earlier and leaves the staff's symbols as they were.
  staff->CheckLongSymbols();
  staff->RecalculateLongSymbols();
  return tie;
}

void CNoteChunk::DeleteTie(CScoreOperator* op) {
  // Only the leaving tie goes. The arriving one belongs to the preceding note's command and stays.
  if (m_pTieOut != nullptr) m_pTieOut->Remove(op, nullptr);
}

// Glissandi.

void CNoteChunk::SetGlissando(CGlissChunkData* gliss, bool incoming) {
  SetGlissandoLink(gliss, incoming);
}

CNoteChunk* CNoteChunk::GetNextGlissandoNote() const {
  // The link is held as the general long-chunk type. The cast gives null both for no link and for
  // a link of another kind, so one test covers both.
  auto* gliss = dynamic_cast<CGlissChunkData*>(GetGlissOut());
  return gliss != nullptr ? gliss->GetSecondNote() : nullptr;
}

CNoteChunk* CNoteChunk::GetPrevGlissandoNote() const {
  auto* gliss = dynamic_cast<CGlissChunkData*>(GetGlissIn());
  return gliss != nullptr ? gliss->GetFirstNote() : nullptr;
}

CNoteChunk* CNoteChunk::FindGlissandoPairCandidate() const {
  CStaff* staff = GetStaff();
  if (staff == nullptr) return nullptr;
  CStemChunk* next = AsStem(staff->FindNextStemInVoice(m_pParent, GetVoice()));
  // Partners are matched by their index in the chord and not by pitch: the note at index 2 looks
  // for index 2 in the next stem. Unlike for ties, other voices are not searched and no distance
  // limit applies.
  return next != nullptr ? next->GetNoteOnPos(m_pParent->GetPosNum(this)) : nullptr;
}

bool CNoteChunk::CanInsertGlissando() const { return GetGlissOut() == nullptr && FindGlissandoPairCandidate() != nullptr; }

// Precondition: no glissando leaves this note yet. CanInsertGlissando tests that; this method
// checks only the partner, the staff and the operator.
void CNoteChunk::InsertGlissando(CScoreOperator* op) {
  CNoteChunk* partner = FindGlissandoPairCandidate();
  CStaff* staff = GetStaff();
  if (partner == nullptr || staff == nullptr || op == nullptr) return;
  {
    CEditAction action(op, IDS_UNDO_GLISSANDO);
    const unsigned int id = op->GetNewID();
    if (!Execute(op, new COpLongChunkCreate(staff, CGlissChunkData::kType, id, 0))) return;
    CLongChunkData* gliss = staff->FindLongChunkByID(id);
    // Without the new object there is nothing to attach, so the method leaves before the
    // associations and the recalculation.
    if (gliss == nullptr) return;
    Execute(op, new COpLongChunkAssociate(gliss, this));
    Execute(op, new COpLongChunkAssociate(gliss, partner));
  }
  staff->CheckLongSymbols();
  staff->RecalculateLongSymbols();
}

void CNoteChunk::DeleteGlissando(CScoreOperator* op) {
  if (CLongChunkData* out = GetGlissOut()) out->Remove(op, nullptr);
}

// Drawing.

int CNoteChunk::GetAccidentalX(int headX, int lineDistance) const {
  if (m_pParent == nullptr) return headX;
  const int width = HeadWidth(lineDistance, IsGrace());
  // The event's x: the stem line less a head on the left and the chord offset.
  const int eventX = headX - (m_pParent->HasLeftHeads() ? width : 0) - width * m_pParent->GetShift() / 4;
  return eventX + width * m_nAccidentalOffset / 4;
}

void CNoteChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (dc == nullptr || m_pParent == nullptr) return;
  if (rect == nullptr) rect = GetSingleStaffRect();
  // The head's call draws the accidental as well, so drawing for the accidental's rectangle would
  // paint it twice. That rectangle's anchor is not the stem line either.
  if (rect == nullptr || (rect->GetFlags() & kRectAccidental) != 0) return;
  if (IsSelected()) flags += 1;
  if (IsHidden()) flags += 16;
  // All early returns lie above this line, so the colour set here is always restored at the end.
  dc->SetDefaultColor(flags, GetVoice(), 0);
  const int x = rect->GetAnchorX();
  const int accidentalX = GetAccidentalX(x, rect->GetLineDistance());
  if (IsGrace()) {
    // Grace heads are drawn without the duration and the notehead shape, which only the full-size
    // call takes.
    dc->DrwaNoteheadGrace(x, m_nPitch, m_bLeftOfStem);
    if (m_nAccidental != ACC_NONE) dc->DrawAccidentalGrace(accidentalX, m_nPitch, m_nAccidental);
  } else {
    dc->DrawNotehead(x, m_pParent->GetDuration(), m_nPitch, m_bLeftOfStem, m_nNotehead);
    if (m_nAccidental != ACC_NONE) dc->DrawAccidental(accidentalX, m_nPitch, m_nAccidental);
  }
  dc->RestoreColor(1);
}

void CNoteChunk::CalculateRect(CRectManager<CStaffRect>* pool, int lineDistance, int x, std::list<int>& added) {
  if (pool == nullptr) return;
  const int width = HeadWidth(lineDistance, IsGrace());
  const int index = pool->GetNew();
  const int left = m_bLeftOfStem ? x - width : x;
  // Vertical coordinates are pitches times 256, so the head covers one step up and one down. With
  // the stem line at 1000 and a width of 256, a left head spans 744 to 1000. The stem line is
  // stored as the anchor, which Draw reads back.
  pool->GetAt(index)->Set(this, left, (m_nPitch - 1) * 256, left + width, (m_nPitch + 1) * 256, x);
  added.push_back(index);
  if (m_nAccidental == ACC_NONE) return;
  const int ax = GetAccidentalX(x, lineDistance);
  const int accidental = pool->GetNew();
  CStaffRect* r = pool->GetAt(accidental);
  // The extra 512 adds two steps at each end, making three steps either way from the note. The
  // rectangle ends at the accidental's x, which is also its anchor.
  r->Set(this, ax - width, (m_nPitch - 1) * 256 - 512, ax, (m_nPitch + 1) * 256 + 512, ax);
  // This flag is all that tells the two rectangles of one note apart; drawing, the edit point, the
  // commands and Remove depend on it.
  r->SetFlags(kRectAccidental);
  added.push_back(accidental);
}

void CNoteChunk::CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) {
  if (pool == nullptr || rect == nullptr || (rect->GetFlags() & kRectAccidental) != 0) return;
  const int index = pool->GetNew();
  CEditShapePoint* point = pool->GetAt(index);
  const CRect& r = rect->GetRect();
  point->Set((r.left + r.right) / 2, m_nPitch * 256, kMoveFree, this, kHeadPoint);
  point->SetFlags(point->GetFlags() | 1);
  // RealizeMoveTo reads this staff back from the point to move a whole selection.
  point->SetStaff(rect->GetStaff());
  points.push_back(index);
}

void CNoteChunk::RealizeMoveTo(CEditShapePoint* point, int, int y, CScoreOperator* op) {
  if (point == nullptr || point->GetKind() != kHeadPoint || m_pParent == nullptr) return;
  // The division drops the part below one step, so y from pitch * 256 to pitch * 256 + 255 gives
  // the same pitch, staff class included.
  const int pitch = y / 256;
  const int oldClass = GetStaffClass(), newClass = pitch & NOTE_CLASS_MASK;
  if (IsSelected()) {
    ILaidOutStaff* staff = point->GetStaff();
    // A smaller class value means a staff further down, so going from the own staff (0x80000) to
    // the one below (0x10000) gives 1, and going up gives -1.
    const int shift = newClass < oldClass ? 1 : newClass > oldClass ? -1 : 0;
    // The selection receives a difference in steps and a staff shift, not a target pitch, so its
    // notes can keep their distances. The class bits are taken off both sides first; otherwise
    // they would swamp the difference.
    if (staff != nullptr) staff->MassPitchChange(op, (pitch & ~NOTE_CLASS_MASK) - GetStep(), shift);
    return;
  }
  const int before = m_nPitch;
  // With false the notes of the tie chain follow the drag, so tied heads stay on one pitch.
  SetPitch(op, pitch, false);
  if (CVerticalEventChunk* event = GetEvent()) event->GetVisitingVe(newClass, true);
  // The MIDI twin sounds the dragged pitch before the note is auditioned.
  if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->NoteChanged(this);
  // The note sounds only when the pitch has changed, so a drag within one step stays silent.
  if (m_nPitch != before) PlaySelf();
}

// Commands.

unsigned int CNoteChunk::GetMainCommand(CStaffRect* rect) {
  if (rect != nullptr && (rect->GetFlags() & kRectAccidental) != 0) {
    // The parentheses bit is masked off here and reported by GetSubCommand1: code 132 (sharp in
    // parentheses) gives 16416 here and 16421 there. An unlisted code falls through to the stem's
    // command.
    switch (m_nAccidental & ~ACC_PARENTHESES) {
      case ACC_SHARP: return 16416;
      case ACC_DOUBLE_SHARP: return 16417;
      case ACC_FLAT: return 16418;
      case ACC_DOUBLE_FLAT: return 16419;
      case ACC_NATURAL: return 16420;
      default: break;
    }
  }
  return m_pParent != nullptr ? m_pParent->GetMainCommand(nullptr) : 0;
}

unsigned int CNoteChunk::GetSubCommand1(CStaffRect* rect) {
  if (rect != nullptr && (rect->GetFlags() & kRectAccidental) != 0 && (m_nAccidental & ACC_PARENTHESES) != 0)
    return 16421;
  return m_pParent != nullptr ? m_pParent->GetSubCommand1(nullptr) : 0;
}

unsigned int CNoteChunk::GetSubCommand2(CStaffRect* rect) {
  if (rect != nullptr && (rect->GetFlags() & kRectAccidental) != 0) return 0;
  return m_pParent != nullptr ? m_pParent->GetSubCommand2(nullptr) : 0;
}

unsigned int CNoteChunk::GetSubCommand3(CStaffRect* rect) {
  if (rect != nullptr && (rect->GetFlags() & kRectAccidental) != 0) return 0;
  return m_pParent != nullptr ? m_pParent->GetSubCommand3(nullptr) : 0;
}

unsigned int CNoteChunk::GetSubCommand4(CStaffRect* rect) {
  if (rect != nullptr && (rect->GetFlags() & kRectAccidental) != 0) return 0;
  // Shapes map one to one onto 16568 to 16573, so shape 3 gives 16571; a shape out of range gives
  // 0.
  return m_nNotehead >= 0 && m_nNotehead <= 5 ? 16568 + m_nNotehead : 0;
}

bool CNoteChunk::IsOperationRealizable(CStaffRect* rect, int mode, unsigned int command, unsigned long extra) {
  if ((extra & 1) != 0) return true;
  const bool accidentalRect = rect != nullptr && (rect->GetFlags() & kRectAccidental) != 0;
  const bool accidentalCommand = command >= 16416 && command <= 16420;
  // Insertion is tested first, so a mode with both bits set is treated as insertion.
  if ((mode & kModeInsert) != 0) {
    if (accidentalCommand) return true;
    if (command == 16414) return CanInsertTie();
    if (command == 16557) return CanInsertGlissando();
    // An event holds one arpeggio, so a second is refused. A note without an event is not held
    // back by this test.
    if (command == 16556) return GetEvent() == nullptr || GetEvent()->GetArpeggio() == nullptr;
  } else if ((mode & kModeDelete) != 0) {
    if (command == 16409 || accidentalCommand) return true;
    // Deletion looks at the leaving tie alone, in line with DeleteTie; the glissando below follows
    // the same rule.
    if (command == 16414) return m_pTieOut != nullptr;
    if (command == 16557) return GetGlissOut() != nullptr;
    // Without a command, a hit on the accidental's rectangle is enough, and Remove then takes only
    // the accidental.
    if (command == 0 && accidentalRect) return true;
  }
  // Only what the insert and delete branches left undecided gets here; a tie that cannot be
  // inserted has already been refused above.
  if ((mode & 0x100000) != 0) return true;
  return (mode & kModeInsert) != 0 && (mode & 0x10000) != 0 && command == 0;
}

// Removal.

bool CNoteChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (rect != nullptr && (rect->GetFlags() & kRectAccidental) != 0) {
    // The note stays. ChangeAccidental also runs down the tie chain, so the tied notes record the
    // change too.
    ChangeAccidental(op, ACC_NONE);
    return true;
  }
  // Opened before the first step so that links, parameters and the note itself are undone as one
  // action.
  CEditAction action(op, IDS_UNDO_DELETE_NOTE);
  // These steps serve the undo record and are skipped when nothing is recorded. The accidental is
  // reset by its atom on this note alone, since ChangeAccidental would reach the tied notes as
  // well.
  if (Records(op)) {
    if (CLongChunkData* out = GetGlissOut()) out->Remove(op, nullptr);
    // The arriving glissando is removed through the note it starts at where that note is known;
    // otherwise through this note's own link.
    if (CNoteChunk* first = GetPrevGlissandoNote(); first != nullptr && first->GetGlissOut() != nullptr)
      first->GetGlissOut()->Remove(op, nullptr);
    else if (CLongChunkData* in = GetGlissIn())
      in->Remove(op, nullptr);
    // Parameters back to 0 through their own atoms, so that undoing the
    // deletion restores them.
    Execute(op, new COpNoteParam(this, NOTE_PARAM_ACCIDENTAL, ACC_NONE));
    Execute(op, new COpNoteParam(this, NOTE_PARAM_VELOCITY, 0));
    Execute(op, new COpNoteParam(this, NOTE_PARAM_NOTEHEAD, 0));
    // The value does not change; the call is there to put the present pitch on record for undo. It
    // runs while the ties still exist.
    SetPitch(op, m_nPitch, false);
  }
  // Ties are removed with or without recording, and before the note, so that no tie is left
  // pointing at a deleted head.
  if (m_pTieIn != nullptr) m_pTieIn->Remove(op, nullptr);
  if (m_pTieOut != nullptr) m_pTieOut->Remove(op, nullptr);
  if (Records(op)) return Execute(op, new COpNoteDel(this));
  return COpNoteDel::DoIt(this);
}

// Paste.

void CNoteChunk::PasteCopyOfSelfToStemChunk(CStemChunk* stem, CScoreOperator* op, CPasteAssociationsMap* map,
                                            ClipboardData* clip) {
  if (stem == nullptr || op == nullptr) return;
  int pitch = m_nPitch;
  CMeasure* measure = stem->GetParentMeasure();
  const int cls = GetStaffClass();
  // The class survives only if the target bar has a bar above it. If not, 0x208005 becomes
  // 0x88005: the same step on the stem's own staff. The next test does the same for the staff
  // below.
  if (measure != nullptr && cls == NOTE_CLASS_ABOVE && measure->GetUpMeasure(true) == nullptr)
    pitch = GetStep() | NOTE_CLASS_OWN;
  if (measure != nullptr && cls == NOTE_CLASS_BELOW && measure->GetDownMeasure(true) == nullptr)
    pitch = GetStep() | NOTE_CLASS_OWN;
  CNoteChunk* copy = Create(op, stem, pitch);
  if (copy == nullptr) return;
  // Entered under the source's identifier, so that other pasted objects can find the copy of the
  // note they referred to.
  if (map != nullptr) map->insert(GetID(), copy);
  copy->SetBaseVelocity(op, m_nVelocity);
  copy->SetNotehead(op, m_nNotehead);
  if (m_nAccidental != ACC_NONE) copy->ChangeAccidental(op, m_nAccidental);
  if (clip != nullptr && !clip->flags[ClipboardData::kSignatures] && !clip->flags[ClipboardData::kWholeBars]) {
    // These two values are overwritten after the calls above and directly before the respelling,
    // which works from them. The position and accidental copied earlier then give way to those
    // that keep the sound under the target's clef and key.
    copy->m_nMusicPitch = m_nMusicPitch;
    copy->m_nMusicAccidental = m_nMusicAccidental;
    copy->SetPitchFromMusicPitch(op);
  }
}

void CNoteChunk::PasteCopyOfSelfToTabulatureStemChunk(CTabulatureStemChunk* stem, CScoreOperator* op,
                                                      CPasteAssociationsMap* map, ClipboardData*) {
  if (stem == nullptr || op == nullptr) return;
  CTabulatureNoteChunk* copy = CTabulatureNoteChunk::CreateOnLine(op, stem, 0);
  if (copy == nullptr) return;
  if (map != nullptr) map->insert(GetID(), copy);
  copy->SetBaseVelocity(op, m_nVelocity);
  // The stored sound carries over; staff position, accidental and notehead shape do not.
  copy->SetMidiPitch(GetStoredMidiPitch(), op);
}

// Recognised ties.

bool CNoteChunk::Recog_IsNoteHeadForTie(const IRecognisedArc& arc, bool atStart, int& distance) const {
  // On each false return distance stays untouched, so read it only after true.
  if (!GetRecogRect().IsSet()) return false;
  const CRect& head = GetRecogRect().GetRect();
  const CPoint end = atStart ? arc.GetStartPoint() : arc.GetEndPoint();
  const long long w = head.Width();
  const long long h = head.Height();
  // An arc starts after its note and ends before it: the end may not lie
  // far on the head's other side.
  if (atStart ? end.x < head.left - 3 * w : end.x > head.right + 3 * w) return false;
  const bool below = arc.GetOrientation() == 1;
  // The band is lopsided towards the arc's outer side. For a head from y 100 to 120, an arc below
  // may end between 90 and 144, and an arc above between 76 and 130.
  const long long top = head.top - (below ? h / 2 : 6 * h / 5);
  const long long bottom = head.bottom + (below ? 6 * h / 5 : h / 2);
  if (end.y < top || end.y > bottom) return false;
  const long long centreX = (static_cast<long long>(head.left) + head.right) / 2;
  const long long centreY = (static_cast<long long>(head.top) + head.bottom) / 2;
  const long long dx = end.x - centreX;
  long long dy = end.y - centreY;
  // Doubling makes a point on the outer side count as further off, so of two heads at equal
  // distance the one not passed over wins if the caller takes the smaller value.
  if (below ? end.y > centreY : end.y < centreY) dy *= 2;
  const long long squared = dx * dx + dy * dy;
  // Both sides are squares, which saves the root: 25 is five diagonals squared. For a head 30 by
  // 20 the limit is 25 * 1300 = 32500; an end 100 across and 15 towards the outer side gives 10000
  // + 900 = 10900 and passes.
  if (squared >= 25 * (h * h + w * w)) return false;
  // The sum is computed in 64 bits and capped at the largest int, so a huge rectangle cannot turn
  // the distance negative.
  distance = static_cast<int>(std::min<long long>(squared, 0x7FFFFFFF));
  return true;
}
