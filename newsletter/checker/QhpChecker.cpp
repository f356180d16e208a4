/*
 * Walks the XML of a help project once, noting its files, keyword ids, references and issue
 * fields, and judges ids and fields as they come. References wait in a list until the walk ends,
 * because the files they are checked against may be listed after them. Problems go through
 * report() into one list, and check() succeeds when that list is empty. An object can be used
 * again, since check() first clears what the last run left.
 */
#include "QhpChecker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <utility>

namespace {

// The page part of a reference: "page.html#anchor" names "page.html".
QString pageOf(const QString &ref)
{
    return ref.section(QLatin1Char('#'), 0, 0);
}

} // namespace

bool QhpChecker::check(const QString &projectPath)
{
    // Results of an earlier run must not leak into this one. The caller's choice whether an issue
    // is required is a setting and stays.
    m_projectPath = projectPath;
    m_problems.clear();
    m_files.clear();
    m_idLines.clear();
    m_references.clear();
    m_volume = 0;
    m_number = 0;
    m_issueFieldBad = false;

    QFile file(projectPath);
    if (!file.open(QIODevice::ReadOnly)) {
        report(0, QStringLiteral("cannot read the project: %1").arg(file.errorString()));
        return false;
    }

    QXmlStreamReader xml(&file);
    bool inFiles = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement && xml.name() == u"files") {
            inFiles = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto attrs = xml.attributes();
        const qint64 line = xml.lineNumber();
        if (xml.name() == u"files") {
            inFiles = true;
        } else if (inFiles && xml.name() == u"file") {
            // Paths are cleaned here and again at the lookup, so a file listed as "./intro.html"
            // matches a reference to "intro.html#top".
            m_files.insert(QDir::cleanPath(xml.readElementText().trimmed()));
        } else if (xml.name() == u"keyword") {
            // Keywords without an id are index entries only; the launcher
            // cannot ask for them.
            if (attrs.hasAttribute(QLatin1StringView("id")))
                checkKeyword(attrs.value(QLatin1StringView("id")).toString(), attrs.value(QLatin1StringView("ref")).toString(),
                         attrs.value(QLatin1StringView("name")).toString(), line);
        } else if (xml.name() == u"metaData") {
            readIssueField(attrs.value(QLatin1StringView("name")).toString(),
                           attrs.value(QLatin1StringView("value")).toString(), line);
        } else if (xml.name() == u"section") {
            const QString ref = attrs.value(QLatin1StringView("ref")).toString();
            m_references.append({pageOf(ref), line,
                                 QStringLiteral("contents entry \"%1\"")
                                         .arg(attrs.value(QLatin1StringView("title")).toString())});
        }
    }
    // A parse error also ends the loop. The references read up to that point are still checked
    // below.
    if (xml.hasError())
        report(xml.lineNumber(), QStringLiteral("not a readable project: %1").arg(xml.errorString()));

    checkReferences(QFileInfo(projectPath).absolutePath());
    // In a broken project the issue fields may lie beyond the error, so their absence would prove
    // nothing.
    if (m_requireIssue && !xml.hasError())
        checkIssue();
    return m_problems.isEmpty();
}

void QhpChecker::checkKeyword(const QString &id, const QString &ref, const QString &name,
                              qint64 line)
{
    // Canonical decimal only: "0129" would never match the launcher's "129".
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]*)$"));
    bool ok = false;
    // Neither test is enough alone: toInt() accepts "007" and "+5", while the pattern accepts
    // 2147483648, which does not fit in 32 bits. "-0" passes both and is refused by name.
    const qint32 number = id.toInt(&ok);
    if (!decimal.match(id).hasMatch() || !ok || id == u"-0") {
        report(line, QStringLiteral("keyword \"%1\" has id \"%2\", which is not a decimal "
                                    "32-bit context number")
                             .arg(name, id));
    } else if (const auto seen = m_idLines.constFind(number); seen != m_idLines.cend()) {
        report(line, QStringLiteral("keyword \"%1\" repeats the context number %2 of line %3")
                             .arg(name, id)
                             .arg(*seen));
    } else {
        m_idLines.insert(number, line);
    }
    // A keyword with a bad or repeated id still has its page checked.
    m_references.append({pageOf(ref), line, QStringLiteral("keyword \"%1\" (id %2)").arg(name, id)});
}

void QhpChecker::checkReferences(const QString &projectDir)
{
    for (const Reference &r : std::as_const(m_references)) {
        // A reference such as "#top" has an empty page part and ends here. The tests exclude one
        // another, so a reference gives at most one problem.
        if (r.page.isEmpty()) {
            report(r.line, QStringLiteral("%1 points at no page").arg(r.what));
        } else if (!m_files.contains(QDir::cleanPath(r.page))) {
            report(r.line, QStringLiteral("%1 points at \"%2\", which is not among the project's "
                                          "files")
                                   .arg(r.what, r.page));
        } else if (!QFileInfo::exists(projectDir + QLatin1Char('/') + r.page)) {
            report(r.line, QStringLiteral("%1 points at \"%2\", which does not exist")
                                   .arg(r.what, r.page));
        }
    }
}

void QhpChecker::readIssueField(const QString &name, const QString &value, qint64 line)
{
    if (name != u"volume" && name != u"number")
        return;
    // Canonical decimal from 1: the feed and the download program compare
    // these as numbers, and "07" or "7a" would be a typing mistake.
    static const QRegularExpression decimal(QStringLiteral("^[1-9][0-9]{0,8}$"));
    // Zero stands for "not given yet", which works because the pattern below admits no zero.
    int &field = name == u"volume" ? m_volume : m_number;
    if (field != 0) {
        report(line, QStringLiteral("the %1 is given twice").arg(name));
        m_issueFieldBad = true;
    } else if (!decimal.match(value).hasMatch()) {
        report(line, QStringLiteral("the %1 \"%2\" is not a number from 1 to 999999999")
                         .arg(name, value));
        // The field stays 0 after a bad value, so this flag is what keeps checkIssue() from also
        // calling it missing.
        m_issueFieldBad = true;
    } else {
        // At most nine digits always fit an int, so the conversion cannot fail.
        field = value.toInt();
    }
}

void QhpChecker::checkIssue()
{
    if (m_issueFieldBad)
        return; // already reported where it stands
    // A missing field has no line to point at, hence 0. A project that lacks both gets two
    // problems.
    for (const auto &[name, value] : {std::pair{"volume", m_volume}, std::pair{"number", m_number}}) {
        if (value == 0)
            report(0, QStringLiteral("the project does not say which issue it is: add "
                                     "<metaData name=\"%1\" value=\"...\"/>")
                          .arg(QLatin1String(name)));
    }
    // Every issue opens at its first page; the launcher asks for it by number.
    if (!m_idLines.contains(1107))
        report(0, QStringLiteral("the project has no keyword with id 1107, the new issue's "
                                 "first page"));
}

void QhpChecker::report(qint64 line, const QString &message)
{
    m_problems.append(QStringLiteral("%1:%2: %3").arg(m_projectPath).arg(line).arg(message));
}
