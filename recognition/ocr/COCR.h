// COCR: the system's own text-recognition engine. It recognises the blobs
// of a run one by one (normalised picture, 183 features, the classifier
// tree; dots and dashes by their shape; touching characters split; a
// rejected blob tried again on the ink of the whole area) and keeps every
// character found, in page coordinates and ordered by left edge. After the
// last blob PostRecognition groups the characters into lines and words and
// collects the recognised lines.
//
// Order of calls: SetImage with the area image and its page position; for
// each text line InitLine, then Recognize for each blob; PostAreaRecognition;
// PostRecognition; then the characters and line results are read. One
// engine serves one run on one thread.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CLineInfo.h"
#include "recognition/ocr/CLinearClassification.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/COCRInfo.h"

class CDocArea;

class COCR : public CLinearClassification {
 public:
  COCR();
  explicit COCR(CImage* img);
  COCR(const COCR&) = delete;
  COCR& operator=(const COCR&) = delete;

  // The area image (ink = set bit, not owned) and its page position.
  void SetImage(CImage* img, int x, int y);
  void InitLine() {}
  // Recognises one blob: img is the blob's own image (ink = set bit, the
  // box's corner at (0, 0)), r its box in area coordinates. The caller has
  // set info's countBlack and Umlaut. Records the characters found and
  // returns the score; -1.0 when the blob is not recognised at all (Umlaut
  // 0: the dots of an umlaut).
  double Recognize(CImage* img, CRect r, COCRInfo& info, bool allowSplit);
  // Recognises every blob of the area's lines, line by line, as found by
  // the area's own blob stage (each blob's image turned to ink = set bit
  // first); the area's image is the one SetImage gave.
  void RecognizeAreaBlobs(CDocArea& area);
  // The same for a tablature fret digit: the digit classifier (CTabs_OCR)
  // in place of the tree, no umlauts, no re-recognition and no splitting.
  // A blob read as a digit scores 1.0 and is recorded as accepted; anything
  // else is recorded as rejected ("_" or the dot or dash it looked like).
  double RecognizeTAB(CImage* img, CRect r, COCRInfo& info, bool allowSplit);
  // The position of c among the linear path's 53 symbols, or -1.
  static int findClassIndex(char c) { return CLinearClassification::findClassIndex(c); }
  // Appends a copy of info to the parts of the blob being recognised.
  void Add(COCRInfo& info) { m_parts.push_back(info); }
  void PostAreaRecognition(CRect r) { m_area = r; }
  void PostAreaRecognition() {}
  void SetArea(CRect r) { m_area = r; }
  void Remove(int) {}
  // Splits the box r of f's picture at the first empty row below its top
  // ink and recognises both parts (split allowed, parts kept); the mean of
  // their scores, 0.0 when no such row divides the picture. No stage calls
  // it.
  double SplitVertical(CFeatures& f, CRect& r, CImage* img, COCRInfo& info, int& count, int x0, int y0);
  // The class code of a printed text: "*" for an empty one, "n" for a
  // rejected one, the two-letter code of a mark; s is changed and a copy
  // returned.
  static CString CodeResult(CString& s);
  // Lines, line metrics, merging of broken characters, corrections by
  // position, words and line results.
  void PostRecognition();
  // Rejects the thin strokes and marks ("I1lL-_.'") that touch the top or
  // bottom edge of the area (within 3 rows): pieces of frames and lines.
  void RemoveOnEdges();

  // The anchor's y and the letter height of the line numbered line; -1 and
  // 0 when there is none.
  int GetYPos(int line) const;
  int CheckCharHeight(int line) const;
  int GetYPos(const COCRInfo& c) const;
  int CheckCharHeight(const COCRInfo& c) const;
  const CLineInfo* getLine(int line) const;
  void SortLines();

  int GetPartsSize() const { return static_cast<int>(m_parts.size()); }
  bool GetFirstPart(COCRInfo& out);
  bool GetNextPart(COCRInfo& out, bool restart);
  // The last character is replaced by info.
  void Replace(COCRInfo& info);

  // Character recognition of the box r of img (r's top-left corner at (x0,
  // y0) of img): 1.0 for an accepted letter or digit, 0.25 for punctuation
  // or a dot or dash, a weighted mean after splitting, 0.0 for a rejection.
  double Recognize(CImage* img, CRect r, COCRInfo& info, bool allowSplit, bool keepParts, int& count, int x0, int y0);
  // The digit recognition of the tablature path: the box checks and the
  // dot and dash tests of character recognition, a picture that is all ink
  // rejected, then the digit classifier. 1.0 when Recognized is a digit,
  // 0.25 otherwise; count is left as it is.
  double RecognizeTAB(CImage* img, CRect r, COCRInfo& info, bool allowSplit, bool keepParts, int& count, int x0,
                      int y0);
  // Shape tests of small boxes; they append a part. 1 (dot) or 45 (dash)
  // when they accept, -1 otherwise.
  int RecognizeDot(CRect& r, CImage* img);
  int RecognizeLine(CRect& r, CImage* img);
  static int CountBlackPixels(CImage* img, CRect r, int x0, int y0);

  std::list<COCRInfo>& Characters() { return m_characters; }
  std::list<CLineResults>& LineResults() { return m_lineResults; }
  const std::list<CLineInfo>& Lines() const { return m_lines; }
  const std::list<COCRInfo>& Words() const { return m_words; }

 private:
  void AddBlob(bool accepted, COCRInfo& info);
  // True when the pieces from m_parts[first] on hold at least one rejected
  // piece and one letter and nothing accepted that is not a letter, or
  // read as nothing but stems ("lLIi1") and at least one of each stem and
  // bracket: the strokes of one letter.
  bool CutReadsOneLetter(size_t first) const;
  // True when the pieces from m_parts[first] on are two: a round letter
  // ("c", "o") and a stem ("t", "l", "I", "i", "1"), as the bowl and the
  // stem of a one-storey "a" are cut; or a stem read "2", where the cut
  // leaves the stem the arcs of the bowl's right half (the upright round
  // "a" of a geometric sans-serif face).
  bool CutReadsBowlAndStem(size_t first) const;
  // True when the middle columns of the picture are paper across its middle
  // rows and its right quarter across one row of its lower part: the inside
  // and the mouth of a "c", where an "e" has its bar.
  bool OpenInTheMiddle() const;
  // True when no row of the picture's top fifth holds ink across more than
  // 0.35 of its width: the stem of a "t", where an "f" has its arm.
  bool NarrowAtTheTop() const;
  double SplitSVM(CFeatures& features, CRect& r, CImage* img, COCRInfo& info, int& count, int x0, int firstY);
  // What the ink of the w by h box at (x0, y0) of img shows that no "m"
  // has: kBowl where it encloses paper (a bowl of a few pixels at least),
  // kOpenAtTheTop where paper between its strokes reaches in from the top
  // down past three fifths of its rows and is closed at the foot (the
  // inside of a "u"), kNone else. The counters of an "m" open at its foot
  // under its arches.
  enum class NotOfAnM { kNone, kBowl, kOpenAtTheTop };
  static NotOfAnM CountersNoMHas(const CImage* img, int x0, int y0, int w, int h);
  // The letter a whole the tree rejected is read as, named `named` (a
  // small letter) with the near miss nearMiss: the near miss where it is a
  // small round letter ("a", "e", "o") and named one drawn of open strokes
  // that enclose no paper ("v", "n", "u", ...; not the "c", whose ball may
  // close on its bowl), while the ink of the w by h box at (x0, y0) of img
  // encloses some; named else. Heavy print closes the mouth of an "e"
  // nearly to its bowl, and the tree sends it to the "v".
  static char LetterByItsBowl(char named, const CString& nearMiss, const CImage* img, int x0, int y0, int w, int h);
  // True when the pieces from m_parts[first] on are two letters or digits
  // the tree accepted, neither an "m", one of them one that has what the
  // whole showed: a bowl ("abdegopq", "ADOPQR", "0689") or a
  // counter open at the top ("uvwy").
  bool CutReadsTheLettersOfAnM(size_t first, NotOfAnM shown) const;
  // True when the ink of the w by h box at (x0, y0) of img lacks what the
  // letter it read as has: a letter round a bowl ("bdopqDOQ") where the
  // box encloses no paper; a "w" or "W" where it stands on two stems of its
  // full height or more.
  static bool LacksTheShapeOfItsLetter(const CString& letter, const CImage* img, int x0, int y0, int w, int h);
  // True when the pieces from m_parts[first] on are two or more letters the
  // tree accepted, none of them the whole's letter; where the whole read as
  // a letter round a bowl, none a letter that has one or a "c"; where it
  // read as a "w", none a "v", "w" or "y".
  bool CutReadsOtherLetters(size_t first, const CString& whole) const;

  // Lines and words.
  void SplitInLines();
  // Gives its line a rejected character that stood before the line's first
  // character and so was left out of every line (SplitInLines).
  void KeepRejectedLineStarts();
  // Puts back whole, as the rejected blob it was, each blob cut apart
  // whose tree named it a descending letter, that hangs below its line's
  // base line, and whose cut reads only letters that stand on the base
  // line while their ink hangs below it (as that letter, read, where the
  // cut reads it once beside rejected pieces); each one named "n" that
  // reaches the capitals' height on the base line, cut into letters one
  // of which reads as a capital no taller than the small letters; and each
  // one of the small letters' height on the base line named a small letter
  // (or a character that rises above them, its near miss a small letter)
  // whose cut reads a digit, a mark or a rising letter spanning its rows,
  // as that small letter.
  void KeepDescendersWhole();
  // Joins into the piece of a cut blob read "'" that is of the small
  // letters' height and stands on the base line (the stem of a heavy "r")
  // the speck read "." or "'" that the cut left right beside it, its top
  // in the stem's top quarter and its foot more than a quarter of the
  // stem's height above the base line, before a letter the cut read (the
  // end of the "r"'s arm, where the arm touched that letter).
  void JoinTheArmsEndsOfCutStems();
  // True when the first k pieces of run are strokes of the line's small
  // letters' height, each read or named a plain stroke, with no dot above,
  // none hanging below the base line, at most kJoinGap columns apart: the
  // stems of one small letter whose hairlines broke.
  bool StrokesOfOneLetter(const std::vector<std::list<COCRInfo>::iterator>& run, size_t k) const;
  // Joins the two or three strokes from first on that StrokesOfOneLetter
  // takes for the stems of one small letter where their union reads it
  // surely; returns how many pieces after first it took in.
  int JoinStrokesOfOneLetter(std::list<COCRInfo>::iterator first);
  // Joins the two or three pieces from first on where at least all but
  // one are plain strokes read "l", "1" or "I" that are only as tall as
  // the line's small letters (no such letter is: the stems of an "m", "n"
  // or "u" cut off by a break through its hairline), with no ink above
  // them and no arm running on from their tops into the next letter, the
  // other a small letter of stems the tree accepted ("n", "r", "t", "u"),
  // at most kJoinGap columns apart, and their union reads as an "m", "n"
  // or "u" that none of them reads, more surely than that letter reads as
  // itself; returns how many pieces after first it took in.
  int JoinStemsCutOffTheirLetter(std::list<COCRInfo>::iterator first);
  // True when a speck no taller than 0.4 of stem and about as wide lies in
  // stem's columns just above it, within the height of stem's line (of any
  // line: a dot that stands high may start one): the dot of an "i".
  bool DotAbove(const CLineInfo& line, const COCRInfo& stem) const;
  // The speck, rejected or read as a full stop, a dash or an apostrophe,
  // that starts beside the top of stem on its right, level with that top
  // and reaching below it into the upper half of stem, no taller than 0.4
  // of stem and no wider than half of it: the arm of an "r" (none when no
  // speck stands so).
  COCRInfo* ArmBesideTheTop(const COCRInfo& stem);
  void DropLoopsBelowTheirLetters();
  // Reads the "fi" that serif faces draw as one glyph (rejected or read as
  // another letter whole, cut at the "i" into an "f" the tree rejects or
  // reads as a stroke and the "i", or cut elsewhere into pieces one of
  // which is rejected) as its two letters.
  void ReadFiLigatures();
  // Reads a blob the tree takes for an "H" that encloses a tall piece of
  // paper between its stems (two capital "I"s joined at their serifs) as
  // the two strokes.
  void ReadStrokesJoinedAtTheirSerifs();
  // True when the box, recognised again on the area image, reads as an "i"
  // or a stroke: the part of a "fi" glyph right of the cut.
  bool ReadsAsAnI(const CRect& box);
  // A blob the tree rejected whole while naming it a letter, cut into
  // pieces of which the joins read one as that letter (at least two thirds
  // of the whole's width) and the rest are rejected or read as marks of a
  // piece: the letter takes the rest in (a serif or a spur cut off it).
  void TakeInTheRestOfCutLetters();
  void RemoveEmptyLines();
  void MergeInLines();
  double MergeParts(COCRInfo& c, COCRInfo& n);
  int JoinPieces(std::list<COCRInfo>::iterator first);
  // True when at is the "(" of one or two sound letters or digits and a ")"
  // that follow it in its line, or the first of those characters after
  // such a "(", and each bracket is at least as tall as the characters
  // between them (the pieces of a broken letter read "(", "t" and ")" are
  // no taller than the letter).
  bool BracketedCharacter(std::list<COCRInfo>::const_iterator at) const;
  // The median gap between the neighbouring characters of first's line,
  // from first on (0 for fewer than three): how far apart its letters
  // stand, word spaces being fewer than the gaps within words.
  int LetterGap(std::list<COCRInfo>::const_iterator first) const;
  void CheckChar(CLineInfo& line, COCRInfo& c);
  void JoinWords();
  void AddWord(CLineInfo& line, COCRInfo& w);
  void SortWords();
  CLineInfo* FindLine(int nLine);
  // Reads again each line whose text holds a rejection mark or a word no
  // print sets (BrokenWord), and each line
  // of thin print whose blob stage rejected a character: its box of the
  // area image with every stroke grown by a pixel, blobs found again,
  // recognised and built into lines as the first reading was. A thin
  // line's second reading replaces it whole where its blob stage rejected
  // fewer, it makes one line with no more marks, characters or words, and
  // its characters read surer (LineMargin); where the line stage
  // joined no pieces of the line, every word it reads otherwise must read
  // no less surely (WordMargin). A thin line whose grown reading was not
  // taken or still rejects characters is read once more with its strokes
  // grown by two pixels, and that reading replaces the one it would
  // replace by the same measures where it also rejects at least two fewer
  // than that one, fewer than the once-grown reading, and parts as many
  // words. Else, where the
  // first reading's blob stage rejected a quarter of the line's characters
  // or more, the second reading replaces the whole line if its blob stage
  // rejected fewer, its text holds fewer rejection marks and it parts no
  // fewer words. Else the marks of a word take the letters of the second
  // reading's word over the same columns where that one is as long, reads
  // a letter in place of each mark and the same character everywhere else,
  // and a broken word takes the grown reading's word over the same columns
  // where that one could stand in print, reaches no other word, keeps at
  // least half the characters and reads no less surely (WordMargin); a
  // broken word the once-grown reading leaves so is tried by the same rules
  // in the line grown by two pixels.
  // Last, a word that still holds a mark or could not stand in print takes
  // the word of the line read again thinned by a pixel (the strokes of
  // letters that heavy print made touch part) where that one could stand
  // in print, reaches no other word, keeps at least half the characters and
  // reads no less surely; and a line of heavy print (its mean stroke width
  // 0.14 of its height or more) with a letter read unsurely or boxed into a
  // neighbour's columns is read so too, a word of print taking the thinned
  // word by the same rules where that one reads more letters and digits and
  // parts only characters that read unsurely into parts that read surely.
  // Lines whose boxes hold each other's characters (one line of print the
  // line stage made two) are read again as one line over their joint box,
  // and replaced by that reading only where it is taken whole.
  // Only the line results from first on, those of this area, are read.
  void ReadBrokenLinesAgain(size_t first);
  // Reads the line result it again as ReadBrokenLinesAgain tells; true
  // where the second reading replaced the whole line. A joined line (the
  // lines that shared a box, joined for the trial) is only read whole: its
  // words are not read thinned nor taken word by word.
  bool ReadBrokenLineAgain(std::list<CLineResults>::iterator it, bool joined);
  // Reads each word of the line results from first on that holds a mark
  // or could not stand in print, and whose characters are three or more
  // pieces, half of them narrow, as its pieces group best into letters:
  // runs of up to three neighbouring pieces whose union the tree accepts
  // as one letter. The word takes the grouping where it then could stand
  // in print and its pieces read no less surely (WordMargin).
  void GroupPiecesOfBrokenWords(size_t first);
  // In a grown reading of one line: a character that holds two or more
  // sound small letters of the line's reading grown less (finer, its line
  // finerLine) and reads clearly less surely than they do, or makes a word
  // no print sets where they would make one of print, gives way to them.
  void KeepLettersGrowingMerged(const COCR& finer, int finerLine);
  // Recognises the union u of the pieces' boxes from the ink within the
  // pieces' own boxes alone; the score, and in margin how surely it reads
  // (Margin).
  double RecognizeOwnInk(const std::vector<CRect>& pieces, const CRect& u, COCRInfo& out, double& margin);
  // Recognises c's box again on the area image; the score.
  double RecognizeAgain(const CRect& box, COCRInfo& out);
  // The same, and in margin how surely the box reads as it does (Margin).
  double RecognizeAgain(const CRect& box, COCRInfo& out, double& margin);
  // How surely the last character recognition read its box: the deciding
  // leaf's margin when the tree named a character the box test kept,
  // minus its size when the tree or the box test rejected the box, 0 for
  // a dot or dash of the shape tests, -1 for a box too small or too wide.
  double Margin() const { return m_margin; }
  // How surely the characters of the line numbered nLine read as they do:
  // the mean of their boxes' margins (Margin) recognised again, each held
  // to -1 .. 1; -1 when the line has none.
  double LineMargin(int nLine);
  // The same for the characters of that line whose centres lie in rect.
  double WordMargin(int nLine, const CRect& rect);

  std::list<COCRInfo> m_parts;
  std::list<COCRInfo>::iterator m_part;
  // A blob the tree rejected whole and the cut recorded as pieces: the
  // whole as it was rejected (page coordinates, the tree's name for it in
  // Alternative), how many pieces the cut recorded, and the whole's near
  // miss (the whole is put back with none, as a rejected blob).
  struct CutBlob {
    COCRInfo whole;
    size_t pieces;
    CString nearMiss;
  };
  std::vector<CutBlob> m_cuts;
  // The characters that lie within the box of a cut blob's whole: its
  // pieces, as the line stage left them, in their order.
  std::vector<std::list<COCRInfo>::iterator> PiecesOf(const CutBlob& cut);
  CImage* m_image;
  int m_offsetX;
  int m_offsetY;
  std::list<COCRInfo> m_words;
  std::list<CLineResults> m_lineResults;
  std::list<COCRInfo> m_characters;
  std::list<CLineInfo> m_lines;
  CNormalizedPictureInterface m_picture;
  CFeatures m_features;
  CRect m_area;
  double m_margin = -1.0;
  // The characters the blob stage rejected, by line, as SplitInLines dealt
  // them out.
  std::map<int, int> m_rejectedByLine;
  // The characters of each line as SplitInLines dealt them out, before the
  // line stage joined any pieces.
  std::map<int, int> m_blobsByLine;
  // The boxes of the rejected characters KeepRejectedLineStarts gave a
  // line: MergeInLines joins them to nothing.
  std::vector<CRect> m_lineStarts;
  // The letter gap (LetterGap) of the line MergeInLines joins pieces of.
  int m_letterGap = 0;
  // Set on the engine that reads a broken line again: it reads no line a
  // third time.
  bool m_readingAgain = false;
};
