#include "platform/graphics/PdfDocument.h"

#include <cairo-pdf.h>

#include <cerrno>

#include "platform/graphics/internal/GraphicsInternal.h"
#include "platform/internal/ToolkitRef.h"

namespace plat {

namespace {
cairo_surface_t* pdf(void* s) { return static_cast<cairo_surface_t*>(s); }
}  // namespace

PdfDocument* PdfDocument::Create(const std::string& path) {
  // The size is set for every page.
  ToolkitRef<cairo_surface_t> surface(cairo_pdf_surface_create(path.c_str(), 612, 792));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  auto* doc = new PdfDocument;
  doc->surface_ = surface.release();
  return doc;
}

PdfDocument* PdfDocument::CreateForStream(std::FILE* stream) {
  if (!stream) return nullptr;
  auto* doc = new PdfDocument;
  doc->stream_ = stream;
  auto write = [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
    auto* self = static_cast<PdfDocument*>(closure);
    if (self->writeError_) return CAIRO_STATUS_WRITE_ERROR;
    errno = 0;
    if (std::fwrite(data, 1, length, self->stream_) == length) return CAIRO_STATUS_SUCCESS;
    self->writeError_ = errno ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
  };
  ToolkitRef<cairo_surface_t> surface(cairo_pdf_surface_create_for_stream(write, doc, 612, 792));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    delete doc;
    return nullptr;
  }
  doc->surface_ = surface.release();
  return doc;
}

PdfDocument::~PdfDocument() {
  if (!surface_) return;
  close();
  cairo_surface_destroy(pdf(surface_));
}

GraphicsContext* PdfDocument::beginPage(double width, double height) {
  if (pageOpen_ || closed_ || width <= 0 || height <= 0) {
    return nullptr;
  }
  cairo_pdf_surface_set_size(pdf(surface_), width, height);
  ToolkitRef<cairo_t> cr(cairo_create(pdf(surface_)));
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
    return cairo_surface_status(pdf(surface_)) == CAIRO_STATUS_SUCCESS;
  }
  if (pageOpen_) {
    endPage();
  }
  cairo_surface_finish(pdf(surface_));
  closed_ = true;
  return cairo_surface_status(pdf(surface_)) == CAIRO_STATUS_SUCCESS;
}

}  // namespace plat
