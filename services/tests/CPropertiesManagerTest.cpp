// Property items and their manager: the profile form, the document
// properties block at its version gates, the fallbacks of missing or
// mistyped identifiers, and write-through.
#include "services/CPropertiesManager.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "services/CPMGenerator.h"
#include "services/CPropertiesGroup.h"
#include "services/CPropertiesPage.h"
#include "services/CPropertyItem.h"
#include "services/IPropertiesOwner.h"
#include "services/tests/ServicesTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

typedef std::vector<unsigned char> Bytes;

// CopyBuffer points data at a new array and returns its length. The bytes are copied into the
// vector first, because the array belongs to the caller and is deleted here.
Bytes SavedBytes(CQVFSaver& saver) {
  char* data = nullptr;
  int n = saver.CopyBuffer(data);
  Bytes bytes(data, data + n);
  delete[] data;
  return bytes;
}

// A loader over the given bytes, reading as a stream of the given version.
struct Stream {
  // The saver only serves as the container of the bytes that the loader reads. The destructor
  // deletes the loader in its body, so it is gone before the saver member is destroyed.
  CQVFSaver saver{CString()};
  CQVFLoader* loader = nullptr;
  Stream(const Bytes& bytes, unsigned short version) {
    // Adding one byte at a time keeps the given order, since a number of size 1 has no byte order
    // to convert.
    for (unsigned char b : bytes) saver.AddNumber(reinterpret_cast<const char*>(&b), 1);
    loader = new CQVFLoader(&saver, nullptr);
    // The version decides how the loader's users read numbers and fonts, so it must be set before
    // Load is called.
    loader->SetVersion(version);
  }
  ~Stream() { delete loader; }
};

// Clearing the record first matters where it is stored or compared as raw memory: the fields not
// set here and the rest of the face name are then zero. The face must be shorter than the 256
// bytes of lfFaceName, as strcpy does not check.
tagLOGFONTA Font(const char* face, int height, int weight, int italic) {
  tagLOGFONTA f;
  std::memset(&f, 0, sizeof f);
  f.lfHeight = height;
  f.lfWeight = weight;
  f.lfItalic = static_cast<BYTE>(italic);
  f.lfCharSet = 2;
  std::strcpy(f.lfFaceName, face);
  return f;
}

// ---------------------------------------------------------------------------
// Profile form

TEST(PropertyProfile, EntryNamesAreLowerCaseHexadecimal) {
  // The entry name is the identifier in base 16 without prefix or padding: 8300 = 2 * 4096 + 6 *
  // 16 + 12 gives "206c".
  const std::pair<UINT, const char*> cases[] = {
      {64, "40"}, {255, "ff"}, {1552, "610"}, {8193, "2001"}, {8300, "206c"}};
  for (const auto& c : cases) EXPECT_STREQ(CPropertyItem::ProfileEntryName(c.first), c.second);
}

TEST(PropertyProfile, EveryKindRoundTripsThroughTheProfile) {
  TestProfileApp app;
  // The argument true makes a write-through set: each typed setter below stores its value in the
  // profile at once, which is what the entry checks rely on.
  CPropertiesManager pm(true);
  CPMGenerator gen;
  // The generator adds its items to the set named last by SetPM, so one generator can fill several
  // sets in turn.
  gen.SetPM(&pm);
  gen.CreateItem_bool(64, true, true);
  gen.CreateItem_int(48, true, 0);
  gen.CreateItem_double(49, true, 4.3);
  gen.CreateItem_string(147, true, "", false);
  gen.CreateItem_filepath(148, true, "/tmp");
  gen.CreateItem_font(149, true, Font("Arial", 12, 400, 0));
  gen.CreateItem_dword(1553, true, 0xFFAAFF);
  gen.CreateItem_command(217, 32868);

  // Nothing stored yet: every value is its default.
  EXPECT_TRUE(pm.GetPropertyValue_bool(64));
  EXPECT_DOUBLE_EQ(pm.GetPropertyValue_double(49), 4.3);
  EXPECT_EQ(pm.GetPropertyValue_dword(1553), 0xFFAAFFu);

  pm.SetPropertyValue_bool(64, false);
  pm.SetPropertyValue_int(48, -7);
  pm.SetPropertyValue_double(49, 0.29);
  pm.SetPropertyValue_string(147, "names.cif");
  pm.SetPropertyValue_filepath(148, "/home/x/file.qvf");
  pm.SetPropertyValue_font(149, Font("Times New Roman", -16, 700, 1));
  pm.SetPropertyValue_dword(1553, 0xFFFFFFFFu);

  // What the profile holds, entry by entry.
  EXPECT_EQ(app.GetProfileInt("Settings", "40", 9), 0);
  EXPECT_EQ(app.GetProfileInt("Settings", "30", 9), -7);
  EXPECT_EQ(app.GetProfileInt("Settings", "31", 9), 29);  // rounded, not truncated to 28
  EXPECT_STREQ(app.GetProfileString("Settings", "93", ""), "names.cif");
  EXPECT_STREQ(app.GetProfileString("Settings", "94", ""), "/home/x/file.qvf");
  LPBYTE data = nullptr;
  UINT size = 0;
  ASSERT_TRUE(app.GetProfileBinary("Settings", "95", &data, &size));
  // The font is stored as its memory record: five 4-byte numbers, eight single bytes and 256 bytes
  // of face name make 284.
  EXPECT_EQ(size, 284u);
  delete[] data;
  // The profile keeps a signed integer, so 0xFFFFFFFF is stored as -1; the conversion back to
  // DWORD below restores all 32 bits.
  EXPECT_EQ(app.GetProfileInt("Settings", "611", 9), -1);
  EXPECT_EQ(app.GetProfileInt("Settings", "d9", 9), 9);  // a command has no entry

  // A second set built from the profile reads them back.
  CPropertiesManager again(true);
  // The second set is declared with the same defaults as the first, so the changed values it
  // returns can only have come from the profile.
  gen.SetPM(&again);
  gen.CreateItem_bool(64, true, true);
  gen.CreateItem_int(48, true, 0);
  gen.CreateItem_double(49, true, 4.3);
  gen.CreateItem_string(147, true, "", false);
  gen.CreateItem_filepath(148, true, "/tmp");
  gen.CreateItem_font(149, true, Font("Arial", 12, 400, 0));
  gen.CreateItem_dword(1553, true, 0xFFAAFF);
  EXPECT_FALSE(again.GetPropertyValue_bool(64));
  EXPECT_EQ(again.GetPropertyValue_int(48), -7);
  EXPECT_DOUBLE_EQ(again.GetPropertyValue_double(49), 0.29);
  EXPECT_STREQ(again.GetPropertyValue_string(147), "names.cif");
  EXPECT_STREQ(again.GetPropertyValue_filepath(148), "/home/x/file.qvf");
  tagLOGFONTA f = again.GetPropertyValue_font(149);
  EXPECT_STREQ(f.lfFaceName, "Times New Roman");
  EXPECT_EQ(f.lfHeight, -16);
  EXPECT_EQ(f.lfWeight, 700);
  EXPECT_EQ(again.GetPropertyValue_dword(1553), 0xFFFFFFFFu);
}

TEST(PropertyProfile, DoublesKeepTwoDecimals) {
  TestProfileApp app;
  const std::pair<double, int> cases[] = {{4.3, 430}, {0.29, 29}, {0.004, 0}, {0.005, 1}, {1.0, 100}};
  for (const auto& c : cases) {
    CPropertyItem_double item(nullptr, 49);
    item.m_value = c.first;
    item.PutValueToRegistry();
    EXPECT_EQ(app.GetProfileInt("Settings", "31", -1), c.second) << c.first;
    // The default 9.0 must not show up, because the entry exists. The flag true sends the result
    // to the working value and leaves m_value alone; false, as used below, sets m_value.
    item.SetValueFromRegistry(9.0, true);
    EXPECT_DOUBLE_EQ(item.m_workingValue, c.second / 100.0);
  }
  // An absent entry reads the default through the same rounding.
  CPropertyItem_double fresh(nullptr, 50);
  fresh.SetValueFromRegistry(0.29, false);
  EXPECT_DOUBLE_EQ(fresh.m_value, 0.29);
}

TEST(PropertyProfile, EmptyTextMeansDefaultOnlyWhenAsked) {
  TestProfileApp app;
  app.WriteProfileString("Settings", "720", "");
  CPropertiesManager pm(true);
  CPMGenerator gen;
  gen.SetPM(&pm);
  // The last argument true makes a stored empty text read as the default when the item is created.
  gen.CreateItem_string(0x720, true, "plug-in\n", true);
  EXPECT_STREQ(pm.GetPropertyValue_string(0x720), "plug-in\n");
  CPropertyItem* item = pm.GetItem(0x720);
  // Restoring on request takes the stored text as it is, even when empty, and puts it into the
  // working value. UpdateValue(true) is needed to carry it over into the value that the getter
  // returns.
  item->RestoreFromRegistry(true);
  item->UpdateValue(true);
  EXPECT_STREQ(pm.GetPropertyValue_string(0x720), "");
}

TEST(PropertyProfile, FontRecordsFromTheProfileAreCutToTheirSize) {
  TestProfileApp app;
  // The stored block is 16 bytes longer than the 284-byte record, and its bytes are all 'A', so
  // the face name arrives without a terminator of its own.
  std::vector<unsigned char> longer(300, 'A');
  app.WriteProfileBinary("Settings", "95", longer.data(), 300);
  CPropertyItem_font item(nullptr, 149);
  item.SetValueFromRegistry(Font("Arial", 12, 400, 0), false);
  // Each of the four bytes is 'A', 0x41, so the number is the same in either byte order.
  EXPECT_EQ(item.m_value.lfHeight, 0x41414141);
  // Of the 256 bytes of the face name the last has to be a zero, which leaves 255 characters and
  // keeps string functions inside the field.
  EXPECT_EQ(std::strlen(item.m_value.lfFaceName), 255u);
}

TEST(PropertyProfile, FontDefaultIsWhatTheDialogsDefaultButtonRestores) {
  CPropertyItem_font item(nullptr, 149);
  item.SetValue(Font("Arial", 12, 400, 0));
  // Value and default are set apart from each other, so that RestoreDefault can be seen to take
  // the second and not the font the item already holds.
  item.SetDefault(Font("Courier", -10, 700, 1));
  item.RestoreDefault();
  EXPECT_STREQ(item.m_workingValue.lfFaceName, "Courier");
  EXPECT_EQ(item.m_workingValue.lfWeight, 700);
  EXPECT_STREQ(item.m_value.lfFaceName, "Arial");  // the value waits for OK
}

TEST(PropertyProfile, WithoutAnApplicationDefaultsStandAndNothingIsWritten) {
  CPropertiesManager pm(true);
  CPMGenerator gen;
  gen.SetPM(&pm);
  gen.CreateItem_int(48, true, 3);
  // The set is a write-through one, but with no application object the write has nowhere to go.
  // The value still changes in memory and is lost at the restore, which finds no entry and returns
  // to the default 3.
  pm.SetPropertyValue_int(48, 5);
  EXPECT_EQ(pm.GetPropertyValue_int(48), 5);
  pm.RestoreFromRegistry(false);
  EXPECT_EQ(pm.GetPropertyValue_int(48), 3);
}

TEST(PropertyProfile, OnlyWriteThroughSetsWriteTheProfile) {
  TestProfileApp app;
  // The order of the two passes matters: the set without write-through runs first, while the entry
  // is still absent and reads as 7. After the other pass it would hold 0.
  for (bool writeThrough : {false, true}) {
    CPropertiesManager pm(writeThrough);
    CPMGenerator gen;
    gen.SetPM(&pm);
    gen.CreateItem_bool(82, true, true);
    pm.SetPropertyValue_bool(82, false);
    EXPECT_EQ(app.GetProfileInt("Settings", "52", 7), writeThrough ? 0 : 7);
    // Switching never writes.
    pm.SwitchPropertyValue_bool(82);
    // The switch turned the stored false into true in memory, while the profile still holds the 0
    // from the setter, or nothing at all.
    EXPECT_TRUE(pm.GetPropertyValue_bool(82));
    EXPECT_EQ(app.GetProfileInt("Settings", "52", 7), writeThrough ? 0 : 7);
  }
}

// ---------------------------------------------------------------------------
// Getters and setters of missing or mistyped identifiers

TEST(PropertyAccess, MissingOrMistypedIdentifiersReadAsFallbacks) {
  // An owner without sets answers with zero, false or an empty text, and its setters do nothing.
  // Once a set exists, a failed lookup reads differently: -1 for numbers and "error" for texts, as
  // checked further down.
  IPropertiesOwner owner;
  // No sets at all.
  EXPECT_FALSE(owner.GetPropertyValue_bool(9999));
  EXPECT_EQ(owner.GetPropertyValue_int(9999), 0);
  EXPECT_EQ(owner.GetPropertyValue_double(9999), 0.0);
  EXPECT_STREQ(owner.GetPropertyValue_string(9999), "");
  EXPECT_EQ(owner.GetHiddenPropertyValue_dword(9999), 0u);
  owner.SetPropertyValue_int(9999, 3);

  owner.InitializeProperties(false);
  owner.CreateItem_int(10, false, 4);
  owner.CreateItem_string(11, false, "s", false);
  owner.CreateItem_filepath(12, false, "/p");
  owner.CreateItem_bool(13, false, true);
  // This call makes the hidden set the target of the CreateItem calls that follow, so item 20 does
  // not land in the ordinary set.
  owner.InitializeHiddenProperties(false);
  owner.CreateItem_dword(20, false, 0x123);

  // Identifiers the set lacks, and identifiers of another kind.
  for (UINT id : {9999u, 10u, 11u, 12u, 13u}) {
    if (id != 13) {
      EXPECT_FALSE(owner.GetPropertyValue_bool(id)) << id;
    }
    if (id != 10) {
      EXPECT_EQ(owner.GetPropertyValue_int(id), -1) << id;
    }
    EXPECT_EQ(owner.GetPropertyValue_double(id), -1.0) << id;
    if (id != 11) {
      EXPECT_STREQ(owner.GetPropertyValue_string(id), "error") << id;
    }
    if (id != 12) {
      EXPECT_STREQ(owner.GetPropertyValue_filepath(id), "error") << id;
    }
    EXPECT_EQ(owner.GetPropertyValue_font(id).lfFaceName[0], 0) << id;
    EXPECT_EQ(owner.GetPropertyValue_dword(id), 0u) << id;
  }
  EXPECT_EQ(owner.GetPropertyValue_int(10), 4);
  EXPECT_STREQ(owner.GetPropertyValue_string(11), "s");
  EXPECT_STREQ(owner.GetPropertyValue_filepath(12), "/p");
  EXPECT_TRUE(owner.GetPropertyValue_bool(13));
  EXPECT_EQ(owner.GetHiddenPropertyValue_dword(20), 0x123u);
  EXPECT_EQ(owner.GetPropertyValue_dword(20), 0u);  // the other set

  // Setters of another kind change nothing.
  owner.SetPropertyValue_string(10, "x");
  owner.SetPropertyValue_int(11, 5);
  // A file path is a kind of its own although it holds text, so the string setter does not reach
  // it.
  owner.SetPropertyValue_string(12, "x");
  EXPECT_EQ(owner.GetPropertyValue_int(10), 4);
  EXPECT_STREQ(owner.GetPropertyValue_string(11), "s");
  EXPECT_STREQ(owner.GetPropertyValue_filepath(12), "/p");

  // An identifier keeps its first item.
  EXPECT_EQ(owner.CreateItem_int(20, false, 9), nullptr);
  EXPECT_EQ(owner.GetHiddenPropertyValue_dword(20), 0x123u);
}

TEST(PropertyAccess, WorkingValuesDefaultsAndRestoring) {
  IPropertiesOwner owner;
  owner.InitializeProperties(false);
  owner.CreatePage(50002);
  // Items belong to the group created last, and the group to the page created last; the check
  // through GetGroup and GetPage below depends on this order.
  owner.CreateGroup(51003, CRect(0, 0, 500, 70));
  owner.CreateItem_bool(64, false, true);
  owner.CreateItem_int(48, false, 1);
  owner.SetPropertyValue_bool(64, false);
  owner.SetPropertyValue_int(48, 7);
  CPropertiesManager* pm = owner.GetPropertiesManager();
  // Each item has a value and a working value that the dialog edits. UpdateValues(false) copies
  // value to working value, and UpdateValues(true) copies back, so leaving out the second call
  // amounts to pressing Cancel.
  pm->UpdateValues(false);  // values into the dialog's working values
  pm->RestoreDefault();     // the Default button: working values only
  EXPECT_FALSE(owner.GetPropertyValue_bool(64));
  EXPECT_EQ(owner.GetPropertyValue_int(48), 7);
  pm->UpdateValues(true);   // OK
  EXPECT_TRUE(owner.GetPropertyValue_bool(64));
  EXPECT_EQ(owner.GetPropertyValue_int(48), 1);

  // A bool's working value is any integer; OK makes it 0 or 1.
  auto* b = static_cast<CPropertyItem_bool*>(pm->GetItem(64));
  b->m_workingValue = 5;
  b->UpdateValue(true);
  EXPECT_EQ(b->m_value, 1);
  EXPECT_EQ(b->GetGroup()->GetPage()->GetNameId(), 50002u);

  owner.SetPropertyValue_int(48, 3);
  // Unlike RestoreDefault on the manager, this acts on the values themselves and needs no
  // UpdateValues(true) afterwards.
  owner.RestoreDefaultProperties();
  EXPECT_EQ(owner.GetPropertyValue_int(48), 1);
}

// ---------------------------------------------------------------------------
// The document properties block

TEST(PropertyBlock, SavesEntriesInIdentifierOrderWithTerminator) {
  CPropertiesManager pm(false);
  CPMGenerator gen;
  gen.SetPM(&pm);
  // The items are created in falling order of identifier, so the rising order in the saved block
  // has to come from the set, not from the order of creation.
  gen.CreateItem_command(217, 32868);
  gen.CreateItem_bool(64, false, true);
  gen.CreateItem_int(48, false, 1);
  CQVFSaver saver{CString()};
  // An entry is a 4-byte identifier with the high byte first, a kind byte and the value.
  // Identifier 0 ends the block and so cannot belong to an item; an empty set is just these four
  // zero bytes.
  pm.Save(saver);
  const Bytes expected = {0, 0, 0, 48,  'i', 0, 0, 0, 1,  // 48: int 1
                          0, 0, 0, 64,  'b', 1,           // 64: bool true
                          0, 0, 0, 217,                   // 217: a command, nothing more
                          0, 0, 0, 0};
  EXPECT_EQ(SavedBytes(saver), expected);

  CPropertiesManager empty(false);
  CQVFSaver emptySaver{CString()};
  empty.Save(emptySaver);
  EXPECT_EQ(SavedBytes(emptySaver), (Bytes{0, 0, 0, 0}));
}

TEST(PropertyBlock, EveryKindRoundTripsThroughAStream) {
  CPropertiesManager source(false);
  CPMGenerator gen;
  gen.SetPM(&source);
  gen.CreateItem_bool(1, false, true);
  gen.CreateItem_int(2, false, -123456);
  gen.CreateItem_double(3, false, 4.3);
  gen.CreateItem_string(4, false, "Times New Roman \xC3\xA9", false);
  gen.CreateItem_filepath(5, false, "/a/b.qvf");
  gen.CreateItem_font(6, false, Font("Arial", -16, 700, 1));
  gen.CreateItem_dword(7, false, 0xF9EDD7);
  gen.CreateItem_command(8, 33212);
  CQVFSaver saver{CString()};
  source.Save(saver);

  CPropertiesManager target(false);
  // The target has the same identifiers and kinds but other values, so that each value checked
  // below must have been read from the stream.
  gen.SetPM(&target);
  gen.CreateItem_bool(1, false, false);
  gen.CreateItem_int(2, false, 0);
  gen.CreateItem_double(3, false, 0);
  gen.CreateItem_string(4, false, "", false);
  gen.CreateItem_filepath(5, false, "");
  gen.CreateItem_font(6, false, Font("", 0, 0, 0));
  gen.CreateItem_dword(7, false, 0);
  gen.CreateItem_command(8, 33212);
  CQVFLoader loader(&saver, nullptr);
  target.Load(loader);
  // Standing at the end shows that the terminator was consumed too and that no item read too few
  // bytes.
  EXPECT_TRUE(loader.IsAtEnd());
  EXPECT_TRUE(target.GetPropertyValue_bool(1));
  EXPECT_EQ(target.GetPropertyValue_int(2), -123456);
  EXPECT_DOUBLE_EQ(target.GetPropertyValue_double(3), 4.3);
  EXPECT_STREQ(target.GetPropertyValue_string(4), "Times New Roman \xC3\xA9");
  EXPECT_STREQ(target.GetPropertyValue_filepath(5), "/a/b.qvf");
  tagLOGFONTA f = target.GetPropertyValue_font(6);
  EXPECT_EQ(f.lfHeight, -16);
  EXPECT_EQ(f.lfWeight, 700);
  EXPECT_EQ(f.lfItalic, 1);
  EXPECT_EQ(f.lfCharSet, 2);
  EXPECT_STREQ(f.lfFaceName, "Arial");
  EXPECT_EQ(target.GetPropertyValue_dword(7), 0xF9EDD7u);
}

// Integers and doubles took one byte up to version 527 and take four, high byte first, from 528
// on. A double is in hundredths: 229 gives 2.29, and 0x01AE = 430 gives 4.3. Booleans and DWORD
// values keep their own width.
TEST(PropertyBlock, NumbersFollowTheStreamVersion) {
  struct Case {
    char kind;
    unsigned short version;
    Bytes value;
    double expected;
  };
  const Case cases[] = {
      {'i', 527, {200}, 200},                 // one byte, zero-extended
      {'i', 528, {0xFF, 0xFF, 0xFF, 0xF6}, -10},  // four bytes from 528 on
      {'d', 527, {229}, 2.29},
      {'d', 528, {0, 0, 1, 0xAE}, 4.3},       // 430
      {'b', 585, {2}, 1},                      // any non-zero byte is true
      {'2', 500, {0, 0xF9, 0xED, 0xD7}, 0xF9EDD7},  // no version test
  };
  for (const Case& c : cases) {
    // Builds a whole block around the value: identifier 5, the kind byte, the value and the
    // terminator. A value read with the wrong width would shift the terminator, which the IsAtEnd
    // check is there to notice.
    Bytes bytes = {0, 0, 0, 5, static_cast<unsigned char>(c.kind)};
    bytes.insert(bytes.end(), c.value.begin(), c.value.end());
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    CPropertiesManager pm(false);
    CPMGenerator gen;
    gen.SetPM(&pm);
    switch (c.kind) {
      case 'i': gen.CreateItem_int(5, false, 0); break;
      case 'd': gen.CreateItem_double(5, false, 0); break;
      case 'b': gen.CreateItem_bool(5, false, false); break;
      default: gen.CreateItem_dword(5, false, 0); break;
    }
    Stream s(bytes, c.version);
    pm.Load(*s.loader);
    EXPECT_TRUE(s.loader->IsAtEnd()) << c.kind << c.version;
    // The double branch makes the type of the whole expression double, so the integer -10 is
    // converted directly and does not pass through the unsigned type of the last branch.
    double got = c.kind == 'i'   ? pm.GetPropertyValue_int(5)
                 : c.kind == 'd' ? pm.GetPropertyValue_double(5)
                 : c.kind == 'b' ? pm.GetPropertyValue_bool(5)
                                 : pm.GetPropertyValue_dword(5);
    EXPECT_DOUBLE_EQ(got, c.expected) << c.kind << c.version;
  }
  // A bool loaded from 2 saves back as 1; a double saves rounded.
  CPropertyItem_bool b(nullptr, 1);
  b.m_value = 1;
  CPropertyItem_double d(nullptr, 2);
  d.m_value = 0.29;
  CQVFSaver saver{CString()};
  // An item saves only its kind byte and value; the identifier in front of an entry is written by
  // the set.
  b.Save(saver);
  d.Save(saver);
  EXPECT_EQ(SavedBytes(saver), (Bytes{'b', 1, 'd', 0, 0, 0, 29}));
}

TEST(PropertyBlock, OldFilesKeepFontsAsTheirMemoryRecord) {
  tagLOGFONTA f = Font("Courier", 10, 400, 1);
  const unsigned char* raw = reinterpret_cast<const unsigned char*>(&f);
  // Version 525: a 16-bit length and the record; a longer record is cut and
  // the rest skipped.
  Bytes bytes = {0, 0, 0, 6, 'f', 0x01, 0x20};  // 288 bytes follow
  // The old form is a plain copy of the structure, so its numbers stand in the machine's own byte
  // order, unlike the other numbers of the stream.
  bytes.insert(bytes.end(), raw, raw + sizeof f);
  // The stated length 0x0120 is 288, the 284 bytes of the record plus these four. They must be
  // skipped by the stated length, or the next identifier would be read from them and item 7 would
  // not get its 9.
  bytes.insert(bytes.end(), {0xAA, 0xBB, 0xCC, 0xDD});
  bytes.insert(bytes.end(), {0, 0, 0, 7, 'i', 9, 0, 0, 0, 0});  // one-byte integers then
  CPropertiesManager pm(false);
  CPMGenerator gen;
  gen.SetPM(&pm);
  gen.CreateItem_font(6, false, Font("", 0, 0, 0));
  gen.CreateItem_int(7, false, 0);
  Stream s(bytes, 525);
  pm.Load(*s.loader);
  tagLOGFONTA got = pm.GetPropertyValue_font(6);
  EXPECT_EQ(got.lfHeight, 10);
  EXPECT_EQ(got.lfItalic, 1);
  EXPECT_STREQ(got.lfFaceName, "Courier");
  EXPECT_EQ(pm.GetPropertyValue_int(7), 9);

  // From 526 on, the fields one by one with the face as a string record.
  CPropertyItem_font item(nullptr, 6);
  item.SetValue(f);
  CQVFSaver saver{CString()};
  item.Save(saver);
  Bytes saved = SavedBytes(saver);
  // One kind byte, five 4-byte numbers, eight single bytes, then the face: 3 bytes of string
  // header, a type and a 2-byte length, and the 7 letters of "Courier". The header thus starts at
  // 1 + 20 + 8 = 29.
  ASSERT_EQ(saved.size(), 1u + 20 + 8 + 3 + 7);
  EXPECT_EQ(saved[0], 'f');
  EXPECT_EQ(Bytes(saved.begin() + 1, saved.begin() + 5), (Bytes{0, 0, 0, 10}));
  EXPECT_EQ(saved[29], 3);  // UTF-8 string record
}

TEST(PropertyBlock, UnknownIdentifiersAreSkippedAndCutStreamsEnd) {
  CPropertiesManager pm(false);
  CPMGenerator gen;
  gen.SetPM(&pm);
  gen.CreateItem_int(48, false, 1);
  gen.CreateItem_int(64, false, 2);
  gen.CreateItem_int(65, false, 3);

  // 7777 of kind 'i' (four value bytes), 7778 a string, then 48; 65 is not
  // in the block and keeps its value.
  Bytes bytes = {0, 0, 0x1E, 0x61, 'i', 1, 2, 3, 4,
                 0, 0, 0x1E, 0x62, 's', 3, 0, 2, 'h', 'i',
                 0, 0, 0, 48, 'i', 0, 0, 0, 50,
                 0, 0, 0, 0,
                 // The hidden set's block follows.
                 0, 0, 0, 64, 'i', 0, 0, 0, 60, 0, 0, 0, 0};
  {
    Stream s(bytes, 585);
    // An unknown identifier still has to be read by its kind byte to find where its value ends:
    // four bytes for 'i', and for 's' a string record with its own length.
    pm.Load(*s.loader);
    EXPECT_EQ(pm.GetPropertyValue_int(48), 50);
    // The next block holds 60 for item 64. The value staying at 2 shows that loading stops at the
    // first terminator.
    EXPECT_EQ(pm.GetPropertyValue_int(64), 2);
    EXPECT_EQ(pm.GetPropertyValue_int(65), 3);
    // The stream stands at the next block.
    EXPECT_EQ(s.loader->GetPosition(), 32u);
  }
  // An unknown kind byte is not taken: the next identifier starts with it.
  {
    Bytes odd = {0, 0, 0x1E, 0x61, 0, 0, 0, 48, 'i', 0, 0, 0, 51, 0, 0, 0, 0};
    Stream s(odd, 585);
    pm.Load(*s.loader);
    // After 7777 the zero byte is no kind: 00 00 00 30 is read as identifier
    // 48, whose entry follows.
    EXPECT_EQ(pm.GetPropertyValue_int(48), 51);
  }
  // A block cut inside an entry ends where the data ends.
  {
    // The integer needs four bytes and only two are left, and no terminator follows. Load must
    // still return with the stream at its end; what item 64 then holds is not checked.
    Bytes cut = {0, 0, 0, 64, 'i', 0, 0};
    Stream s(cut, 585);
    pm.Load(*s.loader);
    EXPECT_TRUE(s.loader->IsAtEnd());
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
