/*
 * Reads and writes the event's bytes as one vector for the value-atom template.
 */
#include "midi/model/atoms/COpMidiMetaDataChg.h"

#include "midi/model/CMidiMetaData.h"

std::vector<unsigned char> COpMidiMetaDataChg::Get(const CMidiMetaData* event) { return event->GetData(); }

void COpMidiMetaDataChg::Set(CMidiMetaData* event, const std::vector<unsigned char>& value) { event->SetData(value); }
