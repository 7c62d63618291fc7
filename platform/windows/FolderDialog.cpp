/*
 * Runs GTK's file chooser in folder mode, with an optional prompt above it, and hands back the
 * chosen path. The dialog is built, run modally, read and destroyed within the one call, so no
 * state outlives it.
 */
#include "platform/windows/FolderDialog.h"

#include <gtk/gtk.h>

#include "platform/internal/ToolkitRef.h"
#include "platform/windows/internal/ModalDialog.h"
#include "platform/windows/Window.h"

namespace plat {

bool FolderDialogChooser::Choose(const FolderChoiceRequest& request, std::string& folder) {
  GtkWindow* parent = nullptr;
  // The dialog is tied to the user's focus window if that is visible, and otherwise has no parent.
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());
  // The toolkit's own translations of its button labels.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.clientName.c_str(), parent, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
      g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL, g_dgettext("gtk30", "_Select"), GTK_RESPONSE_ACCEPT,
      nullptr);
  // Held past its destruction, until the choice has been read.
  ToolkitRef<GtkWidget> held(GTK_WIDGET(g_object_ref(dialog)));
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  if (!request.message.empty()) {
    GtkWidget* prompt = gtk_label_new(request.message.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(prompt), TRUE);
    gtk_widget_set_halign(prompt, GTK_ALIGN_START);
    gtk_widget_set_margin_start(prompt, 6);
    gtk_widget_set_margin_end(prompt, 6);
    gtk_widget_set_margin_top(prompt, 6);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
    gtk_box_pack_start(GTK_BOX(content), prompt, FALSE, FALSE, 0);
    // Packing puts the label after the chooser already in the content area; position 0 moves it
    // above.
    gtk_box_reorder_child(GTK_BOX(content), prompt, 0);
    gtk_widget_show(prompt);
  }

  const int response = runDialogModally(GTK_DIALOG(dialog));

  bool chosen = false;
  if (response == GTK_RESPONSE_ACCEPT) {
    // With no folder selected inside it, the folder shown is the choice.
    ToolkitRef<char> path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (!path) path.reset(gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog)));
    // When GTK gives neither a selection nor a current folder, the result is false and folder
    // keeps its old value, as after a cancel.
    if (path) {
      folder = path.get();
      chosen = !folder.empty();
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace plat
