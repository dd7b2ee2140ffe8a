// The one place that holds Vestrel's identity and version.
#pragma once

namespace resources {

inline constexpr const char* kCompanyName = "Kestov";
inline constexpr const char* kProductName = "Vestrel";
inline constexpr const char* kApplicationTitle = "Kestov - Vestrel";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr int kVersionRevision = 13;
inline constexpr const char* kVersionText = "1.00.0013";

// Shown in the About box; a product setting.
inline constexpr const char* kDedication =
    "Посвящается всем, кто хочет знать, сколько на самом деле вмещает их диск.";

}  // namespace resources
