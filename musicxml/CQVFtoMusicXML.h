// CQVFtoMusicXML: writes one part of a score (a CPart with its own staves and
// layout) as one MusicXML "score-partwise" document, version 2.0 under the
// 1.1 partwise document type, and saves it. Staves outside a brace group
// become MusicXML parts of their own, the staves of one brace group one part
// of several staves; ossia staves are left out. An exporter serves one
// Export call.
//
// The document: title, identification (composer, encoding), defaults
// (scaling: 40 tenths are 6 mm, so one tenth is 54 layout units; page
// layout), the part list with its instruments, then every part with its
// measures: layout hints, attributes, barlines with repeats, endings and
// jumps, notes, rests, chords, grace, tablature and percussion notes with
// their notations and lyrics, and the measure symbols as directions and
// harmony. Time inside a measure is kept with backup and forward.
#pragma once

#include <map>
#include <vector>

#include "framework/foundation/CString.h"
#include "musicxml/CMusicXmlNumberManager.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/elements/CScoreUnits.h"

class CBarlineChunk;
class CBeamChunkData;
class CChunk;
class CClefChunk;
class CDurationChunk;
class CDynaSymbolChunk;
class CExpressionChunk;
class CGuitarChordChunk;
class CKeySignatureChunk;
class CLongChunkData;
class CMeasure;
class CMeasureChunk;
class CNoteBaseChunk;
class CNoteChunk;
class CPart;
class CPedalChunk;
class CProgressInterface;
class CQVFPage;
class CQVFSystem;
class CRehearsalChunk;
class CRestChunk;
class CScore;
class CStaff;
class CStemChunk;
class CSystem;
class CTabulatureNoteChunk;
class CTabulatureStemChunk;
class CTempoSymbolChunk;
class CTextChunk;
class CTimeSignatureChunk;
class CVerticalEventChunk;
class CXMLCreator;

class CQVFtoMusicXML {
 public:
  class CMusicXMLPart {
   public:
    std::vector<CStaff*> staves;  // score order; the first decides name, kind and voices
    CString id;                   // "P1", "P2", ...
    std::vector<int> voices;      // voices 0..3 present on the first staff
    // The id the part list declares for each instrument (of its first use).
    std::map<CMidiInstrument*, CString> instrumentIds;

    // Marks flags[k] for every MIDI key k of a note of the part (not cleared first).
    void GetAllMIDIPitches(char flags[256]) const;
    bool IsPercussion() const;
    void CalculateVoicesExistance();
  };

  // The score must be laid out into pages: the layout hints, the bars'
  // widths and the line and page breaks are read from its laid-out lines.
  CQVFtoMusicXML(CScore* score, const CString& path);
  CQVFtoMusicXML(const CQVFtoMusicXML&) = delete;
  CQVFtoMusicXML& operator=(const CQVFtoMusicXML&) = delete;

  // Writes and saves the document of the score's CPart at partIndex: to the
  // path itself for a score of one CPart, else to the path with "_part" and
  // the part's number inserted. False when the part does not exist or the
  // file cannot be written whole.
  BOOL Export(CProgressInterface* progress, int partIndex);
  // The document of the part, without saving it (Export's first steps).
  void WriteDocument(CXMLCreator& x, int partIndex);

  // "_part" and index + 1 inserted before the extension of the file name
  // (its last '.' after the last '/'), or appended when it has none.
  static CString ConstructMuliPartFilePath(const CString& path, int index);

  // The letter and octave of a percussion note drawn at staff position p
  // (flags masked off) on a staff of `lines` lines.
  static void PercussionDisplayPitch(int position, int lines, char& step, int& octave);
  // A chord symbol's "offset" from the event it is written before, in
  // divisions: measureLength x (chordX - eventX) / 32768 truncated toward
  // zero; never negative at the start of the measure (position 0).
  static int CalculateHarmonyOffset(int chordX, int position, int measureLength, int eventX);

  int GetDivisions() const { return m_nDivisions; }
  const std::vector<CMusicXMLPart>& GetParts() const { return m_Parts; }

 private:
  // Header and part list.
  void AddMovementTitle(CXMLCreator& x);
  void AddIdentification(CXMLCreator& x);
  void AddComposer(CXMLCreator& x);
  void AddEncoding(CXMLCreator& x);
  void AddDefaults(CXMLCreator& x, CPart* part);
  void AddScaling(CXMLCreator& x);
  void AddDefaultPage(CXMLCreator& x, CPart* part);
  void CreateXmlParts(CPart* part);
  void CreateXmlParts_AddStaff(bool newPart, CStaff* staff);
  void AddPartList(CXMLCreator& x);
  void AddInstruments(CXMLCreator& x, CMusicXMLPart& part);
  void AddPercussionInstruments(CXMLCreator& x, CMusicXMLPart& part);
  void AddParts(CXMLCreator& x);
  void AddPart(CXMLCreator& x, CMusicXMLPart& part);

  // Measures, attributes and barlines.
  void AddMeasure(CXMLCreator& x, CMusicXMLPart& part, int bar);
  void MoveBy(CXMLCreator& x, int d);
  void AddPrintNewSystem(CXMLCreator& x, CQVFSystem* line, CMusicXMLPart& part);
  void AddPrintNoNewSystem(CXMLCreator& x);
  void AddPageLayout(CXMLCreator& x, CQVFPage* page);
  void SaveInitialMeasureAttributes(CXMLCreator& x, CMusicXMLPart& part);
  void SaveMeasureAttributeChanges(CXMLCreator& x, CMusicXMLPart& part, int bar);
  void SaveMeasureAttributeEnd(CXMLCreator& x, CMusicXMLPart& part, int bar);
  void SaveKeySignatures(CXMLCreator& x, CMusicXMLPart& part, int bar);
  void SaveTimeSignatures(CXMLCreator& x, CMusicXMLPart& part, int bar);
  void AddKeySignature(CXMLCreator& x, CKeySignatureChunk* key, int s);
  void AddTimeSignature(CXMLCreator& x, CTimeSignatureChunk* time, int s);
  void AddClef(CXMLCreator& x, CClefChunk* clef, int s);
  void AddClefChange(CXMLCreator& x, CClefChunk* clef, int s, int staffCount);
  void AddStaffDetails(CXMLCreator& x, CMeasure* measure, int s);
  void AddTranspose(CXMLCreator& x, CStaff* staff);
  void AddMeasureStyle(CXMLCreator& x, CMeasure* measure, int s, bool atStart);
  void AddBarlineInfo(CXMLCreator& x, CBarlineChunk* barline, bool left);
  static CString GenerateEndingsText(unsigned int set);
  void AddBeginingJumpSymbols(CXMLCreator& x, CBarlineChunk* barline);
  void AddEndingJumpSymbols(CXMLCreator& x, CBarlineChunk* barline);
  void AddJumpSymbol(CXMLCreator& x, int kind);
  void AddStaffElement(CXMLCreator& x, int s);
  void StartDirection(CXMLCreator& x, int placement);
  void AddVerticalEvent(CXMLCreator& x, CVerticalEventChunk* event, int s, int staffCount, CMusicXMLPart& part);
  int MeasureLength(CSystem* bar) const;
  // The length a bar plays: shorter than MeasureLength for a bar its voices
  // do not fill while it is not held to its time signature.
  int PlayedLength(CSystem* bar) const;

  // Notes.
  void AddStem(CXMLCreator& x, CStemChunk* stem, int s, int staffCount, bool firstInEvent, CMusicXMLPart& part);
  void AddTabulatureStem(CXMLCreator& x, CTabulatureStemChunk* stem, int s, int staffCount, bool firstInEvent);
  void AddRest(CXMLCreator& x, CRestChunk* rest, int s, bool firstInEvent);
  void AddMeasureRest(CXMLCreator& x, CRestChunk* rest, int s, int length);
  void PutDurationProperties(CXMLCreator& x, CDurationChunk* chunk, bool tieStop, bool tieStart, int accidental,
                             int staffNumber, bool grace, const CString& instrument);
  // The end of a note: stem direction, staff (when above 0), beams,
  // notations, the event's lyrics on its first note, the end tag.
  void FinishNote(CXMLCreator& x, CDurationChunk* stem, CChunk* note, const char* stemText, int staffNumber, bool first,
                  bool firstInEvent);
  void PutDurationWord(CXMLCreator& x, const char* element, int code);
  void PutAccidental(CXMLCreator& x, int code);
  void PutBeam(CXMLCreator& x, CDurationChunk* chunk);
  void AddEmptyRest(CXMLCreator& x);

  // Notations and lyrics.
  void PutNotations(CXMLCreator& x, CChunk* chunk, bool first);
  void AddTie(CXMLCreator& x, CLongChunkData* tie, bool start);
  void AddSlur(CXMLCreator& x, CLongChunkData* slur, CStemChunk* stem);
  void AddTuplet(CXMLCreator& x, CLongChunkData* tuplet, CDurationChunk* chunk);
  void AddGlissando(CXMLCreator& x, CLongChunkData* glissando, bool start);
  void PutOrnaments(CXMLCreator& x, CStemChunk* stem);
  void PutTrill(CXMLCreator& x, CLongChunkData* trill, CStemChunk* stem);
  void PutTurn(CXMLCreator& x, CStemChunk* stem);
  // The stem's mordent is the mark with the line through it ("inverted-mordent"
  // in MusicXML), its inverted mordent the plain one ("mordent").
  void PutMordent(CXMLCreator& x, CStemChunk* stem);
  void PutInvMordent(CXMLCreator& x, CStemChunk* stem);
  void PutSinglenoteTremolo(CXMLCreator& x, CStemChunk* stem);
  void PutLongTremolo(CXMLCreator& x, CStemChunk* stem);
  void PutAccidental_Mark(CXMLCreator& x, int code, int placement);
  void PutTechnical(CXMLCreator& x, CStemChunk* stem, CTabulatureNoteChunk* note);
  void PutArticulations(CXMLCreator& x, CStemChunk* stem);
  void PutFermata(CXMLCreator& x, CDurationChunk* chunk);
  void PutArpeggio(CXMLCreator& x, CStemChunk* stem);
  void PutLyric(CXMLCreator& x, CVerticalEventChunk* event);
  void PutMelisma(CXMLCreator& x, CVerticalEventChunk* event, int verse);

  // Directions and harmony.
  // A measure symbol that is neither a clef nor a vertical event goes to the
  // writer of its kind; kinds without one write nothing.
  void AddDirection(CXMLCreator& x, CMeasureChunk* chunk, int s, CSystem* bar);
  // velocity < 0: the default velocity of the kind.
  void AddDynamicsSymbol(CXMLCreator& x, int placement, int kind, int velocity, int s);
  void AddDynamicsSymbol(CXMLCreator& x, CDynaSymbolChunk* mark, int s);
  void AddHairpinStart(CXMLCreator& x, CLongChunkData* hairpin, int s);
  void AddHairpinEnd(CXMLCreator& x, CLongChunkData* hairpin, int s);
  void AddAll8Start(CXMLCreator& x, CLongChunkData* line, int s);
  void AddAll8End(CXMLCreator& x, CLongChunkData* line, int s);
  // A wedge or an octave shift: its start (of the type given) or stop,
  // numbered by the kind's manager; nothing without a number.
  void AddSpanner(CXMLCreator& x, CMusicXmlNumberManager& numbers, CLongChunkData* data, bool start,
                  const char* element, const char* startType, int placement, int s);
  void AddPedalSymbol(CXMLCreator& x, CPedalChunk* pedal, int s);
  void AddTempoSymbol(CXMLCreator& x, CTempoSymbolChunk* word, int s);
  void AddTempoMark(CXMLCreator& x, CMeasureChunk* mark, int s);
  // The start of an accelerando or ritardando line; its end writes nothing.
  void AddAccelerando(CXMLCreator& x, CLongChunkData* line, int s);
  void AddExpression(CXMLCreator& x, CExpressionChunk* expression, int s);
  void AddRehearsalMark(CXMLCreator& x, CRehearsalChunk* mark, int s);
  void AddWords(CXMLCreator& x, int placement, const CString& text, const char* attribute, const char* value, int s);
  void AddText(CXMLCreator& x, CTextChunk* text, int s, int measureLength);
  void PutTempoAttribute(CXMLCreator& x, int duration, int dots, int bpm);
  void MapGuitarChordsToVerticalEvents(CMeasure* measure);
  void AddGuitarChord(CXMLCreator& x, CGuitarChordChunk* chord, int s, int measureLength, int eventX);
  double CalculateRelativeXPosition(int x, CMeasure* measure, int measureLength) const;

  static double CalculateDefaultYPosition(int y, CMeasure* measure);

  // The laid-out line that each bar of the part begins, from the part's
  // pages; the lines' zones are brought up to date on the way.
  void FindLineStarts(CPart* part);

  CScore* m_pScore;
  CString m_strPath;
  std::map<const CSystem*, CQVFSystem*> m_LineStarts;
  int m_nDivisions = 10;
  std::vector<CMusicXMLPart> m_Parts;
  std::map<int, bool> m_VerseState;
  std::map<CBeamChunkData*, int> m_BeamStaves;
  CMusicXmlNumberManager m_Tuplets, m_Slurs, m_Ties, m_Glissandi, m_Trills, m_OctaveShifts, m_Wedges;

  // The measure being written.
  int m_nPosition = 0;
  int m_Clocks[4] = {0, 0, 0, 0};
  std::map<CVerticalEventChunk*, std::vector<CGuitarChordChunk*>> m_Chords;
};
