// FileService: writes fill files.
#pragma once

#include <string>

#include "platform/types.h"

namespace support {

class FileService {
  public:
    // Creates or truncates the file and writes every byte of text to it, then
    // flushes it to the volume and closes it. Any error of the open, a write,
    // the flush or the close raises the failure it maps onto ("Disk full" for
    // a full volume); success is never reported for a file shorter than text.
    // A partly written file stays where it is. The flag is always true.
    void WriteTextFile(const std::string& fileName, const std::string& text, platform::Bool16 flag);
};

// The program-wide instance, made on first use.
FileService& fileService();

}  // namespace support
