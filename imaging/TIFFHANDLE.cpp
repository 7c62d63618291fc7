#include "imaging/TIFFHANDLE.h"

#include <tiffio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <utility>

#include "imaging/ImgConvert.h"
#include "imaging/ImgMemory.h"
#include "imaging/internal/TIFFMEMBUF.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/CMirrorFile.h"
#include "platform/clipboard/TiffPageCheck.h"
#include "platform/files/FileSystem.h"

namespace {

// Where a reading handle's stored bytes are at hand: the descriptor of the
// file libtiff opened itself, or the bytes in memory; neither for a stream
// libtiff reads otherwise.
struct PageSource {
  int fd = -1;
  const BYTE* bytes = nullptr;
  uint64_t size = 0;
};

int ReadPage(TIFF* tif, const PageSource& source, IMGSTRUCT* img);
PageSource SourceOf(const TIFFHANDLE* h);

// The Software text of the pages written (process-wide).
std::mutex s_commentLock;
char s_comment[257] = " TIFFCOMMENT ";

std::atomic<ASKTHRESHOLDPROC> s_askThreshold{nullptr};

std::once_flag s_handlersOnce;

// A file that can't be read whole is read by libtiff with plain reads, not
// mapped: the page faults of a mapped file cost more than the copies of the
// reads (mode "m" turns mapping off).
const char* const kReadMode = "rm";

// libtiff keeps its handlers for the process; they are ours before any TIFF
// operation, so that its messages never reach standard error and no error
// ends anything but the operation.
void InstallTIFFHandlers() {
  std::call_once(s_handlersOnce, [] {
    TIFFSetErrorHandler(MyTIFFError);
    TIFFSetWarningHandler(MyTIFFWarning);
  });
}

// Highest resolution kept (dots per inch); values beyond it are not
// resolutions but damaged tags.
const double kMaxResolution = 1000000.0;

double SaneResolution(double v) {
  if (!std::isfinite(v) || v <= 0) return 0;
  return v > kMaxResolution ? kMaxResolution : v;
}

// A reading stream over a file's bytes, read whole in one read: the bytes lie
// in the stream record's own block and are freed with it. Null when the file
// can't be read whole (missing, unreadable, not seekable, beyond 32-bit
// sizes). One read and the strips read in place cost far less than a read
// call or a page fault every few kilobytes.
TIFFMEMBUF* ReadFileWhole(const char* path) {
  FILE* file = std::fopen(path, "rb");
  if (!file) return nullptr;
  TIFFMEMBUF* m = nullptr;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  if (length >= 0 && (unsigned long)length <= UINT32_MAX && std::fseek(file, 0, SEEK_SET) == 0) {
    m = (TIFFMEMBUF*)ImgMalloc(sizeof(TIFFMEMBUF) + (size_t)length);
    if (m) {
      std::memset(m, 0, sizeof(TIFFMEMBUF));
      m->base = (BYTE*)(m + 1);
      m->size = (uint32_t)length;
      m->pos = m->base;
      m->mode = "r";
      if (std::fread(m->base, 1, (size_t)length, file) != (size_t)length) {
        ImgFree(m);
        m = nullptr;
      }
    }
  }
  std::fclose(file);
  return m;
}

TIFFHANDLE* NewHandle(TIFF* tif, int writing, TIFFMEMBUF* memory) {
  TIFFHANDLE* h = (TIFFHANDLE*)ImgCalloc(sizeof(TIFFHANDLE));
  if (!h) {
    TIFFClose(tif);
    FreeMemBuffer(memory);
    return nullptr;
  }
  h->tif = tif;
  h->writing = writing;
  h->memory = memory;
  return h;
}

int SendPage(TIFFHANDLE* h, const IMGSTRUCT* img, int compression) {
  if (!h || !h->tif || !h->writing) return IMG_ERR_MEMORY;
  int r = CompressTIFF(h->tif, img, compression);
  if (r != IMG_OK) return r;
  return TIFFWriteDirectory(h->tif) ? IMG_OK : IMG_ERR_MEMORY;
}

int SendSet(TIFFHANDLE* h, const SETOFIMGSTRUCT* set, int compression) {
  if (!set) return IMG_ERR_MEMORY;
  int result = IMG_OK;
  for (int i = 0; i < set->nbImages; ++i) {
    int r = SendPage(h, set->images[i], compression);
    if (r != IMG_OK && result == IMG_OK) result = r;
  }
  return result;
}

// Puts the bytes into the file at path through a mirror (see CMirrorFile):
// an existing file stays as it was until the new image is all on the disk.
// IMG_OK, or `failure` when the file cannot be written.
int SaveBytes(const char* path, const BYTE* bytes, uint32_t length, int failure) {
  CMirrorFile file;
  try {
    if (!path || !file.Open(path, CFile::modeCreate | CFile::modeWrite)) return failure;
    file.Write(bytes, length);
    file.Close();
    return IMG_OK;
  } catch (CFileException* e) {
    e->Delete();
    file.Abort();
    return failure;
  }
}

int SaveSet(const char* path, const SETOFIMGSTRUCT* set, int compression, int openFailure) {
  if (!path) return openFailure;
  TIFFHANDLE* h = OpenTIFFBufferWrite();
  if (!h) return IMG_ERR_MEMORY;
  int r = SendSet(h, set, compression);
  CloseTIFF(h);
  uint32_t n = 0;
  BYTE* buffer = GetTIFFBuffer(h, &n);
  if (r == IMG_OK) r = SaveBytes(path, buffer, n, openFailure);
  FreeTIFFBuffer(buffer);
  return r;
}

BYTE* WriteSet(const SETOFIMGSTRUCT* set, uint32_t* length, int compression) {
  if (length) *length = 0;
  TIFFHANDLE* h = OpenTIFFBufferWrite();
  if (!h) return nullptr;
  int r = SendSet(h, set, compression);
  CloseTIFF(h);
  uint32_t n = 0;
  BYTE* buffer = GetTIFFBuffer(h, &n);
  if (r != IMG_OK) {
    FreeTIFFBuffer(buffer);
    return nullptr;
  }
  if (length) *length = n;
  return buffer;
}

// The bilevel page of a page as read (types 0, 1, 2, 6, 7), or false.
bool MakeBilevel(IMGSTRUCT* page, BOOL ask, IMGSTRUCT* bw) {
  int type = GetType(page);
  if (type == IMG_BINARY) {
    *bw = *page;
    *page = IMGSTRUCT{};
    return true;
  }
  IMGSTRUCT grey{};
  const IMGSTRUCT* source = page;
  if (type == IMG_COLOR24 || type == IMG_COLOR32 || type == IMG_GRAY16) {
    int r = type == IMG_COLOR24 ? COLOR24ToGRAY(&grey, page)
            : type == IMG_COLOR32 ? COLOR32ToGRAY(&grey, page)
                                  : GRAY16ToGRAY(&grey, page);
    if (r != IMG_OK) return false;
    source = &grey;
  } else if (type != IMG_GRAY) {
    return false;
  }
  int t = OptimalThreshold(source);
  ASKTHRESHOLDPROC askProc = s_askThreshold.load();
  if (ask && askProc) t = askProc(t);
  int r = GRAYToBINARY(bw, source, (BYTE)t);
  FreeImgstruct(&grey);
  return r == IMG_OK;
}

SETOFIMGSTRUCT* ReadPages(TIFFHANDLE* h, bool bilevel, BOOL ask) {
  if (!h) return nullptr;
  SETOFIMGSTRUCT* set = AllocSetofimgstruct();
  if (!set) return nullptr;
  do {
    IMGSTRUCT page{};
    if (GetTIFF(h, &page) != IMG_OK) {
      FreeSetofimgstruct(set);
      return nullptr;
    }
    IMGSTRUCT keep{};
    if (bilevel) {
      bool ok = MakeBilevel(&page, ask, &keep);
      FreeImgstruct(&page);
      if (!ok) {
        FreeSetofimgstruct(set);
        return nullptr;
      }
    } else {
      keep = page;
    }
    if (AddImage(set, &keep) != IMG_OK) {
      FreeImgstruct(&keep);
      FreeSetofimgstruct(set);
      return nullptr;
    }
  } while (NextTIFFImage(h) == 1);
  return set;
}

}  // namespace

void MyTIFFError(const char* module, const char* fmt, va_list ap) { VWarning(module, 1, fmt, ap); }
void MyTIFFWarning(const char* module, const char* fmt, va_list ap) { VWarning(module, 2, fmt, ap); }

ASKTHRESHOLDPROC SetAskThresholdProc(ASKTHRESHOLDPROC proc) { return s_askThreshold.exchange(proc); }

void SetTIFFComment(const char* text) {
  std::lock_guard<std::mutex> lock(s_commentLock);
  std::strncpy(s_comment, text ? text : "", 256);
  s_comment[256] = 0;
}

// ---------------------------------------------------------------------------
// Handles

TIFFHANDLE* OpenTIFFFileRead(const char* path) {
  InstallTIFFHandlers();
  if (!path) return nullptr;
  // An uncompressed page is read from the file straight into the image's
  // rows: a copy of the whole file first would only add a pass over its
  // bytes. Compressed pages are decoded from the file read whole.
  TIFF* plain = TIFFOpen(path, kReadMode);
  if (!plain) return nullptr;
  uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(plain, TIFFTAG_COMPRESSION, &compression);
  if (compression == COMPRESSION_NONE) return NewHandle(plain, 0, nullptr);
  TIFFClose(plain);
  if (TIFFMEMBUF* m = ReadFileWhole(path)) {
    TIFF* tif = TIFFMemOpen(m, "r", path);
    if (!tif) {
      FreeMemBuffer(m);
      return nullptr;
    }
    return NewHandle(tif, 0, m);
  }
  TIFF* tif = TIFFOpen(path, kReadMode);
  return tif ? NewHandle(tif, 0, nullptr) : nullptr;
}

TIFFHANDLE* OpenTIFFFileWrite(const char* path) {
  InstallTIFFHandlers();
  TIFF* tif = path ? TIFFOpen(path, "w") : nullptr;
  return tif ? NewHandle(tif, 1, nullptr) : nullptr;
}

TIFFHANDLE* OpenTIFFBufferRead(const void* data, uint32_t size) {
  InstallTIFFHandlers();
  if (!data) return nullptr;
  TIFFMEMBUF* m = (TIFFMEMBUF*)ImgCalloc(sizeof(TIFFMEMBUF));
  if (!m) return nullptr;
  m->base = (BYTE*)data;  // read only: the reading stream never writes
  m->size = size;
  TIFF* tif = TIFFMemOpen(m, "r");
  if (!tif) {
    FreeMemBuffer(m);
    return nullptr;
  }
  return NewHandle(tif, 0, m);
}

TIFFHANDLE* OpenTIFFBufferWrite() {
  InstallTIFFHandlers();
  TIFFMEMBUF* m = AllocBuffer(TIFFMEMBUF_STEP);
  if (!m) return nullptr;
  TIFF* tif = TIFFMemOpen(m, "w");
  if (!tif) {
    FreeMemBuffer(m);
    return nullptr;
  }
  return NewHandle(tif, 1, m);
}

int NextTIFFImage(TIFFHANDLE* h) {
  InstallTIFFHandlers();
  if (h->writing) {
    Warning("NextTIFFImage", 1, "fichier TIFF pas en lecture");
    return IMG_ERR_UNSUPPORTED;
  }
  return TIFFReadDirectory(h->tif);
}

int CloseTIFF(TIFFHANDLE* h) {
  if (!h) return 0;
  InstallTIFFHandlers();
  if (h->tif) TIFFClose(h->tif);
  h->tif = nullptr;
  if (h->memory && h->writing) return 0;  // the buffer waits for GetTIFFBuffer
  FreeMemBuffer(h->memory);
  ImgFree(h);
  return 0;
}

BYTE* GetTIFFBuffer(TIFFHANDLE* h, uint32_t* length) {
  if (!h || !h->memory || !h->writing || h->tif) {
    Warning("GetTIFFBuffer", 1, "buffer pas en ecriture");
    return nullptr;
  }
  BYTE* buffer = h->memory->base;
  if (length) *length = h->memory->length;
  ImgFree(h->memory);
  ImgFree(h);
  return buffer;
}

void FreeTIFFBuffer(void* buffer) { ImgFree(buffer); }

int GetTIFF(TIFFHANDLE* h, IMGSTRUCT* img) {
  InstallTIFFHandlers();
  if (!h || !h->tif) return IMG_ERR_TIFFOPEN;
  return ReadPage(h->tif, SourceOf(h), img);
}

int TIFFGetCompression(TIFFHANDLE* h, WORD* compression) {
  InstallTIFFHandlers();
  uint16_t value = TIFF_COMP_NONE;
  int r = TIFFGetFieldDefaulted(h->tif, TIFFTAG_COMPRESSION, &value);
  if (compression) *compression = value;
  return r;
}

// ---------------------------------------------------------------------------
// One page

namespace {

// The image row that a stored row goes to.
BYTE* TargetRow(const IMGSTRUCT* img, int row, bool bottomUp) {
  return GetLine(img, bottomUp ? GetHeight(img) - 1 - row : row);
}

// Rows of interleaved samples, one scanline read per row into a scratch row
// and copied into the image: the way for every layout the faster ones do not
// take (tiles, YCbCr, scanlines wider than the image's rows). Rows are read
// into a scratch buffer of libtiff's scanline size, so that no file can make
// a read overrun a row.
bool ReadScanlinesThroughScratch(TIFF* tif, const IMGSTRUCT* img, size_t scanline, size_t rowBytes, bool bottomUp) {
  BYTE* buffer = (BYTE*)ImgMalloc(scanline);
  if (!buffer) return false;
  size_t n = scanline < rowBytes ? scanline : rowBytes;
  bool ok = true;
  int h = GetHeight(img);
  for (int row = 0; ok && row < h; ++row) {
    ok = TIFFReadScanline(tif, buffer, (uint32_t)row, 0) >= 0;
    if (ok) std::memcpy(TargetRow(img, row, bottomUp), buffer, n);
  }
  ImgFree(buffer);
  return ok;
}

// Compressed rows decoded by libtiff straight into the image rows, which hold
// at least a scanline each.
bool DecodeScanlinesIntoRows(TIFF* tif, const IMGSTRUCT* img, bool bottomUp) {
  int h = GetHeight(img);
  for (int row = 0; row < h; ++row)
    if (TIFFReadScanline(tif, TargetRow(img, row, bottomUp), (uint32_t)row, 0) < 0) return false;
  return true;
}

// Swaps the k rows that start at `first` end for end (rows of `rowSize`
// bytes, contiguous): a top-down strip read into the bottom-up image.
void ReverseRows(BYTE* first, int k, size_t rowSize) {
  BYTE* a = first;
  BYTE* b = first + (size_t)(k - 1) * rowSize;
  for (; a < b; a += rowSize, b -= rowSize)
    for (size_t i = 0; i < rowSize; ++i) std::swap(a[i], b[i]);
}

// Whether the strips' stored bytes are the rows as they are: no bit order to
// reverse and no byte order to swap (1 or 8 bits a sample, first bit the
// highest), so that they can go from the file to the rows untouched.
bool StoredBytesAreRows(TIFF* tif) {
  uint16_t bits = 1, fillOrder = FILLORDER_MSB2LSB;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
  return (bits == 1 || bits == 8) && fillOrder == FILLORDER_MSB2LSB;
}

// Uncompressed strips, each read whole: from the file or the bytes in memory
// of `source` straight into the image rows, in their order, when the stored
// rows are image rows as they are; else into the block of image rows the
// strip covers when a stored row is exactly an image row (then reordered in
// place for a top-down page), else into a scratch strip and copied row by
// row. Returns -1 when a strip's stored byte count cannot hold its rows (the
// scanline reader then decides, as for any damaged file), else 1 or 0 (0
// also for a strip lying beyond the end of the bytes in memory).
int ReadUncompressedStrips(TIFF* tif, const PageSource& source, const IMGSTRUCT* img, size_t scanline,
                           size_t rowBytes, bool bottomUp) {
  int h = GetHeight(img);
  uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  uint32_t k = rowsPerStrip == 0 || rowsPerStrip > (uint32_t)h ? (uint32_t)h : rowsPerStrip;
  uint32_t strips = TIFFNumberOfStrips(tif);
  if (strips != ((uint32_t)h + k - 1) / k) return -1;
  for (uint32_t s = 0; s < strips; ++s) {
    uint64_t rows = std::min<uint64_t>(k, (uint64_t)h - (uint64_t)s * k);
    if (TIFFGetStrileByteCount(tif, s) < rows * scanline) return -1;
  }
  if (source.bytes != nullptr && scanline == rowBytes && StoredBytesAreRows(tif)) {
    // Each stored row copied once, into the image row it belongs to.
    for (uint32_t s = 0; s < strips; ++s) {
      int first = (int)(s * k);
      int n = (int)std::min<uint64_t>(k, (uint64_t)h - first);
      uint64_t offset = TIFFGetStrileOffset(tif, s);
      uint64_t bytes = (uint64_t)n * scanline;
      if (offset > source.size || bytes > source.size - offset) return 0;
      const BYTE* stored = source.bytes + offset;
      for (int r = 0; r < n; ++r) std::memcpy(TargetRow(img, first + r, bottomUp), stored + (size_t)r * scanline, scanline);
    }
    return 1;
  }
  const int fd = source.fd;
  if (fd >= 0 && scanline == rowBytes && StoredBytesAreRows(tif)) {
    // The rows of a strip follow one another in the file, and so do the
    // strips as a rule (libtiff cuts a page of one large strip into strips
    // of a few rows): each run of strips that follow one another is one
    // scattered read, which puts every row where the image keeps it.
    BYTE** rows = (BYTE**)ImgMalloc((size_t)h * sizeof(BYTE*));
    if (!rows) return 0;
    bool ok = true;
    uint64_t runStart = 0;
    size_t runRows = 0;
    for (uint32_t s = 0; ok && s < strips; ++s) {
      int first = (int)(s * k);
      int n = (int)std::min<uint64_t>(k, (uint64_t)h - first);
      uint64_t offset = TIFFGetStrileOffset(tif, s);
      if (runRows > 0 && offset != runStart + (uint64_t)runRows * scanline) {
        ok = plat::ReadPiecesAt(fd, runStart, scanline, (void* const*)rows, runRows);
        runRows = 0;
      }
      if (runRows == 0) runStart = offset;
      for (int r = 0; r < n; ++r) rows[runRows++] = TargetRow(img, first + r, bottomUp);
    }
    if (ok && runRows > 0) ok = plat::ReadPiecesAt(fd, runStart, scanline, (void* const*)rows, runRows);
    ImgFree(rows);
    return ok ? 1 : 0;
  }
  size_t rowSize = img->rowSize;
  bool direct = scanline == rowBytes && rowBytes == rowSize;
  BYTE* scratch = direct ? nullptr : (BYTE*)ImgMalloc((size_t)k * scanline);
  if (!direct && !scratch) return 0;
  size_t n = scanline < rowBytes ? scanline : rowBytes;
  bool ok = true;
  for (uint32_t s = 0; ok && s < strips; ++s) {
    int first = (int)(s * k);
    int rows = (int)std::min<uint64_t>(k, (uint64_t)h - first);
    tmsize_t bytes = (tmsize_t)((size_t)rows * scanline);
    if (direct) {
      // The strip's rows lie together in the image: from the last of them
      // upwards for a top-down page, from the first for a bottom-up one.
      BYTE* block = bottomUp ? TargetRow(img, first, true) : TargetRow(img, first + rows - 1, false);
      ok = TIFFReadEncodedStrip(tif, s, block, bytes) == bytes;
      if (ok && !bottomUp) ReverseRows(block, rows, rowSize);
    } else {
      ok = TIFFReadEncodedStrip(tif, s, scratch, bytes) == bytes;
      for (int r = 0; ok && r < rows; ++r)
        std::memcpy(TargetRow(img, first + r, bottomUp), scratch + (size_t)r * scanline, n);
    }
  }
  ImgFree(scratch);
  return ok ? 1 : 0;
}

// The rows of a page of interleaved samples (or one sample).
bool ReadContigRows(TIFF* tif, const PageSource& source, const IMGSTRUCT* img, uint16_t photometric, uint16_t compression, size_t scanline,
                    size_t rowBytes, bool bottomUp) {
  bool plainStrips = !TIFFIsTiled(tif) && photometric != PHOTOMETRIC_YCBCR;
  if (plainStrips && compression == COMPRESSION_NONE) {
    int r = ReadUncompressedStrips(tif, source, img, scanline, rowBytes, bottomUp);
    if (r >= 0) return r == 1;
  } else if (plainStrips && scanline <= rowBytes) {
    return DecodeScanlinesIntoRows(tif, img, bottomUp);
  }
  return ReadScanlinesThroughScratch(tif, img, scanline, rowBytes, bottomUp);
}

// Separate planes: each plane's rows read in turn and their bytes spread over
// the pixels' samples.
bool ReadSeparatePlanes(TIFF* tif, const IMGSTRUCT* img, int samples, size_t scanline, bool bottomUp) {
  BYTE* buffer = (BYTE*)ImgMalloc(scanline);
  if (!buffer) return false;
  int w = GetWidth(img), h = GetHeight(img);
  int n = scanline < (size_t)w ? (int)scanline : w;
  bool ok = true;
  for (int s = 0; ok && s < samples; ++s) {
    for (int row = 0; ok && row < h; ++row) {
      ok = TIFFReadScanline(tif, buffer, (uint32_t)row, (uint16_t)s) >= 0;
      if (!ok) break;
      BYTE* d = TargetRow(img, row, bottomUp);
      for (int x = 0; x < n; ++x) d[(size_t)x * samples + s] = buffer[x];
    }
  }
  ImgFree(buffer);
  return ok;
}

// The page libtiff is at; `source` says where its stored bytes can be read
// directly.
int ReadPage(TIFF* tif, const PageSource& source, IMGSTRUCT* img) {
  uint32_t height = 0, width = 0;
  uint16_t photometric = 0, planar = PLANARCONFIG_CONTIG, bitsPerSample = 1, samples = 1, orientation = 1;
  uint16_t compression = 1, unit = RESUNIT_INCH;
  // Samples, strips and tiles that no page of the program has are refused
  // before libtiff reserves memory for them; the image's own allocation
  // bounds its size.
  if (!plat::TiffPageIsUsable(tif, uint64_t(1) << 32)) return IMG_ERR_UNSUPPORTED;
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  if (!TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample)) bitsPerSample = 1;
  if (bitsPerSample != 1 && bitsPerSample != 8) return IMG_ERR_UNSUPPORTED;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  if (samples < 1 || samples > 4) return IMG_ERR_UNSUPPORTED;
  // The interleaving of separate planes works on bytes: a 1-bit page has one
  // sample; only the two planar configurations of the standard are read.
  if (bitsPerSample == 1 && samples != 1) return IMG_ERR_UNSUPPORTED;
  if (planar != PLANARCONFIG_CONTIG && planar != PLANARCONFIG_SEPARATE) return IMG_ERR_UNSUPPORTED;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);

  float xr = 0, yr = 0;
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xr);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yr);
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  double xres = xr, yres = yr;
  if (unit == RESUNIT_CENTIMETER) {
    xres *= 2.54;
    yres *= 2.54;
  } else if (unit == RESUNIT_NONE) {
    double y = (double)(width / 4);
    xres = yres != 0 ? y * xres / yres : 0;
    yres = y;
  }
  xres = SaneResolution(xres);
  yres = SaneResolution(yres);
  if (xres == 0) xres = 200;
  if (yres == 0) yres = 200;

  static const int kTypeOfSamples[5] = {-1, IMG_GRAY, IMG_GRAY16, IMG_COLOR24, IMG_COLOR32};
  int type = bitsPerSample == 1 ? IMG_BINARY : kTypeOfSamples[samples];
  if (width > INT32_MAX || height > INT32_MAX) return IMG_ERR_MEMORY;
  int w = (int)width, h = (int)height;
  tmsize_t scanline = TIFFScanlineSize(tif);
  size_t rowBytes = ((size_t)w * bitsPerSample * samples + 7) / 8;
  // Uncompressed interleaved samples fill the first rowBytes bytes of every
  // row when a stored row holds them (or the read fails, and the image goes):
  // only the rows' padding then needs clearing. Decoders may leave the spare
  // bits of a row's last byte as they find them.
  bool writesEveryRow = compression == COMPRESSION_NONE && planar == PLANARCONFIG_CONTIG && scanline > 0 &&
                        (size_t)scanline >= rowBytes;
  int r = writesEveryRow ? AllocImgstructUncleared(img, h, w, type) : AllocImgstruct(img, h, w, type);
  if (r != IMG_OK) return r;
  if (writesEveryRow && img->rowSize > rowBytes)
    for (int y = 0; y < h; ++y) std::memset(GetLine(img, y) + rowBytes, 0, img->rowSize - rowBytes);
  SetXres(img, (int)xres);
  SetYres(img, (int)yres);

  if (orientation != ORIENTATION_TOPLEFT && orientation != ORIENTATION_BOTLEFT)
    Warning("LoadTiff", 2, "Orientation non geree: %d", orientation);
  bool bottomUp = orientation == ORIENTATION_BOTLEFT;

  bool ok = scanline > 0;
  if (ok && planar == PLANARCONFIG_CONTIG)
    ok = ReadContigRows(tif, source, img, photometric, compression, (size_t)scanline, rowBytes, bottomUp);
  else if (ok)
    ok = ReadSeparatePlanes(tif, img, samples, (size_t)scanline, bottomUp);
  if (!ok) {
    // A page libtiff could not decode is refused rather than shown half
    // made of undefined rows.
    FreeImgstruct(img);
    img->bitmapInfo = nullptr;
    return IMG_ERR_MEMORY;
  }
  if (bitsPerSample == 1 && photometric == PHOTOMETRIC_MINISBLACK) Invert(img);
  return IMG_OK;
}

// Where a reading handle's pages come from: the file libtiff opened itself,
// or the bytes in memory.
PageSource SourceOf(const TIFFHANDLE* h) {
  PageSource source;
  if (h->writing) return source;
  if (h->memory) {
    source.bytes = h->memory->base;
    source.size = h->memory->size;
  } else {
    source.fd = TIFFFileno(h->tif);
  }
  return source;
}

}  // namespace

int UncompressTIFF(TIFF* tif, IMGSTRUCT* img) { return ReadPage(tif, PageSource(), img); }

int CompressTIFF(TIFF* tif, const IMGSTRUCT* img, int compression) {
  if (!tif || !img || !img->bitmapInfo) return IMG_ERR_MEMORY;
  int w = GetWidth(img), h = GetHeight(img);
  if (!TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, (uint32_t)w) || !TIFFSetField(tif, TIFFTAG_IMAGELENGTH, (uint32_t)h))
    return IMG_ERR_MEMORY;
  if (!TIFFSetField(tif, TIFFTAG_COMPRESSION, (uint16_t)compression)) return IMG_ERR_UNSUPPORTED;
  if (!TIFFSetField(tif, TIFFTAG_PLANARCONFIG, (uint16_t)PLANARCONFIG_CONTIG) ||
      !TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, (uint16_t)1))
    return IMG_ERR_MEMORY;
  int type = GetType(img);
  if (type != IMG_BINARY && type != IMG_GRAY) {
    Warning("CompressTIFF", 1, "Ne gere pas ce type d'image");
    return IMG_ERR_UNSUPPORTED;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char date[64];
  std::snprintf(date, sizeof date, "%04d:%02d:%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  char software[257];
  {
    std::lock_guard<std::mutex> lock(s_commentLock);
    std::memcpy(software, s_comment, sizeof software);
  }
  bool ok = TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, (uint16_t)(type == IMG_BINARY ? 1 : 8)) &&
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                         (uint16_t)(type == IMG_BINARY ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK)) &&
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, (uint32_t)h) && TIFFSetField(tif, TIFFTAG_DATETIME, date) &&
            TIFFSetField(tif, TIFFTAG_SOFTWARE, software);
  int xres = GetXres(img), yres = GetYres(img);
  if (ok && xres && yres)
    ok = TIFFSetField(tif, TIFFTAG_XRESOLUTION, (double)xres) && TIFFSetField(tif, TIFFTAG_YRESOLUTION, (double)yres);
  if (!ok) return IMG_ERR_MEMORY;

  // Rows go through a scratch copy: some codecs change the row they encode.
  BYTE* row = (BYTE*)ImgMalloc(img->rowSize);
  if (!row) return IMG_ERR_MEMORY;
  for (int y = 0; ok && y < h; ++y) {
    std::memcpy(row, GetLine(img, y), img->rowSize);
    ok = TIFFWriteScanline(tif, row, (uint32_t)y, 0) >= 0;
  }
  ImgFree(row);
  return ok ? IMG_OK : IMG_ERR_MEMORY;
}

// ---------------------------------------------------------------------------
// Writing

int SendTIFFG4(TIFFHANDLE* h, const IMGSTRUCT* img) {
  InstallTIFFHandlers();
  return SendPage(h, img, TIFF_COMP_G4);
}
int SendTIFFNONE(TIFFHANDLE* h, const IMGSTRUCT* img) {
  InstallTIFFHandlers();
  return SendPage(h, img, TIFF_COMP_NONE);
}
int SendTIFFLZW(TIFFHANDLE* h, const IMGSTRUCT* img) {
  InstallTIFFHandlers();
  return SendPage(h, img, TIFF_COMP_LZW);
}
int SendTIFFPACKBITS(TIFFHANDLE* h, const IMGSTRUCT* img) {
  InstallTIFFHandlers();
  return SendPage(h, img, TIFF_COMP_PACKBITS);
}

int SendSetofimgstructG4(TIFFHANDLE* h, const SETOFIMGSTRUCT* set) {
  InstallTIFFHandlers();
  return SendSet(h, set, TIFF_COMP_G4);
}
int SendSetofimgstructNONE(TIFFHANDLE* h, const SETOFIMGSTRUCT* set) {
  InstallTIFFHandlers();
  return SendSet(h, set, TIFF_COMP_NONE);
}
int SendSetofimgstructLZW(TIFFHANDLE* h, const SETOFIMGSTRUCT* set) {
  InstallTIFFHandlers();
  return SendSet(h, set, TIFF_COMP_LZW);
}
int SendSetofimgstructPACKBITS(TIFFHANDLE* h, const SETOFIMGSTRUCT* set) {
  InstallTIFFHandlers();
  return SendSet(h, set, TIFF_COMP_PACKBITS);
}

int SaveSetofimgstructG4(const char* path, const SETOFIMGSTRUCT* set) {
  return SaveSet(path, set, TIFF_COMP_G4, IMG_ERR_MEMORY);
}
int SaveSetofimgstructNONE(const char* path, const SETOFIMGSTRUCT* set) {
  return SaveSet(path, set, TIFF_COMP_NONE, IMG_ERR_TIFFOPEN);
}
int SaveSetofimgstructLZW(const char* path, const SETOFIMGSTRUCT* set) {
  return SaveSet(path, set, TIFF_COMP_LZW, IMG_ERR_TIFFOPEN);
}
int SaveSetofimgstructPACKBITS(const char* path, const SETOFIMGSTRUCT* set) {
  return SaveSet(path, set, TIFF_COMP_PACKBITS, IMG_ERR_TIFFOPEN);
}

BYTE* WriteSetofimgstructG4(const SETOFIMGSTRUCT* set, uint32_t* length) { return WriteSet(set, length, TIFF_COMP_G4); }
BYTE* WriteSetofimgstructNONE(const SETOFIMGSTRUCT* set, uint32_t* length) {
  return WriteSet(set, length, TIFF_COMP_NONE);
}
BYTE* WriteSetofimgstructLZW(const SETOFIMGSTRUCT* set, uint32_t* length) { return WriteSet(set, length, TIFF_COMP_LZW); }
BYTE* WriteSetofimgstructPACKBITS(const SETOFIMGSTRUCT* set, uint32_t* length) {
  return WriteSet(set, length, TIFF_COMP_PACKBITS);
}

namespace {

// The TIFF image of one page in a new buffer (FreeTIFFBuffer); IMG_OK or the
// error of the compression.
int CompressToMemory(const IMGSTRUCT* img, int compression, BYTE** out, uint32_t* length) {
  InstallTIFFHandlers();
  *out = nullptr;
  *length = 0;
  TIFFMEMBUF* m = AllocBuffer(TIFFMEMBUF_STEP);
  if (!m) {
    Warning("WriteTiff", 1, "Plus assez de memoire...");
    return IMG_ERR_MEMORY;
  }
  TIFF* tif = TIFFMemOpen(m, "w");
  if (!tif) {
    FreeMemBuffer(m);
    return IMG_ERR_MEMORY;
  }
  int r = CompressTIFF(tif, img, compression);
  if (r == IMG_OK && !TIFFWriteDirectory(tif)) r = IMG_ERR_MEMORY;
  TIFFClose(tif);
  if (r != IMG_OK) {
    FreeMemBuffer(m);
    return r;
  }
  *out = m->base;
  *length = m->length;
  ImgFree(m);
  return IMG_OK;
}

}  // namespace

int SaveTIFF(const char* path, const IMGSTRUCT* img, int compression) {
  if (!path) return IMG_ERR_TIFFOPEN;
  BYTE* bytes = nullptr;
  uint32_t length = 0;
  int r = CompressToMemory(img, compression, &bytes, &length);
  if (r == IMG_OK) r = SaveBytes(path, bytes, length, IMG_ERR_TIFFOPEN);
  FreeTIFFBuffer(bytes);
  return r;
}

int SaveTIFFG4(const char* path, const IMGSTRUCT* img) { return SaveTIFF(path, img, TIFF_COMP_G4); }
int SaveTIFFNONE(const char* path, const IMGSTRUCT* img) { return SaveTIFF(path, img, TIFF_COMP_NONE); }
int SaveTIFFLZW(const char* path, const IMGSTRUCT* img) { return SaveTIFF(path, img, TIFF_COMP_LZW); }
int SaveTIFFPACKBITS(const char* path, const IMGSTRUCT* img) { return SaveTIFF(path, img, TIFF_COMP_PACKBITS); }

BYTE* WriteTIFF(uint32_t* length, const IMGSTRUCT* img, int compression) {
  if (length) *length = 0;
  BYTE* bytes = nullptr;
  uint32_t n = 0;
  if (CompressToMemory(img, compression, &bytes, &n) != IMG_OK) return nullptr;
  if (length) *length = n;
  return bytes;
}

BYTE* WriteTIFFG4(uint32_t* length, const IMGSTRUCT* img) { return WriteTIFF(length, img, TIFF_COMP_G4); }
BYTE* WriteTIFFNONE(uint32_t* length, const IMGSTRUCT* img) { return WriteTIFF(length, img, TIFF_COMP_NONE); }
BYTE* WriteTIFFLZW(uint32_t* length, const IMGSTRUCT* img) { return WriteTIFF(length, img, TIFF_COMP_LZW); }
BYTE* WriteTIFFPACKBITS(uint32_t* length, const IMGSTRUCT* img) { return WriteTIFF(length, img, TIFF_COMP_PACKBITS); }

// ---------------------------------------------------------------------------
// Reading

int LoadTIFF(const char* path, IMGSTRUCT* img) {
  TIFFHANDLE* h = OpenTIFFFileRead(path);
  if (!h) return IMG_ERR_TIFFOPEN;
  int r = ReadPage(h->tif, SourceOf(h), img);
  CloseTIFF(h);
  return r;
}

int LoadTIFFG4(const char* path, IMGSTRUCT* img) { return LoadTIFF(path, img); }

int ReadTIFF(const void* data, uint32_t size, IMGSTRUCT* img) {
  TIFFHANDLE* h = OpenTIFFBufferRead(data, size);
  if (!h) return IMG_ERR_TIFFOPEN;
  int r = ReadPage(h->tif, SourceOf(h), img);
  CloseTIFF(h);
  return r;
}

int ReadTIFFG4(const void* data, uint32_t size, IMGSTRUCT* img) { return ReadTIFF(data, size, img); }

SETOFIMGSTRUCT* GetSetofimgstruct(TIFFHANDLE* h) {
  InstallTIFFHandlers();
  return ReadPages(h, false, FALSE);
}

SETOFIMGSTRUCT* GetSetofimgstructBW(TIFFHANDLE* h, BOOL ask) {
  InstallTIFFHandlers();
  return ReadPages(h, true, ask);
}

SETOFIMGSTRUCT* LoadSetofimgstruct(const char* path) {
  TIFFHANDLE* h = OpenTIFFFileRead(path);
  if (!h) return nullptr;
  SETOFIMGSTRUCT* set = GetSetofimgstruct(h);
  CloseTIFF(h);
  return set;
}

SETOFIMGSTRUCT* ReadSetofimgstruct(const void* data, uint32_t size) {
  TIFFHANDLE* h = OpenTIFFBufferRead(data, size);
  if (!h) return nullptr;
  SETOFIMGSTRUCT* set = GetSetofimgstruct(h);
  CloseTIFF(h);
  return set;
}

SETOFIMGSTRUCT* LoadSetofimgstructBW(const char* path, BOOL ask) {
  TIFFHANDLE* h = OpenTIFFFileRead(path);
  if (!h) return nullptr;
  SETOFIMGSTRUCT* set = GetSetofimgstructBW(h, ask);
  CloseTIFF(h);
  return set;
}

SETOFIMGSTRUCT* ReadSetofimgstructBW(const void* data, uint32_t size) {
  TIFFHANDLE* h = OpenTIFFBufferRead(data, size);
  if (!h) return nullptr;
  SETOFIMGSTRUCT* set = GetSetofimgstructBW(h, FALSE);
  CloseTIFF(h);
  return set;
}
