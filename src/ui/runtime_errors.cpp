/*
 * Turns the number of a failed operation into a German text and shows it in the error box. Callers
 * pass a result to failed(), which takes 0 as success and hands any other number to
 * reportRuntimeError(). That call waits for a key, but returns at once while the counter raised by
 * ErrorsSuppressed is above zero or when the number is kTextTooLong.
 */
#include "ui/runtime_errors.h"

#include "core/string_helpers.h"
#include "platform/machine/dos_errors.h"
#include "ui/window_services.h"

namespace orv {

std::string runtimeErrorMessage(int number) {
  // The texts are CP437 bytes: \x81 is ü, \x84 is ä. A literal is split after the escape where the
  // next letter is a hex digit, as \x81c would be read as one longer escape.
  switch (number) {
    case kOverflow: return " Feld\x81" "berlauf   -- Taste dr\x81" "cken -- ";
    case kOutOfMemory: return " Daf\x81r ist zu wenig Speicherplatz frei   -- Taste dr\x81" "cken  -- ";
    case kPrinterFault: return " Hardwarefehler am  Druckerport  -- Taste dr\x81" "cken  -- ";
    case kPrinterOutOfPaper: return " Sie haben ein Druckerproblem  -- Taste dr\x81" "cken  -- ";
    case kFileNotFound: return " Diese Datei finde ich nicht   -- Taste dr\x81" "cken  -- ";
    case kDeviceIoError: return " Fehler am Peripherieger\x84t  -- Taste dr\x81" "cken  -- ";
    case kDiskFull: return " Die Diskette/Festplatte ist voll  -- Taste dr\x81" "cken  -- ";
    case kBadFileName: return " Fehlerhafter Dateiname   -- Taste dr\x81" "cken -- ";
    case kDirectoryFull: return " Das ROOT - Verzeichnis ist voll  -- Taste dr\x81" "cken  -- ";
    case kDeviceUnavailable: return " Das Peripherieger\x84t ist nicht verf\x81gbar  -- Taste dr\x81" "cken  -- ";
    case kWriteProtected: return " Die Diskette ist schreibgesch\x81tzt   -- Taste dr\x81" "cken -- ";
    case kNotReady: return " Das Ausgabeger\x84t ist nicht bereit   -- Taste dr\x81" "cken -- ";
    case kBadSector: return " Spur oder Sektor defekt   -- Taste dr\x81" "cken -- ";
    case kAccessDenied: return " Datei gegen Zugriff gesperrt   -- Taste dr\x81" "cken -- ";
    case kPathNotFound: return " Falsche Pfadangabe   -- Taste dr\x81" "cken -- ";
    default:
      return " Es ist Fehler Nr." + numberText(number) + " aufgetreten   -- Taste dr\x81" "cken -- ";
  }
}

void reportRuntimeError(EditorState& s, int number) {
  if (s.errorsSuppressed > 0) return;
  // Text too long is reported by the operation itself.
  if (number == kTextTooLong) return;
  showError(s, runtimeErrorMessage(number));
}

// A counter instead of a flag lets guards nest: two raise it to 2, and the end of the inner one
// leaves 1, so reports stay off.
ErrorsSuppressed::ErrorsSuppressed(EditorState& s) : s_(s) { ++s_.errorsSuppressed; }
ErrorsSuppressed::~ErrorsSuppressed() { --s_.errorsSuppressed; }

bool failed(EditorState& s, int number) {
  if (number == 0) return false;
  reportRuntimeError(s, number);
  return true;
}

}  // namespace orv
