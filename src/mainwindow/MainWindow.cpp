#include "mainwindow/MainWindow.h"

#include "core/AppState.h"
#include "core/EndProgram.h"
#include "core/FileSystem.h"
#include "core/HelpFileChoice.h"
#include "core/Twips.h"
#include "mainwindow/Commands.h"
#include "mainwindow/FacePanel.h"
#include "mainwindow/IndexTab.h"
#include "mainwindow/MainWindowLayout.h"
#include "mainwindow/Pictures.h"
#include "mainwindow/TexturePanel.h"
#include "placement/HXLRFormClass.h"
#include "userinfo/StartupRequest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

namespace hexlore {

namespace {

const QString kTreadPlate = QStringLiteral(":/images/treadplate.png");
const QString kNotepad = QStringLiteral(":/images/notepad.png");

QRect twipsRect(int left, int top, int width, int height)
{
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

const layout::ControlSpec &designOf(const char *name)
{
    for (const auto &entry : layout::kControls) {
        if (qstrcmp(entry.name, name) == 0)
            return entry;
    }
    qFatal("no layout entry for %s", name);
}

template <typename W> W *place(W *widget, const char *name)
{
    const layout::ControlSpec &design = designOf(name);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twipsRect(design.left, design.top, design.width, design.height));
    if (design.caption)
        widget->setProperty("text", QString::fromUtf8(design.caption));
    widget->setEnabled(design.enabled);
    return widget;
}

// The button face and button text colours for a widget and its background.
void useButtonFace(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setBrush(QPalette::Window, palette.brush(QPalette::Button));
    palette.setBrush(QPalette::WindowText, palette.brush(QPalette::ButtonText));
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QFont designedFont()
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    return font;
}

} // namespace

void FrmMain::readPicturesAhead()
{
    PrefetchPng({kTreadPlate, kNotepad});
}

void FrmMain::showModeless()
{
    auto *window = new FrmMain;
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The load may show the user information form before this window exists
    // on screen; closing that form must not count as the last window closing.
    const bool quitOnClose = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    window->Form_Load();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnClose);
    window->show();
}

FrmMain::FrmMain(QWidget *parent)
    // Fixed dialog border, no minimise or maximise button, no taskbar entry.
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmMain"));
    // Qt leaves tool windows out of "last window closed"; this one is the
    // program's window, so closing it must end the program.
    setAttribute(Qt::WA_QuitOnClose, true);
    setWindowTitle(QStringLiteral("Hexlore '97"));
    setFont(designedFont());
    const QRect client = twipsRect(layout::kDesignedLeft, layout::kDesignedTop,
                                   layout::kClientWidth, layout::kClientHeight);
    setFixedSize(client.size());
    // The designed place is the client area's: setGeometry() places the
    // client area, where move() would place a window manager's frame there.
    // A stored placement restored later moves the frame, as it was saved.
    setGeometry(client);
    buildControls();
}

void FrmMain::buildControls()
{
    // The tread plate is tiled behind everything.
    m_elastic1 = place(new TexturePanel(LoadPng(kTreadPlate), this),
                       "VideoSoftElastic1");

    m_elastic2 = place(new QLabel(m_elastic1), "VideoSoftElastic2");
    m_elastic2->setPixmap(LoadPng(kNotepad));
    m_elastic2->setAlignment(Qt::AlignCenter);
    // A palette, not a style sheet: one white background is not worth
    // starting Qt's style sheet engine on the way to the first paint.
    QPalette white = m_elastic2->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_elastic2->setPalette(white);
    m_elastic2->setAutoFillBackground(true);
    m_elastic2->setAccessibleName(QStringLiteral("Hexlore"));

    m_tabMain = place(new IndexTab(m_elastic1), "tabMain");
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "vseTab(" + QByteArray::number(i) + ')';
        // The inner page of the second tab lies inside the first one.
        QWidget *container = i == 2 ? static_cast<QWidget *>(m_vseTab[1]) : m_tabMain;
        m_vseTab[i] = place(new FacePanel(container), name.constData());
    }
    for (int i = 0; i < 3; ++i)
        m_tabMain->addTab(QString::fromUtf8(layout::kTabCaptions[i]), m_vseTab[i == 2 ? 3 : i]);

    auto makeButton = [](QWidget *container, const char *name) {
        return place(new QPushButton(container), name);
    };
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "cmdNews(" + QByteArray::number(i) + ')';
        m_cmdNews[i] = makeButton(m_vseTab[0], name.constData());
        connect(m_cmdNews[i], &QPushButton::clicked, this,
                [this, i] { cmdNews_Click(*this, qint16(i)); });
    }
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "cmdEMail(" + QByteArray::number(i) + ')';
        m_cmdEMail[i] = makeButton(m_vseTab[2], name.constData());
        connect(m_cmdEMail[i], &QPushButton::clicked, this,
                [this, i] { cmdEMail_Click(*this, qint16(i)); });
    }
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "cmdCustom(" + QByteArray::number(i) + ')';
        m_cmdCustom[i] = makeButton(m_vseTab[3], name.constData());
    }
    // Done lies in front of the picture, on the blank foot of the page.
    m_cmdDone = makeButton(m_elastic1, "cmdDone");
    // On the tread plate, its corners outside the bevel still show the face.
    useButtonFace(m_cmdDone);
    m_cmdDone->raise();
    connect(m_cmdDone, &QPushButton::clicked, this, &FrmMain::cmdDone_Click);

    QWidget *order[] = {m_cmdNews[0],  m_cmdNews[1],  m_cmdNews[2],   m_cmdNews[3],
                        m_cmdEMail[0], m_cmdEMail[1], m_cmdDone,      m_cmdCustom[0],
                        m_cmdCustom[1], m_tabMain->tabBar()};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void FrmMain::Form_Load()
{
    gHelpFile = ChooseHelpFile(AppFolder());
    m_tabMain->setCurrentIndex(0);
    gPlacement().LoadWindowPosition(*this);
    gMainWindow = static_cast<quintptr>(winId());
    RequestUserInfo(this);
    m_cmdNews[0]->setFocus();
}

void FrmMain::closeEvent(QCloseEvent *event)
{
    gPlacement().SaveWindowPosition(*this);
    event->accept();
}

void FrmMain::cmdDone_Click()
{
    EndProgram();
}

} // namespace hexlore
