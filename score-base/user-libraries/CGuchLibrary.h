// CGuchLibrary: the chord library: an ordered array of chord records
// (CGuitarChunkData, 56 bytes each). Records with equal labels (root, kind,
// extension, alteration and bass) are the fingerings of one chord; one of
// them may be marked primary (bit 7 of the position byte).
//
// The library file ("glib"), little-endian: magic, version (3 written, 0 to
// 3 read), count, then the records: 56 bytes each in version 3, 70 bytes in
// versions 0 to 2 of which the first 14 are skipped (versions 0 and 1 store
// barre frets one higher). The user's library is "Orkenna.GCL" in the user
// folder; the default is "chords.dat" in the resources; raw data resource 73
// holds the built-in library in a packed form (see LoadResource).
//
// The chord symbol hands the library its chord record: the members that
// copy to and from a chord take that record.
//
// A damaged library (a count beyond its records, records cut short, a wrong
// magic or a newer version) is reported with message 161; the records that
// could be read are kept, and the damaged file is copied to "<file>.bak"
// before this library saves over it. Saving writes a temporary file that
// replaces the library only when complete; a failure is reported.
#pragma once

#include "framework/foundation/CArray.h"
#include "framework/foundation/CString.h"
#include "score-base/chord-symbols/CGuitarChunkData.h"

class CGuchLibrary : public CArray<CGuitarChunkData, CGuitarChunkData> {
 public:
  using CArray::Add;
  using CArray::Copy;
  using CArray::GetAt;
  using CArray::InsertAt;
  using CArray::SetAt;

  // String-table messages: the default library could not be loaded; a
  // library file is damaged or newer.
  static const unsigned int IDS_DEFAULT_LIBRARY_FAILED = 160;
  static const unsigned int IDS_LIBRARY_DAMAGED = 161;
  // A library could not be saved (%1: the file).
  static const unsigned int IDS_SAVE_FAILED = 46191;
  // The raw data resource of the built-in library.
  static const int BUILT_IN_RESOURCE = 73;
  // The primary-fingering flag in the position byte.
  static const unsigned char PRIMARY = 0x80;

  CGuchLibrary();
  ~CGuchLibrary() override;

  // The user's library, or when it does not load the default one (message
  // 160 when that fails too). The count, or -1.
  int LoadLibraryA();
  // "chords.dat" of the resources; message 160 when it does not load.
  int LoadDefaultLibrary();
  // Replaces the content with the file's records. The count of records
  // loaded, or -1 when the file does not open or is shorter than its header
  // (content unchanged) or has a wrong magic or newer version (message 161,
  // the built-in library loaded).
  int Load(const char* path);
  // Writes the whole library as a version 3 file. 0, or -1 when it cannot be
  // written (reported; an existing file is left as it was).
  int Save(const char* path);
  // Replaces the content with packed raw data resource id: a 32-bit count,
  // then per record root, bass, the three texts zero-terminated one after the
  // other, grid size, position and one 16-bit cell per string. The count
  // loaded; 0 (content unchanged) when the resource is missing or empty.
  int LoadResource(int id);

  static int GenerateLibFileName(CString& path);
  static int GenerateDefaultLibFileName(CString& path);

  // Copy record i into the chord record (-1 when i or chord is out of
  // range), replace record i with it, append it, insert it before i (0 to
  // the count).
  int GetAt(int i, CGuitarChunkData* chord) const;
  int SetAt(int i, const CGuitarChunkData* chord);
  int Add(const CGuitarChunkData* chord);
  int InsertAt(int i, const CGuitarChunkData* chord);
  static void Copy(CGuitarChunkData* chord, const CGuitarChunkData& record);

  // The first index from start whose label equals the chord's; -1 when none
  // or for a null chord.
  int FindLabel(const CGuitarChunkData* chord, int start) const;
  // The first index whose record equals the chord (label and fretboard).
  int FindChord(const CGuitarChunkData* chord) const;
  // The number of records with the label of record index; index becomes the
  // record's place among them (0-based). 0 and -1 when index is out of range.
  int CountFretboards(int& index) const;
  // Marks record i primary and clears the mark on the other fingerings of
  // its chord; returns their number (0 for i out of range).
  int SetPrimaryFretboard(int i);
  // Sorts by CompareChordsPrim (not stable); returns the count.
  int Sort();
  // Moves every barre one fret down (direction < 0, not below 0) or up (not
  // beyond the last fret line).
  void ShiftTies(int direction);

  // Comparators of two records: -1, 0 or 1; null sorts after a record.
  static int CompareLabels(const void* a, const void* b);
  static int CompareFretboards(const void* a, const void* b);
  static int CompareChords(const void* a, const void* b);
  static int CompareChordsPrim(const void* a, const void* b);

 private:
  void ReportDamage(const char* path);

  CString m_strDamagedPath;  // the file whose last load found it damaged
};

// The root rule of the comparisons: the accidental bits first (naturals,
// sharps, flats), then the whole byte. The difference.
int CompareRoots(int a, int b);
// Copies min(strlen(src) + 1, max) bytes; nothing when that is below 1.
// Returns the number copied.
int CopyStr(char* dst, const unsigned char* src, int max);
