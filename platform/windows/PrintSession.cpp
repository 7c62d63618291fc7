/*
 * Runs print jobs from the dialog to the finished output. A dialog's answer passes through
 * PrintChoice into the settings and page format, which beginDocument checks before opening a PDF
 * at the chosen file or at a temporary path for a printer. Pages then go one at a time through
 * beginPage, graphicsContext and endPage or abandonPage, and endDocument closes the PDF and sends
 * a printer's copy on. The document and page pointers double as the session's state: calls out of
 * order are recognised by one of them being null or set.
 */
#include "platform/windows/PrintSession.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <atomic>
#include <cstdlib>

#include "platform/graphics/GraphicsContext.h"
#include "platform/files/FileSystem.h"
#include "platform/graphics/PdfDocument.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/PageSetup.h"
#include "platform/windows/Window.h"
#include "platform/windows/internal/ModalDialog.h"
#include "platform/windows/internal/ScriptedAnswers.h"

namespace plat {

// ---- Page format ------------------------------------------------------------------------------

void PrintPageFormat::setPaper(double width, double height) {
  m_width = width;
  m_height = height;
  // A zero or negative side makes the format invalid; beginDocument and beginPage refuse it, and
  // validatePageFormat replaces it with the default.
  m_valid = width > 0 && height > 0;
}

// Ignores the orientation: the rectangle's fields run top, left, bottom, right, so the height
// comes before the width.
PrintRect PrintPageFormat::adjustedPaperRect() const { return PrintRect{0, 0, m_height, m_width}; }

// Landscape swaps the sides: a sheet 595 wide and 842 high gives bottom 595 and right 842, so
// beginPage makes a page 842 wide and 595 high.
PrintRect PrintPageFormat::adjustedPageRect() const {
  if (m_orientation == kLandscape) return PrintRect{0, 0, m_width, m_height};
  return PrintRect{0, 0, m_height, m_width};
}

// ---- The print dialog ----------------------------------------------------------------------------

namespace {

class PrintSessionHeadless : public PrintChooser {
 public:
  bool Choose(PrintChoice& choice) override {
    // A separate answer keeps the scripted page limits and job name from overwriting those the
    // caller asked with.
    PrintChoice answer;
    if (!m_answers.Choose(choice, answer)) return false;
    // The dialog shows the pages there are and the job; the answer fills in
    // what the user chose.
    choice.firstPage = answer.firstPage;
    choice.lastPage = answer.lastPage;
    choice.orientation = answer.orientation;
    choice.outputFile = answer.outputFile;
    choice.printerName = answer.printerName;
    return true;
  }
  ScriptedAnswers<PrintChoice> m_answers;
};

// Made on first use and shared by ChoosePrint and the static HeadlessPrintChooser calls, so that
// answers queued through the one are found by the other.
PrintSessionHeadless& ThePrintSessionHeadless() {
  static PrintSessionHeadless chooser;
  return chooser;
}

std::atomic<PrintChooser*> g_printSessionChooser{nullptr};

}  // namespace

void SetPrintChooser(PrintChooser* chooser) { g_printSessionChooser.store(chooser); }

// The pointer is loaded once, so the null test and the call concern the same chooser.
bool ChoosePrint(PrintChoice& choice) {
  PrintChooser* chooser = g_printSessionChooser.load();
  return (chooser ? chooser : &ThePrintSessionHeadless())->Choose(choice);
}

void HeadlessPrintChooser::QueueAnswer(const PrintChoice& answer) { ThePrintSessionHeadless().m_answers.QueueAnswer(answer); }
void HeadlessPrintChooser::QueueCancel() { ThePrintSessionHeadless().m_answers.QueueCancel(); }
void HeadlessPrintChooser::Reset() { ThePrintSessionHeadless().m_answers.Reset(); }
PrintChoice HeadlessPrintChooser::LastRequest() { return ThePrintSessionHeadless().m_answers.LastInitial(); }
int HeadlessPrintChooser::RequestCount() { return ThePrintSessionHeadless().m_answers.RequestCount(); }

// The page ranges the print settings hand out are one block of memory.
template <>
struct ToolkitRelease<GtkPageRange> {
  // The array is plain GLib memory, not an object with a reference count, so it needs g_free
  // rather than an unref.
  static void release(GtkPageRange* p) { g_free(p); }
};

// Job name and orientation go into the dialog as print settings, and the answer is read back from
// the dialog after it has run. Any response but OK returns false with the choice untouched.
bool PrintDialogChooser::Choose(PrintChoice& choice) {
  GtkWindow* parent = nullptr;
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent);
  // Held past its destruction, until the choice has been read.
  ToolkitRef<GtkWidget> held(GTK_WIDGET(g_object_ref_sink(dialog)));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  // The pages are made as PDF here; the dialog offers what that allows.
  gtk_print_unix_dialog_set_manual_capabilities(
      GTK_PRINT_UNIX_DIALOG(dialog),
      GtkPrintCapabilities(GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_GENERATE_PDF));
  ToolkitRef<GtkPrintSettings> settings(gtk_print_settings_new());
  if (!choice.jobName.empty()) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, choice.jobName.c_str());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set_orientation(settings, choice.orientation == PrintPageFormat::kLandscape
                                                   ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                                   : GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), settings);
  const int response = runDialogModally(GTK_DIALOG(dialog));
  bool ok = false;
  if (response == GTK_RESPONSE_OK) {
    // GTK hands over a new reference to the settings, which the holder releases. The printer and
    // the page setup below are borrowed from the dialog and must not be released here.
    ToolkitRef<GtkPrintSettings> chosen(gtk_print_unix_dialog_get_settings(GTK_PRINT_UNIX_DIALOG(dialog)));
    GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog));
    // Starts from all pages; an explicit range in the dialog narrows this below.
    choice.firstPage = 1;
    choice.lastPage = kPrintAllPages;
    if (gtk_print_settings_get_print_pages(chosen) == GTK_PRINT_PAGES_RANGES) {
      gint count = 0;
      ToolkitRef<GtkPageRange> ranges(gtk_print_settings_get_page_ranges(chosen, &count));
      if (ranges && count > 0) {
        // GTK counts pages from 0 and the choice from 1: a range from 2 to 4 becomes pages 3 to 5.
        // The choice holds a single span, so it runs from the first range's start to the last
        // range's end.
        choice.firstPage = uint32_t(ranges.get()[0].start + 1);
        choice.lastPage = uint32_t(ranges.get()[count - 1].end + 1);
      }
    }
    GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(GTK_PRINT_UNIX_DIALOG(dialog));
    if (setup)
      choice.orientation = gtk_page_setup_get_orientation(setup) == GTK_PAGE_ORIENTATION_LANDSCAPE
                               ? PrintPageFormat::kLandscape
                               : PrintPageFormat::kPortrait;
    choice.outputFile.clear();
    choice.printerName.clear();
    const char* uri = gtk_print_settings_get(chosen, GTK_PRINT_SETTINGS_OUTPUT_URI);
    // A virtual printer is one that prints to a file, and its destination is the output URI. A URI
    // that does not name a local file yields no path and so leaves both destinations empty.
    if (printer && gtk_printer_is_virtual(printer) && uri) {
      if (ToolkitRef<char> path{g_filename_from_uri(uri, nullptr, nullptr)}) choice.outputFile = path.get();
    } else if (printer) {
      choice.printerName = gtk_printer_get_name(printer);
    }
    // An OK without a file or printer counts as not accepted, since beginDocument would have
    // nowhere to send the pages.
    ok = !choice.outputFile.empty() || !choice.printerName.empty();
  }
  gtk_widget_destroy(dialog);
  return ok;
}

// ---- Sending to a printer ---------------------------------------------------------------------------

namespace {

struct PrinterSearch {
  std::string name;
  GtkPrinter* found = nullptr;
};

// Returning TRUE ends the enumeration at the first printer of that name. The added reference keeps
// the printer alive after the enumeration; SendPdfToPrinter takes it over.
gboolean FindPrinter(GtkPrinter* printer, gpointer data) {
  auto* search = static_cast<PrinterSearch*>(data);
  if (search->name == gtk_printer_get_name(printer)) {
    search->found = GTK_PRINTER(g_object_ref(printer));
    return TRUE;
  }
  return FALSE;
}

struct JobWait {
  GMainLoop* loop;
  bool ok = false;
};

// GTK calls this when the job has been sent or has failed; a null error means success. Quitting
// the loop lets SendPdfToPrinter go on.
void JobSent(GtkPrintJob*, gpointer data, const GError* error) {
  auto* wait = static_cast<JobWait*>(data);
  wait->ok = error == nullptr;
  g_main_loop_quit(wait->loop);
}

}  // namespace

bool SendPdfToPrinter(const std::string& path, const std::string& printerName, const std::string& jobName) {
  PrinterSearch search{printerName};
  // The final TRUE makes the call wait until the printers have been listed, so the result can be
  // read straight after it.
  gtk_enumerate_printers(FindPrinter, &search, nullptr, TRUE);
  ToolkitRef<GtkPrinter> printer(search.found);
  if (!printer) return false;
  bool ok = false;
  if (gtk_printer_accepts_pdf(printer)) {
    ToolkitRef<GtkPrintSettings> settings(gtk_print_settings_new());
    ToolkitRef<GtkPageSetup> setup(gtk_page_setup_new());
    ToolkitRef<GtkPrintJob> job(gtk_print_job_new(jobName.c_str(), printer, settings, setup));
    if (gtk_print_job_set_source_file(job, path.c_str(), nullptr)) {
      ToolkitRef<GMainLoop> loop(g_main_loop_new(nullptr, FALSE));
      // Lives on the stack while JobSent holds its address, which works because this function
      // stays in the loop until JobSent quits it.
      JobWait wait{loop};
      // The job lives until it has reported, whatever the sending does.
      ToolkitRef<GtkPrintJob> sending(GTK_PRINT_JOB(g_object_ref(job.get())));
      gtk_print_job_send(job, JobSent, &wait, nullptr);
      g_main_loop_run(loop);
      ok = wait.ok;
    }
  }
  return ok;
}

// ---- The session -------------------------------------------------------------------------------------

PrintSession::~PrintSession() {
  // The page context goes before the document that made it, the same order as in endPage.
  if (m_page) m_page->release();
  delete m_document;  // a file not ended is discarded
  // Applies to the PDF made for a printer; a file the user chose as destination is not removed
  // here.
  if (m_temporary && !m_path.empty()) unlink(m_path.c_str());
}

int32_t PrintSession::fail(int systemError) {
  // The first system error is kept, so a later failure does not hide the original cause.
  if (!m_systemError) m_systemError = systemError;
  return m_error = kPrintGeneralErr;
}

int32_t PrintSession::defaultPageFormat(PrintPageFormat* format) {
  if (!format) return kPrintInvalidObjectErr;
  // The printer's page set-up, once the user has chosen one.
  PageSetupChoice chosen;
  if (CurrentPageSetup(&chosen)) {
    format->setPaper(chosen.paperWidth, chosen.paperHeight);
    format->setOrientation(chosen.orientation);
    return 0;
  }
  // A null name asks GTK for the default paper. The paper size is a plain structure, hence its own
  // free function below.
  GtkPaperSize* paper = gtk_paper_size_new(nullptr);
  format->setPaper(gtk_paper_size_get_width(paper, GTK_UNIT_POINTS), gtk_paper_size_get_height(paper, GTK_UNIT_POINTS));
  gtk_paper_size_free(paper);
  format->setOrientation(PrintPageFormat::kPortrait);
  return 0;
}

// A valid format keeps its paper and orientation; an invalid one has both replaced.
int32_t PrintSession::validatePageFormat(PrintPageFormat* format) {
  if (!format) return kPrintInvalidObjectErr;
  return format->isValid() ? 0 : defaultPageFormat(format);
}

// Starts afresh: the page range, job name and destination already in the settings are lost.
int32_t PrintSession::defaultPrintSettings(PrintSettings* settings) {
  if (!settings) return kPrintInvalidObjectErr;
  *settings = PrintSettings();
  settings->makeValid();
  return 0;
}

int32_t PrintSession::validatePrintSettings(PrintSettings* settings) {
  if (!settings) return kPrintInvalidObjectErr;
  return settings->isValid() ? 0 : defaultPrintSettings(settings);
}

int32_t PrintSession::setDestinationFile(PrintSettings* settings, const std::string& mimeType, const std::string& path) {
  if (!settings || path.empty()) return kPrintInvalidObjectErr;
  if (mimeType != "application/pdf") return kPrintGeneralErr;
  settings->outputFile = path;
  // Leaves one destination in the settings; beginDocument would prefer the file in any case.
  settings->printerName.clear();
  return 0;
}

// Cancelling is not an error: the result is 0 with *accepted false, and the settings and format
// keep their values. Callers must therefore look at accepted before going on to print.
int32_t PrintSession::printDialog(PrintSettings* settings, PrintPageFormat* format, bool* accepted) {
  if (!settings || !format) return kPrintInvalidObjectErr;
  if (accepted) *accepted = false;
  PrintChoice choice;
  choice.minPage = settings->minPage;
  choice.maxPage = settings->maxPage;
  choice.jobName = settings->jobName;
  choice.orientation = format->orientation();
  if (!ChoosePrint(choice)) return 0;
  settings->firstPage = choice.firstPage;
  settings->lastPage = choice.lastPage;
  settings->outputFile = choice.outputFile;
  settings->printerName = choice.printerName;
  format->setOrientation(choice.orientation);
  if (accepted) *accepted = true;
  return 0;
}

// Checks the type without storing anything, as PDF is the one format made.
int32_t PrintSession::setDocumentFormat(const std::string& mimeType) {
  return mimeType == "application/pdf" ? 0 : kPrintGeneralErr;
}

// The format is only checked here; each page takes its size from the format given to beginPage. A
// file destination wins over a printer when both are set.
int32_t PrintSession::beginDocument(PrintSettings* settings, PrintPageFormat* format) {
  if (!settings || !format || !format->isValid()) return m_error = kPrintInvalidObjectErr;
  if (m_document) return m_error = kPrintOutOfSequenceErr;
  m_jobName = settings->jobName;
  if (!settings->outputFile.empty()) {
    m_path = settings->outputFile;
    // The document writes a hidden file beside the destination and names
    // it only once complete (PdfDocument::Create).
    m_document = PdfDocument::Create(m_path);
    if (!m_document) return fail(errno ? errno : EIO);
    return 0;
  } else if (!settings->printerName.empty()) {
    // A printer's job is made as a PDF file first.
    char pattern[] = "/tmp/orkenna-print-XXXXXX";
    // Creates the file and writes the unique name over the X characters, so the pattern has to be
    // a writable array. The descriptor is closed at once because the document is opened by path.
    const int fd = mkstemp(pattern);
    if (fd < 0) return m_error = kPrintGeneralErr;
    close(fd);
    m_path = pattern;
    m_printer = settings->printerName;
    // Set before the document is created, so the destructor removes the temporary file even if
    // that creation fails.
    m_temporary = true;
  } else {
    return m_error = kPrintNoDestinationErr;
  }
  m_document = PdfDocument::Create(m_path);
  if (!m_document) return m_error = kPrintGeneralErr;
  return 0;
}

int32_t PrintSession::beginPage(PrintPageFormat* format) {
  // One page may be open at a time; endPage or abandonPage must come before the next.
  if (!m_document || m_page) return m_error = kPrintOutOfSequenceErr;
  if (!format || !format->isValid()) return m_error = kPrintInvalidObjectErr;
  const PrintRect page = format->adjustedPageRect();
  m_page = m_document->beginPage(page.right - page.left, page.bottom - page.top);
  if (!m_page) return m_error = kPrintGeneralErr;
  return 0;
}

int32_t PrintSession::graphicsContext(GraphicsContext** context) {
  if (!context) return kPrintInvalidObjectErr;
  *context = m_page;
  return m_page ? 0 : kPrintOutOfSequenceErr;
}

// The context is released and cleared before the document ends the page, so even a failure leaves
// no page open. The page count rises only on success.
int32_t PrintSession::endPage() {
  if (!m_page) return m_error = kPrintOutOfSequenceErr;
  m_page->release();
  m_page = nullptr;
  if (!m_document->endPage()) return m_error = kPrintGeneralErr;
  ++m_pages;
  return 0;
}

// Closes the page as endPage does, but has the document discard it and leaves the page count
// alone.
int32_t PrintSession::abandonPage() {
  if (!m_page) return m_error = kPrintOutOfSequenceErr;
  m_page->release();
  m_page = nullptr;
  m_document->discardPage();
  return 0;
}

// A page still open is ended first. Once the document is closed its pointer is cleared, so a
// second call reports the wrong order.
int32_t PrintSession::endDocument() {
  if (!m_document) return m_error = kPrintOutOfSequenceErr;
  if (m_page) endPage();
  const bool written = m_document->close();
  // Read before the delete, because the error number belongs to the document.
  const int writeError = m_document->writeError();
  delete m_document;
  m_document = nullptr;
  if (!written) return writeError ? fail(writeError) : m_error = kPrintGeneralErr;
  // Sent only after the close has succeeded, so the printer is given a complete PDF.
  if (!m_printer.empty() && !SendPdfToPrinter(m_path, m_printer, m_jobName)) return m_error = kPrintGeneralErr;
  return 0;
}

}  // namespace plat
