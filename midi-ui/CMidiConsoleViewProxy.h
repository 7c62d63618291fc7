// CMidiConsoleViewProxy: an invisible view that the MIDI console attaches to
// the document whose MIDI model it shows, so that every update the document
// broadcasts to its views reaches the console, like any MIDI view. It draws
// nothing and takes no input. Main thread only.
#pragma once

#include "framework/windows/CView.h"
#include "midi-ui/CMidiView.h"

class CMidiConsoleViewProxy : public CView, public CMidiView {
  DECLARE_DYNCREATE(CMidiConsoleViewProxy)

 public:
  CMidiConsoleViewProxy() = default;
  ~CMidiConsoleViewProxy() override = default;

  // The document's MIDI model; null without a document.
  CMidi* GetMidi() const override;
  void Update(CView* sender, long hint, CObject* object) override { OnUpdate(sender, hint, object); }
  // Passes the update on to the console; the sender does not matter.
  void OnUpdate(CView* sender, LPARAM hint, CObject* object) override;
  void OnDraw(CDC*) override {}
};
