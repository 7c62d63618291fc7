// The toolkit's alert and choose-folder dialogs: how requests become
// dialogs (without a display), and real dialogs answered from a timer of the
// modal loop (with one; skipped without).
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <cstdlib>

#include "platform/windows/AlertDialog.h"
#include "platform/windows/Application.h"
#include "platform/events/EventLoop.h"
#include "platform/windows/FolderDialog.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

// An empty title stands for a button the alert does not have. The escape button defaults to Cancel
// even when no cancel title is given, which exercises the fallback to the default button.
AlertRequest Request(AlertKind kind, std::string def, std::string cancel, std::string other,
                     int escape = kAlertCancelButton) {
  AlertRequest r;
  r.kind = kind;
  r.message = "Save changes?";
  r.defaultButton = std::move(def);
  r.cancelButton = std::move(cancel);
  r.otherButton = std::move(other);
  r.escapeButton = escape;
  return r;
}

// Flattens a layout into one line, so that a single string comparison covers the icon, the order
// of the buttons, their response numbers and the Return and Escape answers. A failure then prints
// the whole layout at once.
std::string Describe(const AlertDialogLayout& layout) {
  std::string s = layout.iconName ? layout.iconName : "no icon";
  for (const AlertDialogButton& b : layout.buttons) s += " [" + b.title + "=" + std::to_string(b.response) + "]";
  s += " return=" + std::to_string(layout.defaultResponse) + " escape=" + std::to_string(layout.closeResponse);
  return s;
}

}  // namespace

// Runs without a display, since it checks the computed layout and opens no dialog. The buttons are
// expected in the order other, cancel, default: "Yes", "No", "Cancel" becomes Cancel=3, No=2,
// Yes=1, which puts the default button last.
TEST(AlertDialogLayout, ButtonSetsAndKindsBecomeTheDialogsButtonsAndIcon) {
  struct Case {
    AlertRequest request;
    std::string expected;
  } cases[] = {
      {Request(AlertKind::Stop, "OK", "", ""), "dialog-error [OK=1] return=1 escape=1"},
      {Request(AlertKind::Caution, "OK", "Cancel", ""), "dialog-warning [Cancel=2] [OK=1] return=1 escape=2"},
      {Request(AlertKind::Note, "Yes", "No", "Cancel", kAlertOtherButton),
       "dialog-information [Cancel=3] [No=2] [Yes=1] return=1 escape=3"},
      {Request(AlertKind::Plain, "Retry", "Abort", "Ignore"), "no icon [Ignore=3] [Abort=2] [Retry=1] return=1 escape=2"},
      // An escape button the alert lacks falls back to the default button;
      // a missing default title reads "OK"; underscores are not mnemonics.
      {Request(AlertKind::Stop, "", "", "", kAlertOtherButton), "dialog-error [OK=1] return=1 escape=1"},
      {Request(AlertKind::Stop, "Save_As", "", ""), "dialog-error [Save__As=1] return=1 escape=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, Describe(LayOutAlertDialog(c.request)));
}

namespace {

// Looks through the toplevel windows for a message dialog; with several, the last in the list
// wins. Passing false also finds a dialog that was created but is not mapped yet. Freeing the list
// leaves the windows themselves alone.
GtkWidget* ShownAlert(bool mappedOnly = true) {
  GtkWidget* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next)
    if (GTK_IS_MESSAGE_DIALOG(l->data) && (!mappedOnly || gtk_widget_get_mapped(GTK_WIDGET(l->data))))
      found = GTK_WIDGET(l->data);
  g_list_free(windows);
  return found;
}

// Reads the titles in the order the action area holds its children, so the result also tells how
// the buttons are arranged. The deprecation guards are there because GTK 3 marks the action area
// call as deprecated.
std::vector<std::string> ButtonTitles(GtkWidget* dialog) {
  std::vector<std::string> titles;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(dialog));
  G_GNUC_END_IGNORE_DEPRECATIONS
  GList* children = gtk_container_get_children(GTK_CONTAINER(area));
  for (GList* l = children; l; l = l->next)
    if (GTK_IS_BUTTON(l->data)) titles.push_back(gtk_button_get_label(GTK_BUTTON(l->data)));
  g_list_free(children);
  return titles;
}

// Answers the alert once it is on screen, from a timer of the modal loop.
struct Answerer {
  std::function<void(GtkWidget*)> answer;
  std::vector<std::string> titles;
  std::string message;
  // The timer repeats, so this flag keeps later ticks from answering a second time.
  bool answered = false;
  // In seconds on the monotonic clock, which changes of the wall clock do not move.
  double deadline = 0;
};

// Each tick either finds no mapped alert and waits, or reads the titles and message and then
// answers. The reading comes first because the answer may close the dialog.
void AnswerWhenShown(EventLoopTimerRef, void* data) {
  auto* a = static_cast<Answerer*>(data);
  if (a->answered) return;
  GtkWidget* dialog = ShownAlert();
  if (!dialog) {
    // The monotonic time is in microseconds; dividing by 1e6 makes it comparable with the
    // deadline.
    if (g_get_monotonic_time() / 1e6 > a->deadline) {
      // Never shown: give up rather than hang; the test then fails.
      a->answered = true;
      // The search for a mapped dialog has just failed, so this one accepts an unmapped dialog
      // too.
      if (GtkWidget* any = ShownAlert(false)) gtk_dialog_response(GTK_DIALOG(any), GTK_RESPONSE_NONE);
    }
    return;
  }
  a->answered = true;
  a->titles = ButtonTitles(dialog);
  gchar* text = nullptr;
  // g_object_get hands out a copy of the string, which has to be freed here.
  g_object_get(dialog, "text", &text, nullptr);
  a->message = text ? text : "";
  g_free(text);
  a->answer(dialog);
}

// Runs the alert with a scripted answer. The timer has to be installed before Run, which does not
// return until the alert is answered. The timer holds a bare pointer to out, so it is removed
// before the caller's Answerer can go out of scope.
int RunAnswered(AlertDialogPresenter& presenter, const AlertRequest& request, std::function<void(GtkWidget*)> answer,
                Answerer* out) {
  out->answer = std::move(answer);
  out->deadline = g_get_monotonic_time() / 1e6 + 30;
  EventLoopTimerRef timer = EventLoop::main()->installTimer(0.05, 0.05, AnswerWhenShown, out);
  int result = presenter.Run(request);
  EventLoop::removeTimer(timer);
  return result;
}

}  // namespace

// Shows the same request three times, each with a fresh Answerer, because a used one has its
// answered flag set and would ignore the next dialog.
TEST(AlertDialogOnScreen, AlertsAreAnsweredByTheirButtonsReturnAndEscape) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  AlertDialogPresenter presenter;
  AlertRequest request = Request(AlertKind::Caution, "Yes", "No", "Cancel", kAlertOtherButton);

  // Return: the dialog's default response.
  Answerer a;
  EXPECT_EQ(kAlertDefaultButton, RunAnswered(presenter, request, [](GtkWidget* d) {
              gtk_window_activate_default(GTK_WINDOW(d));
            }, &a));
  EXPECT_TRUE(a.answered);
  // The same order as in the layout test: other, cancel, default.
  EXPECT_EQ((std::vector<std::string>{"Cancel", "No", "Yes"}), a.titles);
  EXPECT_EQ("Save changes?", a.message);

  // A click on a button by its title.
  Answerer b;
  EXPECT_EQ(kAlertCancelButton, RunAnswered(presenter, request, [](GtkWidget* d) {
              G_GNUC_BEGIN_IGNORE_DEPRECATIONS
              GtkWidget* area = gtk_dialog_get_action_area(GTK_DIALOG(d));
              G_GNUC_END_IGNORE_DEPRECATIONS
              GList* children = gtk_container_get_children(GTK_CONTAINER(area));
              for (GList* l = children; l; l = l->next)
                if (GTK_IS_BUTTON(l->data) && std::string(gtk_button_get_label(GTK_BUTTON(l->data))) == "No")
                  gtk_button_clicked(GTK_BUTTON(l->data));
              g_list_free(children);
            }, &b));

  // Closing the dialog answers the escape button: Cancel, not No.
  Answerer c;
  // The request names the other button as its escape button, and that button is titled "Cancel"
  // here. A result of kAlertCancelButton would mean that "No" had been answered.
  EXPECT_EQ(kAlertOtherButton,
            RunAnswered(presenter, request, [](GtkWidget* d) { gtk_window_close(GTK_WINDOW(d)); }, &c));
  EXPECT_EQ(nullptr, ShownAlert());
}

namespace {

// Plays the user: opens the folder, then hits Select once the dialog shows
// it; with no folder to choose, hits Cancel.
struct FolderPick {
  std::string folder;
  // Set once the chooser has accepted the folder; until then the request is repeated on each tick.
  bool opened = false;
  bool done = false;
  int ticks = 0;  // gives up (Cancel) after 30 s rather than hang
};

// Works as a small state machine over the timer's ticks: wait for the dialog, ask for the folder,
// wait until the chooser reports it, then press the button. Returning between the steps lets the
// modal loop run, which the chooser needs to load the folder.
void ChooseWhenShown(EventLoopTimerRef, void* data) {
  auto* pick = static_cast<FolderPick*>(data);
  if (pick->done) return;
  GtkWidget* dialog = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
  g_list_free(windows);
  if (!dialog) return;
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  int response = GTK_RESPONSE_CANCEL;
  // The count advances only while a dialog is up and a folder is wanted; 600 ticks of 0.05 s make
  // the 30 s. An empty folder skips the block and leaves the response at Cancel.
  if (!pick->folder.empty() && ++pick->ticks < 600) {
    if (!pick->opened) {
      pick->opened = gtk_file_chooser_set_current_folder(chooser, pick->folder.c_str());
      return;
    }
    char* shown = gtk_file_chooser_get_current_folder(chooser);
    bool there = shown && pick->folder == shown;
    g_free(shown);
    if (!there) return;
    response = GTK_RESPONSE_ACCEPT;
  }
  pick->done = true;
  // Clicks the real button instead of emitting the response, so the button's own wiring is tested
  // too.
  gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response)));
}

}  // namespace

TEST(FolderDialogOnScreen, TheChosenFolderComesBackAndCancelGivesNone) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  char pattern[] = "/tmp/orkenna-folder-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real path from here on.
  ASSERT_NE(nullptr, mkdtemp(pattern));
  FolderDialogChooser chooser;
  FolderChoiceRequest request{"Orkenna", "Choose the folder of your scores."};
  FolderPick pick{pattern};
  EventLoopTimerRef timer = EventLoop::main()->installTimer(0.05, 0.05, ChooseWhenShown, &pick);
  std::string chosen;
  EXPECT_TRUE(chooser.Choose(request, chosen));
  EXPECT_EQ(std::string(pattern), chosen);
  // Assigning to the same object keeps the timer's pointer valid and clears done, so the running
  // timer serves the second dialog as well.
  pick = FolderPick{};  // nothing to choose: Cancel
  chosen.clear();
  EXPECT_FALSE(chooser.Choose(request, chosen));
  EXPECT_TRUE(chosen.empty());
  EventLoop::removeTimer(timer);
  rmdir(pattern);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
