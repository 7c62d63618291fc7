// The application's settings: the normal set shown in its preferences
// dialog and the hidden set, both written to the profile whenever they
// change. The identifiers double as the profile entries' names (in
// hexadecimal) and are fixed for the whole system.
#pragma once

#include <list>

#include "framework/foundation/CString.h"

class IPropertiesOwner;

// Builds the application's normal set (write-through): its pages, groups and
// items, then the common score-display pages (CommonProperties). Items start
// from the profile. Every shown item gets the descriptions of its dialog
// controls; instrumentNames are the entries of the lists that choose the
// instruments of recognised staves (the instrument templates' names).
void BuildApplicationProperties(IPropertiesOwner* owner, const std::list<CString>& instrumentNames = {});

// Builds the application's hidden set (write-through). The recognition
// settings start from their defaults on every run; the others start from the
// profile. pluginListDefault is the default list of instrument plug-ins.
void BuildApplicationHiddenProperties(IPropertiesOwner* owner, const CString& pluginListDefault);

// The computer key that plays drum note `note` (0 to 127) on the virtual
// drum kit by default; 0 when the note has none.
DWORD DefaultDrumKitKey(int note);
