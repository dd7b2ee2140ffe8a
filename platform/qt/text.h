// Text crosses into Qt here: the core's std::string against QString.
//
// The core's text is UTF-8, but a file name is whatever bytes its file
// system holds (a FAT stick written on an old Russian Windows shows names in
// code page 1251). So that such a name survives a text box, the crossing is
// lossless: a byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80 + byte (the "surrogate escape" Python uses for file names), which a
// box shows as a replacement mark, and goes back to the very same byte.
#pragma once

#include <QString>
#include <optional>
#include <string>

namespace platform {

QString toQt(const std::string& text);
std::string fromQt(const QString& text);

// A file name as Qt's own file functions (the folder picker) spell it, and
// back. Those replace what is not UTF-8 by U+FFFD, so the way back looks up
// each component so spelled among its folder's entries; nothing when none
// or more than one entry reads that way, or the path is not absolute.
QString toQtFileName(const std::string& path);
std::optional<std::string> fromQtFileName(const QString& path);

}  // namespace platform
