// The toolkit controls behind views: the program's setters reach the widget,
// the user's actions come back as values, commands and action-procedure
// calls, and a scripted user drives a window. Skips without a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/events/Event.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/ControlScript.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/HelpTag.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

// One window holding the control kinds under test. The tests rely on its numbers: the tabs have
// two titles but a maximum of 3, the progress bar stands at 50 of 200, and the radio buttons sit
// inside a group whose value picks one of them. The static text carries a CR LF pair to show how
// line ends are converted.
const char* kLayout = R"(<layout><window name="1" title="Controls" width="420" height="300">
  <control kind="Bton" id="1" frame="320 260 80 26" text="OK"/>
  <control kind="CBox" id="10" frame="10 10 160 22" text="Check" min="0" max="2"/>
  <control kind="GBox" id="20" frame="10 40 180 90" text="Group">
    <control kind="GBut" id="21" frame="8 20 160 60" min="0" max="2" value="1">
      <control kind="RBut" id="22" frame="0 0 150 22" text="First" max="1"/>
      <control kind="RBut" id="23" frame="0 28 150 22" text="Second" max="1"/>
    </control>
  </control>
  <control kind="STTC" id="30" frame="200 10 200 40" text="Right&#13;&#10;aligned" style="2"/>
  <control kind="PrBr" id="40" frame="10 140 180 16" max="200" value="50"/>
  <control kind="Spin" id="50" frame="200 60 18 28" max="10"/>
  <control kind="Slid" id="60" frame="10 170 180 24" max="100" value="30"/>
  <control kind="Tabs" id="70" frame="200 100 200 140" text="One|Two" max="3" value="2"/>
</window></layout>)";

// Packs four characters into a code, the first in the highest byte: "Bton" becomes 0x42746F6E. The
// casts to uint8_t keep a negative char from spreading its sign bits over the other bytes. The
// string must have at least four characters.
FourCC sig(const char* s) {
  return FourCC(uint8_t(s[0])) << 24 | FourCC(uint8_t(s[1])) << 16 | FourCC(uint8_t(s[2])) << 8 | FourCC(uint8_t(s[3]));
}

// What reaches the window's target: commands (by ID) and value changes.
struct Log {
  std::vector<std::string> entries;
};

// Notes commands and lets them pass: by returning kEventNotHandledErr it leaves the event
// unhandled, so recording does not swallow it.
int32_t logHandler(EventHandlerCallRef, Event* e, void* data) {
  auto* log = static_cast<Log*>(data);
  if (e->eventClass() == kEventClassCommand) {
    HICommand c;
    e->get(kEventParamDirectObject, typeHICommand, c);
    log->entries.push_back("cmd " + std::to_string(c.commandID));
  }
  return kEventNotHandledErr;
}

// Global because an action procedure receives just the view and the part, with no pointer for user
// data. SetUp empties it, so one test's calls do not show up in the next.
std::vector<std::string> g_actions;
void recordAction(View* v, int16_t part) { g_actions.push_back(std::to_string(v->id().id) + ":" + std::to_string(part)); }

// Builds a fresh window from the layout for each test and listens for its commands. The handler
// keeps a pointer to log, so TearDown disposes of the window while the fixture's members still
// exist.
class ControlWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown still runs, which is why it
    // checks window for null.
    if (!openDisplay()) GTEST_SKIP() << "no display";
    nib = DialogNib::fromText(kLayout);
    ASSERT_TRUE(nib);
    window = nib->createWindow("1");
    ASSERT_NE(window, nullptr);
    EventTypeSpec commandEvent{kEventClassCommand, kEventCommandProcess};
    window->target()->installHandler(logHandler, &commandEvent, 1, &log);
    g_actions.clear();
  }
  void TearDown() override {
    if (window) window->dispose();
  }
  // Looks a view up by kind and number together. The result is used unchecked by the tests, so
  // both must match the layout.
  View* view(const char* kind, int id) { return window->contentView()->findByID(ViewID{sig(kind), id}); }
  GtkWidget* widget(const char* kind, int id) {
    // The control's widget is the first child of the view's container.
    GList* children = gtk_container_get_children(GTK_CONTAINER(view(kind, id)->nativeWidget()));
    GtkWidget* w = children ? GTK_WIDGET(children->data) : nullptr;
    g_list_free(children);
    return w;
  }
  std::unique_ptr<DialogNib> nib;
  Window* window = nullptr;
  Log log;
};

// Checks the path from view to widget: first the state the layout gave, then the changes made by
// setters. The log and the recorded actions must still be empty at the end, since changes made by
// the program are not user actions.
TEST_F(ControlWidgetTest, EachKindShowsTheViewsState) {
  EXPECT_TRUE(GTK_IS_BUTTON(widget("Bton", 1)));
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget("Bton", 1))), "OK");
  EXPECT_TRUE(GTK_IS_FRAME(widget("GBox", 20)));
  EXPECT_STREQ(gtk_frame_get_label(GTK_FRAME(widget("GBox", 20))), "Group");
  GtkLabel* label = GTK_LABEL(widget("STTC", 30));
  // The CR LF of the layout arrives as a single newline.
  EXPECT_STREQ(gtk_label_get_text(label), "Right\naligned");
  EXPECT_FLOAT_EQ(gtk_label_get_xalign(label), 1.0f);
  // 50 of 200.
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget("PrBr", 40))), 0.25);
  GtkNotebook* tabs = GTK_NOTEBOOK(widget("Tabs", 70));
  ASSERT_EQ(gtk_notebook_get_n_pages(tabs), 3);  // two labels, a third numbered
  EXPECT_STREQ(gtk_notebook_get_tab_label_text(tabs, gtk_notebook_get_nth_page(tabs, 2)), "3");
  // Tab values count from 1 and notebook pages from 0, so value 2 is page 1.
  EXPECT_EQ(gtk_notebook_get_current_page(tabs), 1);
  // The radio group's value 1 chose its first button.
  EXPECT_EQ(view("RBut", 22)->value(), 1);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("RBut", 22))));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("RBut", 23))));

  // The program's setters reach the widgets, and report no user action.
  view("Bton", 1)->setText("Done");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget("Bton", 1))), "Done");
  view("CBox", 10)->setValue(1);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("CBox", 10))));
  // This check box has a maximum of 2, and that value is the mixed state, which the toolkit calls
  // inconsistent.
  view("CBox", 10)->setValue(2);
  EXPECT_TRUE(gtk_toggle_button_get_inconsistent(GTK_TOGGLE_BUTTON(widget("CBox", 10))));
  // Setting the group's value moves the choice: the second button goes on and the first has to go
  // off in both its view and its widget.
  view("GBut", 21)->setValue(2);
  EXPECT_EQ(view("RBut", 22)->value(), 0);
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("RBut", 22))));
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget("RBut", 23))));
  // Lowers the maximum first; the value 40 then fits both the old range and the new one.
  view("Slid", 60)->setMaximum(50);
  view("Slid", 60)->setValue(40);
  GtkAdjustment* adj = gtk_range_get_adjustment(GTK_RANGE(widget("Slid", 60)));
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_upper(adj), 50);
  EXPECT_DOUBLE_EQ(gtk_adjustment_get_value(adj), 40);
  view("Tabs", 70)->setValue(1);
  EXPECT_EQ(gtk_notebook_get_current_page(tabs), 0);
  view("Bton", 1)->setEnabled(false);
  EXPECT_FALSE(gtk_widget_get_sensitive(widget("Bton", 1)));
  EXPECT_FALSE(clickControl(view("Bton", 1)));  // a disabled control takes no input
  EXPECT_TRUE(log.entries.empty());
  EXPECT_TRUE(g_actions.empty());
}

// The opposite direction: input played on the widgets has to change the views' values and be
// reported. The order of the calls matters, because the lists at the end are compared entry by
// entry.
TEST_F(ControlWidgetTest, UserActionsComeBackThroughTheView) {
  for (int id : {50, 60}) view(id == 50 ? "Spin" : "Slid", id)->setActionProc(recordAction);
  EXPECT_TRUE(clickControl(view("Bton", 1)));
  EXPECT_TRUE(clickControl(view("CBox", 10)));
  EXPECT_EQ(view("CBox", 10)->value(), 1);
  EXPECT_TRUE(clickControl(view("RBut", 23)));
  EXPECT_EQ(view("GBut", 21)->value(), 2);  // the second button of the group
  EXPECT_EQ(view("RBut", 22)->value(), 0);
  // A radio button goes off only when another in its group is chosen, so choosing 0 on it is
  // refused.
  EXPECT_FALSE(chooseControlValue(view("RBut", 23), 0));  // cannot be taken back
  EXPECT_TRUE(chooseControlValue(view("Slid", 60), 70));
  EXPECT_EQ(view("Slid", 60)->value(), 70);
  EXPECT_TRUE(pressControlArrow(view("Spin", 50), true));
  EXPECT_TRUE(pressControlArrow(view("Spin", 50), false));
  EXPECT_EQ(view("Spin", 50)->value(), 0);  // the arrows leave the value to their action
  EXPECT_TRUE(chooseControlValue(view("Tabs", 70), 3));
  EXPECT_EQ(view("Tabs", 70)->value(), 3);
  // One past the maximum of 3, so it is refused and the value stays at 3.
  EXPECT_FALSE(chooseControlValue(view("Tabs", 70), 4));
  // A progress bar takes no clicks.
  EXPECT_FALSE(clickControl(view("PrBr", 40)));
  // Only the clicks on the push button, the check box and the radio button issue commands; the
  // slider, the arrows and the tabs leave no entry here.
  EXPECT_EQ((std::vector<std::string>{"cmd 1", "cmd 10", "cmd 23"}), log.entries);
  // Written as control number and part. The slider calls its procedure once for the jump to 70,
  // and the two arrow presses are told apart by their parts, 20 for the first and 21 for the
  // second.
  EXPECT_EQ((std::vector<std::string>{"60:129", "50:20", "50:21"}), g_actions);
}

// Plays several steps in a row without calling the controls directly. The third names a control
// that does not exist: it has to count as failed without stopping the step after it.
TEST_F(ControlWidgetTest, AScriptedUserDrivesTheFrontWindow) {
  window->show();
  {
    ControlScript script({{ControlScript::kClick, sig("CBox"), 10},
                          {ControlScript::kChoose, sig("Tabs"), 70, 1},
                          {ControlScript::kClick, sig("Bton"), 99},  // no such control
                          {ControlScript::kClick, sig("Bton"), 1}},
                         0.001);
    // The steps run from the event loop, so the test has to pump events until the script reports
    // its end.
    EXPECT_TRUE(test_support::pumpUntil([&] { return script.finished(); }));
    EXPECT_EQ(script.performed(), 3u);
    EXPECT_EQ(script.failed(), 1u);
  }
  EXPECT_EQ(view("CBox", 10)->value(), 1);
  EXPECT_EQ(view("Tabs", 70)->value(), 1);
  // The tab choice changes a value but issues no command, so two entries are left, in script
  // order.
  EXPECT_EQ((std::vector<std::string>{"cmd 10", "cmd 1"}), log.entries);
}

// A push button whose label is wider than its frame stays inside the frame
// (it would otherwise cover the control beside it); a label that fits is
// shown whole.
TEST(PushButtonTest, ALabelWiderThanTheFrameKeepsTheButtonInsideIt) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  auto nib = DialogNib::fromText(R"(<layout><window name="1" title="Buttons" width="300" height="80">
    <control kind="Bton" id="1" frame="10 10 50 24" text="Default settings of the tempo"/>
    <control kind="STTC" id="2" frame="62 10 30 18" text="120"/>
    <control kind="Bton" id="3" frame="100 10 80 24" text="OK"/>
  </window></layout>)");
  ASSERT_TRUE(nib);
  Window* window = nib->createWindow("1");
  ASSERT_NE(window, nullptr);
  // Finds the toolkit button inside its view's container; the kind is fixed to "Bton", so only the
  // numbers 1 and 3 fit this layout.
  auto widget = [&](int id) {
    GList* children = gtk_container_get_children(
        GTK_CONTAINER(window->contentView()->findByID(ViewID{sig("Bton"), id})->nativeWidget()));
    GtkWidget* w = children ? GTK_WIDGET(children->data) : nullptr;
    g_list_free(children);
    return w;
  };
  // Asks the label's text layout whether it was shortened. The answer depends on the width the
  // button was given, so it means something only after the window has been laid out.
  auto ellipsized = [&](int id) {
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(widget(id)));
    return bool(pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(label))));
  };
  window->show();
  ASSERT_TRUE(test_support::pumpUntil([&] { return gtk_widget_get_mapped(widget(1)) && gtk_widget_get_mapped(widget(3)); }));
  // Lets events still pending after the mapping run before widths are read.
  test_support::pump();
  // The frame's width from the layout: the long label must not push the button wider and over the
  // text at 62.
  EXPECT_EQ(gtk_widget_get_allocated_width(widget(1)), 50);
  EXPECT_TRUE(ellipsized(1));
  EXPECT_EQ(gtk_widget_get_allocated_width(widget(3)), 80);
  EXPECT_FALSE(ellipsized(3));
  window->dispose();
}

// The picture of every control kind, for review (controls.png in the build
// folder); the window must show something beyond its background.
TEST_F(ControlWidgetTest, ScreenshotOfEveryKind) {
  window->show();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Counts pixels whose first three bytes are all below 100, stepping four bytes a pixel. It reads
  // px by reference, so it judges the latest capture.
  auto dark = [&] {
    size_t n = 0;
    for (size_t i = 0; i + 3 < px.size(); i += 4)
      if (px[i] < 100 && px[i + 1] < 100 && px[i + 2] < 100) ++n;
    return n;
  };
  // The window is on screen once a capture shows its texts and frames.
  EXPECT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && dark() > 500; }))
      << "the texts and frames draw";
  ASSERT_EQ(w, 420);
  // The row length in bytes is four per pixel: 1680 for a width of 420.
  EXPECT_TRUE(WritePng(std::string(ORKENNA_BINARY_DIR) + "/controls.png", px.data(), w, h, size_t(w) * 4));
}

// An empty text shows nothing and returns false. The second call replaces the first tag, so a
// single text is in force, and hiding clears it.
TEST(HelpTagTest, ShowsOneTagBesideItsHotRectangle) {
  if (!openDisplay()) GTEST_SKIP() << "no display";
  EXPECT_FALSE(HelpTag::display("", makeRect(0, 0, 10, 10)));
  ASSERT_TRUE(HelpTag::display("first", makeRect(100, 40, 10, 10)));
  ASSERT_TRUE(HelpTag::display("second", makeRect(100, 40, 10, 10)));
  EXPECT_EQ(HelpTag::text(), "second");
  // The hot rectangle starts at 40 and is 10 high, so its lower edge is at 50.
  EXPECT_GE(HelpTag::frame().origin.y, 50);  // below the hot rectangle
  HelpTag::hide();
  EXPECT_FALSE(HelpTag::isShowing());
  EXPECT_EQ(HelpTag::text(), "");
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
