// The effect hooks of the score-to-MIDI conversion: where a converted
// duration chunk, vertical event or spanner gets the MIDI note groups that
// shape how its notes sound. Each hook is called once per conversion of its
// element and may be called again for an element that already has its
// groups; the groups then take their notes again.
#include "midi/model/CScore2Midi.h"

#include "midi/model/CMidiAccelerando.h"
#include "midi/model/CMidiAccent.h"
#include "midi/model/CMidiAltTremolo.h"
#include "midi/model/CMidiArpeggio.h"
#include "midi/model/CMidiCrescendo.h"
#include "midi/model/CMidiFermata.h"
#include "midi/model/CMidiGlissando.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMordent.h"
#include "midi/model/CMidiSlur.h"
#include "midi/model/CMidiStaccatoTenuto.h"
#include "midi/model/CMidiTremolo.h"
#include "midi/model/CMidiTrill.h"
#include "midi/model/CMidiTurn.h"
#include "midi/model/CMidiVelocityAsMod.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongTremoloChunkData.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "services/CGProperties.h"

namespace {

// Hidden setting: repeat a stem's velocity as a modulation-wheel controller.
const UINT HIDDEN_PROPERTY_VELOCITY_AS_MOD = 1825;

bool VelocityAsModOn() {
  return g_Properties->GetHiddenPropertyValue_bool(HIDDEN_PROPERTY_VELOCITY_AS_MOD);
}

}  // namespace

void CScore2Midi::ConvertArticulations(CStemChunk* stem, CMidiMeasure* midiMeasure) {
  if (stem == nullptr) return;
  // The groups are made anew from the articulation marks, in the order the
  // marks are listed.
  stem->RemoveAllArticulationGroups();
  const CStemArticulation& marks = stem->GetArticulation();
  auto add = [stem](CMidiArticulationGroup* group) { stem->AddArticulationGroup(group); };
  if (marks.Get(CStemArticulation::kAccent) != 0) add(new CMidiAccent(MIDI_NO_ID, MIDI_GROUP_ACCENT));
  if (marks.Get(CStemArticulation::kStrongAccent) != 0) add(new CMidiAccent(MIDI_NO_ID, MIDI_GROUP_STRONG_ACCENT));
  const int sforzando = marks.Get(CStemArticulation::kSforzando);
  if (sforzando == 1) add(new CMidiAccent(MIDI_NO_ID, MIDI_GROUP_SFORZANDO));
  if (sforzando > 1) add(new CMidiAccent(MIDI_NO_ID, MIDI_GROUP_SFORZANDO_MORE));
  if (marks.Get(CStemArticulation::kStaccato) != 0) add(new CMidiStaccatoTenuto(MIDI_NO_ID, true));
  if (marks.Get(CStemArticulation::kTenuto) != 0) add(new CMidiStaccatoTenuto(MIDI_NO_ID, false));
  if (marks.Get(CStemArticulation::kInvertedMordent) != 0) add(new CMidiMordent(MIDI_NO_ID, false));
  if (marks.Get(CStemArticulation::kMordent) != 0) add(new CMidiMordent(MIDI_NO_ID, true));
  if (marks.Get(CStemArticulation::kTremolo) != 0) add(new CMidiTremolo(MIDI_NO_ID));
  if (marks.Get(CStemArticulation::kTurn) != 0) add(new CMidiTurn(MIDI_NO_ID));
  // A two-note tremolo takes the notes of its stems as each stem converts.
  if (auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(stem->GetLongTremolo()))
    ConvertLongChunk(tremolo, midiMeasure, nullptr);
  if (midiMeasure != nullptr) midiMeasure->MarkForRecalculation(false);
}

void CScore2Midi::ConvertFermata(CDurationChunk* chunk, CMidiMeasure*) {
  if (chunk == nullptr) return;
  auto* group = chunk->GetCorrespondingMidiFermata();
  if (chunk->GetFermata() == 0) {
    // A fermata taken off stops slowing the music.
    if (group != nullptr) {
      group->MarkAllForRecalculation();
      chunk->SetCorrespondingMidiFermata(nullptr);
    }
    return;
  }
  if (group == nullptr) {
    group = new CMidiFermata(MIDI_NO_ID);
    chunk->SetCorrespondingMidiFermata(group);
  }
  group->SetCorrespondingScoreDurationChunk(chunk);
  group->Reassociate();
  group->MarkAllForRecalculation();
}

void CScore2Midi::ConvertVelocityAsMod(CDurationChunk* chunk, CMidiMeasure*) {
  if (chunk == nullptr || !chunk->HasVelocity()) return;
  auto* group = chunk->GetCorrespondingMidiVelocityAsMod();
  if (!VelocityAsModOn()) {
    chunk->RemoveMidiVelocityAsMod();
    return;
  }
  if (group == nullptr) {
    group = new CMidiVelocityAsMod(MIDI_NO_ID);
    chunk->SetCorrespondingMidiVelocityAsMod(group);
  }
  group->SetCorrespondingScoreDurationChunk(chunk);
  group->Reassociate();
  group->MarkAllForRecalculation();
}

void CScore2Midi::ConvertArpeggio(CVerticalEventChunk* event, CMidiMeasure*) {
  auto* arpeggio = event != nullptr ? dynamic_cast<CArpeggioChunk*>(event->GetArpeggio()) : nullptr;
  if (arpeggio == nullptr) return;
  if (arpeggio->GetCorrespondingMidiArpeggio() == nullptr) {
    auto* group = new CMidiArpeggio(MIDI_NO_ID);
    group->SetCorrespondingScoreArpeggio(arpeggio);
  }
  arpeggio->ReassociateMidi();
}

int CScore2Midi::ConvertLongChunk(CLongChunkData* data, CMidiMeasure*, CMidiTrackEvent*) {
  if (data == nullptr) return 0;
  if (data->GetMidiGroupTwin() == nullptr) {
    const unsigned long type = data->GetType();
    if (type == CAccelerandoChunkData::kType) {
      if (auto* line = dynamic_cast<CTempoChunkData*>(data))
        (new CMidiAccelerando(MIDI_NO_ID))->SetCorrespondingScoreAccelerando(line);
    } else if (type == CCrescendoChunkData::kType || type == CHairpinChunkData::kType) {
      if (auto* dynamics = dynamic_cast<CDynamicsChunkData*>(data))
        (new CMidiCrescendo(MIDI_NO_ID))->SetCorrespondingScoreCrescendo(dynamics);
    } else if (type == CGlissChunkData::kType) {
      if (auto* gliss = dynamic_cast<CGlissChunkData*>(data)) (new CMidiGlissando(MIDI_NO_ID))->SetCorrespondingScoreGliss(gliss);
    } else if (type == CSlurChunkData::kType) {
      if (auto* slur = dynamic_cast<CSlurChunkData*>(data)) (new CMidiSlur(MIDI_NO_ID))->SetCorrespondingScoreSlur(slur);
    } else if (type == CTrillChunkData::kType) {
      if (auto* trill = dynamic_cast<CTrillChunkData*>(data)) (new CMidiTrill(MIDI_NO_ID))->SetCorrespondingScoreTrill(trill);
    } else if (type == CLongTremoloChunkData::kType) {
      // The score model cannot make a MIDI group itself: a two-note tremolo
      // gets the group that plays it here, on its first conversion.
      if (auto* tremolo = dynamic_cast<CLongTremoloChunkData*>(data))
        (new CMidiAltTremolo(MIDI_NO_ID))->SetCorrespondingScoreTremolo(tremolo);
    }
  }
  data->ReassociateMidi();
  return 0;
}
