#include "platform/windows/FileDialog.h"

#include <gtk/gtk.h>

#include "platform/windows/Window.h"
#include "platform/windows/internal/ModalDialog.h"

namespace plat {

namespace {

void AddFilters(GtkFileChooser* chooser, const FileChoiceRequest& request) {
  int index = 0;
  for (const FileFilter& f : request.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const std::string& pattern : f.patterns) {
      // The toolkit's patterns are case-sensitive: ask for both cases.
      gtk_file_filter_add_pattern(filter, pattern.c_str());
      gchar* upper = g_utf8_strup(pattern.c_str(), -1);
      gtk_file_filter_add_pattern(filter, upper);
      g_free(upper);
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes it
    if (index++ == request.selectedFilter) gtk_file_chooser_set_filter(chooser, filter);
  }
}

void ProposeName(GtkFileChooser* chooser, const std::string& proposed) {
  if (proposed.empty()) return;
  gchar* base = g_path_get_basename(proposed.c_str());
  if (g_path_is_absolute(proposed.c_str())) {
    gchar* folder = g_path_get_dirname(proposed.c_str());
    gtk_file_chooser_set_current_folder(chooser, folder);
    g_free(folder);
  }
  gtk_file_chooser_set_current_name(chooser, base);
  g_free(base);
}

// The chosen name with the default extension when it has none.
std::string WithDefaultExtension(const std::string& path, const FileChoiceRequest& request) {
  if (request.open || request.defaultExtension.empty()) return path;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
  return path + "." + request.defaultExtension;
}

}  // namespace

bool FileDialogChooser::Choose(const FileChoiceRequest& request, std::string& path) {
  GtkWindow* parent = nullptr;
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());
  const GtkFileChooserAction action = request.open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE;
  // The toolkit's own translations of its button labels.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.title.c_str(), parent, action, g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
      request.open ? g_dgettext("gtk30", "_Open") : g_dgettext("gtk30", "_Save"), GTK_RESPONSE_ACCEPT, nullptr);
  g_object_ref(dialog);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!request.open) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.confirmOverwrite);
    ProposeName(chooser, request.proposedName);
  }
  AddFilters(chooser, request);

  const int response = runDialogModally(GTK_DIALOG(dialog));

  bool chosen = false;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (char* file = gtk_file_chooser_get_filename(chooser)) {
      path = WithDefaultExtension(file, request);
      g_free(file);
      chosen = !path.empty() && (!request.open || !request.mustExist || g_file_test(path.c_str(), G_FILE_TEST_EXISTS));
    }
  }
  gtk_widget_destroy(dialog);
  g_object_unref(dialog);
  return chosen;
}

}  // namespace plat
