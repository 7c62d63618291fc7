/*
 * Starts the toolkit and connects it to the platform's event model. One display flag is shared by
 * the functions that open and query the display, so a successful toolkit start is not repeated.
 * Quit requests from the command and from the signals end in the same Apple event, and the
 * toolkit's dialogs are installed only after a display has opened.
 */
#include "platform/windows/Application.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <csignal>

#include "platform/windows/AlertDialog.h"
#include "platform/events/AppleEvents.h"
#include "platform/events/Event.h"
#include "platform/events/EventTarget.h"
#include "platform/windows/ColorChooser.h"
#include "platform/windows/FileDialog.h"
#include "platform/windows/FontChooser.h"
#include "platform/windows/FontPanel.h"
#include "platform/windows/FolderDialog.h"
#include "platform/windows/ListChooser.h"
#include "platform/windows/PageSetup.h"
#include "platform/windows/PrintSession.h"

namespace plat {

namespace {

bool g_display = false;

// GLib calls this from the main loop and not inside the signal itself, so ordinary event sending
// is allowed here.
gboolean onQuitSignal(gpointer) {
  sendAppleEvent(AppleEvent(kCoreEventClass, kAEQuitApplication));
  return G_SOURCE_CONTINUE;  // a refused quit leaves the handler for the next signal
}

}  // namespace

bool openDisplay() {
  // Only success is remembered; after a failure the next call tries again.
  if (g_display) return true;
  g_display = gtk_init_check(nullptr, nullptr);
  return g_display;
}

bool hasDisplay() { return g_display && gdk_display_get_default(); }

void installApplicationHandling() {
  static bool done = false;
  // A second pass would add further signal sources, and one SIGINT would then send several quit
  // events.
  if (done) return;
  done = true;
  // The platform's own handling of a Quit command that no handler took.
  EventTarget::application()->setStandardHandler([](Event* e) -> int32_t {
    if (e->eventClass() == kEventClassCommand && e->kind() == kEventCommandProcess) {
      HICommand cmd;
      if (e->get(kEventParamDirectObject, typeHICommand, cmd) && cmd.commandID == kHICommandQuit) {
        sendAppleEvent(AppleEvent(kCoreEventClass, kAEQuitApplication));
        return kNoErr;
      }
    }
    return kEventNotHandledErr;
  });
  g_unix_signal_add(SIGINT, onQuitSignal, nullptr);
  g_unix_signal_add(SIGTERM, onQuitSignal, nullptr);
}

bool initializeApplication(int* argc, char*** argv) {
  if (!g_display) g_display = gtk_init_check(argc, argv);
  installApplicationHandling();
  if (g_display) {
    // Alerts, the folder, file, list, colour and font choices, the font
    // panel and the print dialog become the toolkit's dialogs.
    static AlertDialogPresenter alerts;
    static FolderDialogChooser folders;
    static FileDialogChooser files;
    static ListDialogChooser lists;
    static ColorDialogChooser colours;
    static FontDialogChooser fonts;
    static FontDialogPanel fontPanel;
    static PrintDialogChooser printing;
    static PageSetupDialogChooser pageSetup;
    // The setters receive plain addresses, which stay valid after this call because the objects
    // are static.
    SetAlertPresenter(&alerts);
    SetFolderChooser(&folders);
    SetFileChooser(&files);
    SetListChooser(&lists);
    SetColorChooser(&colours);
    SetFontChooser(&fonts);
    SetFontPanel(&fontPanel);
    SetPrintChooser(&printing);
    SetPageSetupChooser(&pageSetup);
  }
  std::vector<std::string> paths;
  // The arguments "app -x a.txt b.txt" give the paths a.txt and b.txt, which travel in one event;
  // null entries are skipped.
  if (argc && argv && *argv)
    for (int i = 1; i < *argc; ++i)
      if ((*argv)[i] && (*argv)[i][0] != '-') paths.push_back((*argv)[i]);
  if (!paths.empty()) postAppleEvent(AppleEvent(kCoreEventClass, kAEOpenDocuments, paths));
  return g_display;
}

}  // namespace plat
