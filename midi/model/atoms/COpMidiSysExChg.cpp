/*
 * Reads and writes the event's data bytes as one vector for the value-atom template.
 */
#include "midi/model/atoms/COpMidiSysExChg.h"

#include "midi/model/CMidiSysExEvent.h"

std::vector<unsigned char> COpMidiSysExChg::Get(const CMidiSysExEvent* event) { return event->GetData(); }

void COpMidiSysExChg::Set(CMidiSysExEvent* event, const std::vector<unsigned char>& value) { event->SetData(value); }
