// What text recognition reads from the resources folder: the engine's
// trained tables, installed once at start, and the dictionaries, loaded on
// first use and kept for the rest of the run. Both happen on the main thread
// before the recognition workers start; the workers only read them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

class CDictionary;

// Installs the engine's classifier tables from resources/ocr; false with a
// message when they are missing or damaged (the engine then rejects every
// character).
bool LoadTextRecognitionTables(const std::string& resourcesFolder, std::string& error);

class CDictionaryStore {
 public:
  CDictionaryStore();
  ~CDictionaryStore();
  CDictionaryStore(const CDictionaryStore&) = delete;
  CDictionaryStore& operator=(const CDictionaryStore&) = delete;

  // The dictionary file of a language: "en.dic" (0), "ger.dic" (1); null
  // for any other language.
  static const char* FileName(int language);

  // The dictionary of the language from resourcesFolder + "/" + its file;
  // null for an unknown language or a file that could not be opened, which
  // is tried again at the next request. A loaded dictionary stays.
  CDictionary* Get(int language, const std::string& resourcesFolder);

 private:
  std::mutex m_mutex;
  std::map<int, std::unique_ptr<CDictionary>> m_loaded;
};
