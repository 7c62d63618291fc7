// The gatherers of the NIFF import: a file spreads a slur, tie, tuplet or
// multi-syllable lyric over several chunks naming a common identifier; these
// collect the pieces while a staff is walked and create the score symbols
// once both ends are known. They own nothing in the score.
#pragma once

#include <deque>
#include <map>
#include <vector>

#include "framework/foundation/CPoint.h"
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

// Pedal marks by identifier: the points the file gives a pedal, its kind
// and its two values, gathered until the pedal is drawn.
class CPedalData {
 public:
  struct Record {
    std::vector<CPoint> points;
    unsigned char kind = 0;
    int a = 0;
    int b = 0;
  };
  // The record of id (a fresh one when absent) gets p appended, and kind,
  // a and b stored.
  void AddBeg(CPoint p, unsigned char kind, int a, short id, int b);
  // p appended to the record of id; nothing for an unknown id.
  void Add(CPoint p, short id);
  const Record* Find(short id) const {
    const auto it = m_Records.find(id);
    return it == m_Records.end() ? nullptr : &it->second;
  }

 private:
  std::map<short, Record> m_Records;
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

// Trills by their ends, x in score units ((-1, -1) while an end is not
// known).
class CTrilData {
 public:
  void AddBeg(CPoint p, unsigned char accidental, int id, int hidden) {
    m_Trills.push_back({p, CPoint(-1, -1), accidental, id, hidden});
  }
  void AddLong(CPoint begin, CPoint end, unsigned char accidental, int hidden) {
    m_Trills.push_back({begin, CPoint(end.x, begin.y + 1), accidental, -1, hidden});
  }
  void AddShort(CPoint p, unsigned char accidental, int hidden) { m_Trills.push_back({p, p, accidental, -1, hidden}); }
  // A copy of the first open trill of the identifier, ending at p.
  void AddEnd(CPoint p, unsigned char accidental, int id);
  // Every trill whose ends are known; the list is emptied.
  void InsertTrills(CNiffScoreCreator* creator);
  size_t Size() const { return m_Trills.size(); }

 private:
  struct Trill {
    CPoint begin;
    CPoint end;
    unsigned char accidental;
    int id;
    int hidden;
  };
  std::deque<Trill> m_Trills;
};

// A chord symbol's text split into root, bass, kind, extension and
// alterations (roots: 1 C to 7 B, +64 sharp, +128 flat; 0 none).
class CChordAnalysis {
 public:
  explicit CChordAnalysis(const CString& text);
  void GetInfo(unsigned char& root, unsigned char& bass, CString& kind, CString& extension,
               CString& alterations) const;

 private:
  unsigned char m_nRoot = 0;
  unsigned char m_nBass = 0;
  CString m_strKind, m_strExtension, m_strAlterations;
};

class CMapBarlType {
 public:
  static int EnumVal(int place, int thick);
  static int GetTypeENF(int code);
};
