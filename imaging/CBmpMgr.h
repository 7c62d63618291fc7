// Windows BMP files (uncompressed, with a 40-byte or longer info header) read
// into and written from image records. A BMP file holds one image.
#pragma once

#include "framework/foundation/WinTypes.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/SETOFIMGSTRUCT.h"

// Compression codes of the image file front end for BMP files.
#define BMP_UNCOMPRESSED 1024  // an accepted (uncompressed) BMP file
#define BMP_COMPRESSED 1025    // a compressed BMP file, refused

class CFile;

class CBmpMgr {
 public:
  CBmpMgr();
  ~CBmpMgr();
  CBmpMgr(const CBmpMgr&) = delete;
  CBmpMgr& operator=(const CBmpMgr&) = delete;

  IMGSTRUCT* LoadImgStruct(const char* path, WORD* compression, BOOL bilevel);
  SETOFIMGSTRUCT* LoadSetOfImgStruct(const char* path, WORD* compression, BOOL bilevel);
  int SaveSetOfImgStruct(const char* path, const SETOFIMGSTRUCT* set);  // 1 when written

  int LoadBitmapA(const char* path);  // 1 for an accepted file
  int LoadBmpFileData(CFile* file);  // 1 when every byte was read
  int CheckBmpData();
  IMGSTRUCT* ConvertToImgStruct();
  IMGSTRUCT* ConvertToBW(IMGSTRUCT* img);
  BITMAPINFO* CreateBitmapInfo();
  int CreateSaveData(const IMGSTRUCT* img);
  int SaveBmpFileData(CFile* file);  // 0 when the file layer raised a file exception
  int AllocBuffer(DWORD size);
  void FreeBuffer();

  // Reading: the whole file (owned). Writing: the file header block (owned).
  BYTE* m_pData;
  DWORD m_nDataLen;  // reading: bytes read; writing: total file size
  BYTE* m_pFileHeader;
  BITMAPINFOHEADER* m_pInfoHeader;
  RGBQUAD* m_pPalette;
  BYTE* m_pBits;
  DWORD m_nPaletteSize;  // bytes
  DWORD m_nBitsSize;     // bytes
  WORD m_nCompression;   // BMP_UNCOMPRESSED or BMP_COMPRESSED
};

SETOFIMGSTRUCT* LoadBmpImage(const char* path, WORD* compression);
SETOFIMGSTRUCT* LoadBmpImageBW(const char* path, WORD* compression);
IMGSTRUCT* LoadBmpSingleImage(const char* path, WORD* compression);
int SaveBmpImage(const char* path, const SETOFIMGSTRUCT* set);  // 0, or -2
int SaveSetofimgstructBMPUNCOMPRESSED(const char* path, const SETOFIMGSTRUCT* set);
