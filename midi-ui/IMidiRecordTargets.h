// IMidiRecordTargets: the recording targets of a document with MIDI views,
// as the piano roll arms and disarms itself through them. The document
// keeps the view a take records into, the second view of a take split at
// a key and whether the take plays the virtual drum kit; the application's
// document implements it.
#pragma once

class CMidiPerTrackView;

class IMidiRecordTargets {
 public:
  virtual ~IMidiRecordTargets() = default;

  virtual CMidiPerTrackView* GetRecordView() const = 0;
  virtual CMidiPerTrackView* GetRecordView2() const = 0;
  virtual bool IsVirtualDrumKit() const = 0;
  // Sets the targets and the drum-kit flag at once and tells the consoles
  // when that armed or disarmed the document. Without a target there is
  // no second target either.
  virtual void SetRecordTargets(CMidiPerTrackView* view, CMidiPerTrackView* view2, bool drumKit) = 0;
  // A view going away: the document no longer names it as either target.
  virtual void ForgetRecordView(const CMidiPerTrackView* view) = 0;
  // The playback engine is loaded and an input device is chosen.
  virtual bool CanRecord() const = 0;
  // The playback engine is loaded (the drum kit needs no input device).
  virtual bool CanRecordVDK() const = 0;
};
