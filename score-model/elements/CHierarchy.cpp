/*
 * Turns the type codes of score objects into ranks and compares two objects by them, so that a
 * sort puts containers before what they contain. The constant table is copied once into a map,
 * which every comparison then searches through the shared static instance.
 */
#include "score-model/elements/CHierarchy.h"

#include "score-model/structure/CScoreObject.h"

namespace {

struct Rank {
  // Four characters and the terminating zero.
  char code[5];
  int rank;
};

// No code has the ranks 38 to 41.
const Rank kRanks[] = {
    {"scor", 0},  {"part", 1},  {"staf", 2},  {"syst", 3},  {"brln", 4},  {"meas", 5},
    {"vert", 6},  {"stem", 7},  {"tstm", 7},  {"rest", 8},  {"note", 9},  {"tnot", 9},
    {"clef", 10}, {"bea~", 11}, {"bea-", 12}, {"temp", 13}, {"dyns", 14}, {"pedl", 15},
    {"brth", 16}, {"fing", 17}, {"slu~", 18}, {"slu-", 19}, {"slu[", 20}, {"slu]", 21},
    {"tie~", 22}, {"tie-", 23}, {"gli~", 24}, {"gli-", 25}, {"dyn~", 26}, {"dyn-", 27},
    {"dyn[", 28}, {"dyn]", 29}, {"cre~", 30}, {"cre-", 31}, {"cre[", 32}, {"cre]", 33},
    {"acc~", 34}, {"acc-", 35}, {"acc[", 36}, {"acc]", 37}, {"al8~", 42}, {"al8-", 43},
    {"al8[", 44}, {"al8]", 45}, {"tri~", 46}, {"tri-", 47}, {"tri[", 48}, {"tri]", 49},
    {"tup~", 50}, {"tup-", 51}, {"tup[", 52}, {"tup]", 53}, {"ped~", 54}, {"ped-", 55},
    {"ped^", 56}, {"oss~", 57}, {"oss-", 58}, {"oss[", 59}, {"oss]", 60}, {"guch", 61},
    {"tmsg", 62}, {"kysg", 63}, {"repe", 64}, {"arpg", 65}, {"text", 66}, {"chpr", 67},
    {"kepr", 68}, {"ctrl", 69}, {"bend", 70}, {"meta", 71}, {"sysx", 72}, {"expr", 73},
    {"tre-", 74}, {"tre~", 75}, {"pchg", 76}, {"pdv~", 77}, {"lpv~", 78},
};

}  // namespace

// Built from the constant table in this same source, so the table is ready in time. Static
// initialisers elsewhere must not sort with it, as their order against this one is not fixed.
CHierarchy HierarchyCompare::hierarchy;

CHierarchy::CHierarchy() {
  for (const Rank& entry : kRanks)
    m_Ranks[static_cast<int>(MakeTypeCode(entry.code))] = entry.rank;
}

int CHierarchy::GetHierarchy(int code) const {
  // Uses find, not the index operator, which would insert an unknown code and so change GetSize,
  // the rank given to unknown codes.
  auto it = m_Ranks.find(code);
  return it != m_Ranks.end() ? it->second : GetSize();
}

bool HierarchyCompare::operator()(CScoreObject*& a, CScoreObject*& b) const {
  // Equal ranks, such as stem and tstm (both 7), order neither object before the other, as a
  // strict ordering requires.
  return hierarchy.GetHierarchy(static_cast<int>(a->GetType())) <
         hierarchy.GetHierarchy(static_cast<int>(b->GetType()));
}
