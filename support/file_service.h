// FileService: writes fill files.
#pragma once

#include <string>

#include "platform/types.h"

namespace support {

class FileService {
  public:
    // Creates the file, or empties a regular file of that name, and writes
    // every byte of text to it, then flushes it to the volume and closes it.
    // Any error of the open, a write, the flush or the close raises the
    // failure it maps onto ("Disk full" for a full volume); success is never
    // reported for a file shorter than text. A partly written file stays
    // where it is. The flag is always true.
    //
    // The name is never followed or waited on: a symbolic link (on Windows a
    // reparse point) planted under it, a FIFO, a device or a folder is refused
    // with 75 "Path/File access error" before a byte is written, and what it
    // points to is neither opened, truncated nor written. Both builds keep
    // this rule.
    void WriteTextFile(const std::string& fileName, const std::string& text, platform::Bool16 flag);
};

// The program-wide instance, made on first use.
FileService& fileService();

}  // namespace support
