/*
 * Reads and writes the event's text as one string for the value-atom template.
 */
#include "midi/model/atoms/COpMidiTextChg.h"

#include "midi/model/CMidiMetaText.h"

CString COpMidiTextChg::Get(const CMidiMetaText* event) { return event->GetText(); }

void COpMidiTextChg::Set(CMidiMetaText* event, const CString& value) { event->SetText(value); }
