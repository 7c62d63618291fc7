// The page lists turn a PDF into a multi-page TIFF before listing its pages.
// The conversion itself is the image module's; the lists reach it through
// this one function, which the application points at it at start-up (tests
// put their own in place).
#pragma once

typedef bool (*PdfToTiffConverter)(const char* pdfPath, const char* tiffPath);

// Installs the converter (null: none).
void SetPdfToTiffConverter(PdfToTiffConverter converter);
// Converts every page of the PDF into the TIFF; false when it failed (the
// converter tells the user why) or when no converter is installed (then
// the user is told here).
bool ConvertPdfPagesToTiff(const char* pdfPath, const char* tiffPath);
