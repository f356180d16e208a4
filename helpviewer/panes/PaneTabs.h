#pragma once

#include <QTabWidget>
#include <functional>
#include <vector>

// The side panes as tabs. Only the panes shown at start are built at start;
// the others are made the first time their tab is shown, from a factory.
class PaneTabs : public QTabWidget
{
    Q_OBJECT

public:
    using Factory = std::function<QWidget *()>;

    explicit PaneTabs(QWidget *parent = nullptr);

    // A pane built now. name is how the window and the stored state call it.
    void addPane(const QString &title, const QString &name, QWidget *pane);
    // A pane built when its tab is first shown (or pane(name) is asked for).
    void addLazyPane(const QString &title, const QString &name, Factory factory);

    // The pane, built if it was not yet; nullptr for an unknown name.
    QWidget *pane(const QString &name);
    // The pane if it is built already.
    QWidget *builtPane(const QString &name) const;
    // Shows that pane's tab; false for an unknown name.
    bool showPane(const QString &name);
    QString currentName() const;
    QStringList names() const;

Q_SIGNALS:
    // A lazy pane was just made (for the window to connect it).
    void paneBuilt(const QString &name, QWidget *pane);

private:
    struct Entry
    {
        QString name;
        QWidget *holder; // the tab's page; the pane fills it
        QWidget *pane;   // nullptr until built
        Factory factory;
    };
    Entry *entry(const QString &name);
    const Entry *entry(const QString &name) const;
    void build(Entry &entry);

    std::vector<Entry> m_entries;
};
