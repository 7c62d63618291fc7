#include "recognition/ocr/CBlobifier.h"

#include "recognition/ocr/CBilevelImageIterator.h"

namespace {

struct Pixel {
  int x;
  int y;
};

// Takes the component of the set pixel (sx, sy) out of img: every pixel is
// cleared as it is queued, so each ink pixel is visited once. The queue
// ends holding the whole component; box receives its bounds (inclusive).
void TakeComponent(CImage* img, int sx, int sy, std::vector<Pixel>& queue, int box[4]) {
  int w = img->GetWidth(), h = img->GetHeight();
  queue.clear();
  img->SetAtXY(sx, sy, 0);
  queue.push_back({sx, sy});
  box[0] = box[2] = sx;
  box[1] = box[3] = sy;
  for (size_t head = 0; head < queue.size(); ++head) {
    Pixel p = queue[head];
    for (int y = p.y - 1; y <= p.y + 1; ++y) {
      if (y < 0 || y >= h) continue;
      const unsigned char* row = img->GetRow(y);
      for (int x = p.x - 1; x <= p.x + 1; ++x) {
        if (x < 0 || x >= w || !((row[x >> 3] >> (7 - (x & 7))) & 1)) continue;
        img->SetAtXY(x, y, 0);
        queue.push_back({x, y});
        if (x < box[0]) box[0] = x;
        if (y < box[1]) box[1] = y;
        if (x > box[2]) box[2] = x;
        if (y > box[3]) box[3] = y;
      }
    }
  }
}

}  // namespace

std::vector<CBlob>* CBlobifier::Blobify(CImage* img) const {
  auto* result = new std::vector<CBlob>();
  if (!img || !img->GetImage()) return result;
  int w = img->GetWidth(), h = img->GetHeight();
  int rowBytes = (w + 7) / 8;
  std::vector<Pixel> component;
  int box[4];
  CBilevelImageIterator it(img);
  for (int y = 0; y < h; ++y) {
    it.SetY(y);
    const unsigned char* row = it.GetRowStart();
    for (int byte = 0; byte < rowBytes; ++byte) {
      // Whole paper bytes are passed over; the byte is re-read after each
      // component, which has cleared its own pixels in it.
      while (row[byte]) {
        int bit = 0;
        while (!((row[byte] << bit) & 0x80)) ++bit;
        int x = byte * 8 + bit;
        if (x >= w) break;  // padding bits past the last column
        TakeComponent(img, x, y, component, box);
        int bw = box[2] - box[0] + 1, bh = box[3] - box[1] + 1;
        if (bw > kMaxWidth || bh > kMaxHeight) continue;
        CImage* own = new CImage(bw, bh);
        own->Erase(1);
        for (const Pixel& p : component) own->SetAtXY(p.x - box[0], p.y - box[1], img->GetAtXY(p.x, p.y));
        CBlob blob;
        blob.SetImage(own);
        blob.position = CPosition(box[0], box[1]);
        blob.inkCount = static_cast<int>(component.size());
        result->push_back(blob);
      }
    }
  }
  return result;
}
