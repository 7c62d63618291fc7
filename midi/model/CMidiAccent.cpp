/*
 * Raises the played velocity of a stem's notes by a percentage that depends on the group type,
 * working from the score velocity so that repeated recalculation does not accumulate.
 */
#include "midi/model/CMidiAccent.h"

#include "midi/model/CMidiNote.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CStemChunk.h"

namespace {

const int kSforzandoPercent = 30;
const int kEffectOff = 0x80;

}  // namespace

CMidiAccent::CMidiAccent(unsigned int id, MidiGroupType type) : CMidiArticulationGroup(type, id) {}

void CMidiAccent::RecalculateGroup(CMidiMeasure* measure) {
  auto* stem = dynamic_cast<CStemChunk*>(GetCorrespondingScoreStem());
  if (stem == nullptr) return;
  int percent = kSforzandoPercent;
  if (GetGroupType() == MIDI_GROUP_STRONG_ACCENT || GetGroupType() == MIDI_GROUP_ACCENT) {
    // The cast keeps the byte non-negative; bit 0x80 is the off switch and the low seven bits are
    // the percentage.
    const int stored = static_cast<unsigned char>(stem->GetArticulation().Get(CStemArticulation::kAccentPercent));
    if ((stored & kEffectOff) != 0) return;
    percent = stored & 0x7F;
  }
  for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) {
    CMidiNote* twin = MidiTwinOfNote(note);
    // Notes without a MIDI twin, in another measure or refused by ApplyGroup keep their velocity.
    if (twin == nullptr || twin->GetMeasure() != measure || !twin->ApplyGroup(this)) continue;
    const int velocity = note->GetVelocity();
    // A sforzando on velocity 80 gives 80 + 80 * 30 / 100 = 104.
    twin->SetVelocity(CMidiNote::ClampVelocity(velocity + velocity * percent / 100), true);
  }
}
