// CMidiPianoRoll: the note view of one MIDI track, the upper pane of the
// piano-roll window. Time runs left to right, pitch from 0 at the bottom to
// 127 at the top, 256 line units a pitch row; each note is a bar in its row
// as long as the note and as high as its velocity. This much lays the
// track's notes out and names the rows; note editing, the keyboard strip,
// program changes and the voice combo belong to the note editor.
#pragma once

#include "midi-ui/CMidiViewBase.h"

class CMidiPianoRoll : public CMidiViewBase, public CMidiPerTrackView {
  DECLARE_DYNCREATE(CMidiPianoRoll)

 public:
  static const int kRowHeight = 256;
  static const int kPitchCount = 128;

  CMidiPianoRoll();

  int GetFirstLine() override { return 0; }
  int GetLineCount() override { return m_pTrack != nullptr ? kPitchCount : 0; }
  int GetDefLineHeight() override { return kRowHeight; }
  int GetLineHeight(int) override { return kRowHeight; }
  // The notes of all pitches lie in one line list: a bar chunk spans the
  // 128 rows.
  void GenerateRects() override;
  CMidiMeasure* GetMeasureForLine(CMidiSystem* bar, int line) override;
  void DrawTrackHeader(CDC* dc, int y0, int y1, int line) override;
  void DrawTrHeaders(CDC* dc) override;
  CString GetToolTipForRect(CMidiRect* r) override;

  void SetDisplayedPart(CMidiPart* part) override;
  CMidiTrack* GetDisplayedTrack() override { return m_pTrack; }
  void SetDisplayedTrack(CMidiTrack* track) override;
  void UpdateTitle() override;

  // Fits the track's pitch range (48 to 72 without notes) to the height.
  void AutoViewSetup();

  static int GetLogicYPosForPitch(int pitch) { return (127 - pitch) * kRowHeight; }
  static int GetPitchFromYPos(int y) { return 127 - y / kRowHeight; }

 protected:
  CMidiTrack* m_pTrack = nullptr;
};
