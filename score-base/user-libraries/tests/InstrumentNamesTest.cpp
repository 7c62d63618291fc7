// Program and drum-key names: the name sets, custom names and their ".CIF"
// files, pitch combo boxes.
#include <string>

#include <gtest/gtest.h>

#include "framework/windows/CComboBox.h"
#include "platform/windows/Application.h"
#include "platform/windows/Window.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "score-base/user-libraries/tests/UiDataTestSupport.h"

namespace {

// The application's hidden preference 147 for one test.
class ScopedNamePreference {
 public:
  // The item is created with an empty path before the owner becomes the global one, so the code
  // under test finds it in place.
  ScopedNamePreference() {
    m_owner.InitializeHiddenProperties(false);
    m_owner.CreateItem_string(CMidiInstruments::kNameFilePreference, false, "", false);
    g_Properties.SetOwner(&m_owner);
  }
  // Runs before m_owner is destroyed, so the global does not keep a pointer to a dead object.
  ~ScopedNamePreference() { g_Properties.SetOwner(nullptr); }
  CString Path() { return m_owner.GetHiddenPropertyValue_string(CMidiInstruments::kNameFilePreference); }

 private:
  IPropertiesOwner m_owner;
};

}  // namespace

TEST(CMidiInstrumentsTest, NameSets) {
  EXPECT_EQ(CMidiInstruments::GetInstrName(0, INSTR_GM), CString("Acoustic Grand Piano"));
  EXPECT_EQ(CMidiInstruments::GetInstrName(127, INSTR_SYNTHESIZER), CString("Gunshot"));
  // Programs count from 0 but are shown from 1: program 40 reads "041".
  EXPECT_EQ(CMidiInstruments::GetInstrName(40, INSTR_GM_NUMBERED), CString("041 Violin"));
  // One past the last program. A number without a name gives a placeholder showing n + 1, here
  // 129.
  EXPECT_EQ(CMidiInstruments::GetInstrName(128, INSTR_GM), CString(" - 129 - "));
  for (int n : {0, 64, 127}) {
    CString expected;
    expected.Format(" - %u - ", n + 1);
    EXPECT_EQ(CMidiInstruments::GetInstrName(n, INSTR_NUMBERS), expected);
    EXPECT_EQ(CMidiInstruments::GetDrumName(n, DRUM_NUMBERS), expected);
  }
  // Keys 34 and 82 lie just outside the named range of 35 to 81, so both give placeholders.
  EXPECT_EQ(CMidiInstruments::GetDrumName(34, DRUM_GM), CString(" - 35 - "));
  EXPECT_EQ(CMidiInstruments::GetDrumName(35, DRUM_GM), CString("Acoustic Bass Drum"));
  EXPECT_EQ(CMidiInstruments::GetDrumName(81, DRUM_EXTERNAL), CString("Open Triangle"));
  EXPECT_EQ(CMidiInstruments::GetDrumName(82, DRUM_GM), CString(" - 83 - "));
  EXPECT_EQ(CMidiInstruments::GetInstrSetName(INSTR_GM), CString("General MIDI"));
  EXPECT_EQ(CMidiInstruments::GetDrumSetName(DRUM_CUSTOM), CString("Custom Drum Names"));
  // A set number read from a damaged file names nothing.
  EXPECT_EQ(CMidiInstruments::GetInstrName(5, static_cast<INSTR_IDENT>(300)), CString(" - 6 - "));
  EXPECT_EQ(CMidiInstruments::GetDrumName(36, static_cast<DRUM_IDENT>(-2)), CString(" - 37 - "));
  // Sets 0 to 11 have titles. For an unknown set the title is empty, while the name lookups above
  // still give a placeholder.
  EXPECT_TRUE(CMidiInstruments::GetInstrSetName(static_cast<INSTR_IDENT>(12)).IsEmpty());
  for (int set = 0; set < 12; ++set) EXPECT_FALSE(CMidiInstruments::GetInstrSetName(INSTR_IDENT(set)).IsEmpty());
}

TEST(CMidiInstrumentsTest, CustomNamesAndNameFiles) {
  ScopedHome home;
  ScopedNamePreference preference;
  // The custom names are static state shared by the calls below, so the test starts by filling
  // them with known defaults.
  CMidiInstruments::CreateDefaultCustom();
  EXPECT_EQ(CMidiInstruments::GetInstrName(1, INSTR_CUSTOM), CString("Bright Acoustic Piano"));
  EXPECT_EQ(CMidiInstruments::GetDrumName(36, DRUM_CUSTOM), CString("Bass Drum 1"));
  // Key 0 has no General MIDI name, so the placeholder itself becomes the custom text and is saved
  // like any other name.
  EXPECT_EQ(CMidiInstruments::GetDrumName(0, DRUM_CUSTOM), CString(" - 1 - "));
  CMidiInstruments::SetCustomInstrName(5, "My Piano");
  // 128 and -1 lie just outside the table on either side. Both calls must leave it unchanged.
  CMidiInstruments::SetCustomInstrName(128, "ignored");
  CMidiInstruments::SetCustomDrumName(-1, "ignored");

  const std::string path = home.UserFolder() + "names.CIF";
  ASSERT_TRUE(CMidiInstruments::SaveInstrNames(INSTR_CUSTOM, DRUM_CUSTOM, path.c_str()));
  // A successful save also records its path in the preference, which start-up reads later.
  EXPECT_EQ(std::string(preference.Path()), path);
  const std::string written = ReadFileBytes(path);
  // Position 0 means that nothing precedes the section line.
  EXPECT_EQ(written.find("[InstrumentNames]\n0=Acoustic Grand Piano\n"), 0u);
  EXPECT_NE(written.find("\n5=My Piano\n"), std::string::npos);
  // The drum section follows name 127 directly, with no blank line, and the placeholder keeps its
  // outer blanks.
  EXPECT_NE(written.find("\n127=Gunshot\n[DrumNames]\n0= - 1 - \n"), std::string::npos);

  // Key rules: "0" sets name 0; "00", 128 and -1 are skipped; lines without
  // "=" are skipped; names not mentioned keep their text.
  const std::string file = "  0 = Zero  \n00=double\n128=big\n-1=neg\nno equals\n 7=Seven\r\n"
                           "[DrumNames]\n35 = Kick\n";
  const std::string names = home.UserFolder() + "edit.CIF";
  WriteFileBytes(names, file);
  // The text has no [InstrumentNames] line: entries ahead of the first section count as instrument
  // names.
  ASSERT_TRUE(CMidiInstruments::LoadInstrNames(names.c_str()));
  // Blanks around key and text are trimmed, so "  0 = Zero  " gives "Zero". The later "00=double"
  // would have replaced it if "00" were read as 0.
  EXPECT_EQ(CMidiInstruments::GetInstrName(0, INSTR_CUSTOM), CString("Zero"));
  EXPECT_EQ(CMidiInstruments::GetInstrName(7, INSTR_CUSTOM), CString("Seven"));
  // Set before the load and not mentioned in the file, so loading writes over the table without
  // resetting it first.
  EXPECT_EQ(CMidiInstruments::GetInstrName(5, INSTR_CUSTOM), CString("My Piano"));
  EXPECT_EQ(CMidiInstruments::GetDrumName(35, DRUM_CUSTOM), CString("Kick"));
  EXPECT_EQ(CMidiInstruments::GetDrumName(36, DRUM_CUSTOM), CString("Bass Drum 1"));
  EXPECT_EQ(std::string(preference.Path()), names);

  EXPECT_FALSE(CMidiInstruments::LoadInstrNames((home.UserFolder() + "missing.CIF").c_str()));
  // The folder "no" does not exist, so the file cannot be created.
  EXPECT_FALSE(CMidiInstruments::SaveInstrNames(INSTR_GM, DRUM_GM, (home.UserFolder() + "no/such.CIF").c_str()));
  // Neither failure may change the remembered path, or the next start would look for a file that
  // was never read or written.
  EXPECT_EQ(std::string(preference.Path()), names);

  // Start-up reads the last name file, or builds the defaults.
  CMidiInstruments::SetCustomInstrName(0, "changed");
  // Reads edit.CIF again through the preference, which undoes "changed".
  CMidiInstruments::InitializeCustomInstrNames();
  EXPECT_EQ(CMidiInstruments::GetInstrName(0, INSTR_CUSTOM), CString("Zero"));
  // The preference still names the removed file, so the next call has to fall back to the
  // defaults.
  std::remove(names.c_str());
  CMidiInstruments::InitializeCustomInstrNames();
  EXPECT_EQ(CMidiInstruments::GetInstrName(0, INSTR_CUSTOM), CString("Acoustic Grand Piano"));
}

TEST(CMidiInstrumentsTest, PitchCombos) {
  // The combos live in a window: their items are the popup menus' items.
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  plat::Window* window = plat::Window::create(plat::Window::kModalWindow, 0, plat::makeRect(0, 0, 200, 100));
  ASSERT_NE(window, nullptr);
  CWnd host;
  // The combos are created as children of this wrapper, so it needs the window's handle first.
  ASSERT_TRUE(host.Attach(HandleOf(window->handle())));
  CComboBox notes;
  ASSERT_TRUE(notes.Create(WS_CHILD | DWORD(CBS_HASSTRINGS), CRect(0, 0, 100, 20), &host, 1));
  CMidiInstruments::CreatePitchCombo(&notes, false, DRUM_GM);
  // Pitches run downwards: item i stands for pitch 127 - i, which is why the lookups below
  // subtract from 127.
  ASSERT_EQ(notes.GetCount(), 128);
  EXPECT_EQ(notes.GetCurSel(), 0);
  CString text;
  notes.GetLBText(0, text);
  // Pitch 127 is 10 * 12 + 7: octave 10 and the eighth note name, G. In the same way 60 gives C-5,
  // and 63, three steps higher, D#-5.
  EXPECT_EQ(text, CString("G-10"));
  // The item data carries the pitch itself, so callers need not convert from the item's position.
  EXPECT_EQ(notes.GetItemData(0), 127u);
  notes.GetLBText(127 - 60, text);
  EXPECT_EQ(text, CString("C-5"));
  notes.GetLBText(127 - 63, text);
  EXPECT_EQ(text, CString("D#-5"));
  notes.GetLBText(127, text);
  EXPECT_EQ(text, CString("C-0"));
  EXPECT_EQ(notes.GetItemData(127), 0u);

  CComboBox drums;
  ASSERT_TRUE(drums.Create(WS_CHILD | DWORD(CBS_HASSTRINGS), CRect(0, 30, 100, 50), &host, 2));
  CMidiInstruments::CreatePitchCombo(&drums, true, DRUM_GM);
  drums.GetLBText(127 - 38, text);
  EXPECT_EQ(text, CString("Acoustic Snare"));
  // A null combo has to be accepted without effect.
  CMidiInstruments::CreatePitchCombo(nullptr, true, DRUM_GM);
  // Taken down from the inside out: the combos, the host's list of children, the host's hold on
  // the handle, and the window last.
  notes.DestroyWindow();
  drums.DestroyWindow();
  host.m_children.clear();
  host.Detach();
  window->dispose();
}
