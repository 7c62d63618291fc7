/*
 * Shows an alert as a modal GTK message dialog. LayOutAlertDialog first turns the request into
 * plain data: the icon, the buttons with their responses, and the answers for the default button
 * and for closing. Run builds the dialog from that layout, waits for a response and turns it into
 * the alert's answer.
 */
#include "platform/windows/AlertDialog.h"

#include <gtk/gtk.h>

#include "platform/internal/ToolkitRef.h"
#include "platform/windows/internal/ModalDialog.h"
#include "platform/windows/Window.h"

namespace plat {

namespace {

// Button labels of the toolkit read an underscore as a mnemonic mark.
std::string EscapeMnemonics(const std::string& title) {
  std::string out;
  for (char c : title) {
    // Doubled, the mark shows as one plain underscore: "Save_As" becomes "Save__As".
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

const char* IconNameOf(AlertKind kind) {
  switch (kind) {
    case AlertKind::Stop: return "dialog-error";
    case AlertKind::Note: return "dialog-information";
    case AlertKind::Caution: return "dialog-warning";
    default: return nullptr;
  }
}

GtkMessageType MessageTypeOf(AlertKind kind) {
  switch (kind) {
    case AlertKind::Stop: return GTK_MESSAGE_ERROR;
    case AlertKind::Note: return GTK_MESSAGE_INFO;
    case AlertKind::Caution: return GTK_MESSAGE_WARNING;
    default: return GTK_MESSAGE_OTHER;
  }
}

}  // namespace

AlertDialogLayout LayOutAlertDialog(const AlertRequest& request) {
  AlertDialogLayout layout;
  layout.iconName = IconNameOf(request.kind);
  const bool hasOther = !request.otherButton.empty(), hasCancel = !request.cancelButton.empty();
  // The order here is the order in which Run adds the buttons: with all three titles given, the
  // responses are 3, 2, 1, the default button last.
  if (hasOther) layout.buttons.push_back({EscapeMnemonics(request.otherButton), kAlertOtherButton});
  if (hasCancel) layout.buttons.push_back({EscapeMnemonics(request.cancelButton), kAlertCancelButton});
  // Closing may answer only with a button the alert has. With escapeButton 2 but no cancel title,
  // closeResponse keeps the layout's initial value.
  if ((request.escapeButton == kAlertCancelButton && hasCancel) ||
      (request.escapeButton == kAlertOtherButton && hasOther))
    layout.closeResponse = request.escapeButton;
  // This button is added even without a title, so the alert can always be answered.
  layout.buttons.push_back(
      {request.defaultButton.empty() ? std::string("OK") : EscapeMnemonics(request.defaultButton),
       kAlertDefaultButton});
  layout.defaultResponse = kAlertDefaultButton;
  return layout;
}

int AlertDialogPresenter::Run(const AlertRequest& request) {
  AlertDialogLayout layout = LayOutAlertDialog(request);
  GtkWindow* parent = nullptr;
  // Without a visible focus window the dialog gets no parent and is centred on the screen instead.
  if (Window* focus = Window::userFocusWindow())
    if (focus->isVisible()) parent = GTK_WINDOW(focus->nativeWidget());

  // The message is passed as an argument of "%s", so that a percent sign in it is not read as a
  // format.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageTypeOf(request.kind),
                                             GTK_BUTTONS_NONE, "%s", request.message.c_str());
  // Held past its destruction, until the answer has been read.
  ToolkitRef<GtkWidget> held(GTK_WIDGET(g_object_ref(dialog)));
  if (!request.informative.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", request.informative.c_str());
  if (layout.iconName) {
    // Message dialogs show no icon by themselves any more: the alert kind
    // is shown with the theme's icon.
    GtkWidget* image = gtk_image_new_from_icon_name(layout.iconName, GTK_ICON_SIZE_DIALOG);
    gtk_widget_show(image);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
  for (const AlertDialogButton& b : layout.buttons)
    gtk_dialog_add_button(GTK_DIALOG(dialog), b.title.c_str(), b.response);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), layout.defaultResponse);
  // The default response lets Enter choose this button; the style class makes the theme highlight
  // it.
  if (GtkWidget* def = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), layout.defaultResponse))
    gtk_style_context_add_class(gtk_widget_get_style_context(def), "suggested-action");
  gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_title(GTK_WINDOW(dialog), "");

  const int response = runDialogModally(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);

  // The buttons carry AlertButton values, 1 to 3, as their responses, while GTK's own response ids
  // are negative, such as -4 for a closed window, so the two cannot be confused.
  switch (response) {
    case kAlertDefaultButton:
    case kAlertCancelButton:
    case kAlertOtherButton:
      return response;
    default:  // Escape, the window's close button, or the dialog went away
      return layout.closeResponse;
  }
}

}  // namespace plat
