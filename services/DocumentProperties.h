// The settings of a score document: how its score is drawn and played. They
// travel inside the native score file and are edited in the document's
// settings dialog. The common score-display settings exist on the
// application too, where they hold the starting values of new documents.
#pragma once

class IPropertiesOwner;

// The common score-display pages, on the owner's current normal set. Their
// items start from the application's profile on either owner.
void CommonProperties(IPropertiesOwner* owner);

// Builds a document's normal set (not write-through): the text-font and
// chord pages, the common pages, then the playback page. The document's own
// items start from their defaults.
void BuildDocumentProperties(IPropertiesOwner* owner);

// Builds a document's hidden set (not write-through).
void BuildDocumentHiddenProperties(IPropertiesOwner* owner);
