// The settings store on arbitrary file contents. The input is written as a
// store's file; a fresh SettingsStore then reads one value and saves one.
// Checked: a file that parses is read as an independent QSettings reads it
// and nothing in it is lost by the save; a file that does not parse is kept
// aside byte for byte and the user is told; after the save the file parses
// and holds the saved value.
//
// Every input gets a store file of its own name: QSettings caches parsed
// files by path and trusts the cache while size and time stamp agree, which
// two inputs of one size written within a millisecond would defeat.
// Independent reads go through copies under fresh names for the same reason.
//
// Nothing may outlive an input. QSettings keeps a parsed file that is not
// empty in a process-wide cache when its last user goes, so fresh names churn
// that cache: half the inputs then end with more allocations than releases,
// and libFuzzer takes each of those for a possible leak, runs it again and
// scans the whole heap, at many times the cost of the input. Each file is
// therefore removed and its QSettings synced to the empty file before it goes.
#include "FuzzCheck.h"
#include "messages/Messages.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

#include <cstdint>
#include <cstdlib>
#include <map>

using namespace hexlore;

namespace {

QString gConfigHome;
QString gProbeDir;
QStringList gReports;
quint64 gRun = 0;

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly), path);
    return file.readAll();
}

void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
    FUZZ_CHECK(file.write(bytes) == bytes.size(), path);
}

struct Probe {
    QSettings::Status status;
    std::map<QString, QVariant> values; // the keys a lookup reaches
    QSet<QString> keys;                 // every key, normalised
};

// Keys as a lookup spells them: an empty section "[]" makes QSettings list
// "/key", which it reaches (and writes back) as "key".
QString Normalised(const QString &key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// Reads the bytes as a settings file of a never-used name.
Probe ReadIndependently(const QByteArray &bytes)
{
    const QString path = gProbeDir + QStringLiteral("/probe-%1.conf").arg(++gRun);
    WriteAll(path, bytes);
    Probe probe;
    {
        QSettings settings(path, QSettings::IniFormat);
        // QSettings parses a section's lines only when a key is first looked
        // up, so its status is final only after every key has been read.
        const QStringList keys = settings.allKeys();
        probe.status = settings.status();
        // A key with an empty name parses, but Qt writes it back in a form it
        // cannot read again, and a key of an empty section "[]" shares its
        // name with a top-level key; the store treats such a file as
        // unreadable.
        for (const QString &key : keys) {
            if (key.isEmpty() || key.startsWith(QLatin1Char('/')) || key.endsWith(QLatin1Char('/'))
                || key.contains(QStringLiteral("//")))
                probe.status = QSettings::FormatError;
        }
        if (probe.status == QSettings::NoError) {
            for (const QString &key : keys) {
                probe.keys.insert(Normalised(key));
                if (settings.contains(key))
                    probe.values[Normalised(key)] = settings.value(key);
            }
        }
        QFile::remove(path);
        settings.sync();
    }
    return probe;
}

// Matched by hand: a name filter would build and compile a pattern per call.
QStringList AsideFiles(const QString &path)
{
    const QFileInfo info(path);
    const QString prefix = info.fileName() + QStringLiteral(".unreadable-");
    QStringList found;
    for (QDirIterator it(info.path(), QDir::Files); it.hasNext();) {
        const QString file = it.next();
        if (it.fileName().startsWith(prefix))
            found.append(file);
    }
    return found;
}

// Where to save and what: chosen by the input so a crash reproduces.
struct Entry {
    const char16_t *section;
    const char16_t *key;
    const char16_t *value;
};
constexpr Entry kEntries[] = {
    {u"UserInfo", u"Sent", u"1"},
    {u"Settings", u"NewMessage", u"1200"},
    {u"Main Window", u"Left", u"-45"},
    {u"General", u"Top", u"12.5"},
    {u"Settings", u"Path", u"a, b"},
    {u"Odd = [section];", u"key with blanks=", u"line one\nline two\r\n"},
    {u"UserInfo", u"Name", u"\"quoted\" ; not a comment # either"},
    {u"UserInfo", u"Raw", u"@Variant(\\0\\0\\0\\x7f)"},
    {u"Ünïcödé", u"Ключ", u"€ 値 \U0001F600"},
    {u"%General", u"%41", u"  padded  "},
    {u"UserInfo", u"Empty", u""},
    {u"Settings", u"Back", u"C:\\Program Files\\\\x"},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Before anything reads a path: Qt caches the configuration folder.
    const char *tmp = std::getenv("TMPDIR");
    QByteArray base = QByteArray(tmp && *tmp ? tmp : "/tmp") + "/hexlore-fuzz-settings-XXXXXX";
    FUZZ_CHECK(mkdtemp(base.data()) != nullptr, QString::fromLocal8Bit(base));
    gConfigHome = QString::fromLocal8Bit(base) + QStringLiteral("/config");
    gProbeDir = QString::fromLocal8Bit(base) + QStringLiteral("/probe");
    setenv("XDG_CONFIG_HOME", QFile::encodeName(gConfigHome).constData(), 1);

    static int argc = 1;
    static char name[] = "fuzz_settings";
    static char *argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    FUZZ_CHECK(QDir().mkpath(gConfigHome) && QDir().mkpath(gProbeDir), gConfigHome);

    SetMessageReporter([](MessageIcon, const QString &, const QString &text) { gReports.append(text); });
    std::atexit([] { QDir(QFileInfo(gConfigHome).path()).removeRecursively(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray original(reinterpret_cast<const char *>(data), qsizetype(size));
    quint32 hash = 0;
    for (const char c : original)
        hash = hash * 31 + quint8(c);
    const Entry &entry = kEntries[hash % std::size(kEntries)];
    const QString section = QString::fromUtf16(entry.section);
    const QString key = QString::fromUtf16(entry.key);
    const QString value = QString::fromUtf16(entry.value);
    const QString savedKey = section + QLatin1Char('/') + key;

    // Both kinds of store name: an organisation alone, and organisation\application.
    const quint64 run = ++gRun;
    const bool nested = hash & 0x100;
    const QString app = nested ? QStringLiteral("Fuzz\\Run%1").arg(run) : QStringLiteral("Run%1").arg(run);
    const QString path = nested ? gConfigHome + QStringLiteral("/Fuzz/Run%1.conf").arg(run)
                                : gConfigHome + QStringLiteral("/Run%1.conf").arg(run);
    QDir().mkpath(QFileInfo(path).path());
    WriteAll(path, original);

    // A streamed value is refused unread: reading it could take gigabytes.
    Probe before;
    before.status = QSettings::FormatError;
    if (!SettingsStore::holdsStreamedValues(original))
        before = ReadIndependently(original);
    const bool parses = before.status == QSettings::NoError;
    const QString marker = QStringLiteral("\x01not there\x01");

    gReports.clear();
    auto store = std::make_unique<SettingsStore>();
    FUZZ_CHECK(QFileInfo(store->fileName(app)) == QFileInfo(path), store->fileName(app));
    const QString got = store->get(app, section, key, marker);

    QStringList aside = AsideFiles(path);
    if (parses) {
        FUZZ_CHECK(aside.isEmpty(), aside.join(u' '));
        FUZZ_CHECK(gReports.isEmpty(), gReports.join(u'\n'));
        FUZZ_CHECK(ReadAll(path) == original, QStringLiteral("reading changed the file"));
        const auto it = before.values.find(savedKey);
        const QString expected = it == before.values.end() ? marker : SettingsStore::textOf(it->second);
        FUZZ_CHECK(got == expected, fuzz::Show(got) + QStringLiteral(" read, expected ") + fuzz::Show(expected));
    } else {
        FUZZ_CHECK(aside.size() == 1, QStringLiteral("status %1, kept aside: %2")
                                          .arg(int(before.status))
                                          .arg(aside.join(u' ')));
        FUZZ_CHECK(ReadAll(aside.first()) == original, QStringLiteral("kept file differs from the original"));
        FUZZ_CHECK(gReports.size() == 1 && gReports.first().contains(path) &&
                       gReports.first().contains(aside.first()),
                   gReports.join(u'\n'));
        FUZZ_CHECK(got == marker, fuzz::Show(got));
    }

    FUZZ_CHECK(store->save(app, section, key, value), gReports.join(u'\n'));
    FUZZ_CHECK(gReports.size() == (parses ? 0 : 1), gReports.join(u'\n'));

    // On disk now: a file that parses, the saved value, everything else as it was.
    const Probe after = ReadIndependently(ReadAll(path));
    FUZZ_CHECK(after.status == QSettings::NoError, QStringLiteral("status %1 after saving").arg(int(after.status)));
    const auto saved = after.values.find(savedKey);
    FUZZ_CHECK(saved != after.values.end(), fuzz::Show(savedKey) + QStringLiteral(" missing after saving"));
    FUZZ_CHECK(saved->second.typeId() == QMetaType::QString && saved->second.toString() == value,
               fuzz::Show(SettingsStore::textOf(saved->second)) + QStringLiteral(" on disk, saved ") + fuzz::Show(value));
    // Compared as the store reads them: text.
    for (const auto &[k, v] : before.values) {
        if (k == savedKey)
            continue;
        const auto kept = after.values.find(k);
        FUZZ_CHECK(kept != after.values.end(), fuzz::Show(k) + QStringLiteral(" lost by saving"));
        FUZZ_CHECK(SettingsStore::textOf(kept->second) == SettingsStore::textOf(v),
                   fuzz::Show(k) + QStringLiteral(" was ") + fuzz::Show(SettingsStore::textOf(v)) +
                       QStringLiteral(", after saving ") + fuzz::Show(SettingsStore::textOf(kept->second)));
    }
    for (const QString &k : after.keys)
        FUZZ_CHECK(k == savedKey || before.keys.contains(k), fuzz::Show(k) + QStringLiteral(" appeared by saving"));

    aside = AsideFiles(path);
    FUZZ_CHECK(aside.size() == (parses ? 0 : 1), aside.join(u' '));
    if (!parses)
        FUZZ_CHECK(ReadAll(aside.first()) == original, QStringLiteral("kept file changed by saving"));

    // A fresh store reads what was saved.
    store.reset();
    SettingsStore fresh;
    const QString reread = fresh.get(app, section, key, marker);
    FUZZ_CHECK(reread == value, fuzz::Show(reread) + QStringLiteral(" read back, saved ") + fuzz::Show(value));

    // The store's file goes, and the store, reading again, sees it gone.
    QFile::remove(path);
    for (const QString &file : aside)
        QFile::remove(file);
    const QString afterRemoval = fresh.get(app, section, key, marker);
    FUZZ_CHECK(afterRemoval == marker, fuzz::Show(afterRemoval) + QStringLiteral(" read from a removed file"));
    gReports.clear();
    return 0;
}
