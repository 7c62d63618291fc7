// CGuitarChordChunk: a chord symbol ('guch'): a chord name (root, kind,
// extension, alteration, bass; for instance C#m7b5/E) and optionally a fret
// diagram, at a logical position and pitchEx of a measure. The chord record
// is a CGuitarChunkData; the document's chord settings (font, long or short
// kind names, display mode, scale) decide the rest. Chord symbols outside a
// measure (dialogs, the library, the clipboard) carry their own
// document-settings pointer.
//
// Display modes of the chunk: 0 the document's; 1, 2, 3 the document modes
// 0 (name and diagram), 1 (diagram) and 2 (name) for this chunk alone; any
// other effective mode shows nothing.
//
// Fret diagram: the record's grid size byte holds the fret lines shown (bits
// 0-3) and the strings (4-7); the position byte the first fret (bits 0-3)
// and the grid flags (4-7). Each string's cell: fret in bits 0-3, marks in
// bits 4-5, a barre starting here in bit 7, its fret in bits 8-11 and its
// last string in bits 12-15. String and fret numbers start at 0; the
// setters clamp them to the diagram and do nothing when it has too few
// strings.
//
// Record body: the free symbol's, the chord record (CGuitarChunkData) and,
// from file version 515 on, the display mode (u8).
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/WinFont.h"
#include "score-model/elements/CMeasureSimplePosChunk.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

class CGuchLibrary;
class CGuitarChordChunk;

// How GCLAttachSymbol asks the user: 1 only when the library does not know
// the chord, 2 always.
typedef int GCLAttachMode;

// The chord chooser as the chord symbol drives it; the chooser dialog lies
// above the score model and installs a factory (SetChooserFactory).
class IGuchChooser {
 public:
  virtual ~IGuchChooser() = default;
  // Starts from the last chord chosen in any chooser, with the symbol's
  // document settings, then takes the symbol's chord; false on failure.
  virtual bool CopyChunkDataFrom(CGuitarChordChunk* chunk, IPropertiesOwner* properties) = 0;
  // Replaces the working chord.
  virtual void SetChord(const CGuitarChunkData& chord) = 0;
  // Shows the chooser modally on the main thread; 1 for OK.
  virtual int DoModal() = 0;
  virtual CGuitarChunkData GetChord() const = 0;
  virtual int GetDisplayMode() const = 0;
  // The library index chosen; -1 when none.
  virtual int GetSelectedIndex() const = 0;
};

class CGuitarChordChunk : public CMeasureSimplePosChunk {
 public:
  static constexpr unsigned long kType = MakeTypeCode("guch");
  // Six strings, five fret lines.
  static const unsigned char DEFAULT_GRID_SIZE = 0x65;

  // An empty chord with the default grid size, display mode 0, no settings
  // pointer, view mode 0 and view scale 100.
  explicit CGuitarChordChunk(unsigned int id = 0);
  CGuitarChordChunk(const CGuitarChordChunk& other) = default;
  // Copies every field, the base's included.
  CGuitarChordChunk& operator=(const CGuitarChordChunk& other) = default;

  // ---- Names
  // "maj", "ma", "M" give "maj" (long form) or "M"; "min", "mi", "m" give
  // "min" or "m"; other texts stay.
  static CString GetNormTonality(const char* kind, int longForm);
  // The chord's kind in the document's form (setting 8196).
  CString GetNormTonality() const;
  // The chord's kind := the long form of text (at most 3 characters).
  void SetTonality(const char* text);
  // Appends the letter of " CDEFGAB" for the low 6 bits (none from 8), "#"
  // for bit 0x40 and "b" for bit 0x80.
  void ConstructChordRootName(CString& out, int note) const;
  // Root, kind in the form asked, extension, alteration and "/bass" when
  // there is one; the length.
  int ConstructChordName(CString& out, bool longForm) const;
  int ConstructChordName(CString& out) const;
  // Sets root and bass and each text given (the kind in its long form, at
  // most 3 characters; the extension 5; the alteration 9); whether anything
  // changed.
  bool SetChordData(int root, int bass, const char* kind, const char* extension, const char* alteration);
  // A null text clears the field (size bytes); otherwise at most
  // min(size, 10) - 1 characters, terminated. Whether the field changed.
  static bool SetChordDataString(char* field, const char* text, int size);
  // Root C, no bass, texts unchanged.
  void SetDefault();

  // ---- Fret diagram (see the header)
  void MxReset();
  void Reset() { MxReset(); }
  // Cleared, then the default grid size and first fret 1.
  void MxSetDefault();
  void MxSetFlags(int mask, int value);
  void MxClearString(int s);
  void MxSetShape(int s, int fret, int marks);
  void MxSetTieBeg(int s, int fret);
  void MxSetTieEnd(int s, int endString);
  void MxClearNotEndedTies();
  // fret = bits 0-3, marks = bits 4-5 of string s; std::out_of_range for a
  // string beyond the diagram.
  void MxGetShape(unsigned int s, int& fret, int& marks) const;
  int GetStringCount() const { return m_Chord.m_gridSize >> 4; }
  int GetFretCount() const { return m_Chord.m_gridSize & 15; }

  // ---- Display settings
  // The measure's document settings, or the chunk's own outside a measure.
  IPropertiesOwner* GetDocProperties() const override;
  void SetDocProperties(IPropertiesOwner* properties) { m_pDocProperties = properties; }
  // The document's diagram scale (setting 8203).
  int GetViewScale() const;
  // Keeps value (1..100) for the dialogs; answers GetViewScale().
  int SetViewScale(int value);
  void SetViewMode(int mask, int bits) { m_nViewMode = (m_nViewMode & ~mask) | bits; }
  int GetViewMode() const { return m_nViewMode; }
  // Fills a font record for chord names: the face (bounded, terminated), weight
  // 700 when bold, italic, height (-14 for mode 2, else -10) x size / 100.
  static void FillGuchFont(LOGFONTA* font, const CString& face, bool bold, bool italic, int size, int mode);
  // The effective display mode: the chunk's minus 1, or the document's
  // (setting 8194) when the chunk's is 0; -1 without settings.
  int GetEffectiveDisplayMode() const;
  // Half the width of the name drawn alone (display mode 2) in layout units,
  // centred on the chunk's x: its characters average eleven twentieths of the
  // chord font's height. 0 in every other mode, where the diagram is drawn.
  int GetNameHalfWidth() const;

  const CGuitarChunkData& GetChord() const { return m_Chord; }
  CGuitarChunkData& GetChord() { return m_Chord; }
  int GetDisplayMode() const { return m_nDisplayMode; }
  // Direct: the change the chord atom makes.
  void SetChordDirect(const CGuitarChunkData& chord, int displayMode) {
    m_Chord = chord;
    m_nDisplayMode = displayMode;
  }

  // ---- Library
  // Same fingering, possibly shifted along the neck (see IsSimilarTo in the
  // source).
  bool IsSimilarTo(const CGuitarChordChunk* other) const;
  // Takes the name and fingering of a similar library entry, preferring
  // sharp or flat roots as asked; true when a preferred entry was found.
  bool CompareWithLibrary(const CGuchLibrary& library, bool sharps, bool flats);
  // Takes the chord of the similar entry whose name shares the longest
  // beginning with name; false when none shares a character.
  bool CompareWithLibrary(const CGuchLibrary& library, const CString& name);
  // Finds the chord in the user's library, asking through the chooser as
  // the mode says, and changes the chord to the one chosen (an undoable
  // step when the operator records). The library index, or -1.
  int GCLAttachSymbol(CScoreOperator* op, GCLAttachMode mode);
  // The chooser factory of the chord dialogs; none until they install one.
  static void SetChooserFactory(IGuchChooser* (*factory)());

  // ---- Editing
  // One action ("Delete Chord Symbol"): the chord is emptied and the pitchEx
  // set to 0 (so that undo restores both), then the chord symbol is deleted.
  bool Remove(CScoreOperator* op, CStaffRect* rect = nullptr) override;
  // A copy at offset + the own position with the own chord, display mode
  // and pitchEx.
  void PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap* map, ClipboardData* data,
                       int offset) override;
  // One free-symbol point at the anchor and pitchEx, as wide as the diagram.
  void CreateEditShapePoints(CRectManager<CEditShapePoint>* pool, std::list<int>& points, CStaffRect* rect) override;
  unsigned int GetMainCommand(CStaffRect* rect) override;
  bool IsOperationRealizable(CStaffRect* rect, int operation, unsigned int command, unsigned long flags) override;
  // Undoable chord change when the operator records; direct otherwise.
  void ChangeChord(CScoreOperator* op, const CGuitarChunkData& chord, int displayMode);

  // ---- Record, rectangle, drawing
  bool Load(CQVFLoader& loader) override;
  void SaveContents(CQVFSaver& saver, bool flag) override;
  void CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                unsigned long flags) override;
  void Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool b) override;
  // Staff steps the rectangle reaches above and below the pitchEx.
  virtual int UpPitchSize() const { return 2; }
  virtual int DownPitchSize() const { return 0; }

 private:
  // The cell of string s clamped to 0..count - reserve; null when the
  // diagram has fewer strings than reserve + 1.
  unsigned short* Cell(int s, int reserve);
  // The font of chord names from the document settings.
  LOGFONTA ChordFont(int mode) const;
  // The chord size in percent (setting 8201), 100 without settings.
  int ChordSizePercent() const;
  // Half the width of a name of `length` characters in layout units as the
  // chord font sets it: eleven twentieths of the font's height a character,
  // at the name's own size or (small) the three quarters it takes above a
  // diagram.
  int NameHalfWidth(int length, bool small) const;
  // The height of the chord font in layout units, at the small size above a
  // diagram or the name's own.
  int NameFontHeight(bool small) const;

  int m_nDisplayMode;
  CGuitarChunkData m_Chord;
  IPropertiesOwner* m_pDocProperties;
  int m_nViewMode;
  int m_nViewScale;
};
