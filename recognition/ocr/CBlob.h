// CBlob: one connected component of ink with its box, ink count, the gaps
// and marks the document area fills in, recognition scores and an image of
// its own. Copies share the image through a reference-counted holder.
//
// A blob's image as the blob finder writes it holds its ink as clear bits
// on a background of set bits.
#pragma once

#include <climits>
#include <ostream>

#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CPosition.h"
#include "recognition/ocr/CRecoResults.h"
#include "recognition/ocr/CSmartPtr.h"

class CBlob {
 public:
  static constexpr int kNoGap = INT_MAX;

  CBlob();
  CBlob(const CBlob& b);
  CBlob& operator=(const CBlob& b);
  ~CBlob();

  // Puts img into a new holder (releasing the old one); width and height
  // from img; the ink count becomes -1 (unknown).
  void SetImage(CImage* img);
  CImage* GetImage() const { return m_image ? m_image->Get() : nullptr; }
  // Releases the image holder.
  void Destruct();

  // This blob becomes the union of both: where the boxes overlap, b's
  // pixels replace this blob's; the ink counts add up. Nothing when b is
  // this blob.
  void Add(const CBlob& b);
  CBlob& operator+=(const CBlob& b) {
    Add(b);
    return *this;
  }
  CBlob operator+(const CBlob& b) const {
    CBlob r(*this);
    r.Add(b);
    return r;
  }

  bool operator<(const CBlob& b) const { return position < b.position; }
  bool operator==(const CBlob& b) const { return position == b.position; }

  // Width and height of the union of the two boxes.
  int GetTotalWidth(const CBlob& b) const;
  int GetTotalHeight(const CBlob& b) const;
  // Overlap of the boxes along x (y) in percent of the smaller extent; 0
  // when they do not overlap.
  int GetHInclusivity(const CBlob& b) const;
  int GetVInclusivity(const CBlob& b) const;

  // Horizontal extents for a fixed pitch p.
  int GetX1NonProp(int p) const;
  int GetX2NonProp(int p) const;
  int GetCenterXNonProp(int p) const;
  double GetX1NonProp(double p) const;
  double GetX2NonProp(double p) const;
  double GetCenterXNonProp(double p) const;
  // Extents corrected by the shape of the best recognised character.
  int GetX1Prop() const;
  int GetX2Prop() const;
  int GetCenterXProp() const;

  // "x y width height".
  void WriteToStream(std::ostream& out) const;

  CPosition position;
  int width;
  int height;
  int leftGap;
  int belowGap;
  int dot;      // -1 untested, 1 dot, 0 not a dot
  int umlaut;   // -1 none, 0 a pair of umlaut dots, > 0 distance of the dots above
  int inkCount;
  CRecoResults results;

 private:
  void Release();
  CSmartPtr<CImage>* m_image;
};

inline std::ostream& operator<<(std::ostream& out, const CBlob& b) {
  b.WriteToStream(out);
  return out;
}
