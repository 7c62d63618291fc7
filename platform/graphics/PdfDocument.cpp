/*
 * Writes a PDF through a cairo surface whose output passes through one callback into a stdio
 * stream. For a regular destination that stream fills a hidden file in the same folder, which
 * takes the destination's name only when the document is closed without error. Pages go one at a
 * time through beginPage and then endPage or discardPage; close or discard ends the document. The
 * callback, discard and close share writeError_: once it is set, no more bytes reach the stream.
 */
#include "platform/graphics/PdfDocument.h"

#include <cairo-pdf.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/files/FileSystem.h"
#include "platform/graphics/internal/GraphicsInternal.h"
#include "platform/internal/ToolkitRef.h"

namespace plat {

namespace {
cairo_surface_t* pdf(void* s) { return static_cast<cairo_surface_t*>(s); }
// The hidden file a document made for a file writes until it is complete.
const char kPartPrefix[] = ".orkenna-pdf-";
}  // namespace

PdfDocument* PdfDocument::Create(const std::string& given) {
  if (given.empty() || given.back() == '/') {
    errno = EISDIR;
    return nullptr;
  }
  // A device or a pipe is written directly; a link, where it leads.
  std::string path = given;
  struct stat st;
  // A destination that does not exist yet fails stat and takes the hidden-file way below, like a
  // regular file.
  if (stat(given.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      errno = EISDIR;
      return nullptr;
    }
    std::FILE* stream = std::fopen(given.c_str(), "wb");
    if (!stream) return nullptr;
    PdfDocument* doc = CreateForStream(stream);
    if (!doc) {
      std::fclose(stream);
      errno = EIO;
      return nullptr;
    }
    doc->ownsStream_ = true;
    return doc;
  }
  // An empty result leaves the path as it was given.
  const std::string resolved = ResolvedPath(given.c_str());
  if (!resolved.empty()) path = resolved;
  const std::string::size_type slash = path.rfind('/');
  // "out.pdf" gives ".", "/out.pdf" gives "/" and "a/b/out.pdf" gives "a/b". The hidden file must
  // be in the destination's own folder because rename cannot cross file systems.
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // What killed writes left beside the destination goes first.
  RemoveUnusedFiles(folder.c_str(), kPartPrefix);
  std::string part = folder + "/" + kPartPrefix + "XXXXXX";
  const int fd = mkstemp(part.data());
  if (fd < 0) return nullptr;
  MarkFileInUse(fd);
  // A new file gets the permissions any new file of the user gets.
  const mode_t mask = umask(0);
  // The mask can only be read by setting it, so it is put back at once. mkstemp makes the file
  // 0600; a mask of 022 turns that into 0644.
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::FILE* stream = fdopen(fd, "wb");
  if (!stream) {
    // close and unlink may overwrite errno, which the caller reads.
    const int err = errno;
    ::close(fd);
    unlink(part.c_str());
    errno = err;
    return nullptr;
  }
  PdfDocument* doc = CreateForStream(stream);
  if (!doc) {
    std::fclose(stream);
    unlink(part.c_str());
    errno = EIO;
    return nullptr;
  }
  doc->ownsStream_ = true;
  doc->path_ = path;
  doc->partPath_ = part;
  return doc;
}

PdfDocument* PdfDocument::CreateForStream(std::FILE* stream) {
  if (!stream) return nullptr;
  auto* doc = new PdfDocument;
  doc->stream_ = stream;
  // cairo calls this for each piece of output. The first failure is kept and later pieces are
  // refused, so writeError_ names the original cause.
  auto write = [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
    auto* self = static_cast<PdfDocument*>(closure);
    if (self->writeError_) return CAIRO_STATUS_WRITE_ERROR;
    errno = 0;
    if (std::fwrite(data, 1, length, self->stream_) == length) return CAIRO_STATUS_SUCCESS;
    self->writeError_ = errno ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
  };
  // This size is only a start: beginPage sets each page's own.
  ToolkitRef<cairo_surface_t> surface(cairo_pdf_surface_create_for_stream(write, doc, 612, 792));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    delete doc;
    return nullptr;
  }
  doc->surface_ = surface.release();
  return doc;
}

PdfDocument::~PdfDocument() {
  // No surface means CreateForStream failed, and the stream then still belongs to its caller.
  if (!surface_) return;
  ToolkitRef<cairo_surface_t> surface(pdf(surface_));  // released once the file is ended
  if (partPath_.empty())
    close();  // a caller's stream, a device or a pipe
  else
    discard();
}

// Clearing both members makes a second call do nothing. A stream not owned is only forgotten, not
// closed.
void PdfDocument::dropPartFile() {
  if (ownsStream_ && stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!partPath_.empty()) unlink(partPath_.c_str());
  partPath_.clear();
}

bool PdfDocument::discard() {
  if (closed_) return false;
  pageOpen_ = false;
  // Nothing more reaches the file: the surface's last writes are refused.
  if (!writeError_) writeError_ = ECANCELED;
  // Finishing makes cairo write its remaining output through the callback, so writeError_ must be
  // set before this and the stream closed after it.
  cairo_surface_finish(pdf(surface_));
  closed_ = true;
  dropPartFile();
  // The cancel mark is not a failure to report.
  writeError_ = 0;
  return true;
}

GraphicsContext* PdfDocument::beginPage(double width, double height) {
  if (pageOpen_ || closed_ || width <= 0 || height <= 0) {
    return nullptr;
  }
  cairo_pdf_surface_set_size(pdf(surface_), width, height);
  ToolkitRef<cairo_t> cr(cairo_create(pdf(surface_)));
  // Turns cairo's downward y around: on a page 700 high, y 0 lands at 700 and y 700 at 0.
  cairo_translate(cr, 0, height);
  cairo_scale(cr, 1, -1);
  GraphicsContext* context = GraphicsContext::Wrap(cr);  // keeps its own reference
  pageOpen_ = true;
  return context;
}

bool PdfDocument::endPage() {
  if (!pageOpen_) {
    return false;
  }
  cairo_surface_show_page(pdf(surface_));
  pageOpen_ = false;
  ++pages_;
  return cairo_surface_status(pdf(surface_)) == CAIRO_STATUS_SUCCESS;
}

bool PdfDocument::discardPage() {
  if (!pageOpen_) {
    return false;
  }
  pageOpen_ = false;
  return true;
}

bool PdfDocument::close() {
  if (closed_) {
    return cairo_surface_status(pdf(surface_)) == CAIRO_STATUS_SUCCESS && !writeError_;
  }
  if (pageOpen_) {
    endPage();
  }
  // The surface must be finished while the stream is open, since its last output is written here.
  cairo_surface_finish(pdf(surface_));
  closed_ = true;
  bool written = cairo_surface_status(pdf(surface_)) == CAIRO_STATUS_SUCCESS;
  if (!ownsStream_) return written;
  // Everything on the disk before the file takes its name.
  int err = writeError_;
  if (!err && partPath_.empty() && std::fflush(stream_) != 0) err = errno ? errno : EIO;
  if (!err && !partPath_.empty()) err = FlushStreamToDisk(stream_);
  const int closedStream = std::fclose(stream_);
  stream_ = nullptr;
  if (!err && closedStream != 0) err = errno ? errno : EIO;
  if (!err && !written) err = EIO;
  if (partPath_.empty()) {
    if (err && !writeError_) writeError_ = err;
    return !err;
  }
  // A file replaced keeps its permissions.
  if (!err) CopyPermissions(path_.c_str(), partPath_.c_str());
  if (!err && std::rename(partPath_.c_str(), path_.c_str()) != 0) err = errno ? errno : EIO;
  if (!err) {
    const std::string::size_type slash = path_.rfind('/');
    SyncFolder(slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash).c_str());
  }
  if (err) {
    // The stream is already closed and null here, so this only removes the hidden file.
    dropPartFile();
    if (!writeError_) writeError_ = err;
    return false;
  }
  partPath_.clear();
  return true;
}

}  // namespace plat
