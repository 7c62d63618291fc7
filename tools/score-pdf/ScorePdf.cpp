// Prints a native score file to PDF:
//
//   orkenna_score_pdf <score file> <out.pdf>
//
// Every part is arranged into pages from its page templates; each laid-out
// page becomes one PDF page of the template's size, drawn by the score
// drawing context as a printing context of 7200 dots per inch. The
// application folder supplies the string table and the music font: the
// program's own folder (the build puts the program into the application
// folder), or the folder that ORKENNA_APP_DIR names. The application's
// settings are read from its profile as the application reads them (their
// defaults where nothing is stored): the colours of the symbols and whether
// to print in colour. Exit status 0 on success, 1 with a line on standard
// error otherwise; a missing music font is an error, never letters in place
// of notes.
#include <cstdio>
#include <string>

#include "file-formats/native/CQVFLoader.h"
#include "framework/foundation/AfxMessageBox.h"
#include "layout/CLaidOutFactory.h"
#include "layout/ScorePdfPrinting.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "score-model/structure/CScore.h"
#include "framework/windows/CWinApp.h"
#include "platform/files/Bundle.h"
#include "score-drawing/CMarcantoFont.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "standalone-document/CStandaloneDocument.h"
#include "standalone-document/CStandaloneSettings.h"

namespace {

// Application setting: print in colour.
const UINT kPrintInColour = 1539;

int Fail(const std::string& why) {
  std::fprintf(stderr, "orkenna_score_pdf: %s\n", why.c_str());
  return 1;
}


}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: orkenna_score_pdf <score file> <out.pdf>");
  if (!CMarcantoFont::IsInstalled())
    return Fail(std::string("the music font ") + CMarcantoFont::FaceName() +
                " is missing: it is neither in the fonts of the application folder (" +
                plat::BundleResourcesFolder() + "/fonts) nor installed");
  CStandaloneSettings settings;
  // Messages (a damaged or newer file) go to standard error: there is no
  // one to answer a dialog. Set after the application object, which installs
  // its own route.
  AfxSetDoMessageBoxHandler([](LPCSTR text, UINT, UINT) {
    std::fprintf(stderr, "orkenna_score_pdf: %s\n", text != nullptr ? text : "");
    return 1;
  });
  CLaidOutFactory::Install();
  CStandaloneDocument document;
  CScore score;
  document.m_pScore = &score;
  CQVFLoader loader(CString(argv[1]), nullptr);
  if (loader.LoadFromDisk() == 0) return Fail(std::string("the file cannot be read: ") + argv[1]);
  if (!score.CreateScore(&document, loader)) return Fail(std::string("the file is not a score: ") + argv[1]);
  // The pages are broken with the texts measured, as the score window
  // breaks them: lyrics and texts take their room between the staves.
  MeasureScoreTexts(score);
  score.RearrangePages(nullptr);
  const bool inColour = g_Properties->GetPropertyValue_bool(kPrintInColour);
  if (!PrintScoreToPdf(score, &document.m_Properties, argv[2], inColour)) return Fail(std::string("the PDF cannot be written: ") + argv[2]);
  return 0;
}
