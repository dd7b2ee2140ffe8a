// The program's view of the support function library: the same fourteen
// calls, each raising a failure (its number and description) where the
// library returns a negative status, and giving its result as the return value.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace support {

using platform::Bool16;
using platform::Handle;

void ksRegisterAppPath();
Bool16 ksIsInIDE();
Handle ksGetThunderMainHandle();
void ksSetWindowResIconAll(Handle window, const std::string& resourceName);
void ksCenterFormEx(Handle window);
void ksHighlightText(Handle textBox);
std::int32_t ksGetRnd(std::int32_t lower, std::int32_t upper);
std::string ksBuildFileName(const std::string& folder, const std::string& name);
std::string ksFormatLong(std::int32_t value);
std::string ksFormatByteSizeEx(double bytes);
double ksGetDiskSpaceFree(const std::string& path);
double ksGetDiskSpaceTotal(const std::string& path);
Bool16 ksIsDirectoryExist(const std::string& path);
std::string ksGetStringFromPointerA(const char* text);

}  // namespace support
