/*
 * Passes a PDF conversion to the installed function, or shows a message when there is none.
 */
#include "ui/PdfPageConversion.h"

#include <atomic>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Resources.h"

namespace {
std::atomic<PdfToTiffConverter> g_converter{nullptr};
const UINT IDS_PDF_NOT_CONVERTED = 63044;
}  // namespace

void SetPdfToTiffConverter(PdfToTiffConverter converter) { g_converter = converter; }

bool ConvertPdfPagesToTiff(const char* pdfPath, const char* tiffPath) {
  // A single load serves both test and call, so the pointer cannot change between them.
  if (PdfToTiffConverter converter = g_converter.load()) return converter(pdfPath, tiffPath);
  AfxMessageBox(IDS_PDF_NOT_CONVERTED, MB_ICONHAND);
  return false;
}
