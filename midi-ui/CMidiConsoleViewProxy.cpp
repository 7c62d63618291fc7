/*
 * Forwards a document's update broadcasts to the MIDI console and finds the model behind them; a
 * missing document, or one that is no IScoreDocument, yields null.
 */
#include "midi-ui/CMidiConsoleViewProxy.h"

#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiConsole.h"
#include "operations/IScoreDocument.h"

IMPLEMENT_DYNCREATE(CMidiConsoleViewProxy, CView)

CMidi* CMidiConsoleViewProxy::GetMidi() const {
  auto* document = dynamic_cast<IScoreDocument*>(GetDocument());
  return document != nullptr ? document->GetMidi() : nullptr;
}

void CMidiConsoleViewProxy::OnUpdate(CView*, LPARAM hint, CObject* object) {
  CMidiConsole::UpdateData(dynamic_cast<IScoreDocument*>(GetDocument()), long(hint), object);
}
