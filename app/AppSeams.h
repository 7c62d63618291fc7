// The places where the application shell calls into parts that later work
// builds. Each is an interface whose default does nothing (or reports that
// nothing was made); the part that fills it installs its implementation in
// AppSeams() at start-up, and the shell's callers stay as they are.
#pragma once

#include "framework/foundation/WinMessage.h"
#include "framework/foundation/WinTypes.h"

class COrkenna4Doc;

// Recognition and scanning (filled by the recognition and page-image work,
// and by direct scanning): a new document made by recognising page images.
class IRecognitionSeam {
 public:
  virtual ~IRecognitionSeam() = default;
  // Runs recognition into the new document; false when nothing was made.
  virtual bool RecognizeInto(COrkenna4Doc*) { return false; }
  // True when a scanner can be reached (enables Acquire).
  virtual bool IsScannerPresent() { return false; }
  // The Acquire command: pages from the scanner.
  virtual void Acquire() {}
  // The scanner's choice, through the helper program or directly.
  virtual void SelectScanner(bool /*throughHelperProgram*/) {}
};

// Autosave and recovery (filled by the autosave work).
class IAutoSaveSeam {
 public:
  virtual ~IAutoSaveSeam() = default;
  // True when an autosave file waits to be recovered.
  virtual bool IsAnythingToRetrieve() { return false; }
  // Opens the current autosave file in a document of its own.
  virtual void RetrieveCurrent() {}
  // Opens the next waiting autosave file.
  virtual void RetrieveNext() {}
};

// MusicXML and NIFF import (filled by the importers).
class IImportSeam {
 public:
  virtual ~IImportSeam() = default;
  // True when the importer of the kind exists.
  virtual bool CanImport(bool /*musicXml*/) { return false; }
  // Fills the document with the file's score; false after the importer's
  // own message.
  virtual bool Import(COrkenna4Doc*, LPCSTR /*path*/, bool /*musicXml*/) { return false; }
};

// Playback and the MIDI windows (filled by the MIDI timer engine and
// devices, playing a score, and the MIDI user interface).
class IPlaybackSeam {
 public:
  virtual ~IPlaybackSeam() = default;
  // Start-up: the playback window, the timer engine, the instrument names,
  // the instrument manager, MIDI echo.
  virtual void Start() {}
  // Shut-down: the playback window, the instrument manager, the drum kit,
  // the instrument host's output.
  virtual void Stop() {}
  // The engine's messages to the main window, handled before ordinary
  // dispatch; true when taken.
  virtual bool PreTranslateMessage(const MSG*) { return false; }
};

// Palettes and tool boxes (filled by the palettes and tool-box work): which
// bars a layout shows.
struct ToolBarVisibility {
  bool main, navigator, score, image, midi, miniConsole, printPreview, opacity;
};
class CFrameWnd;
class IToolBoxSeam {
 public:
  virtual ~IToolBoxSeam() = default;
  // Makes the palette windows in the main frame (hidden) and loads their
  // placement.
  virtual void MakePalettes(CFrameWnd*) {}
  // The main frame goes away: its palette windows with it.
  virtual void DestroyPalettes() {}
  // Shows and hides the tool boxes; miniConsoleEnabled enables its controls.
  virtual void ApplyLayout(const ToolBarVisibility&, bool /*miniConsoleEnabled*/) {}
  // Moves every tool box to its default place.
  virtual void ResetPositions() {}
  // Stores the palette layout in the profile (at quit and when the main
  // window closes).
  virtual void StorePalettes() {}
};

struct CAppSeams {
  IRecognitionSeam* recognition;
  IAutoSaveSeam* autoSave;
  IImportSeam* importers;
  IPlaybackSeam* playback;
  IPlaybackSeam* midiWindows;
  IToolBoxSeam* toolBoxes;
};

// The installed seams; every pointer is set (to its do-nothing default until
// something else is installed).
CAppSeams& AppSeams();
