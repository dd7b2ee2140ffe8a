// Text crosses into Qt here: the core's UTF-8 std::string against QString.
#pragma once

#include <QString>
#include <string>

namespace platform {

inline QString toQt(const std::string& text) {
    return QString::fromStdString(text);
}
inline std::string fromQt(const QString& text) {
    return text.toStdString();
}

}  // namespace platform
