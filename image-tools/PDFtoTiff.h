// PDF pages as page images: a PDF is rendered by the PostScript/PDF
// interpreter (Ghostscript) at 350 dots per inch into an 8-bit grey
// multi-page TIFF, which is then rewritten with PackBits compression under
// the name the caller asked for. The interpreter is started with an argument
// vector, never through a shell. Main thread only.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "framework/windows/CDialog.h"

// The modeless window shown while the interpreter runs: the PDF path (1185)
// and the TIFF path (1186).
class CPDFtoTIFFDlg : public CDialog {
 public:
  enum { IDD = 301 };
  CPDFtoTIFFDlg() : CDialog(IDD) {}
  void DoDataExchange(CDataExchange* pDX) override;
  CString m_strPdf;
  CString m_strTiff;
};

// The question asked when the TIFF exists already: the TIFF path (1185) and
// the choice (radio group 1179): 0 replace the file, 1 keep it.
class CPdfToTiffFileExistDlg : public CDialog {
 public:
  enum { IDD = 302 };
  enum { kReplace = 0, kKeep = 1 };
  CPdfToTiffFileExistDlg() : CDialog(IDD) {}
  void DoDataExchange(CDataExchange* pDX) override;
  CString m_strTiff;
  int m_nChoice = kReplace;
};

// Converts every page of pdf into the TIFF file tiff. When tiff exists the
// user is asked first: keep it (TRUE at once, nothing run), replace it, or
// cancel (FALSE, nothing touched). A replaced file is replaced only when the
// new one is finished, by renaming it over the old one, so a failed
// conversion leaves the old file as it was. FALSE with message 63044 when
// the interpreter is missing or fails, or the rewrite fails.
BOOL PDFtoTiff(const char* pdf, const char* tiff);

// Reads every page of source and writes them all to target with PackBits
// compression. TRUE only when every page was read and the target written;
// target is written through a new file renamed over it, so that on failure
// an existing target stays as it was and no partial file is left.
BOOL CompressTiffFile(const char* source, const char* target);

// TRUE when the interpreter program is found (a path with '/' as given, else
// on PATH) and opens for reading.
BOOL HavePDFSupport();

// TRUE when the file opens for reading.
BOOL CheckForFileExisting(const char* path);

// The TIFF path beside a PDF: the text after the last "." of the file name
// replaced by "tif" (appended when the name has no extension).
CString TiffPathForPdf(const char* pdf);

// The interpreter program: "gs" by default. Tests and installations with the
// interpreter elsewhere set another; null or empty restores the default.
void SetPdfInterpreter(const char* program);
CString GetPdfInterpreter();
