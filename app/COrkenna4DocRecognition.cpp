// The recognition run of a new score document: the recognition dialog fills
// the job list, the pages are surveyed for the job's page size, the
// recognition driver runs as the job of a multi-thread progress display
// with one worker a processor, and the recognised score is finished with
// the first view's context and named after the job's first part.
#include <cmath>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "framework/foundation/AfxState.h"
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

// What the run asks of the application, answered by the main thread.
class CApplicationRecognitionHost : public IRecognitionHost {
 public:
  int MessageBoxInMainThread(const CString& text, const CString& caption) override {
    COrkenna4App* app = GetOrkennaApp();
    return app != nullptr ? app->MessageBoxInMainThread(text, caption) : 1;
  }
  bool GetHiddenPropertyValue_bool(int id) override { return g_Properties->GetHiddenPropertyValue_bool(UINT(id)); }
  int GetHiddenPropertyValue_int(int id) override { return g_Properties->GetHiddenPropertyValue_int(UINT(id)); }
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
    CMultithreadProgressInterface progress(int(CThread::GetNProcessors()), int(m_pRecogList->GetCount()) - 1,
                                           &JobProc, this);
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
  CApplicationRecognitionHost host;
  CRecognition recognition(m_pScore, m_pRecogList, static_cast<ILyricDictionary*>(progress->m_pUserData), &host);
  const bool recognised = recognition.Recognize(progress);
  if (recognised) {
    recognition.FinishRecognition();
    recognition.CreateSummary(m_recogSummary);
  }
  return recognised;
}
