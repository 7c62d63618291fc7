// The printer's page set-up: before any choice a print run starts from the
// system's default paper upright; a set-up chosen in the dialog is what
// later runs start from; a cancelled dialog keeps the set-up; a choice
// without a paper keeps the paper.
#include <gtest/gtest.h>

#include "platform/windows/PageSetup.h"
#include "platform/windows/PrintSession.h"

namespace {
namespace ORKENNA_TEST_FILE {

using namespace plat;

TEST(PageSetup, TheChosenPaperAndOrientationAreWhatPrintRunsStartFrom) {
  SetPageSetupChooser(nullptr);
  HeadlessPageSetupChooser::Reset();
  ResetPageSetup();
  PrintSession session;
  PrintPageFormat system;
  ASSERT_EQ(session.defaultPageFormat(&system), 0);
  EXPECT_FALSE(CurrentPageSetup(nullptr));

  PageSetupChoice a4Landscape;
  a4Landscape.paperWidth = 595.28;
  a4Landscape.paperHeight = 841.89;
  a4Landscape.orientation = PrintPageFormat::kLandscape;
  HeadlessPageSetupChooser::QueueAnswer(a4Landscape);
  ASSERT_TRUE(RunPageSetupDialog());
  // The dialog was shown the system's paper.
  EXPECT_DOUBLE_EQ(HeadlessPageSetupChooser::LastRequest().paperWidth, system.paperWidth());
  PrintPageFormat format;
  ASSERT_EQ(session.defaultPageFormat(&format), 0);
  EXPECT_DOUBLE_EQ(format.paperWidth(), 595.28);
  EXPECT_DOUBLE_EQ(format.paperHeight(), 841.89);
  EXPECT_EQ(format.orientation(), PrintPageFormat::kLandscape);

  // Cancelled: unchanged; a choice without paper keeps the paper.
  HeadlessPageSetupChooser::QueueCancel();
  EXPECT_FALSE(RunPageSetupDialog());
  PageSetupChoice portraitOnly;
  portraitOnly.orientation = PrintPageFormat::kPortrait;
  HeadlessPageSetupChooser::QueueAnswer(portraitOnly);
  ASSERT_TRUE(RunPageSetupDialog());
  EXPECT_EQ(HeadlessPageSetupChooser::LastRequest().orientation, PrintPageFormat::kLandscape);
  PageSetupChoice now;
  ASSERT_TRUE(CurrentPageSetup(&now));
  EXPECT_DOUBLE_EQ(now.paperWidth, 595.28);
  EXPECT_EQ(now.orientation, PrintPageFormat::kPortrait);
  ResetPageSetup();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
