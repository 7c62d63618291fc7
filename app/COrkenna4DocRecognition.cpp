// The recognition run of a new score document: the recognition dialog fills
// the job list, the pages are surveyed for the job's page size, the
// recognition driver runs as the job of a multi-thread progress display
// with one worker a processor, and the recognised score is finished with
// the first view's context and named after the job's first part.
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/foundation/CMacThread.h"
#include "framework/windows/CView.h"
#include "recognition/driver/CMultithreadProgressInterface.h"
#include "recognition/driver/CRecogList.h"
#include "recognition/driver/CRecognition.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/text/CDictionary.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "ui/CRecognitionDlg.h"

namespace {

const UINT kPrefDictionary = 526;
const UINT kPrefLastFolder = 266;
// The page resolutions, in dots per inch, whose sizes count for the job's
// page size.
const int kMinSurveyDpi = 200;
const int kMaxSurveyDpi = 1200;

// The progress display of a recognition run. While it runs, the main
// thread is in the display's own loop, which processes no window messages:
// a worker's question posted to the main window would wait for ever. So the
// workers hand their questions to the display, and the display shows them
// at its next tick, on the main thread, and hands back the answers.
class CRecognitionProgress : public CMultithreadProgressInterface {
 public:
  CRecognitionProgress(int workers, int tasks, MultithreadJobProc job, void* data)
      : CMultithreadProgressInterface(workers, tasks, job, data), m_mainThread(std::this_thread::get_id()) {}

  // An OK/Cancel question (1 OK, 2 Cancel), asked from any thread; one at a
  // time.
  int Ask(const CString& text, const CString& caption) {
    if (std::this_thread::get_id() == m_mainThread) return Show(text, caption);
    std::lock_guard<std::mutex> one(m_askLock);
    std::unique_lock<std::mutex> lock(m_lock);
    m_text = text;
    m_caption = caption;
    m_pending = true;
    m_answered.wait(lock, [this] { return !m_pending; });
    return m_answer;
  }

  void Refresh() override {
    CMultithreadProgressInterface::Refresh();
    CString text, caption;
    {
      std::lock_guard<std::mutex> lock(m_lock);
      if (!m_pending) return;
      text = m_text;
      caption = m_caption;
    }
    const int answer = Show(text, caption);
    {
      std::lock_guard<std::mutex> lock(m_lock);
      m_answer = answer;
      m_pending = false;
    }
    m_answered.notify_all();
  }

 private:
  static int Show(const CString& text, const CString& caption) {
    const CString shown = caption.IsEmpty() ? text : caption + "\n\n" + text;
    return AfxMessageBox(shown, MB_OKCANCEL) == IDOK ? 1 : 2;
  }

  const std::thread::id m_mainThread;
  std::mutex m_askLock;  // held by one asking worker until its answer
  std::mutex m_lock;
  std::condition_variable m_answered;
  bool m_pending = false;
  int m_answer = 0;
  CString m_text;
  CString m_caption;
};

// What the run asks of the application: questions go through the progress
// display (through the main window when the run has another display); the recognition settings are the application's hidden
// preferences, and the chord symbols' display mode is one of its preferences.
class CApplicationRecognitionHost : public IRecognitionHost {
 public:
  explicit CApplicationRecognitionHost(CRecognitionProgress* progress) : m_pProgress(progress) {}
  int MessageBoxInMainThread(const CString& text, const CString& caption) override {
    if (m_pProgress != nullptr) return m_pProgress->Ask(text, caption);
    COrkenna4App* app = GetOrkennaApp();
    return app != nullptr ? app->MessageBoxInMainThread(text, caption) : 1;
  }
  bool GetHiddenPropertyValue_bool(int id) override { return g_Properties->GetHiddenPropertyValue_bool(UINT(id)); }
  int GetHiddenPropertyValue_int(int id) override { return g_Properties->GetHiddenPropertyValue_int(UINT(id)); }
  bool GetPropertyValue_bool(int id) override { return g_Properties->GetPropertyValue_bool(UINT(id)); }

 private:
  CRecognitionProgress* m_pProgress;
};

int JobProc(CMultithreadProgressInterface* progress, void* document) {
  return static_cast<COrkenna4Doc*>(document)->RecognizeProc(progress) ? 1 : 0;
}

int DotsPerInch(LONG pixelsPerMetre) { return int(std::lround(double(pixelsPerMetre) * 0.0254)); }

}  // namespace

CRecogList* COrkenna4Doc::PrepareRecogList() {
  CRecogList* list = new CRecogList;
  CRecognitionDlg dialog(AfxGetMainWnd());
  dialog.m_pRecogList = list;
  if (dialog.DoModal() != IDOK) {
    delete list;
    return nullptr;
  }
  // The largest page of the job, over the pages whose resolution is a
  // scanner's; the pages stay loaded for the workers.
  POSITION pos = list->GetHeadPosition();
  while (pos != nullptr) {
    CRecogItem* item = list->GetNext(pos);
    if (item->m_groupList != nullptr || !item->LoadImage(true)) continue;
    const IMGSTRUCT* page = item->m_bilevel.m_pImage;
    if (page == nullptr || page->bitmapInfo == nullptr) continue;
    const BITMAPINFOHEADER& header = page->bitmapInfo->bmiHeader;
    const int xDpi = DotsPerInch(header.biXPelsPerMeter), yDpi = DotsPerInch(header.biYPelsPerMeter);
    if (xDpi < kMinSurveyDpi || xDpi > kMaxSurveyDpi || yDpi < kMinSurveyDpi || yDpi > kMaxSurveyDpi) continue;
    const double width = std::abs(double(header.biWidth)) / xDpi;
    const double height = std::abs(double(header.biHeight)) / yDpi;
    if (width > list->m_pageWidth) list->m_pageWidth = width;
    if (height > list->m_pageHeight) list->m_pageHeight = height;
  }
  return list;
}

bool COrkenna4Doc::Recognize() {
  m_pRecogList = PrepareRecogList();
  if (m_pRecogList == nullptr) {
    if (COrkenna4App* app = GetOrkennaApp())
      app->m_nRequestFlags &= ~unsigned(kRequestRecognition | kRequestMidiToScore | kRequestScoreStructure);
    return false;
  }
  CDictionary* dictionary = nullptr;
  {
    CWaitCursor wait;
    if (COrkenna4App* app = GetOrkennaApp())
      dictionary = app->GetDictionary(g_Properties->GetHiddenPropertyValue_int(kPrefDictionary));
  }
  bool succeeded = false;
  {
    CRecognitionProgress progress(int(CThread::GetNProcessors()), int(m_pRecogList->GetCount()) - 1, &JobProc,
                                  this);
    progress.m_pUserData = static_cast<ILyricDictionary*>(dictionary);
    succeeded = progress.Run() != 0;
  }
  CString name = ".qvf";
  if (!m_pRecogList->IsEmpty()) name = m_pRecogList->GetHead()->m_path + ".qvf";
  delete m_pRecogList;
  m_pRecogList = nullptr;
  if (!succeeded) return false;

  POSITION pos = GetFirstViewPosition();
  if (pos == nullptr || m_pScore == nullptr) return false;
  CDC* dc = GetFirstViewDC();
  m_pScore->FinishRecognition(dc);
  if (dc != nullptr) ReleaseFirstViewDC(dc);
  CString folder = g_Properties->GetHiddenPropertyValue_string(kPrefLastFolder);
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != '/') folder += "/";
  SetPathName(folder + name, FALSE);
  thePal.Flags(PAL_AUTO_BEAMS | PAL_AUTO_SPACING, 0);
  return true;
}

bool COrkenna4Doc::RecognizeProc(CMultithreadProgressInterface* progress) {
  MakeOperator();
  m_pScore = new CScore;
  m_pScore->CreateScoreEmpty(this);
  CApplicationRecognitionHost host(dynamic_cast<CRecognitionProgress*>(progress));
  CRecognition recognition(m_pScore, m_pRecogList, static_cast<ILyricDictionary*>(progress->m_pUserData), &host);
  const bool recognised = recognition.Recognize(progress);
  if (recognised) {
    recognition.FinishRecognition();
    recognition.CreateSummary(m_recogSummary);
  }
  return recognised;
}
