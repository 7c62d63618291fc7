/*
 * Sets up the document's default properties once its members exist.
 */
#include "standalone-document/CStandaloneDocument.h"

#include "services/DocumentProperties.h"

CStandaloneDocument::CStandaloneDocument() : m_Instruments(this) { BuildDocumentProperties(&m_Properties); }
