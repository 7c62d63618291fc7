// Writes the template scores of the new-score templates:
//
//   orkenna_make_new_score_templates <SysTempl.dat> <resources folder>
//
// For each template of the table whose score file is not "-", a score of one
// part is built from the template's own layout for A4 paper (its lines of
// music and bars per line, and per staff its clef, key signature, instrument
// template, bracketing and distances, common time in the first bar) and
// saved as that file under the resources folder. The title and composer are
// left empty: a new score takes them from the new-score dialog. Exit status
// 0 on success, 1 with a line on standard error otherwise.
#include <cstdio>
#include <string>

#include "file-formats/native/CQVFSaver.h"
#include "framework/foundation/AfxMessageBox.h"
#include "layout/CBarSpacer.h"
#include "layout/CLaidOutFactory.h"
#include "operations/CScoreOperator.h"
#include "score-base/new-score/CNewScoreTemplates.h"
#include "score-base/new-score/CScoreSetup.h"
#include "score-base/new-score/CSystemSetup.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "score-model/structure/CScore.h"
#include "standalone-document/CStandaloneDocument.h"
#include "standalone-document/CStandaloneSettings.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "orkenna_make_new_score_templates: %s\n", why.c_str());
  return 1;
}

const int kPaperA4 = 1;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: orkenna_make_new_score_templates <SysTempl.dat> <resources folder>");
  CStandaloneSettings settings;
  AfxSetDoMessageBoxHandler([](LPCSTR text, UINT, UINT) {
    std::fprintf(stderr, "orkenna_make_new_score_templates: %s\n", text != nullptr ? text : "");
    return 1;
  });
  CLaidOutFactory::Install();
  CBarSpacer::Install();
  CNewScoreTemplates templates;
  templates.Load(argv[1]);
  if (templates.GetCount() == 0) return Fail(std::string("no templates in ") + argv[1]);
  for (int i = 0; i < templates.GetCount(); ++i) {
    const NewScoreTemplateData& t = templates.Get(i);
    if (t.fileName == "-") continue;
    CSystemSetup system;
    system.LoadTemplate(templates, i, kPaperA4);
    CScoreSetup setup;
    setup.m_strTitle = "";
    setup.m_nScoreType = i;
    setup.m_nStaves = system.m_nStaves;
    setup.m_nLines = system.m_nLines;
    setup.m_nBarsPerLine = system.m_nBarsPerLine;
    setup.m_nStaffDistance = system.m_Staves[0].distanceBelow;
    setup.m_nSystemDistance = system.m_Staves[system.m_nStaves - 1].distanceBelow;
    setup.m_nLineDistance = system.m_Staves[0].lineDistance;
    for (int s = 0; s < system.m_nStaves; ++s) {
      setup.m_Clefs[s] = system.m_Staves[s].clef;
      setup.m_KeySignatures[s] = system.m_Staves[s].keySignature;
    }
    CPageInfoManager pages;
    pages.SetDefault();
    CPageInfo page = pages.GetPageAtPosition(PAGE_POSITION_NORMAL);
    CStandaloneDocument document;
    CScore score;
    document.m_pScore = &score;
    score.CreateScoreEmpty(&document);
    score.GetVoices().LoadDefault();
    {
      CScoreOperator op(&document, nullptr, &document.m_Generator);
      op.BeginOperation(0);
      CPart* part = score.InsertPart(0, &op, page, setup, system, pages);
      op.FinishOperation();
      if (part == nullptr) return Fail("the part of " + t.id + " was not made");
    }
    score.RenumberParts();
    const std::string path = std::string(argv[2]) + "/" + t.fileName;
    CQVFSaver saver{CString(path.c_str())};
    score.Save(saver, false);
    if (saver.SaveToDisk() != 1) return Fail("the score file cannot be written: " + path);
  }
  return 0;
}
