// The string table, message boxes through the alert interface, and the
// formatting helpers.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Files.h"
#include "framework/foundation/Win32Resources.h"
#include "platform/windows/Alert.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using plat::AlertKind;
using plat::HeadlessAlerts;

// The result is the length without the terminator: 6 for "Cancel". An identifier missing from the
// table yields its own decimal digits, so 31005 gives five characters and not a failure.
TEST(LoadStringA, FindsTextsAndAnswersMissingIdentifiersWithTheirDigits) {
  char buf[64];
  EXPECT_EQ(LoadStringA(nullptr, 24603, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "Cancel");
  EXPECT_EQ(LoadStringA(nullptr, 31005, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "31005");
  // A text that does not fit is not cut: the buffer is left empty.
  std::memset(buf, 'x', sizeof buf);
  // Five digits and a terminator need six bytes, so four are too few. The fill with 'x' makes sure
  // that the empty string was written by this call.
  EXPECT_EQ(LoadStringA(nullptr, 31005, buf, 4), 0);
  EXPECT_STREQ(buf, "");
  // The exact fit: two letters and the terminator in three bytes.
  EXPECT_EQ(LoadStringA(nullptr, 24604, buf, 3), 2);
  EXPECT_STREQ(buf, "OK");
  EXPECT_EQ(LoadStringA(nullptr, 24604, nullptr, 3), 0);
  EXPECT_EQ(LoadStringW(nullptr, 24604, nullptr, 0), 0);
}

// Queued answers and recorded alerts are static state shared by the tests, so they are cleared on
// both sides of each one; a leftover answer would otherwise be given to the next test's first box.
class MessageBoxA_ : public ::testing::Test {
 protected:
  void SetUp() override { HeadlessAlerts::Reset(); }
  void TearDown() override { HeadlessAlerts::Reset(); }
};

struct ButtonCase {
  UINT type;
  std::vector<std::string> titles;  // default, cancel, other
  int answers[4];                   // for hits 0 (none), 1, 2, 3
  int escape;                       // the button Escape answers
};

// Every button set is tried with every hit. The default button need not be the first one named in
// the set: for MB_ABORTRETRYIGNORE it is Retry, so hit 1 answers IDRETRY and hit 2 IDABORT.
TEST_F(MessageBoxA_, ButtonSetsTitlesAndAnswers) {
  const ButtonCase cases[] = {
      {MB_OK, {"OK", "", ""}, {IDOK, IDOK, IDOK, IDOK}, plat::kAlertCancelButton},
      {MB_OKCANCEL, {"OK", "Cancel", ""}, {0, IDOK, IDCANCEL, 0}, plat::kAlertCancelButton},
      {MB_ABORTRETRYIGNORE, {"Retry", "Abort", "Ignore"}, {IDABORT, IDRETRY, IDABORT, IDIGNORE},
       plat::kAlertCancelButton},
      // Escape is Cancel here, not No.
      {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}, {IDNO, IDYES, IDNO, IDCANCEL}, plat::kAlertOtherButton},
      {MB_YESNO, {"Yes", "No", ""}, {IDNO, IDYES, IDNO, IDNO}, plat::kAlertCancelButton},
      {MB_RETRYCANCEL, {"Retry", "Cancel", ""}, {IDCANCEL, IDRETRY, IDCANCEL, IDCANCEL}, plat::kAlertCancelButton},
  };
  for (const ButtonCase& c : cases) {
    for (int hit = 0; hit <= 3; ++hit) {
      SCOPED_TRACE("type " + std::to_string(c.type) + " hit " + std::to_string(hit));
      // The answer must be queued first, because MessageBoxA returns the result directly and
      // nothing can press a button in between.
      HeadlessAlerts::QueueAnswer(hit);
      EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.answers[hit]);
      // Taking the list also empties it, so exactly one alert is expected on each pass.
      std::vector<plat::AlertRequest> shown = HeadlessAlerts::TakeShown();
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0].defaultButton, c.titles[0]);
      EXPECT_EQ(shown[0].cancelButton, c.titles[1]);
      EXPECT_EQ(shown[0].otherButton, c.titles[2]);
      EXPECT_EQ(shown[0].escapeButton, c.escape);
    }
  }
}

TEST_F(MessageBoxA_, ButtonSetsBeyondTheSixShowNothing) {
  // The low four bits choose the button set, and only 0 to 5 exist. 0x36 is set 6 with the
  // exclamation icon, so a valid icon does not rescue an unknown set.
  for (UINT type : {6u, 7u, 15u, 0x36u}) EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, type), 0);
  EXPECT_TRUE(HeadlessAlerts::TakeShown().empty());
}

// Only the question, exclamation and information icons lead away from Stop. No icon at all and
// unassigned values such as 0x50 and 0xF0 end up as Stop as well.
TEST_F(MessageBoxA_, IconBitsChooseTheAlertKind) {
  const struct {
    UINT type;
    AlertKind kind;
  } cases[] = {
      {MB_OK, AlertKind::Stop},
      {MB_ICONSTOP, AlertKind::Stop},
      {MB_YESNO | MB_ICONQUESTION, AlertKind::Note},
      {MB_YESNO | MB_ICONEXCLAMATION, AlertKind::Caution},
      {MB_ICONINFORMATION, AlertKind::Plain},
      {0x50, AlertKind::Stop},
      {0xF0, AlertKind::Stop},
  };
  for (const auto& c : cases) {
    MessageBoxA(nullptr, "text", nullptr, c.type);
    std::vector<plat::AlertRequest> shown = HeadlessAlerts::TakeShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, c.kind) << "type " << c.type;
  }
}

// With an empty or null caption the text moves up into the message and the informative text stays
// empty.
TEST_F(MessageBoxA_, CaptionBecomesTheMessageAndTextTheInformativeText) {
  MessageBoxA(nullptr, "The file is damaged.", "Open", MB_OK);
  MessageBoxA(nullptr, "The file is damaged.", "", MB_OK);
  // 0x8E cannot follow an ASCII letter in UTF-8, so the text is converted and the byte comes out
  // as the two-byte UTF-8 form of é.
  MessageBoxA(nullptr, "caf\x8E", nullptr, MB_OK);  // not UTF-8: the application encoding
  std::vector<plat::AlertRequest> shown = HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].message, "Open");
  EXPECT_EQ(shown[0].informative, "The file is damaged.");
  EXPECT_EQ(shown[1].message, "The file is damaged.");
  EXPECT_EQ(shown[1].informative, "");
  EXPECT_EQ(shown[2].message, "caf\xC3\xA9");
}

TEST_F(MessageBoxA_, AfxMessageBoxAddsTheExclamationAndTheApplicationCaption) {
  // Only the first box has a queued answer; the two after it get their default buttons, Retry and
  // OK.
  HeadlessAlerts::QueueAnswer(plat::kAlertCancelButton);
  EXPECT_EQ(AfxMessageBox("Save changes?", MB_YESNOCANCEL), IDNO);
  EXPECT_EQ(AfxMessageBox(24604, MB_RETRYCANCEL), IDRETRY);  // no icon added to this set
  // An icon given by the caller is kept, so this alert stays Stop instead of turning into Caution.
  EXPECT_EQ(AfxMessageBox("stop", MB_OK | MB_ICONSTOP), IDOK);
  std::vector<plat::AlertRequest> shown = HeadlessAlerts::TakeShown();
  ASSERT_EQ(shown.size(), 3u);
  char app[MAX_PATH];
  ASSERT_GT(GetModuleFileName(nullptr, app, sizeof app), 0u);
  EXPECT_EQ(shown[0].message, app);
  EXPECT_EQ(shown[0].informative, "Save changes?");
  EXPECT_EQ(shown[0].kind, AlertKind::Caution);
  EXPECT_EQ(shown[1].informative, "OK");
  EXPECT_EQ(shown[1].kind, AlertKind::Stop);
  EXPECT_EQ(shown[2].kind, AlertKind::Stop);
}

// The handler is installed as a plain function and cannot capture anything, so it reports through
// these globals.
int g_handlerCalls = 0;
UINT g_handlerHelp = 0;
int RecordingHandler(LPCSTR, UINT, UINT nIDHelp) {
  ++g_handlerCalls;
  g_handlerHelp = nIDHelp;
  return IDYES;
}

TEST_F(MessageBoxA_, AfxMessageBoxGoesThroughTheApplicationsHandler) {
  AfxSetDoMessageBoxHandler(RecordingHandler);
  EXPECT_EQ(AfxMessageBox(24601, MB_YESNO), IDYES);
  EXPECT_EQ(g_handlerHelp, 24601u);  // the help identifier defaults to the prompt
  EXPECT_EQ(AfxMessageBox(24601, MB_YESNO, 7), IDYES);
  EXPECT_EQ(g_handlerHelp, 7u);
  // The handler applies to the whole process; left in place, it would take over the message boxes
  // of later tests.
  AfxSetDoMessageBoxHandler(nullptr);
  EXPECT_EQ(g_handlerCalls, 2);
  EXPECT_TRUE(HeadlessAlerts::TakeShown().empty());
}

// A placeholder is '%' with one character: 1 to 9 for the first nine arguments, then capital
// letters from A for the tenth. With twelve arguments %9 gives "8", %A "nine" and %C "eleven". An
// index past the count prints '?', a null argument prints nothing, and a '%' that starts no
// placeholder stays as it is.
TEST(AfxFormatStrings, ReplacesPlaceholders) {
  const char* two[] = {"a", "b"};
  const char* withNull[] = {"a", nullptr};
  const char* many[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "nine", "ten", "eleven"};
  const struct {
    const char* format;
    const char* const* args;
    int count;
    const char* expected;
  } cases[] = {
      {"%1 and %3", two, 2, "a and ?"},
      {"%%1", two, 2, "%a"},
      {"%2%1", two, 2, "ba"},
      {"[%2]", withNull, 2, "[]"},
      {"100% %x %", two, 2, "100% %x %"},
      {"%9 %A %C %Z", many, 12, "8 nine eleven ?"},
      {"", two, 2, ""},
  };
  for (const auto& c : cases) {
    // Starts with text in it, so that a result appended instead of replaced would show.
    CString out("previous");
    AfxFormatStrings(out, c.format, c.args, c.count);
    EXPECT_STREQ(out, c.expected) << c.format;
    EXPECT_EQ(out.GetLength(), static_cast<int>(std::strlen(c.expected)));
  }
}

TEST(AfxFormatStrings, FromTheStringTable) {
  CString out("unchanged");
  // LoadStringA would answer this identifier with its digits, but formatting treats it as missing
  // and leaves the output alone.
  AfxFormatString1(out, 31005, "x");  // not in the table
  EXPECT_STREQ(out, "unchanged");
  AfxFormatString1(out, 61877, "song.qvf");
  EXPECT_STREQ(out, "song.qvf has an invalid format.");
  // The text has no placeholders, so both arguments are ignored.
  AfxFormatString2(out, 24604, "x", "y");
  EXPECT_STREQ(out, "OK");
}

// An empty field between two separators still counts, so "x,,y" has three fields, and an empty
// text has one. An index past the last field answers FALSE and empties the output.
TEST(AfxExtractSubString, Fields) {
  const struct {
    const char* full;
    int index;
    char sep;
    BOOL result;
    const char* field;
  } cases[] = {
      {"a\nb\nc", 0, '\n', TRUE, "a"},  {"a\nb\nc", 1, '\n', TRUE, "b"},
      {"a\nb\nc", 2, '\n', TRUE, "c"},  {"a\nb\nc", 3, '\n', FALSE, ""},
      {"x,,y", 1, ',', TRUE, ""},       {"x,,y", 2, ',', TRUE, "y"},
      {"", 0, ',', TRUE, ""},           {"abc", 1, '\0', FALSE, ""},
  };
  for (const auto& c : cases) {
    CString out("old");
    EXPECT_EQ(AfxExtractSubString(out, c.full, c.index, c.sep), c.result) << c.full << " " << c.index;
    EXPECT_STREQ(out, c.field);
  }
  CString out("old");
  // A null text also answers FALSE but leaves the output untouched, unlike an index that is too
  // high.
  EXPECT_FALSE(AfxExtractSubString(out, nullptr, 0, ','));
  EXPECT_STREQ(out, "old");
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
