/*
 * Finds the classifier tables and the dictionaries under the resources folder and loads them. The
 * tables go straight into the classifier, while the store owns each dictionary and hands out plain
 * pointers to it.
 */
#include "recognition/text/CTextRecognitionData.h"

#include "recognition/ocr/CSVM.h"
#include "recognition/text/CDictionary.h"

bool LoadTextRecognitionTables(const std::string& resourcesFolder, std::string& error) {
  const std::string folder = resourcesFolder + "/ocr/";
  return CSVMClassifier::LoadTable((folder + CSVMClassifier::kFileName).c_str(),
                                   (folder + CSVMClassifier::kLimitsFileName).c_str(), error);
}

// Defined here, where the dictionary header is included, because destroying the map's unique_ptr
// entries needs the complete type.
CDictionaryStore::CDictionaryStore() = default;
CDictionaryStore::~CDictionaryStore() = default;

const char* CDictionaryStore::FileName(int language) {
  switch (language) {
    case 0:
      return "en.dic";
    case 1:
      return "ger.dic";
    default:
      return nullptr;
  }
}

CDictionary* CDictionaryStore::Get(int language, const std::string& resourcesFolder) {
  const char* name = FileName(language);
  if (name == nullptr) return nullptr;
  // Held during the load too, so two callers asking for one language cannot both parse its file.
  std::lock_guard<std::mutex> lock(m_mutex);
  auto found = m_loaded.find(language);
  if (found != m_loaded.end()) return found->second.get();
  auto dictionary = std::make_unique<CDictionary>();
  dictionary->LoadFromTextFile((resourcesFolder + "/" + name).c_str());
  if (!dictionary->IsLoaded()) return nullptr;
  return (m_loaded[language] = std::move(dictionary)).get();
}
