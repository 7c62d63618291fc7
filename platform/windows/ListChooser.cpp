/*
 * Sends each request for a choice to the installed chooser, or to a static headless one when none
 * is installed. The headless chooser records the request and takes its answer from a queue, which
 * the static functions of HeadlessListChooser fill, clear and inspect under the same mutex.
 * ListDialogChooser builds a GTK dialog around a list box, runs it modally and reads the selected
 * row. Both give an index into the request's items, or -1 for no choice.
 */
#include "platform/windows/ListChooser.h"

#include <gtk/gtk.h>

#include <atomic>
#include <deque>
#include <mutex>

#include "platform/windows/Window.h"
#include "platform/internal/ToolkitRef.h"
#include "platform/windows/internal/ModalDialog.h"

namespace plat {
namespace {

class ListChooserHeadless : public ListChooser {
 public:
  int Choose(const ListChoiceRequest& request) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the script is looked at, so a request that ends in a cancel is counted and
    // remembered too.
    m_last = request;
    ++m_count;
    if (m_script.empty()) return -1;
    const int index = m_script.front();
    m_script.pop_front();
    // With three items a queued 2 is answered as 2, while a queued 3 becomes -1. The entry is used
    // up either way.
    return index >= 0 && index < static_cast<int>(request.items.size()) ? index : -1;
  }
  // Guards the three members below. They are public because the HeadlessListChooser functions take
  // the lock and reach them directly.
  std::mutex m_mutex;
  std::deque<int> m_script;
  ListChoiceRequest m_last;
  int m_count = 0;
};

ListChooserHeadless& TheListChooserHeadless() {
  static ListChooserHeadless chooser;
  return chooser;
}

std::atomic<ListChooser*> g_listChooser{nullptr};

// Ends the dialog with the same response as the OK button, so the row is read in one place for
// both.
void OnRowActivated(GtkListBox*, GtkListBoxRow*, gpointer dialog) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
}

}  // namespace

void SetListChooser(ListChooser* chooser) { g_listChooser.store(chooser); }

int ChooseFromList(const ListChoiceRequest& request) {
  ListChooser* chooser = g_listChooser.load();
  return (chooser ? chooser : &TheListChooserHeadless())->Choose(request);
}

void HeadlessListChooser::QueueAnswer(int index) {
  std::lock_guard<std::mutex> lock(TheListChooserHeadless().m_mutex);
  TheListChooserHeadless().m_script.push_back(index);
}

// Also drops queued answers that no dialog has used, so they cannot leak into a later run.
void HeadlessListChooser::Reset() {
  std::lock_guard<std::mutex> lock(TheListChooserHeadless().m_mutex);
  TheListChooserHeadless().m_script.clear();
  TheListChooserHeadless().m_last = ListChoiceRequest{};
  TheListChooserHeadless().m_count = 0;
}

int HeadlessListChooser::RequestCount() {
  std::lock_guard<std::mutex> lock(TheListChooserHeadless().m_mutex);
  return TheListChooserHeadless().m_count;
}

ListChoiceRequest HeadlessListChooser::LastRequest() {
  std::lock_guard<std::mutex> lock(TheListChooserHeadless().m_mutex);
  // The copy is made before the lock is released.
  return TheListChooserHeadless().m_last;
}

int ListDialogChooser::Choose(const ListChoiceRequest& request) {
  // Without items there would be no row to select, so no dialog is built.
  if (request.items.empty()) return -1;
  GtkWindow* parent = nullptr;
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());
  GtkWidget* dialog = gtk_dialog_new_with_buttons(
      request.title.c_str(), parent, GTK_DIALOG_MODAL, g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
      g_dgettext("gtk30", "_OK"), GTK_RESPONSE_ACCEPT, nullptr);
  // Held past its destruction, until the answer has been read.
  ToolkitRef<GtkWidget> held(GTK_WIDGET(g_object_ref(dialog)));
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 12);
  gtk_box_set_spacing(GTK_BOX(content), 8);
  if (!request.prompt.empty()) {
    GtkWidget* prompt = gtk_label_new(request.prompt.c_str());
    gtk_widget_set_halign(prompt, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(content), prompt, FALSE, FALSE, 0);
  }
  GtkWidget* list = gtk_list_box_new();
  // In browse mode a click on the selected row does not deselect it, so OK normally finds a row.
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_BROWSE);
  for (const std::string& item : request.items) {
    GtkWidget* label = gtk_label_new(item.c_str());
    gtk_widget_set_halign(label, GTK_ALIGN_START);
    gtk_widget_set_margin_start(label, 6);
    gtk_widget_set_margin_end(label, 6);
    gtk_widget_set_margin_top(label, 3);
    gtk_widget_set_margin_bottom(label, 3);
    gtk_container_add(GTK_CONTAINER(list), label);
  }
  // An initial index out of range falls back to the first row: 5 in a list of three selects row 0.
  const int first = request.selected >= 0 && request.selected < static_cast<int>(request.items.size()) ? request.selected : 0;
  gtk_list_box_select_row(GTK_LIST_BOX(list), gtk_list_box_get_row_at_index(GTK_LIST_BOX(list), first));
  g_signal_connect(list, "row-activated", G_CALLBACK(OnRowActivated), dialog);
  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_container_add(GTK_CONTAINER(frame), list);
  gtk_box_pack_start(GTK_BOX(content), frame, TRUE, TRUE, 0);
  gtk_widget_show_all(content);

  const int response = runDialogModally(GTK_DIALOG(dialog));

  // Any response but accept, such as Cancel or closing the window, leaves this at -1. The row is
  // read before the destroy below, which takes the list down with the dialog.
  int chosen = -1;
  if (response == GTK_RESPONSE_ACCEPT)
    if (GtkListBoxRow* row = gtk_list_box_get_selected_row(GTK_LIST_BOX(list))) chosen = gtk_list_box_row_get_index(row);
  gtk_widget_destroy(dialog);
  return chosen;
}

}  // namespace plat
