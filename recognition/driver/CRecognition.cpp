/*
 * Runs a recognition job on several threads and merges the results into one score. Recognize
 * starts the workers, waits on a semaphore once for each that started, and merges only if all of
 * them succeeded. Each worker loops in RecogProc: it takes the next page from the shared list,
 * makes a page score for it, loads the images and recognises them. The list, the page scores and
 * the progress counts are shared, so a worker holds m_lock for them and releases it for loading,
 * turning and recognising. A skewed page is turned and tried once more; a failed one is dropped.
 */
#include "recognition/driver/CRecognition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <list>
#include <new>
#include <vector>

#include "framework/foundation/CException.h"
#include "framework/foundation/CSemaphore.h"
#include "framework/foundation/CSingleLock.h"
#include "imaging/CGear.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "services/CProgressInterface.h"

namespace {

constexpr UINT kRecognising = 258;
constexpr UINT kRecalculating = 272;
constexpr UINT kPageFailed = 24596;
constexpr UINT kPageFailedCaption = 24597;
constexpr int kCancel = 2;

// The page score is lent to the routines for this call only; the pointer is cleared because the
// score may be disposed of before the next page.
bool DefaultRecognizer(CRecogThread& worker, RECOGNIZED_PAGE_INFO& page, CProgressInterface* progress) {
  worker.m_pRoutines->m_pCreator = worker.m_pCreator;
  const bool ok = worker.m_pRoutines->CallRecognition(&page, progress);
  worker.m_pRoutines->m_pCreator = nullptr;
  return ok;
}

// An item with a group list is a header and is refused without trying to load an image.
bool DefaultLoader(CRecogItem& item) { return item.m_groupList == nullptr && item.LoadImage(true); }

CString ProgressText(const RECOGNIZED_PAGE_INFO& page) {
  const char* path = page.path;
  const char* slash = std::strrchr(path, '/');
  CString text;
  text.Format("%s, p. %i", slash ? slash + 1 : path, page.pageNumber);
  return text;
}

}  // namespace

// Only the longer side counts, so a page gets the same form upright or on its side: 8.5 by 11
// gives 0, 8.3 by 11.7 gives 1.
int PageFormOf(double width, double height) {
  const double longer = std::max(width, height);
  if (longer <= 11) return 0;
  if (longer <= 11.7) return 1;
  if (longer <= 14) return 2;
  return 3;
}

int CorrectedResolution(int dpi, int width, int height) {
  // Without a resolution there is nothing to correct: the page recogniser
  // takes 300 dpi for it.
  if (dpi <= 0 || dpi >= 200 || double(width) / dpi < 8.5) return dpi;
  // A page of 1700 by 2200 dots at 100 dpi would be 17 by 22 inches. The factors are 2.125 and
  // 2.095; the smaller one gives 209 dpi.
  return int(std::min(double(width) / dpi * 0.125, double(height) / dpi / 10.5) * dpi);
}

CRecognition::CRecognition(CScore* score, CRecogList* list, ILyricDictionary* dictionary, IRecognitionHost* host)
    : m_recognizePage(&DefaultRecognizer),
      m_loadPage(&DefaultLoader),
      m_pList(list),
      m_merged(score, dictionary, host),
      m_pHost(host) {}

CRecognition::~CRecognition() { delete m_pFinished; }

void CRecognition::BeginTask(int worker) {
  if (m_pProgress) m_pProgress->BeginTask(worker);
}

// The count has no lock of its own; RecogProc calls this with m_lock held.
void CRecognition::FinishTask(int) {
  if (m_pProgress) ++m_pProgress->m_nFinished;
}

bool CRecognition::WasCancel() const { return m_pProgress && m_pProgress->WasCancel(); }

bool CRecognition::Recognize(CMultithreadProgressInterface* progress) {
  if (!m_pList || !progress) return false;
  m_pProgress = progress;
  m_pList->RewindToBeginning();
  progress->SetMainMessage(kRecognising);
  const int n = progress->m_nWorkers;
  try {
    // The count starts at 0 and each worker adds one as it ends, so the waits below return only as
    // workers finish.
    m_pFinished = new CSemaphore(0, std::max(n, 1));
  } catch (CException* e) {
    e->Delete();
    return false;
  }
  std::vector<CRecogThread*> workers;
  int started = 0;
  for (int i = 0; i < n; ++i) {
    CRecogThread* w = new CRecogThread(this, i);
    workers.push_back(w);
    // A worker whose task cannot start counts as finished with false, so
    // that the run never waits for it.
    if (w->Create()) ++started;
    else w->m_bResult = false;
  }
  for (int i = 0; i < started; ++i) m_pFinished->Lock(INFINITE);
  delete m_pFinished;
  m_pFinished = nullptr;
  bool ok = !workers.empty();
  for (CRecogThread* w : workers) {
    // The loop goes on after a failure because every worker must still be deleted.
    ok = ok && w->m_bResult;
    delete w;
  }
  if (!ok) return false;
  if (!m_merged.MergeScores()) return false;
  // The progress is set up afresh for one single task, the recalculation, which uses the place of
  // worker 0.
  progress->m_nTasks = 1;
  progress->m_nFinished = 0;
  progress->Reset();
  BeginTask(0);
  progress->SetMainMessage(kRecalculating);
  if (CProgressInterface* sub = progress->GetSubprogress(0)) m_merged.PostRecogRecalculation(sub);
  return true;
}

bool CRecognition::GetNextImage(RECOGNIZED_PAGE_INFO& page, CRecogThread&, bool afterGroup) {
  // The mark left by DropPage is used up by the first page taken after it. RecogProc calls this
  // with m_lock held, which guards the mark and the list position.
  afterGroup = afterGroup || m_bNextStartsPart;
  m_bNextStartsPart = false;
  for (;;) {
    page.Clear();
    page.afterGroup = afterGroup ? 1 : 0;
    page.kind = 4;
    page.hidden515 = m_pHost && m_pHost->GetHiddenPropertyValue_bool(515);
    page.hidden517 = m_pHost && m_pHost->GetHiddenPropertyValue_bool(517);
    page.hidden529 = m_pHost && m_pHost->GetHiddenPropertyValue_bool(CRecogRoutines::kOssiaSetting);
    page.hidden531 = m_pHost && m_pHost->GetHiddenPropertyValue_bool(531);
    page.rotationAllowed = 1;
    page.skew = 0;
    CRecogItem* item = m_pList->GetNextElement();
    if (!item) return false;
    if (item->m_groupList && !item->IsValid()) {
      // A group header: the page after it starts a new part.
      afterGroup = true;
      continue;
    }
    page.item = item;
    page.path = item->m_path;  // the whole path, however long
    return true;
  }
}

// Removes a page score without losing a part break: if the page began a part, or breakAfter is
// set, the following page begins one instead. This must happen before the disposal, since the
// score's flag and its place in the list are read.
void CRecognition::DropPage(CLocScoreCreator* creator, bool breakAfter) {
  // Page scores are made in job order as pages are taken, so the page
  // after this one is the next page score, or the next page still to be
  // taken.
  if (breakAfter || creator->m_bNewPart) {
    const std::list<CLocScoreCreator*>& creators = m_merged.Creators();
    auto at = std::find(creators.begin(), creators.end(), creator);
    if (at != creators.end() && std::next(at) != creators.end()) (*std::next(at))->m_bNewPart = true;
    else m_bNextStartsPart = true;
  }
  m_merged.DisposeScoreCreator(creator);
}

// Fills the page and the worker from the item's two images. An item that is already valid is not
// loaded again, which lets RotateImage call this for the turned images.
bool CRecognition::LoadImage(RECOGNIZED_PAGE_INFO& page, CRecogThread& worker) {
  CRecogItem* item = page.item;
  if (!item) return false;
  if (!item->IsValid() && !m_loadPage(*item)) return false;
  IMGSTRUCT* bilevel = item->m_bilevel.m_pImage;
  IMGSTRUCT* grey = item->m_grey.m_pImage;
  if (!bilevel || !grey) return false;
  // The grey copy is inverted once; loading a turned page again keeps it so.
  if (!item->m_greyInverted) CGear::ContrastInvert(item->m_grey.m_hImage);
  item->m_greyInverted = true;
  page.pageImage = worker.m_pPage = bilevel;
  page.greyPage = worker.m_pGrey = grey;
  page.pageNumber = item->m_page;
  int xr = 0, yr = 0;
  GetImgRes(bilevel, &xr, &yr);
  const int dpi = int((xr + yr) * 0.5 + 0.5);
  const int corrected = CorrectedResolution(dpi, GetWidth(bilevel), GetHeight(bilevel));
  if (corrected != dpi) {
    // Resolution is stored in dots per metre: 209 dpi becomes 8228. Both copies get the same
    // value.
    const LONG ppm = LONG(corrected / 0.0254);
    for (IMGSTRUCT* img : {bilevel, grey}) {
      SetXres_DPM(img, ppm);
      SetYres_DPM(img, ppm);
    }
  }
  page.width = m_pList->m_pageWidth;
  page.height = m_pList->m_pageHeight;
  page.landscape = page.height < page.width ? 1 : 0;
  page.pageForm = uint16_t(PageFormOf(page.width, page.height));
  return true;
}

bool CRecognition::RotateImage(RECOGNIZED_PAGE_INFO& page, CRecogThread& worker, double skew) {
  if (!page.item || skew == 0) return false;
  const double degrees = std::atan(-1.0 / skew) * 57.29577950560105;
  CGear::RotateAnyAngle(page.item->m_bilevel.m_hImage, degrees, 0);
  CGear::RotateAnyAngle(page.item->m_grey.m_hImage, degrees, 0);
  return LoadImage(page, worker);
}

bool CRecognition::DeleteImage(RECOGNIZED_PAGE_INFO& page) {
  if (!page.item || !page.item->IsValid()) return false;
  page.item->m_bilevel.DeleteImage();
  page.item->m_grey.DeleteImage();
  // Takes back the wait cursor that RecogProc set for this page.
  if (m_pHost) m_pHost->DoWaitCursor(-1);
  page.item = nullptr;
  return true;
}

CRecogThread::CRecogThread(CRecognition* recognition, int index)
    : m_pRoutines(new CRecogRoutines), m_pRecognition(recognition), m_nIndex(index) {}

CRecogThread::~CRecogThread() {
  // The task is waited for: it has released the semaphore and only returns.
  Dispose();
  delete m_pRoutines;
}

int32_t CRecogThread::ThreadProc() {
  // The result must be stored before the semaphore is released, because Recognize reads it once
  // its waits are over.
  m_bResult = RecogProc();
  m_pRecognition->m_pFinished->Unlock();
  return 0;
}

// Returns true when the list runs out, false when no page score can be made or the job is
// cancelled. The lock is held at the top of each pass.
bool CRecogThread::RecogProc() {
  CRecognition& r = *m_pRecognition;
  CSingleLock lock(&r.m_lock);
  lock.Lock();
  r.BeginTask(m_nIndex);
  bool rotated = false;
  while (r.GetNextImage(m_info, *this, false)) {
    // The page score is made as the page is taken, which keeps the page
    // scores in job order whichever worker finishes first.
    m_pCreator = r.m_merged.CreateScoreCreator();
    if (!m_pCreator) {
      lock.Unlock();
      return false;
    }
    m_pScore = m_pCreator->m_pScore;
    m_pCreator->BeginPart();
    m_pCreator->m_bNewPart = m_info.afterGroup != 0;
    lock.Unlock();
    const bool loaded = r.LoadImage(m_info, *this);
    lock.Lock();
    if (!loaded) {
      // A page that cannot be loaded does not end the job; the next page starts a new part in its
      // place.
      r.DropPage(m_pCreator, true);
      m_pCreator = nullptr;
      m_pScore = nullptr;
      continue;
    }
    if (r.m_pHost) r.m_pHost->DoWaitCursor(1);
    for (;;) {
      CProgressInterface* sub = r.m_pProgress ? r.m_pProgress->GetSubprogress(m_nIndex) : nullptr;
      const CString text = ProgressText(m_info);
      if (sub) sub->SetMessage(text);
      m_info.skew = 0;
      // The second attempt forbids another turn, so a page cannot go round this loop for ever.
      m_info.rotationAllowed = rotated ? 0 : 1;
      lock.Unlock();
      // Recognition runs without the lock, so that workers can do their pages side by side.
      const bool ok = r.m_recognizePage(*this, m_info, sub);
      // A skewed page is turned before the lock is taken again.
      const bool turn = !ok && m_info.skew != 0 && !rotated;
      const bool turned = turn && r.RotateImage(m_info, *this, double(m_info.skew));
      lock.Lock();
      if (ok) {
        r.FinishTask(m_nIndex);
        r.DeleteImage(m_info);
        m_pCreator->EndPart();
        rotated = false;
        break;
      }
      // The page is tried again even if turning failed; only the wait cursor depends on the turn.
      if (turn) {
        rotated = true;
        if (turned && r.m_pHost) r.m_pHost->DoWaitCursor(1);
        continue;
      }
      // The part is ended before DropPage, which disposes of the page score.
      m_pCreator->EndPart();
      r.DropPage(m_pCreator, false);
      m_pCreator = nullptr;
      m_pScore = nullptr;
      CString question, caption;
      question.LoadString(kPageFailed);
      question += text;
      caption.LoadString(kPageFailedCaption);
      // The lock is still held while the question is shown, so other workers wait when they next
      // need it. Any answer but cancel skips the page and goes on.
      if (r.WasCancel() || !r.m_pHost || r.m_pHost->MessageBoxInMainThread(question, caption) == kCancel) {
        if (r.m_pProgress) r.m_pProgress->Cancel();
        lock.Unlock();
        return false;
      }
      rotated = false;
      break;
    }
    // Only the worker's pointers are cleared; the finished page score stays with m_merged for
    // MergeScores.
    m_pCreator = nullptr;
    m_pScore = nullptr;
  }
  lock.Unlock();
  return true;
}
