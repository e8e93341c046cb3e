#include "ui/runtime_errors.h"

#include "core/string_helpers.h"
#include "ui/window_services.h"

namespace orv {

std::string runtimeErrorMessage(int number) {
  switch (number) {
    case 6: return " Feld\x81" "berlauf   -- Taste dr\x81" "cken -- ";
    case 25: return " Hardwarefehler am  Druckerport  -- Taste dr\x81" "cken  -- ";
    case 27: return " Sie haben ein Druckerproblem  -- Taste dr\x81" "cken  -- ";
    case 53: return " Diese Datei finde ich nicht   -- Taste dr\x81" "cken  -- ";
    case 57: return " Fehler am Peripherieger\x84t  -- Taste dr\x81" "cken  -- ";
    case 61: return " Die Diskette/Festplatte ist voll  -- Taste dr\x81" "cken  -- ";
    case 64: return " Fehlerhafter Dateiname   -- Taste dr\x81" "cken -- ";
    case 67: return " Das ROOT - Verzeichnis ist voll  -- Taste dr\x81" "cken  -- ";
    case 68: return " Das Peripherieger\x84t ist nicht verf\x81gbar  -- Taste dr\x81" "cken  -- ";
    case 70: return " Die Diskette ist schreibgesch\x81tzt   -- Taste dr\x81" "cken -- ";
    case 71: return " Das Ausgabeger\x84t ist nicht bereit   -- Taste dr\x81" "cken -- ";
    case 72: return " Spur oder Sektor defekt   -- Taste dr\x81" "cken -- ";
    case 75: return " Datei gegen Zugriff gesperrt   -- Taste dr\x81" "cken -- ";
    case 76: return " Falsche Pfadangabe   -- Taste dr\x81" "cken -- ";
    default:
      return " Es ist Fehler Nr." + numberText(number) + " aufgetreten   -- Taste dr\x81" "cken -- ";
  }
}

void reportRuntimeError(EditorState& s, int number) {
  if (s.errorsSuppressed > 0) return;
  s.errorOccurred = 1;
  // Text too long is reported by the operation itself.
  if (number == 15) return;
  showError(s, runtimeErrorMessage(number));
}

void suppressErrors(EditorState& s) { ++s.errorsSuppressed; }

void restoreErrorReporting(EditorState& s) {
  if (s.errorsSuppressed > 0) --s.errorsSuppressed;
}

bool checkRuntime(EditorState& s, int number) {
  if (number == 0) return false;
  reportRuntimeError(s, number);
  return true;
}

}  // namespace orv
