// The document the score benchmarks hand to their score and operator: it
// holds the score and the identifier generator, and has no MIDI model.
#pragma once

#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"

class CScore;

class BenchDocument : public IScoreDocument {
 public:
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
};
