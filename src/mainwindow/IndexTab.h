#pragma once

#include <QWidget>

class QTabBar;

namespace hexlore {

// An index tab: a strip of tabs over pages that the program places itself, so
// each page sits exactly where it was designed. Switching tabs shows the
// current page and hides the others; no other code is involved.
class IndexTab : public QWidget
{
    Q_OBJECT
public:
    explicit IndexTab(QWidget *parent = nullptr);

    // Adds a tab; the page is a child placed by the caller.
    void addTab(const QString &caption, QWidget *page);
    void setCurrentIndex(int index);
    int currentIndex() const;
    QTabBar *tabBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int index);

    QTabBar *m_bar;
    QList<QWidget *> m_pages;
};

} // namespace hexlore
