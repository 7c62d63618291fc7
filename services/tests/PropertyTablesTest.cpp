// The identifiers of the application's and the documents' settings: kinds,
// defaults, pages and where they start from.
#include <gtest/gtest.h>

#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "services/ApplicationProperties.h"
#include "services/CPropertiesGroup.h"
#include "services/CPropertiesManager.h"
#include "services/CPropertiesPage.h"
#include "services/CPropertyItem.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "services/PathUtils.h"
#include "services/tests/ServicesTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Selects the manager that Find asks: kNormal goes to GetPropertiesManager, kHidden to
// GetHiddenPropertiesManager.
enum Set { kNormal, kHidden };

// One expected setting. The kind letter is compared with the item's GetType as it stands, so it
// has to be the type's own code: 'b', 'i', 'd', '2', 's' or 'c'. For a 'c' row Check looks at the
// kind and the page but at no value.
struct Expect {
  Set set;
  UINT id;
  char kind;
  double number;        // bool, int, double, dword defaults
  const char* text;     // string defaults (null for numbers)
  UINT page;            // page name identifier; 0 for the hidden set
};

// Gives null both for an owner whose set was not built and for an identifier the set does not
// hold. Check turns either into a failure that names the identifier.
CPropertyItem* Find(IPropertiesOwner& o, const Expect& e) {
  CPropertiesManager* pm = e.set == kNormal ? o.GetPropertiesManager() : o.GetHiddenPropertiesManager();
  return pm ? pm->GetItem(e.id) : nullptr;
}

// Brings the numeric kinds to one type, so that a single comparison serves them. The cast of each
// case relies on GetType telling the item's real class.
double NumberOf(CPropertyItem* item) {
  switch (item->GetType()) {
    case CPropertyItem::kBool: return static_cast<CPropertyItem_bool*>(item)->m_value;
    case CPropertyItem::kInt: return static_cast<CPropertyItem_int*>(item)->m_value;
    case CPropertyItem::kDouble: return static_cast<CPropertyItem_double*>(item)->m_value;
    case CPropertyItem::kDword: return static_cast<CPropertyItem_dword*>(item)->m_value;
    // A string or another kind without a number ends here. No row of the tables expects -12345, so
    // such an item fails the comparison instead of matching a default of 0.
    default: return -12345;
  }
}

// A failed ASSERT leaves this function but not the calling test, so the loop over a table goes on
// with its next row and one run reports all the wrong rows.
void Check(IPropertiesOwner& o, const Expect& e) {
  CPropertyItem* item = Find(o, e);
  ASSERT_NE(item, nullptr) << e.id;
  EXPECT_EQ(item->GetType(), static_cast<UINT>(e.kind)) << e.id;
  if (e.text) {
    EXPECT_STREQ(static_cast<CPropertyItem_string*>(item)->m_value, e.text) << e.id;
  } else if (e.kind != 'c') {
    // 32-bit values such as 0xFFAAFF are exact in a double, so comparing them as doubles hides no
    // difference.
    EXPECT_DOUBLE_EQ(NumberOf(item), e.number) << e.id;
  }
  // Page 0 stands for an item outside any group, which is how the hidden settings are kept; the
  // other rows reach their page through the group.
  if (e.page) {
    ASSERT_NE(item->GetGroup(), nullptr) << e.id;
    EXPECT_EQ(item->GetGroup()->GetPage()->GetNameId(), e.page) << e.id;
  } else {
    EXPECT_EQ(item->GetGroup(), nullptr) << e.id;
  }
}

// Every test gets a fresh fixture and with it an empty profile. m_app comes before m_owner, so the
// profile exists before the settings are built and outlives them.
class ApplicationSettings : public ::testing::Test {
 protected:
  // The text passed for the hidden set comes back as the default of setting 1824 with a line break
  // after it: "General MIDI Synth\n".
  void Build() {
    BuildApplicationProperties(&m_owner);
    BuildApplicationHiddenProperties(&m_owner, "General MIDI Synth");
  }
  TestProfileApp m_app;
  IPropertiesOwner m_owner;
};

TEST_F(ApplicationSettings, DefaultsOfAFreshProfile) {
  Build();
  // A sample of both sets, not the whole of them. Characters compare by their code, so the row of
  // 1301 + 36 = 1337 expects 'X' as the number 88.
  const Expect table[] = {
      {kNormal, 64, 'b', 1, nullptr, 50002},
      {kNormal, 66, 'b', 0, nullptr, 50002},
      {kNormal, 532, 'b', 0, nullptr, 50002},
      {kNormal, 51, 'i', 0, nullptr, 50028},
      {kNormal, 48, 'i', 0, nullptr, 50000},
      {kNormal, 49, 'd', 4.3, nullptr, 50000},
      {kNormal, 70, 'i', 4, nullptr, 52046},
      {kNormal, 1553, '2', 0xFFAAFF, nullptr, 50001},
      {kNormal, 1568, '2', 0xF9EDD7, nullptr, 50001},
      {kNormal, 1561, '2', 0xC0FFFF, nullptr, 50001},
      {kNormal, 1539, 'b', 0, nullptr, 50001},
      {kNormal, 1878, 'i', 66, nullptr, 50005},
      {kNormal, 1284, '2', 0x000000, nullptr, 50005},
      {kNormal, 1291, '2', 0x0080FF, nullptr, 50005},
      {kNormal, 1299, '2', 0xC0C0C0, nullptr, 50005},
      {kNormal, 1447, '2', 0x800040, nullptr, 51007},
      {kNormal, 1452, 'i', 2, nullptr, 51007},
      {kNormal, 112, 'i', 2, nullptr, 50020},
      {kNormal, 116, 'i', 10, nullptr, 50020},
      {kNormal, 118, 'i', 30, nullptr, 50020},
      {kNormal, 1442, 'i', 1, nullptr, 50004},
      {kNormal, 539, 'b', 1, nullptr, 50004},
      {kNormal, 217, 'c', 0, nullptr, 50037},
      {kNormal, 2036, 'b', 1, nullptr, 50062},
      // The common score-display pages end the application's set.
      {kNormal, 8240, 'i', 5, nullptr, 53002},
      {kNormal, 8242, 'i', 1, nullptr, 53002},
      {kNormal, 8213, 's', 0, "Times New Roman", 53001},
      {kNormal, 8245, 'i', 2, nullptr, 54019},
      {kNormal, 8300, 'i', 1, nullptr, 54019},
      {kHidden, 82, 'b', 1, nullptr, 0},
      {kHidden, 147, 's', 0, "", 0},
      {kHidden, 160, '2', 3, nullptr, 0},
      {kHidden, 196, '2', 0xCC0020, nullptr, 0},
      {kHidden, 208, '2', 0x196, nullptr, 0},
      {kHidden, 210, 'i', -25, nullptr, 0},
      {kHidden, 227, 'i', 317, nullptr, 0},
      {kHidden, 513, 'i', 6, nullptr, 0},
      {kHidden, 525, 'i', 1, nullptr, 0},
      {kHidden, 789, 'i', 1, nullptr, 0},
      {kHidden, 1031, 'i', 0, nullptr, 0},
      {kHidden, 1044, 'i', 35, nullptr, 0},
      {kHidden, 1045, 'i', 125, nullptr, 0},
      {kHidden, 1050, 'i', 35, nullptr, 0},
      {kHidden, 1053, 'i', 30, nullptr, 0},
      {kHidden, 1060, 'i', 240, nullptr, 0},
      {kHidden, 1067, 'i', 0, nullptr, 0},
      {kHidden, 1301 + 36, '2', 'X', nullptr, 0},
      {kHidden, 1301 + 37, '2', 0, nullptr, 0},
      {kHidden, 1301 + 46, '2', 44, nullptr, 0},
      {kHidden, 1301 + 81, '2', 'K', nullptr, 0},
      {kHidden, 1428, '2', 0, nullptr, 0},
      {kHidden, 1439, 'i', 9, nullptr, 0},
      {kHidden, 1537, 'i', 0, nullptr, 0},
      {kHidden, 1824, 's', 0, "General MIDI Synth\n", 0},
      {kHidden, 1825, 'b', 0, nullptr, 0},
  };
  for (const Expect& e : table) Check(m_owner, e);

  // Folder defaults come from the documents folder.
  CString docs = GetDocumentsDir();
  EXPECT_STREQ(m_owner.GetHiddenPropertyValue_string(266), docs);
  // "Scans/" is also the text of entry 63539 in the string table that the test environment writes,
  // so the two have to agree.
  EXPECT_STREQ(m_owner.GetHiddenPropertyValue_string(269), docs + "Scans/");

  // Every identifier of the two tables is there exactly once, in its set.
  EXPECT_EQ(m_owner.GetPropertiesManager()->GetItems().size(), 108u);
  // The counts catch a setting that was added or dropped without a row in the table above. Whoever
  // changes the sets has to adjust them.
  EXPECT_EQ(m_owner.GetHiddenPropertiesManager()->GetItems().size(), 248u);
  EXPECT_STREQ(m_owner.GetPropertiesManager()->GetDialogCaption(), "Preferences");

  // Pages in the order the dialog lists them.
  std::vector<UINT> pages;
  for (const auto& p : m_owner.GetPropertiesManager()->GetPages()) pages.push_back(p.second->GetNameId());
  // The order is not numerical: 50028 stands before 50000. Listing the pages sorted by their
  // identifiers would fail here.
  EXPECT_EQ(pages, (std::vector<UINT>{50002, 50028, 50000, 52046, 50001, 50005, 51007, 50020, 50004,
                                      50037, 50062, 53002, 53001, 54019}));
}

// No save call stands between the two owners: the setters write to the profile at once, and
// building the second owner reads it back.
TEST_F(ApplicationSettings, ChangesPersistExceptForRecognitionSettings) {
  Build();
  m_owner.SetPropertyValue_int(48, 1);
  m_owner.SetPropertyValue_double(49, 2.5);
  m_owner.SetHiddenPropertyValue_bool(516, true);  // a recognition setting
  m_owner.SetHiddenPropertyValue_int(1044, 50);
  m_owner.SetHiddenPropertyValue_string(265, "/x/last.qvf");

  // The next run.
  IPropertiesOwner next;
  // Built while m_app is still alive, so it reads the same temporary profile that m_owner has just
  // written to.
  BuildApplicationProperties(&next);
  BuildApplicationHiddenProperties(&next, "");
  EXPECT_EQ(next.GetPropertyValue_int(48), 1);
  EXPECT_DOUBLE_EQ(next.GetPropertyValue_double(49), 2.5);
  EXPECT_EQ(next.GetHiddenPropertyValue_int(1044), 50);
  EXPECT_STREQ(next.GetHiddenPropertyValue_string(265), "/x/last.qvf");
  // Written to the profile, but it starts from its default on every run.
  EXPECT_EQ(m_app.GetProfileInt("Settings", "204", 7), 1);
  // The profile entry is named by the identifier in hexadecimal: 516 is 2 * 256 + 4, hence "204".
  // The fallback 7 above cannot be mistaken for a stored 0 or 1.
  EXPECT_FALSE(next.GetHiddenPropertyValue_bool(516));
}

// The application object gives the builders a profile to read; the owners themselves are made in
// each test, since several tests need more than one.
class DocumentSettings : public ::testing::Test {
 protected:
  TestProfileApp m_app;
};

TEST_F(DocumentSettings, DefaultsPagesAndTheCommonItems) {
  IPropertiesOwner doc;
  BuildDocumentProperties(&doc);
  BuildDocumentHiddenProperties(&doc);
  const Expect table[] = {
      {kNormal, 8256, 's', 0, "Times New Roman", 54005},
      {kNormal, 8257, 'b', 1, nullptr, 54005},
      {kNormal, 8287, 'b', 0, nullptr, 54005},
      {kNormal, 8288, 'b', 1, nullptr, 54005},
      {kNormal, 8290, 'i', 100, nullptr, 54005},
      {kNormal, 8293, 's', 0, "Arial", 54005},
      {kNormal, 8294, 'b', 0, nullptr, 54005},
      {kNormal, 8295, 'b', 0, nullptr, 54005},
      {kNormal, 8292, 'c', 0, nullptr, 54005},
      {kNormal, 8194, 'i', 0, nullptr, 53000},
      {kNormal, 8203, 'i', 100, nullptr, 53000},
      {kNormal, 8193, '2', 0, nullptr, 53000},
      {kNormal, 8243, 'i', 2, nullptr, 53002},
      {kNormal, 8254, 'i', 0, nullptr, 53002},
      {kNormal, 8253, 'b', 1, nullptr, 53002},
      {kNormal, 8214, 'i', 100, nullptr, 53001},
      {kNormal, 8244, 'i', 2, nullptr, 54019},
      {kNormal, 8320, 'i', 1, nullptr, 53017},
      {kNormal, 8324, 'i', 5, nullptr, 53017},
      {kNormal, 8326, 'i', 15, nullptr, 53017},
      {kHidden, 8299, 'i', 2, nullptr, 0},
  };
  for (const Expect& e : table) Check(doc, e);
  // Without write-through a change to a document's setting stays in the document and does not
  // reach the application's profile.
  EXPECT_FALSE(doc.GetPropertiesManager()->IsWriteThrough());
  // 70 items in the normal set; the hidden set is not part of this sum.
  EXPECT_EQ(doc.GetPropertiesManager()->GetItems().size(), 35u + 1 + 8 + 20 + 6);
}

TEST_F(DocumentSettings, CommonItemsStartFromTheApplicationAndStayThere) {
  IPropertiesOwner app;
  BuildApplicationProperties(&app);
  // This reaches the profile through the application's owner, and the document built below picks
  // it up from there.
  app.SetPropertyValue_int(8242, 5);
  app.SetPropertyValue_int(8320, 0);  // not an application setting: ignored

  IPropertiesOwner doc;
  BuildDocumentProperties(&doc);
  BuildDocumentHiddenProperties(&doc);
  // Defaults first, then the profile's values over them, so that 8242 ends at the stored 5.
  doc.RestoreDefaultProperties();
  doc.RestoreRegistryProperties();
  EXPECT_EQ(doc.GetPropertyValue_int(8242), 5);
  // The document's own default: the attempt to set 8320 on the application left nothing in the
  // profile that could replace it.
  EXPECT_EQ(doc.GetPropertyValue_int(8320), 1);
  // The document moves to 9 while the application's object and its profile both stay at 5. The
  // entry "2032" is 8242 in hexadecimal (8192 + 50).
  doc.SetPropertyValue_int(8242, 9);
  EXPECT_EQ(app.GetPropertyValue_int(8242), 5);
  EXPECT_EQ(m_app.GetProfileInt("Settings", "2032", 0), 5);
}

TEST_F(DocumentSettings, BlockCarriesBothSetsAndOlderFilesKeepDefaults) {
  IPropertiesOwner source;
  BuildDocumentProperties(&source);
  BuildDocumentHiddenProperties(&source);
  // The values differ from the defaults (8243 and 8299 start at 2, 8293 at "Arial"), so a clone
  // that loaded nothing could not pass.
  source.SetPropertyValue_int(8243, 0);
  source.SetHiddenPropertyValue_int(8299, 1);
  source.SetPropertyValue_bool(8322, true);
  source.SetPropertyValue_string(8293, "Helvetica");
  // Braces are needed here: with parentheses the line would declare a function instead of an
  // object.
  CQVFSaver saver{CString()};
  source.SaveProperties(saver);

  IPropertiesOwner clone;
  BuildDocumentProperties(&clone);
  BuildDocumentHiddenProperties(&clone);
  CQVFLoader loader(&saver, nullptr);
  clone.LoadProperties(loader);
  // Reading must stop exactly where writing did. Bytes left over would mean that the two sides
  // disagree about the layout of the block.
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_EQ(clone.GetPropertyValue_int(8243), 0);
  EXPECT_EQ(clone.GetHiddenPropertyValue_int(8299), 1);
  EXPECT_TRUE(clone.GetPropertyValue_bool(8322));
  EXPECT_STREQ(clone.GetPropertyValue_string(8293), "Helvetica");

  // An older file without the playback identifiers: they keep their
  // defaults.
  CQVFSaver old{CString()};
  // Builds the block by hand. An item takes 9 bytes: a 4-byte identifier, the letter of its kind
  // and, for 'i', a 4-byte value.
  for (UINT id : {8243u, 8247u}) {
    uint32_t n = id;
    old.AddNumber(reinterpret_cast<const char*>(&n), 4);
    old.AddNumber("i", 1);
    uint32_t v = 1;
    old.AddNumber(reinterpret_cast<const char*>(&v), 4);
  }
  // An identifier of 0 closes a set. Two of them are written, one after the normal items and one
  // for the hidden set, which is empty here.
  uint32_t zero = 0;
  old.AddNumber(reinterpret_cast<const char*>(&zero), 4);
  old.AddNumber(reinterpret_cast<const char*>(&zero), 4);
  IPropertiesOwner older;
  BuildDocumentProperties(&older);
  BuildDocumentHiddenProperties(&older);
  older.SetPropertyValue_int(8324, 5);
  CQVFLoader oldLoader(&old, nullptr);
  oldLoader.SetVersion(560);
  older.LoadProperties(oldLoader);
  // The two stored items take the value 1 from the block (8243 would otherwise be 2). The three
  // below were not in it and show their defaults.
  EXPECT_EQ(older.GetPropertyValue_int(8243), 1);
  EXPECT_EQ(older.GetPropertyValue_int(8247), 1);
  EXPECT_EQ(older.GetPropertyValue_int(8320), 1);
  EXPECT_EQ(older.GetPropertyValue_int(8326), 15);
  EXPECT_FALSE(older.GetPropertyValue_bool(8322));
}

// Numbers read from a file that layout multiplies or adds up are held in
// their ranges: text sizes in percent between 1 and 1000 (the fonts made from
// them multiply them by the staff's size), the number of the first bar
// between -100,000 and 100,000 (bar numbers add a part's bars to it).
TEST_F(DocumentSettings, NumbersFromAFileAreHeldInTheirRange) {
  // A number as it lies in the file and the number the setting must show after loading.
  struct Case {
    int32_t stored;
    int read;
  };
  // Identifiers that share one range; each of them is tried with each of the cases.
  struct Kind {
    std::vector<UINT> ids;
    std::vector<Case> cases;
  } const kinds[] = {
      {{8214, 8260, 8266, 8272, 8278, 8284, 8290, 8297, 8203, 8201},
       {{250, 250}, {1000, 1000}, {1001, 1000}, {INT32_MAX, 1000}, {0, 1}, {-40, 1}, {INT32_MIN, 1}}},
      {{8242},
       {{1, 1}, {0, 0}, {100000, 100000}, {100001, 100000}, {INT32_MAX, 100000}, {-100000, -100000},
        {INT32_MIN, -100000}}},
  };
  for (const Kind& kind : kinds) {
    for (const Case& c : kind.cases) {
      // Adds the stored number to a failure message, which by itself names just the identifier.
      SCOPED_TRACE(c.stored);
      CQVFSaver saver{CString()};
      // All identifiers of the kind go into one block with the same value, so one load checks them
      // together.
      for (UINT id : kind.ids) {
        uint32_t n = id;
        saver.AddNumber(reinterpret_cast<const char*>(&n), 4);
        saver.AddNumber("i", 1);
        // The cast keeps the bit pattern, so a negative number is written in two's complement: -40
        // becomes 0xFFFFFFD8.
        uint32_t v = static_cast<uint32_t>(c.stored);
        saver.AddNumber(reinterpret_cast<const char*>(&v), 4);
      }
      // One terminator is enough, because the document below is built without its hidden set.
      uint32_t zero = 0;
      saver.AddNumber(reinterpret_cast<const char*>(&zero), 4);
      // A new document for each case, so that a value left from the case before cannot pass for
      // the one read.
      IPropertiesOwner doc;
      BuildDocumentProperties(&doc);
      CQVFLoader loader(&saver, nullptr);
      doc.LoadProperties(loader);
      for (UINT id : kind.ids) EXPECT_EQ(doc.GetPropertyValue_int(id), c.read) << id;
    }
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
