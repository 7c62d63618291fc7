// Dialog data exchange: members into controls and back, the number checks
// per member type, range checks and the failure path through UpdateData.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "framework/foundation/CArchiveException.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "platform/windows/Application.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Moves values between member variables and the controls of this layout and checks what arrives
// and which message a bad value brings up. A test stores its exchange as a function in the dialog;
// UpdateData then runs it through DoDataExchange, with TRUE to save controls into members and
// FALSE to load members into controls. A failing exchange ends in a FALSE result, and its message
// reaches the application object, which records it. The function has to be set before UpdateData
// is called.
const char* kLayout = R"(<layout><window name="1" width="300" height="200">
  <control kind="Edit" id="1" frame="10 10 80 20"/>
  <control kind="Edit" id="2" frame="10 40 80 20"/>
  <control kind="CBox" id="3" frame="10 70 80 20" min="0" max="2"/>
  <control kind="GBut" id="4" frame="10 100 80 40" min="0" max="3"/>
  <control kind="Bton" id="5" frame="100 10 80 20" text="Title"/>
  <control kind="Slid" id="6" frame="100 40 80 20" max="100"/>
</window></layout>)";

// Takes the place of the message box: the prompt is kept as its ID, a colon and its text, and IDOK
// is returned at once, so a failing exchange does not wait for a user.
class CBoxApp : public CWinApp {
 public:
  int DoMessageBox(LPCSTR lpszPrompt, UINT, UINT nIDPrompt) override {
    shown.push_back(std::to_string(nIDPrompt) + ": " + lpszPrompt);
    return IDOK;
  }
  std::vector<std::string> shown;
};

// A dialog whose exchange is set per test.
class CExchangeWnd : public CWnd {
 public:
  // Calling an empty std::function throws, so a test must set the exchange first. The functions
  // capture locals by reference, which means a new one is needed once those locals are gone.
  void DoDataExchange(CDataExchange* pDX) override { exchange(pDX); }
  std::function<void(CDataExchange*)> exchange;
};

class DataExchangeTest : public LayoutWindowTest<CExchangeWnd> {
 protected:
  DataExchangeTest() : LayoutWindowTest(kLayout) {}
  plat::View* edit(int id) { return window->contentView()->findByID(plat::ViewID{plat::fourCC("Edit"), id}); }
  // Saves `text` from edit 1 into a member of type T; the member and whether it passed.
  template <typename T>
  std::pair<T, bool> save(const std::string& text, T start = T(77)) {
    edit(1)->setText(text);
    // The start value, 77 unless given, shows whether a refused text left the member alone.
    T member = start;
    dlg.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 1, member); };
    bool ok = dlg.UpdateData(TRUE) != FALSE;
    return {member, ok};
  }
  CBoxApp app;
};

TEST_F(DataExchangeTest, WholeNumbersPerMemberType) {
  // text, int result, passes as int
  struct IntCase {
    const char* text;
    int value;
    bool ok;
  } ints[] = {{"42", 42, true},  {"-7", -7, true},      {"", 0, true},           {"-", 0, true},
              {"12a", 77, false}, {" 1", 77, false},    {"2147483647", 2147483647, true},
              {"2147483648", 77, false}, {"-2147483649", 77, false}};
  // An empty text and a lone minus sign pass as 0, while a leading space or trailing letters fail.
  // The limits are exact: 2147483647 passes and 2147483648, one more, does not.
  for (const IntCase& c : ints) {
    auto [v, ok] = save<int>(c.text);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  // The range is that of the member's type and not of int: 40000 is above the 32767 a short can
  // hold, so 77 stays.
  EXPECT_EQ(save<short>("40000"), std::make_pair(short(77), false));
  EXPECT_EQ(save<short>("-32768"), std::make_pair(short(-32768), true));
  EXPECT_EQ(save<unsigned>("-1"), std::make_pair(77u, false));
  EXPECT_EQ(save<unsigned>("4294967295"), std::make_pair(4294967295u, true));
  EXPECT_EQ(save<BYTE>("300"), std::make_pair(BYTE(77), false));
  EXPECT_EQ(save<BYTE>("255"), std::make_pair(BYTE(255), true));
  EXPECT_EQ(save<long long>("-9223372036854775808"), std::make_pair(std::numeric_limits<long long>::min(), true));
  // One more than the largest 64-bit unsigned value, so it must be refused rather than wrap to 0.
  EXPECT_EQ(save<unsigned long long>("18446744073709551616"), std::make_pair(77ull, false));
}

TEST_F(DataExchangeTest, EachFailureShowsItsTypesMessage) {
  save<int>("x");
  save<int>("99999999999");
  save<unsigned>("-1");
  save<BYTE>("300");
  // A decimal number may not have an exponent, so this text fails although the C library would
  // read it as 100000.
  save<double>("1e5");
  // The two failures no exchange function reaches; a time exchanges nothing.
  FILETIME time{1, 2, 3};
  // The unary plus turns each lambda into a plain function pointer; without it the two would have
  // different types and could not share one list.
  for (auto fail : {+[](CDataExchange* pDX) { AfxFailMaxChars(pDX, 12); }, +[](CDataExchange* pDX) { AfxFailRadio(pDX); }}) {
    dlg.exchange = fail;
    EXPECT_FALSE(dlg.UpdateData(TRUE));
  }
  dlg.exchange = [&](CDataExchange* pDX) { DDX_Text(pDX, 1, time); };
  EXPECT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(time.lowSeconds, 3u);
  // Five failed saves and the two direct failures make seven; the time added none.
  ASSERT_EQ(app.shown.size(), 7u);
  // The first five characters are the message ID, so these checks do not depend on the wording. An
  // int gives the same message for letters as for a number too large.
  EXPECT_EQ(app.shown[0].substr(0, 5), "61712");
  EXPECT_EQ(app.shown[1].substr(0, 5), "61712");
  EXPECT_EQ(app.shown[2].substr(0, 5), "61719");
  EXPECT_EQ(app.shown[3].substr(0, 5), "61718");
  EXPECT_EQ(app.shown[4].substr(0, 5), "61713");
  EXPECT_EQ(app.shown[5].substr(0, 5), "61716");
  EXPECT_NE(app.shown[5].find("12"), std::string::npos);
  EXPECT_EQ(app.shown[6].substr(0, 5), "61717");
}

TEST_F(DataExchangeTest, DecimalsAndLoading) {
  // Reading stops at the second point and keeps 1.2; these lines check the value and not whether
  // the save passed.
  EXPECT_EQ(save<double>("1.2.3").first, 1.2);
  EXPECT_EQ(save<double>("-").first, 0.0);
  EXPECT_EQ(save<float>("2.5").first, 2.5f);
  double d = 2.345;
  int check = 3;
  int group = -1;
  CString title = "Renamed";
  int slider = 40;
  dlg.exchange = [&](CDataExchange* pDX) {
    DDX_Text(pDX, 2, d);
    DDX_Check(pDX, 3, check);
    DDX_Radio(pDX, 4, group);
    DDX_Text(pDX, 5, title);
    DDX_Slider(pDX, 6, slider);
  };
  ASSERT_TRUE(dlg.UpdateData(FALSE));
  // Decimals are shown with two places, so 2.345 is rounded.
  EXPECT_EQ(edit(2)->text(), "2.35");
  // Loading can change the member too: the bad value 3 is replaced by 0 in the variable itself.
  EXPECT_EQ(check, 0);  // outside 0 .. 2: cleared
  auto* root = window->contentView();
  // Index -1 means that no button is chosen, which the platform group stores as 0.
  EXPECT_EQ(root->findByID({plat::fourCC("GBut"), 4})->value(), 0);
  EXPECT_EQ(root->findByID({plat::fourCC("Bton"), 5})->text(), "Renamed");
  EXPECT_EQ(root->findByID({plat::fourCC("Slid"), 6})->value(), 40);
  // Saving: nothing chosen in the group gives -1; a button's title is not read back.
  title = "kept";
  // Neither the starting -1 nor a valid index, so the -1 checked below must have come from the
  // control.
  group = 5;
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(group, -1);
  EXPECT_EQ(title, CString("kept"));
}

TEST_F(DataExchangeTest, RangeChecksFailOnlyWhenSaving) {
  dlg.exchange = [&](CDataExchange* pDX) {
    // The range check takes the control at fault from this field. An exchange function would set
    // it, but none runs here before the check.
    pDX->m_idLastControl = 1;
    DDV_MinMaxInt(pDX, 11, 0, 10);
  };
  EXPECT_TRUE(dlg.UpdateData(FALSE));
  EXPECT_TRUE(app.shown.empty());
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  ASSERT_EQ(app.shown.size(), 1u);
  EXPECT_EQ(app.shown[0], "61714: Please enter a whole number between 0 and 10.");
  // Members before the failing control already hold their values.
  edit(1)->setText("5");
  edit(2)->setText("bad");
  int a = 0, b = 0;
  dlg.exchange = [&](CDataExchange* pDX) {
    DDX_Text(pDX, 1, a);
    DDX_Text(pDX, 2, b);
  };
  // The exchange stops at the first failure: edit 1 has been read into a by then, while b keeps
  // its 0.
  EXPECT_FALSE(dlg.UpdateData(TRUE));
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 0);
}

TEST_F(DataExchangeTest, BindingAControlTwiceKeepsOneObject) {
  CButton box;
  // A CButton can stand for several kinds of control, so the object is given the kind that control
  // 3 has in the layout.
  box.m_kind = plat::fourCC("CBox");
  dlg.exchange = [&](CDataExchange* pDX) { DDX_Control(pDX, 3, box); };
  ASSERT_TRUE(dlg.UpdateData(FALSE));
  // The second run meets a control that is already bound and must leave the binding as it is,
  // whichever way the data goes.
  ASSERT_TRUE(dlg.UpdateData(TRUE));
  EXPECT_EQ(dlg.GetDlgItem(3), &box);
  EXPECT_EQ(CWnd::FromHandle(box.m_hWnd), &box);
  // The button is a local and is destroyed before the fixture's dialog, so its entry under ID 3
  // and its hold on the window handle are given up first.
  dlg.m_children.erase(3);
  box.Detach();
}

}  // namespace

TEST_F(DataExchangeTest, AnExceptionOtherThanTheUsersIsShownWithItsMessage) {
  // Its own message where it has one, else the exchange's default text; the
  // user's own exception was answered already and shows nothing.
  CArchiveException schema(CArchiveException::badSchema, "tune");
  char text[256] = {};
  // Fetches the text from an exception with the same cause and file name as the one thrown below,
  // so the expected string follows the real message.
  ASSERT_TRUE(schema.GetErrorMessage(text, sizeof text));
  struct Case {
    void (*raise)();
    std::string shown;  // empty: nothing
  } cases[] = {
      {[] { AfxThrowArchiveException(CArchiveException::badSchema, "tune"); }, std::string("61879: ") + text},
      {[] { AfxThrowFileException(CFileException::diskFull, ENOSPC, "tune"); },
       "61704: The values could not be taken over."},
      {[] { AfxThrowUserException(); }, ""},
  };
  for (const Case& c : cases) {
    app.shown.clear();
    dlg.exchange = [&](CDataExchange*) { c.raise(); };
    EXPECT_FALSE(dlg.UpdateData(TRUE)) << c.shown;
    // All three cases make UpdateData return FALSE; they differ in what is shown, and an empty
    // string stands for no message at all.
    EXPECT_EQ(app.shown, c.shown.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.shown});
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
