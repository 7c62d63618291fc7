#include "playback/state/CMidiNotePlayer.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/IMidiPlayback.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiPlayback.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/INoteAudition.h"

CMidiNote* CMidiNotePlayer::m_PlayedNote = nullptr;
CMidiDurationEndEvent* CMidiNotePlayer::m_NoteEnd = nullptr;

namespace {

const unsigned int kAuditionId = static_cast<unsigned int>(-1);
// The division the duration codes are counted in when no model is named.
const long kAuditionDivision = 120;

// What the MIDI root and the playback window call back.
class NotePlayerHook : public IMidiNotePlayer {
 public:
  void OnCloseMidi(CMidi* midi) override { CMidiNotePlayer::OnCloseMidi(midi); }
  void OnStopNote(CMidiNote* note) override { CMidiNotePlayer::OnStopNote(note); }
};
NotePlayerHook g_hook;

// What a score note calls when it is put in or moved: its MIDI twin sounds
// for half its notated length on the twin's instrument. A note without a
// twin (a score not linked to a MIDI model) stays silent.
class ScoreNoteAudition : public INoteAudition {
 public:
  void PlayNote(CNoteBaseChunk* note) override {
    CMidiNote* twin = note != nullptr ? note->GetCorrespondingMidiNote<CMidiNote>() : nullptr;
    if (twin == nullptr) return;
    CMidiNotePlayer::PlayNote(twin->GetPitch(), twin->GetDuration(MIDI_TIME_DISPLAY) / 2, twin->GetInstrument(), false);
  }
};
ScoreNoteAudition g_scoreAudition;

}  // namespace

void CMidiNotePlayer::StopNote() {
  CMidiPlayback* window = CMidiPlayback::GetInstance(false);
  if (window == nullptr || window->GetDurationEvent() == nullptr) return;
  // Ending with nothing in its place: the window sends the note-off and
  // forgets the event.
  window->PlayDurationEvent(nullptr, false);
}

void CMidiNotePlayer::PlayNote(int pitch, long duration, CMidiInstrument* instrument, bool hold) {
  StopNote();
  if (duration < 1 && !hold) return;
  ReleaseInstrument();
  delete m_PlayedNote;
  m_PlayedNote = new CMidiNote(kAuditionId, CMidiNote::ClampPitch(pitch), kVelocity, 0, duration);
  if (instrument != nullptr) {
    m_PlayedNote->SetInstrument(instrument);
    if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny()) {
      if (CMidi* midi = instrument->GetMidi())
        manager->RealizeMidiInstruments(midi);
      else
        manager->RealizeInstrument(instrument);
    }
  }
  m_NoteEnd = new CMidiDurationEndEvent(kAuditionId, m_PlayedNote, m_PlayedNote->GetEndType());
  m_PlayedNote->SetEnd(m_NoteEnd);
  if (CMidiPlayback* window = CMidiPlayback::GetInstance(false)) window->PlayDurationEvent(m_PlayedNote, hold);
}

void CMidiNotePlayer::PlayNote(CMidiNote* note) {
  StopNote();
  if (note == nullptr) return;
  const long duration = note->GetDuration(MIDI_TIME_PLAYED);
  if (duration > 0) PlayNote(note->GetPitch(), duration, note->GetInstrument(), false);
}

void CMidiNotePlayer::PlayNote(int pitch, QVF_DURATION value, CMidiInstrument* instrument) {
  PlayNote(pitch, CMidi::GetMidiTime(kAuditionDivision, value), instrument, false);
}

void CMidiNotePlayer::ReleaseInstrument() {
  CMidiInstrument* instrument = m_PlayedNote != nullptr ? m_PlayedNote->GetInstrument() : nullptr;
  if (instrument == nullptr) return;
  if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny()) {
    if (CMidi* midi = instrument->GetMidi())
      manager->UnrealizeMidiInstruments(midi);
    else
      manager->UnrealizeInstrument(instrument);
  }
  m_PlayedNote->SetInstrument(nullptr);
}

void CMidiNotePlayer::OnStopNote(CMidiNote* note) {
  if (note == nullptr || note != m_PlayedNote) return;
  ReleaseInstrument();
}

void CMidiNotePlayer::OnCloseMidi(CMidi* midi) {
  CMidiInstrument* instrument = m_PlayedNote != nullptr ? m_PlayedNote->GetInstrument() : nullptr;
  if (midi == nullptr || instrument == nullptr || instrument->GetMidi() != midi) return;
  StopNote();
  // Without a playback window nothing ended the note: the instrument is let
  // go here, before its model deletes it.
  ReleaseInstrument();
}

void CMidiNotePlayer::Install() {
  CMidi::SetNotePlayer(&g_hook);
  INoteAudition::Set(&g_scoreAudition);
}

void CMidiNotePlayer::Uninstall() {
  StopNote();
  ReleaseInstrument();
  delete m_PlayedNote;
  m_PlayedNote = nullptr;
  m_NoteEnd = nullptr;
  if (CMidi::GetNotePlayer() == &g_hook) CMidi::SetNotePlayer(nullptr);
  if (INoteAudition::Get() == &g_scoreAudition) INoteAudition::Set(nullptr);
}
