// Writes or reads one value of the settings store, for the kill-loop test.
//
//   settings_writer write APP SECTION KEY COUNT VALUE_A VALUE_B
//       saves VALUE_A, VALUE_B, VALUE_A, ... COUNT times (0: until killed)
//       through hexlore::SaveSetting; prints "saving" after the first save;
//       exits 1 when a save fails.
//   settings_writer read APP SECTION KEY
//       prints the stored value through a plain QSettings (so that a file
//       that does not parse is reported, not set aside) and exits 0, or
//       2 when the file does not parse, 3 when it cannot be read, 4 when
//       the key is missing.
//
// APP is an application name of the store ("Brindlecote\Hexlore", "Hexlore");
// XDG_CONFIG_HOME chooses where the file is.

#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStringList>
#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: settings_writer write APP SECTION KEY COUNT VALUE_A VALUE_B\n"
                         "       settings_writer read APP SECTION KEY\n");
    return 64;
}

int writeLoop(const QStringList &args)
{
    bool ok = false;
    const qint64 count = args[4].toLongLong(&ok);
    if (!ok || count < 0)
        return usage();
    const QString values[2] = {args[5], args[6]};
    for (qint64 i = 0; count == 0 || i < count; ++i) {
        if (!hexlore::SaveSetting(args[1], args[2], args[3], values[i % 2]))
            return 1;
        // Tells the test that saves are under way, so that its kill lands
        // among them rather than during start-up.
        if (i == 0) {
            std::fputs("saving\n", stdout);
            std::fflush(stdout);
        }
    }
    return 0;
}

int readOnce(const QStringList &args)
{
    // The same file the store uses, opened the same way.
    const QString app = args[1];
    const qsizetype slash = app.indexOf(QLatin1Char('\\'));
    const QString organisation = slash < 0 ? app : app.left(slash);
    const QString application = slash < 0 ? QString() : app.mid(slash + 1);
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    settings.setFallbacksEnabled(false);
    const QString path = args[2] + QLatin1Char('/') + args[3];
    // Sections are parsed when first read; only then is a bad line noticed.
    settings.allKeys();
    const QVariant value = settings.value(path);
    switch (settings.status()) {
    case QSettings::FormatError:
        std::fprintf(stderr, "%s: format error\n", qPrintable(settings.fileName()));
        return 2;
    case QSettings::AccessError:
        std::fprintf(stderr, "%s: access error\n", qPrintable(settings.fileName()));
        return 3;
    case QSettings::NoError:
        break;
    }
    if (!settings.contains(path))
        return 4;
    std::fprintf(stdout, "%s\n", value.toString().toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 7 && args[0] == QLatin1String("write"))
        return writeLoop(args);
    if (args.size() == 4 && args[0] == QLatin1String("read"))
        return readOnce(args);
    return usage();
}
