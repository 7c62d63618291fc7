// CAssociatedImage: the scanned page images of one part, one slot per
// laid-out page: slot i holds the image page shown behind laid-out page i,
// or nothing. A slot names a file and a page inside it.
//
// In the part record: a u16 slot count, then each slot's path (a UTF-8
// string, empty for an empty slot), then each slot's 0-based image page (u16,
// 0 for an empty slot). Empty slots at the end are dropped on reading.
//
// Finding and decoding the image files comes with the page-image library;
// here a slot keeps its path and page.
#pragma once

#include <string>
#include <vector>

class CQVFLoader;
class CQVFSaver;

class CAssociatedImagePage {
 public:
  CAssociatedImagePage(const std::string& path, int imagePage) : m_strPath(path), m_nImagePage(imagePage) {}

  const std::string& GetPath() const { return m_strPath; }
  int GetImagePage() const { return m_nImagePage; }

 private:
  std::string m_strPath;
  int m_nImagePage;
};

class CAssociatedImage {
 public:
  CAssociatedImage() = default;
  ~CAssociatedImage();
  CAssociatedImage(const CAssociatedImage&) = delete;
  CAssociatedImage& operator=(const CAssociatedImage&) = delete;

  int GetCount() const { return static_cast<int>(m_Pages.size()); }
  bool IsEmpty() const { return m_Pages.empty(); }
  // The page in slot, or null for an empty slot or a slot outside.
  const CAssociatedImagePage* GetPage(int slot) const;
  // Grows the slots up to slot and puts the image page of path there; an
  // empty path clears the slot.
  void SetAssociation(int slot, const std::string& path, int imagePage);
  void RemoveAll();

  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

 private:
  std::vector<CAssociatedImagePage*> m_Pages;  // owned; null for an empty slot
};
