// The image file front end: what the rest of the system calls to load a page
// file (BMP first, then TIFF), to load it as bilevel pages and to save a set
// of pages with a chosen compression.
#pragma once

#include "framework/foundation/WinTypes.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/SETOFIMGSTRUCT.h"

// The program identifier written into the Software tag by SaveImg and
// SaveMultipleImg.
#define IMG_SOFTWARE_NAME "Orkenna 4"

// Every page as stored; the compression is 1024 for a BMP file, 1025 for a
// compressed BMP file that was refused, else the first TIFF page's.
SETOFIMGSTRUCT* LoadMultipleImgComp(const char* path, WORD* compression);
SETOFIMGSTRUCT* LoadMultipleImgCompBW(const char* path, BOOL ask, WORD* compression);
SETOFIMGSTRUCT* LoadSetofimgstructComp(const char* path, WORD* compression);
SETOFIMGSTRUCT* LoadSetofimgstructCompBW(const char* path, WORD* compression, BOOL ask);
// TIFF only, every page made bilevel.
SETOFIMGSTRUCT* LoadMultipleImg(const char* path, BOOL ask);
// The first page of a TIFF file, bilevel; null for other depths.
IMGSTRUCT* LoadImg(const char* path);

// Compression codes: 1 or 40 none, 4 or 262184 CCITT group 4, 5 or 524328
// LZW, 32773 or 65576 PackBits (TIFF); 1024 the first image as BMP; any
// other -4 with nothing written.
int SaveMultipleImg(const char* path, const SETOFIMGSTRUCT* set, int compression);
int SaveMultipleImgArray(const char* path, const IMGSTRUCT* images, int count, int compression);
// Compression 40 uncompressed, any other CCITT group 4.
int SaveImg(const char* path, const IMGSTRUCT* img, int compression);
