// PDF output: a document of pages written to a file, each page drawn
// through a GraphicsContext.
#pragma once

#include <cstdio>
#include <string>

#include "platform/graphics/GraphicsContext.h"

namespace plat {

class PdfDocument {
 public:
  // A document written to a file. The pages go to a new hidden file beside
  // the destination, which close() renames to the destination once all of
  // it is on the disk: a document that fails, or that is discarded or
  // deleted before close(), leaves no file behind (and an earlier file of
  // that name as it was). A device or pipe is written directly, a link
  // where it leads. Null when the file cannot be made, with errno
  // telling why (ENOENT for a missing folder, EACCES for one that may not
  // be written ...).
  static PdfDocument* Create(const std::string& path);
  // A document written to an open stream (not owned; still open after
  // close()), so that the caller decides where the file goes and learns
  // why a write failed (writeError).
  static PdfDocument* CreateForStream(std::FILE* stream);
  // A document made for a stream is finished when close() has not been
  // called; one made for a file is discarded.
  ~PdfDocument();

  // Starts a page of width x height points. The context (owned by the
  // caller, to release after endPage) has its origin at the bottom left of
  // the paper, y upwards, one unit per point. Null while a page is open.
  GraphicsContext* beginPage(double width, double height);
  // Ends the open page; false without one.
  bool endPage();
  // Leaves the open page without ending it: a page on which nothing was
  // drawn never becomes a page of the file. False without an open page.
  bool discardPage();
  // Ends an open page, writes the file out; false when writing failed.
  bool close();
  // Ends the document without writing it: a file's destination stays as it
  // was. False when it was already closed.
  bool discard();

  int pageCount() const { return pages_; }
  // The error number of the first write to the stream, or of the file's
  // completion and naming, that failed; 0 when none did.
  int writeError() const { return writeError_; }

 private:
  PdfDocument() = default;
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void* surface_ = nullptr;  // cairo_surface_t*
  bool pageOpen_ = false;
  bool closed_ = false;
  int pages_ = 0;
  std::FILE* stream_ = nullptr;
  int writeError_ = 0;
  bool ownsStream_ = false;  // made by Create
  // A document made for a file: the destination, and the hidden file the
  // stream writes until close() names it.
  std::string path_;
  std::string partPath_;

  // Closes an owned stream and removes the hidden file.
  void dropPartFile();
};

}  // namespace plat
