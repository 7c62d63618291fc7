// CMeasureChunkSorterByMeasureAndPosition: the strict order of measure
// chunks by bar (the index of their measure's bar), then by logical
// position. A chunk without a measure (or a measure without a bar) has bar
// -1.
#pragma once

class CMeasureChunk;

class CMeasureChunkSorterByMeasureAndPosition {
 public:
  bool operator()(const CMeasureChunk* a, const CMeasureChunk* b) const;
  static void FindPosition(const CMeasureChunk* chunk, int& bar, int& pos);
};
