// Measure chunks for the measure tests: a plain one that accepts positions
// from a given one up to a limit (proposing the lower bound otherwise), and
// a free symbol. Both draw nothing.
#pragma once

#include <climits>

#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CMeasureSimplePosChunk.h"
#include "score-model/elements/CScoreUnits.h"

class TestMeasureChunk : public CMeasureChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("zMch");

  // canFrom -1: every position is acceptable.
  TestMeasureChunk(unsigned int id, int pos, int canFrom) : CMeasureChunk(id, kType), m_nFrom(canFrom) {
    SetLogicalPos(pos);
  }
  TestMeasureChunk(unsigned int id, unsigned long type) : CMeasureChunk(id, type), m_nFrom(-1) {}

  void SetLimit(int limit) { m_nLimit = limit; }
  bool CanBeMovedTo(int pos, int* alternative) override {
    if (m_nFrom < 0 || (pos >= m_nFrom && pos <= m_nLimit)) return true;
    if (alternative != nullptr) *alternative = m_nFrom;
    return false;
  }
  void CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, std::list<int>&, unsigned long) override {}
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }

 private:
  int m_nFrom;
  int m_nLimit = INT_MAX;
};

class TestSimplePosChunk : public CMeasureSimplePosChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("zSym");

  explicit TestSimplePosChunk(unsigned int id, int pitchEx = PITCHEX_FREE_SYMBOL_DEFAULT)
      : CMeasureSimplePosChunk(id, kType, pitchEx) {}

  void CalculateChunkRectangles(CRectManager<CStaffRect>*, int, int, std::list<int>&, unsigned long) override {}
  void Draw(CScoreDC*, CStaffRect*, unsigned long, bool) override {}
  unsigned int GetMainCommand(CStaffRect*) override { return 0; }
};
