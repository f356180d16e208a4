#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Checks a Qt help project (.qhp) for the mistakes qhelpgenerator lets through
// but the viewer cannot live with: a keyword id is a context number that the
// launcher asks for, so each id must be a decimal 32-bit number, used once,
// and point at a page that is part of the document. Table-of-contents entries
// get the same page check, since a broken one is just as dead a link.
class QhpChecker
{
public:
    // Reads and checks the project; returns true when no problem was found.
    bool check(const QString &projectPath);

    // One line per problem, "file:line: message", in the order found.
    QStringList problems() const { return m_problems; }

private:
    struct Reference {
        QString page;
        qint64 line;
        QString what;
    };

    void checkKeyword(const QString &id, const QString &ref, const QString &name, qint64 line);
    void checkReferences(const QString &projectDir);
    void report(qint64 line, const QString &message);

    QString m_projectPath;
    QStringList m_problems;
    QSet<QString> m_files;
    QHash<qint32, qint64> m_idLines;
    QList<Reference> m_references;
};
