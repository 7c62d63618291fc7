// PDF output: a document of pages written to a file, each page drawn
// through a GraphicsContext.
#pragma once

#include <cstdio>
#include <string>

#include "platform/graphics/GraphicsContext.h"

namespace plat {

class PdfDocument {
 public:
  // Null when the file cannot be created.
  static PdfDocument* Create(const std::string& path);
  // A document written to an open stream (not owned; still open after
  // close()), so that the caller decides where the file goes and learns
  // why a write failed (writeError).
  static PdfDocument* CreateForStream(std::FILE* stream);
  // Finishes the file when close() has not.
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

  int pageCount() const { return pages_; }
  // The error number of the first write to the stream that failed; 0 when
  // none did (and for a document made with Create).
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
};

}  // namespace plat
