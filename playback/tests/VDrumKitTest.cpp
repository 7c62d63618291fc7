// The virtual drum kit's single instance: made on first use, replaced by a
// kit made directly, and forgotten only by the kit it names.
#include <gtest/gtest.h>

#include "playback/CVDrumKit.h"

TEST(VDrumKit, OneKitIsTheInstanceUntilItGoes) {
  CVDrumKit* first = CVDrumKit::GetInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CVDrumKit::GetInstance(), first);

  // A kit made directly takes over; the older one leaving does not clear it.
  auto* second = new CVDrumKit;
  EXPECT_EQ(CVDrumKit::GetInstance(), second);
  delete first;
  EXPECT_EQ(CVDrumKit::GetInstance(), second);

  CVDrumKit::DeleteInstance();
  CVDrumKit::DeleteInstance();  // nothing left to delete
  CVDrumKit* fresh = CVDrumKit::GetInstance();
  EXPECT_NE(fresh, nullptr);
  CVDrumKit::DeleteInstance();
}
