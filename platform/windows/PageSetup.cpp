/*
 * Keeps the paper size and orientation last confirmed in a page set-up dialog, and runs that
 * dialog. RunPageSetupDialog starts from the kept choice, or from a print session's default format
 * when there is none, passes it to the installed or the headless chooser, tidies the answer and
 * stores it. PageSetupDialogChooser does the same exchange with GTK's own dialog, converting to
 * and from its page set-up object in points.
 */
#include "platform/windows/PageSetup.h"

#include <gtk/gtk.h>

#include "platform/internal/ToolkitRef.h"
#include "platform/windows/PrintSession.h"
#include "platform/windows/Window.h"
#include "platform/windows/internal/ScriptedAnswers.h"

namespace plat {

namespace {

class PageSetupHeadless : public PageSetupChooser {
 public:
  bool Choose(PageSetupChoice& choice) override {
    PageSetupChoice answer;
    // The caller's choice is overwritten only after an answer was given, so a cancel leaves it as
    // it was.
    if (!m_answers.Choose(choice, answer)) return false;
    choice = answer;
    return true;
  }
  ScriptedAnswers<PageSetupChoice> m_answers;
};

PageSetupHeadless& ThePageSetupHeadless() {
  static PageSetupHeadless chooser;
  return chooser;
}

// These three are plain variables without a lock, so their callers have to stay on one thread.
PageSetupChooser* g_pageSetupChooser = nullptr;
bool g_chosen = false;
PageSetupChoice g_current;

}  // namespace

void SetPageSetupChooser(PageSetupChooser* chooser) { g_pageSetupChooser = chooser; }

bool CurrentPageSetup(PageSetupChoice* choice) {
  // The flag, not the content of g_current, tells whether a set-up was chosen. A null pointer is
  // allowed for callers that only ask this.
  if (!g_chosen) return false;
  if (choice != nullptr) *choice = g_current;
  return true;
}

void ResetPageSetup() {
  // With the flag cleared, the next dialog starts from the default page format again.
  g_chosen = false;
  g_current = PageSetupChoice();
}

bool RunPageSetupDialog() {
  PageSetupChoice choice;
  if (!CurrentPageSetup(&choice)) {
    PrintSession session;
    PrintPageFormat format;
    session.defaultPageFormat(&format);
    choice.paperWidth = format.paperWidth();
    choice.paperHeight = format.paperHeight();
    choice.orientation = format.orientation();
  }
  // Kept because the chooser edits the choice in place and may hand back an unusable size.
  const PageSetupChoice before = choice;
  if (!(g_pageSetupChooser != nullptr ? g_pageSetupChooser : &ThePageSetupHeadless())->Choose(choice)) return false;
  // One bad dimension brings back both, so that width and height stay a pair: after 612 by 792, an
  // answer of 0 by 500 gives 612 by 792.
  if (choice.paperWidth <= 0 || choice.paperHeight <= 0) {
    choice.paperWidth = before.paperWidth;
    choice.paperHeight = before.paperHeight;
  }
  // Anything other than landscape is stored as portrait, so the kept set-up has one of just two
  // orientations.
  choice.orientation = choice.orientation == PrintPageFormat::kLandscape ? PrintPageFormat::kLandscape
                                                                          : PrintPageFormat::kPortrait;
  g_current = choice;
  g_chosen = true;
  return true;
}

void HeadlessPageSetupChooser::QueueAnswer(const PageSetupChoice& answer) { ThePageSetupHeadless().m_answers.QueueAnswer(answer); }
void HeadlessPageSetupChooser::QueueCancel() { ThePageSetupHeadless().m_answers.QueueCancel(); }
void HeadlessPageSetupChooser::Reset() { ThePageSetupHeadless().m_answers.Reset(); }
PageSetupChoice HeadlessPageSetupChooser::LastRequest() { return ThePageSetupHeadless().m_answers.LastInitial(); }

bool PageSetupDialogChooser::Choose(PageSetupChoice& choice) {
  GtkWindow* parent = nullptr;
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());
  ToolkitRef<GtkPageSetup> start(gtk_page_setup_new());
  GtkPaperSize* paper = gtk_paper_size_new_custom("orkenna-current", "Current paper", choice.paperWidth,
                                                  choice.paperHeight, GTK_UNIT_POINTS);
  gtk_page_setup_set_paper_size(start, paper);
  // The page set-up made its own copy of the paper size, so this one is freed here.
  gtk_paper_size_free(paper);
  gtk_page_setup_set_orientation(start, choice.orientation == PrintPageFormat::kLandscape
                                            ? GTK_PAGE_ORIENTATION_LANDSCAPE
                                            : GTK_PAGE_ORIENTATION_PORTRAIT);
  ToolkitRef<GtkPrintSettings> settings(gtk_print_settings_new());
  // The dialog answers a new set-up, or (cancelled) a copy of the one given.
  ToolkitRef<GtkPageSetup> chosen(gtk_print_run_page_setup_dialog(parent, start, settings));
  if (!chosen) return false;
  GtkPaperSize* size = gtk_page_setup_get_paper_size(chosen);
  const double width = gtk_paper_size_get_width(size, GTK_UNIT_POINTS);
  const double height = gtk_paper_size_get_height(size, GTK_UNIT_POINTS);
  const int orientation = gtk_page_setup_get_orientation(chosen) == GTK_PAGE_ORIENTATION_LANDSCAPE
                              ? PrintPageFormat::kLandscape
                              : PrintPageFormat::kPortrait;
  // A cancelled dialog is recognised only by its unchanged values, so confirming without a change
  // also returns false and nothing is stored.
  if (width == choice.paperWidth && height == choice.paperHeight && orientation == choice.orientation) return false;
  choice.paperWidth = width;
  choice.paperHeight = height;
  choice.orientation = orientation;
  return true;
}

}  // namespace plat
