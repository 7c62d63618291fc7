// CStemSorterByMeasureAndPosition: the strict order of duration chunks by
// bar (the index of their event's measure's bar), then by their event's
// logical position. A chunk without an event has the key (-1, -1) and so
// comes first.
#pragma once

class CDurationChunk;

class CStemSorterByMeasureAndPosition {
 public:
  bool operator()(const CDurationChunk* a, const CDurationChunk* b) const;
  static void FindPosition(const CDurationChunk* chunk, int& bar, int& pos);
};
