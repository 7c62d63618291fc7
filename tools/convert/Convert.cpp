// Converts between the native score format and MusicXML, and writes NIFF,
// without a window:
//
//   orkenna_convert <score file> <out.musicxml | out.nif>
//   orkenna_convert <in.musicxml or in.xml> <out score file, out.musicxml or out.nif>
//   orkenna_convert <in.nif> <out score file, out.musicxml or out.nif>
//
// A MusicXML input (told by its extension, .xml or .musicxml) is read into
// a new score, which is saved in the native format, or written as MusicXML
// again when the output has one of those extensions.
// The score's parts are arranged into pages from their page templates and
// measured as for printing (the layout hints and positions of the export
// come from there), then each part is written as a MusicXML partwise
// document: to the path given for a score of one part, else to one file per
// part named with "_part" and its number before the extension. The program
// finds the string table in its application folder (its own folder, or the
// one ORKENNA_APP_DIR names). Exit status 0 on success, 1 with a line on
// standard error otherwise.
//
// A NIFF or FFIN input (.nif) is imported into a new score in the same way;
// the import's message goes to standard error when it refuses the file.
//
// NIFF: version "6a", one file per part named as above; the export lays the
// score out at its own resolution.
#include <cstdio>
#include <string>

#include <strings.h>
#include <unistd.h>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "midi/model/CInstrumentList.h"
#include "musicxml/CMusicXMLImport.h"
#include "file-formats/niff/CNiffImport.h"
#include "operations/CScoreOperator.h"
#include "framework/foundation/AfxMessageBox.h"
#include "layout/CBarSpacer.h"
#include "layout/CLaidOutFactory.h"
#include "file-formats/niff/CEMF_FIN.h"
#include "musicxml/CQVFtoMusicXML.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/IScoreDocument.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/CScore.h"
#include "framework/windows/CWinApp.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/DocumentProperties.h"
#include "services/IPropertiesOwner.h"
#include "standalone-document/CStandaloneDocument.h"
#include "standalone-document/CStandaloneSettings.h"

namespace {

int Fail(const std::string& why) {
  std::fprintf(stderr, "orkenna_convert: %s\n", why.c_str());
  return 1;
}

// The path made absolute against the working folder, which the application
// object changes to its own folder.
std::string Absolute(const char* path) {
  if (path[0] == '/') return path;
  char folder[4096];
  if (getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

// True when the path's file name ends with .xml or .musicxml (any case).
bool IsMusicXmlPath(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  const char* extension = path.c_str() + dot + 1;
  return strcasecmp(extension, "xml") == 0 || strcasecmp(extension, "musicxml") == 0;
}

bool IsNiffPath(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return false;
  return strcasecmp(path.c_str() + dot + 1, "nif") == 0;
}


// The printer's resolution the layout is measured at.
const int kMeasuringDpi = 7200;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: orkenna_convert <score file or MusicXML file> <output file>");
  const std::string input = Absolute(argv[1]);
  const std::string output = Absolute(argv[2]);
  CStandaloneSettings settings;
  // Messages (a damaged or newer file) go to standard error: there is no
  // one to answer a dialog. Set after the application object, which installs
  // its own route.
  AfxSetDoMessageBoxHandler([](LPCSTR text, UINT, UINT) {
    std::fprintf(stderr, "orkenna_convert: %s\n", text != nullptr ? text : "");
    return 1;
  });
  CLaidOutFactory::Install();
  CBarSpacer::Install();
  CStandaloneDocument document;
  CScore score;
  document.m_pScore = &score;
  const bool fromNiff = IsNiffPath(input);
  const bool fromMusicXml = IsMusicXmlPath(input.c_str());
  if (fromNiff) {
    score.CreateScoreEmpty(&document);
    CScoreOperator op(&document, nullptr, &document.m_Generator);
    BOOL imported = FALSE;
    {
      CNiffImport importer(&score);
      imported = importer.Import(&op, CString(input.c_str()));
    }
    if (!imported) return Fail(std::string("the NIFF file was not imported: ") + input.c_str());
  } else if (fromMusicXml) {
    score.CreateScoreEmpty(&document);
    CScoreOperator op(&document, nullptr, &document.m_Generator);
    CMusicXMLImport importer(&score, nullptr);
    if (!importer.Import(&op, CString(input.c_str()))) {
      CString message;
      message.LoadString(CMusicXMLImport::FailureMessage(importer.GetFailure()));
      return Fail(std::string(message.GetString()) + " " + input.c_str());
    }
  } else {
    CQVFLoader loader(CString(input.c_str()), nullptr);
    if (loader.LoadFromDisk() == 0) return Fail(std::string("the file cannot be read: ") + input.c_str());
    if (!score.CreateScore(&document, loader)) return Fail(std::string("the file is not a score: ") + input.c_str());
  }
  score.RearrangePages(nullptr);
  if (output.size() > 4 && output.compare(output.size() - 4, 4, ".nif") == 0) {
    CEMF_FIN exporter;
    const int result = exporter.EMFtoNIF(&score, output.c_str(), false, false, false, false);
    if (result != 0) return Fail(std::string(exporter.GetErrorText(result)));
    return 0;
  }
  CScoreDC dc(&score.GetTextStyles());
  dc.SetDocument(&document.m_Properties);
  dc.SetZoom(CScoreDC::PrintZoom(kMeasuringDpi));
  dc.BeginCalculations(4);
  score.CalculateSelf(&dc);
  if ((fromMusicXml || fromNiff) && !IsMusicXmlPath(output.c_str())) {
    CQVFSaver saver{CString(output.c_str())};
    score.Save(saver, false);
    if (saver.SaveToDisk() != 1) return Fail(std::string("the score file cannot be written: ") + output.c_str());
    return 0;
  }
  for (int p = 0; p < score.GetNumOfParts(); ++p) {
    CQVFtoMusicXML exporter(&score, CString(output.c_str()));
    if (!exporter.Export(nullptr, p)) return Fail(std::string("the MusicXML file cannot be written: ") + output.c_str());
  }
  return 0;
}
