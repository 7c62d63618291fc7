// CMidiChannelParam: the voice or channel cell of a channel event, 0-based
// (the list shows it from 1). An event in a track of a score staff edits its
// voice (0..3), any other its channel (0..15). The drop-down shows each
// entry with its colour: the voice colours of the application's settings,
// or the playback side's channel colours.
#pragma once

#include "midi/model/CMidiNumericBoundParam.h"

class CMidiChannelParam : public CMidiNumericBoundParam {
 public:
  CMidiChannelParam(long value, CMidiTrackEvent* event, int index, const CString& label);

  CString GetAllowedChars() const override { return CString(); }
  CWnd* CreateControl(const CRect& rect, CWnd* parent, UINT id) override;
  // The event's voice or channel.
  void UpdateFromEvent() override;

  bool IsVoiceMode() const { return m_bVoiceMode; }
  // The drop-down's item height for a font height: 15 up to 16 pixels, 17
  // up to 19, 20 above.
  static int ItemHeightForFont(int fontHeight);

 private:
  bool m_bVoiceMode;
};
