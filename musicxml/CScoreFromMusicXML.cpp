// The score's MusicXML entry: a new score of a document read from a file.
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Resources.h"
#include "musicxml/CMusicXMLImport.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"
#include "services/CProgressInterface.h"

namespace {

// "Loading %1": the message of the import's progress display.
constexpr UINT kIdLoadingMusicXml = 262;

struct MusicXmlImportJob {
  CScore* score;
  IScoreDocument* document;
  const CString* path;
  CMusicXMLImport::Failure failure;
};

// The import's job, on the worker behind the progress display: the score's
// window thread waits in the display's loop meanwhile, so the score, its
// document and the document's instrument list are the worker's alone. The
// operator has no undo manager: the import goes straight into the new score
// and leaves nothing to undo.
int CreateScoreFromMusicXMLProc(CProgressInterface* progress, void* data) {
  auto* job = static_cast<MusicXmlImportJob*>(data);
  CScoreOperator op(job->document, nullptr, job->document->GetIDGen());
  CMusicXMLImport importer(job->score, progress);
  const bool imported = importer.Import(&op, *job->path);
  job->failure = importer.GetFailure();
  return imported ? 1 : 0;
}

}  // namespace

bool CScore::CreateScoreFromMusicXML(IScoreDocument* document, const CString& path) {
  if (document == nullptr || document->GetIDGen() == nullptr) return false;
  CreateScoreEmpty(document);
  // A job that ends without a word from the importer (it threw) could not
  // read the file.
  MusicXmlImportJob job{this, document, &path, CMusicXMLImport::kUnreadable};
  int result = 0;
  {
    CProgressInterface progress(&CreateScoreFromMusicXMLProc, &job, true);
    CString message;
    LPCSTR arguments[1] = {path.GetString()};
    AfxFormatStrings(message, kIdLoadingMusicXml, arguments, 1);
    progress.SetMessage(message);
    result = progress.Run();
  }
  // The texts are measured where the score will be shown, before its pages
  // are laid out.
  if (CDC* dc = document->GetFirstViewDC()) {
    RecalculateTextsSizes(dc);
    document->ReleaseFirstViewDC(dc);
  }
  if (result == 0) {
    CString text;
    text.LoadString(CMusicXMLImport::FailureMessage(job.failure));
    AfxMessageBox(text + " " + path, MB_ICONSTOP);
    return false;
  }
  // The second pass settles what the first one moved.
  RearrangePages(nullptr);
  RearrangePages(nullptr);
  return true;
}
