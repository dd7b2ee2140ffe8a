// The escapes of the INI form Qt's QSettings writes, byte for byte: names
// ("Default%20Values", "%U0416") and values (quotes, "\x1f", "\t", "@@").
// Values are bytes: what is not ASCII stands as it was read, so a folder
// name that is not UTF-8 keeps its very bytes.
#pragma once

#include <string>

namespace platform::on_linux {

// A section or key name as Qt reads it: '\' for '/', "%XX" and "%UXXXX" for
// the character of that code, the rest as it stands. A character Qt holds as
// a lone surrogate comes out in UTF-8's three-byte form, so no two names Qt
// tells apart read alike here.
std::string unescapedName(const std::string& name);
std::string escapedName(const std::string& name);

// A value as Qt reads it when it is one text: quoted parts kept whole, blanks
// around an unquoted one dropped, the escapes of C (\x and octal ones wrap
// at 16 bits, as Qt's do), a backslash before a line end joining the lines,
// and a leading "@@" read as "@".
std::string unescapedValue(const std::string& text);
// The value written as Qt writes a text, quoted where it must be.
std::string escapedValue(const std::string& value);

}  // namespace platform::on_linux
