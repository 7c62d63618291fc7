// The character record and the classifier tables read from their files.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "recognition/ocr/COCRInfo.h"
#include "recognition/ocr/COCRTableFile.h"
#include "recognition/ocr/CRejector.h"
#include "recognition/ocr/CSpecialChars.h"
#include "recognition/ocr/CStyleRecognition.h"

namespace {

// Checks the defaults, status predicates, equality and text form of the character record, then the
// reading and use of the rejector, special-character and italic tables. The table tests write
// small files into a temporary directory, load them through the classes' own loaders and compare
// single values or decisions with numbers worked out by hand. An installed table is shared by the
// whole process and picked up when an object is constructed, so the fixture uninstalls all three
// tables after each test.
TEST(COCRInfoTest, NewRecordReadsAsRejected) {
  COCRInfo info;
  EXPECT_EQ(std::string(info.Recognized), "*");
  EXPECT_EQ(info.Recognized[0], COCRInfo::REJECTED);
  EXPECT_EQ(info.Group, -1);
  EXPECT_TRUE(info.IsBad());
  EXPECT_FALSE(info.IsFiltr());
  EXPECT_FALSE(info.IsPositive());
  EXPECT_EQ(info.Umlaut, -1);
  EXPECT_FALSE(info.bInserted);
  EXPECT_TRUE(info.Rect.IsRectEmpty());
}

// Group carries the status: negative values are bad, with -2 also filtered, and the positive ones
// tested here are accepted, with 2 meaning split and 3 corrected. Each row checks all five
// predicates, so a value that leaks into a second status shows up.
TEST(COCRInfoTest, StatusPredicates) {
  struct Case {
    int group;
    bool filtr, bad, positive, split, corrected;
  } cases[] = {{-2, true, true, false, false, false}, {-1, false, true, false, false, false},
               {1, false, false, true, false, false}, {2, false, false, true, true, false},
               {3, false, false, true, false, true},  {4, false, false, true, false, false}};
  for (const Case& c : cases) {
    COCRInfo info;
    info.Group = c.group;
    EXPECT_EQ(info.IsFiltr(), c.filtr) << c.group;
    EXPECT_EQ(info.IsBad(), c.bad) << c.group;
    EXPECT_EQ(info.IsPositive(), c.positive) << c.group;
    EXPECT_EQ(info.IsSplit(), c.split) << c.group;
    EXPECT_EQ(info.IsCorrected(), c.corrected) << c.group;
  }
}

TEST(COCRInfoTest, ItalicWordsEqualityAndTextForm) {
  COCRInfo word;
  word.Recognized = "Andante";
  word.Recognized = "Largo";
  // The italic mark is not a plain flag: 3 counts as italic and 2 does not, while setItalic(true)
  // writes 1.
  word.iItalic = 3;
  EXPECT_TRUE(word.isItalic());
  word.iItalic = 2;
  EXPECT_FALSE(word.isItalic());
  word.setItalic(true);
  EXPECT_EQ(word.iItalic, 1);
  // The copy is changed in four fields that equality ignores, then in countBlack, which alone
  // makes the two records differ.
  COCRInfo other = word;
  other.Alternative = "x";
  other.sLine = 102;
  other.Umlaut = 3;
  other.bInserted = true;
  EXPECT_TRUE(other == word) << "alternative, rank, italic, umlaut and insertion do not count";
  other.countBlack = 7;
  EXPECT_FALSE(other == word);
  EXPECT_EQ(std::string(word.GetRecognized()), "Largo");
  // The text form prints left, top, width and height, so the right and bottom edges 25 and 50
  // appear as 15 and 30.
  word.Rect = CRect(10, 20, 25, 50);
  word.Group = 1;
  // The text already present shows that toString appends to the string and does not replace it;
  // the second argument, 1, goes with one tab of indentation.
  CString out = "head\n";
  word.toString(out, 1);
  EXPECT_EQ(std::string(out),
            "head\n\tRect: [10 20 15 30]\n\tRecognized: Largo\n\tAlternative: \n\tGroup: 1\n\tLine: 0\n"
            "\tsLine: 0\n\tiItalic: 1\n\tcountBlack: 0\n\tUmlaut: -1\n\tbInserted: false\n");
}

// Gives each test its own directory and removes it afterwards together with the installed tables.
// Tests create files through Write or Table, because only paths noted there are deleted.
class TableFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array is needed, since mkdtemp replaces the X characters in place with the name
    // it chose.
    char tmpl[] = "/tmp/ocr_tablesXXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
  }
  void TearDown() override {
    // The files go first, because rmdir removes only an empty directory.
    for (const std::string& f : files) std::remove(f.c_str());
    rmdir(dir.c_str());
    // Without this a table would survive into the next test, and the checks that start from "no
    // table" would depend on the order of the tests.
    CRejector::InstallTable(nullptr);
    CSpecialChars::InstallTable(nullptr);
    CStyleRecognition::InstallTable(nullptr);
  }
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = dir + "/" + name;
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before a reader gets the path. Writing the same name again replaces the old
    // content.
    std::ofstream(path) << text;
    files.push_back(path);
    return path;
  }
  // A table file of count values value(i).
  std::string Table(const std::string& file, const std::string& name, int count,
                    const std::function<std::string(int)>& value) {
    std::string text = "ocr-table " + name + " " + std::to_string(count) + "\n";
    for (int i = 0; i < count; ++i) text += value(i) + ((i % 16 == 15) ? "\n" : " ");
    return Write(file, text);
  }
  std::string dir;
  std::vector<std::string> files;
};

TEST_F(TableFileTest, RejectorLimitsAreReadInstalledAndCopied) {
  // Filled with 1 so that the 0 expected below proves that GetLims writes the limits even when
  // there is no table.
  std::vector<int> lims(CRejector::kCount, 1);
  CRejector none;
  EXPECT_FALSE(none.HasTable());
  none.GetLims(lims.data());
  EXPECT_EQ(lims[0], 0);
  std::string path = Table(CRejector::kFileName, "rejector", CRejector::kCount,
                           [](int i) { return std::to_string(i % 366 < 183 ? -i : i); });
  std::string error;
  ASSERT_TRUE(CRejector::LoadTable(path.c_str(), error)) << error;
  CRejector rejector;
  ASSERT_TRUE(rejector.HasTable());
  rejector.GetLims(lims.data());
  // Values run in blocks of 366, the first 183 of each negated: index 1 gives -1, and index 183 is
  // the first positive one.
  EXPECT_EQ(lims[1], -1);
  EXPECT_EQ(lims[183], 183);
  EXPECT_EQ(lims[CRejector::kCount - 1], CRejector::kCount - 1);
  EXPECT_EQ(std::string(CRejector::kAlphabet).find('C'), std::string::npos);
  EXPECT_EQ(std::string(CRejector::kAlphabet).size(), 53u);
  // An engine keeps the table it was built with.
  CRejector::InstallTable(nullptr);
  // The object took hold of its table when it was constructed, so uninstalling affects only
  // objects built later.
  EXPECT_TRUE(rejector.HasTable());
  EXPECT_FALSE(CRejector().HasTable());
}

TEST_F(TableFileTest, DamagedFilesAreRefusedWithAReason) {
  std::string good = "ocr-table special 3\n1 2 3\n";
  // An empty reason means the file must be accepted. The second row shows that any white space
  // separates values and that the last line needs no newline; 4294967296 is 2 to the power 32, one
  // past the widest unsigned 32-bit value.
  struct Case {
    std::string text;
    int count;
    bool integers;
    std::string reason;
  } cases[] = {
      {good, 3, true, ""},
      {"ocr-table special 3\n1\n2\t3", 3, true, ""},
      {"", 3, true, "not an OCR table"},
      {"table special 3\n1 2 3\n", 3, true, "not an OCR table"},
      {"ocr-table special\n1 2 3\n", 3, true, "not an OCR table"},
      {"ocr-table special 3 4\n1 2 3\n", 3, true, "not an OCR table"},
      {"ocr-table italic 3\n1 2 3\n", 3, true, "holds the table \"italic\""},
      {"ocr-table special 4\n1 2 3 4\n", 3, true, "holds 4 values"},
      {"ocr-table special 3\n1 2\n", 3, true, "ends after 2 of 3"},
      {"ocr-table special 3\n1 2 3 4\n", 3, true, "more than 3"},
      {"ocr-table special 3\n1 two 3\n", 3, true, "value 2 (\"two\")"},
      {"ocr-table special 3\n1 2.5 3\n", 3, true, "not a 32-bit integer"},
      {"ocr-table special 3\n1 2 4294967296\n", 3, true, "not a 32-bit integer"},
      {"ocr-table special 3\n1 2.5 -3e2\n", 3, false, ""},
      {"ocr-table special 3\n1 nan 3\n", 3, false, "not a finite number"},
      {"ocr-table special 3\n1 1e999 3\n", 3, false, "not a finite number"},
  };
  for (const Case& c : cases) {
    std::string path = Write("t.tab", c.text);
    // The stray 9 must be gone either way: success replaces it with the three values read, failure
    // leaves the vector empty.
    std::vector<double> values{9};
    std::string error;
    bool ok = COCRTableFile::Read(path.c_str(), "special", c.count, c.integers, values, error);
    EXPECT_EQ(ok, c.reason.empty()) << c.text;
    if (ok) {
      EXPECT_EQ(values.size(), 3u);
    } else {
      EXPECT_TRUE(values.empty()) << c.text;
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
  }
  std::vector<double> values;
  std::string error;
  EXPECT_FALSE(COCRTableFile::Read((dir + "/missing.tab").c_str(), "special", 3, true, values, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos);
  // A damaged file keeps the installed table.
  std::string path = Table("s.tab", "special", CSpecialChars::kCount, [](int) { return "0"; });
  ASSERT_TRUE(CSpecialChars::LoadTable(path.c_str(), error)) << error;
  // The name is right but the count is not the one the class asks for, so loading fails and the
  // zero table installed just before stays in use.
  std::string bad = Write("bad.tab", "ocr-table special 5\n");
  EXPECT_FALSE(CSpecialChars::LoadTable(bad.c_str(), error));
  EXPECT_TRUE(CSpecialChars().HasTable());
}

TEST_F(TableFileTest, SpecialCharactersPassWhenEveryFeatureLiesWithinItsLimits) {
  // Slot s accepts features s .. s + 10 (every one of them).
  auto value = [](int i) {
    // A slot takes 366 values, 183 lower limits and then 183 upper ones: value 366 is the first
    // lower limit of slot 1, and value 549 its first upper limit, 11.
    int slot = i / 366, k = i % 366;
    return std::to_string(k < 183 ? slot : slot + 10);
  };
  std::string error;
  auto table = CSpecialChars::ReadTable(Table("s.tab", "special", CSpecialChars::kCount, value).c_str(), error);
  ASSERT_TRUE(table) << error;
  // ReadTable hands the table over without installing it, which is why the default-constructed
  // object at the end of the test still finds none.
  CSpecialChars sc(table);
  CVector f(183);
  for (int i = 0; i < 183; ++i) f.SetA(i, 5);
  // The answer is 53 plus the slot number. With every feature at 5, slots 0, 2 and 5 accept, slot
  // 5 just at its lower limit.
  EXPECT_EQ(sc.CheckSC(0, f, '('), 53);
  EXPECT_EQ(sc.CheckSC(0, f, '?'), 55);
  EXPECT_EQ(sc.CheckSC(0, f, '='), 58);
  EXPECT_EQ(sc.CheckSC(0, f, ':'), -1) << "slot 6 starts at 6";
  EXPECT_EQ(sc.CheckSC(0, f, '&'), -1);
  EXPECT_EQ(sc.CheckSC(0, f, 'a'), -1);
  // A single feature is enough to refuse: 16 exceeds the upper limit 10 of slot 0 and 15 of slot
  // 5.
  f.SetA(182, 16);
  EXPECT_EQ(sc.CheckSC(0, f, '('), -1) << "feature 182 above its upper limit";
  EXPECT_EQ(sc.CheckSC(0, f, '='), -1);
  // At 12 the slots 6 (6 to 16), 10 (10 to 20) and 11 (11 to 21) accept.
  for (int i = 0; i < 183; ++i) f.SetA(i, 12);
  EXPECT_EQ(sc.CheckSC(0, f, '&'), 63);
  EXPECT_EQ(sc.CheckSC(0, f, ':'), 59);
  EXPECT_EQ(sc.CheckSC(0, f, '\0'), 64) << "the first empty slot";
  EXPECT_EQ(CSpecialChars().CheckSC(0, f, '('), -1) << "no table installed";
}

TEST_F(TableFileTest, ItalicUnitLeavesOutFeature146) {
  auto t = std::make_shared<CStyleRecognition::Table>();
  for (int i = 0; i < 183; ++i) {
    t->italic03Shift[i] = 0;
    t->italic03Scale[i] = 1;
  }
  for (int i = 0; i < 182; ++i) t->italic03Weights[i] = 0;
  t->italic03Weights[146] = 1;  // input 146 is feature 147
  t->italic03Thresholds = 10;
  CStyleRecognition unit(t);
  CVector f(183);
  // Feature 146 is no input of the unit, so even 50 leaves the sum at 0 - 10, below zero and not
  // italic.
  f.SetA(146, 50);
  EXPECT_EQ(unit.RecognizeStyle(f), 0);
  f.SetA(147, 10);
  EXPECT_EQ(unit.RecognizeStyle(f), 1) << "s = 10 - 10 = 0 counts as italic";
  double in[183] = {}, out[182] = {};
  // Here the array holds inputs, not features, so index 146 meets the weight 1 directly and 12 -
  // 10 = 2 is written to out[0].
  in[146] = 12;
  unit.italic03Run(in, out, 1);
  EXPECT_DOUBLE_EQ(out[0], 2.0);
  unit.italic03Run(in, out, 2);
  EXPECT_EQ(out[146], 1.0);
  unit.italic03Run(in, out, 3);
  EXPECT_EQ(out[0], 0.0);
  EXPECT_EQ(CStyleRecognition().RecognizeStyle(f), 0) << "no table: nothing is italic";
  // The file holds the shifts, the scales, the weights and the threshold in that order.
  std::string path = Table(CStyleRecognition::kFileName, "italic", CStyleRecognition::kCount,
                           [](int i) { return i < 183 ? "0.5" : i < 366 ? "2" : i < 548 ? "0.25" : "-1.5"; });
  std::string error;
  ASSERT_TRUE(CStyleRecognition::LoadTable(path.c_str(), error)) << error;
  CStyleRecognition loaded;
  double ones[183];
  for (double& v : ones) v = 1;
  loaded.italic03Run(ones, out, 1);
  // Each input is scaled before it is shifted, 1 * 2 + 0.5 = 2.5, and subtracting the threshold
  // -1.5 adds 1.5: 113.75 + 1.5 = 115.25.
  EXPECT_DOUBLE_EQ(out[0], 182 * 0.25 * 2.5 + 1.5);
}

TEST_F(TableFileTest, EnginesOnSeveralThreadsReadTheSameTable) {
  std::string path = Table("r.tab", "rejector", CRejector::kCount, [](int i) { return std::to_string(i); });
  std::string error;
  ASSERT_TRUE(CRejector::LoadTable(path.c_str(), error));
  std::vector<std::thread> workers;
  // Each worker writes only its own element and the sums are read after the joins, so no lock is
  // needed.
  std::vector<int> sums(4, 0);
  for (int w = 0; w < 4; ++w)
    workers.emplace_back([&sums, w] {
      std::vector<int> lims(CRejector::kCount);
      CRejector().GetLims(lims.data());
      sums[w] = lims[100] + lims[19397];
    });
  for (auto& t : workers) t.join();
  for (int s : sums) EXPECT_EQ(s, 100 + 19397);
}

}  // namespace
