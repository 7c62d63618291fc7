#include "imaging/CBmpMgr.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "framework/foundation/CException.h"
#include "framework/foundation/CFile.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/CMirrorFile.h"
#include "imaging/ImgConvert.h"
#include "imaging/ImgMemory.h"

// The info header is read in place from the file buffer.
static_assert(std::endian::native == std::endian::little, "BMP headers are read in place: little-endian hosts only");

namespace {

const DWORD kFileHeaderSize = 14;
const DWORD kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
const DWORD kMinFileSize = kFileHeaderSize + kInfoHeaderSize;  // 54
// The file starts this many bytes into the buffer, so that its info header
// (at offset 14 in the file) lies on a 4-byte boundary.
const size_t kBufferLead = 2;

DWORD GetLE32(const BYTE* p) { return (DWORD)p[0] | (DWORD)p[1] << 8 | (DWORD)p[2] << 16 | (DWORD)p[3] << 24; }
void PutLE16(BYTE* p, WORD v) {
  p[0] = (BYTE)v;
  p[1] = (BYTE)(v >> 8);
}
void PutLE32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = (BYTE)(v >> (8 * i));
}

bool ValidBitCount(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32; }

}  // namespace

CBmpMgr::CBmpMgr()
    : m_pData(nullptr),
      m_nDataLen(0),
      m_pFileHeader(nullptr),
      m_pInfoHeader(nullptr),
      m_pPalette(nullptr),
      m_pBits(nullptr),
      m_nPaletteSize(0),
      m_nBitsSize(0),
      m_nCompression(BMP_UNCOMPRESSED) {}

CBmpMgr::~CBmpMgr() { FreeBuffer(); }

int CBmpMgr::AllocBuffer(DWORD size) {
  FreeBuffer();
  BYTE* block = (BYTE*)ImgMalloc((size_t)size + kBufferLead);
  if (!block) return 0;
  m_pData = block + kBufferLead;
  return 1;
}

void CBmpMgr::FreeBuffer() {
  if (m_pData) ImgFree(m_pData - kBufferLead);
  m_pData = nullptr;
  m_pFileHeader = nullptr;
  m_pInfoHeader = nullptr;
  m_pPalette = nullptr;
  m_pBits = nullptr;
  m_nDataLen = m_nPaletteSize = m_nBitsSize = 0;
}

int CBmpMgr::LoadBmpFileData(CFile* file) {
  uint64_t length = file->GetLength();
  if (length > UINT32_MAX - kBufferLead) return 0;
  file->Seek(0, CFile::begin);
  if (!AllocBuffer((DWORD)length)) return 0;
  if (file->Read(m_pData, (UINT)length) != (UINT)length) {
    FreeBuffer();
    return 0;
  }
  m_nDataLen = (DWORD)length;
  return 1;
}

int CBmpMgr::LoadBitmapA(const char* path) {
  FreeBuffer();
  m_nCompression = BMP_UNCOMPRESSED;
  CFile file;
  if (!path || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return 0;
  // Only a file that starts like a BMP file is read whole: the front end
  // tries every page file as BMP before TIFF.
  BYTE magic[2];
  int ok = file.Read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M' && LoadBmpFileData(&file);
  file.Abort();
  return ok && CheckBmpData();
}

int CBmpMgr::CheckBmpData() {
  if (!m_pData || m_nDataLen < kMinFileSize) return 0;
  if (m_pData[0] != 'B' || m_pData[1] != 'M') return 0;
  m_pFileHeader = m_pData;
  DWORD fileSize = GetLE32(m_pData + 2);
  DWORD offset = GetLE32(m_pData + 10);
  if (fileSize > m_nDataLen) return 0;
  m_pInfoHeader = (BITMAPINFOHEADER*)(m_pData + kFileHeaderSize);
  const BITMAPINFOHEADER& h = *m_pInfoHeader;
  // The palette lies between the end of the info header and the pixel data;
  // a pixel-data offset inside the header would make its length negative.
  if (h.biSize < kInfoHeaderSize || (uint64_t)kFileHeaderSize + h.biSize > offset || offset >= m_nDataLen) return 0;
  m_nPaletteSize = offset - kFileHeaderSize - h.biSize;
  m_pPalette = (RGBQUAD*)(m_pData + kFileHeaderSize + h.biSize);
  m_pBits = m_pData + offset;
  m_nBitsSize = m_nDataLen - offset;
  if (h.biCompression != BI_RGB) {
    m_nCompression = BMP_COMPRESSED;
    return 0;
  }
  // Bottom-up rows of a depth the library knows, and every byte of them
  // present in the file.
  if (h.biWidth <= 0 || h.biHeight <= 0 || !ValidBitCount(h.biBitCount)) return 0;
  uint64_t rowSize = (((uint64_t)h.biBitCount * (uint64_t)h.biWidth + 31) >> 5) * 4;
  if (rowSize * (uint64_t)h.biHeight > m_nBitsSize) return 0;
  return 1;
}

BITMAPINFO* CBmpMgr::CreateBitmapInfo() {
  if (!m_pInfoHeader) return nullptr;
  BITMAPINFO* info = (BITMAPINFO*)ImgMalloc(kInfoHeaderSize + m_nPaletteSize);
  if (!info) return nullptr;
  std::memcpy(info, m_pInfoHeader, kInfoHeaderSize);
  info->bmiHeader.biSize = kInfoHeaderSize;
  if (m_nPaletteSize) std::memcpy((BYTE*)info + kInfoHeaderSize, m_pPalette, m_nPaletteSize);
  return info;
}

IMGSTRUCT* CBmpMgr::ConvertToImgStruct() {
  BITMAPINFO* info = CreateBitmapInfo();
  if (!info) return nullptr;
  // The polarity test needs two palette entries.
  const RGBQUAD* palette = m_nPaletteSize >= 8 ? (const RGBQUAD*)((BYTE*)info + kInfoHeaderSize) : nullptr;
  IMGSTRUCT* img = DibToImgC(info, palette, m_pBits);
  ImgFree(info);
  // Grey levels: inverted once more, so that a normal ramp (entry 0 black)
  // keeps its values and a reversed one is inverted.
  if (img && GetBitCount(img) > 1) Invert(img);
  return img;
}

IMGSTRUCT* CBmpMgr::ConvertToBW(IMGSTRUCT* img) {
  if (!img) return nullptr;
  int type = GetType(img);
  if (type == IMG_BINARY) return img;
  IMGSTRUCT* bw = nullptr;
  if (type == IMG_GRAY) {
    IMGSTRUCT tmp{};
    if (GRAYToBINARY(&tmp, img, (BYTE)OptimalThreshold(img)) == IMG_OK) {
      bw = CreateImg();
      if (bw) *bw = tmp;
      else FreeImgstruct(&tmp);
    }
  }
  FreeImg(img);
  return bw;
}

IMGSTRUCT* CBmpMgr::LoadImgStruct(const char* path, WORD* compression, BOOL bilevel) {
  IMGSTRUCT* img = LoadBitmapA(path) ? ConvertToImgStruct() : nullptr;
  if (compression) *compression = m_nCompression;
  FreeBuffer();
  if (img && bilevel) img = ConvertToBW(img);
  return img;
}

SETOFIMGSTRUCT* CBmpMgr::LoadSetOfImgStruct(const char* path, WORD* compression, BOOL bilevel) {
  IMGSTRUCT* img = LoadImgStruct(path, compression, bilevel);
  if (!img) return nullptr;
  SETOFIMGSTRUCT* set = AllocSetofimgstruct();
  if (!set || AddImage(set, img) != IMG_OK) {
    FreeSetofimgstruct(set);
    FreeImg(img);
    return nullptr;
  }
  ImgFree(img);  // the set's shell now owns the pixel block
  return set;
}

int CBmpMgr::CreateSaveData(const IMGSTRUCT* img) {
  FreeBuffer();
  if (!img || !img->bitmapInfo || !img->bits) return 0;
  const BITMAPINFOHEADER& h = img->bitmapInfo->bmiHeader;
  if (h.biWidth <= 0 || h.biHeight <= 0) return 0;
  DWORD paletteSize = h.biBitCount <= 8 ? 4u << h.biBitCount : 0;
  uint64_t bitsSize = (((uint64_t)h.biBitCount * (uint64_t)h.biWidth + 31) >> 5) * 4 * (uint64_t)h.biHeight;
  uint64_t offset = kMinFileSize + paletteSize;
  if (offset + bitsSize > UINT32_MAX) return 0;
  if (!AllocBuffer(kFileHeaderSize)) return 0;
  m_nPaletteSize = paletteSize;
  m_nBitsSize = (DWORD)bitsSize;
  m_nDataLen = (DWORD)(offset + bitsSize);
  m_pFileHeader = m_pData;
  m_pFileHeader[0] = 'B';
  m_pFileHeader[1] = 'M';
  PutLE32(m_pFileHeader + 2, m_nDataLen);
  PutLE16(m_pFileHeader + 6, 0);
  PutLE16(m_pFileHeader + 8, 0);
  PutLE32(m_pFileHeader + 10, (DWORD)offset);
  m_pInfoHeader = &img->bitmapInfo->bmiHeader;
  m_pPalette = GetImgPalette(img);
  m_pBits = img->bits;
  m_nCompression = BMP_UNCOMPRESSED;
  return 1;
}

int CBmpMgr::SaveBmpFileData(CFile* file) {
  if (!m_pFileHeader || !m_pInfoHeader) return 0;
  const BITMAPINFOHEADER& h = *m_pInfoHeader;
  BYTE info[kInfoHeaderSize];
  PutLE32(info + 0, h.biSize);
  PutLE32(info + 4, (DWORD)h.biWidth);
  PutLE32(info + 8, (DWORD)h.biHeight);
  PutLE16(info + 12, h.biPlanes);
  PutLE16(info + 14, h.biBitCount);
  PutLE32(info + 16, h.biCompression);
  PutLE32(info + 20, h.biSizeImage);
  PutLE32(info + 24, (DWORD)h.biXPelsPerMeter);
  PutLE32(info + 28, (DWORD)h.biYPelsPerMeter);
  PutLE32(info + 32, h.biClrUsed);
  PutLE32(info + 36, h.biClrImportant);
  int ok = 1;
  TRY {
    file->Write(m_pFileHeader, kFileHeaderSize);
    file->Write(info, sizeof info);
    if (m_nPaletteSize) file->Write(m_pPalette, m_nPaletteSize);
    file->Write(m_pBits, m_nBitsSize);
    file->Close();  // a write-back that fails (a full disk) throws here
  }
  CATCH(CFileException, e) {
    ok = 0;
  }
  END_CATCH
  return ok;
}

int CBmpMgr::SaveSetOfImgStruct(const char* path, const SETOFIMGSTRUCT* set) {
  if (!path || !set || set->nbImages < 1 || !CreateSaveData(set->images[0])) return 0;
  // Through a mirror: an existing file stays as it was until the new image
  // is all on the disk (a failed write leaves the mirror to its destructor).
  CMirrorFile file;
  int ok = file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive) ? SaveBmpFileData(&file) : 0;
  FreeBuffer();
  return ok;
}

SETOFIMGSTRUCT* LoadBmpImage(const char* path, WORD* compression) {
  CBmpMgr mgr;
  return mgr.LoadSetOfImgStruct(path, compression, FALSE);
}

SETOFIMGSTRUCT* LoadBmpImageBW(const char* path, WORD* compression) {
  CBmpMgr mgr;
  return mgr.LoadSetOfImgStruct(path, compression, TRUE);
}

IMGSTRUCT* LoadBmpSingleImage(const char* path, WORD* compression) {
  CBmpMgr mgr;
  return mgr.LoadImgStruct(path, compression, FALSE);
}

int SaveBmpImage(const char* path, const SETOFIMGSTRUCT* set) {
  CBmpMgr mgr;
  return mgr.SaveSetOfImgStruct(path, set) ? IMG_OK : IMG_ERR_BMPWRITE;
}

int SaveSetofimgstructBMPUNCOMPRESSED(const char* path, const SETOFIMGSTRUCT* set) { return SaveBmpImage(path, set); }
