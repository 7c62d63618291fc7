// Fuzzes what a user meets when opening a score file: the input is loaded
// as a whole score through the document's loading entry, arranged into
// pages, and printed as the printer does (layout, every rectangle, every
// page drawn into a PDF surface). A file that loads but cannot be laid out
// or drawn is a finding as much as one that fails to load.
//
// Built with ORKENNA_FUZZ_1X (the target qvf1x_print_fuzzer) every input is
// read as a file of the 1.x generation: its magic becomes "QVF " and a
// version above 511 is folded into 264 to 511, so that the run spends its
// time in that generation's importer (seeds: seeds/qvf1x/, written by
// score-model/tests/data/make_1x_files.py).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "fuzz/FuzzFolders.h"
#include "layout/CLaidOutFactory.h"
#include "layout/ScorePdfPrinting.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "platform/files/Bundle.h"
#include "platform/text/Fonts.h"
#include "score-model/structure/CScore.h"
#include "services/CProgressInterface.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "standalone-document/CStandaloneDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    FuzzHome();
    // The build's application folder: its string table and the music font,
    // so that every page is drawn with the glyphs users see.
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    plat::RegisterApplicationFonts();
    if (plat::ApplicationFontsFolder().empty()) {
      std::fprintf(stderr, "score_print_fuzzer: no fonts folder in %s/Resources\n", ORKENNA_APP_DIR);
      std::exit(1);
    }
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    CLaidOutFactory::Install();
    return true;
  }();
  (void)ready;

  CQVFSaver bytes("");
  size_t from = 0;
#ifdef ORKENNA_FUZZ_1X
  if (size < 6) return 0;
  unsigned int version = (static_cast<unsigned int>(data[4]) << 8) | data[5];
  if (version > QVF_LAST_1X_VERSION) version = 264 + version % (QVF_LAST_1X_VERSION + 1 - 264);
  const char header[6] = {'Q', 'V', 'F', ' ', static_cast<char>(version >> 8), static_cast<char>(version & 0xFF)};
  for (char c : header) bytes.AddNumber(&c, 1);
  from = 6;
#endif
  for (size_t i = from; i < size; ++i) bytes.AddNumber(reinterpret_cast<const char*>(data + i), 1);
  CQVFLoader loader(&bytes, nullptr);
  loader.SetPosition(0);
  CStandaloneDocument document;
  CScore score;
  document.m_pScore = &score;
  if (!score.CreateScore(&document, loader)) return 0;
  score.RearrangePages(nullptr);
  PrintScoreToPdf(score, &document.m_Properties, "/dev/null", false);
  return 0;
}
