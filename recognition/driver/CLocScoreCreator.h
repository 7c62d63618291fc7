// The writer of one recognised page into a page score of its own. Here:
// the page score, the part it writes into and the counters that the page
// merging reads; the page's systems, staves and symbols are written by the
// per-page recognition.
#pragma once

class CScore;
class ILyricDictionary;

class CLocScoreCreator {
 public:
  CLocScoreCreator(CScore* pageScore, ILyricDictionary* dictionary);
  ~CLocScoreCreator();
  CLocScoreCreator(const CLocScoreCreator&) = delete;
  CLocScoreCreator& operator=(const CLocScoreCreator&) = delete;

  // Adds a new part to the page score; EndPart closes it.
  void BeginPart();
  void EndPart();

  CScore* m_pScore;               // the page score, first member
  bool m_bNewPart = true;         // the page starts a new part when merged
  int m_nSystems = 0;             // systems created on the page
  int m_nPages = 0;               // pages ended
  ILyricDictionary* m_pDictionary;
  bool m_bInPart = false;
};
