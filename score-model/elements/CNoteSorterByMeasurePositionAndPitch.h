// CNoteSorterByMeasurePositionAndPitch: the strict order of noteheads by
// the bar and position of their stem's event, then by pitchEx.
#pragma once

class CNoteChunk;
class CStemChunk;

class CNoteSorterByMeasurePositionAndPitch {
 public:
  bool operator()(const CNoteChunk* a, const CNoteChunk* b) const;
  static void FindPosition(const CStemChunk* stem, int& bar, int& pos);
};
