// What a load or a save takes: the document, or a block file.
#pragma once
#include <string>

namespace orv {

enum class FileKind { Document, Block };

// The word the load and save dialogs print for it.
inline std::string kindLabel(FileKind kind) { return kind == FileKind::Document ? " Datei" : " Block"; }

}  // namespace orv
