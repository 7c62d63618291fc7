/*
 * Holds the voice chunks that share one place in a measure, with their arpeggio, lyrics, dynamic,
 * tempo symbols and the visiting events in the neighbouring staves. The index in m_Voices is the
 * voice number and an empty slot is null, so the methods walk the slots and skip nulls. Loading
 * has two stages: Load reads identifiers into m_LoadIDs, and ConnectSelfTo later turns them into
 * pointers. Inserting or removing a chunk refreshes the arpeggio and the measure's time positions.
 * Lyric and grace changes run as atoms when an operator is given and act directly when it is null.
 */
#include "score-model/elements/CVerticalEventChunk.h"

#include "score-model/elements/CTabulatureStemChunk.h"

#include "score-model/elements/CStemChunk.h"

#include <algorithm>
#include <climits>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CTextDataDrawer.h"
#include "score-base/styled-text/CTextData.h"
#include "score-model/atoms/COpVeGrace.h"
#include "score-model/atoms/COpVeLyric.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CVerticalEventOrganizer.h"
#include "score-model/elements/CVisitingVe.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/IScoreMidiConversion.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CRemovedObjectList.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"

CVerticalEventChunk::CVerticalEventChunk(unsigned int id)
    : CVeBaseChunk(id, kType),
      m_Voices{nullptr, nullptr, nullptr, nullptr},
      m_pArpeggio(nullptr),
      m_nTimePos(0),
      m_nGraceOffset(0),
      m_bGrace(false),
      m_nEditedLyricLine(-1),
      m_pVisitingAbove(nullptr),
      m_pVisitingBelow(nullptr),
      m_pDynamic(nullptr) {}

CVerticalEventChunk::~CVerticalEventChunk() {
  // The visiting events are not deleted here. They only lose their pointer back to this event, and
  // DestroyVisitingEvents is the method that takes them out of their measures.
  if (m_pVisitingAbove != nullptr) m_pVisitingAbove->SetOwner(nullptr);
  if (m_pVisitingBelow != nullptr) m_pVisitingBelow->SetOwner(nullptr);
  // Each slot is emptied before its chunk is deleted, so a chunk that looks for itself in the
  // event while it is being destroyed finds no slot.
  for (CDurationChunk*& voice : m_Voices) {
    CDurationChunk* chunk = voice;
    voice = nullptr;
    delete chunk;
  }
  // The arpeggio finds itself no longer held and leaves the event alone.
  CChunk* arpeggio = m_pArpeggio;
  m_pArpeggio = nullptr;
  delete arpeggio;
  // Uses the setter and not a plain assignment, so that the dynamic drops this event from its
  // governed events and keeps no dangling pointer.
  SetDyna(nullptr);
  // The loop walks a copy: a symbol that answers with DeassociateTempoSymbol erases from
  // m_TempoSymbols, which would invalidate the iterator of a loop over the member itself.
  const std::list<CLongChunkData*> tempos = m_TempoSymbols;
  for (CLongChunkData* tempo : tempos) tempo->DeassociateChunkDirect(this);
  m_TempoSymbols.clear();
}

// Refuses null and keeps each symbol once, so repeated calls do no harm. The event does not own
// the symbols.
void CVerticalEventChunk::AssociateTempoSymbol(CLongChunkData* tempo) {
  if (tempo != nullptr && std::find(m_TempoSymbols.begin(), m_TempoSymbols.end(), tempo) == m_TempoSymbols.end())
    m_TempoSymbols.push_back(tempo);
}

void CVerticalEventChunk::DeassociateTempoSymbol(CLongChunkData* tempo) { m_TempoSymbols.remove(tempo); }

// Forgets the linked objects without deleting them or telling them. A destructor that runs
// afterwards finds nothing to release: the slots are null, SetDyna and SetClef return at once, and
// the tempo list is empty. Whoever calls this must therefore dispose of the voices and the
// arpeggio by other means.
void CVerticalEventChunk::ReleaseForDisposal() {
  for (CDurationChunk*& voice : m_Voices) voice = nullptr;
  m_pArpeggio = nullptr;
  m_pVisitingAbove = nullptr;
  m_pVisitingBelow = nullptr;
  m_pDynamic = nullptr;
  m_TempoSymbols.clear();
  m_pClef = nullptr;
  SetMeasureDirect(nullptr);
}

// Selection and copy marks.

void CVerticalEventChunk::Unselect() {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->Unselect();
  if (m_pArpeggio != nullptr) m_pArpeggio->Unselect();
  CVeBaseChunk::Unselect();
}

void CVerticalEventChunk::ToCopy(bool toCopy) {
  CVeBaseChunk::ToCopy(toCopy);
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->ToCopy(toCopy);
  if (m_pArpeggio != nullptr) m_pArpeggio->ToCopy(toCopy);
}

bool CVerticalEventChunk::SelectedToCopy() {
  bool any = false;
  // The loop goes on after the first hit, so that each voice gets the call, which here also sets a
  // copy mark and not just answers a question.
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->SelectedToCopy()) any = true;
  // The mark is written to the field because ToCopy would overwrite the marks of the single
  // voices. The arpeggio has no say of its own and follows the event.
  m_bToCopy = any ? TRUE : FALSE;
  if (m_pArpeggio != nullptr) m_pArpeggio->ToCopy(any);
  return IsToCopy();
}

void CVerticalEventChunk::ToCopyVoice(int voice, bool clearOthers) {
  ToCopyVoices(&voice, 1, clearOthers);
}

// Marks the listed slots that are filled. With slots 0 and 1 filled and the list {0, 2}, slot 0 is
// marked, slot 2 is skipped as empty, and slot 1 loses its mark only with clearOthers. Without
// clearOthers, marks from earlier calls stay and add up.
void CVerticalEventChunk::ToCopyVoices(const int* voices, int count, bool clearOthers) {
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot) {
    if (m_Voices[slot] == nullptr) continue;
    const bool listed = std::find(voices, voices + count, slot) != voices + count;
    if (listed) {
      m_Voices[slot]->ToCopy(true);
      // The base version marks the event alone; this class's own ToCopy would mark all the voices
      // with it.
      CVeBaseChunk::ToCopy(true);
    } else if (clearOthers) {
      m_Voices[slot]->ToCopy(false);
    }
  }
}

// Type 0 accepts any kind of voice chunk. A selected arpeggio is not looked at, so an event with
// nothing else selected returns false.
bool CVerticalEventChunk::HasSelected(unsigned long type) {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->IsSelected() && (type == 0 || chunk->GetType() == type)) return true;
  return false;
}

bool CVerticalEventChunk::ReadyToMultiMove() { return HasSelected(0); }

void CVerticalEventChunk::FindSelectedChunks(std::list<CChunk*>& out) const {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->IsSelected()) out.push_back(chunk);
}

void CVerticalEventChunk::FindAllChunks(std::list<CChunk*>& out) const {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) out.push_back(chunk);
}

void CVerticalEventChunk::UnhighlightAll() {
  Unhighlight();
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->UnhighlightAll();
  if (m_pArpeggio != nullptr) m_pArpeggio->Unhighlight();
}

// Record and loading.

namespace {

// A record's fixed fields after the measure chunk's: the grace flag, the
// voices' and the arpeggio's slots and the count of lyric lines.
const unsigned int kFixedBytes = 1 + (VE_VOICE_COUNT + 1) * 4 + 1;

}  // namespace

void CVerticalEventChunk::PrepareLoadData() {
  // A measure chunk's lists (the parent first) and the voices' slots, made
  // at once.
  static_assert(kSubList == 2, "the slots are the third list");
  m_LoadIDs.Shape({1, 0, VE_VOICE_COUNT + 1});
}

// Records one voice's identifier for ConnectVoice to match later, as Load does from a record. A
// slot outside the voices is ignored, so the arpeggio's place at the end of the list cannot be set
// from here.
void CVerticalEventChunk::AddStemID(unsigned int id, int slot) {
  if (slot < 0 || slot >= VE_VOICE_COUNT) return;
  if (m_LoadIDs.size() != 3 || m_LoadIDs[kSubList].size() != VE_VOICE_COUNT + 1) PrepareLoadData();
  m_LoadIDs[kSubList][slot] = id;
}

bool CVerticalEventChunk::Load(CQVFLoader& loader) {
  CVeBaseChunk::Load(loader);
  // The third list must have its full size before the loop below writes through a raw pointer,
  // which checks no bounds.
  if (m_LoadIDs.size() != 3 || m_LoadIDs[kSubList].size() != VE_VOICE_COUNT + 1) PrepareLoadData();
  int count = 0;
  // The list stands at its size: its places are filled through one pointer.
  unsigned int* const slots = m_LoadIDs[kSubList].begin();
  // With four voices the run is 1 + 5 * 4 + 1 = 22 bytes. The reads inside must add up to
  // kFixedBytes, so a new fixed field has to change the constant, this block and SaveContents
  // together.
  CQVFFieldReader::ReadRun(loader, kFixedBytes, [&](auto& fields) {
    m_bGrace = fields.GetValue(1) == 1;
    for (int slot = 0; slot <= VE_VOICE_COUNT; ++slot) slots[slot] = fields.GetValue(4);
    count = static_cast<int>(fields.GetValue(1));
  });
  m_Lyrics.clear();
  // The count comes from the stream, so the loop also ends when the data runs out. A count of 200
  // over a record cut after three syllables does not go on to make the remaining lines.
  for (int line = 0; line < count && !loader.HasReadPastEnd(); ++line) {
    CLyricSyllabe syllable;
    if (!syllable.LoadSelf(loader)) break;
    m_Lyrics.push_back(syllable);
  }
  return !loader.HasReadPastEnd();
}

// Writes the fields in the order and widths that Load reads: one byte for grace, four for each
// voice, four for the arpeggio, one for the count, then the syllables. A change on one side needs
// the same change on the other.
void CVerticalEventChunk::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CVeBaseChunk::SaveContents(saver, onlyMarked);
  saver.AddValue(m_bGrace ? 1 : 0, 1);
  for (CDurationChunk* chunk : m_Voices) {
    // When only marked chunks are saved, an unmarked voice is written as 0. SaveSubChunks applies
    // the same test, so an identifier written here has its chunk's record saved too.
    const bool written = chunk != nullptr && (!onlyMarked || chunk->IsToCopy());
    saver.AddValue(written ? chunk->GetID() : 0, 4);
  }
  saver.AddValue(m_pArpeggio != nullptr ? m_pArpeggio->GetID() : 0, 4);
  if (m_Lyrics.size() > static_cast<size_t>(VE_MAX_LYRIC_LINES)) {
    // The count byte would wrap and every later record would be misread.
    saver.AddValue(0, 1);
    saver.MarkFailed(IDS_SAVE_COUNT_OVERFLOW);
    return;
  }
  saver.AddValue(static_cast<unsigned int>(m_Lyrics.size()), 1);
  for (const CLyricSyllabe& syllable : m_Lyrics)
    if (!syllable.SaveSelf(saver)) saver.MarkFailed(IDS_SAVE_COUNT_OVERFLOW);
}

void CVerticalEventChunk::SaveSubChunks(CQVFSaver& saver, bool onlyMarked) {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && (!onlyMarked || chunk->IsToCopy())) chunk->Save(saver, onlyMarked);
  if (m_pArpeggio != nullptr && (!onlyMarked || m_pArpeggio->IsToCopy())) m_pArpeggio->Save(saver, onlyMarked);
}

// Second stage of loading: offers one loaded object to the event, which takes it only if its
// identifier stands in the slots. Voice chunks and arpeggios are handled here, other kinds go to
// the base class, and null is ignored.
void CVerticalEventChunk::ConnectSelfTo(CScoreObject* object) {
  if (object == nullptr) return;
  const unsigned long type = object->GetType();
  if (CDurationChunk::IsDurationType(type)) {
    ConnectVoice(static_cast<CDurationChunk*>(object));
  } else if (type == kArpeggioType) {
    // Like a voice chunk, the arpeggio must name this event as its own.
    if (HasLoadedSlots() && m_pArpeggio == nullptr && m_LoadIDs[kSubList][kArpeggioSlot] == object->GetID() &&
        object->IsOnList(0, GetID()))
      m_pArpeggio = static_cast<CChunk*>(object);
  } else {
    CVeBaseChunk::ConnectSelfTo(object);
  }
}

[[gnu::noinline]] void CVerticalEventChunk::ConnectVoice(CDurationChunk* chunk) {
  if (!HasLoadedSlots()) return;
  // A chunk belongs to the one event its own record names, and fills one
  // slot: a damaged stream that lists it twice must not make two owners.
  if (FindStem(chunk) >= 0 || !chunk->NamesEventID_Load(GetID())) return;
  // The position of the identifier decides the voice: with the loaded slots {0, 57, 0, 0}, chunk
  // 57 becomes voice 1. A slot that is already filled is passed over and never replaced.
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot) {
    if (m_LoadIDs[kSubList][slot] != chunk->GetID() || m_Voices[slot] != nullptr) continue;
    // A chunk that another event already holds stays there, so that it is not deleted by two
    // destructors.
    if (chunk->GetVerticalEvent() != nullptr && chunk->GetVerticalEvent() != this) return;
    // The slot is written directly because InsertStem would recalculate the arpeggio and the time
    // positions for each chunk, while the other voices may not be connected yet.
    m_Voices[slot] = chunk;
    chunk->SetVerticalEventDirect(this);
    return;
  }
}

// Destroys an event that has no voice chunk left and returns true. The caller must not touch the
// event after that. False means it has at least one chunk and was left as it is.
bool CVerticalEventChunk::RemoveSelfIfInvalid(CRemovedObjectList* removed) {
  if (HasStems()) return false;
  if (removed != nullptr) {
    // The identifiers are noted before the removal, since neither the event nor its arpeggio can
    // be asked for them afterwards.
    removed->Add(GetID(), GetType());
    // The arpeggio goes with its event.
    if (m_pArpeggio != nullptr) removed->Add(m_pArpeggio->GetID(), m_pArpeggio->GetType());
  }
  // An event that names a measure which does not list it (a damaged file)
  // is destroyed here: the measure would not do it.
  if (GetMeasure() != nullptr && GetMeasure()->ContainsChunk(this))
    RemoveSelfFromMeasure(GetMeasure(), true, nullptr);
  else
    delete this;
  return true;
}

void CVerticalEventChunk::AddToList(CScoreObjectList& list) {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->AddToList(list);
  if (m_pArpeggio != nullptr) m_pArpeggio->AddToList(list);
  list.push_back(this);
}

// Drawing and placement.

unsigned int CVerticalEventChunk::GetMainCommand(CStaffRect*) { return 0; }

int CVerticalEventChunk::GetNumberNotes() const {
  int count = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->GetType() == CStemChunk::kType)
      count += static_cast<CStemChunk*>(chunk)->GetNumNotes();
  return count;
}

// Averages over the single notes of all stems, not over the stems, and the integer division drops
// the fraction. Notes with 80, 90 and 92 give 262 / 3 = 87. An event without notes returns 0 and
// avoids the division.
int CVerticalEventChunk::GetVelocity() const {
  int count = 0, sum = 0;
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr || chunk->GetType() != CStemChunk::kType) continue;
    for (CNoteChunk* note : static_cast<CStemChunk*>(chunk)->GetNotes().GetList()) {
      sum += note->GetParam(NOTE_PARAM_VELOCITY);
      ++count;
    }
  }
  return count > 0 ? sum / count : 0;
}

// Gives all notes of the event the same value, so differences between them that GetVelocity had
// averaged are lost. The method opens no operation of its own.
void CVerticalEventChunk::SetVelocity(CScoreOperator* op, int velocity) {
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr || chunk->GetType() != CStemChunk::kType) continue;
    for (CNoteChunk* note : static_cast<CStemChunk*>(chunk)->GetNotes().GetList())
      note->SetParam(op, NOTE_PARAM_VELOCITY, velocity);
  }
}

void CVerticalEventChunk::DrawLedgerLines(CScoreDC* dc, int staffOffset) {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->DrawLedgerLines(dc, staffOffset);
}

void CVerticalEventChunk::PostRecogRecalculation() {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->PostRecogRecalculation();
}

void CVerticalEventChunk::StoreMidiPitches() {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->StoreMidiPitches();
}

void CVerticalEventChunk::RemoveIncompleteSymbols(CScoreOperator* op) {
  // The chunks are collected first because a removal may change m_Voices or even the event itself.
  // The second loop reads only this local list.
  std::vector<CDurationChunk*> incomplete;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && !chunk->IsComplete()) incomplete.push_back(chunk);
  for (CDurationChunk* chunk : incomplete) chunk->Remove(op, nullptr);
}

MidiPitchesList CVerticalEventChunk::GenerateMidiPitchesList() const {
  MidiPitchesList list;
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk != nullptr && chunk->GetType() == CStemChunk::kType)
      static_cast<CStemChunk*>(chunk)->GenerateMidiPitchesList(list);
    else if (chunk != nullptr && chunk->GetType() == CTabulatureStemChunk::kType)
      static_cast<CTabulatureStemChunk*>(chunk)->GenerateMidiPitchesList(list);
  }
  // Sorted once, after all voices have added their pitches, so that the order runs across the
  // whole event and not voice by voice.
  list.Sort();
  return list;
}

void CVerticalEventChunk::CreateNoteMidiPitchList(std::list<NoteMidiPitch>& list, int staffClassBits) const {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->GetType() == CStemChunk::kType)
      static_cast<CStemChunk*>(chunk)->CreateNoteMidiPitchList(list, staffClassBits);
}

void CVerticalEventChunk::MassPitchChange(CScoreOperator* op, int from, int to) {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->IsSelected()) chunk->MassPitchChange(op, from, to);
}

// One voice chunk of any kind is enough. An arpeggio or lyrics alone do not make an event
// complete, which agrees with the test in RemoveSelfIfInvalid.
bool CVerticalEventChunk::IsComplete() const { return HasStems(); }

CChunk* CVerticalEventChunk::FindSubChunkByID(unsigned int id) {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->GetID() == id) return chunk;
  if (m_pArpeggio != nullptr && m_pArpeggio->GetID() == id) return m_pArpeggio;
  return nullptr;
}

// Measure membership.

bool CVerticalEventChunk::InsertSelfToMeasure(CMeasure* measure) {
  if (!CVeBaseChunk::InsertSelfToMeasure(measure)) return false;
  // The event's notes change the accidental state that runs on to later events, so the whole
  // measure is set up again and not just the newcomer.
  measure->SetupClefAndSignaturesinVEs();
  return true;
}

bool CVerticalEventChunk::RemoveSelfFromMeasure(CMeasure* measure, bool deleteIt, CScoreObjectList* removed) {
  // Only the measure that holds the event may remove it. Another measure or null returns false
  // with nothing changed.
  if (measure == nullptr || measure != GetMeasure()) return false;
  // The voices are listed now, because with deleteIt the base call below can end the event and
  // nothing could be read from it afterwards.
  if (removed != nullptr)
    for (CDurationChunk* chunk : m_Voices)
      if (chunk != nullptr) removed->push_back(chunk);
  // For the same reason the visiting events go before the base call. They are passed no list, so
  // they do not appear among the removed objects.
  DestroyVisitingEvents(nullptr);
  return CVeBaseChunk::RemoveSelfFromMeasure(measure, deleteIt, removed);
}

void CVerticalEventChunk::DestroyVisitingEvents(CScoreObjectList* removed) {
  for (CVisitingVe** slot : {&m_pVisitingAbove, &m_pVisitingBelow}) {
    CVisitingVe* visiting = *slot;
    if (visiting == nullptr) continue;
    *slot = nullptr;
    // The slot and the back pointer are both cleared before the removal, so that the visiting
    // event has no way back into this one while it is being destroyed.
    visiting->SetOwner(nullptr);
    // A visiting event that never got into a measure has no measure to delete it, so it is deleted
    // here.
    if (visiting->GetMeasure() != nullptr)
      visiting->RemoveSelfFromMeasure(visiting->GetMeasure(), true, removed);
    else
      delete visiting;
  }
}

void CVerticalEventChunk::SetLogicalPos(int pos) {
  CVeBaseChunk::SetLogicalPos(pos);
  // Visiting events stand at the same position in their own measures as their owner, so they move
  // with it. The voices are told last, when the new position holds everywhere.
  for (CVisitingVe* visiting : {m_pVisitingAbove, m_pVisitingBelow})
    if (visiting != nullptr) visiting->MoveTo(nullptr, pos);
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->OnPositionChange();
}

// Voice slots.

bool CVerticalEventChunk::InsertStem(CDurationChunk* chunk, int& voice) {
  if (chunk == nullptr) return false;
  // While the chunk does not name this event, the chunk itself carries out the insertion. On this
  // path the voice argument is neither read nor written here.
  if (chunk->GetVerticalEvent() != this) return chunk->InsertSelfToVE(this);
  if (FindStem(chunk) >= 0) return false;
  // -1 asks for the lowest free slot, and the caller gets the choice back through the reference:
  // with slots 0 and 2 taken it becomes 1. In a full event it stays -1, which CanAddVoice rejects.
  if (voice == -1) voice = FindFreeVoice();
  if (!CanAddVoice(voice)) return false;
  m_Voices[voice] = chunk;
  RecalculateArpeggio();
  // The chunk's length can shift the events after this one, so the measure works out its time
  // positions again.
  if (GetMeasure() != nullptr) GetMeasure()->SetupTimePositions(false);
  return true;
}

// Only empties the slot. The chunk is not deleted and its pointer to the event is not changed
// here, so the caller remains responsible for both. The event stays in its measure even when this
// was its last chunk.
void CVerticalEventChunk::RemoveStem(CDurationChunk* chunk) {
  const int slot = FindStem(chunk);
  if (slot < 0) return;
  m_Voices[slot] = nullptr;
  RecalculateArpeggio();
  if (GetMeasure() != nullptr) GetMeasure()->SetupTimePositions(false);
}

// Moves a chunk to another slot and finds a place for the one it displaces. With A in 0 and B in
// 1, moving A to 1 with previousVoice -1 swaps the two. With previousVoice 2 and that slot free, B
// goes to 2 and slot 0 is left empty. A chunk the event does not hold is ignored.
void CVerticalEventChunk::ChangeStemVoice(CDurationChunk* chunk, int voice, int previousVoice) {
  if (voice < 0 || voice >= VE_VOICE_COUNT) return;
  const int from = FindStem(chunk);
  if (from < 0) return;
  CDurationChunk* holder = m_Voices[voice];
  // Emptied before anything is placed: if the target is free or the displaced chunk goes
  // elsewhere, nothing later clears this slot, and the chunk would stand in two.
  m_Voices[from] = nullptr;
  if (holder != nullptr && holder != chunk) {
    // The displaced chunk takes the given slot, or the chunk's old one when
    // that is not a slot.
    const int to = previousVoice >= 0 && previousVoice < VE_VOICE_COUNT && m_Voices[previousVoice] == nullptr
                       ? previousVoice
                       : from;
    m_Voices[to] = holder;
    holder->SetVoice(to);
  }
  m_Voices[voice] = chunk;
  chunk->SetVoice(voice);
  if (GetMeasure() != nullptr) GetMeasure()->SetupTimePositions(false);
}

// Entry i names the old slot whose content moves to slot i: {2, 0, 1, 3} brings the chunk of slot
// 2 to slot 0, that of 0 to 1 and that of 1 to 2.
bool CVerticalEventChunk::ReorderVoices(const int* order) {
  bool used[VE_VOICE_COUNT] = {false, false, false, false};
  // The order must name each slot exactly once, since a repeated entry would put one chunk in two
  // slots and lose another. The check is finished before the first change, so false leaves the
  // event as it was.
  for (int i = 0; i < VE_VOICE_COUNT; ++i) {
    if (order[i] < 0 || order[i] >= VE_VOICE_COUNT || used[order[i]]) return false;
    used[order[i]] = true;
  }
  CDurationChunk* old[VE_VOICE_COUNT];
  std::copy(std::begin(m_Voices), std::end(m_Voices), old);
  for (int i = 0; i < VE_VOICE_COUNT; ++i) {
    m_Voices[i] = old[order[i]];
    if (m_Voices[i] != nullptr) m_Voices[i]->SetVoice(i);
  }
  if (GetMeasure() != nullptr) GetMeasure()->SetupTimePositions(false);
  return true;
}

// Moves the chunks down to the lowest slots and keeps their order: {empty, A, empty, B} becomes
// {A, B, empty, empty}.
void CVerticalEventChunk::CompressStems() {
  int next = 0;
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot) {
    if (m_Voices[slot] == nullptr) continue;
    CDurationChunk* chunk = m_Voices[slot];
    // Cleared before the write below, because a chunk that is already in place has next equal to
    // slot, and clearing afterwards would wipe it out.
    m_Voices[slot] = nullptr;
    m_Voices[next++] = chunk;
  }
}

void CVerticalEventChunk::ManageStemPositions() { CVerticalEventOrganizer(this).Organize(); }

int CVerticalEventChunk::FindStem(const CDurationChunk* chunk) const {
  // Without this test a null argument would match the first empty slot and be reported as found.
  if (chunk == nullptr) return -1;
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot)
    if (m_Voices[slot] == chunk) return slot;
  return -1;
}

bool CVerticalEventChunk::HasStems() const {
  return std::any_of(std::begin(m_Voices), std::end(m_Voices), [](CDurationChunk* c) { return c != nullptr; });
}

int CVerticalEventChunk::FindFreeVoice() const {
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot)
    if (m_Voices[slot] == nullptr) return slot;
  return -1;
}

bool CVerticalEventChunk::CanAddVoice(int voice) const {
  return voice >= 0 && voice < VE_VOICE_COUNT && m_Voices[voice] == nullptr;
}

int CVerticalEventChunk::GetVoicesCount(bool stemsOnly) const {
  int count = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && (!stemsOnly || chunk->GetType() == CDurationChunk::kStemType)) ++count;
  return count;
}

// Steps through the filled slots: null gives the first chunk, and each result passed back gives
// the next until null ends the walk. A chunk that is not in this event ends it at once.
CDurationChunk* CVerticalEventChunk::GetNextStem(const CDurationChunk* chunk) const {
  int slot = 0;
  if (chunk != nullptr) {
    slot = FindStem(chunk);
    if (slot < 0) return nullptr;
    ++slot;
  }
  for (; slot < VE_VOICE_COUNT; ++slot)
    if (m_Voices[slot] != nullptr) return m_Voices[slot];
  return nullptr;
}

CDurationChunk* CVerticalEventChunk::GetStemByDrawPriority(int priority) const {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->GetDrawPriority() == priority) return chunk;
  return nullptr;
}

// Fills out with slot numbers, lowest drawing priority first, and returns how many there are. The
// caller's array needs VE_VOICE_COUNT places. Slots 0, 1 and 3 with priorities 12, 10 and 11 give
// 1, 3, 0.
int CVerticalEventChunk::GetVoiceDrawingOrder(int* out) const {
  int count = 0;
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot)
    if (m_Voices[slot] != nullptr) out[count++] = slot;
  // A pairwise exchange sort: few entries, and equal priorities keep their
  // slot order.
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      if (m_Voices[out[j]]->GetDrawPriority() < m_Voices[out[i]]->GetDrawPriority()) std::swap(out[i], out[j]);
  return count;
}

int CVerticalEventChunk::GetMaxDur() const {
  // -1 means that there is no voice chunk. This method and GetMinDur compare GetDuration values,
  // whereas the TimeDur methods compare GetLogTimeDur lengths and return 0 for an empty event.
  int result = -1;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::max(result, static_cast<int>(chunk->GetDuration()));
  return result;
}

int CVerticalEventChunk::GetMinDur() const {
  int result = -1;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && (result == -1 || chunk->GetDuration() < result)) result = chunk->GetDuration();
  return result;
}

int CVerticalEventChunk::GetVoiceTimeDur(int voice, bool nominal) const {
  CDurationChunk* chunk = GetStem(voice);
  return chunk != nullptr ? chunk->GetLogTimeDur(nominal) : 0;
}

int CVerticalEventChunk::GetMaxTimeDur(bool nominal) const {
  int result = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::max(result, chunk->GetLogTimeDur(nominal));
  return result;
}

int CVerticalEventChunk::GetMinTimeDur(bool nominal) const {
  int result = 0;
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr) continue;
    const int length = chunk->GetLogTimeDur(nominal);
    // Chunks of length 0 are left out, since one of them would otherwise always win: 0, 480 and
    // 240 give 240. A result of 0 therefore means that no chunk has a length.
    if (length != 0 && (result == 0 || length < result)) result = length;
  }
  return result;
}

// Bounds.

int CVerticalEventChunk::GetRecogPosLeft() const {
  // The bounds start at opposite extremes, so an event without chunks reports a left of 0x7FFFFFFF
  // and a right of 0. Such a result must not be used as a rectangle.
  int result = 0x7FFFFFFF;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::min(result, chunk->GetRecogPosLeft());
  return result;
}

int CVerticalEventChunk::GetRecogPosTop() const {
  int result = 0x7FFFFFFF;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::min(result, chunk->GetRecogPosTop());
  return result;
}

int CVerticalEventChunk::GetRecogPosRight() const {
  int result = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::max(result, chunk->GetRecogPosRight());
  return result;
}

int CVerticalEventChunk::GetRecogPosBottom() const {
  int result = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::max(result, chunk->GetRecogPosBottom());
  return result;
}

int CVerticalEventChunk::GetUpEnd() const {
  // Here larger values lie higher, the reverse of the recognition bounds above, so the upper end
  // is the maximum. An empty event gives 0 here and 0x7FFFFFFF in GetDownEnd, which leaves a
  // maximum or minimum taken over several events unchanged.
  int result = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::max(result, chunk->GetUpEnd(false));
  return result;
}

int CVerticalEventChunk::GetDownEnd() const {
  int result = 0x7FFFFFFF;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::min(result, chunk->GetDownEnd(false));
  return result;
}

int CVerticalEventChunk::CalculateLeftSize() const {
  int result = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::max(result, chunk->CalculateLeftSize());
  return result;
}

int CVerticalEventChunk::CalculateRightSize() const {
  int result = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) result = std::max(result, chunk->CalculateRightSize());
  return result;
}

// Neighbours.

CVerticalEventChunk* CVerticalEventChunk::GetNextVE(bool inMeasure, bool skipGrace) const {
  const CMeasure* measure = GetMeasure();
  if (measure == nullptr) return nullptr;
  // Inside the measure the search ends at its last event. Otherwise the staff is asked, which can
  // go on into the following measures. An event outside a measure, or a measure without a staff,
  // has no neighbour. Asking GetNextChunk for kType is what makes the cast valid.
  if (inMeasure)
    return skipGrace ? measure->GetNextNoGraceVEInMeasure(this)
                     : static_cast<CVerticalEventChunk*>(measure->GetNextChunk(this, kType));
  const CStaff* staff = measure->GetStaff();
  if (staff == nullptr) return nullptr;
  return skipGrace ? staff->GetNextNoGraceVE(this) : staff->GetNextVE(this);
}

CVerticalEventChunk* CVerticalEventChunk::GetPrevVE(bool inMeasure, bool skipGrace) const {
  const CMeasure* measure = GetMeasure();
  if (measure == nullptr) return nullptr;
  if (inMeasure)
    return skipGrace ? measure->GetPrevNoGraceVEInMeasure(this)
                     : static_cast<CVerticalEventChunk*>(measure->GetPrevChunk(this, kType));
  const CStaff* staff = measure->GetStaff();
  if (staff == nullptr) return nullptr;
  return skipGrace ? staff->GetPrevNoGraceVE(this) : staff->GetPrevVE(this);
}

// Lyrics.

CLyricSyllabe CVerticalEventChunk::GetLyric(int verse) const {
  // A verse the event does not have reads as an empty syllable, so callers need not compare
  // against the number of lines first.
  if (verse < 0 || verse >= GetNumLyricLines()) return CLyricSyllabe();
  return m_Lyrics[verse];
}

int CVerticalEventChunk::GetLyricWidth(int verse) const {
  if (verse < 0 || verse >= GetNumLyricLines()) return 0;
  return m_Lyrics[verse].GetWidth();
}

void CVerticalEventChunk::RecalculateLyricSize(CDC* dc) {
  CMeasure* measure = GetMeasure();
  CScore* score = measure != nullptr ? measure->GetScore() : nullptr;
  CETextStyleMgr* styles = score != nullptr ? &score->GetTextStyles() : nullptr;
  // Lyrics are set in text style 1 (style 0 when the score has no second).
  const int style = styles != nullptr && styles->GetSize() > 1 ? 1 : 0;
  for (CLyricSyllabe& syllable : m_Lyrics) {
    // The width is set to 0 and not just left alone, because a syllable that was emptied or became
    // line text would otherwise keep its earlier measurement.
    if (syllable.IsEmpty() || syllable.IsLineText()) {
      syllable.SetWidth(0);
      continue;
    }
    CTextData text(syllable.GetText(), style);
    CTextDataDrawer drawer(dc, &text, styles, 100.0, true);
    syllable.SetWidth(drawer.GetTextWidthFast());
  }
}

int CVerticalEventChunk::GetNumNonEmptyLyric() const {
  return static_cast<int>(
      std::count_if(m_Lyrics.begin(), m_Lyrics.end(), [](const CLyricSyllabe& s) { return !s.IsEmpty(); }));
}

// Stores a syllable and lets the list grow as needed: with one line present, setting verse 2
// resizes to three, numbers the gap at index 1 as verse 1 and stores the syllable at index 2. The
// syllable keeps the verse number it came with, so the caller sets that beforehand.
bool CVerticalEventChunk::SetLyricLineDirect(const CLyricSyllabe& syllable, int verse) {
  if (verse < 0 || verse >= VE_MAX_LYRIC_LINES) return false;
  const size_t before = m_Lyrics.size();
  if (before < static_cast<size_t>(verse) + 1) {
    // Clearing a line beyond the end changes nothing and counts as success. Growing the list would
    // only add empty lines for OptimizeLyric to take off again.
    if (syllable.IsEmpty()) return true;
    m_Lyrics.resize(verse + 1);
    for (int line = static_cast<int>(before); line < verse; ++line) m_Lyrics[line].SetVerse(line);
  }
  m_Lyrics[verse] = syllable;
  // Only empty lines at the end are dropped. One in the middle stays, because the index in the
  // list is the verse number and the lines below it must not move.
  if (syllable.IsEmpty()) OptimizeLyric();
  if (m_Lyrics.size() != before) MeasureLyricLinesChanged();
  if (verse == 0)
    if (IScoreMidiConversion* conversion = IScoreMidiConversion::Get()) conversion->LyricChanged(this);
  return true;
}

void CVerticalEventChunk::OptimizeLyric() {
  while (!m_Lyrics.empty() && m_Lyrics.back().IsEmpty()) m_Lyrics.pop_back();
}

void CVerticalEventChunk::MeasureLyricLinesChanged() {
  CMeasure* measure = GetMeasure();
  if (measure == nullptr) return;
  // The whole measure is counted again, because when this event loses a line only the other events
  // can tell whether the maximum falls.
  int lines = 0;
  for (const CMeasureChunk* chunk : measure->GetChunks())
    if (chunk->GetType() == kType)
      lines = std::max(lines, static_cast<const CVerticalEventChunk*>(chunk)->GetNumLyricLines());
  measure->SetNumLyricLines(lines);
}

// Grace notes.

void CVerticalEventChunk::ResetGraceDurationData() {
  m_nGraceOffset = 0;
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr) chunk->SetLentTime(0);
}

// Context.

CClefChunk* CVerticalEventChunk::GetClef(int reference) const {
  // Notes on a neighbouring staff are read in the clef of the visiting event there. Without a
  // visiting event the answer is the event's own clef, as it is for any other reference.
  if (reference == VE_REFERENCE_ABOVE && m_pVisitingAbove != nullptr) return m_pVisitingAbove->GetClef();
  if (reference == VE_REFERENCE_BELOW && m_pVisitingBelow != nullptr) return m_pVisitingBelow->GetClef();
  return GetClef();
}

const CAccidentalModifiers& CVerticalEventChunk::GetAccidentalModifiers(int reference) const {
  if (reference == VE_REFERENCE_ABOVE && m_pVisitingAbove != nullptr) return m_pVisitingAbove->GetAccidentalsBefore();
  if (reference == VE_REFERENCE_BELOW && m_pVisitingBelow != nullptr) return m_pVisitingBelow->GetAccidentalsBefore();
  return m_AccidentalsBefore;
}

CVisitingVe* CVerticalEventChunk::GetVisitingVe(int reference, bool create) {
  CVisitingVe** slot = reference == VE_REFERENCE_ABOVE   ? &m_pVisitingAbove
                       : reference == VE_REFERENCE_BELOW ? &m_pVisitingBelow
                                                         : nullptr;
  if (slot == nullptr) return nullptr;
  if (*slot != nullptr || !create) return *slot;
  CMeasure* measure = GetMeasure();
  CStaff* staff = GetStaff();
  if (measure == nullptr || staff == nullptr || staff->GetSystemManager() == nullptr) return nullptr;
  // The identifier is consumed even when no neighbouring measure exists.
  const unsigned int id = staff->GetSystemManager()->GetIDGen().GetNewID();
  CMeasure* neighbour =
      reference == VE_REFERENCE_ABOVE ? measure->GetUpMeasure(false) : measure->GetDownMeasure(false);
  if (neighbour == nullptr) return nullptr;
  CVisitingVe* visiting = new CVisitingVe(id, this, reference);
  // The position is set before the insertion, so that the neighbouring measure receives the event
  // already in its place.
  visiting->SetLogicalPos(GetLogicalPos());
  *slot = visiting;
  visiting->InsertSelfToMeasure(neighbour);
  // The new event still lacks the clef and accidental state of its place, and a walk through the
  // neighbouring measure fills them in.
  neighbour->SetupClefAndSignaturesinVEs();
  return visiting;
}

// Only forgets the pointer. It neither deletes the visiting event nor takes it out of its measure.
void CVerticalEventChunk::RemoveVisitingVE(CVisitingVe* visiting) {
  if (m_pVisitingAbove == visiting) m_pVisitingAbove = nullptr;
  if (m_pVisitingBelow == visiting) m_pVisitingBelow = nullptr;
}

void CVerticalEventChunk::SetupAccidentalModifiers(CAccidentalModifiers& running) {
  SetupAccidentalModifiers(running, VE_REFERENCE_OWN, m_AccidentalsBefore, m_AccidentalsAfter);
}

void CVerticalEventChunk::SetupAccidentalModifiers(CAccidentalModifiers& running, int reference,
                                                   CAccidentalModifiers& before, CAccidentalModifiers& after) {
  // The state is copied before the notes change it and again after, and running goes on to the
  // next event. If a stem here enters a sharp, before lacks it, after has it, and the next event
  // starts with it.
  before = running;
  // The stems enter their notes' accidentals on the reference's staff.
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->GetType() == CStemChunk::kType)
      static_cast<CStemChunk*>(chunk)->ApplyAccidentals(running, reference);
  after = running;
}

void CVerticalEventChunk::OnChangeAccidentalPitch() {
  // Notes of this event can stand on the staves above and below, so the measures of the visiting
  // events are set up again too. The arpeggio follows last, once the accidentals are settled.
  if (GetMeasure() != nullptr) GetMeasure()->SetupClefAndSignaturesinVEs();
  for (CVisitingVe* visiting : {m_pVisitingAbove, m_pVisitingBelow})
    if (visiting != nullptr && visiting->GetMeasure() != nullptr) visiting->GetMeasure()->SetupClefAndSignaturesinVEs();
  RecalculateArpeggio();
}

void CVerticalEventChunk::SetArpeggio(CChunk* arpeggio) {
  // Dropping the arpeggio needs its own branch: RecalculateArpeggio returns at once when there is
  // none, and the measure's MIDI twin would not be marked. The old arpeggio is not deleted here.
  const bool dropped = arpeggio == nullptr && m_pArpeggio != nullptr;
  m_pArpeggio = arpeggio;
  if (dropped) {
    MarkMidiTwin();
    return;
  }
  RecalculateArpeggio();
}

void CVerticalEventChunk::RecalculateArpeggio() {
  auto* arpeggio = dynamic_cast<CArpeggioChunk*>(m_pArpeggio);
  if (arpeggio == nullptr) return;
  arpeggio->ReassociateMidi();
  MarkMidiTwin();
}

void CVerticalEventChunk::MarkMidiTwin() {
  if (GetMeasure() != nullptr) GetMeasure()->MarkMidiTwinForRecalculation();
}

// Recognition.

void CVerticalEventChunk::SetupDravingPriorityByRecognition() {
  int slots[VE_VOICE_COUNT];
  int count = 0;
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot)
    if (m_Voices[slot] != nullptr) slots[count++] = slot;
  // Ranks the chunks from left to right by recognised position and numbers them from 10: left
  // edges 40, 25 and 60 in slots 0, 1 and 2 give the priorities 11, 10 and 12. The stable sort
  // leaves chunks with equal edges in slot order.
  std::stable_sort(slots, slots + count, [this](int a, int b) {
    return m_Voices[a]->GetRecogPosLeft() < m_Voices[b]->GetRecogPosLeft();
  });
  for (int rank = 0; rank < count; ++rank)
    m_Voices[slots[rank]]->SetParamDirect(STEM_PARAM_DRAW_PRIORITY, rank + 10);
}

CNoteChunk* CVerticalEventChunk::Recog_FindNoteHeadForTie(const IRecognisedArc& arc, bool leftEnd,
                                                          int& distance) const {
  // The distance works both ways: only a head nearer than the value passed in is taken, and the
  // value then drops to that head's distance. A caller can pass the same variable through several
  // events and keep the last non-null result as the nearest. With null it is unchanged.
  CNoteChunk* best = nullptr;
  for (CDurationChunk* chunk : m_Voices) {
    if (chunk == nullptr || chunk->GetType() != CStemChunk::kType) continue;
    for (CNoteChunk* note : static_cast<CStemChunk*>(chunk)->GetNotes().GetList()) {
      int d = 0;
      if (note->Recog_IsNoteHeadForTie(arc, leftEnd, d) && d < distance) {
        distance = d;
        best = note;
      }
    }
  }
  return best;
}

void CVerticalEventChunk::PostRecog_ManageTies(CScoreOperator* op) {
  for (CDurationChunk* chunk : m_Voices)
    if (chunk != nullptr && chunk->GetType() == CStemChunk::kType) static_cast<CStemChunk*>(chunk)->PostRecog_ManageTies(op);
}

// Undoable changes.

bool CVerticalEventChunk::SetLyricLine(CScoreOperator* op, int verse, const CLyricSyllabe& syllable) {
  if (verse < 0 || verse >= VE_MAX_LYRIC_LINES) return false;
  if (op == nullptr) return SetLyricLineDirect(syllable, verse);
  op->BeginOperation(IDS_UNDO_LYRIC);
  auto* atom = new COpVeLyric(this, verse, syllable);
  const bool done = op->ExecuteAtom(atom);
  // An atom that failed is still owned here and is deleted, while one that succeeded is left to
  // the operator. The operation is finished in both cases, so the begin and finish calls stay
  // paired.
  if (!done) delete atom;
  op->FinishOperation();
  return done;
}

bool CVerticalEventChunk::SetLyricLine(CScoreOperator* op, int verse, const CString& text, char separator) {
  return SetLyricLine(op, verse, CLyricSyllabe(text, separator, verse));
}

namespace {

// A line moved to another verse takes that verse's number.
CLyricSyllabe AsVerse(CLyricSyllabe syllable, int verse) {
  syllable.SetVerse(verse);
  return syllable;
}

}  // namespace

bool CVerticalEventChunk::InsertLyricLine(CScoreOperator* op, int verse) {
  if (verse < 0 || verse >= VE_MAX_LYRIC_LINES) return false;
  const int last = GetNumLyricLines() - 1;
  // The last line would move past what an event can hold.
  if (last + 1 >= VE_MAX_LYRIC_LINES && !GetLyric(last).IsEmpty()) return false;
  if (op != nullptr) op->BeginOperation(IDS_UNDO_LYRIC);
  for (int line = last; line >= verse; --line) SetLyricLine(op, line + 1, AsVerse(GetLyric(line), line + 1));
  SetLyricLine(op, verse, AsVerse(CLyricSyllabe(), verse));
  if (op != nullptr) op->FinishOperation();
  return true;
}

void CVerticalEventChunk::RemoveLyricLine(CScoreOperator* op, int verse) {
  const int last = GetNumLyricLines() - 1;
  if (verse < 0 || verse > last) return;
  if (op != nullptr) op->BeginOperation(IDS_UNDO_LYRIC);
  // Each line from verse on takes the one after it, so that the lines below
  // the removed one move up in order; the last becomes empty.
  for (int line = verse; line < last; ++line) SetLyricLine(op, line, AsVerse(GetLyric(line + 1), line));
  SetLyricLine(op, last, AsVerse(CLyricSyllabe(), last));
  if (op != nullptr) op->FinishOperation();
}

void CVerticalEventChunk::SetGrace(CScoreOperator* op, bool grace) {
  if (op == nullptr) {
    SetGraceDirect(grace);
    return;
  }
  op->BeginOperation(0);
  auto* atom = new COpVeGrace(this, grace);
  // Ownership of the atom is as in SetLyricLine: it is deleted here only if it failed. The caller
  // is not told which case occurred.
  if (!op->ExecuteAtom(atom)) delete atom;
  op->FinishOperation();
}

// Fixes the chunk in the given slot to that voice and frees others whose fixed voice differs from
// their slot. For voice 1, a chunk in slot 0 that was fixed to 1 is set to -1, while one in slot 2
// fixed to 2 keeps its setting.
void CVerticalEventChunk::SetPermanentVoice(CScoreOperator* op, int voice) {
  for (int slot = 0; slot < VE_VOICE_COUNT; ++slot) {
    CDurationChunk* chunk = m_Voices[slot];
    if (chunk == nullptr) continue;
    if (slot == voice)
      chunk->SetPermanentVoice(op, voice);
    else if (chunk->GetPermanentVoice() != -1 && chunk->GetPermanentVoice() != slot)
      chunk->SetPermanentVoice(op, -1);
  }
}

// Leaves the old dynamic's list before joining the new one's, so the event is governed by one
// dynamic at most. Setting the same dynamic again does nothing, and null just detaches.
void CVerticalEventChunk::SetDyna(CDynaSymbolChunk* dynamic) {
  if (dynamic == m_pDynamic) return;
  if (m_pDynamic != nullptr) m_pDynamic->RemoveGovernedEvent(this);
  m_pDynamic = dynamic;
  if (dynamic != nullptr) dynamic->AddGovernedEvent(this);
}
