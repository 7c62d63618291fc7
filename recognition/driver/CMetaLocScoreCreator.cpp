/*
 * Keeps a queue of page creators and turns their results into one score. CreateScoreCreator pairs
 * a new page score with a creator and queues both; MergeScores later appends the queued scores,
 * and PostRecogRecalculation then works on the combined result. CreateSummary reads counters from
 * the creators themselves, so it has to run while they are still queued.
 */
#include "recognition/driver/CMetaLocScoreCreator.h"

#include <new>

#include "operations/CScoreOperator.h"
#include "recognition/driver/IRecognitionHost.h"
#include "score-model/structure/CIDRecalculator.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreObjectList.h"
#include "services/CProgressInterface.h"

CMetaLocScoreCreator::CMetaLocScoreCreator(CScore* merged, ILyricDictionary* dictionary, IRecognitionHost* host)
    : m_pScore(merged), m_pDictionary(dictionary), m_pHost(host) {}

CMetaLocScoreCreator::~CMetaLocScoreCreator() {
  while (!m_creators.empty()) {
    CLocScoreCreator* c = m_creators.front();
    m_creators.pop_front();
    // The page score is deleted together with its creator, and first, because it is reached
    // through the creator.
    delete c->m_pScore;
    delete c;
  }
}

CLocScoreCreator* CMetaLocScoreCreator::CreateScoreCreator() {
  CScore* page = new (std::nothrow) CScore;
  if (!page) return nullptr;
  page->CreateScoreEmpty(m_pScore ? m_pScore->GetDocument() : nullptr);
  CLocScoreCreator* c = new (std::nothrow) CLocScoreCreator(page, m_pDictionary);
  if (!c) {
    delete page;
    return nullptr;
  }
  c->m_pHost = m_pHost;
  m_creators.push_back(c);
  return c;
}

bool CMetaLocScoreCreator::DisposeScoreCreator(CLocScoreCreator* creator) {
  m_creators.remove(creator);
  if (creator) delete creator->m_pScore;
  delete creator;
  return true;
}

bool CMetaLocScoreCreator::MergeScores() {
  if (m_creators.empty() || !m_pScore) return false;
  // Without a host the merge flag is on; with one, a nonzero property 524 turns it off.
  const bool merge = !m_pHost || m_pHost->GetHiddenPropertyValue_int(524) == 0;
  for (CLocScoreCreator* c : m_creators) m_pScore->AddDataFromScore(c->m_pScore, c->m_bNewPart, merge);
  // Numbering waits until the last page is appended, so one pass with the merged score's generator
  // covers the objects of the whole list.
  CScoreObjectList objects;
  m_pScore->AddToList(objects);
  CIDRecalculator renumber(m_pScore->GetIDGen());
  renumber(objects);
  return true;
}

void CMetaLocScoreCreator::PostRecogRecalculation(CProgressInterface* progress) {
  CScoreOperator op(m_pScore->GetDocument(), nullptr, m_pScore->GetIDGen());
  m_pScore->SetScoreParamDirect(SCORE_PAGE_IMAGE_SYNC, 1);
  progress->BeginSubproces(1);
  m_pScore->PostRecogRecalculation(m_pDictionary, progress);
  progress->Step(1);
  progress->EndSubproces();
  m_pScore->RemoveEmptyOssias(&op);
  m_pScore->RearrangePages(nullptr);
}

bool CMetaLocScoreCreator::CreateSummary(CSummaryAfterRecogData& d) {
  d = CSummaryAfterRecogData();
  d.smallest = 2147483647;
  int page = 0;
  for (CLocScoreCreator* c : m_creators) {
    d.systems += c->m_nSystems;
    d.pages += c->m_nPages;
    // The extremes of the systems per page, over the pages the creators
    // ended (a creator ends at most one page).
    if (c->m_nPages <= 0) continue;
    ++page;
    const int v = c->m_nSystems;
    // The count test admits a first page with 0 systems, which could not exceed the initial 0.
    if (v > d.largest || d.largestCount == 0) {
      d.largest = v, d.largestCount = 1, d.largestPage = page;
    } else if (v == d.largest) {
      ++d.largestCount;
    }
    if (v < d.smallest) {
      d.smallest = v, d.smallestCount = 1, d.smallestPage = page;
    } else if (v == d.smallest) {
      ++d.smallestCount;
    }
  }
  if (d.smallestCount == 0) d.smallest = 0;
  // A page number is kept only for a unique extreme: pages with 3, 5 and 5 systems give largest 5,
  // count 2, page 0, and smallest 3, count 1, page 1.
  if (d.largestCount != 1) d.largestPage = 0;
  if (d.smallestCount != 1) d.smallestPage = 0;
  return true;
}
