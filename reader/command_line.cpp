/*
 * Sorts the program's arguments into start, help, version or refusal, and supplies the texts for
 * answering them. Reading takes two passes: the first looks only for help and version, the second
 * checks that what remains is made of complete Qt options. Printing is separate: writeFailure
 * sends a text to a stream and reports whether it got through.
 */
#include "reader/command_line.h"

#include "common/settings.h"

#include <QSet>

#include <cerrno>
#include <cstring>

namespace {

// Options that QGuiApplication, QApplication and the xcb platform take, each with a value.
const QSet<QString>& qtOptionsWithValue() {
    static const QSet<QString> options{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("icon"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("title"),
                                       QStringLiteral("session"),
                                       QStringLiteral("style"),
                                       QStringLiteral("stylesheet"),
                                       QStringLiteral("display"),
                                       QStringLiteral("name"),
                                       QStringLiteral("qmljsdebugger")};
    return options;
}

// Qt's options that stand alone.
const QSet<QString>& qtFlags() {
    static const QSet<QString> flags{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                     QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                     QStringLiteral("sync"),    QStringLiteral("testability")};
    return flags;
}

// The option's name without its dashes and without an attached "=value"; empty for no option.
QString optionName(const QString& argument) {
    // A plain word gives an empty name, as does a lone "-"; neither option set holds one, so both
    // are refused.
    if (!argument.startsWith(u'-'))
        return {};
    const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    // Without "=", indexOf gives -1 and left(-1) returns the whole name: "--style=fusion" gives
    // "style" and "-sync" gives "sync".
    return name.left(name.indexOf(u'='));
}

} // namespace

CommandLine readCommandLine(const QStringList& arguments) {
    // A pass of its own, so "--bogus --help" shows help instead of a refusal. Of help and version,
    // the one that stands first wins.
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h"))
            return {CommandLine::Kind::Help, {}};
        if (argument == QStringLiteral("--version") || argument == QStringLiteral("-v"))
            return {CommandLine::Kind::Version, {}};
    }
    // The index also moves inside the loop, to step over a value: "-style fusion -sync" is judged
    // at 0 and 2. The value itself is not examined, even if it starts with a dash.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const QString name = optionName(argument);
        // A flag takes no value, so "-reverse=1" falls through to the refusal below.
        if (qtFlags().contains(name) && !argument.contains(u'='))
            continue;
        if (!qtOptionsWithValue().contains(name))
            return {CommandLine::Kind::Refused, QStringLiteral("unknown argument \"%1\"").arg(argument)};
        if (argument.contains(u'='))
            continue;
        // The value is the next argument; an option at the end has none.
        if (++i == arguments.size())
            return {CommandLine::Kind::Refused, QStringLiteral("\"%1\" needs a value").arg(argument)};
    }
    return {};
}

QString usageText(const QString& programName) {
    return QStringLiteral("Usage: %1 [--help] [--version] [Qt options such as -platform NAME or -style NAME]\n"
                          "Shows the items of the blog's feed, watches the feed and tells you when it changes.\n"
                          "A second start on the same display brings the running window to the front.\n")
        .arg(programName);
}

QString versionText() {
    return settings::programTitle() + u' ' + settings::version() + u'\n';
}

std::optional<QString> writeFailure(std::FILE* stream, const QByteArray& text) {
    // Successful calls need not reset errno, so an old value could otherwise be reported as the
    // reason.
    errno = 0;
    const bool written = std::fwrite(text.constData(), 1, size_t(text.size()), stream) == size_t(text.size());
    // The bytes may wait in the buffer until the flush: only its result says they arrived.
    if (std::fflush(stream) == 0 && written && !std::ferror(stream))
        return std::nullopt;
    // Saved at once, since later library calls may change errno.
    const int error = errno;
    std::clearerr(stream);
    // errno can still be 0, for instance when the stream's error flag was already set before this
    // call; EIO then gives the message a reason.
    return QStringLiteral("cannot write: %1").arg(QString::fromLocal8Bit(std::strerror(error ? error : EIO)));
}
