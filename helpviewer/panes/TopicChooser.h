#pragma once

#include <QDialog>
#include "document/HelpFile.h"
#include <QList>
#include <QUrl>

class QListWidget;

// Asks which topic an index entry should open when its keyword leads to
// several, by the topics' titles.
class TopicChooser : public QDialog
{
    Q_OBJECT

public:
    // The chosen topic's address; empty when the reader cancels.
    static QUrl choose(QWidget *parent, const QString &keyword, const QList<KeywordTopic> &links);

private:
    TopicChooser(QWidget *parent, const QString &keyword, const QList<KeywordTopic> &links);
    QUrl chosen() const;

    QListWidget *m_topics;
    QList<KeywordTopic> m_links;
};
