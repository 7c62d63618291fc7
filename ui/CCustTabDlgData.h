// CCustTabDlgData: the strings of a custom tablature, as the staff
// properties dialog keeps them: the MIDI pitch of each open string (index 0
// is string 1, the first row shown) and how many strings are in use (1 to
// 20). A new one holds six strings tuned 76 71 67 62 57 52, the strings 7
// to 20 at 64.
#pragma once

struct CCustTabDlgData {
  static constexpr int kMaxStrings = 20;

  CCustTabDlgData() {
    static constexpr int kSix[] = {76, 71, 67, 62, 57, 52};
    for (int i = 0; i < kMaxStrings; ++i) m_nPitches[i] = i < 6 ? kSix[i] : 64;
  }

  int m_nPitches[kMaxStrings];
  int m_nStrings = 6;
};
