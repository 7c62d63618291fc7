#include "score-model/structure/CAssociatedImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "framework/drawing/CBitmap.h"
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CStringArray.h"
#include "imaging/CGear.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgConvert.h"
#include "imaging/ImgEdit.h"
#include "imaging/ImgFile.h"
#include "imaging/SETOFIMGSTRUCT.h"
#include "platform/files/FileSystem.h"
#include "services/PathUtils.h"

namespace {

// "The page image %1 (page %2) could not be loaded."
const unsigned int IDS_IMAGE_NOT_LOADED = 46035;

// Layout units per inch.
const double kLayoutUnitsPerInch = 9144.0;
// Below this resolution an image is fitted into its page instead of shown at
// its physical size.
const double kFitBelowDpi = 200.0;
// The level at which a colour image is reduced to 1 bit.
const int kColourThreshold = 128;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string ToStdString(const CString& text) { return text.GetString() != nullptr ? text.GetString() : ""; }

// The extensions of the image files a score's folder is searched for.
bool IsImageExtension(const CString& path) {
  std::string extension = Lower(ToStdString(Extension(path)));
  return extension == ".tif" || extension == ".tiff" || extension == ".pdf" || extension == ".bmp";
}

// A copy of the page at 1 bit, ink set. A 1-bit page is taken as read; a
// grey page is reduced at its optimal threshold, any other at a fixed level.
// The correction after the reduction sets the majority (the paper), so the
// copy is inverted to set the ink again. Null when the page cannot be
// reduced (a loaded page is always 1 bit).
IMGSTRUCT* BitonalCopy(const IMGSTRUCT* page) {
  IMGSTRUCT* copy = ExtractImgArea(page, 0, 0, GetWidth(page), GetHeight(page));
  if (copy == nullptr || GetBitCount(copy) == 1) return copy;
  int level = GetBitCount(copy) == 8 ? OptimalThreshold(copy) : kColourThreshold;
  if (CGear::ReduceToBitonal(&copy, level) != 0 || GetBitCount(copy) != 1) {
    FreeImg(copy);
    return nullptr;
  }
  CGear::CorrectImage(&copy, nullptr);
  InvertImg(copy);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// CAssociatedImagePage

CAssociatedImagePage::CAssociatedImagePage(const std::string& path, int imagePage)
    : m_strPath(path),
      m_nImagePage(imagePage),
      m_nPageCount(-1),
      m_dResolution(300.0),
      m_nWidth(0),
      m_nHeight(0),
      m_bLoaded(false) {}

bool CAssociatedImagePage::CanOpen(const std::string& path) {
  // A path read from a score file may name a pipe or a device, where opening
  // or reading would wait for ever: page images are plain files.
  if (!plat::IsRegularFile(path.c_str())) return false;
  CFile file;
  if (!file.Open(path.c_str(), CFile::modeRead)) return false;
  file.Close();
  return true;
}

std::string CAssociatedImagePage::FindFile(const CString& folder, const CString& scorePath) const {
  if (CanOpen(m_strPath)) return m_strPath;
  if (folder.IsEmpty()) return std::string();
  // Moved together with the score: the same name in the score's folder.
  std::string beside = ToStdString(folder) + ToStdString(FileName(CString(m_strPath.c_str())));
  if (CanOpen(beside)) return beside;
  // Renamed with the score: an image file carrying the score's stem.
  std::string scoreStem = ToStdString(Stem(scorePath));
  CStringArray files;
  ListFiles(folder.GetString(), files, false);
  for (int i = 0; i < files.GetSize(); ++i) {
    const CString& file = files[i];
    if (ToStdString(Stem(file)) != scoreStem || !IsImageExtension(file)) continue;
    return CanOpen(ToStdString(file)) ? ToStdString(file) : std::string();
  }
  return std::string();
}

bool CAssociatedImagePage::Load(const CString& folder, const CString& scorePath) {
  m_bLoaded = false;
  m_nPageCount = -1;
  if (m_strPath.empty()) return false;
  std::string found = FindFile(folder, scorePath);
  if (found.empty()) return false;
  m_strPath = found;

  WORD compression = 0;
  SETOFIMGSTRUCT* file = LoadMultipleImgComp(m_strPath.c_str(), &compression);
  if (file == nullptr) return false;
  m_nPageCount = GetNbImages(file);
  IMGSTRUCT* page = m_nImagePage >= 0 && m_nImagePage < m_nPageCount ? GetImage(file, m_nImagePage) : nullptr;
  IMGSTRUCT* copy = nullptr;
  if (page != nullptr && page->bitmapInfo != nullptr) {
    m_dResolution = page->bitmapInfo->bmiHeader.biXPelsPerMeter * 0.0254;
    copy = BitonalCopy(page);
  }
  FreeMultipleImg(file);
  if (copy == nullptr) return false;
  m_bLoaded = UpdateBitmap(copy);
  FreeImg(copy);
  return m_bLoaded;
}

bool CAssociatedImagePage::UpdateBitmap(void* image) {
  IMGSTRUCT* img = static_cast<IMGSTRUCT*>(image);
  if (img == nullptr || img->bitmapInfo == nullptr || img->bits == nullptr) return false;
  m_nWidth = ::GetWidth(img);
  m_nHeight = ::GetHeight(img);
  const BYTE* rows = img->bits;
  m_Pixels.assign(rows, rows + GetImgBitmapSize(img));
  return true;
}

CBitmap* CAssociatedImagePage::GetZoomed(double zoom, int width, int height, CString& error) const {
  if (!m_bLoaded || m_nWidth <= 0 || m_nHeight <= 0) {
    CString page;
    page.Format("%d", m_nImagePage + 1);
    AfxFormatString2(error, IDS_IMAGE_NOT_LOADED, m_strPath.c_str(), page.GetString());
    return nullptr;
  }
  // Layout units per pixel: the physical size, or, for a coarse scan, the
  // factor that fits the whole image into the page. The fit is written
  // without the resolution, which cancels out of it, so that an image that
  // carries none (0) is fitted too.
  double scale;
  if (m_dResolution < kFitBelowDpi)
    scale = std::min(static_cast<double>(width) / m_nWidth, static_cast<double>(height) / m_nHeight);
  else
    scale = kLayoutUnitsPerInch / m_dResolution;
  int bitmapWidth = static_cast<int>(std::lround(m_nWidth * zoom * scale / 100.0));
  int bitmapHeight = static_cast<int>(std::lround(m_nHeight * zoom * scale / 100.0));
  CBitmap* bitmap = new CBitmap;
  if (!bitmap->Mac_CreateBWBitmap(bitmapWidth, bitmapHeight, m_nWidth, m_nHeight,
                                  const_cast<BYTE*>(m_Pixels.data()), true, false)) {
    delete bitmap;
    CString page;
    page.Format("%d", m_nImagePage + 1);
    AfxFormatString2(error, IDS_IMAGE_NOT_LOADED, m_strPath.c_str(), page.GetString());
    return nullptr;
  }
  return bitmap;
}

// ---------------------------------------------------------------------------
// CAssociatedImage

CAssociatedImage::~CAssociatedImage() { RemoveAll(); }

const CAssociatedImagePage* CAssociatedImage::GetPage(int slot) const {
  if (slot < 0 || slot >= GetCount()) return nullptr;
  return m_Pages[static_cast<size_t>(slot)];
}

bool CAssociatedImage::SetAssociation(int slot, const std::string& path, int imagePage, const CString& folder,
                                      const CString& scorePath) {
  if (slot < 0) return false;
  if (slot >= GetCount()) m_Pages.resize(static_cast<size_t>(slot) + 1, nullptr);
  CAssociatedImagePage*& entry = m_Pages[static_cast<size_t>(slot)];
  delete entry;
  entry = nullptr;
  if (path.empty()) return true;
  entry = new CAssociatedImagePage(path, imagePage);
  return entry->Load(folder, scorePath);
}

bool CAssociatedImage::GetImageData(int slot, CString& path, int& imagePage) const {
  const CAssociatedImagePage* page = GetPage(slot);
  if (page == nullptr) return false;
  path = CString(page->GetPath().c_str());
  imagePage = page->GetImagePage();
  return true;
}

bool CAssociatedImage::ValidateImages() const {
  return std::all_of(m_Pages.begin(), m_Pages.end(),
                     [](const CAssociatedImagePage* page) { return page == nullptr || page->IsLoaded(); });
}

bool CAssociatedImage::HasAnyValidImage() const {
  return std::any_of(m_Pages.begin(), m_Pages.end(),
                     [](const CAssociatedImagePage* page) { return page != nullptr && page->IsLoaded(); });
}

CBitmap* CAssociatedImage::CreateZoomed(int slot, double zoom, int width, int height, CString& error) const {
  const CAssociatedImagePage* page = GetPage(slot);
  return page != nullptr ? page->GetZoomed(zoom, width, height, error) : nullptr;
}

void CAssociatedImage::CreateEmptyZoomed(std::vector<CBitmap*>& cache) const {
  cache.assign(m_Pages.size(), nullptr);
}

void CAssociatedImage::EnumerateImageFiles(CImgList* list, int partIndex) const {
  if (list == nullptr) return;
  for (int slot = 0; slot < GetCount(); ++slot) {
    const CAssociatedImagePage* page = GetPage(slot);
    if (page != nullptr)
      list->push_back(CImgListEntry{page->GetPath(), page->GetImagePage() + 1, page->GetPageCount(), partIndex, slot});
    else
      list->push_back(CImgListEntry{std::string(), 0, 0, partIndex, slot});
  }
}

void CAssociatedImage::AddDataFrom(CAssociatedImage* other) {
  if (other == nullptr || other == this) return;
  m_Pages.insert(m_Pages.end(), other->m_Pages.begin(), other->m_Pages.end());
  std::fill(other->m_Pages.begin(), other->m_Pages.end(), nullptr);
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
  std::vector<int> pages;
  for (size_t i = 0; i < paths.size(); ++i) {
    int imagePage = static_cast<int>(loader.GetValue(2));
    if (loader.HasReadPastEnd()) break;
    pages.push_back(imagePage);
  }
  // The images are searched beside the score file being read.
  CString folder = loader.GetPath().IsEmpty() ? CString() : FileFolder(loader.GetPath(), 1);
  for (size_t i = 0; i < pages.size(); ++i)
    if (!paths[i].empty()) SetAssociation(static_cast<int>(i), paths[i], pages[i], folder, loader.GetPath());
}
