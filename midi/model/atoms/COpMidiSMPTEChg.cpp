/*
 * Reads and writes the whole offset as one value for the value-atom template.
 */
#include "midi/model/atoms/COpMidiSMPTEChg.h"

CMidiMetaSMPTEOffset COpMidiSMPTEChg::Get(const CMidiMetaSMPTE* event) { return event->GetOffset(); }

void COpMidiSMPTEChg::Set(CMidiMetaSMPTE* event, const CMidiMetaSMPTEOffset& value) { event->SetOffset(value); }
