#pragma once

#include "userinfo/UserInfoBlock.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace hexlore {

class MultiLineTextBox;
class TextBox;

// The User Information form: the reader's contact details and a two-page
// survey, sent to the publisher on paper, through the clipboard or through
// the mail program.
//
// Every control is placed where the form was designed, in twips converted to
// logical pixels, and carries its designed name as member and object name
// (control arrays as "name(index)"), so tests and accessibility tools find it.
// The form is rebuilt for every showing, so each one starts from the designed
// values.
class UserInfo : public QDialog
{
    Q_OBJECT
public:
    explicit UserInfo(QWidget *owner = nullptr);
    ~UserInfo() override;

    // Shown alone when the program is started for this form only; closing it
    // leaves no window, which ends the program.
    static void showModeless();
    // Shown modally over the owner; returns once the form has been closed.
    static void showModal(QWidget *owner);

    // The values the form would send now.
    UserInfoValues values() const;

    // Data entry, page independent.
    TextBox *Company;
    TextBox *DayPhone;
    TextBox *FirstName;
    TextBox *LastName;
    TextBox *FaxPhone;
    TextBox *Address;
    MultiLineTextBox *EMAIL;
    TextBox *City;
    TextBox *State;
    TextBox *Zip;
    TextBox *Country;
    QCheckBox *chkMailList;

    QLabel *Label11;
    QLabel *Label14;
    QLabel *Label2;
    QLabel *lblSystemInfo;

    QPushButton *PrintOrder;
    std::array<QPushButton *, 2> cmdClipBoard;
    QPushButton *Cancel;

    // Page 1: which versions and systems the reader uses.
    QGroupBox *Frame2;
    std::array<QCheckBox *, 3> chkVBVer;
    std::array<QCheckBox *, 4> chkOS;
    // Page 2: what the reader writes and would suggest.
    QGroupBox *Frame1;
    std::array<MultiLineTextBox *, 2> txtInfo;
    // Label1(0), (1) are on page 2, Label1(2), (3) on page 1.
    std::array<QLabel *, 4> Label1;
    // cmdNext(0) is "Back" on page 2, cmdNext(1) "Next" on page 1.
    std::array<QPushButton *, 2> cmdNext;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildControls();
    void buildPage1();
    void buildPage2();
    void setTabOrder();
    void fitCaptions();
    void connectHandlers();

    void Form_Load();
    void Form_Resize();
    void EMAIL_Change();
    void cmdNext_Click(int Index);
    void Cancel_Click();
    void cmdClipBoard_Click(int Index);
    void PrintOrder_Click();

    void setFormBackColor(const QColor &colour);
    void showPrintError(const QString &reason);
    void storeSent();

    // A window manager frames the form only after it is shown: the first
    // centring knows just the client area, so it is centred again once.
    void centreOnceFramed();

    bool m_shownOnce = false;
    bool m_centredFramed = false;
};

} // namespace hexlore
