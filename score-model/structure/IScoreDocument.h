// IScoreDocument: the score document as the score model and the undoable
// operations see it. The application's document (COrkenna4Doc) implements
// it; the operations and the model reach the document only through it, so
// that they do not depend on the application shell above them.
#pragma once

#include "framework/foundation/WinTypes.h"

class CMidi;
class CScore;

class IScoreDocument {
 public:
  virtual ~IScoreDocument() = default;

  // The document's score and its MIDI mirror; null when it has none.
  virtual CScore* GetScore() const = 0;
  virtual CMidi* GetMidi() const = 0;
  // True when the document holds a score of its own.
  virtual bool HasScore() const = 0;
  // Marks the document changed (or unchanged).
  virtual void SetModifiedFlag(BOOL modified = TRUE) = 0;
  // Counts one edit towards the next autosave copy.
  virtual void ActionAutoSave() = 0;
};
