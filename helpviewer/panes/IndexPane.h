#pragma once

#include "panes/Pane.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

class HelpDocument;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QStringListModel;

// The index: the help file's keywords by name, with a field that narrows the
// list as the reader types. Entries that start with the typed text come
// first, then those that contain it; case does not matter.
//
// The keywords come from the document, read anew whenever it opens a file.
// Keywords that are only a context number are not entries for a reader.
class IndexPane : public QWidget, public Pane
{
    Q_OBJECT

public:
    explicit IndexPane(HelpDocument *document, QWidget *parent = nullptr);

    void focusFilter();
    void focusPane() override { focusFilter(); }

    // The entries the list shows, in order.
    QStringList entries() const;

Q_SIGNALS:
    void topicChosen(const QUrl &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readKeywords();
    void applyFilter();
    void openEntry(const QModelIndex &index);
    QUrl chooseTopic(const QString &keyword);

    HelpDocument *m_document;
    QLineEdit *m_filter;
    QListView *m_list;
    QLabel *m_message;
    QStringListModel *m_model;
    // Every keyword of the open file, sorted for the reader.
    QStringList m_keywords;
};
