// Printing: a session that prints pages drawn through GraphicsContexts into
// a PDF document, which goes to a file or, when the print dialog chose a
// printer, to that printer as a print job. The page format (paper,
// orientation) and the print settings (page range, job name, destination)
// are objects of their own, as the framework's printing loop keeps them.
//
// Coordinates: the paper rectangle is given for the upright sheet, in points
// with the origin at its top left; the page rectangle is the printable area
// in the page's own orientation (a landscape page is as wide as the sheet is
// tall). Each page's context has its origin at the bottom left of the page,
// y upwards, one unit per point.
//
// The print dialog is behind an interface, as the file dialogs are: the
// toolkit's print dialog once the application has a display; until then
// (tests) a headless chooser answers from a script and otherwise cancels.
// Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

class GraphicsContext;
class PdfDocument;

enum : int32_t {
  kPrintCancelledErr = -128,    // the user cancelled the dialog
  kPrintGeneralErr = -30870,    // the document or a page could not be made
  kPrintInvalidObjectErr = -30871,
  kPrintOutOfSequenceErr = -30872,  // a page outside a document, a document inside one
  kPrintNoDestinationErr = -30873,  // a document begun without a file or a printer
};

// "All pages" as a range's end.
constexpr uint32_t kPrintAllPages = 0xFFFFFFFFu;

struct PrintRect {
  double top = 0, left = 0, bottom = 0, right = 0;
};

class PrintPageFormat {
 public:
  enum Orientation : int { kPortrait = 1, kLandscape = 2 };
  // A format without a paper yet (invalid until given the defaults).
  PrintPageFormat() = default;
  bool isValid() const { return m_valid; }
  // The upright sheet's size in points.
  void setPaper(double width, double height);
  double paperWidth() const { return m_width; }
  double paperHeight() const { return m_height; }
  void setOrientation(int orientation) { m_orientation = orientation == kLandscape ? kLandscape : kPortrait; }
  int orientation() const { return m_orientation; }
  // The sheet and the printable area (the whole sheet for a PDF page).
  PrintRect adjustedPaperRect() const;
  PrintRect adjustedPageRect() const;

 private:
  bool m_valid = false;
  double m_width = 0, m_height = 0;
  int m_orientation = kPortrait;
};

class PrintSettings {
 public:
  // The pages the application can print (1-based).
  uint32_t minPage = 1, maxPage = kPrintAllPages;
  // The pages to print; lastPage kPrintAllPages for all.
  uint32_t firstPage = 1, lastPage = kPrintAllPages;
  std::string jobName;
  // Where the pages go: a PDF file, else the named printer.
  std::string outputFile;
  std::string printerName;
  bool isValid() const { return m_valid; }
  void makeValid() { m_valid = true; }

 private:
  bool m_valid = false;
};

// What the print dialog asks and answers.
struct PrintChoice {
  uint32_t minPage = 1, maxPage = kPrintAllPages;  // asked: the pages there are
  std::string jobName;                             // asked
  uint32_t firstPage = 1, lastPage = kPrintAllPages;  // answered
  int orientation = PrintPageFormat::kPortrait;       // asked and answered
  std::string outputFile;                             // answered: print into this PDF file
  std::string printerName;                            // answered: or to this printer
};

class PrintChooser {
 public:
  virtual ~PrintChooser() = default;
  // Runs the dialog modally; true when the user chose to print, with the
  // choice filled in.
  virtual bool Choose(PrintChoice& choice) = 0;
};

// Installs the chooser of later dialogs (not owned); null returns to the
// headless chooser.
void SetPrintChooser(PrintChooser* chooser);
bool ChoosePrint(PrintChoice& choice);

class HeadlessPrintChooser {
 public:
  // The next dialog answers these pages, orientation and destination
  // (a file, else a printer by name).
  static void QueueAnswer(const PrintChoice& answer);
  static void QueueCancel();
  static void Reset();
  // What the last dialog was asked; how many dialogs were answered.
  static PrintChoice LastRequest();
  static int RequestCount();
};

// The toolkit's print dialog: the pages, the orientation and a printer or
// a PDF file.
class PrintDialogChooser : public PrintChooser {
 public:
  bool Choose(PrintChoice& choice) override;
};

class PrintSession {
 public:
  PrintSession() = default;
  ~PrintSession();

  // The printer's page set-up when one was chosen (PageSetup.h), else the
  // default paper of the system (its locale's) upright.
  int32_t defaultPageFormat(PrintPageFormat* format);
  int32_t validatePageFormat(PrintPageFormat* format);
  int32_t defaultPrintSettings(PrintSettings* settings);
  int32_t validatePrintSettings(PrintSettings* settings);
  // Only "application/pdf" files are made.
  int32_t setDestinationFile(PrintSettings* settings, const std::string& mimeType, const std::string& path);
  // The print dialog over the settings' range and the format's orientation;
  // *accepted false when cancelled.
  int32_t printDialog(PrintSettings* settings, PrintPageFormat* format, bool* accepted);
  int32_t setDocumentFormat(const std::string& mimeType);

  int32_t beginDocument(PrintSettings* settings, PrintPageFormat* format);
  // A page of the format's paper in its current orientation.
  int32_t beginPage(PrintPageFormat* format);
  // The open page's context (owned by the session until endPage).
  int32_t graphicsContext(GraphicsContext** context);
  int32_t endPage();
  // Leaves the open page unprinted (nothing may have been drawn on it).
  int32_t abandonPage();
  // Writes the document out and hands it to the printer when one was chosen.
  // A PDF file is written beside its destination under a temporary name and
  // takes the destination's name only once complete: a job that fails, or
  // a session ended without endDocument, leaves no file behind (and an
  // earlier file of that name as it was).
  int32_t endDocument();
  // The first error of the document so far; 0 without one.
  int32_t error() const { return m_error; }
  // The system's error number behind a failure to make, write or name the
  // PDF file (ENOENT for a missing folder, EACCES for one that may not be
  // written, ENOSPC for a full volume ...); 0 when the failure had another
  // cause or there was none.
  int systemError() const { return m_systemError; }
  int pagesPrinted() const { return m_pages; }

 private:
  PdfDocument* m_document = nullptr;
  GraphicsContext* m_page = nullptr;
  std::string m_path;
  std::string m_printer;
  std::string m_jobName;
  bool m_temporary = false;
  int32_t m_error = 0;
  int m_systemError = 0;
  int m_pages = 0;

  int32_t fail(int systemError);
};

// Sends a PDF file to the named printer as a job; false when there is no
// such printer or it refused the job.
bool SendPdfToPrinter(const std::string& path, const std::string& printerName, const std::string& jobName);

}  // namespace plat
