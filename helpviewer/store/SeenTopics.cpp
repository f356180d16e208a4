#include "store/SeenTopics.h"

#include "settings/SettingsStore.h"
#include "store/ViewerKeys.h"

#include <QByteArray>
#include <QtEndian>
#include <QStringList>
#include <algorithm>

namespace {

using hexlore::viewerkeys::kSectionSeenTopics;
// "1:" then the sorted addresses, one a line, zlib-compressed (qCompress),
// in base64. The mark names the format, so that another one can follow.
constexpr QLatin1StringView kFormat{"1:"};
// Far more than any archive: a value that claims more is not ours.
constexpr quint32 kLargest = 64 * 1024 * 1024;

QString app()
{
    return QString(hexlore::viewerkeys::kApp);
}

} // namespace

SeenTopics::SeenTopics(hexlore::SettingsStore &store) : m_store(store) {}

QString SeenTopics::encode(const QSet<QString> &topics)
{
    QStringList sorted(topics.cbegin(), topics.cend());
    std::sort(sorted.begin(), sorted.end());
    const QByteArray packed = qCompress(sorted.join(u'\n').toUtf8(), 9);
    return kFormat + QString::fromLatin1(packed.toBase64());
}

std::optional<QSet<QString>> SeenTopics::decode(const QString &value)
{
    if (!value.startsWith(kFormat))
        return std::nullopt;
    const auto decoding = QByteArray::fromBase64Encoding(value.mid(kFormat.size()).toLatin1(),
                                                         QByteArray::AbortOnBase64DecodingErrors);
    if (!decoding)
        return std::nullopt;
    const QByteArray &packed = decoding.decoded;
    // qCompress puts the length unpacked first; a hostile one would have
    // qUncompress try to allocate it.
    if (packed.size() < 4 || qFromBigEndian<quint32>(packed.constData()) > kLargest)
        return std::nullopt;
    const QByteArray text = qUncompress(packed);
    if (text.isEmpty() && qFromBigEndian<quint32>(packed.constData()) != 0)
        return std::nullopt;
    QSet<QString> topics;
    if (text.isEmpty())
        return topics;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    topics = QSet<QString>(lines.cbegin(), lines.cend());
    return topics;
}

std::optional<QSet<QString>> &SeenTopics::seen(const QString &ns)
{
    auto it = m_seen.find(ns);
    if (it == m_seen.end())
        it = m_seen.insert(ns, decode(m_store.get(app(), QString(kSectionSeenTopics), ns)));
    return *it;
}

void SeenTopics::save(const QString &ns)
{
    m_unsaved.remove(ns);
    const std::optional<QSet<QString>> &topics = seen(ns);
    if (topics)
        m_store.save(app(), QString(kSectionSeenTopics), ns, encode(*topics));
}

void SeenTopics::saveFirstIssues()
{
    const QSet<QString> unsaved = m_unsaved;
    for (const QString &ns : unsaved)
        save(ns);
}

QStringList SeenTopics::newTopics(const QString &ns, const QStringList &topics)
{
    if (ns.isEmpty())
        return {};
    std::optional<QSet<QString>> &known = seen(ns);
    if (!known) {
        // The first build of this newsletter the reader sees: all of it is
        // there to read, none of it new.
        known = QSet<QString>(topics.cbegin(), topics.cend());
        m_unsaved.insert(ns);
        return {};
    }
    QStringList fresh;
    for (const QString &topic : topics) {
        if (!known->contains(topic))
            fresh.append(topic);
    }
    return fresh;
}

bool SeenTopics::markSeen(const QString &ns, const QStringList &topics)
{
    if (ns.isEmpty())
        return false;
    std::optional<QSet<QString>> &known = seen(ns);
    if (!known)
        return false;
    bool changed = false;
    for (const QString &topic : topics) {
        if (!topic.isEmpty() && !known->contains(topic)) {
            known->insert(topic);
            changed = true;
        }
    }
    if (changed)
        save(ns);
    return changed;
}
