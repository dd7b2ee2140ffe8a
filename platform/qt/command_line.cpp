/*
 * Decides from argc and argv, before a window system is opened, whether the program answers and
 * ends or may start. Qt's own options are first filtered into a separate list, noting on the way
 * whether one names a platform or display. A QCommandLineParser then reads what is left. Wrong
 * input is refused first, then help and version are answered, and only after that is a display
 * looked for. Answers go to standard output and errors to standard error.
 */
#include "platform/qt/command_line.h"

#include <QCommandLineParser>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "resources/version.h"

namespace platform::qt {

namespace {

// Qt's own options (QGuiApplication, QApplication, the xcb platform): left
// for Qt to take, with or without the value that follows them.
const char* const kQtOptionsWithValue[] = {
    "platform",      "platformpluginpath",
    "platformtheme", "plugin",
    "qmljsdebugger", "qwindowgeometry",
    "qwindowicon",   "qwindowtitle",
    "session",       "display",
    "geometry",      "style",
    "stylesheet",    "name",
    "title",         "visual",
};
// These stand alone: when one is dropped, the argument after it is still looked at.
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The option's name without its dashes and any "=value", or "" for an argument.
QString optionName(const QString& argument) {
    if (!argument.startsWith('-') || argument == "-" || argument == "--") return {};
    // One dash or two give the same name: "-style=fusion" and "--style=fusion" both become
    // "style".
    QString name = argument.mid(argument.startsWith("--") ? 2 : 1);
    return name.section('=', 0, 0);
}

// The arguments without Qt's own options; platformGiven tells whether one of
// them names the platform to show on.
QStringList withoutQtOptions(int argc, char** argv, bool& platformGiven) {
    // The program's name stays first because the parser skips the first entry of its list.
    QStringList left{QString::fromLocal8Bit(argv[0])};
    for (int i = 1; i < argc; ++i) {
        QString argument = QString::fromLocal8Bit(argv[i]);
        QString name = optionName(argument);
        bool withValue = false, flag = false;
        for (const char* known : kQtOptionsWithValue) withValue = withValue || name == known;
        for (const char* known : kQtFlags) flag = flag || name == known;
        // Only ever set to true here, so the caller must start it at false.
        if (name == "platform" || name == "display") platformGiven = true;
        // "-platform xcb" drops two arguments, "-platform=xcb" only one. If the option comes last,
        // the step merely ends the loop.
        if (withValue && !argument.contains('=')) ++i;  // its value follows
        // A misspelt Qt option matches neither table, so it stays in the list and the parser
        // reports it.
        if (!withValue && !flag) left << argument;
    }
    return left;
}

void printHelp() {
    // This text is a printf format: its two %s take the product name and version, and a literal
    // percent sign would have to be doubled.
    std::printf(
        "Usage: vestrel [--help] [--version] [Qt options, such as -platform NAME or "
        "-display DISPLAY]\n"
        "\n"
        "%s %s\n"
        "Fills the disk volume of a folder you choose: it writes fill files\n"
        "\"Big File [<run stamp>] 00000000.EAT\", \"... 00000001.EAT\" and so on into\n"
        "the folder until the volume is full or you press Cancel, shows how many\n"
        "files and bytes it wrote and the volume's free and total space, and at the\n"
        "end offers to delete every \"*.EAT\" file in the folder. It takes its size and\n"
        "folder in its setup dialog, not on the command line.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this text and exit\n"
        "  -v, --version  show the version and exit\n"
        "\n"
        "Files:\n"
        "  $XDG_CONFIG_HOME/Kestov/Vestrel.conf (~/.config/Kestov/Vestrel.conf)\n"
        "      the fill-file size and the folder of the last accepted entry\n"
        "  $XDG_STATE_HOME/Kestov/Vestrel/app-path (~/.local/state/Kestov/Vestrel/app-path)\n"
        "      the path of the program last started\n"
        "\n"
        "Exit status: 0 when the program ends normally, 1 after a run-time error,\n"
        "without a display or when this answer cannot be written, 2 after a wrong\n"
        "option.\n",
        VESTREL_PRODUCT_NAME, VESTREL_VERSION_TEXT);
}

// The status after an answer on standard output: 0, or 1 with a message
// when it could not be written (a full disk, a closed pipe), as GNU tools do.
int answered() {
    // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
    // that failed earlier.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "vestrel: write error: %s\n", std::strerror(errno));
    return 1;
}

bool displayAvailable(bool platformGiven) {
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        // A variable set to an empty string counts as not set.
        return value && *value;
    };
    // Only looks for a name; no connection is tried, so a wrong display name passes here.
    return platformGiven || set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// An option as the user typed it ("--bogus", "-x"): Qt's parser names it
// without its dashes.
QString asTyped(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments) {
        // Cuts the value off, so "--bogus=3" is found, and reported, as "--bogus".
        QString typed = argument.section('=', 0, 0);
        QString bare = typed;
        while (bare.startsWith('-')) bare.remove(0, 1);
        if (typed.startsWith('-') && bare == name) return typed;
    }
    // Reached for letters run together: "-xy" is read as x and y, and no argument is just "-x", so
    // the plain "x" is returned.
    return name;
}

}  // namespace

std::optional<int> handleCommandLine(int argc, char** argv) {
    bool platformGiven = false;
    // argv itself is left unchanged, so Qt can still find its options there.
    QStringList arguments = withoutQtOptions(argc, argv, platformGiven);
    QCommandLineParser parser;
    QCommandLineOption help({"h", "help"}, "Show this text and exit.");
    QCommandLineOption version({"v", "version"}, "Show the version and exit.");
    parser.addOption(help);
    parser.addOption(version);
    // parse() only reports failure, where process() would print and exit by itself; the messages
    // and statuses stay in this function.
    if (!parser.parse(arguments)) {
        QStringList unknown = parser.unknownOptionNames();
        // The unknown list is empty for other mistakes, such as "--help=3", where a value is not
        // expected; the parser's own text serves then.
        QString error =
            unknown.isEmpty()
                ? parser.errorText()
                : QString("Unknown option '%1'.").arg(asTyped(arguments, unknown.first()));
        std::fprintf(stderr, "vestrel: %s (see vestrel --help)\n", qPrintable(error));
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "vestrel: takes no arguments: %s (see vestrel --help)\n",
                     qPrintable(parser.positionalArguments().join(' ')));
        return 2;
    }
    // Help wins when both are asked for, but "--help --bogus" has already ended with 2.
    if (parser.isSet(help)) return printHelp(), answered();
    if (parser.isSet(version))
        return std::printf("%s %s\n", VESTREL_PRODUCT_NAME, VESTREL_VERSION_TEXT), answered();
    // Comes after help and version so that both work without a display.
    if (!displayAvailable(platformGiven)) {
        std::fprintf(stderr, "vestrel: no display: neither DISPLAY nor WAYLAND_DISPLAY is set\n");
        return 1;
    }
    return std::nullopt;
}

}  // namespace platform::qt
