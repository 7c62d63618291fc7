/*
 * Gathers pieces of symbols until they can be used. Slurs, pedals, lyrics and tuplets sit in maps
 * by identifier, so a later piece finds its record, while ties wait in a queue. Slurs and ties are
 * handed to the CNiffScoreCreator; tuplets also keep a stack of identifiers that GetWaiting takes
 * from the top. The barline mapping holds no state.
 */
#include "file-formats/niff/CNiffGatherers.h"

#include "file-formats/niff/CNiffScoreCreator.h"

void CSlurData::AddBeg(CStemChunk* stem, short id, int direction, int hidden) {
  Slur& slur = m_Slurs[id];
  slur.begin = stem;
  slur.direction = direction;
  slur.hidden = hidden;
}

void CSlurData::AddEnd(CStemChunk* stem, short id) { m_Slurs[id].end = stem; }

void CSlurData::InsertSlurs(CNiffScoreCreator* creator) {
  // A slur with one end missing is skipped here and dropped by the clear below.
  for (const auto& [id, slur] : m_Slurs)
    if (slur.begin != nullptr && slur.end != nullptr) creator->InsertSlur(slur.begin, slur.end, slur.direction == 1);
  m_Slurs.clear();
}

void CTieBegs::InsertTies(CNiffScoreCreator* creator) {
  while (!m_Ties.empty()) {
    const Tie tie = m_Ties.front();
    m_Ties.pop_front();
    creator->InsertTie(tie.note, tie.direction != -1, tie.hidden != 0);
  }
}

void CPedalData::AddBeg(CPoint p, unsigned char kind, int a, short id, int b) {
  Record& record = m_Records[id];
  record.points.push_back(p);
  record.kind = kind;
  record.a = a;
  record.b = b;
}

void CPedalData::Add(CPoint p, short id) {
  const auto it = m_Records.find(id);
  if (it != m_Records.end()) it->second.points.push_back(p);
}

CString CLyricData::GetSyllable(short id) {
  auto it = m_Texts.find(id);
  if (it == m_Texts.end()) return CString();
  // For "Hal\-le" the first call returns Hal and keeps le; the second returns le and erases the
  // entry, so IsEmpty turns true.
  const int split = it->second.Find("\\-");
  if (split >= 0) {
    const CString syllable = it->second.Left(split);
    it->second = it->second.Mid(split + 2);
    return syllable;
  }
  const CString syllable = it->second;
  m_Texts.erase(it);
  return syllable;
}

void CTuplData::DesTuplet(int actual, int normal, short nodes, short id, int placement, int hidden) {
  Record& r = m_Records[id];
  r = Record();
  r.id = id;
  r.nodes = static_cast<unsigned char>(nodes);
  r.actual = static_cast<unsigned char>(actual);
  r.normal = static_cast<unsigned char>(normal);
  r.placement = placement;
  r.hidden = hidden;
  m_Waiting.push_back(id);
}

bool CTuplData::RefTuplet(int id) {
  auto it = m_Records.find(static_cast<short>(id));
  // DesTuplet itself stands for the first node: with 3 nodes, two references return true, and a
  // third erases the record and returns false.
  if (it != m_Records.end() && it->second.seen + 1 < it->second.nodes) {
    ++it->second.seen;
    m_Waiting.push_back(static_cast<short>(id));
    return true;
  }
  if (it != m_Records.end()) m_Records.erase(it);
  return false;
}

bool CTuplData::GetWaiting(Record& out) {
  if (m_Waiting.empty()) return false;
  const short id = m_Waiting.back();
  m_Waiting.pop_back();
  auto it = m_Records.find(id);
  if (it == m_Records.end()) return false;
  out = it->second;
  return true;
}

int CMapBarlType::EnumVal(int place, int thick) {
  switch (place) {
    case 0: return thick ? 4 : 2;
    case 1: return thick ? 16 : 8;
    case 2: return thick ? 64 : 32;
    default: return 0;
  }
}

int CMapBarlType::GetTypeENF(int code) {
  // The codes are sums of EnumVal values and repeat marks (1 before the lines, 128 after): 19 is 1
  // + 2 + 16, a mark, a thin and a thick line.
  switch (code) {
    case 2: case 4: return 1;
    case 10: case 12: case 20: case 42: return 2;
    case 18: return 3;
    case 138: case 140: case 148: return 4;
    case 11: case 19: case 21: case 149: return 5;
    case 133: case 139: case 179: return 6;
    default: return 1;
  }
}
