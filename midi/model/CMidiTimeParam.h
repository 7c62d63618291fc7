// CMidiTimeParam: the time cell of an event: its absolute time in ticks in
// the parameter's time type (played or display), never negative. The
// application's hidden setting 1282 chooses the text: 1 plain ticks, any
// other value "bar:beat:tick" counted from 1:1:0 ("3:2:0" is the second
// beat of the third bar); missing fields read 1, 1 and 0.
//
// Texts need the event's MIDI root: without one every text is refused and
// the value shows as the empty text.
#pragma once

#include "midi/model/CMidiNumericParam.h"

class CMidi;

class CMidiTimeParam : public CMidiNumericParam {
 public:
  // The value is the event's absolute display time.
  CMidiTimeParam(CMidiTrackEvent* event, int index, const CString& label);
  CMidiTimeParam(CMidiTrackEvent* event, int index, UINT labelID);

  CString GetAllowedChars() const override;
  CString GetString() const override;
  bool IsValid(const CString& text) const override;
  bool Set(const CString& text) override;
  // Raises negatives to 0.
  void SetValue(long value) override;
  // The event's absolute time in the time type.
  void UpdateFromEvent() override;

  // Times are shown and typed as plain ticks (hidden setting 1282 is 1).
  static bool InTicks();
  // Up to three integers separated by colons into the fields, as a
  // "%d:%d:%d" scan reads them (reading stops at the first one missing; the
  // fields keep what they held).
  static void ScanFields(const CString& text, int fields[3]);

 protected:
  CMidi* GetRoot() const;
};
