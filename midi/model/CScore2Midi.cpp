#include "midi/model/CScore2Midi.h"

void CScore2Midi::ConvertScoreChunk(CMidiTrackEvent*) {}
