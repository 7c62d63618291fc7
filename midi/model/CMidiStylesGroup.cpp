/*
 * Holds a counted list of styles and passes rebuild calls and the time offset on to them. Each
 * entry in m_Styles stands for one reference, so every push goes with an AddRef and every removal
 * with a DecDel.
 */
#include "midi/model/CMidiStylesGroup.h"

#include "midi/model/CMidiStyle.h"

CMidiStylesGroup::CMidiStylesGroup() : CMidiNormalEventAddingGroup(MIDI_GROUP_STYLE) {}

CMidiStylesGroup::~CMidiStylesGroup() { RemoveAllStyles(); }

CMidiStylesGroup& CMidiStylesGroup::operator=(const CMidiStylesGroup& other) {
  if (this == &other) return *this;
  RemoveAllStyles();
  // A style held by both groups outlives the drop above, because the other group still counts it.
  for (CMidiStyle* style : other.m_Styles) {
    style->AddRef();
    m_Styles.push_back(style);
  }
  return *this;
}

void CMidiStylesGroup::AddStyle(CMidiStyle* style) {
  if (style == nullptr) return;
  // The group's offset is that of its first style, so a style joining an empty group gets 0.
  style->SetTimeOffset(GetTimeOffset());
  style->AddRef();
  if (style->GetGroupType() == MIDI_GROUP_RANDOM)
    m_Styles.push_back(style);
  else
    m_Styles.push_front(style);
}

void CMidiStylesGroup::RemoveStyle(MidiGroupType type) {
  for (auto it = m_Styles.begin(); it != m_Styles.end(); ++it) {
    if ((*it)->GetGroupType() != type) continue;
    CMidiStyle* style = *it;
    // The entry goes first, because DecDel may delete the style.
    m_Styles.erase(it);
    style->DecDel();
    return;
  }
}

void CMidiStylesGroup::RemoveAllStyles() {
  std::list<CMidiStyle*> styles;
  // The member list is empty before the first DecDel, so it never holds a deleted style.
  styles.swap(m_Styles);
  for (CMidiStyle* style : styles) style->DecDel();
}

CMidiStyle* CMidiStylesGroup::GetStyle(MidiGroupType type) const {
  for (CMidiStyle* style : m_Styles)
    if (style->GetGroupType() == type) return style;
  return nullptr;
}

void CMidiStylesGroup::RecalculateGroup(CMidiMeasure* measure) {
  for (CMidiStyle* style : m_Styles) style->RecalculateGroup(measure);
}

void CMidiStylesGroup::RecalculateFirst(CMidiMeasure* measure) {
  for (CMidiStyle* style : m_Styles) style->RecalculateFirst(measure);
}

void CMidiStylesGroup::RecalculateLast(CMidiMeasure* measure) {
  for (CMidiStyle* style : m_Styles) style->RecalculateLast(measure);
}

long CMidiStylesGroup::GetTimeOffset() const { return m_Styles.empty() ? 0 : m_Styles.front()->GetTimeOffset(); }

void CMidiStylesGroup::SetTimeOffset(long offset) {
  // A shared style carries one offset, so other groups that hold it see the change too.
  for (CMidiStyle* style : m_Styles) style->SetTimeOffset(offset);
}
