// Windows and views on a display: painting, synthetic input, closing. Skips
// when no display can be opened (scripts/test starts one).
#include <glib.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events/AppleEvents.h"
#include "platform/windows/Application.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

// Shared record of one test: paintHandler counts draws in it and logHandler adds a line of text
// per event, so a test can compare the whole sequence at once. Handlers get it as their raw data
// pointer, so it has to outlive them.
struct Log {
  std::vector<std::string> entries;
  int draws = 0;
};

// Writes an event as class, kind and the parameters it carries, for example "mous 1 b1 c1 @25,36"
// for a first press of button 1. Returning kEventNotHandledErr lets the event travel on; the close
// test relies on this, since the standard handling has to run after the log entry.
int32_t logHandler(EventHandlerCallRef, Event* e, void* data) {
  auto* log = static_cast<Log*>(data);
  std::string s = fourCCString(e->eventClass()) + " " + std::to_string(e->kind());
  if (e->eventClass() == kEventClassMouse) {
    Point p;
    uint16_t button = 0;
    uint32_t clicks = 0;
    e->get(kEventParamWindowMouseLocation, typeHIPoint, p);
    // Button and click count are added when the event has them: the expected drag entry "mous 6
    // @27,38" shows neither.
    if (e->get(kEventParamMouseButton, typeMouseButton, button)) s += " b" + std::to_string(button);
    if (e->get(kEventParamClickCount, typeUInt32, clicks)) s += " c" + std::to_string(clicks);
    s += " @" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
  } else if (e->eventClass() == kEventClassKeyboard) {
    uint32_t code = 0, mods = 0;
    char ch = 0;
    if (e->get(kEventParamKeyCode, typeUInt32, code)) s += " k" + std::to_string(code);
    e->getParameter(kEventParamKeyMacCharCodes, typeChar, &ch, 1);
    // A zero character means the event typed nothing, as for modifier changes, whose entries read
    // just "keyb 4 m512".
    if (ch) s += std::string(" '") + ch + "'";
    e->get(kEventParamKeyModifiers, typeUInt32, mods);
    s += " m" + std::to_string(mods);
  }
  log->entries.push_back(s);
  return kEventNotHandledErr;
}

// Fills the view red, then a blue block over x 10 to 40 and y 20 to 60. The pixel checks in the
// first test depend on these numbers.
int32_t paintHandler(EventHandlerCallRef, Event* e, void* data) {
  GraphicsContext* gc = nullptr;
  if (!e->get(kEventParamDrawingContext, typeDrawingContext, gc) || !gc) return kEventNotHandledErr;
  ++static_cast<Log*>(data)->draws;
  gc->setFillColor(Color{1, 0, 0, 1});
  gc->fillRect(makeRect(0, 0, 200, 150));
  gc->setFillColor(Color{0, 0, 1, 1});
  gc->fillRect(makeRect(10, 20, 30, 40));
  return kNoErr;
}

using test_support::pumpUntil;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running, so the bodies can take a display
    // for granted.
    if (!openDisplay()) GTEST_SKIP() << "no display";
  }
};

}  // namespace

// Follows one window from creation to its close request. The order matters: handlers go in before
// the window is shown, pixels are read after a draw was counted, and the log is compared as a
// whole before it is cleared for the closing part.
TEST_F(WindowTest, AViewIsPaintedTakesMouseAndKeysAndTheWindowCloses) {
  Window* w = Window::create(Window::kDocumentWindow, Window::kCloseBox | Window::kResizable,
                             makeRect(50, 60, 320, 240));
  ASSERT_TRUE(w);
  Handle wh = w->handle();
  EXPECT_EQ(HandleKind::kWindow, handleKind(wh));
  View* v = View::create(w->contentView(), makeRect(20, 30, 200, 150));
  Handle vh = v->handle();
  Log log;
  static const EventTypeSpec drawSpec[] = {{kEventClassControl, kEventControlDraw}};
  static const EventTypeSpec inputSpecs[] = {
      {kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp},
      {kEventClassMouse, kEventMouseDragged}, {kEventClassKeyboard, kEventRawKeyDown},
      {kEventClassKeyboard, kEventRawKeyRepeat}, {kEventClassKeyboard, kEventRawKeyUp},
      {kEventClassKeyboard, kEventRawKeyModifiersChanged}, {kEventClassWindow, kEventWindowClose},
      {kEventClassWindow, kEventWindowClosed}, {kEventClassControl, kEventControlDispose}};
  v->target()->installHandler(paintHandler, drawSpec, 1, &log);
  // Mouse events reach the view and, unhandled, travel on to the window.
  w->target()->installHandler(logHandler, inputSpecs, std::size(inputSpecs), &log);
  w->setTitle("Orkenna test window");
  w->show();
  w->select();
  // Drawing arrives through the event loop, so the test pumps events until paintHandler has run at
  // least once.
  ASSERT_TRUE(pumpUntil([&] { return log.draws > 0; })) << "the view was never drawn";
  v->render();

  std::vector<uint8_t> px;
  int width = 0, height = 0;
  ASSERT_TRUE(v->capture(&px, &width, &height));
  ASSERT_EQ(200, width);
  ASSERT_EQ(150, height);
  auto at = [&](int x, int y) {
    // Four bytes a pixel, rows packed without padding: at(25, 45) starts at byte (45 * 200 + 25) *
    // 4 = 36100. The fourth byte is not compared.
    const uint8_t* p = &px[(size_t(y) * width + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ((std::vector<int>{255, 0, 0}), at(5, 5));
  // Inside the blue block, 45 rows from the top. Were the rows stored bottom up, the block would
  // cover rows 90 to 130 and this pixel would be red. The next check, at x 45, lies just past the
  // block's right edge at 40.
  EXPECT_EQ((std::vector<int>{0, 0, 255}), at(25, 45));
  EXPECT_EQ((std::vector<int>{255, 0, 0}), at(45, 45));

  // A click, a double click, a drag.
  synthesizeMouse(v, MouseAction::kPress, Point{5, 6}, 1);
  synthesizeMouse(v, MouseAction::kRelease, Point{5, 6}, 1);
  // A second press at the same spot, straight after the first click, counts as click 2. The drag
  // and the release after it belong to this press, so the release at another point still says c2.
  synthesizeMouse(v, MouseAction::kPress, Point{5, 6}, 1);
  synthesizeMouse(v, MouseAction::kMove, Point{7, 8}, 0);
  synthesizeMouse(v, MouseAction::kRelease, Point{7, 8}, 1);
  synthesizeMouse(v, MouseAction::kPress, Point{100, 100}, 2);
  synthesizeMouse(v, MouseAction::kRelease, Point{100, 100}, 2);
  // Keys: a letter with its character, a repeat, a modifier.
  synthesizeKey(w, kKeyA, true);
  // The key is still down from the line above, so this press is expected as a repeat (kind 2)
  // rather than a new key down (kind 1).
  synthesizeKey(w, kKeyA, true);
  synthesizeKey(w, kKeyA, false);
  synthesizeKey(w, kKeyShift, true);
  EXPECT_TRUE(isKeyDown(kKeyShift));
  // The release is sent with the shift modifier still set, yet the log expects m0: the event
  // reports the modifiers as they stand after the change.
  synthesizeKey(w, kKeyShift, false, kShiftKey);
  synthesizeKey(w, kKeyRight, true);
  synthesizeKey(w, kKeyRight, false);
  EXPECT_FALSE(isKeyDown(kKeyRight));
  // Positions are in window coordinates: the view sits at (20, 30), so its point (5, 6) is logged
  // as 25,36 and (100, 100) as 120,130.
  std::vector<std::string> expected = {
      "mous 1 b1 c1 @25,36", "mous 2 b1 c1 @25,36", "mous 1 b1 c2 @25,36", "mous 6 @27,38",
      "mous 2 b1 c2 @27,38", "mous 1 b2 c1 @120,130", "mous 2 b2 c1 @120,130",
      "keyb 1 k0 'a' m0", "keyb 2 k0 'a' m0", "keyb 3 k0 'a' m0",
      "keyb 4 m512", "keyb 4 m0", "keyb 1 k124 '\x1d' m0", "keyb 3 k124 '\x1d' m0"};
  EXPECT_EQ(expected, log.entries);

  // The window manager's close request: 'wind' 72, then the standard
  // handling disposes the window ('wind' 73) and its two views ('cntl' 1001,
  // unhandled by the views, reaching the window).
  log.entries.clear();
  synthesizeCloseRequest(w);
  EXPECT_EQ((std::vector<std::string>{"wind 72", "wind 73", "cntl 1001", "cntl 1001"}), log.entries);
  // The window and its views are gone now, so w and v must not be used any more. Handles can still
  // be asked about, which is why wh and vh were taken at the start.
  EXPECT_FALSE(Window::isValid(wh));
  EXPECT_FALSE(View::isValid(vh));
  EXPECT_EQ(HandleKind::kNone, handleKind(vh));
  intptr_t value = 0;
  EXPECT_FALSE(getProperty(wh, fourCC("ORKN"), fourCC("CWnd"), &value));
}

// Checks sibling order, hit testing, coordinate conversion, lookup by ID, properties and bounds on
// a window that is not shown, so no event loop is needed.
TEST_F(WindowTest, ViewTreeOrderGeometryAndProperties) {
  Window* w = Window::create(Window::kDocumentWindow, 0, makeRect(10, 10, 300, 200));
  ASSERT_TRUE(w);
  View* root = w->contentView();
  View* a = View::create(root, makeRect(10, 10, 100, 100));
  View* b = View::create(root, makeRect(50, 50, 100, 100));
  View* inner = View::create(a, makeRect(5, 5, 20, 20));
  EXPECT_EQ(a, root->firstSubview());
  EXPECT_EQ(b, a->nextView());
  EXPECT_EQ(a, b->previousView());
  EXPECT_EQ(nullptr, b->nextView());
  // inner covers (15, 15) to (35, 35) in the root, its own offset of 5 added to a's offset of 10,
  // so the deepest view at (16, 16) is inner and not a.
  EXPECT_EQ(inner, root->viewAt(Point{16, 16}));
  EXPECT_EQ(b, root->viewAt(Point{60, 60}));  // the later sibling is on top
  EXPECT_EQ(root, root->viewAt(Point{200, 190}));
  Point p = View::convertPoint(Point{1, 2}, inner, b);
  // The point (1, 2) of inner is (16, 17) in the root; less b's origin (50, 50) that gives (-34,
  // -33). Points outside the target view are not clipped.
  EXPECT_EQ(-34, p.x);
  EXPECT_EQ(-33, p.y);
  inner->setID(ViewID{fourCC("Bton"), 5});
  EXPECT_EQ(inner, root->findByID(ViewID{fourCC("Bton"), 5}));
  // Both parts of the ID have to match: the number 5 alone does not find the view.
  EXPECT_EQ(nullptr, root->findByID(ViewID{fourCC("Edit"), 5}));
  EXPECT_TRUE(setProperty(inner->handle(), fourCC("ORKN"), fourCC("CWnd"), 1234));
  intptr_t value = 0;
  EXPECT_TRUE(getProperty(inner->handle(), fourCC("ORKN"), fourCC("CWnd"), &value));
  EXPECT_EQ(1234, value);
  Handle ih = inner->handle();
  a->dispose();  // takes its subview along
  EXPECT_FALSE(View::isValid(ih));
  EXPECT_FALSE(getProperty(ih, fourCC("ORKN"), fourCC("CWnd"), &value));
  EXPECT_EQ(b, root->firstSubview());
  Rect r;
  EXPECT_EQ(kNoErr, w->getBounds(Window::kContentRegion, &r));
  EXPECT_EQ(300, r.size.width);
  // The window was created without kResizable; asking for its grow region yields an error code.
  EXPECT_EQ(kWindowRegionCodeInvalidErr, w->getBounds(Window::kGrowRegion, &r));
  EXPECT_EQ(kNoErr, w->setBounds(Window::kContentRegion, makeRect(20, 30, 400, 250)));
  EXPECT_EQ(kNoErr, w->getBounds(Window::kContentRegion, &r));
  EXPECT_EQ(400, r.size.width);
  // The content view follows the window's new content size.
  EXPECT_EQ(250, root->frame().size.height);
  w->dispose();
}

namespace {
// Set to zero in the test before the close request, so that calls from elsewhere do not count.
int g_quits = 0;
int32_t countQuit(const AppleEvent&, AppleEvent*, intptr_t) {
  ++g_quits;
  return 0;
}
}  // namespace

// With setQuitsOnClose the close request becomes a quit Apple event instead of disposing the
// window. The count is read right after the request without pumping, so the handler has to run
// within that call.
TEST_F(WindowTest, ClosingTheMainWindowAsksToQuitAndLeavesItToTheHandler) {
  Window* w = Window::create(Window::kDocumentWindow, Window::kCloseBox, makeRect(10, 10, 100, 100));
  ASSERT_TRUE(w);
  w->setQuitsOnClose(true);
  w->show();
  ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(w->nativeWidget())); }));
  installAppleEventHandler(kCoreEventClass, kAEQuitApplication, countQuit, 0);
  g_quits = 0;
  synthesizeCloseRequest(w);
  EXPECT_EQ(1, g_quits);
  EXPECT_TRUE(Window::isValid(w->handle()));  // the quit handler refused
  // Handlers are registered for the process, not the window: left in place, this one would answer
  // quit events in later tests. The window is still open here, so the test disposes it itself.
  removeAppleEventHandler(kCoreEventClass, kAEQuitApplication, countQuit);
  w->dispose();
}

// One key table serves both directions: every code with a key value comes
// back from it, and the character a key types without modifiers is read
// from the same entry.
TEST(KeyTable, CodesKeyValuesAndCharactersOfTheStandardLayout) {
  for (int code = 0; code < 128; ++code) {
    unsigned keyval = plat::keyvalForKeyCode(code);
    // Codes without a key value give 0 and are skipped. The round trip also demands that no two
    // codes share a key value, even where they type the same character, as 36 and 76 do.
    if (keyval != 0) {
      EXPECT_EQ(plat::keyCodeForKeyval(keyval), code) << code;
    }
  }
  // Zero stands for a key that types no character; -1 checks that a code below the table gives 0
  // too.
  const struct {
    int code;
    char ch;
  } cases[] = {{0, 'a'},    {18, '1'},   {22, '6'},  {24, '='}, {36, '\r'}, {76, '\r'}, {48, '\t'},
               {51, '\b'},  {49, ' '},   {42, '\\'}, {50, '`'}, {10, 0},    {53, 0},    {87, 0},
               {65, 0},     {117, 0},    {123, 0},   {56, 0},   {127, 0},   {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(plat::characterForKeyCode(c.code), c.ch) << c.code;
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
