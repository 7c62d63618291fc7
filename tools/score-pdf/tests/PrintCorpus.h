// A small corpus of pieces written through the score model, as an editor
// would: bars and staves, clefs and a time signature, notes and chords at
// their beats, beams, lyrics, dynamics, hairpins, slurs, articulations, dotted
// notes and chord symbols; the bars are spaced and the
// piece saved as a native file. Each piece knows how many noteheads it holds
// and how many staves a line of it has.
#pragma once

#include <string>
#include <vector>

#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

class CScore;

// The document a corpus score lives in, written or loaded: its settings
// with their defaults and the identifier generator.
class CorpusDocument : public IScoreDocument {
 public:
  CorpusDocument() { BuildDocumentProperties(&m_Properties); }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  CScoreIdGenerator m_Generator;
  IPropertiesOwner m_Properties;
  CScore* m_pScore = nullptr;
};

struct CorpusPiece {
  std::string name;     // file stem
  int staves = 0;       // staves of one line of music
  int linesPerStaff = 5;
  int noteheads = 0;    // notes written (chords count every note)
  bool tablature = false;
};

// Writes the piece `name` to `path` (a native score file); the returned
// record describes it. Names: "piano", "quartet", "accidentals",
// "duet" (two parts; not among CorpusPieceNames, which are one part each),
// "orchestra", "tablature", "song", "phrases".
CorpusPiece WriteCorpusPiece(const std::string& name, const std::string& path);

// Loads a score file into score, in document, and lays it out into pages as
// the printer does; false when it cannot be read.
bool LoadAndLayOut(const std::string& file, CorpusDocument& document, CScore& score);

// Every piece's name.
std::vector<std::string> CorpusPieceNames();
