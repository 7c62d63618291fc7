// Fuzzes what a user meets when opening a MusicXML file: the input is
// written to a file, read into a new score by the import (element tree,
// part list, measures, notes, notations, directions), then printed as the
// printer does (layout, every rectangle, every page drawn into a PDF
// surface). Seeds: the files of the MusicXML test suite
// (../shared/testdata/musicxml).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzFolders.h"
#include "layout/CBarSpacer.h"
#include "layout/CLaidOutFactory.h"
#include "layout/ScorePdfPrinting.h"
#include "midi/model/CInstrumentList.h"
#include "musicxml/CMusicXMLImport.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "platform/files/Bundle.h"
#include "platform/text/Fonts.h"
#include "score-model/structure/CScore.h"
#include "services/CProgressInterface.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "standalone-document/CStandaloneDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/musicxml_import_fuzzer-" + std::to_string(getpid()) + ".xml";
  static const bool ready = [] {
    FuzzHome();
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    plat::RegisterApplicationFonts();
    if (plat::ApplicationFontsFolder().empty()) {
      std::fprintf(stderr, "musicxml_import_fuzzer: no fonts folder in %s/Resources\n", ORKENNA_APP_DIR);
      std::exit(1);
    }
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    CLaidOutFactory::Install();
    CBarSpacer::Install();
    return true;
  }();
  (void)ready;

  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  CStandaloneDocument document;
  CScore score;
  document.m_pScore = &score;
  score.CreateScoreEmpty(&document);
  {
    CScoreOperator op(&document, nullptr, &document.m_Generator);
    CMusicXMLImport importer(&score, nullptr);
    if (!importer.Import(&op, CString(path.c_str()))) return 0;
  }
  PrintScoreToPdf(score, &document.m_Properties, "/dev/null", false);
  return 0;
}
