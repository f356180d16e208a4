#pragma once

#include <QWidget>
#include <array>

class QLabel;
class QFrame;
class QPushButton;

namespace hexlore {

class IndexTab;

// frmMain, the launcher: a fixed-size window with a picture on the left and an
// index tab of command buttons on the right.
class FrmMain : public QWidget
{
    Q_OBJECT
public:
    // Loads the window (placement restored, the user information asked for
    // when it has not been sent) and then shows it.
    static void showModeless();
    // Decodes the window's pictures ahead of building it (see PrefetchPng).
    static void readPicturesAhead();

    explicit FrmMain(QWidget *parent = nullptr);

    // The load steps, in order; separate from construction so that tests can
    // build the window without them.
    void Form_Load();

    IndexTab *tabMain() const { return m_tabMain; }

protected:
    // Closing through the close box or system menu: the unload.
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void cmdDone_Click();

    QFrame *m_elastic1 = nullptr;
    QLabel *m_elastic2 = nullptr;
    QPushButton *m_cmdDone = nullptr;
    IndexTab *m_tabMain = nullptr;
    std::array<QFrame *, 4> m_vseTab{};
    std::array<QPushButton *, 4> m_cmdNews{};
    std::array<QPushButton *, 2> m_cmdEMail{};
    std::array<QPushButton *, 2> m_cmdCustom{};
};

} // namespace hexlore
