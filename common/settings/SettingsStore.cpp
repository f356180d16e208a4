#include "settings/SettingsStore.h"

#include "messages/Messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace hexlore {

namespace {

QString statusText(QSettings::Status status)
{
    switch (status) {
    case QSettings::AccessError:
        return QCoreApplication::translate("SettingsStore",
                                           "the file or its folder cannot be written "
                                           "(read-only, missing permission or a full disk)");
    case QSettings::FormatError:
        return QCoreApplication::translate("SettingsStore", "the file is not a settings file");
    case QSettings::NoError:
        break;
    }
    return QString();
}

// QSettings parses a file's sections only when a key is first looked up, so
// the status is known only after that. A key with an empty name parses but
// cannot be written back in a form Qt reads again, and a key of an empty
// section "[]" is reached under the name of a top-level key, whose value then
// changes with the next save: such a file counts as unreadable too, before a
// save could turn it into one. This program writes neither.
bool parsesCleanly(QSettings &settings)
{
    const QStringList keys = settings.allKeys();
    if (settings.status() == QSettings::FormatError)
        return false;
    for (const QString &key : keys) {
        if (key.isEmpty() || key.startsWith(QLatin1Char('/')) || key.endsWith(QLatin1Char('/'))
            || key.contains(QStringLiteral("//")))
            return false;
    }
    return true;
}

bool fileHoldsStreamedValues(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && SettingsStore::holdsStreamedValues(file.readAll());
}

std::shared_ptr<QSettings> makeSettings(const QString &app)
{
    const qsizetype slash = app.indexOf(QLatin1Char('\\'));
    const QString organisation = slash < 0 ? app : app.left(slash);
    const QString application = slash < 0 ? QString() : app.mid(slash + 1);
    auto settings = std::make_shared<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                organisation, application);
    // Values come from this user's file only, never from system-wide defaults.
    settings->setFallbacksEnabled(false);
    return settings;
}

} // namespace

SettingsStore &SettingsStore::instance()
{
    static SettingsStore store;
    return store;
}

SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;

QSettings &SettingsStore::open(const QString &app)
{
    auto it = m_stores.find(app);
    if (it != m_stores.end())
        return **it;
    auto settings = makeSettings(app);
    // Looked at before Qt parses anything, which it does on the first lookup.
    if (fileHoldsStreamedValues(settings->fileName()) || !parsesCleanly(*settings)) {
        const QString file = settings->fileName();
        settings.reset();
        const QString aside = AsideFileName(file);
        if (QFile::rename(file, aside)) {
            ReportMessage(MessageIcon::Warning, QStringLiteral("Hexlore"),
                          QCoreApplication::translate("SettingsStore",
                                                      "The settings file %1 could not be read. "
                                                      "It has been kept as %2 and a new one "
                                                      "started.")
                              .arg(file, aside));
        } else {
            // Saving would rewrite the file from what could be parsed and
            // lose the rest: leave it alone for this run.
            m_untouchable.insert(app);
            ReportMessage(MessageIcon::Warning, QStringLiteral("Hexlore"),
                          QCoreApplication::translate("SettingsStore",
                                                      "The settings file %1 could not be read, "
                                                      "nor be set aside in its folder. It is left "
                                                      "as it is, and settings will not be saved "
                                                      "until it is repaired or removed.")
                              .arg(file));
        }
        settings = makeSettings(app);
    }
    return **m_stores.insert(app, settings);
}

bool SettingsStore::holdsStreamedValues(const QByteArray &text)
{
    // Line by line, as Qt splits them: the value starts after the first "="
    // and any blanks. A string of ours that starts with "@" is written "@@".
    const QByteArrayView all(text);
    for (qsizetype start = 0; start < all.size();) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        const QByteArrayView line = all.sliced(start, end - start);
        const qsizetype equals = line.indexOf('=');
        if (equals >= 0 && line.sliced(equals + 1).trimmed().startsWith("@Variant("))
            return true;
        start = end + 1;
    }
    return false;
}

QString SettingsStore::get(const QString &app, const QString &section, const QString &key,
                           const QString &defaultValue)
{
    QSettings &settings = open(app);
    // Picks up what another process (a companion program) wrote meanwhile.
    settings.sync();
    const QString path = section + QLatin1Char('/') + key;
    if (!settings.contains(path))
        return defaultValue;
    return textOf(settings.value(path));
}

QString SettingsStore::textOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant &part : value.toList())
            parts << part.toString();
        return parts.join(QStringLiteral(", "));
    }
    return value.toString();
}

bool SettingsStore::save(const QString &app, const QString &section, const QString &key,
                         const QString &value)
{
    return saveAll(app, section, {{key, value}});
}

bool SettingsStore::saveAll(const QString &app, const QString &section,
                            const QList<QPair<QString, QString>> &values)
{
    QSettings &settings = open(app);
    if (m_untouchable.contains(app))
        return false;
    for (const auto &[key, value] : values)
        settings.setValue(section + QLatin1Char('/') + key, value);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    const QString file = settings.fileName();
    const QString reason = statusText(settings.status());
    // Start over from the file next time: the failed value is not kept in
    // memory as if it had been stored, and the error state does not stick.
    m_stores.remove(app);
    ReportMessage(MessageIcon::Warning, QStringLiteral("Hexlore"),
                  QCoreApplication::translate("SettingsStore",
                                              "Hexlore could not save its settings to %1: %2.")
                      .arg(file, reason));
    return false;
}

QString SettingsStore::fileName(const QString &app)
{
    return open(app).fileName();
}

void SettingsStore::syncAll()
{
    for (const auto &settings : std::as_const(m_stores))
        settings->sync();
}

QString AsideFileName(const QString &file)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = file + QStringLiteral(".unreadable-") + stamp;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = file + QStringLiteral(".unreadable-") + stamp + QLatin1Char('-') + QString::number(n);
    return candidate;
}

QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue)
{
    return SettingsStore::instance().get(app, section, key, defaultValue);
}

bool SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value)
{
    return SettingsStore::instance().save(app, section, key, value);
}

bool SaveSettings(const QString &app, const QString &section,
                  const QList<QPair<QString, QString>> &values)
{
    return SettingsStore::instance().saveAll(app, section, values);
}

} // namespace hexlore
