// The gatherers of the NIFF import: a file spreads a slur, tie, tuplet or
// multi-syllable lyric over several chunks naming a common identifier; these
// collect the pieces while a staff is walked and create the score symbols
// once both ends are known. They own nothing in the score.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "framework/foundation/CString.h"

class CDurationChunk;
class CNiffScoreCreator;
class CNoteChunk;
class CStemChunk;

class CSlurData {
 public:
  void AddBeg(CStemChunk* stem, short id, int direction, int hidden);
  void AddEnd(CStemChunk* stem, short id);
  // Every slur with both ends; direction 1 places it below. Then empty.
  void InsertSlurs(CNiffScoreCreator* creator);
  size_t Size() const { return m_Slurs.size(); }

 private:
  struct Slur {
    CStemChunk* begin = nullptr;
    CStemChunk* end = nullptr;
    int direction = 0;
    int hidden = 0;
  };
  std::map<short, Slur> m_Slurs;
};

class CTieBegs {
 public:
  void AddBeg(CNoteChunk* note, int direction, int hidden) { m_Ties.push_back({note, direction, hidden}); }
  void InsertTies(CNiffScoreCreator* creator);

 private:
  struct Tie {
    CNoteChunk* note;
    int direction;
    int hidden;
  };
  std::deque<Tie> m_Ties;
};

// Lyric texts by identifier: syllables are split at "\-".
class CLyricData {
 public:
  void Add(const CString& text, short id) { m_Texts[id] = text; }
  CString GetSyllable(short id);
  bool IsEmpty(short id) const { return m_Texts.find(id) == m_Texts.end(); }

 private:
  std::map<short, CString> m_Texts;
};

// Tuplets waiting for the next stem.
class CTuplData {
 public:
  struct Record {
    short id = -1;
    unsigned char nodes = 0;
    unsigned char seen = 0;
    unsigned char actual = 0;
    unsigned char normal = 0;
    int placement = 0;
    int hidden = 0;
  };
  void DesTuplet(int actual, int normal, short nodes, short id, int placement, int hidden);
  bool RefTuplet(int id);
  bool GetWaiting(Record& out);

 private:
  std::vector<short> m_Waiting;
  std::map<short, Record> m_Records;
};

class CMapBarlType {
 public:
  static int EnumVal(int place, int thick);
  static int GetTypeENF(int code);
};
