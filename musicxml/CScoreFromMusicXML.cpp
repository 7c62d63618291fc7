// The score's MusicXML entry: a new score of a document read from a file.
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Resources.h"
#include "musicxml/CMusicXMLImport.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"

bool CScore::CreateScoreFromMusicXML(IScoreDocument* document, const CString& path) {
  CScoreOperator* op = document != nullptr ? document->GetOperator() : nullptr;
  if (op == nullptr) return false;
  CreateScoreEmpty(document);
  CMusicXMLImport importer(this, nullptr);
  if (importer.Import(op, path)) return true;
  CString text;
  text.LoadString(CMusicXMLImport::FailureMessage(importer.GetFailure()));
  AfxMessageBox(text + " " + path, MB_ICONSTOP);
  return false;
}
