// The score's NIFF entry: a new score of a document read from a NIFF or FFIN
// file.
#include "file-formats/niff/CNiffImport.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CDocument.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"

bool CScore::CreateScoreFromNIFF(IScoreDocument* document, const CString& path) {
  CScoreOperator* op = document != nullptr ? document->GetOperator() : nullptr;
  if (op == nullptr) return false;
  CreateScoreEmpty(document);
  BOOL imported = FALSE;
  {
    CWaitCursor wait;
    CNiffImport importer(this);
    imported = importer.Import(op, path);
  }
  // The import showed its message when it refused the file.
  if (!imported) return false;
  RearrangeTexts();
  RearrangePages(nullptr);
  RearrangePages(nullptr);
  return true;
}
