// The toolkit's save dialog and list dialog on screen: what they show at
// first and what they answer when the user accepts or cancels.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/events/EventLoop.h"
#include "platform/windows/Application.h"
#include "platform/windows/ColorChooser.h"
#include "platform/windows/FileDialog.h"
#include "platform/windows/FontChooser.h"
#include "platform/windows/ListChooser.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

// Plays the user: once a dialog of the kind shows, `act` looks at it and
// answers (returns true) or waits for the next tick; after 30 s it cancels.
struct Player {
  // Called on the timer's ticks while a dialog is mapped. Returning false asks to be called again,
  // which is how a player waits for content that loads late.
  std::function<bool(GtkDialog*)> act;
  bool done = false;
  // Counts just the ticks on which a dialog was found, so the time before it appears does not use
  // up the limit.
  int ticks = 0;
};

// Takes whatever dialog is mapped, without checking its kind, so a test must have a single dialog
// open at a time.
void PlayWhenShown(EventLoopTimerRef, void* data) {
  auto* player = static_cast<Player*>(data);
  if (player->done) return;
  GtkWidget* dialog = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* l = windows; l; l = l->next)
    if (GTK_IS_DIALOG(l->data) && gtk_widget_get_mapped(GTK_WIDGET(l->data))) dialog = GTK_WIDGET(l->data);
  g_list_free(windows);
  if (!dialog) return;
  // At 0.05 s a tick, 600 ticks are the 30 s. Cancelling makes the chooser return, so the test
  // fails on its expectations instead of blocking.
  if (++player->ticks > 600) {
    player->done = true;
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return;
  }
  player->done = player->act(GTK_DIALOG(dialog));
}

// Runs a blocking chooser call while the player answers it. The timer must be in place before run
// starts, as nothing after that line executes until the dialog closes. The result keeps the type
// of the call: bool for most choosers, the row index for the list.
template <class Run>
auto Played(Player& player, Run run) {
  EventLoopTimerRef timer = EventLoop::main()->installTimer(0.05, 0.05, PlayWhenShown, &player);
  auto result = run();
  EventLoop::removeTimer(timer);
  return result;
}

// Depth-first search that stops at the first list box. It spares the test from knowing how deeply
// the dialog nests its list.
GtkListBox* FindListBox(GtkWidget* widget) {
  if (GTK_IS_LIST_BOX(widget)) return GTK_LIST_BOX(widget);
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkListBox* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l && !found; l = l->next) found = FindListBox(GTK_WIDGET(l->data));
  g_list_free(children);
  return found;
}

}  // namespace

// The proposed name is a full path, which the dialog has to split: the folder becomes the current
// folder and "Song" the name shown.
TEST(FileDialogOnScreen, ASaveProposesTheNameAndAddsTheDefaultExtension) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  char pattern[] = "/tmp/orkenna-save-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string folder = pattern;
  FileChoiceRequest request;
  request.open = false;
  request.title = "Save As";
  request.proposedName = folder + "/Song";
  request.filters = {{"Scores (*.qvf)", {"*.qvf"}}, {"MIDI Files", {"*.mid", "*.midi"}}};
  request.defaultExtension = "qvf";

  std::string shownName, shownFilter;
  Player accept{[&](GtkDialog* d) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    char* shown = gtk_file_chooser_get_current_folder(chooser);
    const bool there = shown && folder == shown;
    g_free(shown);
    // The chooser loads its folder asynchronously; accepting before it has arrived could answer
    // with a different folder.
    if (!there) return false;
    // The name is a copy to be freed, while the filter's name below belongs to the filter and is
    // just copied.
    if (char* name = gtk_file_chooser_get_current_name(chooser)) {
      shownName = name;
      g_free(name);
    }
    if (GtkFileFilter* f = gtk_file_chooser_get_filter(chooser)) shownFilter = gtk_file_filter_get_name(f);
    gtk_dialog_response(d, GTK_RESPONSE_ACCEPT);
    return true;
  }};
  FileDialogChooser chooser;
  std::string chosen;
  EXPECT_TRUE(Played(accept, [&] { return chooser.Choose(request, chosen); }));
  EXPECT_EQ(shownName, "Song");
  EXPECT_EQ(shownFilter, "Scores (*.qvf)");
  // "Song" has no extension, so the default one is appended.
  EXPECT_EQ(chosen, folder + "/Song.qvf");

  Player cancel{[](GtkDialog* d) {
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
    return true;
  }};
  // Cleared so that an empty string afterwards shows that cancelling wrote no path.
  chosen.clear();
  EXPECT_FALSE(Played(cancel, [&] { return chooser.Choose(request, chosen); }));
  EXPECT_TRUE(chosen.empty());
  std::filesystem::remove_all(folder);
}

// The request preselects row 0 and the player picks row 1, so the answer cannot come from an
// untouched selection. Cancelling is told apart from row 0 by -1.
TEST(ListDialogOnScreen, TheChosenRowComesBackAndCancelGivesNone) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  ListChoiceRequest request{"New", "Choose the kind of document to create:", {"Score", "MIDI File"}, 0};
  ListDialogChooser chooser;

  int firstSelected = -1;
  Player second{[&](GtkDialog* d) {
    GtkListBox* list = FindListBox(gtk_dialog_get_content_area(d));
    if (!list) return false;
    // Read before the selection is changed, to catch what the dialog showed at first.
    if (GtkListBoxRow* row = gtk_list_box_get_selected_row(list)) firstSelected = gtk_list_box_row_get_index(row);
    gtk_list_box_select_row(list, gtk_list_box_get_row_at_index(list, 1));
    gtk_dialog_response(d, GTK_RESPONSE_ACCEPT);
    return true;
  }};
  EXPECT_EQ(Played(second, [&] { return chooser.Choose(request); }), 1);
  EXPECT_EQ(firstSelected, 0);

  Player cancel{[](GtkDialog* d) {
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
    return true;
  }};
  EXPECT_EQ(Played(cancel, [&] { return chooser.Choose(request); }), -1);
}

// Uses the request's callbacks in place of plain pattern filtering. The player switches to the
// second type, and both the reported filter index and the path have to follow it.
TEST(FileDialogOnScreen, OurListingAndNameCorrectionFollowTheChosenType) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  char pattern[] = "/tmp/orkenna-types-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  const std::string folder = pattern;
  FileChoiceRequest request;
  request.open = false;
  request.proposedName = folder + "/score.txt";
  request.filters = {{"Scores", {"*.xml"}}, {"Texts", {"*.txt"}}};
  request.accept = [](const std::string&, int) { return true; };
  // Swaps whatever follows the last dot for the extension of the type: "score.xml" with index 1
  // gives "score.txt", and with index 0 it stays as it is. A name without a dot just gains the
  // extension.
  request.correctName = [](const std::string& name, int index) {
    std::string ext = index == 1 ? ".txt" : ".xml";
    size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
  };
  std::string shownName;
  Player accept{[&](GtkDialog* d) {
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
    char* shown = gtk_file_chooser_get_current_folder(chooser);
    const bool there = shown && folder == shown;
    g_free(shown);
    if (!there) return false;
    // Choosing the second type renames the typed name.
    GSList* filters = gtk_file_chooser_list_filters(chooser);
    // Index 1 is the second filter, "Texts". Freeing the list afterwards does not free the
    // filters, which the chooser still owns.
    gtk_file_chooser_set_filter(chooser, GTK_FILE_FILTER(g_slist_nth_data(filters, 1)));
    g_slist_free(filters);
    if (char* name = gtk_file_chooser_get_current_name(chooser)) {
      shownName = name;
      g_free(name);
    }
    gtk_dialog_response(d, GTK_RESPONSE_ACCEPT);
    return true;
  }};
  FileDialogChooser chooser;
  std::vector<std::string> paths;
  int filter = -1;
  EXPECT_TRUE(Played(accept, [&] { return chooser.ChooseFiles(request, paths, filter); }));
  EXPECT_EQ(shownName, "score.txt");
  EXPECT_EQ(filter, 1);
  ASSERT_EQ(paths.size(), 1u);
  EXPECT_EQ(paths[0], folder + "/score.txt");
  std::filesystem::remove_all(folder);
}

// The player first saves a picture of the dialog and answers on a later tick, so its state is
// spread over variables that outlive the single call.
TEST(ColorDialogOnScreen, ShowsTheInitialColourAndAnswersOrCancels) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  GdkRGBA shown{};
  bool pictured = false;
  int waited = 0;
  Player accept{[&](GtkDialog* d) {
    // The picker as the user sees it: colour-picker.png in the build folder.
    if (!pictured) {
      // Once the dialog has been on screen for a while (it has drawn).
      if (++waited < 10) return false;
      GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(d));
      if (!w) return false;
      GdkPixbuf* picture = gdk_pixbuf_get_from_window(w, 0, 0, gdk_window_get_width(w), gdk_window_get_height(w));
      if (!picture) return false;
      // If saving fails, pictured stays false and the next tick tries again, until the player's
      // limit cancels the dialog.
      pictured = gdk_pixbuf_save(picture, (std::string(ORKENNA_BINARY_DIR) + "/colour-picker.png").c_str(), "png",
                                 nullptr, nullptr);
      g_object_unref(picture);
      return false;  // answer on the next tick
    }
    // The initial colour has to be read before blue overwrites it.
    gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(d), &shown);
    GdkRGBA blue{0, 0, 1, 1};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(d), &blue);
    gtk_dialog_response(d, GTK_RESPONSE_OK);
    return true;
  }};
  ColorDialogChooser chooser;
  RGB16 chosen;
  EXPECT_TRUE(Played(accept, [&] { return chooser.Choose(RGB16{0xFF00, 0x8000, 0}, chosen); }));
  EXPECT_TRUE(pictured);
  // The toolkit's channels run from 0 to 1: 0xFF00 / 65535 is about 0.996 and 0x8000 / 65535 about
  // 0.5. The tolerance leaves room for rounding inside the picker.
  EXPECT_NEAR(shown.red, 0xFF00 / 65535.0, 0.01);
  EXPECT_NEAR(shown.green, 0x8000 / 65535.0, 0.01);
  // Full blue, 1.0 in the toolkit, must come back as the top of the 16-bit range.
  EXPECT_EQ(chosen.blue, 0xFFFF);
  EXPECT_EQ(chosen.red, 0);
  Player cancel{[](GtkDialog* d) {
    gtk_dialog_response(d, GTK_RESPONSE_CANCEL);
    return true;
  }};
  EXPECT_FALSE(Played(cancel, [&] { return chooser.Choose(RGB16{}, chosen); }));
}

// The initial and the chosen font differ in family, size and weight, so the size and bold checks
// cannot pass on the values that went in.
TEST(FontDialogOnScreen, ShowsTheInitialFontAndAnswersTheChosenOne) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  std::string shownFamily;
  Player accept{[&](GtkDialog* d) {
    if (PangoFontDescription* desc = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(d))) {
      // The family string belongs to the description, so it is copied before the description is
      // freed.
      if (const char* f = pango_font_description_get_family(desc)) shownFamily = f;
      pango_font_description_free(desc);
    }
    gtk_font_chooser_set_font(GTK_FONT_CHOOSER(d), "Serif Bold 14");
    gtk_dialog_response(d, GTK_RESPONSE_OK);
    return true;
  }};
  FontDialogChooser chooser;
  FontChoice chosen;
  EXPECT_TRUE(Played(accept, [&] { return chooser.Choose(FontChoice{"Sans", 12, false, false}, chosen); }));
  EXPECT_EQ(shownFamily, "Sans");
  EXPECT_EQ(chosen.size, 14);
  EXPECT_TRUE(chosen.bold);
  EXPECT_FALSE(chosen.italic);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
