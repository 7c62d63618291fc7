// Fuzzes the NIFF and FFIN reader: the input is opened as a file (messages
// answered at once), and what opened is walked as the importer walks it:
// the part descriptions with their names, every page, system and staff
// record, every child of every staff list with all its tags, and the
// information record. A file that opens is then imported into a new score
// (messages answered at once), which is laid out and printed as the printer
// does: a file the import takes but the layout or drawing cannot is a
// finding too. Seeds: seeds/niff_read/, files written by the exporter
// (orkenna_convert piece.qvf piece.nif, and FFIN).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "file-formats/niff/CNiffImport.h"
#include "file-formats/niff/CNiffRead.h"
#include "framework/foundation/AfxMessageBox.h"
#include "fuzz/FuzzFolders.h"
#include "layout/CLaidOutFactory.h"
#include "layout/ScorePdfPrinting.h"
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
  static const bool ready = [] {
    FuzzHome();
    plat::SetApplicationFolder(ORKENNA_APP_DIR);
    plat::RegisterApplicationFonts();
    if (plat::ApplicationFontsFolder().empty()) {
      std::fprintf(stderr, "niff_read_fuzzer: no fonts folder in %s/Resources\n", ORKENNA_APP_DIR);
      std::exit(1);
    }
    AfxSetDoMessageBoxHandler([](LPCSTR, UINT, UINT) { return 1; });
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    CLaidOutFactory::Install();
    return true;
  }();
  (void)ready;
  const std::string file = FuzzHome() + "/fuzz.nif";
  WriteFuzzFile(file, data, size);
  CNiffRead reader;
  if (!reader.Open(file.c_str())) return 0;
  size_t seen = 0;
  for (int i = 0; i < reader.GetPartCount(); ++i) {
    NiffPartDescr part;
    reader.GetPartDescr(i, &part);
    seen += reader.GetString(part.name).GetLength() + reader.GetString(part.abbr).GetLength();
  }
  for (int i = 0; i < reader.GetFontCount(); ++i)
    seen += reader.GetString(reader.ReadStringRef(reader.GetFontChunk(i), 0)).GetLength();
  for (int p = 0; p < reader.GetNumOfPagesInScore(); ++p) {
    const NiffPageRec* page = reader.GetPageRec(p);
    for (int s = page->firstSystem; s < page->firstSystem + page->systems; ++s) {
      const NiffSystemRec* system = reader.GetSystemRec(s);
      for (int t = system->firstStaff; t < system->firstStaff + system->staves; ++t) {
        const NiffStaffRec* staff = reader.GetStaffRec(t);
        for (const BYTE* c = reader.GetNextListChunk(staff->list, nullptr); c != nullptr;
             c = reader.GetNextListChunk(staff->list, c)) {
          seen += static_cast<size_t>(CNiffRead::MapChunkIDToType(CNiffRead::ChunkId(c)));
          for (const BYTE* tag = reader.GetNextTag(c, nullptr); tag != nullptr; tag = reader.GetNextTag(c, tag))
            for (int k = 0; k < tag[1]; ++k) seen += tag[2 + k];
        }
      }
    }
  }
  NiffInfoStruct info;
  reader.GetNiffInfo(&info);
  (void)seen;

  CStandaloneDocument document;
  CScore score;
  document.m_pScore = &score;
  score.CreateScoreEmpty(&document);
  CScoreOperator op(&document, nullptr, &document.m_Generator);
  BOOL imported = FALSE;
  {
    CNiffImport importer(&score);
    imported = importer.Import(&op, CString(file.c_str()));
  }
  if (!imported) return 0;
  score.RearrangePages(nullptr);
  PrintScoreToPdf(score, &document.m_Properties, "/dev/null", false);
  return 0;
}
