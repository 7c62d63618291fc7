// Prints a native score file to PDF:
//
//   orkenna_score_pdf <score file> <out.pdf>
//
// Every part is arranged into pages from its page templates; each laid-out
// page becomes one PDF page of the template's size, drawn by the score
// drawing context as a printing context of 7200 dots per inch. The
// application folder (ORKENNA_APP_DIR) supplies the string table and the
// music font. Exit status 0 on success, 1 with a line on standard error
// otherwise.
#include <cstdio>
#include <string>

#include "file-formats/native/CQVFLoader.h"
#include "framework/foundation/AfxMessageBox.h"
#include "layout/CLaidOutFactory.h"
#include "layout/ScorePdfPrinting.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "orkenna_score_pdf: %s\n", why.c_str());
  return 1;
}

// The document the score lives in: its settings with their defaults and the
// identifier generator.
class PrintDocument : public IScoreDocument {
 public:
  PrintDocument() { BuildDocumentProperties(&m_Properties); }
  CScore* GetScore() const override { return m_pScore; }
  CMidi* GetMidi() const override { return nullptr; }
  bool HasScore() const override { return m_pScore != nullptr; }
  void SetModifiedFlag(BOOL) override {}
  void ActionAutoSave() override {}
  CScoreIdGenerator* GetIDGen() override { return &m_Generator; }
  IPropertiesOwner* GetDocProperties() override { return &m_Properties; }

  CScore* m_pScore = nullptr;
  CScoreIdGenerator m_Generator;
  IPropertiesOwner m_Properties;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: orkenna_score_pdf <score file> <out.pdf>");
  // Messages (a damaged or newer file) go to standard error: there is no
  // one to answer a dialog.
  AfxSetDoMessageBoxHandler([](LPCSTR text, UINT, UINT) {
    std::fprintf(stderr, "orkenna_score_pdf: %s\n", text != nullptr ? text : "");
    return 1;
  });
  CLaidOutFactory::Install();
  PrintDocument document;
  CScore score;
  document.m_pScore = &score;
  CQVFLoader loader(CString(argv[1]), nullptr);
  if (loader.LoadFromDisk() == 0) return Fail(std::string("the file cannot be read: ") + argv[1]);
  if (!score.CreateScore(&document, loader)) return Fail(std::string("the file is not a score: ") + argv[1]);
  score.RearrangePages(nullptr);
  if (!PrintScoreToPdf(score, &document.m_Properties, argv[2])) return Fail(std::string("the PDF cannot be written: ") + argv[2]);
  return 0;
}
