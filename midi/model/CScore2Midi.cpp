#include "midi/model/CScore2Midi.h"

#include "score-model/elements/CTempoMarkChunk.h"

void CScore2Midi::ConvertScoreChunk(CMidiTrackEvent*) {}

int CScore2Midi::GetScoreTempoFromBPM(int bpm, QVF_DURATION unit, int dots) {
  long long base = CTempoMarkChunk::GetAbsBaseTime(unit, dots);
  if (base <= 0) return 0;
  return static_cast<int>(CTempoMarkChunk::GetAbsBaseTime(QVF_QUARTER, 0) * bpm / base);
}
