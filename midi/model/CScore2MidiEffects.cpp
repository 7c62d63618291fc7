// The effect hooks of the score-to-MIDI conversion: where a converted
// duration chunk, vertical event or spanner hands its notes to the MIDI note
// groups that shape how they sound. Each hook is called once per conversion
// of its element and may be called again for an element that already has
// its group; the group then takes its notes again.
#include "midi/model/CScore2Midi.h"

void CScore2Midi::ConvertArticulations(CStemChunk*, CMidiMeasure*) {}

void CScore2Midi::ConvertFermata(CDurationChunk*, CMidiMeasure*) {}

void CScore2Midi::ConvertVelocityAsMod(CDurationChunk*, CMidiMeasure*) {}

void CScore2Midi::ConvertArpeggio(CVerticalEventChunk*, CMidiMeasure*) {}

int CScore2Midi::ConvertLongChunk(CLongChunkData*, CMidiMeasure*, CMidiTrackEvent*) { return 0; }
