/*
 * Turns the loudness of a stem's notes into one modulation-wheel event placed where the stem
 * starts. Assigning a chunk moves the group from the old chunk's measures to the new one's and
 * collects the note twins; RecalculateGroup then creates, updates or deletes the controller from
 * the current state of score and twins. The controller pointer is shared by the recalculation, the
 * removal and the callback for outside deletion, so it is cleared before the event goes.
 */
#include "midi/model/CMidiVelocityAsMod.h"

#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"

namespace {

const int kModulationWheel = 1;

CMidiMeasure* VelocityMeasureOf(CMidiMeasure* measure) {
  return measure != nullptr && measure->GetSystem() != nullptr ? measure->GetSystem()->GetTempoMeasure() : nullptr;
}

}  // namespace

CMidiVelocityAsMod::CMidiVelocityAsMod(unsigned int id)
    : CMidiNoteGroup(MIDI_GROUP_VELOCITY_AS_MOD, id), m_pChunk(nullptr), m_pController(nullptr), m_bRemoving(false) {}

CMidiVelocityAsMod::~CMidiVelocityAsMod() {
  RemoveModWheel();
  SetCorrespondingScoreDurationChunk(nullptr);
}

void CMidiVelocityAsMod::SetCorrespondingScoreDurationChunk(CDurationChunk* chunk) {
  if (chunk != m_pChunk) {
    RemoveModWheel();
    CMidiMeasure* own = MidiTwinOfChunkMeasure(m_pChunk);
    CMidiMeasure* tempo = VelocityMeasureOf(own);
    // Both measures are looked up while the old chunk is still known; after that the group has no
    // chunk during its removal from them.
    m_pChunk = nullptr;
    if (own != nullptr) own->RemoveGroup(this);
    // When the measure is itself the tempo measure, the comparison keeps the group from leaving or
    // joining it twice.
    if (tempo != nullptr && tempo != own) tempo->RemoveGroup(this);
    m_pChunk = chunk;
    own = MidiTwinOfChunkMeasure(chunk);
    tempo = VelocityMeasureOf(own);
    if (own != nullptr) own->AddGroup(this);
    if (tempo != nullptr && tempo != own) tempo->AddGroup(this);
  }
  ReassociateNotes();
}

void CMidiVelocityAsMod::ReassociateNotes() {
  RemoveAllNotes();
  if (m_pChunk == nullptr || m_pChunk->GetType() == CDurationChunk::kRestType) return;
  for (CNoteBaseChunk* note = m_pChunk->GetFirstNote(); note != nullptr; note = m_pChunk->GetNextNote(note)) {
    CMidiNote* twin = MidiTwinOfNote(note);
    if (twin != nullptr && twin->GetMeasure() != nullptr) InsertNote(twin);
  }
}

void CMidiVelocityAsMod::Reassociate() {
  CMidiNoteGroup::Reassociate();
  ReassociateNotes();
}

void CMidiVelocityAsMod::RemoveAutomaticEvent(CMidiTrackEvent* event) {
  if (!m_bRemoving && event == m_pController) m_pController = nullptr;
}

void CMidiVelocityAsMod::RemoveModWheel() {
  if (m_pController == nullptr) return;
  // With the flag set and the pointer already cleared, a RemoveAutomaticEvent call arriving during
  // the removal changes nothing.
  m_bRemoving = true;
  CMidiControlEvent* controller = m_pController;
  m_pController = nullptr;
  if (controller->GetMeasure() != nullptr)
    controller->RemoveSelf();
  else
    delete controller;
  m_bRemoving = false;
}

void CMidiVelocityAsMod::RecalculateGroup(CMidiMeasure*) {
  CMidiMeasure* own = MidiTwinOfChunkMeasure(m_pChunk);
  if (m_pChunk == nullptr || !m_pChunk->HasVelocity() || own == nullptr || own->GetSystem() == nullptr ||
      own->GetTrack() == nullptr || m_pChunk->GetFirstNote() == nullptr) {
    RemoveModWheel();
    return;
  }
  // The mean of the played velocities of the notes that have a twin; the
  // instrument of the first such note. A stem none of whose notes has a
  // twin (live conversion switched off) plays no controller.
  long sum = 0;
  long count = 0;
  CMidiNote* first = nullptr;
  for (CNoteBaseChunk* note = m_pChunk->GetFirstNote(); note != nullptr; note = m_pChunk->GetNextNote(note)) {
    CMidiNote* twin = MidiTwinOfNote(note);
    if (twin == nullptr) continue;
    if (first == nullptr) first = twin;
    sum += twin->GetVelocity(MIDI_TIME_PLAYED);
    ++count;
  }
  if (first == nullptr) {
    RemoveModWheel();
    return;
  }
  long offset = 0;
  // Only the offset is wanted here; the returned duration is dropped. The offset is limited to the
  // bar's end.
  CScore2Midi::GetMidiDuration(m_pChunk, own, offset);
  if (m_pController == nullptr) m_pController = new CMidiControlEvent(NewMidiID(own));
  m_pController->SetAutomaticGroup(this);
  m_pController->SetControllerNumber(kModulationWheel);
  m_pController->SetInstrument(first->GetInstrument());
  const long average = sum / count;
  // The multiplication comes first to keep precision: an average of 64 gives 64 * 16383 / 128 =
  // 8191, and 127 gives 16255.
  m_pController->SetValue(static_cast<int>(average * 16383 / 128));
  own->GetTrack()->MoveEvent(m_pController, own->GetSystem()->GetStartTime() + offset, false);
}
