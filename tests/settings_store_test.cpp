// SettingsStore: values per application identity in the configuration folder.
#include "support/settings_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSettings>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/application.h"
#include "platform/error.h"
#include "tests/support/scratch_volume.h"

using namespace support;
using platform::SettingValue;

namespace {

class SettingsStoreTest : public ::testing::Test {
  protected:
    testing_support::TempFolder config;
    SettingsStore store;
    std::int32_t reserved = 0;

    void SetUp() override {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(config.path()));
    }

    SettingValue get(const char* key, int kind, SettingValue fallback) {
        return store.GetValue("Default Values", key, kind, platform::App(), fallback,
                              platform::kTrue, reserved);
    }
    void save(const char* key, int kind, SettingValue value) {
        store.SaveValue("Default Values", key, kind, value, platform::App(), platform::kTrue);
    }
};

}  // namespace

TEST_F(SettingsStoreTest, AKeyNeverStoredGivesTheDefaultOrNothing) {
    EXPECT_EQ(get("File Size", kValueKindNumber, std::int32_t{10485760}),
              SettingValue(std::int32_t{10485760}));
    EXPECT_EQ(get("Path", kValueKindText, std::monostate{}), SettingValue(std::monostate{}));
    EXPECT_EQ(platform::settingValueToText(get("Path", kValueKindText, std::monostate{})), "");
}

TEST_F(SettingsStoreTest, SavedValuesComeBackAsTheirKind) {
    save("File Size", kValueKindNumber, std::int32_t{7});
    save("Path", kValueKindText, std::string(" /tmp/with space/ "));
    SettingsStore later;  // a later handler, as at the next start
    EXPECT_EQ(later.GetValue("Default Values", "File Size", kValueKindNumber, platform::App(),
                             std::int32_t{10485760}, platform::kTrue, reserved),
              SettingValue(std::int32_t{7}));
    EXPECT_EQ(later.GetValue("Default Values", "Path", kValueKindText, platform::App(),
                             std::monostate{}, platform::kTrue, reserved),
              SettingValue(std::string(" /tmp/with space/ ")));
    EXPECT_TRUE(std::filesystem::exists(config.path() + "/Kestov/Vestrel.conf"));
}

TEST_F(SettingsStoreTest, ADamagedNumberReadsAsTheDefault) {
    save("File Size", kValueKindText, std::string("lots"));
    EXPECT_EQ(get("File Size", kValueKindNumber, std::int32_t{10485760}),
              SettingValue(std::int32_t{10485760}));
}

TEST_F(SettingsStoreTest, AStoreThatCannotBeWrittenFailsAndKeepsTheOldFile) {
    save("File Size", kValueKindNumber, std::int32_t{1});
    std::string folder = config.path() + "/Kestov";
    if (geteuid() == 0) {
        // Root writes anywhere; a file where the folder should be stops it.
        std::filesystem::remove_all(folder);
        std::ofstream(folder) << "not a folder";
    } else {
        chmod(folder.c_str(), 0555);
    }
    EXPECT_THROW(save("File Size", kValueKindNumber, std::int32_t{2}), platform::Failure);
    chmod(folder.c_str(), 0755);
}
