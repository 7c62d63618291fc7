// The MIDI device dialog: the masks the stored device names give, the
// lists and their preselection, the built-in synthesiser used alone, and
// the names OK stores in the profile. Its picture goes to
// midi-device-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/windows/CWinApp.h"
#include "midi-ui/CMidiDeviceDialog.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/tests/ScopedSettingsFolder.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

template <class Device>
Device Named(int id, const char* name) {
  Device device(id);
  std::snprintf(device.m_caps.szPname, sizeof device.m_caps.szPname, "%s", name);
  return device;
}

std::vector<CMidiOutDev> Outputs(std::vector<const char*> names) {
  std::vector<CMidiOutDev> devices;
  for (size_t i = 0; i < names.size(); ++i) devices.push_back(Named<CMidiOutDev>(int(i) - 1, names[i]));
  return devices;
}

TEST(MidiDeviceMasksTest, StoredNamesGiveTheMaskOfTheDevicesThereAre) {
  const std::vector<CMidiOutDev> plain = Outputs({"Internal Playback", "Port One", "Port Two", "Port One"});
  const std::vector<CMidiOutDev> instruments = Outputs({"Internal Playback", "Audio Units", "Port One"});
  const struct {
    const std::vector<CMidiOutDev>* devices;
    const char* names;
    DWORD mask;
  } kCases[] = {
      {&plain, "Port Two\n", 0x4},
      {&plain, "Port One\nPort Two\n", 0x6},
      {&plain, "Port One\n", 0x2},            // two of that name: the first
      {&plain, "Gone\n\nPort Two", 0x4},      // absent names and empty pieces dropped
      {&plain, "Gone\n", 0x1},                // none left: the first device
      {&plain, "", 0x1},
      {&plain, "port two\n", 0x1},            // names match exactly
      {&instruments, "", 0x2},                // a first start: the instruments output
      {&instruments, "Port One\n", 0x4},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.names);
    EXPECT_EQ(CMidiDeviceDialog::MaskFromNames(*c.devices, CString(c.names), true), c.mask);
  }
  // Inputs know no default device of their own; none at all gives 0.
  std::vector<CMidiInpDev> inputs = {Named<CMidiInpDev>(0, "Audio Units"), Named<CMidiInpDev>(1, "Keys")};
  EXPECT_EQ(CMidiDeviceDialog::MaskFromNames(inputs, CString(""), false), 0x2u);
  EXPECT_EQ(CMidiDeviceDialog::MaskFromNames(inputs, CString("Keys\n"), false), 0x4u);
  EXPECT_EQ(CMidiDeviceDialog::MaskFromNames(std::vector<CMidiInpDev>(), CString("Keys\n"), false), 0u);
}

class DeviceApp : public CWinApp {
 public:
  DeviceApp() : CWinApp("DeviceDialogTest") { SetRegistryKey("orkenna-tests"); }
};

class MidiDeviceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
  static std::vector<int> Selected(CListBox& list) {
    std::vector<int> items;
    for (int i = 0; i < list.GetCount(); ++i)
      if (list.GetSel(i) > 0) items.push_back(i);
    return items;
  }
  static void Open(CMidiDeviceDialog& dialog) {
    dialog.m_OutputDevices = Outputs({"Internal Playback", "Port One", "Port Two"});
    dialog.m_InputDevices = {Named<CMidiInpDev>(0, "Keys"), Named<CMidiInpDev>(1, "Pads")};
    dialog.m_nOutputMask = 0x6;
    dialog.m_nInputMask = 0x4;
    ASSERT_TRUE(dialog.Create(CMidiDeviceDialog::IDD));
  }
  static void ChangeOutputs(CMidiDeviceDialog& dialog, std::vector<int> chosen) {
    dialog.m_OutputList.SetSel(-1, FALSE);
    for (int i : chosen) dialog.m_OutputList.SetSel(i, TRUE);
    dialog.SendMessage(WM_COMMAND, WPARAM((LBN_SELCHANGE << 16) | CMidiDeviceDialog::IDC_OUTPUTS),
                       reinterpret_cast<LPARAM>(dialog.m_OutputList.GetSafeHwnd()));
  }
  ScopedSettingsFolder m_settings;
};

TEST_F(MidiDeviceDialogTest, ListsAndPreselectsTheDevicesAndKeepsTheSynthesiserAlone) {
  CMidiDeviceDialog dialog;
  Open(dialog);
  ASSERT_EQ(dialog.m_OutputList.GetCount(), 3);
  ASSERT_EQ(dialog.m_InputList.GetCount(), 2);
  CString text;
  dialog.m_OutputList.GetText(2, text);
  EXPECT_STREQ(text.GetString(), "Port Two");
  EXPECT_EQ(int(dialog.m_OutputList.GetItemData(0)), -1);
  EXPECT_EQ(int(dialog.m_InputList.GetItemData(1)), 1);
  EXPECT_EQ(Selected(dialog.m_OutputList), (std::vector<int>{1, 2}));
  EXPECT_EQ(Selected(dialog.m_InputList), (std::vector<int>{1}));

  const struct {
    std::vector<int> chosen;
    std::vector<int> kept;
  } kChanges[] = {
      {{0, 2}, {0}},     // the synthesiser with another: the synthesiser alone
      {{}, {0}},         // nothing: the synthesiser
      {{1, 2}, {1, 2}},  // other outputs together
  };
  for (const auto& c : kChanges) {
    ChangeOutputs(dialog, c.chosen);
    EXPECT_EQ(Selected(dialog.m_OutputList), c.kept);
  }
  dialog.ShowWindow(SW_SHOW);
  plat::Window* window = dialog.PlatformWindow();
  ASSERT_NE(window, nullptr);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-device-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  dialog.DestroyWindow();
}

TEST_F(MidiDeviceDialogTest, OKStoresTheChosenNamesInTheProfile) {
  DeviceApp app;
  CMidiDeviceDialog dialog;
  Open(dialog);
  dialog.m_OutputList.SetSel(-1, FALSE);  // nothing chosen: the synthesiser
  dialog.m_InputList.SetSel(-1, FALSE);
  dialog.m_InputList.SetSel(0, TRUE);
  dialog.m_InputList.SetSel(1, TRUE);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog.m_nDialogResult, IDOK);
  EXPECT_EQ(dialog.m_nOutputMask, 0x1u);
  EXPECT_EQ(dialog.m_nInputMask, 0x6u);
  EXPECT_STREQ(app.GetProfileString("Midi Devs", "OutDevNames").GetString(), "Internal Playback\n");
  EXPECT_STREQ(app.GetProfileString("Midi Devs", "InpDevNames").GetString(), "Keys\nPads\n");
  dialog.DestroyWindow();

  // An empty input choice is stored empty; the next start takes the first
  // input device, and the stored output is found again.
  CMidiDeviceDialog second;
  Open(second);
  second.m_InputList.SetSel(-1, FALSE);
  second.m_OutputList.SetSel(-1, FALSE);
  second.m_OutputList.SetSel(2, TRUE);
  second.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_STREQ(app.GetProfileString("Midi Devs", "InpDevNames", "unset").GetString(), "");
  EXPECT_STREQ(app.GetProfileString("Midi Devs", "OutDevNames").GetString(), "Port Two\n");
  const std::vector<CMidiInpDev> inputs = {Named<CMidiInpDev>(0, "Keys"), Named<CMidiInpDev>(1, "Pads")};
  EXPECT_EQ(CMidiDeviceDialog::MaskFromNames(inputs, app.GetProfileString("Midi Devs", "InpDevNames"), false), 0x2u);
  // The devices of this machine: the synthesiser stands in for a port
  // that is not there.
  EXPECT_EQ(CMidiDeviceDialog::GetInternalOutputDeviceMaskFromSettings(), 0x1u);
  second.DestroyWindow();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
