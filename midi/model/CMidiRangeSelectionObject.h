// CMidiRangeSelectionObject: a MIDI container (root, part, track, measure)
// with a selected time range, -1/-1 when none. Each container passes the
// highlight, selection and copy marks down to its children:
//   HighlightAll(self)        self first (when asked), then every child;
//   UnhighlightAll(self)      every child, then self;
//   SelectAll(self)           range := -1/-1, self, then every child;
//   UnselectAll(self)         range := -1/-1, every child, then self;
//   SelectRange(s, e, channelMask)
//                             range := s/e (-1/-1 when s is not below the
//                             container's length), self always, then the
//                             children with the stored range and the mask;
//   ToCopyAll(v, self), SelectedToCopyAll(self)  every child, then self.
// `channelMask` holds one bit per MIDI channel (or score voice) and reaches
// the measures unchanged. The Pass* helpers below run these steps over a
// container's children for the containers whose children are containers.
#pragma once

#include "score-base/midi-link/CMidiObject.h"

class CMidiRangeSelectionObject : public CMidiObject {
 public:
  explicit CMidiRangeSelectionObject(unsigned int id = MIDI_NO_ID);
  ~CMidiRangeSelectionObject() override;

  virtual void HighlightAll(bool self) = 0;
  virtual void UnhighlightAll(bool self) = 0;
  virtual void SelectRange(long start, long end, unsigned long channelMask) = 0;
  virtual void SelectAll(bool self) = 0;
  virtual void UnselectAll(bool self) = 0;
  virtual void ToCopyAll(bool value, bool self) = 0;
  virtual void SelectedToCopyAll(bool self) = 0;

  long GetSelectionStart() const { return m_nSelStart; }
  long GetSelectionEnd() const { return m_nSelEnd; }

 protected:
  void SetSelection(long start, long end) {
    m_nSelStart = start;
    m_nSelEnd = end;
  }

  // The contract's steps over children that are containers themselves.
  template <class Children>
  void PassHighlightAll(const Children& children, bool self) {
    if (self) Highlight();
    for (auto* child : children) child->HighlightAll(self);
  }
  template <class Children>
  void PassUnhighlightAll(const Children& children, bool self) {
    for (auto* child : children) child->UnhighlightAll(self);
    if (self) Unhighlight();
  }
  template <class Children>
  void PassSelectAll(const Children& children, bool self) {
    SetSelection(-1, -1);
    if (self) Select();
    for (auto* child : children) child->SelectAll(self);
  }
  template <class Children>
  void PassUnselectAll(const Children& children, bool self) {
    SetSelection(-1, -1);
    for (auto* child : children) child->UnselectAll(self);
    if (self) Unselect();
  }
  template <class Children>
  void PassSelectRange(const Children& children, long start, long end, unsigned long channelMask,
                       long totalTicks) {
    if (start >= totalTicks)
      SetSelection(-1, -1);
    else
      SetSelection(start, end);
    Select();
    for (auto* child : children) child->SelectRange(m_nSelStart, m_nSelEnd, channelMask);
  }
  template <class Children>
  void PassToCopyAll(const Children& children, bool value, bool self) {
    for (auto* child : children) child->ToCopyAll(value, self);
    if (self) ToCopy(value);
  }
  template <class Children>
  void PassSelectedToCopyAll(const Children& children, bool self) {
    for (auto* child : children) child->SelectedToCopyAll(self);
    if (self) SelectedToCopy();
  }

 private:
  long m_nSelStart;
  long m_nSelEnd;
};
