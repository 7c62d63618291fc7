// CMidiDurationParam: the duration cell of a note: the total played or
// display duration of its tie chain, in ticks. In the bar:beat:tick form
// (hidden setting 1282 other than 1) it reads and writes "bars:beats:ticks"
// counted from the note's bar ("0:1:0" is one beat), every field 0 or more
// (missing fields read 1, 1 and 0). The texts need the event's measure and
// bar.
#pragma once

#include "midi/model/CMidiTimeParam.h"

class CMidiSystem;

class CMidiDurationParam : public CMidiTimeParam {
 public:
  // Both read the note's duration at once.
  CMidiDurationParam(CMidiTrackEvent* event, int index, const CString& label);
  CMidiDurationParam(CMidiTrackEvent* event, int index, UINT labelID);

  CString GetString() const override;
  bool IsValid(const CString& text) const override;
  bool Set(const CString& text) override;
  // The note's total duration in the time type; another event keeps the
  // saved value.
  void UpdateFromEvent() override;

 private:
  // The bar that holds the event; null without measure or bar.
  CMidiSystem* GetEventSystem() const;
};
