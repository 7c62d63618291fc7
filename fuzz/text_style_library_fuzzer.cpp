// Fuzzes the text-style readers: the input is read as the user's library
// file and as a score file's style block.
#include <cstddef>
#include <cstdint>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "fuzz/FuzzFolders.h"
#include "score-base/user-libraries/CETextStyleLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(FuzzUserFolder() + "Orkenna.tsl", data, size);
  {
    CETextStyleLib library;  // reads the file; writes it back when it was sound
    library.FindName("Title");
  }

  CQVFSaver saver("");
  for (size_t i = 0; i < size; ++i) saver.AddNumber(reinterpret_cast<const char*>(data + i), 1);
  CQVFLoader loader(&saver, nullptr);
  if (size > 0) loader.SetVersion(static_cast<unsigned short>(575 + data[0] % 12));
  CETextStyleMgr table;
  table.Load(loader);
  table.FindRecogStyle(12, false);
  CETextStyleMgr copy;
  std::multimap<int, int> map;
  copy.AddNonExistTextStyles(&table, &map);
  return 0;
}
