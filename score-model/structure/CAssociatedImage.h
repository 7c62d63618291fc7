// CAssociatedImage: the scanned page images of one part, one slot per
// laid-out page: slot i holds the image page shown behind laid-out page i,
// or nothing. A slot (CAssociatedImagePage) names a file and a page inside
// it and, once loaded, keeps that page's pixels at 1 bit.
//
// In the part record: a u16 slot count, then each slot's path (a UTF-8
// string, empty for an empty slot), then each slot's 0-based image page (u16,
// 0 for an empty slot). Empty slots at the end are dropped on reading.
// Reading loads each image at once, searching the score's folder when the
// file is no longer where the path says (the score and its images were moved
// together).
#pragma once

#include <string>
#include <vector>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"

class CBitmap;
class CQVFLoader;
class CQVFSaver;

// One entry of the list of a score's page images: the file and page (1-based,
// 0 for none) behind laid-out page m_nPage of part m_nPart, and the number
// of pages in that file (0 for none, -1 when the file was never opened).
struct CImgListEntry {
  std::string m_strPath;
  int m_nImagePage;
  int m_nPageCount;
  int m_nPart;
  int m_nPage;
};
typedef std::vector<CImgListEntry> CImgList;

class CAssociatedImagePage {
 public:
  CAssociatedImagePage(const std::string& path, int imagePage);

  const std::string& GetPath() const { return m_strPath; }
  int GetImagePage() const { return m_nImagePage; }
  // Pages in the file; -1 until loading opened it.
  int GetPageCount() const { return m_nPageCount; }
  double GetResolution() const { return m_dResolution; }
  int GetWidth() const { return m_nWidth; }
  int GetHeight() const { return m_nHeight; }
  bool IsLoaded() const { return m_bLoaded; }
  // The 1-bit rows (bottom-up, each padded to 4 bytes), ink set.
  const std::vector<BYTE>& GetPixels() const { return m_Pixels; }

  // Finds the file and loads the image page at 1 bit; answers whether it is
  // loaded. Only plain files are opened. When the path does not open, the file of the same name in folder
  // is tried, then the first file of folder whose stem is the score file's
  // stem and whose extension is .tif, .tiff, .pdf or .bmp (in any case); the
  // file found becomes the path. With an empty folder only the path is
  // tried.
  bool Load(const CString& folder, const CString& scorePath);
  // A new bitmap of the page for display on a laid-out page of width x
  // height layout units at the drawing context's zoom value (a percentage):
  // at its physical size, or fitted into the page when the image has less
  // than 200 dots per inch. Null with error set for a page not loaded. The
  // caller owns the bitmap.
  CBitmap* GetZoomed(double zoom, int width, int height, CString& error) const;
  // Takes the size and a copy of the rows of an image of the image library
  // (an IMGSTRUCT); false when the image, its header or its rows are missing.
  bool UpdateBitmap(void* image);

 private:
  // The path is a plain file that opens for reading.
  static bool CanOpen(const std::string& path);
  // Where the file is: the path, or a file of folder as Load tells; empty
  // when none opens.
  std::string FindFile(const CString& folder, const CString& scorePath) const;

  std::string m_strPath;
  int m_nImagePage;  // 0-based
  int m_nPageCount;
  double m_dResolution;  // dots per inch
  std::vector<BYTE> m_Pixels;
  int m_nWidth;
  int m_nHeight;
  bool m_bLoaded;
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
  // Grows the slots up to slot and puts the image page of path there, loading
  // it at once (folder and scorePath as for CAssociatedImagePage::Load); an
  // empty path clears the slot (true). Otherwise answers whether the image
  // loaded; the association stays in the slot when it did not.
  bool SetAssociation(int slot, const std::string& path, int imagePage, const CString& folder,
                      const CString& scorePath);
  // The path and 0-based image page of slot; false for an empty slot or a
  // slot outside.
  bool GetImageData(int slot, CString& path, int& imagePage) const;
  // True when every association loaded (or there is none).
  bool ValidateImages() const;
  // True when some association loaded.
  bool HasAnyValidImage() const;
  // The display bitmap of slot (CAssociatedImagePage::GetZoomed); null for an
  // empty slot or a slot outside, error then left as it was.
  CBitmap* CreateZoomed(int slot, double zoom, int width, int height, CString& error) const;
  // The display cache: one empty entry per slot.
  void CreateEmptyZoomed(std::vector<CBitmap*>& cache) const;
  // One entry per slot: path, 1-based image page and the file's page count;
  // an empty slot gives an empty path and zeros.
  void EnumerateImageFiles(CImgList* list, int partIndex) const;
  // Appends the other's slots in order; the pages change owner and the
  // other's slots are emptied.
  void AddDataFrom(CAssociatedImage* other);
  void RemoveAll();

  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

 private:
  std::vector<CAssociatedImagePage*> m_Pages;  // owned; null for an empty slot
};
