// FileService: writes fill files.
#pragma once

#include <string>

#include "platform/types.h"

namespace support {

class FileService {
  public:
    // Creates a new file of that name and writes every byte of text to it,
    // then flushes it to the volume and closes it. Any error of the creation,
    // a write, the flush or the close raises the failure it maps onto ("Disk
    // full" for a full volume, and for a write the volume answers with
    // nothing written); success is never reported for a file shorter than
    // text. A partly written file stays where it is. The flag is always
    // true.
    //
    // The file is always a new one: whatever already has the name (a file, a
    // hard or symbolic link, on Windows a reparse point, a FIFO, a device, a
    // folder, another copy's fill file) fails the write with 58 "File already
    // exists", and is neither opened, truncated, written nor followed. While
    // the run holds its folder (platform/held_folder.h) the file is created
    // relative to it. Both builds keep these rules.
    void WriteTextFile(const std::string& fileName, const std::string& text, platform::Bool16 flag);
};

// The program-wide instance, made on first use.
FileService& fileService();

}  // namespace support
