// Internal to the window layer: runs a toolkit dialog as a modal loop of our
// own event loop, so that timers and posted events keep arriving meanwhile.
#pragma once

#include <gtk/gtk.h>

namespace plat {

// Presents the dialog and returns its response once it answers;
// GTK_RESPONSE_NONE when it went away without one. The dialog is left alive
// for the caller to read and destroy.
int runDialogModally(GtkDialog* dialog);

}  // namespace plat
