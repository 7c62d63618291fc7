/*
 * Reads and writes the event's number as one value for the value-atom template.
 */
#include "midi/model/atoms/COpMidiMetaNumberChg.h"

#include "midi/model/CMidiMetaNumber.h"

unsigned int COpMidiMetaNumberChg::Get(const CMidiMetaNumber* event) { return event->GetValue(); }

void COpMidiMetaNumberChg::Set(CMidiMetaNumber* event, const unsigned int& value) { event->SetValue(value); }
