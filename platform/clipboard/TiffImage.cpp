/*
 * Converts between an Image and TIFF bytes held wholly in memory, by giving libtiff a set of
 * callbacks in place of a file. Both directions open libtiff on a Stream kept on the stack:
 * encoding grows the caller's vector through it, decoding walks the caller's block in place.
 * Decoding has the page checked before it allocates any buffer sized from it. The Stream must
 * outlive the handle, so once a handle is open each path closes it before returning.
 */
#include "platform/clipboard/TiffImage.h"

#include "platform/clipboard/TiffPageCheck.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace plat {

namespace {

// A TIFF stream over a byte vector (writing) or a block (reading).
struct Stream {
  // Non-null makes this a writing stream; in and size count only while it is null.
  std::vector<uint8_t>* out = nullptr;
  const uint8_t* in = nullptr;
  size_t size = 0;
  // Shared by reads, writes and seeks. When reading it may lie past the end, where ReadProc
  // answers 0.
  size_t pos = 0;
};

size_t Length(const Stream* s) { return s->out ? s->out->size() : s->size; }

// Reads are cut at the end: with 100 bytes, pos 90 and n 20, 10 bytes are copied and the next call
// gives 0.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<Stream*>(h);
  size_t len = Length(s);
  if (s->pos >= len || n <= 0) return 0;
  size_t k = std::min(size_t(n), len - s->pos);
  std::memcpy(buf, (s->out ? s->out->data() : s->in) + s->pos, k);
  s->pos += k;
  return tmsize_t(k);
}

// Overwrites in place and grows the vector only for what passes its end: 4 bytes at pos 4 of 8
// leave the size at 8.
tmsize_t WriteProc(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<Stream*>(h);
  if (!s->out || n < 0) return -1;
  if (s->pos + size_t(n) > s->out->size()) s->out->resize(s->pos + size_t(n));
  std::memcpy(s->out->data() + s->pos, buf, size_t(n));
  s->pos += size_t(n);
  return n;
}

// The sum is signed because a backward offset arrives as a huge unsigned toff_t: -10 from the end
// of 100 bytes gives 90. Seeking past the end while writing fills the gap with zeros.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Stream*>(h);
  int64_t base = whence == SEEK_CUR ? int64_t(s->pos) : whence == SEEK_END ? int64_t(Length(s)) : 0;
  int64_t at = base + int64_t(off);
  if (at < 0) return toff_t(-1);
  s->pos = size_t(at);
  if (s->out && s->pos > s->out->size()) s->out->resize(s->pos);
  return toff_t(s->pos);
}

int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t h) { return toff_t(Length(static_cast<Stream*>(h))); }
// Answering 0 means no mapping, so libtiff fetches data through ReadProc.
int MapProc(thandle_t, void**, toff_t*) { return 0; }
void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages about data from other clients are not the user's
// business.
void Quiet(const char*, const char*, va_list) {}

// The handlers are global to libtiff, so setting them once serves the whole process.
void SilenceLibtiff() {
  static std::once_flag once;
  std::call_once(once, [] {
    TIFFSetErrorHandler(Quiet);
    TIFFSetWarningHandler(Quiet);
  });
}

}  // namespace

bool EncodeTiff(const Image* image, std::vector<uint8_t>& out) {
  out.clear();
  if (!image || image->width() <= 0 || image->height() <= 0) return false;
  SilenceLibtiff();
  int w = image->width(), h = image->height();
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  image->copyPixels(rgba.data(), size_t(w) * 4);
  Stream s;
  s.out = &out;
  TIFF* tif = TIFFClientOpen("clipboard", "w", &s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                             MapProc, UnmapProc);
  if (!tif) return false;
  uint16_t extra[1] = {EXTRASAMPLE_ASSOCALPHA};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(h));
  bool ok = true;
  for (int y = 0; y < h && ok; ++y) ok = TIFFWriteScanline(tif, &rgba[size_t(y) * w * 4], uint32_t(y), 0) == 1;
  // Checked here because TIFFClose reports no result.
  ok = ok && TIFFWriteDirectory(tif) == 1;
  // Closing may still write through the Stream, so out is cleared only afterwards.
  TIFFClose(tif);
  if (!ok) out.clear();
  return ok;
}

Image* DecodeTiff(const uint8_t* data, size_t size) {
  if (!data || size == 0) return nullptr;
  SilenceLibtiff();
  Stream s;
  s.in = data;
  s.size = size;
  TIFF* tif = TIFFClientOpen("clipboard", "rm", &s, ReadProc, WriteProc, SeekProc, CloseProc, SizeProc,
                             MapProc, UnmapProc);
  if (!tif) return nullptr;
  // A missing tag leaves its zero, and the page check refuses such a page.
  uint32_t w = 0, h = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  Image* image = nullptr;
  // Pictures of up to 64 million pixels, of samples the program can use:
  // beyond that the data is not taken.
  if (TiffPageIsUsable(tif, uint64_t(1) << 26)) {
    std::vector<uint32_t> raster(size_t(w) * h);
    // Asks for rows from the top, since libtiff's plain RGBA read starts at the bottom. The final
    // 0 lets decoding go on past errors in the data.
    if (TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
      // Each pixel is R | G << 8 | B << 16 | A << 24, associated alpha.
      std::vector<uint8_t> rgba(size_t(w) * h * 4);
      for (size_t i = 0; i < raster.size(); ++i) {
        uint32_t v = raster[i];
        rgba[i * 4] = uint8_t(TIFFGetR(v));
        rgba[i * 4 + 1] = uint8_t(TIFFGetG(v));
        rgba[i * 4 + 2] = uint8_t(TIFFGetB(v));
        rgba[i * 4 + 3] = uint8_t(TIFFGetA(v));
      }
      image = Image::CreateCopyOfPixels(rgba.data(), int(w), int(h), size_t(w) * 4, false);
    }
  }
  TIFFClose(tif);
  return image;
}

}  // namespace plat
