// The score creators of a recognition run, one per page in job order, each
// with its page score; after the run the page scores are appended to the
// document's score, renumbered and recalculated, and their counters summed
// into the summary after recognition.
#pragma once

#include <list>

#include "recognition/driver/CLocScoreCreator.h"

class CScore;
class ILyricDictionary;
class CProgressInterface;
class IRecognitionHost;

// The summary after recognition: systems and pages, then the largest and
// the smallest number of systems on a page, each with the number of pages
// that have it and (when that is one page) that page, counted from 1 in
// job order. A run without pages leaves both groups 0, 0, 0.
struct CSummaryAfterRecogData {
  int systems = 0;
  int pages = 0;
  int largest = 0;
  int largestCount = 0;
  int largestPage = 0;
  int smallest = 0;
  int smallestCount = 0;
  int smallestPage = 0;
};

class CMetaLocScoreCreator {
 public:
  CMetaLocScoreCreator(CScore* merged, ILyricDictionary* dictionary, IRecognitionHost* host = nullptr);
  ~CMetaLocScoreCreator();
  CMetaLocScoreCreator(const CMetaLocScoreCreator&) = delete;
  CMetaLocScoreCreator& operator=(const CMetaLocScoreCreator&) = delete;

  // A creator on a new empty page score of the merged score's document;
  // null on failure.
  CLocScoreCreator* CreateScoreCreator();
  bool DisposeScoreCreator(CLocScoreCreator* creator);
  // Appends the page scores in list order; false for an empty list.
  bool MergeScores();
  void PostRecogRecalculation(CProgressInterface* progress);
  bool CreateSummary(CSummaryAfterRecogData& data);

  const std::list<CLocScoreCreator*>& Creators() const { return m_creators; }

 private:
  std::list<CLocScoreCreator*> m_creators;
  CScore* m_pScore;
  ILyricDictionary* m_pDictionary;
  IRecognitionHost* m_pHost;
};
