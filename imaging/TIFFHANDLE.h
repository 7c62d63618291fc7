// TIFF page images through libtiff: single images and multi-page files, on
// disk and in memory buffers, with the compressions none (1), CCITT group 4
// (4), LZW (5) and PackBits (32773).
//
// Pages are read as 1 bit, or 8 bits with one to four samples; they are
// written as 1-bit (white is zero) or 8-bit grey (black is zero) pages with
// one sample and one strip. libtiff's errors and warnings go to the image
// library's warning handler (levels 1 and 2), silent by default.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "framework/foundation/WinTypes.h"
#include "imaging/IMGSTRUCT.h"
#include "imaging/SETOFIMGSTRUCT.h"

// libtiff's handle and the memory stream stay opaque here: only the image
// library's own sources reach <tiffio.h>.
typedef struct tiff TIFF;
typedef struct tagTIFFMEMBUF TIFFMEMBUF;

// Compression codes (the TIFF standard's).
#define TIFF_COMP_NONE 1
#define TIFF_COMP_G4 4
#define TIFF_COMP_LZW 5
#define TIFF_COMP_PACKBITS 32773

typedef struct tagTIFFHANDLE {
  TIFF* tif;            // the libtiff handle (null once closed)
  int32_t writing;      // 1 for a handle opened for writing
  TIFFMEMBUF* memory;   // the memory stream: a buffer, or a file read whole; null when libtiff reads the file
} TIFFHANDLE;

// libtiff's messages, passed to the warning handler.
void MyTIFFError(const char* module, const char* fmt, va_list ap);
void MyTIFFWarning(const char* module, const char* fmt, va_list ap);

// Handles.
TIFFHANDLE* OpenTIFFFileRead(const char* path);
TIFFHANDLE* OpenTIFFFileWrite(const char* path);
TIFFHANDLE* OpenTIFFBufferRead(const void* data, uint32_t size);
TIFFHANDLE* OpenTIFFBufferWrite();
int NextTIFFImage(TIFFHANDLE* h);  // 1 moved to the next page, 0 no more, -4 on a writing handle
int CloseTIFF(TIFFHANDLE* h);      // keeps a memory-writing handle for GetTIFFBuffer
BYTE* GetTIFFBuffer(TIFFHANDLE* h, uint32_t* length);
void FreeTIFFBuffer(void* buffer);
int GetTIFF(TIFFHANDLE* h, IMGSTRUCT* img);
int TIFFGetCompression(TIFFHANDLE* h, WORD* compression);
void SetTIFFComment(const char* text);  // the Software tag of the pages written

// One page: read into / written from a record.
int UncompressTIFF(TIFF* tif, IMGSTRUCT* img);
int CompressTIFF(TIFF* tif, const IMGSTRUCT* img, int compression);

// Writing pages and sets. Send: the next page of a handle; Save: to a file;
// Write: into a new memory buffer (null on failure). Every failure of libtiff
// while a page is written is reported: a page or set that was not written
// completely never returns 0 or a buffer.
int SendTIFFG4(TIFFHANDLE* h, const IMGSTRUCT* img);
int SendTIFFNONE(TIFFHANDLE* h, const IMGSTRUCT* img);
int SendTIFFLZW(TIFFHANDLE* h, const IMGSTRUCT* img);
int SendTIFFPACKBITS(TIFFHANDLE* h, const IMGSTRUCT* img);
// Every image in order; the remaining pages are sent after a failed one and
// the first failure's code is returned.
int SendSetofimgstructG4(TIFFHANDLE* h, const SETOFIMGSTRUCT* set);
int SendSetofimgstructNONE(TIFFHANDLE* h, const SETOFIMGSTRUCT* set);
int SendSetofimgstructLZW(TIFFHANDLE* h, const SETOFIMGSTRUCT* set);
int SendSetofimgstructPACKBITS(TIFFHANDLE* h, const SETOFIMGSTRUCT* set);
// 0; -1 (G4) or -5 (the others) when the file can't be opened.
int SaveSetofimgstructG4(const char* path, const SETOFIMGSTRUCT* set);
int SaveSetofimgstructNONE(const char* path, const SETOFIMGSTRUCT* set);
int SaveSetofimgstructLZW(const char* path, const SETOFIMGSTRUCT* set);
int SaveSetofimgstructPACKBITS(const char* path, const SETOFIMGSTRUCT* set);
BYTE* WriteSetofimgstructG4(const SETOFIMGSTRUCT* set, uint32_t* length);
BYTE* WriteSetofimgstructNONE(const SETOFIMGSTRUCT* set, uint32_t* length);
BYTE* WriteSetofimgstructLZW(const SETOFIMGSTRUCT* set, uint32_t* length);
BYTE* WriteSetofimgstructPACKBITS(const SETOFIMGSTRUCT* set, uint32_t* length);
// One image to a file: -5 when the file can't be opened.
int SaveTIFF(const char* path, const IMGSTRUCT* img, int compression);
int SaveTIFFG4(const char* path, const IMGSTRUCT* img);
int SaveTIFFNONE(const char* path, const IMGSTRUCT* img);
int SaveTIFFLZW(const char* path, const IMGSTRUCT* img);
int SaveTIFFPACKBITS(const char* path, const IMGSTRUCT* img);
BYTE* WriteTIFF(uint32_t* length, const IMGSTRUCT* img, int compression);
BYTE* WriteTIFFG4(uint32_t* length, const IMGSTRUCT* img);
BYTE* WriteTIFFNONE(uint32_t* length, const IMGSTRUCT* img);
BYTE* WriteTIFFLZW(uint32_t* length, const IMGSTRUCT* img);
BYTE* WriteTIFFPACKBITS(uint32_t* length, const IMGSTRUCT* img);

// Reading: the first page (-5 when the file or stream can't be opened), or
// every remaining page of a handle as stored or made bilevel.
int LoadTIFF(const char* path, IMGSTRUCT* img);
int LoadTIFFG4(const char* path, IMGSTRUCT* img);
int ReadTIFF(const void* data, uint32_t size, IMGSTRUCT* img);
int ReadTIFFG4(const void* data, uint32_t size, IMGSTRUCT* img);
SETOFIMGSTRUCT* GetSetofimgstruct(TIFFHANDLE* h);
SETOFIMGSTRUCT* GetSetofimgstructBW(TIFFHANDLE* h, BOOL ask);
SETOFIMGSTRUCT* LoadSetofimgstruct(const char* path);
SETOFIMGSTRUCT* ReadSetofimgstruct(const void* data, uint32_t size);
SETOFIMGSTRUCT* LoadSetofimgstructBW(const char* path, BOOL ask);
SETOFIMGSTRUCT* ReadSetofimgstructBW(const void* data, uint32_t size);

// The threshold dialog of the application, asked when grey pages are made
// bilevel with the ask flag set. It belongs to the application shell, which
// installs it here; without one the proposed threshold stands.
typedef int (*ASKTHRESHOLDPROC)(int proposed);
ASKTHRESHOLDPROC SetAskThresholdProc(ASKTHRESHOLDPROC proc);
