// The trained weights of the confusion-pair rules (CSubClassificator), one
// table per trained test: the bias, then one weight per feature of the
// rule, in the order the rule lists its features. Written by
// recognition/ocr/training/make_rule_tables.py.
#pragma once

namespace subclassificator {

extern const double kNtoHWeights[8];
extern const double kUtoHWeights[8];
extern const double kOtoQWeights[21];
extern const double kLtoIWeights[16];
extern const double kAtoJWeights[3];
extern const double kDtoJWeights[7];
extern const double kYtoJWeights[5];
extern const double kHtoBWeights[13];
extern const double kBtoHWeights[13];
extern const double kRtoTWeights[17];
extern const double kWtoNWeights[6];
extern const double kCtoLWeights[16];

}  // namespace subclassificator
