#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <memory>

class QSettings;
class QVariant;

namespace hexlore {

// The per-user settings store: text values addressed by application name,
// section and key. Every read and write of the program goes through here.
//
// An application name "A\B" maps to organisation A and application B of the
// platform's native per-user store (on Linux $XDG_CONFIG_HOME/A/B.conf); a
// name without "\" is an organisation alone ($XDG_CONFIG_HOME/A.conf).
//
// Each save reaches the disk before it returns. A save that cannot be written
// is reported to the user with the file's path. A file that does not parse is
// kept under a new name and a fresh one started, and the user is told.
class SettingsStore
{
public:
    static SettingsStore &instance();

    QString get(const QString &app, const QString &section, const QString &key,
                const QString &defaultValue = QString());
    // Returns false (after telling the user) when the value could not be stored.
    bool save(const QString &app, const QString &section, const QString &key,
              const QString &value);
    // Several values of one section, written to the disk in one step.
    bool saveAll(const QString &app, const QString &section,
                 const QList<QPair<QString, QString>> &values);

    // The file (or registry path) that holds the given application's values.
    QString fileName(const QString &app);

    // Writes out anything pending in every store opened so far.
    void syncAll();

    // The text get() gives for a value QSettings read. An unquoted "a, b" in
    // the file reads back as a list; the store holds text, the same text Qt
    // writes back for it on the next save.
    static QString textOf(const QVariant &value);

    // True when a settings file's text holds a value Qt would rebuild from a
    // binary stream ("key=@Variant(...)"). This program never writes one,
    // and Qt's reading of a damaged one can take gigabytes, so such a file
    // counts as unreadable.
    static bool holdsStreamedValues(const QByteArray &text);

    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore &) = delete;
    SettingsStore &operator=(const SettingsStore &) = delete;

private:
    QSettings &open(const QString &app);
    QHash<QString, std::shared_ptr<QSettings>> m_stores;
    // Applications whose unreadable file could not be set aside.
    QSet<QString> m_untouchable;
};

// Where an unreadable file of the reader's is kept aside: its name with
// ".unreadable-<date-time>", and a number when that is taken, so earlier
// copies stay.
QString AsideFileName(const QString &file);

// The two store operations as the program's code calls them.
QString GetSetting(const QString &app, const QString &section, const QString &key,
                   const QString &defaultValue = QString());
bool SaveSetting(const QString &app, const QString &section, const QString &key,
                 const QString &value);
bool SaveSettings(const QString &app, const QString &section,
                  const QList<QPair<QString, QString>> &values);

} // namespace hexlore
