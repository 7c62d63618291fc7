// CDocArea: the part of a page in which text is sought: one image (ink = set
// bit) and the text rectangles inside it, top to bottom. OCR cuts the image
// into blobs, keeps those in the rectangles, fuses dots with the strokes
// above or below them, stacked dots with each other and umlaut dot pairs
// into one blob that marks the letter beneath, and deals the blobs out into
// text lines (CDocLine), each ordered from left to right.
//
// Also the small statistics of a range of integers (mean, stddev, mselect,
// median) and a line's pitch analysis.
#pragma once

#include <istream>
#include <list>
#include <ostream>
#include <vector>

#include "framework/foundation/CRect.h"
#include "recognition/ocr/CBlob.h"
#include "recognition/ocr/CImage.h"

class CDocArea;

// Sum / count, the sum in integers; 0 for an empty range.
double mean(const int* first, const int* last);
// The mean squared distance of the values from m.
double stddev(const int* first, const int* last, double m);
// Partially sorts [first, last) so that nth holds what a full sort would put
// there, and returns it.
int mselect(int* nth, int* first, int* last);
// The middle value (odd count) or the mean of the two middle ones; the range
// is reordered. 0 for an empty range.
double median(int* first, int* last);

class CDocLine {
 public:
  CDocLine();
  CDocLine(std::vector<CBlob>* blobs, CDocArea* area);
  ~CDocLine();

  CDocLine(const CDocLine&) = delete;
  CDocLine& operator=(const CDocLine&) = delete;

  int GetStartX() const;
  int GetEndX() const;
  void ComputeRefLines() {}
  void Analyze() {}
  int ComputeInterWordFixed();
  // Median pitch of the blob centres and whether it varies (proportional
  // type); no stage of the page uses it.
  void DetermineIfProportional();
  // The line's blob boxes as text: "blobs" and their count on the first
  // line, then one line per blob, "x y width height".
  void WriteToStream(std::ostream& out) const;
  // Reads what WriteToStream writes and replaces the blobs by blobs of those
  // boxes (without images). Bad input (another header, a count over a
  // million, a missing or unreadable box, a negative size) sets the stream's
  // fail state and leaves the blobs as they were.
  void ReadFromStream(std::istream& in);

  std::vector<CBlob>* blobs;  // owned
  bool proportional;
  int pitch;
  double pitchSpread;
  int interWordGap;
  CDocArea* area;  // not owned
};

class CDocArea {
 public:
  CDocArea();
  ~CDocArea();

  CDocArea(const CDocArea&) = delete;
  CDocArea& operator=(const CDocArea&) = delete;

  // Deletes the image held before and owns img from now on.
  void SetImage(CImage* img);
  CImage* GetImage() const { return m_image; }
  void SetRectangles(const std::list<CRect>& r) { m_rects = r; }
  const std::list<CRect>& GetRectangles() const { return m_rects; }
  // The text rectangles as text: "rectangles" and their count on the first
  // line, then one line per rectangle, "left top right bottom".
  void WriteToStream(std::ostream& out) const;
  // Reads what WriteToStream writes and replaces the rectangles by it. Bad
  // input (another header, a count over a million, a missing or unreadable
  // rectangle, one whose right or bottom lies before its left or top) sets
  // the stream's fail state and leaves the rectangles as they were.
  void ReadFromStream(std::istream& in);

  // Blob finding and line building; the image loses its ink.
  void OCR();
  void Blobify();
  const std::vector<CDocLine*>& GetLines() const { return m_lines; }
  // The blobs not dealt into lines (null before blob finding).
  const std::vector<CBlob>* GetBlobs() const { return m_blobs; }
  std::vector<CBlob>::const_iterator GetEndIterator() const;

  // Steps of OCR.
  void RemoveBlobs();
  void Fusion(int meanWidth, int meanHeight, bool sort);
  std::vector<CBlob>* GetNextLine(int h);
  std::vector<CBlob>::iterator GetFirstShape(int y);
  bool IsDot(CBlob& b) const;
  bool IsUmlaut(CBlob& a, CBlob& b) const;
  static bool SmallBlob(const CBlob& b) { return b.width * b.height < 9; }

 private:
  void ExtractDocLines();
  void SortBlobs();

  CImage* m_image;
  std::vector<CBlob>* m_blobs;
  std::vector<CDocLine*> m_lines;
  std::list<CRect> m_rects;
};

inline std::ostream& operator<<(std::ostream& out, const CDocLine& l) {
  l.WriteToStream(out);
  return out;
}

inline std::istream& operator>>(std::istream& in, CDocLine& l) {
  l.ReadFromStream(in);
  return in;
}

inline std::ostream& operator<<(std::ostream& out, const CDocArea& a) {
  a.WriteToStream(out);
  return out;
}

inline std::istream& operator>>(std::istream& in, CDocArea& a) {
  a.ReadFromStream(in);
  return in;
}
