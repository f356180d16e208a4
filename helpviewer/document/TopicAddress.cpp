#include "document/TopicAddress.h"

TopicAddress TopicAddress::fromUrl(const QUrl &url)
{
    TopicAddress address;
    address.ns = url.host();
    address.path = url.path(QUrl::FullyEncoded);
    if (url.hasFragment())
        address.anchor = url.fragment(QUrl::FullyEncoded);
    return address;
}

TopicAddress TopicAddress::fromStored(const QString &ns, const QString &stored)
{
    TopicAddress address;
    if (!stored.startsWith(QLatin1Char('/')))
        return address;
    // The path is encoded, so its first '#' is where the anchor starts.
    const qsizetype hash = stored.indexOf(QLatin1Char('#'));
    address.ns = ns;
    address.path = stored.left(hash);
    if (hash >= 0)
        address.anchor = stored.mid(hash + 1);
    return address;
}

QString TopicAddress::stored() const
{
    return anchor.isEmpty() ? path : path + QLatin1Char('#') + anchor;
}

QUrl TopicAddress::url() const
{
    if (isEmpty())
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("qthelp"));
    url.setHost(ns);
    // Decoded first, then set as text: older files kept some paths half
    // decoded (blanks and letters as they are, "%" as "%25"), which reads
    // back the same way.
    const auto decoded = [](const QString &text) {
        return QUrl::fromPercentEncoding(text.toUtf8());
    };
    url.setPath(decoded(path), QUrl::DecodedMode);
    if (!anchor.isEmpty())
        url.setFragment(decoded(anchor), QUrl::DecodedMode);
    return url;
}
