// Text into Qt and back: a name's bytes survive whatever they are, and a
// name Qt's own file functions spelled finds its entry again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QLineEdit>

#include "platform/qt/text.h"
#include "tests/support/scratch_volume.h"

using platform::fromQt;
using platform::toQt;

namespace {

// Names a file system may hold, most of them not UTF-8.
const char* const kNames[] = {
    "plain",
    "Каталог",                   // valid UTF-8
    "😀 beside",                  // a surrogate pair in Qt
    "bad\xff\xfe",               // bytes no UTF-8 has
    "\xcf\xf0\xe8\xe2\xe5\xf2",  // "Привет" in code page 1251
    "cut \xe2\x82",              // a sequence cut short
    "over\xc0\xaf",              // an overlong slash
    "sur\xed\xa0\x80",           // an encoded surrogate
    "past\xf4\x90\x80\x80",      // past U+10FFFF
    "\x80\xbf mid \xc3",         // stray continuation bytes, a lead at the end
    "mark \xef\xbf\xbd itself",  // a real replacement mark
};

}  // namespace

TEST(TextCrossing, EveryNameComesBackByteForByteThroughATextBox) {
    QLineEdit box;
    for (const char* name : kNames) {
        box.setText(toQt(name));
        EXPECT_EQ(fromQt(box.text()), name) << name;
    }
}

TEST(TextCrossing, ValidTextIsQtsOwnAndEscapesDoNotBreakPairs) {
    for (const char* name : {"plain", "Каталог", "😀 beside", "mark \xef\xbf\xbd itself"})
        EXPECT_EQ(toQt(name), QString::fromUtf8(name)) << name;
    // A real pair whose second half lies in the escapes' range stays a pair.
    QString pair = QString::fromUtf8("\xf0\x9f\x98\x80");
    EXPECT_EQ(fromQt(pair), "\xf0\x9f\x98\x80");
    EXPECT_EQ(toQt("bad\xff").size(), 4) << "one mark a byte";
}

TEST(TextCrossing, AFolderQtSpelledIsFoundAgainUnlessASiblingReadsAlike) {
    testing_support::TempFolder work;
    const std::string bad = work.file("bad\xff\xfe"), other = work.file("only\xfe");
    ASSERT_EQ(mkdir(bad.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((other + "/in").c_str(), 0755), 0);

    EXPECT_EQ(platform::fromQtFileName(platform::toQtFileName(bad)), bad);
    EXPECT_EQ(platform::fromQtFileName(platform::toQtFileName(other + "/in")), other + "/in");
    EXPECT_EQ(platform::fromQtFileName(QString::fromUtf8(work.file("Каталог"))),
              work.file("Каталог"))
        << "a valid name goes as it is, there or not";
    for (const char* relative : {"in", "only\xef\xbf\xbd/in", ""})
        EXPECT_EQ(platform::fromQtFileName(QString::fromUtf8(relative)), std::nullopt) << relative;

    // A sibling whose name is the replacement marks themselves reads alike.
    ASSERT_EQ(mkdir(work.file("bad\xef\xbf\xbd\xef\xbf\xbd").c_str(), 0755), 0);
    EXPECT_EQ(platform::fromQtFileName(platform::toQtFileName(bad)), std::nullopt);
}
