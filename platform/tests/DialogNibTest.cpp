// Dialog layouts: controls become views with their kind, ID, frame, text and
// range; broken or missing layouts give null. Skips without a display.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include "platform/events/Event.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

namespace {

// Parses one inline layout and checks the windows and views that come out of it. The first test
// makes a nib from the text, creates each of its two windows by name and looks controls up by kind
// and number; the second feeds in text and names that must give no nib at all. Only the first
// builds windows, so only it skips without a display.
const char* kLayout = R"(<layout>
  <window name="7" title="Sample" width="300" height="200">
    <control kind="Bton" id="1" frame="200 160 80 24" text="OK"/>
    <control kind="GBox" id="20" frame="10 10 180 100" text="Group">
      <control kind="RBut" id="21" frame="10 20 100 20" text="One" min="0" max="1" value="1"/>
    </control>
    <control kind="Spin" id="30" frame="10 120 16 24" min="5" max="9" value="50"/>
  </window>
  <window name="Doc" class="document" width="200" height="100"/>
</layout>)";

TEST(DialogNib, BuildsControlsAsViewsOfTheWindow) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  auto nib = DialogNib::fromText(kLayout);
  ASSERT_TRUE(nib);
  // An unknown name gives null and leaves the nib usable for the next call.
  EXPECT_EQ(nib->createWindow("8"), nullptr);
  Window* w = nib->createWindow("7");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->title(), "Sample");
  View* ok = w->contentView()->findByID(ViewID{fourCC("Bton"), 1});
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->text(), "OK");
  EXPECT_EQ(ok->frame().size.width, 80);
  View* radio = w->contentView()->findByID(ViewID{fourCC("RBut"), 21});
  ASSERT_NE(radio, nullptr);
  EXPECT_EQ(radio->superview()->id().id, 20);  // nested inside its group box
  EXPECT_EQ(radio->value(), 1);
  View* spin = w->contentView()->findByID(ViewID{fourCC("Spin"), 30});
  ASSERT_NE(spin, nullptr);
  // The layout asks for 50 in a range of 5 to 9, so the maximum remains.
  EXPECT_EQ(spin->value(), 9);  // kept within the range set before it
  // Window 7 has no class attribute and comes out modal; Doc asks for the document class.
  EXPECT_EQ(w->windowClass(), Window::kModalWindow);
  w->dispose();
  Window* doc = nib->createWindow("Doc");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->windowClass(), Window::kDocumentWindow);
  doc->dispose();
}

TEST(DialogNib, BrokenOrMissingLayoutsGiveNull) {
  EXPECT_EQ(DialogNib::fromText("<layout><window"), nullptr);
  EXPECT_EQ(DialogNib::fromText("<menus/>"), nullptr);
  EXPECT_EQ(DialogNib::open("d999999"), nullptr);
  // A name that steps up to the parent folder must give null as well.
  EXPECT_EQ(DialogNib::open("../d180"), nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
