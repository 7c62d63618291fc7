#include "midi-ui/CMidiEventListBox.h"

#include "midi/model/CMidi.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiParam.h"
#include "midi/model/CMidiTrackEvent.h"
#include "operations/IScoreDocument.h"

unsigned CMidiEventListBox::KindBit(int status) {
  switch (status) {
    case 0x90: return kKindNoteOn;
    case 0x80: return kKindNoteOff;
    case 0xB0: return kKindController;
    case 0xFF: return kKindMeta;
    case 0xF0:
    case 0xF7: return kKindSysEx;
    case 0xC0: return kKindProgram;
    case 0xA0: return kKindKeyPressure;
    case 0xD0: return kKindChannelPressure;
    case 0xE0: return kKindPitchBend;
    default: return kKindOther;
  }
}

bool CMidiEventListBox::IsEventOfKind(const CMidiTrackEvent* event, unsigned mask) {
  return event != nullptr && (KindBit(event->GetStatus()) & mask) != 0;
}

bool CMidiEventListBox::HandleUserOperation(CMidiTrackEvent* event, std::vector<CMidiParam*>& params,
                                            std::vector<CWnd*>& editors) {
  CMidi* midi = event != nullptr ? event->GetMidi() : nullptr;
  IScoreDocument* document = midi != nullptr ? midi->GetDocument() : nullptr;
  if (document == nullptr || midi->GetOperator() == nullptr) return false;
  CMidiNote* note = dynamic_cast<CMidiNote*>(event);
  if (auto* end = dynamic_cast<CMidiDurationEndEvent*>(event); end != nullptr && note == nullptr)
    note = dynamic_cast<CMidiNote*>(end->GetMainDurationEvent());
  if (note != nullptr && document->HasScore()) return false;
  bool changed = false;
  const int count = event->GetParamCount();
  for (int i = 0; i < count && i < 10 && i < static_cast<int>(params.size()); ++i) {
    CMidiParam* param = params[static_cast<size_t>(i)];
    if (param == nullptr) continue;
    if (i < static_cast<int>(editors.size()) && editors[static_cast<size_t>(i)] != nullptr)
      param->UpdateFromControl(editors[static_cast<size_t>(i)]);
    if (param->UpdateInEvent(midi->GetOperator())) changed = true;
  }
  if (changed) midi->UpdateInstrumentAssignment();
  return changed;
}
