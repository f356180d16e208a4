/*
 * Keeps each pane behind a holder page and makes the pane from its factory when it is first
 * needed. A null pane in an Entry means not yet built; a tab becoming current, pane() and
 * showPane() each check for that before calling build(), so a factory isn't run twice. builtPane()
 * only looks and never builds.
 */
#include "panes/PaneTabs.h"

#include <QVBoxLayout>

PaneTabs::PaneTabs(QWidget *parent)
    : QTabWidget(parent)
{
    setObjectName(QStringLiteral("paneTabs"));
    setAccessibleName(tr("Side panes"));
    setDocumentMode(true);
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        for (Entry &e : m_entries) {
            if (indexOf(e.holder) == index && !e.pane)
                build(e);
        }
    });
}

void PaneTabs::addPane(const QString &title, const QString &name, QWidget *pane)
{
    addLazyPane(title, name, [pane] { return pane; });
    // The first tab added is built as it becomes current.
    if (!m_entries.back().pane)
        build(m_entries.back());
}

void PaneTabs::addLazyPane(const QString &title, const QString &name, Factory factory)
{
    auto *holder = new QWidget;
    holder->setObjectName(name + QStringLiteral("Tab"));
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    // Stored before addTab(), because adding the first tab makes it current and the currentChanged
    // handler looks for the entry at once.
    m_entries.push_back({name, holder, nullptr, std::move(factory)});
    // The tab's text names the pane for screen readers too.
    addTab(holder, title);
}

void PaneTabs::build(Entry &e)
{
    e.pane = e.factory();
    e.factory = nullptr;
    e.holder->layout()->addWidget(e.pane);
    // Keyboard focus entering the tab's page goes on to the pane.
    e.holder->setFocusProxy(e.pane);
    // Emitted with e.pane already set, so a slot asking for pane() gets this one and doesn't build
    // another.
    Q_EMIT paneBuilt(e.name, e.pane);
}

// The pointer goes into a vector, so it holds only until the next pane is added. With a repeated
// name the first entry is found.
PaneTabs::Entry *PaneTabs::entry(const QString &name)
{
    for (Entry &e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

const PaneTabs::Entry *PaneTabs::entry(const QString &name) const
{
    for (const Entry &e : m_entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

QWidget *PaneTabs::pane(const QString &name)
{
    Entry *e = entry(name);
    if (!e)
        return nullptr;
    if (!e->pane)
        build(*e);
    return e->pane;
}

QWidget *PaneTabs::builtPane(const QString &name) const
{
    const Entry *e = entry(name);
    return e ? e->pane : nullptr;
}

bool PaneTabs::showPane(const QString &name)
{
    Entry *e = entry(name);
    if (!e)
        return false;
    if (!e->pane)
        build(*e);
    // The pane is in place before the switch, so the currentChanged handler finds nothing to
    // build.
    setCurrentWidget(e->holder);
    return true;
}

QString PaneTabs::currentName() const
{
    for (const Entry &e : m_entries)
        if (e.holder == currentWidget())
            return e.name;
    return {};
}

QStringList PaneTabs::names() const
{
    QStringList result;
    for (const Entry &e : m_entries)
        result.append(e.name);
    return result;
}
