// A small corpus of pieces written through the score model, as an editor
// would: bars and staves, clefs and a time signature, notes and chords at
// their beats, beams, lyrics, dynamics, slurs and chord symbols; the bars are spaced and the
// piece saved as a native file. Each piece knows how many noteheads it holds
// and how many staves a line of it has.
#pragma once

#include <string>
#include <vector>

struct CorpusPiece {
  std::string name;     // file stem
  int staves = 0;       // staves of one line of music
  int linesPerStaff = 5;
  int noteheads = 0;    // notes written (chords count every note)
  bool tablature = false;
};

// Writes the piece `name` to `path` (a native score file); the returned
// record describes it. Names: "piano", "quartet", "accidentals",
// "orchestra", "tablature", "song".
CorpusPiece WriteCorpusPiece(const std::string& name, const std::string& path);

// Every piece's name.
std::vector<std::string> CorpusPieceNames();
