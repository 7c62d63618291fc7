/*
 * Changes the played length of a stem's notes for staccato or tenuto, one measure at a time. The
 * percentage comes from the score stem, whose notes are matched to their MIDI twins, and
 * COrnamentChain sets the result. Tied pieces that follow are marked as automatic and listed once
 * each.
 */
#include "midi/model/CMidiStaccatoTenuto.h"

#include <algorithm>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/COrnamentChain.h"
#include "midi/model/MidiComparers.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CStemChunk.h"

CMidiStaccatoTenuto::CMidiStaccatoTenuto(unsigned int id, bool staccato)
    : CMidiArticulationNoteAddingGroup(staccato ? MIDI_GROUP_STACCATO : MIDI_GROUP_TENUTO, id),
      m_bStaccato(staccato) {}

bool CMidiStaccatoTenuto::RemoveNote(CMidiNote* note) {
  bool viaNote = CMidiArticulationNoteAddingGroup::RemoveNote(note);
  if (note->GetMeasure() != nullptr) RemoveAddedNotes(note->GetMeasure(), true);
  return viaNote;
}

void CMidiStaccatoTenuto::RecalculateGroup(CMidiMeasure* measure) {
  auto* stem = dynamic_cast<CStemChunk*>(GetCorrespondingScoreStem());
  if (stem == nullptr || measure->GetTrack() == nullptr) return;
  // The cast keeps the byte in 0 to 255, so that bit 7 can be tested as the off switch and the low
  // seven bits read as the percentage.
  const int stored = static_cast<unsigned char>(stem->GetArticulation().Get(
      m_bStaccato ? CStemArticulation::kStaccatoPercent : CStemArticulation::kTenutoPercent));
  if ((stored & 0x80) != 0) return;
  const long percent = stored & 0x7F;
  const long barLength = measure->GetMeasureDuration();
  for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) {
    CMidiNote* twin = MidiTwinOfNote(note);
    if (twin == nullptr || twin->GetMeasure() != measure || twin->GetNextTiedNote() != nullptr ||
        !twin->ApplyGroup(this))
      continue;
    const long d = twin->GetDuration(MIDI_TIME_PLAYED);
    // For 480 ticks, a staccato of 50 gives 240 and a tenuto of 10 gives 480 + 48 = 528.
    long length = m_bStaccato ? d * percent / 100 : d + percent * d / 100;
    // A small percentage can divide down to 0, and the note still keeps one tick.
    length = std::max(length, 1L);
    const long inBar = twin->GetTime(MIDI_TIME_PLAYED);
    // With no next bar to take a tied piece, a note of 528 ticks that starts at 1680 in a bar of
    // 1920 is cut to 240.
    if (measure->GetNextMeasure() == nullptr && inBar + length > barLength) length = barLength - inBar;
    if (length <= 0) continue;
    COrnamentChain::SetPlayedLength(measure->GetTrack(), twin, length);
    for (CMidiNote* piece = twin->GetNextTiedNote(); piece != nullptr; piece = piece->GetNextTiedNote()) {
      piece->SetAutomaticGroup(this);
      if (std::find(GetAddedNotes().begin(), GetAddedNotes().end(), piece) == GetAddedNotes().end())
        GetAddedNotes().push_back(piece);
    }
  }
  GetAddedNotes().sort(MidiTrackEventComparerSamePart);
}
