// The expression library file as it is read (sections, entries, short and
// overlong lines), the library shipped in the resources, and the dialog:
// the language follows a preset expression, the list follows the language,
// and the meaning follows what is typed, whatever language is chosen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/windows/CComboBox.h"
#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "ui/CExpressionDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace fs = std::filesystem;

namespace {

// Runs during static initialization, so the resources folder can be found when the shipped library
// is read.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// A list entry as plain strings, so whole lists can be compared at once. The language numbers are
// 0 Italian, 1 German, 2 French and 3 English.
struct Entry {
  int language;
  std::string expression, description;
  bool operator==(const Entry& o) const {
    return language == o.language && expression == o.expression && description == o.description;
  }
};
// Lets a failed comparison print its entries readably. It stands in the namespace of Entry, where
// the test library's printing can find it.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << e.language << " '" << e.expression << "' '" << e.description << "'";
}

// Copies the entries in list order, which matters to the tests because a lookup takes the first
// match.
std::vector<Entry> Entries(const CExpressionList& list) {
  std::vector<Entry> entries;
  POSITION pos = list.GetHeadPosition();
  while (pos != nullptr) {
    // GetNext gives the element at pos and moves pos on. After the last element pos is null, which
    // ends the loop.
    const CExpressionEntity* e = list.GetNext(pos);
    entries.push_back({e->m_nLanguage, e->m_strExpression.GetString(), e->m_strDescription.GetString()});
  }
  return entries;
}

// A file with the given text that lives as long as the object, so each case reads its own file and
// leaves nothing behind.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& text) {
    // An array and not a pointer to a literal, because mkstemp writes the chosen name over the Xs.
    char pattern[] = "/tmp/expressions-XXXXXX";
    const int fd = ::mkstemp(pattern);
    EXPECT_GE(fd, 0);
    ::close(fd);
    m_path = pattern;
    // The unnamed stream is closed at the end of the statement, so the text is on disk before the
    // constructor returns.
    std::ofstream(m_path, std::ios::binary) << text;
  }
  ~ScratchFile() { fs::remove(m_path); }
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// Each case writes a small library and compares the full list, so an entry too many fails as well
// as one that is wrong.
TEST(ExpressionListTest, ReadsSectionsAndEntriesAsWritten) {
  // Spaces at the ends of a line are dropped and those beside the bar are kept: "  molto | very  "
  // gives "molto " and " very". The length is taken after that trimming, so "   x|y  " counts 3
  // characters and is passed over. In the overlong case "lungo|" uses 6 of the kMaxLine
  // characters, which leaves kMaxLine - 6 for the meaning.
  const struct {
    const char* name;
    std::string text;
    std::vector<Entry> entries;
  } cases[] = {
      {"entries before any header are Italian; a header in mixed case chooses its language",
       "adagio|slow\n@German\nlangsam|slow\n",
       {{0, "adagio", "slow"}, {1, "langsam", "slow"}}},
      {"an unknown header keeps the language in force",
       "@french\nvif|lively\n@latin\nlento|slow\n@ENGLISH\nslowly|slow\n",
       {{2, "vif", "lively"}, {2, "lento", "slow"}, {3, "slowly", "slow"}}},
      {"the expression ends at the first bar, the meaning keeps the second",
       "a|b|c\n  molto | very  \r\n",
       {{0, "a", "b|c"}, {0, "molto ", " very"}}},
      {"a line without a bar is all meaning; lines of 3 characters or fewer are passed over",
       "tempo primo\nab|\n   x|y  \n\n",
       {{0, "", "tempo primo"}}},
      {"a header line is never an entry, and the last line needs no line feed",
       "@italian\n@italian|x\nfine|end",
       {{0, "fine", "end"}}},
      {"an overlong line is cut and the line after it is read whole",
       "lungo|" + std::string(3000, 'x') + "\ndopo|after\n",
       {{0, "lungo", std::string(CExpressionList::kMaxLine - 6, 'x')}, {0, "dopo", "after"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFile file(c.text);
    CExpressionList list;
    ASSERT_TRUE(list.Load(file.path().c_str()));
    EXPECT_EQ(Entries(list), c.entries);
  }
  CExpressionList list;
  // A file that cannot be opened gives false and leaves the list empty.
  EXPECT_FALSE(list.Load("/nonexistent/expressions.mdt"));
  EXPECT_TRUE(list.IsEmpty());
}

// "ruhig" appears twice: the German entry comes first in the file, so both lookups answer from it.
// An unknown term gives language 0, the same number as Italian, and an empty meaning, so only the
// meaning shows that nothing was found.
TEST(ExpressionListTest, LookupsIgnoreCaseAndTakeTheFirstMatch) {
  ScratchFile file("@german\nRuhig|calmly\n@english\nruhig|(not English)\nlively|fast\n");
  CExpressionList list;
  ASSERT_TRUE(list.Load(file.path().c_str()));
  EXPECT_EQ(list.FindLanguage("RUHIG"), 1);
  EXPECT_EQ(list.FindDescription("ruhig"), CString("calmly"));
  EXPECT_EQ(list.FindLanguage("Lively"), 3);
  EXPECT_EQ(list.FindLanguage("unknown"), 0);
  EXPECT_EQ(list.FindDescription("unknown"), CString(""));
}

// The library the application ships: every line an entry with a term and a
// meaning, each language present, no term twice within a language.
TEST(ExpressionListTest, TheShippedLibraryHoldsEveryLanguage) {
  const std::string path = plat::BundleResourcesFolder() + "/" + CExpressionDlg::kLibraryName;
  CExpressionList list;
  ASSERT_TRUE(list.Load(path.c_str())) << path;
  // Pairs of language and term, so the same word may appear in two languages. The insertion
  // reports false for a repeat within one.
  std::set<std::pair<int, std::string>> seen;
  int perLanguage[4] = {0, 0, 0, 0};
  for (const Entry& e : Entries(list)) {
    EXPECT_FALSE(e.expression.empty()) << e;
    EXPECT_FALSE(e.description.empty()) << e;
    EXPECT_TRUE(seen.insert({e.language, e.expression}).second) << e;
    ++perLanguage[e.language];
  }
  // At least five entries per language, so a header that was not recognised would show as a
  // language with too few.
  for (int k = 0; k < 4; ++k) EXPECT_GE(perLanguage[k], 5) << k;
  EXPECT_EQ(list.FindDescription("Allegro"), CString("fast, lively"));
}

// Replaces only the place the library is read from. The tests set m_path before Create, so the
// dialog reads the scratch file or the missing path.
class LibraryDlg : public CExpressionDlg {
 public:
  std::string m_path;

 protected:
  CString LibraryPath() const override { return m_path.c_str(); }
};

class ExpressionDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    // The language is a static member and outlives each dialog. Setting it to Italian here keeps
    // one test's choice from deciding what the next one opens with.
    CExpressionDlg::m_nLanguage = 0;
  }
  // The list as the user would see it, in the order of the combo box.
  static std::vector<std::string> Offered(CExpressionDlg& dialog) {
    std::vector<std::string> texts;
    for (int i = 0; i < dialog.m_ComboBox.GetCount(); ++i) {
      CString text;
      dialog.m_ComboBox.GetLBText(i, text);
      texts.push_back(text.GetString());
    }
    return texts;
  }
  static std::string Meaning(CExpressionDlg& dialog) {
    CString text;
    dialog.GetDlgItemText(CExpressionDlg::IDC_DESCRIPTION, text);
    return text.GetString();
  }
  // Written anew for each test: two Italian entries, one German and one French, so the offered
  // list shows which language is in force.
  ScratchFile m_file{"@italian\nlento|slow\npresto|very fast\n@german\nlangsam|slow\n@french\nvif|lively\n"};
};

TEST_F(ExpressionDlgTest, APresetExpressionChoosesItsLanguageForThisAndTheNextOpening) {
  {
    LibraryDlg dialog;
    dialog.m_path = m_file.path();
    // Differs from the library's "langsam" in its capital, so the preset is found only if case is
    // ignored.
    dialog.m_strExpression = "Langsam";
    ASSERT_TRUE(dialog.Create(CExpressionDlg::IDD));
    EXPECT_EQ(CExpressionDlg::m_nLanguage, 1);
    // The radio buttons 1179 to 1182 stand for languages 0 to 3, so German is 1179 + 1 = 1180.
    EXPECT_EQ(dialog.GetCheckedRadioButton(1179, 1182), 1180);
    EXPECT_EQ(Offered(dialog), (std::vector<std::string>{"langsam"}));
    EXPECT_EQ(Meaning(dialog), "slow");
    // Another language: its list, the typed text kept.
    dialog.CheckRadioButton(1179, 1182, 1181);
    // Checking the button only moves the mark. The command tells the dialog that a choice was
    // made, and its list changes on that.
    dialog.SendMessage(WM_COMMAND, 1181, 0);
    EXPECT_EQ(CExpressionDlg::m_nLanguage, 2);
    EXPECT_EQ(Offered(dialog), (std::vector<std::string>{"vif"}));
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    // OK gives back the text as it was preset, with its capital, although the French list now on
    // offer does not hold it.
    EXPECT_EQ(dialog.m_strExpression, CString("Langsam"));
    dialog.DestroyWindow();
  }
  // Reopened with nothing preset: the language chosen last.
  LibraryDlg dialog;
  dialog.m_path = m_file.path();
  ASSERT_TRUE(dialog.Create(CExpressionDlg::IDD));
  // With no preset expression the static language decides: 2 was chosen in the first dialog, so
  // button 1181 is checked here.
  EXPECT_EQ(dialog.GetCheckedRadioButton(1179, 1182), 1181);
  EXPECT_EQ(Offered(dialog), (std::vector<std::string>{"vif"}));
  EXPECT_EQ(Meaning(dialog), "");
  dialog.DestroyWindow();
}

// Italian stays chosen throughout. "vif" stands only in the French section, and its meaning is
// still found, without the language changing.
TEST_F(ExpressionDlgTest, TheMeaningFollowsWhatIsTypedInAnyLanguage) {
  LibraryDlg dialog;
  dialog.m_path = m_file.path();
  ASSERT_TRUE(dialog.Create(CExpressionDlg::IDD));
  EXPECT_EQ(Offered(dialog), (std::vector<std::string>{"lento", "presto"}));
  const struct {
    const char* typed;
    const char* meaning;
  } cases[] = {{"PRESTO", "very fast"}, {"vif", "lively"}, {"prestissimo", ""}, {"", ""}};
  for (const auto& c : cases) {
    dialog.SetDlgItemText(CExpressionDlg::IDC_EXPRESSION, c.typed);
    // The handler is called directly once the text is set, so the meaning is brought up to date
    // whether or not setting the text reports a change.
    dialog.OnExpressionChange();
    EXPECT_EQ(Meaning(dialog), c.meaning) << c.typed;
    EXPECT_EQ(CExpressionDlg::m_nLanguage, 0) << c.typed;
  }
  // Choosing from the list does the same.
  ASSERT_TRUE(plat::TextField::of(dialog.m_ComboBox.PlatformView())->chooseItem(0));
  EXPECT_EQ(Meaning(dialog), "slow");
  dialog.DestroyWindow();
}

// The dialog must still open when the library cannot be read, with nothing on offer and no meaning
// for the preset word.
TEST_F(ExpressionDlgTest, AMissingLibraryLeavesTheListEmpty) {
  LibraryDlg dialog;
  dialog.m_path = "/nonexistent/expressions.mdt";
  dialog.m_strExpression = "presto";
  ASSERT_TRUE(dialog.Create(CExpressionDlg::IDD));
  EXPECT_EQ(dialog.m_ComboBox.GetCount(), 0);
  EXPECT_EQ(Meaning(dialog), "");
  dialog.DestroyWindow();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
