#include "score-model/structure/CAssociatedImage.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

CAssociatedImage::~CAssociatedImage() { RemoveAll(); }

const CAssociatedImagePage* CAssociatedImage::GetPage(int slot) const {
  if (slot < 0 || slot >= GetCount()) return nullptr;
  return m_Pages[static_cast<size_t>(slot)];
}

void CAssociatedImage::SetAssociation(int slot, const std::string& path, int imagePage) {
  if (slot < 0) return;
  if (slot >= GetCount()) m_Pages.resize(static_cast<size_t>(slot) + 1, nullptr);
  CAssociatedImagePage*& entry = m_Pages[static_cast<size_t>(slot)];
  delete entry;
  entry = path.empty() ? nullptr : new CAssociatedImagePage(path, imagePage);
}

void CAssociatedImage::RemoveAll() {
  for (CAssociatedImagePage* page : m_Pages) delete page;
  m_Pages.clear();
}

void CAssociatedImage::Save(CQVFSaver& saver) const {
  saver.AddValue(static_cast<unsigned int>(m_Pages.size()), 2);
  for (const CAssociatedImagePage* page : m_Pages)
    saver.AddString(page != nullptr ? page->GetPath() : std::string(), CEncodingConversion::UTF8);
  for (const CAssociatedImagePage* page : m_Pages)
    saver.AddValue(page != nullptr ? static_cast<unsigned int>(page->GetImagePage()) : 0, 2);
}

void CAssociatedImage::Load(CQVFLoader& loader) {
  RemoveAll();
  unsigned int count = loader.GetValue(2);
  std::vector<std::string> paths;
  for (unsigned int i = 0; i < count && !loader.HasReadPastEnd(); ++i)
    paths.push_back(loader.GetString(CEncodingConversion::UTF8));
  for (size_t i = 0; i < paths.size(); ++i) {
    int imagePage = static_cast<int>(loader.GetValue(2));
    if (loader.HasReadPastEnd()) break;
    m_Pages.push_back(paths[i].empty() ? nullptr : new CAssociatedImagePage(paths[i], imagePage));
  }
  // Empty slots at the end are not kept.
  while (!m_Pages.empty() && m_Pages.back() == nullptr) m_Pages.pop_back();
}
