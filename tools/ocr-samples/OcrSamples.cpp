// ocr_samples tree
//
// Writes the classifier tree's 133 node shapes, one a line: name, first
// side, second side, first label, second label, 1 when a positive decision
// selects the first side, 1 for a leaf, and a leaf's box-test number (-1
// for an inner node).
//
// ocr_samples features PAGE.pbm BOXES.txt
//
// PAGE.pbm is a plain one-bit page (P4, 1 = ink); BOXES.txt holds one box
// "left top right bottom" a line (right and bottom exclusive). For each box
// the program cuts the box's ink into an image of its own, hands it to the
// engine's normalised picture as a character blob is handed to it, and
// writes one line: the raw width and height, then the 183 features.
//
// ocr_samples classify SVM.tab LIMITS.tab PAGE.pbm BOXES.txt
//
// Classifies every box as the engine's classification stage does, with the
// given tables, and writes one line a box: the group and the answer (the
// printed character, or "*" and the rejected answer code).
//
// ocr_samples lines SVM.tab LIMITS.tab PAGE.pbm STRIPS.txt
//
// Reads text as the page's text stage reads it: STRIPS.txt holds one strip
// "top bottom" a line; each strip of the page becomes a document area whose
// lines and blobs the engine recognises with the given tables, then builds
// its lines and words. Writes one line a strip: the texts of its lines,
// joined by a space.
//
// ocr_samples stages SVM.tab LIMITS.tab PAGE.pbm STRIPS.txt
//
// The same reading, stage by stage: one line a strip with three fields
// parted by tabs: the characters the blob stage recorded (segmentation, the
// tree and re-recognition on the area), left to right; the characters once
// the line stage has merged and joined pieces and corrected them by their
// place in the line; and the text of the line results, as "lines" writes it.
// A rejected character is written as "*" in the first field.
//
// ocr_samples stretched PAGE.pbm BOXES.txt
// ocr_samples grace PAGE.pbm BOXES.txt
// ocr_samples jumps PAGE.pbm BOXES.txt
//
// The view of the grace-note and jump-sign classifiers: each box's area
// (every pixel, not only its ink blob) stretched to the 64 x 64 grid.
// "stretched" writes the 183 features a line, "grace" and "jumps" the
// answer character of that classifier with the built-in tables.
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "imaging/IMGSTRUCT.h"
#include "recognition/ocr/CDocArea.h"
#include "recognition/ocr/CFeatures.h"
#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CLineInfo.h"
#include "recognition/ocr/CLinearClassification.h"
#include "recognition/ocr/COCR.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/CSVM.h"
#include "recognition/ocr/CSymbolClassifiers.h"
#include "recognition/ocr/ZV_LoadImage.h"

namespace {

// One strip of the page through the document area, the engine's blob
// recognition and its lines and words, as the page's text stage runs them.
// Where stages is given it receives the first two fields of "stages".
std::string ReadStrip(const CImage& page, int top, int bottom, std::string* stages = nullptr) {
  const int w = page.GetWidth(), h = bottom - top;
  auto* areaImage = new CImage(w, h);
  areaImage->Erase(0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (page.GetAtXY(x, top + y)) areaImage->SetAtXY(x, y, 1);
  CImage engineImage(areaImage->GetImage());
  CDocArea area;
  area.SetRectangles({CRect(0, 0, w, h)});
  area.SetImage(areaImage);
  area.OCR();
  COCR engine;
  engine.SetImage(&engineImage, 0, 0);
  engine.RecognizeAreaBlobs(area);
  engine.PostAreaRecognition(CRect(0, 0, w, h));
  auto characters = [&engine](bool marks) {
    std::string t;
    for (const COCRInfo& c : engine.Characters())
      t += marks && c.IsBad() ? std::string(1, COCRInfo::REJECTED) : std::string(c.Recognized.GetString());
    return t;
  };
  if (stages) *stages = characters(true) + '\t';
  engine.PostRecognition();
  if (stages) *stages += characters(false) + '\t';
  engine.SetImage(nullptr, 0, 0);
  std::string text;
  for (const CLineResults& line : engine.LineResults()) {
    std::string t = line.getLineText().GetString();
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) continue;
    if (!text.empty()) text += ' ';
    text += t;
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const bool stages = argc == 6 && std::string(argv[1]) == "stages";
  if (argc == 6 && (stages || std::string(argv[1]) == "lines")) {
    std::string error;
    if (!CSVMClassifier::LoadTable(argv[2], argv[3], error)) {
      std::cerr << "ocr_samples: " << error << "\n";
      return 1;
    }
    std::unique_ptr<CImage> page(ZV_LoadPbm(argv[4]));
    std::ifstream strips(argv[5]);
    if (!page || !strips) {
      std::cerr << "ocr_samples: cannot read " << argv[4] << " or " << argv[5] << "\n";
      return 1;
    }
    std::string line;
    while (std::getline(strips, line)) {
      std::istringstream f(line);
      int top = 0, bottom = 0;
      if (!(f >> top >> bottom) || top < 0 || bottom <= top || bottom > page->GetHeight()) {
        std::cout << "-\n";
        continue;
      }
      std::string before;
      const std::string text = ReadStrip(*page, top, bottom, stages ? &before : nullptr);
      std::cout << before << text << '\n';
    }
    return 0;
  }
  if (argc == 2 && std::string(argv[1]) == "tree") {
    for (const SVMNodeShape& s : CSVMClassifier::Shapes())
      std::cout << s.name << ' ' << s.first << ' ' << s.second << ' ' << s.firstLabel << ' ' << s.secondLabel << ' '
                << s.positiveFirst << ' ' << s.leaf << ' '
                << (s.leaf ? CSVMClassifier::BoxNumber(s.name[1] ? s.name[0] : 0, s.name[1] ? s.name[1] : s.name[0]) : -1)
                << '\n';
    return 0;
  }
  if (argc == 4) {
    std::string mode = argv[1];
    std::unique_ptr<CSymbolLinearRecognizer> symbols;
    if (mode == "stretched" || mode == "jumps") symbols.reset(new CJumpsRecognizer);
    if (mode == "grace") symbols.reset(new CGraceNoteRecognizer);
    if (symbols) {
      std::unique_ptr<CImage> page(ZV_LoadPbm(argv[2]));
      std::ifstream boxes(argv[3]);
      if (!page || !boxes) {
        std::cerr << "ocr_samples: cannot read " << argv[2] << " or " << argv[3] << "\n";
        return 1;
      }
      std::string line;
      while (std::getline(boxes, line)) {
        std::istringstream f(line);
        int l = 0, t = 0, r = 0, b = 0;
        if (!(f >> l >> t >> r >> b) || r - l < 1 || b - t < 1 || r - l > 2000 || b - t > 2000) {
          std::cout << "-\n";
          continue;
        }
        CImage area(r - l, b - t);
        area.Erase(0);
        for (int y = t; y < b; ++y)
          for (int x = l; x < r; ++x)
            if (page->GetAtXY(x, y)) area.SetAtXY(x - l, y - t, 1);
        int answer = symbols->Recognize(&area);
        if (mode != "stretched") {
          std::cout << static_cast<char>(answer) << '\n';
          continue;
        }
        const CVector& v = symbols->FeatureVector();
        for (int k = 0; k < CFeatures::kCount; ++k) std::cout << (k ? " " : "") << v.GetA(k);
        std::cout << '\n';
      }
      return 0;
    }
  }
  bool classify = argc == 6 && std::string(argv[1]) == "classify";
  if (!classify && (argc != 4 || std::string(argv[1]) != "features")) {
    std::cerr << "usage: ocr_samples tree | ocr_samples features PAGE.pbm BOXES.txt | ocr_samples classify SVM.tab "
                 "LIMITS.tab PAGE.pbm BOXES.txt | ocr_samples stretched|grace|jumps PAGE.pbm BOXES.txt\n";
    return 2;
  }
  if (classify) {
    std::string error;
    if (!CSVMClassifier::LoadTable(argv[2], argv[3], error)) return 1;
    argv += 2;
  }
  std::unique_ptr<CLinearClassification> classifier(classify ? new CLinearClassification : nullptr);
  std::unique_ptr<CImage> page(ZV_LoadPbm(argv[2]));
  if (!page) {
    std::cerr << "ocr_samples: " << argv[2] << " is not a readable P4 page\n";
    return 1;
  }
  std::ifstream boxes(argv[3]);
  if (!boxes) {
    std::cerr << "ocr_samples: cannot open " << argv[3] << "\n";
    return 1;
  }
  CNormalizedPictureInterface picture;
  CFeatures features;
  CVector v(CFeatures::kCount);
  std::string line;
  while (std::getline(boxes, line)) {
    std::istringstream f(line);
    int l = 0, t = 0, r = 0, b = 0;
    if (!(f >> l >> t >> r >> b) || r - l < 1 || b - t < 1 || r - l > 2000 || b - t > 2000) {
      std::cout << "-\n";
      continue;
    }
    CImage blob(r - l, b - t);
    blob.Erase(0);
    for (int y = t; y < b; ++y)
      for (int x = l; x < r; ++x)
        if (page->GetAtXY(x, y)) blob.SetAtXY(x - l, y - t, 1);
    CRect box(0, 0, r - l, b - t);
    picture.SetImage(&blob, box, 0, 0);
    features.SetPictureInterface(&picture);
    features.CalculateFeatures(false);
    if (classifier) {
      COCRInfo* info = classifier->ClassificationSVM(features, box, nullptr, 0);
      std::cout << info->Group << ' ' << info->Recognized.GetString() << ' ' << info->Alternative.GetString() << '\n';
      continue;
    }
    int w = 0, h = 0;
    features.CreateFeaturesVector(CFeatures::kCount, v, w, h);
    std::cout << w << ' ' << h;
    for (int k = 0; k < CFeatures::kCount; ++k) std::cout << ' ' << v.GetA(k);
    std::cout << '\n';
  }
  return 0;
}
