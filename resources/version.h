/* Vestrel's identity and version. Plain macros, so that the Windows resource
   script, CMake, the installer script and the C++ code all read them. Two
   files that cannot read it repeat the version: debian/changelog's last
   entry and the manifest's assembly version (resources/vestrel.manifest);
   the "version" test fails while they differ. */
#ifndef VESTREL_RESOURCES_VERSION_H
#define VESTREL_RESOURCES_VERSION_H

#define VESTREL_COMPANY_NAME "Kestov"
#define VESTREL_PRODUCT_NAME "Vestrel"
#define VESTREL_TITLE "Kestov - Vestrel"
#define VESTREL_VERSION_MAJOR 1
#define VESTREL_VERSION_MINOR 0
#define VESTREL_VERSION_REVISION 13
#define VESTREL_VERSION_TEXT "1.00.0013"
#define VESTREL_DESCRIPTION "Kestov - Vestrel 1.00"
#define VESTREL_INTERNAL_NAME "Vestrel"
#define VESTREL_FILE_NAME "Vestrel.EXE"
/* Held by the running Windows program, so that its installer and
   uninstaller can tell that it runs. */
#define VESTREL_RUNNING_MUTEX "Kestov.Vestrel.Running"

#ifdef __cplusplus
namespace resources {

inline constexpr const char* kCompanyName = VESTREL_COMPANY_NAME;
inline constexpr const char* kProductName = VESTREL_PRODUCT_NAME;
inline constexpr const char* kApplicationTitle = VESTREL_TITLE;
inline constexpr int kVersionMajor = VESTREL_VERSION_MAJOR;
inline constexpr int kVersionMinor = VESTREL_VERSION_MINOR;
inline constexpr int kVersionRevision = VESTREL_VERSION_REVISION;
inline constexpr const char* kVersionText = VESTREL_VERSION_TEXT;

// Shown in the About box; a product setting.
inline constexpr const char* kDedication =
    "Посвящается всем, кто хочет знать, сколько на самом деле вмещает их диск.";

}  // namespace resources
#endif

#endif
