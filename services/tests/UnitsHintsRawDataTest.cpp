// Units, update hints and raw data resources.
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "services/CHint.h"
#include "services/CRawData.h"
#include "services/CUnit.h"
#include "services/tests/ServicesTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

// Units are 0 for pixels, 1 for inches and 2 for metres. The resolution counts pixels per unit of
// the other side: 300 per inch, or 11811 per metre, so 0.2 m gives 0.2 * 11811 = 2362.2 pixels.
TEST(CUnitTest, ConvertsBetweenPixelsInchesAndMetres) {
  EXPECT_DOUBLE_EQ(CUnit::Convert(300, 0, 1, 300), 1.0);
  EXPECT_DOUBLE_EQ(CUnit::Convert(8.5, 1, 0, 300), 2550);
  EXPECT_NEAR(CUnit::Convert(2480, 0, 2, 11811), 0.20998, 1e-5);
  EXPECT_DOUBLE_EQ(CUnit::Convert(0.2, 2, 0, 11811), 2362.2);
  EXPECT_DOUBLE_EQ(CUnit::Convert(1, 1, 2, 0), 0.0254);
  EXPECT_DOUBLE_EQ(CUnit::Convert(0.0254, 2, 1, 0), 1);
  // A unit outside 0 to 2 on either side gives 0. Equal units return the value unchanged, whatever
  // the resolution.
  EXPECT_EQ(CUnit::Convert(5, 3, 0, 100), 0);
  EXPECT_EQ(CUnit::Convert(5, 0, -1, 100), 0);
  EXPECT_EQ(CUnit::Convert(5, 1, 1, 0), 5);
  // A resolution of 0 gives the floating-point answer; nothing traps.
  EXPECT_TRUE(std::isinf(CUnit::Convert(5, 0, 1, 0)));
  EXPECT_EQ(CUnit::Convert(5, 1, 0, 0), 0);
}

// With a resolution the answer is in whole pixels (14 inches * 100 = 1400), without one in inches.
// Forms without a size give 0.
TEST(CUnitTest, PageForms) {
  EXPECT_EQ(CUnit::PageFormWidth(PAGE_FORM_A4, 300), 2485);
  EXPECT_EQ(CUnit::PageFormHeight(PAGE_FORM_LEGAL, 100), 1400);
  EXPECT_DOUBLE_EQ(CUnit::PageFormWidth(PAGE_FORM_LETTER), 8.5);
  EXPECT_DOUBLE_EQ(CUnit::PageFormHeight(PAGE_FORM_CUSTOM), 11.0);
  EXPECT_EQ(CUnit::PageFormWidth(PAGE_FORM_UNSPECIFIED), 0);
  EXPECT_EQ(CUnit::PageFormHeight(static_cast<EnumPageForm>(-1), 300), 0);
}

TEST(CHintTest, SynchronizeHintCarriesKindPartAndTime) {
  CSynchronizeHint hint(3, 1920);
  EXPECT_EQ(hint.m_kind, HINT_SYNCHRONIZE);
  EXPECT_EQ(hint.m_object, 3);
  EXPECT_EQ(hint.m_position, 1920);
  // Views receive hints by their base class, so the kind has to be readable there.
  CHint* base = &hint;
  EXPECT_EQ(base->m_kind, 11);
}

namespace {
// The second call finds the folder already made; the failed mkdir does not matter then.
void WriteRawResource(int id, const std::string& bytes) {
  const std::string folder = TestApplicationFolder() + "/Resources/RawData";
  mkdir(folder.c_str(), 0700);
  std::ofstream(folder + "/" + std::to_string(id) + ".dat", std::ios::binary) << bytes;
}
}  // namespace

TEST(CRawDataTest, LoadsReleasesAndCopiesIntoBuffers) {
  WriteRawResource(9001, "abcdef");
  WriteRawResource(9002, "xy");

  CRawData data;
  EXPECT_EQ(data.m_pData, nullptr);
  char big[10];
  std::memset(big, 'z', sizeof big);
  // The result is the resource's size. The rest of a larger buffer is filled with zeros, not left
  // at 'z'.
  EXPECT_EQ(data.Load(9001, big, sizeof big), 6u);
  EXPECT_EQ(std::string(big, 10), std::string("abcdef\0\0\0\0", 10));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.m_pData), data.m_nSize), "abcdef");

  // A second identifier releases the first block (the sanitizer sees a leak
  // otherwise); a smaller buffer gets only its own size.
  char small[1] = {'z'};
  // Still 2, although the buffer took one byte.
  EXPECT_EQ(data.Load(9002, small, sizeof small), 2u);
  EXPECT_EQ(small[0], 'x');
  data.Free();
  // Freeing an empty object again must do nothing.
  data.Free();
  EXPECT_EQ(data.m_pData, nullptr);
  EXPECT_EQ(data.m_nSize, 0u);
}

TEST(CRawDataTest, MissingResourceGivesNothingAndAZeroedBuffer) {
  char buffer[4] = {'q', 'q', 'q', 'q'};
  CRawData data(31999, buffer, sizeof buffer);
  EXPECT_EQ(data.m_pData, nullptr);
  EXPECT_EQ(data.m_nSize, 0u);
  EXPECT_EQ(std::string(buffer, 4), std::string(4, '\0'));
  // Identifiers are signed 16-bit numbers, as the resources were numbered.
  EXPECT_TRUE(CRawData::PathOf(0xFFFF).Find("RawData/-1.dat") >= 0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
