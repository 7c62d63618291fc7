// Fuzzes the page-templates reader: the first byte picks the stream version
// (older versions read 16-bit margins and fewer fit deltas), the rest is a
// part's page-template record. What it read is then asked for the template
// of the first pages in every mode, fitted to each paper and orientation,
// described, and saved again; the same bytes are read as a page record of
// the 1.x generation.
#include <cstddef>
#include <cstdint>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "fuzz/FuzzFolders.h"
#include "score-base/page-templates/CPageInfoManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    FuzzHome();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;

  CQVFSaver bytes("");
  for (size_t i = 1; i < size; ++i) bytes.AddNumber(reinterpret_cast<const char*>(data + i), 1);
  CQVFLoader loader(&bytes, nullptr);
  loader.SetVersion(static_cast<unsigned short>(510 + data[0] % 80));
  CPageInfoManager manager;
  manager.Load(loader);
  for (int mode = 0; mode <= 6; ++mode)
    for (int orientation = 0; orientation <= 2; ++orientation)
      for (int form = 0; form <= 4; ++form) {
        manager.m_mode = mode;
        manager.m_orientation = orientation;
        manager.m_form = form;
        for (int page = 0; page < 3; ++page) {
          CPageInfo info = manager.GetPageTemplate(page);
          (void)info.GetDescription();
        }
      }
  CQVFSaver again("");
  manager.Save(again);

  CQVFLoader oneX(&bytes, nullptr);
  CPageInfo imported;
  int dpi = 0;
  if (imported.ImportFromQVF1x(oneX, dpi)) (void)imported.GetSizeDescription();
  return 0;
}
