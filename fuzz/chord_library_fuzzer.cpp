// Fuzzes the chord library's readers: the input is read as a library file
// (every version) and as the packed built-in library, and the comparators,
// look-ups and sorting run over what was read.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzFolders.h"
#include "score-base/user-libraries/CGuchLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = FuzzUserFolder() + "fuzz.GCL";
  WriteFuzzFile(file, data, size);
  WriteFuzzFile(FuzzResources() + "RawData/9999.dat", data, size);

  CGuchLibrary library;
  library.Load(file.c_str());
  CGuchLibrary packed;
  packed.LoadResource(9999);
  for (CGuchLibrary* l : {&library, &packed}) {
    if (l->GetSize() == 0) continue;
    int index = l->GetSize() - 1;
    l->CountFretboards(index);
    l->FindLabel(&l->GetAt(0), 0);
    l->FindChord(&l->GetAt(l->GetSize() - 1));
    l->SetPrimaryFretboard(0);
    l->ShiftTies(1);
    l->Sort();
  }
  return 0;
}
