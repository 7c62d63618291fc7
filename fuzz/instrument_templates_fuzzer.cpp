// Fuzzes the instrument-template readers: the input is read as the text
// form ("instemp.def"), as the template record of a score stream and as an
// instrument-name file (".CIF").
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "fuzz/FuzzFolders.h"
#include "score-base/user-libraries/CVoices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzHome();
  static CVoices* voices = new CVoices;  // made once: it reads the default text
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::istringstream in(text);
  CVoices copy = *voices;
  copy.LoadFromStream(in);
  copy.ToText();

  CQVFSaver saver("");
  for (size_t i = 0; i < size; ++i) saver.AddNumber(reinterpret_cast<const char*>(data + i), 1);
  CQVFLoader loader(&saver, nullptr);
  if (size > 0) loader.SetVersion(static_cast<unsigned short>(data[0] % 2 ? 275 : 585));
  CVoices fromStream = *voices;
  fromStream.Load(loader);
  if (fromStream.GetCount() > 0) fromStream.GetInstrumentName(0);

  const std::string names = FuzzUserFolder() + "fuzz.CIF";
  WriteFuzzFile(names, data, size);
  CMidiInstruments::LoadInstrNames(names.c_str());
  return 0;
}
