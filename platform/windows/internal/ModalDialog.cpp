/*
 * Runs a dialog until its response or destroy signal records the end in a RunState and quits the
 * loop.
 */
#include "platform/windows/internal/ModalDialog.h"

#include "platform/events/EventLoop.h"

namespace plat {

namespace {

struct RunState {
  int response = GTK_RESPONSE_NONE;
  bool ended = false;
};

void OnResponse(GtkDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<RunState*>(data);
  state->response = response;
  state->ended = true;
  EventLoop::main()->quitModal(dialog);
}

void OnDestroy(GtkWidget* dialog, gpointer data) {
  static_cast<RunState*>(data)->ended = true;
  EventLoop::main()->quitModal(dialog);
}

}  // namespace

int runDialogModally(GtkDialog* dialog) {
  RunState state;
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &state);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &state);
  gtk_window_present(GTK_WINDOW(dialog));
  // A dialog that already ended while being presented must not start a wait.
  if (!state.ended) EventLoop::main()->runModal(dialog);
  // The handlers point at the local state, so they must go before it does.
  g_signal_handlers_disconnect_by_data(dialog, &state);
  return state.response;
}

}  // namespace plat
