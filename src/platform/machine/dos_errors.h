// The run-time error numbers: those the emulated machine returns from its
// file and device services, and the few the editor's own arithmetic gives;
// 0 is success. The run-time error handler has a German message for most,
// and names the others by number.
#pragma once

namespace orv {

enum DosError : int {
  kDosOk = 0,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kDivisionByZero = 11,
  kTextTooLong = 15,  // the operation that found it says so itself
  kPrinterFault = 25,
  kPrinterOutOfPaper = 27,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kFileExists = 58,
  kDiskFull = 61,
  kBadFileName = 64,
  kDirectoryFull = 67,
  kDeviceUnavailable = 68,
  kWriteProtected = 70,
  kNotReady = 71,
  kBadSector = 72,
  kRenameAcrossDisks = 74,
  kAccessDenied = 75,
  kPathNotFound = 76,
};

}  // namespace orv
