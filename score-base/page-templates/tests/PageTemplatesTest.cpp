// Page templates: geometry, descriptions, the default table, the manager's
// modes and the stream records.
#include <vector>

#include <gtest/gtest.h>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "score-base/page-templates/CPageInfoManager.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {

// The application's settings for one test: unit, paper and orientation.
class ScopedPaperSettings {
 public:
  // The items exist before g_Properties is pointed at the owner, so a manager or template built
  // after this object finds all three settings. Item 48 is the length unit (0 inches, 1
  // millimetres), 50 the paper form and 51 the orientation.
  ScopedPaperSettings(int unit, int form, int orientation) {
    m_owner.InitializeProperties(false);
    m_owner.CreateItem_int(48, false, unit);
    m_owner.CreateItem_int(50, false, form);
    m_owner.CreateItem_int(51, false, orientation);
    g_Properties.SetOwner(&m_owner);
  }
  // Detaches the owner and does not put an earlier one back. When a nested scope ends, the
  // settings of the outer object are no longer in force, so later checks need a new object.
  ~ScopedPaperSettings() { g_Properties.SetOwner(nullptr); }

 private:
  IPropertiesOwner m_owner;
};

// The width doubles as a tag that tells templates apart, because comparing two templates ignores
// their names.
CPageInfo Named(const char* name, int width) {
  CPageInfo info;
  info.m_name = name;
  info.m_nWidth = width;
  return info;
}

// Writes the low 16 bits of value as two bytes in the machine's own byte order, as the records
// built by hand below need.
void AddU16(CQVFSaver& saver, int value) {
  const unsigned short v = static_cast<unsigned short>(value);
  saver.AddNumber(reinterpret_cast<const char*>(&v), 2);
}

}  // namespace

TEST(CPageInfoTest, DefaultsScalingAndPaper) {
  // Lengths are in units of 9144 to the inch, which is 360 to the millimetre. The default 77724 is
  // therefore 8.5 inches and the margin 4572 half an inch, although the form is unspecified.
  CPageInfo info;
  EXPECT_EQ(info.m_form, PAGE_FORM_UNSPECIFIED);
  EXPECT_EQ(info.m_orientation, 2);
  EXPECT_EQ(info.m_position, PAGE_POSITION_NONE);
  EXPECT_EQ(info.m_nWidth, 77724);
  EXPECT_EQ(info.m_nTopMargin, 4572);
  EXPECT_EQ(info.m_nFitLeftDelta, 0);

  CPageInfo letter;
  letter.SetValues(PAGE_FORM_LETTER, 0);
  // Halving Letter gives a size that is no longer Letter, so the form has to become custom along
  // with the new lengths.
  letter.Scale(50);
  EXPECT_EQ(letter.m_nWidth, 38862);
  EXPECT_EQ(letter.m_nHeight, 50292);
  EXPECT_EQ(letter.m_form, PAGE_FORM_CUSTOM);

  CPageInfo a4;
  a4.SetValues(PAGE_FORM_A4, 1);
  EXPECT_EQ(a4.m_nWidth, 106920);
  EXPECT_EQ(a4.m_nHeight, 75600);
  // Orientation 2 names neither portrait nor landscape: the template, landscape before the call,
  // stays 106920 wide while the 2 itself is stored.
  a4.SetValues(PAGE_FORM_A4, 2);
  EXPECT_EQ(a4.m_nWidth, 106920);
  EXPECT_EQ(a4.m_orientation, 2);
  a4.SetValues(PAGE_FORM_LEGAL, 0);
  EXPECT_EQ(a4.m_nHeight, 128016);

  CPageInfo pixels;
  // Dots become units through the resolution: 2550 / 300 = 8.5 inches, times 9144 = 77724, and
  // 3300 / 300 = 11 inches gives 100584.
  pixels.SetDimensionsInPixels(2550, 3300, 300);
  EXPECT_EQ(pixels.m_nWidth, 77724);
  EXPECT_EQ(pixels.m_nHeight, 100584);
}

TEST(CPageInfoTest, UnifyKeepsTheInsideSize) {
  CPageInfo info;
  info.m_nLeftMargin = info.m_nRightMargin = 6858;
  // The inside width is 77724 - 2 * 6858 = 64008. On a page 80000 wide that leaves 15992, split
  // into two margins of 7996.
  info.UnifyCenterW(80000);
  EXPECT_EQ(info.m_nLeftMargin, 7996);
  EXPECT_EQ(info.m_nRightMargin, 7996);

  CPageInfo h;  // 100584 high, margins 4572
  // The result is 428 + 584 = 1012. The inside height stays 91440, so with 5000 at the top the
  // bottom margin falls from 4572 to 3560, which is the same 1012.
  EXPECT_EQ(h.UnifyHeight(100000, 5000), (5000 - 4572) - (100000 - 100584));
  EXPECT_EQ(h.m_nHeight - h.m_nTopMargin - h.m_nBottomMargin, 100584 - 2 * 4572);
  CPageInfo l;
  // The left margin is given and the right one takes up the rest: 80000 - 6000 - 68580 = 5420.
  // UnifyRight below is the mirror image.
  l.UnifyLeft(80000, 6000);
  EXPECT_EQ(l.m_nWidth - l.m_nLeftMargin - l.m_nRightMargin, 77724 - 2 * 4572);
  EXPECT_EQ(l.m_nLeftMargin, 6000);
  CPageInfo r;
  r.UnifyRight(80000, 6000);
  EXPECT_EQ(r.m_nRightMargin, 6000);
  EXPECT_EQ(r.m_nLeftMargin, 80000 - 6000 - (77724 - 2 * 4572));

  CPageInfo fit;
  fit.m_nFitTopDelta = 10;
  fit.m_nFitRightDelta = -20;
  // Fit deltas are signed and added to their own margins: 4572 + 10 = 4582 at the top, 4572 - 20 =
  // 4552 on the right.
  fit.MakeFitToPage();
  EXPECT_EQ(fit.m_nTopMargin, 4582);
  EXPECT_EQ(fit.m_nRightMargin, 4552);
}

TEST(CPageInfoTest, Descriptions) {
  {
    // The inner block ends the inch settings before the millimetre ones are made. In the other
    // order the destructor would detach the new owner.
    ScopedPaperSettings inches(0, 0, 0);
    // With no form and orientation 2 there is nothing to put in brackets, so the size stands
    // alone.
    CPageInfo info;
    EXPECT_STREQ(info.GetSizeDescription(), "8.5 x 11.0 in.");
    info.SetValues(PAGE_FORM_A4, 0);
    EXPECT_STREQ(info.GetSizeDescription(), "8.3 x 11.7 in. (A4, Portrait)");
    info.m_name = "Mine";
    EXPECT_STREQ(info.GetDescription(), "Mine (A4, Portrait)");
    // A custom form has no name to show, so the size takes its place in the brackets.
    info.m_form = PAGE_FORM_CUSTOM;
    info.m_nWidth = 77724;
    info.m_nHeight = 100584;
    info.m_orientation = 1;
    EXPECT_STREQ(info.GetDescription(), "Mine (8.5 x 11.0 in., Landscape)");
  }
  ScopedPaperSettings millimetres(1, 0, 0);
  CPageInfo info;
  info.SetValues(PAGE_FORM_A4, 1);
  EXPECT_STREQ(info.GetSizeDescription(), "297.0 x 210.0 mm (A4, Landscape)");
  // In millimetres this description rounds to whole numbers, while the size description above
  // keeps one decimal. The empty name still leaves its separating space in front.
  info.m_form = PAGE_FORM_CUSTOM;
  EXPECT_STREQ(info.GetDescription(), " (297 x 210 mm, Landscape)");
}

TEST(CPageInfoTest, DefaultTableRows) {
  // The bottom margin has no field because the loop expects 6858 for each row listed.
  struct Case {
    int row, width, height, top, left, right;
    EnumPageForm form;
    int orientation;
    const char* name;
  };
  // The rows follow 12 * orientation + 4 * paper + page, with the papers in the order A4, Letter,
  // Legal and the pages in the order first, normal, left-hand, right-hand. Row 19 is 12 + 4 + 3:
  // landscape, Letter, right-hand.
  const Case cases[] = {
      {0, 75600, 106920, 22860, 6858, 6858, PAGE_FORM_A4, 0, "First Page"},
      {6, 77724, 100584, 6858, 6858, 13716, PAGE_FORM_LETTER, 0, "Left-Hand Page"},
      {10, 77724, 128016, 6858, 13716, 6858, PAGE_FORM_LEGAL, 0, "Left-Hand Page"},
      {13, 106920, 75600, 6858, 6858, 6858, PAGE_FORM_A4, 1, "Normal Page"},
      {19, 100584, 77724, 6858, 13716, 6858, PAGE_FORM_LETTER, 1, "Right-Hand Page"},
      {23, 128016, 77724, 6858, 6858, 13716, PAGE_FORM_LEGAL, 1, "Right-Hand Page"},
  };
  for (const Case& c : cases) {
    CPageInfo info;
    // Set beforehand to show that loading a row replaces size, margins, form, orientation and name
    // but leaves the position alone, whichever page the row describes.
    info.m_position = PAGE_POSITION_LEFT;
    info.LoadFromResources(c.row);
    EXPECT_EQ(info.m_nWidth, c.width) << c.row;
    EXPECT_EQ(info.m_nHeight, c.height) << c.row;
    EXPECT_EQ(info.m_nTopMargin, c.top) << c.row;
    EXPECT_EQ(info.m_nBottomMargin, 6858) << c.row;
    EXPECT_EQ(info.m_nLeftMargin, c.left) << c.row;
    EXPECT_EQ(info.m_nRightMargin, c.right) << c.row;
    EXPECT_EQ(info.m_form, c.form) << c.row;
    EXPECT_EQ(info.m_orientation, c.orientation) << c.row;
    EXPECT_STREQ(info.m_name, c.name) << c.row;
    EXPECT_EQ(info.m_position, PAGE_POSITION_LEFT) << c.row;
  }
}

TEST(CPageInfoManagerTest, DefaultsFollowThePreferences) {
  ScopedPaperSettings letter(0, 0, 0);
  CPageInfoManager manager;
  EXPECT_EQ(manager.m_mode, 1);
  CPageInfo row;
  // Letter portrait fills rows 4 to 7. The table puts the first page before the normal one, while
  // the positions start with the normal page, so normal is row 5 and first is row 4.
  row.LoadFromResources(5);
  EXPECT_EQ(manager.GetPageAtPosition(PAGE_POSITION_NORMAL), row);
  row.LoadFromResources(4);
  EXPECT_EQ(manager.GetPageAtPosition(PAGE_POSITION_FIRST), row);
  row.LoadFromResources(7);
  EXPECT_EQ(manager.GetPageAtPosition(PAGE_POSITION_RIGHT), row);
  {
    // Preference 2 with orientation 1 is Legal landscape, whose normal page is row 12 + 8 + 1 =
    // 21. The preference numbers begin with Letter, the table with A4, so one cannot index the
    // other directly.
    ScopedPaperSettings legalLandscape(0, 2, 1);
    CPageInfoManager other;
    row.LoadFromResources(21);
    EXPECT_EQ(other.GetPageAtPosition(PAGE_POSITION_NORMAL), row);
  }
  // Form 4 has no rows in the table, so the position templates keep the values of a default
  // template.
  ScopedPaperSettings unknown(0, 4, 0);
  CPageInfoManager plain;
  EXPECT_EQ(plain.GetPageAtPosition(PAGE_POSITION_NORMAL), CPageInfo());
}

TEST(CPageInfoManagerTest, ModesPickTemplatesPerPage) {
  CPageInfoManager manager;
  for (int p = 0; p < 4; ++p) {
    CPageInfo info;
    // Widths 1000 to 1003 show which position a returned template came from.
    info.m_nWidth = 1000 + p;
    manager.SetPageAtPosition(static_cast<PagePosition>(p), info);
    EXPECT_EQ(manager.m_positions[p].m_position, p);
  }
  struct Case {
    int mode;
    std::vector<int> positions;  // the position template of pages 0, 1, ...
  };
  // Positions are 0 normal, 1 first, 2 left-hand, 3 right-hand. Mode 4 thus gives the first page,
  // then left-hand, right-hand and left-hand again, where mode 3 starts the same alternation at
  // page 0.
  const Case cases[] = {
      {1, {0, 0, 0}}, {2, {1, 0, 0}}, {3, {2, 3, 2}}, {4, {1, 2, 3, 2}},
  };
  for (const Case& c : cases) {
    manager.m_mode = c.mode;
    // GetNextPageTemplate moves the counter on, so without the reset the second mode would begin
    // at page 3 instead of page 0.
    manager.ResetPageTemplateCounter();
    for (size_t page = 0; page < c.positions.size(); ++page)
      EXPECT_EQ(manager.GetNextPageTemplate().m_nWidth, 1000 + c.positions[page]) << c.mode << " " << page;
  }
  manager.m_mode = 9;
  EXPECT_EQ(manager.GetPageTemplate(0), CPageInfo());

  // Modes 0 and 5 with no recognised page use the normal page.
  for (int mode : {0, 5}) {
    manager.m_mode = mode;
    EXPECT_EQ(manager.GetPageTemplate(3).m_nWidth, 1000) << mode;
  }
  // From here on the list is no longer empty, so mode 0 stops falling back to the normal page.
  manager.AppendRecognizedPageInfo(Named("", 500));
  manager.AppendRecognizedPageInfo(Named("", 600));
  EXPECT_STREQ(manager.m_recognized[1].m_name, "Recognized page 2");
  manager.m_mode = 0;
  EXPECT_EQ(manager.GetPageTemplate(1).m_nWidth, 600);
  // Page 7 lies beyond the two recognised templates and gets the last one.
  EXPECT_EQ(manager.GetPageTemplate(7).m_nWidth, 600);
}

TEST(CPageInfoManagerTest, ModeFiveFitsRecognisedPagesToThePaper) {
  CPageInfoManager manager;
  manager.m_mode = 5;
  // Mode 5 takes the paper from these two fields of the manager, not from the size of the
  // recognised template.
  manager.m_form = PAGE_FORM_A4;
  manager.m_orientation = 1;
  CPageInfo scanned;
  scanned.m_nWidth = 100000;
  scanned.m_nHeight = 80000;
  scanned.m_nLeftMargin = scanned.m_nRightMargin = 5000;
  scanned.m_nTopMargin = scanned.m_nBottomMargin = 4000;
  scanned.m_nFitLeftDelta = 100;
  manager.AppendRecognizedPageInfo(scanned);
  const CPageInfo page = manager.GetPageTemplate(0);
  EXPECT_EQ(page.m_nWidth, 106920);
  EXPECT_EQ(page.m_nHeight, 75600);
  EXPECT_EQ(page.m_form, PAGE_FORM_A4);
  // The inside width 90000 stays, centred, then the fit delta is added.
  EXPECT_EQ(page.m_nLeftMargin, (106920 - 90000) / 2 + 100);
  // The delta moves the left margin alone: the margins end at 8560 and 8460, so the inside width
  // goes from 90000 to 89900 once the delta is in.
  EXPECT_EQ(page.m_nRightMargin, (106920 - 90000) / 2);
}

TEST(CPageInfoManagerTest, RecognisedListEditing) {
  CPageInfoManager manager;
  manager.Set_FitToPageLeftMarginPos_delta(3, 100);  // empty list: nothing
  EXPECT_TRUE(manager.m_recognized.empty());
  manager.AppendRecognizedPageInfo(Named("", 10));
  manager.AppendRecognizedPageInfo(Named("", 20));
  // Two templates grow to six, the new ones copied from the last (width 20). The delta is added
  // after the copying, so it reaches index 5 and not the copies before it.
  manager.Set_FitToPageLeftMarginPos_delta(5, 100);
  ASSERT_EQ(manager.m_recognized.size(), 6u);
  EXPECT_EQ(manager.m_recognized[5].m_nFitLeftDelta, 100);
  EXPECT_EQ(manager.m_recognized[4].m_nFitLeftDelta, 0);
  EXPECT_EQ(manager.m_recognized[4].m_nWidth, 20);
  manager.Set_FitToPageTopMarginPos_delta(0, 7);
  manager.Set_FitToPageBottomMarginPos_delta(0, 8);
  manager.Set_FitToPageRightMarginPos_delta(0, 9);
  EXPECT_EQ(manager.m_recognized[0].m_nFitTopDelta, 7);
  EXPECT_EQ(manager.m_recognized[0].m_nFitBottomDelta, 8);
  EXPECT_EQ(manager.m_recognized[0].m_nFitRightDelta, 9);

  CPageInfo unnamed = Named("", 30);
  // Replacing names an unnamed template after its 1-based place, here "2". The name goes to the
  // stored copy: the same object is still unnamed when it is appended below.
  manager.SetAt(1, unnamed);
  EXPECT_STREQ(manager.m_recognized[1].m_name, "2");
  // Index 40 is outside the list of six, so the template is appended at index 6, not stored at 40,
  // and no name is given.
  manager.SetAt(40, unnamed);
  EXPECT_EQ(manager.m_recognized.size(), 7u);
  EXPECT_STREQ(manager.m_recognized[6].m_name, "");
  // Equality ignores the name, so the template matches despite "other name". Index 6 would match
  // too, but the first match counts.
  EXPECT_EQ(manager.Find(Named("other name", 30)), 1);
  EXPECT_EQ(manager.Find(Named("", 31)), -1);
  EXPECT_EQ(manager.GetLastRecognizedPageInfo().m_nWidth, 30);

  // The manager is its own source here. Growing a vector can invalidate references into it, so the
  // append must not read through iterators of the list it is extending.
  manager.AddDataFrom(&manager);
  EXPECT_EQ(manager.m_recognized.size(), 14u);
  manager.Scale(50);
  EXPECT_EQ(manager.m_recognized[1].m_nWidth, 15);
  EXPECT_EQ(manager.m_positions[0].m_form, PAGE_FORM_CUSTOM);
}

TEST(CPageInfoManagerTest, RecordRoundTrips) {
  CPageInfoManager manager;
  manager.m_mode = 4;
  manager.m_form = 2;
  manager.m_orientation = 1;
  CPageInfo first = Named("Erste Seite \xc3\xa4", 12345);
  // A negative delta shows that the record keeps the sign.
  first.m_nFitBottomDelta = -3;
  first.m_nFitRightDelta = 44;
  manager.SetPageAtPosition(PAGE_POSITION_FIRST, first);
  manager.AppendRecognizedPageInfo(Named("", 777));
  CQVFSaver saver("");
  manager.Save(saver);
  CQVFLoader loader(&saver, nullptr);
  CPageInfoManager back;
  back.Load(loader);
  // Both checks together show that Load consumes exactly what Save wrote. A field added to one of
  // them and not to the other fails here.
  EXPECT_FALSE(loader.HasReadPastEnd());
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_EQ(back.m_mode, 4);
  EXPECT_EQ(back.m_form, 2);
  EXPECT_EQ(back.m_orientation, 1);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(back.m_positions[p], manager.m_positions[p]) << p;
    // Position and name are compared separately because template equality covers neither of them.
    EXPECT_EQ(back.m_positions[p].m_position, manager.m_positions[p].m_position) << p;
    EXPECT_STREQ(back.m_positions[p].m_name, manager.m_positions[p].m_name) << p;
  }
  ASSERT_EQ(back.m_recognized.size(), 1u);
  EXPECT_STREQ(back.m_recognized[0].m_name, "Recognized page 1");
}

TEST(CPageInfoManagerTest, DamagedCountKeepsTheRecordsPresent) {
  CPageInfoManager manager;
  manager.AppendRecognizedPageInfo(Named("", 1));
  CQVFSaver saver("");
  manager.Save(saver);
  char* bytes = nullptr;
  // CopyBuffer allocates the array it hands back through bytes. The caller owns it, hence the
  // delete[] below.
  const int length = saver.CopyBuffer(bytes);
  // Patch the count (after the three 16-bit numbers and four templates) to
  // a huge number by rewriting the stream with it.
  CQVFLoader probe(&saver, nullptr);
  // Its templates serve to move the probe forward: their names make the records vary in length, so
  // the offset of the count is found by reading, not by adding up sizes.
  CPageInfoManager scratch;
  for (int k = 0; k < 3; ++k) {
    unsigned short skip = 0;
    probe.GetNumber(reinterpret_cast<char*>(&skip), 2);
  }
  for (CPageInfo& info : scratch.m_positions) info.Load(probe, true);
  const unsigned int countAt = probe.GetPosition();
  CQVFSaver damaged("");
  for (int i = 0; i < length; ++i) damaged.AddNumber(bytes + i, 1);
  const unsigned int huge = 0x7FFFFFFF;
  // Overwrites the four count bytes in place and leaves the length of the stream as it was. Load
  // must then stop at the end of the data and not reserve room for 0x7FFFFFFF templates.
  damaged.AddNumberAtPos(reinterpret_cast<const char*>(&huge), static_cast<int>(countAt), 4);
  delete[] bytes;
  CQVFLoader loader(&damaged, nullptr);
  CPageInfoManager back;
  back.Load(loader);
  EXPECT_EQ(back.m_recognized.size(), 1u);
}

TEST(CPageInfoTest, OldStreamsAndTheOneXPageRecord) {
  // Version 517: 16-bit margins and no fit deltas.
  CQVFSaver saver("");
  const unsigned int width = 70000, height = 90000;
  saver.AddNumber(reinterpret_cast<const char*>(&width), 4);
  saver.AddNumber(reinterpret_cast<const char*>(&height), 4);
  for (int m : {100, 200, 300, 400}) AddU16(saver, m);
  const char form = 1, orientation = 0, position = 2;
  saver.AddNumber(&form, 1);
  saver.AddNumber(&orientation, 1);
  saver.AddBuffer("old", 3);  // strings of old streams have no encoding byte
  saver.AddNumber(&position, 1);
  CQVFLoader loader(&saver, nullptr);
  // The version selects the record layout, so it has to be set before Load.
  loader.SetVersion(517);
  CPageInfo info;
  // The old record holds no fit deltas, so Load must leave this 5 standing and not reset it.
  info.m_nFitTopDelta = 5;
  info.Load(loader, true);
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_FALSE(loader.HasReadPastEnd());
  EXPECT_EQ(info.m_nWidth, 70000);
  EXPECT_EQ(info.m_nRightMargin, 400);
  EXPECT_EQ(info.m_nFitTopDelta, 5);
  EXPECT_EQ(info.m_position, PAGE_POSITION_LEFT);

  // The 1.x page record: lengths in dots at its resolution.
  CQVFSaver oneX("");
  // Sixteen-bit words: the second is the orientation, the fourth the resolution, the sixth and
  // seventh the page size, then the margins. At 300 dots, 150 gives 4572 and 225 gives 6858.
  for (int v : {0, 1, 0, 300, 0, 2550, 3300, 150, 150, 225, 225}) AddU16(oneX, v);
  CQVFLoader oneXLoader(&oneX, nullptr);
  CPageInfo imported;
  int dpi = 0;
  EXPECT_TRUE(imported.ImportFromQVF1x(oneXLoader, dpi));
  EXPECT_EQ(dpi, 300);
  EXPECT_EQ(imported.m_orientation, 1);
  EXPECT_EQ(imported.m_nWidth, 77724);
  EXPECT_EQ(imported.m_nTopMargin, 4572);
  EXPECT_EQ(imported.m_nLeftMargin, 6858);

  // Resolution 0 would divide by zero: the record is refused.
  CQVFSaver zero("");
  for (int v : {0, 1, 0, 0, 0, 2550, 3300, 150, 150, 225, 225}) AddU16(zero, v);
  CQVFLoader zeroLoader(&zero, nullptr);
  CPageInfo refused;
  // A marker value: a refused import must leave the caller's resolution untouched as well as the
  // template.
  dpi = 7;
  EXPECT_FALSE(refused.ImportFromQVF1x(zeroLoader, dpi));
  EXPECT_EQ(refused, CPageInfo());
  EXPECT_EQ(dpi, 7);
}

namespace {

// Sizes, margins and fit deltas beyond 200 inches (the largest near the
// limits of an int) are no template's: the stream is damaged and the
// template read is a default one keeping its name and position; lengths at
// the bounds load. The recognised templates of a manager stop at the
// damaged one, so that fitting them to the paper in mode 5 never computes
// past the range of an int.
TEST(CPageInfoTest, LengthsBeyondTheirBoundsDamageTheStream) {
  // 200 inches at 9144 units each, 1828800. The bound itself still loads; one unit more does not.
  const int kMax = 200 * 9144;
  struct Case {
    // A pointer to member lets one loop damage a different field in each row. Width and height may
    // not be negative, while margins and deltas may go down to -kMax.
    int CPageInfo::*field;
    int value;
    bool loads;
  } const cases[] = {
      {&CPageInfo::m_nWidth, kMax, true},          {&CPageInfo::m_nWidth, kMax + 1, false},
      {&CPageInfo::m_nWidth, -1, false},           {&CPageInfo::m_nHeight, INT32_MAX, false},
      {&CPageInfo::m_nTopMargin, -kMax, true},     {&CPageInfo::m_nTopMargin, INT32_MIN, false},
      {&CPageInfo::m_nBottomMargin, kMax + 1, false}, {&CPageInfo::m_nLeftMargin, INT32_MAX, false},
      {&CPageInfo::m_nRightMargin, -kMax - 1, false}, {&CPageInfo::m_nFitTopDelta, INT32_MAX, false},
      {&CPageInfo::m_nFitBottomDelta, INT32_MIN, false}, {&CPageInfo::m_nFitLeftDelta, kMax, true},
      {&CPageInfo::m_nFitLeftDelta, kMax + 1, false}, {&CPageInfo::m_nFitRightDelta, -kMax - 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    CPageInfo stored = Named("scan", 70000);
    stored.m_position = PAGE_POSITION_LEFT;
    stored.*c.field = c.value;
    CQVFSaver saver("");
    stored.Save(saver);
    CQVFLoader loader(&saver, nullptr);
    CPageInfo back;
    back.Load(loader, true);
    // A value out of bounds is reported the same way as a stream that ends too early, so callers
    // have one condition to test.
    EXPECT_EQ(!c.loads, loader.HasReadPastEnd());
    // This holds although back keeps the name and position of the stored template, since equality
    // ignores both.
    EXPECT_EQ(back, c.loads ? stored : CPageInfo());
    EXPECT_STREQ(back.m_name, "scan");
    EXPECT_EQ(back.m_position, PAGE_POSITION_LEFT);

    // The manager keeps the templates before the damaged one and fits them
    // (and bounded ones) to each paper.
    CPageInfoManager manager;
    manager.m_mode = 5;
    // An intact template goes first, so a damaged second one must leave exactly one in the list.
    manager.AppendRecognizedPageInfo(Named("", 1000));
    manager.AppendRecognizedPageInfo(stored);
    CQVFSaver managerSaver("");
    manager.Save(managerSaver);
    CQVFLoader managerLoader(&managerSaver, nullptr);
    CPageInfoManager read;
    read.Load(managerLoader);
    EXPECT_EQ(read.m_recognized.size(), c.loads ? 2u : 1u);
    for (int orientation : {PAGE_PORTRAIT, PAGE_LANDSCAPE})
      for (int form : {1, 2, 4}) {
        read.m_orientation = orientation;
        read.m_form = form;
        // The results are dropped: what matters is that the fitting arithmetic stays within an
        // int. Page 2 is beyond the list and takes the last template.
        for (int page = 0; page < 3; ++page) (void)read.GetPageTemplate(page);
      }
  }

  // A 1.x page record at one dot per inch makes lengths of 65535 inches:
  // refused, the template unchanged.
  CQVFSaver oneX("");
  // 65535 inches are 599252040 units, which still fits an int, so it is the 200-inch bound that
  // refuses the record and not an overflow.
  for (int v : {0, 0, 0, 1, 0, 65535, 3300, 150, 150, 225, 225}) AddU16(oneX, v);
  CQVFLoader oneXLoader(&oneX, nullptr);
  CPageInfo imported;
  int dpi = 7;
  EXPECT_FALSE(imported.ImportFromQVF1x(oneXLoader, dpi));
  EXPECT_EQ(imported, CPageInfo());
  EXPECT_EQ(dpi, 7);
}

}  // namespace
