// Which picture a terminal can show: the questions sent to it and the
// reading of its answers. Pure; the backend does the sending and waiting.
#pragma once
#include <optional>
#include <string>

namespace orv::term {

enum class PictureKind { Kitty, Sixel, QuarterBlocks, Braille };

// ORVELLED_GRAPHICS chooses without asking ("kitty", "sixel", "blocks",
// "braille"); nullopt for anything else, which means: ask.
std::optional<PictureKind> chosenPictureKind(const char* setting);

// A kitty graphics query followed by the primary device attributes
// request: every terminal answers the latter, so its answer ends the wait;
// a kitty answer comes first when there is one.
std::string pictureQuery(bool askKitty);

struct PictureReply {
  bool complete = false;  // the device attributes arrived
  bool kitty = false;     // the kitty query was answered with OK
  bool sixel = false;     // attribute 4 among the device attributes
  std::string rest;       // bytes that belong to no answer (keys typed)
};
PictureReply readPictureReply(const std::string& bytes);

// The kind for a reply (or for a silent terminal, nullopt).
PictureKind pictureKindFor(const std::optional<PictureReply>& reply);

}  // namespace orv::term
