// The recognition run: one worker per processor takes the pages of the job
// list one at a time, loads (and once, if asked, turns) each page, runs the
// per-page recognition on it and keeps its result in a page score of its
// own; when every worker has succeeded the page scores are merged in job
// order into the document's score and recalculated. The run's lock guards
// only taking the next page and handing back results: each worker loads,
// turns and recognises its own page without it.
#pragma once

#include "framework/foundation/CCriticalSection.h"
#include "framework/foundation/CMacThread.h"
#include "recognition/driver/CMetaLocScoreCreator.h"
#include "recognition/driver/RecogPageInfo.h"

class CRecogItem;
class CRecogList;
class CRecogThread;
class CRecogRoutines;
class CSemaphore;
class CMultithreadProgressInterface;
class CProgressInterface;
class IRecognitionHost;

// The per-page recognition a worker runs without the run's lock: true when
// the page was recognised; false with a non-zero page skew asks for the
// page to be turned and tried once more.
typedef bool (*PageRecognizer)(CRecogThread& worker, RECOGNIZED_PAGE_INFO& page, CProgressInterface* progress);
// Loads a taken page's images (the 1-bit and the grey one), without the
// run's lock: true when both exist.
typedef bool (*PageLoader)(CRecogItem& item);

class CRecognition {
 public:
  CRecognition(CScore* score, CRecogList* list, ILyricDictionary* dictionary, IRecognitionHost* host);
  ~CRecognition();

  bool Recognize(CMultithreadProgressInterface* progress);
  void FinishRecognition() {}
  bool CreateSummary(CSummaryAfterRecogData& data) { return m_merged.CreateSummary(data); }

  void BeginTask(int worker);
  void FinishTask(int worker);
  bool WasCancel() const;

  // With the run's lock held: the next page of the job into page (its item,
  // path and settings), false at the end of the job. The page starts a new
  // part when afterGroup is set, when it follows a group header, or when the
  // page before it was dropped. Its images are loaded afterwards, outside
  // the lock (LoadImage), so that workers load side by side.
  bool GetNextImage(RECOGNIZED_PAGE_INFO& page, CRecogThread& worker, bool afterGroup);
  // With the lock held: a taken page is dropped with its page score. The
  // page after it starts a new part when this one did or when breakAfter
  // (a page that could not be loaded ends its part), whichever worker
  // holds that page and whenever it was taken.
  void DropPage(CLocScoreCreator* creator, bool breakAfter);
  // Without the lock, on the worker's own page: loads (turns) the page's
  // images and readies them for recognition.
  bool LoadImage(RECOGNIZED_PAGE_INFO& page, CRecogThread& worker);
  bool RotateImage(RECOGNIZED_PAGE_INFO& page, CRecogThread& worker, double skew);
  // With the lock held: the page's images are freed.
  bool DeleteImage(RECOGNIZED_PAGE_INFO& page);

  // The per-page recognition (CRecogRoutines::CallRecognition unless a
  // test puts its own in place).
  PageRecognizer m_recognizePage;
  // The page loading (CRecogItem::LoadImage unless a test puts its own in
  // place).
  PageLoader m_loadPage;

  CRecogList* m_pList;
  CMetaLocScoreCreator m_merged;
  CMultithreadProgressInterface* m_pProgress = nullptr;
  CSemaphore* m_pFinished = nullptr;
  CCriticalSection m_lock;
  IRecognitionHost* m_pHost;
  // The last page taken was dropped and the next page taken starts a new
  // part.
  bool m_bNextStartsPart = false;
};

class CRecogThread : public CThread {
 public:
  CRecogThread(CRecognition* recognition, int index);
  ~CRecogThread() override;

  // RecogProc, its result stored, then the finish semaphore released as
  // the worker's last act.
  int32_t ThreadProc() override;
  bool RecogProc();

  IMGSTRUCT* m_pPage = nullptr;
  IMGSTRUCT* m_pGrey = nullptr;
  CScore* m_pScore = nullptr;
  CLocScoreCreator* m_pCreator = nullptr;
  bool m_bResult = false;
  CRecogRoutines* m_pRoutines;
  CRecognition* m_pRecognition;
  int m_nIndex;
  RECOGNIZED_PAGE_INFO m_info;
};

// Page form of the job's page size: by the longer side, 0 up to 11 in, 1 up
// to 11.7, 2 up to 14, 3 longer.
int PageFormOf(double width, double height);
// The resolution of a page that claims under 200 dpi on a page at least
// 8.5 inches wide is taken from the page size; 0 (no resolution) stays 0.
int CorrectedResolution(int dpi, int width, int height);
