/*
 * Runs GTK's file chooser as the open or save dialog and turns its answer into paths and a filter
 * index. ChooseFiles does the work and Choose keeps its first path. The request, the chooser and
 * its filters sit in a DialogState on ChooseFiles' stack, which the signal handlers and the
 * session given to the caller both read, so the handlers are disconnected before that frame ends.
 * Name correction and then the default extension are applied to the accepted paths after the
 * dialog's last event.
 */
#include "platform/windows/FileDialog.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/events/EventLoop.h"
#include "platform/internal/ToolkitRef.h"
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
      ToolkitRef<char> upper(g_utf8_strup(pattern.c_str(), -1));
      gtk_file_filter_add_pattern(filter, upper);
    }
    gtk_file_chooser_add_filter(chooser, filter);  // the chooser takes it
    // The filter becomes current after it has been added to the chooser; an index outside the list
    // matches no filter and sets none.
    if (index++ == request.selectedFilter) gtk_file_chooser_set_filter(chooser, filter);
  }
}

// Splits the proposal into folder and name: "/home/a/song.mid" shows /home/a and proposes
// song.mid, while the relative "b/song.mid" gives just the name and leaves the folder alone.
// ChooseFiles calls this after setting initialFolder, so an absolute proposal's folder wins.
void ProposeName(GtkFileChooser* chooser, const std::string& proposed) {
  if (proposed.empty()) return;
  ToolkitRef<char> base(g_path_get_basename(proposed.c_str()));
  if (g_path_is_absolute(proposed.c_str())) {
    ToolkitRef<char> folder(g_path_get_dirname(proposed.c_str()));
    gtk_file_chooser_set_current_folder(chooser, folder);
  }
  gtk_file_chooser_set_current_name(chooser, base);
}

// The chosen name with the default extension when it has none.
std::string WithDefaultExtension(const std::string& path, const FileChoiceRequest& request) {
  if (request.open || request.defaultExtension.empty()) return path;
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot counts when it stands after the last slash: "/a.b/song" has its dot at 2 and its slash
  // at 4, so it still gets the extension.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) return path;
  return path + "." + request.defaultExtension;
}

// The chooser's filters in order, for the index of the chosen one.
struct DialogState {
  const FileChoiceRequest* request;
  std::vector<GtkFileFilter*> filters;
  GtkFileChooser* chooser;
};

// Finds the chosen filter by pointer; the list keeps the order of the request's filters, so the
// position is the index the caller knows. Gives -1 when no filter is current.
int FilterIndex(const DialogState& state) {
  GtkFileFilter* current = gtk_file_chooser_get_filter(state.chooser);
  for (size_t i = 0; i < state.filters.size(); ++i)
    if (state.filters[i] == current) return int(i);
  return -1;
}

struct FilterData {
  const FileChoiceRequest* request;
  int index;
};

// GTK calls this for each file it may list. Folders pass before the caller is asked, so the user
// can still walk through them; an entry without a filename is refused.
gboolean AcceptFile(const GtkFileFilterInfo* info, gpointer data) {
  auto* d = static_cast<FilterData*>(data);
  if (!info->filename) return FALSE;
  if (g_file_test(info->filename, G_FILE_TEST_IS_DIR)) return TRUE;
  return d->request->accept(info->filename, d->index) ? TRUE : FALSE;
}

// The running chooser as the caller's events see it.
class ChooserSession : public FileDialogSession {
 public:
  explicit ChooserSession(DialogState& state) : m_state(state) {}
  std::string saveName() const override {
    // The typed name belongs to the save action, so an open dialog answers with an empty text.
    if (gtk_file_chooser_get_action(m_state.chooser) != GTK_FILE_CHOOSER_ACTION_SAVE) return std::string();
    ToolkitRef<char> name(gtk_file_chooser_get_current_name(m_state.chooser));
    return name ? std::string(name) : std::string();
  }
  void setSaveName(const std::string& name) override {
    if (gtk_file_chooser_get_action(m_state.chooser) == GTK_FILE_CHOOSER_ACTION_SAVE)
      gtk_file_chooser_set_current_name(m_state.chooser, name.c_str());
  }
  int chosenFilter() const override { return FilterIndex(m_state); }

 private:
  DialogState& m_state;
};

// The session lives for one event: the caller must not keep the reference, and an area written
// into customArea is not carried to the next event.
void Report(DialogState& state, int kind) {
  if (!state.request->onEvent) return;
  ChooserSession session(state);
  EventLoop::guarded([&] { state.request->onEvent(kind, session); });
}

// A save dialog's typed name follows the chosen type; the caller hears of
// the change.
void TypeChanged(GObject*, GParamSpec*, gpointer data) {
  auto* state = static_cast<DialogState*>(data);
  if (gtk_file_chooser_get_action(state->chooser) == GTK_FILE_CHOOSER_ACTION_SAVE && state->request->correctName) {
    ToolkitRef<char> name(gtk_file_chooser_get_current_name(state->chooser));
    if (name) {
      std::string corrected = state->request->correctName(name.get(), FilterIndex(*state));
      // The entry is rewritten when the correction changes the name, and before the event is
      // reported, so the caller's saveName already reads the corrected text.
      if (corrected != name.get()) gtk_file_chooser_set_current_name(state->chooser, corrected.c_str());
    }
  }
  Report(*state, kFileDialogEvent);
}

void Shown(GtkWidget*, gpointer data) { Report(*static_cast<DialogState*>(data), kFileDialogStart); }

}  // namespace

// Leaves path untouched when the dialog is cancelled or the choice refused.
bool FileDialogChooser::Choose(const FileChoiceRequest& request, std::string& path) {
  std::vector<std::string> paths;
  int filter = -1;
  if (!ChooseFiles(request, paths, filter) || paths.empty()) return false;
  path = paths.front();
  return true;
}

bool FileDialogChooser::ChooseFiles(const FileChoiceRequest& request, std::vector<std::string>& paths,
                                    int& filterIndex) {
  GtkWindow* parent = nullptr;
  // A hidden focus window is not used as parent; the dialog then opens without one.
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());
  const GtkFileChooserAction action = request.open ? GTK_FILE_CHOOSER_ACTION_OPEN : GTK_FILE_CHOOSER_ACTION_SAVE;
  // The toolkit's own translations of its button labels.
  GtkWidget* dialog = gtk_file_chooser_dialog_new(
      request.title.c_str(), parent, action, g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
      request.open ? g_dgettext("gtk30", "_Open") : g_dgettext("gtk30", "_Save"), GTK_RESPONSE_ACCEPT, nullptr);
  // Held past its destruction, until the choice has been read.
  ToolkitRef<GtkWidget> held(GTK_WIDGET(g_object_ref(dialog)));
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  // The answer is read as file paths, which GTK can give for local files alone.
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (request.open && request.multiple) gtk_file_chooser_set_select_multiple(chooser, TRUE);
  if (!request.initialFolder.empty()) gtk_file_chooser_set_current_folder(chooser, request.initialFolder.c_str());
  if (!request.open) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, request.confirmOverwrite);
    ProposeName(chooser, request.proposedName);
  }
  DialogState state{&request, {}, chooser};
  // Sized once here, because GTK keeps pointers to the elements as callback data; growing the
  // vector later would leave them dangling. It must outlive the dialog's run.
  std::vector<FilterData> filterData(request.filters.size());
  if (request.accept) {
    // Our own judgement of each file, per type.
    int index = 0;
    for (const FileFilter& f : request.filters) {
      GtkFileFilter* filter = gtk_file_filter_new();
      gtk_file_filter_set_name(filter, f.name.c_str());
      filterData[size_t(index)] = FilterData{&request, index};
      gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_FILENAME, AcceptFile, &filterData[size_t(index)], nullptr);
      gtk_file_chooser_add_filter(chooser, filter);
      if (index++ == request.selectedFilter) gtk_file_chooser_set_filter(chooser, filter);
    }
  } else {
    AddFilters(chooser, request);
  }
  // Both branches added their filters in request order, so reading them back gives matching
  // indices. This must come before the first report, whose caller may already ask for
  // chosenFilter. Freeing the list leaves the filters with the chooser.
  GSList* list = gtk_file_chooser_list_filters(chooser);
  for (GSList* l = list; l; l = l->next) state.filters.push_back(GTK_FILE_FILTER(l->data));
  g_slist_free(list);
  gulong typeHandler = 0, shownHandler = 0;
  // Connected after the first filter was set, so that setting is not reported as a user's change.
  if ((!request.open && request.correctName) || request.onEvent)
    typeHandler = g_signal_connect(dialog, "notify::filter", G_CALLBACK(TypeChanged), &state);
  if (request.onEvent) {
    // The caller's area is negotiated but not shown: the dialog's own type
    // menu stands in for what the caller would put there.
    Report(state, kFileDialogCustomize);
    shownHandler = g_signal_connect(dialog, "map", G_CALLBACK(Shown), &state);
  }

  const int response = runDialogModally(GTK_DIALOG(dialog));
  // Sent on cancel too, and before the filenames are read, while the dialog still exists and its
  // name can be queried.
  Report(state, kFileDialogTerminate);

  bool chosen = false;
  if (response == GTK_RESPONSE_ACCEPT) {
    // Written on acceptance only; a cancel leaves both filterIndex and paths as the caller had
    // them.
    filterIndex = FilterIndex(state);
    paths.clear();
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    for (GSList* l = files; l; l = l->next) {
      std::string p = static_cast<char*>(l->data);
      if (!request.open && request.correctName) {
        // The correction sees the bare name: "/home/a/song.txt" splits at 7 into "/home/a/" and
        // "song.txt", and the folder is put back in front. The default extension comes after it,
        // so a corrected name without a dot still gets one.
        size_t slash = p.rfind('/');
        std::string folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
        p = folder + request.correctName(p.substr(folder.size()), filterIndex);
      }
      paths.push_back(WithDefaultExtension(p, request));
    }
    g_slist_free_full(files, g_free);
    chosen = !paths.empty();
    // One missing file refuses the whole choice, although paths and filterIndex have been filled
    // by then.
    for (const std::string& p : paths)
      if (request.open && request.mustExist && !g_file_test(p.c_str(), G_FILE_TEST_EXISTS)) chosen = false;
  }
  // An id of zero means the handler was never connected. Disconnecting before the destruction
  // keeps the handlers from running on state while the dialog is taken apart.
  if (typeHandler) g_signal_handler_disconnect(dialog, typeHandler);
  if (shownHandler) g_signal_handler_disconnect(dialog, shownHandler);
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace plat
