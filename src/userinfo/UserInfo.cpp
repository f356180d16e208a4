/*
 * Builds and runs a fixed-size dialog that collects contact details and two pages of optional
 * survey answers. The constructor creates the controls at positions given in twips, narrows their
 * fonts to fit, connects the handlers and then fills the two address labels. Handlers swap the two
 * frames, enable the mailing-list box from the e-mail text and close the form, while values()
 * gathers the state of the controls into one UserInfoValues. The form centres itself when shown or
 * resized, and once more when the size of its window frame is known.
 */
#include "userinfo/UserInfo.h"

#include "core/AppState.h"
#include "core/EndProgram.h"
#include "core/Twips.h"
#include "placement/CenterForm.h"
#include "userinfo/FitText.h"
#include "userinfo/FormColours.h"
#include "userinfo/Frame.h"
#include "userinfo/MultiLineTextBox.h"
#include "publisher/PublisherAddress.h"
#include "userinfo/SelectAllText.h"
#include "userinfo/TextBox.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWindow>

namespace hexlore {

namespace {

// The client area as designed: 8850 x 6495 twips.
constexpr int kClientWidthTwips = 8850;
constexpr int kClientHeightTwips = 6495;

// At 96 pixels per inch a pixel is 15 twips, so Company's 120, 360, 5655, 375 becomes 8, 24, 377,
// 25.
QRect twips(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

QFont sansSerif(double points, bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Not bold, unlike the form's own font, which the survey boxes would otherwise inherit.
QFont monospace(double points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPointSizeF(points);
    font.setBold(false);
    return font;
}

// For labels and frames, which need the fill to show their own Window colour; text boxes paint
// with Base and Text instead.
void setColours(QWidget *widget, const QColor &background, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// Boxes the reader types into: white, with the system's window text.
void setBoxColours(QWidget *box)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colours::White());
    palette.setColor(QPalette::Text, colours::SystemWindowText());
    box->setPalette(palette);
}

// The container owns the widget through Qt's parent link, and the geometry counts from the
// container's corner. W needs a constructor that takes just the parent.
template <typename W>
W *place(QWidget *container, const char *name, const QRect &geometry)
{
    auto *widget = new W(container);
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

TextBox *textBox(QWidget *form, const char *name, const QRect &geometry, const QString &text)
{
    auto *box = place<TextBox>(form, name, geometry);
    // This is real content rather than QLineEdit's placeholderText, so values() returns it for a
    // box left untouched.
    box->setText(text);
    // The designed text is only a placeholder; the field keeps its name for
    // screen readers once the reader has typed over it.
    box->setAccessibleName(text);
    setBoxColours(box);
    return box;
}

QLabel *label(QWidget *container, const char *name, const QRect &geometry, const QString &text)
{
    auto *lbl = place<QLabel>(container, name, geometry);
    lbl->setText(text);
    // Without this QLabel guesses the format and could treat text that looks like markup as rich
    // text.
    lbl->setTextFormat(Qt::PlainText);
    return lbl;
}

QCheckBox *checkBox(QWidget *container, const char *name, const QRect &geometry,
                    const QString &caption, const QString &tag = QString())
{
    auto *box = place<QCheckBox>(container, name, geometry);
    box->setText(caption);
    // A null tag means the box has none, as for chkMailList; values() reads the property back for
    // the survey boxes.
    if (!tag.isNull())
        box->setProperty("Tag", tag);
    return box;
}

QPushButton *button(QWidget *container, const char *name, const QRect &geometry,
                    const QString &caption)
{
    auto *btn = place<QPushButton>(container, name, geometry);
    btn->setText(caption);
    // Enter belongs to the box being typed in, never to a button.
    btn->setAutoDefault(false);
    return btn;
}

// Labels show their lines with the platform's own line breaks.
QString forDisplay(const QString &crlfText)
{
    QString text = crlfText;
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

UserInfo::UserInfo(QWidget *owner)
    // Fixed dialog border: title and close box only, no minimise or maximise
    // button; the customize hint keeps Qt from adding its defaults.
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("UserInfo"));
    setWindowTitle(QString());
    // The caption stays empty as designed; screen readers still get a name.
    setAccessibleName(QStringLiteral("Hexlore User Info Form"));
    setWindowIcon(QIcon(QStringLiteral(":/images/userinfo.png")));
    setFixedSize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
    // Controls inherit this font unless they set their own, and fitCaptions() measures with it, so
    // it has to be in place by then.
    setFont(sansSerif(8.25, true));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colours::LightGrey());
    palette.setColor(QPalette::WindowText, colours::SystemWindowText());
    setPalette(palette);
    setAutoFillBackground(true);

    // Controls come first because the later calls dereference them. Handlers are connected
    // afterwards, so that setting EMAIL's designed text doesn't run EMAIL_Change() before
    // chkMailList exists.
    buildControls();
    setTabOrder();
    fitCaptions();
    connectHandlers();
    Form_Load();
    // Only chooses where the focus goes when the window opens. That focus-in comes with the
    // activation reason, for which TextBox emits no gotFocus, so showEvent() selects the text
    // itself.
    Company->setFocus();
}

UserInfo::~UserInfo() = default;

void UserInfo::showModeless()
{
    auto *form = new UserInfo(nullptr);
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
}

void UserInfo::showModal(QWidget *owner)
{
    // exec() runs an event loop in which the form could be destroyed, for example together with
    // its owner. The QPointer is then null and the delete does nothing.
    QPointer<UserInfo> form = new UserInfo(owner);
    form->exec();
    delete form;
}

void UserInfo::buildControls()
{
    Label11 = label(this, "Label11", twips(525, 0, 7800, 315), QStringLiteral("Hexlore User Info Form"));
    Label11->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label11->setFont(sansSerif(12, true));
    setColours(Label11, colours::LightGrey(), colours::SystemWindowText());

    Company = textBox(this, "Company", twips(120, 360, 5655, 375), QStringLiteral("Company"));
    DayPhone = textBox(this, "DayPhone", twips(5805, 360, 2900, 375), QStringLiteral("Phone With Area Code"));
    // Neighbours overlap by one pixel, so their borders coincide: FirstName ends at 120 + 2775 =
    // 2895 while LastName starts at 2880. Rows do the same, 360 + 375 = 735 against 720.
    FirstName = textBox(this, "FirstName", twips(120, 720, 2775, 375), QStringLiteral("First Name"));
    LastName = textBox(this, "LastName", twips(2880, 720, 2895, 375), QStringLiteral("Last Name"));
    FaxPhone = textBox(this, "FaxPhone", twips(5805, 720, 2900, 375), QStringLiteral("Fax Phone With Area Code"));
    Address = textBox(this, "Address", twips(120, 1080, 5655, 375), QStringLiteral("Address"));

    EMAIL = place<MultiLineTextBox>(this, "EMAIL", twips(5805, 1080, 2895, 375));
    EMAIL->setText(QStringLiteral("Your InterNet E-Mail Address"));
    EMAIL->setAccessibleName(EMAIL->text());
    setBoxColours(EMAIL);

    City = textBox(this, "City", twips(120, 1440, 2325, 375), QStringLiteral("City"));
    State = textBox(this, "State", twips(2430, 1440, 615, 375), QStringLiteral("State"));
    Zip = textBox(this, "Zip", twips(3030, 1440, 1275, 375), QStringLiteral("Zip"));
    Country = textBox(this, "Country", twips(4290, 1440, 1785, 375), QStringLiteral("Country"));
    Country->setMaxLength(50);

    chkMailList = checkBox(this, "chkMailList", twips(6180, 1560, 2685, 225),
                           QStringLiteral("Put Me On The E-Mail List!"));
    chkMailList->setEnabled(false);

    buildPage1();
    buildPage2();

    PrintOrder = button(this, "PrintOrder", twips(420, 5130, 1785, 345), QStringLiteral("&Print"));
    cmdClipBoard[0] = button(this, "cmdClipBoard(0)", twips(2490, 5130, 1785, 345),
                             QStringLiteral("&Copy To Clipboard"));
    cmdClipBoard[1] = button(this, "cmdClipBoard(1)", twips(4560, 5130, 1785, 345),
                             QStringLiteral("&E-Mail Now!"));
    Cancel = button(this, "Cancel", twips(6660, 5130, 1785, 345), QStringLiteral("&Done"));

    // The tuples hold the addresses of the members, so the loop fills Label14 and Label2
    // themselves.
    for (auto [lbl, name, left] : {std::tuple{&Label14, "Label14", 180}, {&Label2, "Label2", 3120}}) {
        *lbl = label(this, name, twips(left, 5520, 2625, 975), QString());
        (*lbl)->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        (*lbl)->setFrameStyle(QFrame::Box | QFrame::Plain);
        (*lbl)->setLineWidth(1);
        setColours(*lbl, colours::SystemWindowBackground(), colours::SystemWindowText());
    }

    // Below the visible area and hidden: it never shows on screen or paper.
    lblSystemInfo = label(this, "lblSystemInfo", twips(165, 6525, 8565, 300), QString());
    lblSystemInfo->setWordWrap(true);
    setColours(lblSystemInfo, colours::SystemWindowBackground(), colours::SystemWindowText());
    lblSystemInfo->hide();
}

void UserInfo::buildPage1()
{
    Frame2 = place<Frame>(this, "Frame2", twips(150, 1830, 8520, 3285));
    // The doubled ampersand shows as one; a single one would mark an access key.
    Frame2->setTitle(QStringLiteral("VB && OS Information (Not Required)"));
    setColours(Frame2, colours::LightGrey(), colours::SystemWindowText());

    Label1[3] = label(Frame2, "Label1(3)", twips(150, 330, 4095, 255),
                      QStringLiteral("What version(s) of VB do you use frequently?"));
    // The loop below runs over chkVBVer's size, so the table needs a row for each element. The tag
    // isn't shown; values() passes it on with the box's state.
    const struct {
        const char *name, *caption, *tag;
        int left;
    } versions[] = {{"chkVBVer(0)", "VB 3.0", "3.0", 270},
                    {"chkVBVer(1)", "VB 4.0 16-bit", "4.0-16", 1890},
                    {"chkVBVer(2)", "VB 4.0 32-bit", "4.0-32", 3510}};
    for (size_t i = 0; i < chkVBVer.size(); ++i) {
        const auto &v = versions[i];
        chkVBVer[i] = checkBox(Frame2, v.name, twips(v.left, 690, 1545, 285),
                               QLatin1String(v.caption), QLatin1String(v.tag));
    }

    Label1[2] = label(Frame2, "Label1(2)", twips(120, 1230, 4095, 255),
                      QStringLiteral("What Operation Systems Do You Use?"));
    const struct {
        const char *name, *caption, *tag;
        int left;
    } systems[] = {{"chkOS(0)", "Windows 3.1", "WIN31", 270},
                   {"chkOS(1)", "Win NT 3.5", "WINNT35", 1890},
                   {"chkOS(2)", "Win 95", "WIN95", 3510},
                   {"chkOS(3)", "Win NT 4.0", "WINNT40", 5130}};
    for (size_t i = 0; i < chkOS.size(); ++i) {
        const auto &s = systems[i];
        chkOS[i] = checkBox(Frame2, s.name, twips(s.left, 1560, 1545, 285),
                            QLatin1String(s.caption), QLatin1String(s.tag));
    }

    // Index 1 belongs to the button that leaves this page, 0 to the one on Frame1 that comes back;
    // cmdNext_Click() depends on it.
    cmdNext[1] = button(Frame2, "cmdNext(1)", twips(6990, 150, 1395, 375), QStringLiteral("&Next >>>"));
}

void UserInfo::buildPage2()
{
    Frame1 = place<Frame>(this, "Frame1", twips(165, 1830, 8520, 3285));
    Frame1->setTitle(QStringLiteral("Other Information (Not Required)"));
    setColours(Frame1, colours::LightGrey(), colours::SystemWindowText());

    // Label1[0] and Label1[1] have to exist before the loop below, which pairs txtInfo[i] with
    // Label1[i]. The other two indexes sit on Frame2.
    Label1[0] = label(Frame1, "Label1(0)", twips(150, 330, 8295, 255),
                      QStringLiteral("What Types Of Programs Have You Written (or plan to write) with VB?"));
    Label1[1] = label(Frame1, "Label1(1)", twips(120, 1650, 8295, 255),
                      QStringLiteral("Do You Have Any Suggestions/Comments For Hexlore?"));

    const struct {
        const char *name;
        int top, height, maxLength;
    } boxes[] = {{"txtInfo(0)", 600, 975, 300}, {"txtInfo(1)", 1890, 1275, 370}};
    for (size_t i = 0; i < txtInfo.size(); ++i) {
        const auto &b = boxes[i];
        txtInfo[i] = place<MultiLineTextBox>(Frame1, b.name, twips(120, b.top, 8325, b.height));
        // The box counts a line break as two characters, so 290 letters and 5 breaks come to
        // exactly 300.
        txtInfo[i]->setMaxLength(b.maxLength);
        // Each survey box is named by the question above it.
        txtInfo[i]->setAccessibleName(Label1[i]->text());
        txtInfo[i]->setFont(monospace(8.25));
        setBoxColours(txtInfo[i]);
    }

    cmdNext[0] = button(Frame1, "cmdNext(0)", twips(6990, 150, 1395, 375), QStringLiteral("<<< &Back"));
    // Frame2 stays visible, so its page opens first. Both frames cover nearly the same area, so
    // just one may show at a time.
    Frame1->hide();
}

// Tab follows this list, not the order of creation. Qt passes over controls while they are hidden
// or disabled.
void UserInfo::setTabOrder()
{
    const QList<QWidget *> order{
        Company,     FirstName,   LastName,    Address,  City,       State,
        Zip,         Country,     DayPhone,    FaxPhone, EMAIL,      chkVBVer[0],
        chkVBVer[1], chkVBVer[2], chkOS[0],    chkOS[1], chkOS[2],   chkOS[3],
        cmdNext[1],  txtInfo[0],  txtInfo[1],  PrintOrder, cmdClipBoard[0], cmdClipBoard[1],
        Cancel,      chkMailList, cmdNext[0]};
    // Each call puts the second widget right after the first, so the pairs must run front to back.
    // The qualified name is needed because the member without arguments hides QWidget's static
    // function.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Needs the geometry and fonts in place, because NarrowFontToFit() compares each text with the
// control's current width. In text boxes the designed text is measured, and what the reader types
// keeps the resulting font.
void UserInfo::fitCaptions()
{
    const QList<QWidget *> captioned{
        Label11,     Company,     DayPhone,   FirstName, LastName,  FaxPhone, Address,
        EMAIL,       City,        State,      Zip,       Country,   chkMailList, Frame2,
        Label1[3],   chkVBVer[0], chkVBVer[1], chkVBVer[2], Label1[2], chkOS[0], chkOS[1],
        chkOS[2],    chkOS[3],    cmdNext[1], Frame1,    Label1[0], Label1[1], cmdNext[0],
        PrintOrder,  cmdClipBoard[0], cmdClipBoard[1], Cancel};
    for (QWidget *control : captioned)
        NarrowFontToFit(*control);
}

void UserInfo::connectHandlers()
{
    // Entering a box selects its content, so the first key typed replaces the designed text.
    for (TextBox *box : {Company, FirstName, LastName, Address, City, State, Zip, Country,
                         DayPhone, FaxPhone})
        connect(box, &TextBox::gotFocus, this, [box] { SelectAllText(*box); });
    connect(EMAIL, &MultiLineTextBox::gotFocus, this, [this] { SelectAllText(*EMAIL); });
    connect(EMAIL, &QPlainTextEdit::textChanged, this, &UserInfo::EMAIL_Change);
    for (int i = 0; i < int(cmdNext.size()); ++i)
        connect(cmdNext[i], &QPushButton::clicked, this, [this, i] { cmdNext_Click(i); });
    for (int i = 0; i < int(cmdClipBoard.size()); ++i)
        connect(cmdClipBoard[i], &QPushButton::clicked, this, [this, i] { cmdClipBoard_Click(i); });
    connect(PrintOrder, &QPushButton::clicked, this, &UserInfo::PrintOrder_Click);
    connect(Cancel, &QPushButton::clicked, this, &UserInfo::Cancel_Click);
}

// The survey lists hold one entry per box, ticked or not, in array order. EMAIL and txtInfo
// deliver their line breaks as CR LF.
UserInfoValues UserInfo::values() const
{
    UserInfoValues v;
    v.company = Company->text();
    v.firstName = FirstName->text();
    v.lastName = LastName->text();
    v.address = Address->text();
    v.city = City->text();
    v.state = State->text();
    v.zip = Zip->text();
    v.country = Country->text();
    v.dayPhone = DayPhone->text();
    v.faxPhone = FaxPhone->text();
    v.email = EMAIL->text();
    v.mailList = chkMailList->isChecked();
    for (const QCheckBox *box : chkVBVer)
        v.vbVersions.append({box->isChecked(), box->property("Tag").toString()});
    for (const QCheckBox *box : chkOS)
        v.operatingSystems.append({box->isChecked(), box->property("Tag").toString()});
    v.vbPrograms = txtInfo[0]->text();
    v.suggestions = txtInfo[1]->text();
    return v;
}

void UserInfo::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        // The first box has the focus at open, its placeholder ready to be
        // typed over; activating the window later leaves the selection alone.
        SelectAllText(*Company);
    }
    Form_Resize();
}

void UserInfo::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

bool UserInfo::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    // Both come once the window manager has framed the form.
    if (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate)
        centreOnceFramed();
    return handled;
}

void UserInfo::centreOnceFramed()
{
    if (m_centredFramed || !isVisible() || !windowHandle())
        return;
    // Zero margins mean no frame has been reported yet, so a later event tries again. Without any
    // frame the earlier centring stands.
    if (windowHandle()->frameMargins().isNull())
        return;
    // Set before Form_Resize(), because moving the window raises another Move event that leads
    // back here.
    m_centredFramed = true;
    Form_Resize();
}

// These two labels get their text only after fitCaptions() has run, so they are narrowed here,
// once the text is set.
void UserInfo::Form_Load()
{
    Label14->setText(forDisplay(publisher::PostalAddressCaption()));
    Label2->setText(forDisplay(publisher::EmailAddressCaption()));
    NarrowFontToFit(*Label14);
    NarrowFontToFit(*Label2);
}

void UserInfo::Form_Resize()
{
    CenterForm(*this);
}

void UserInfo::EMAIL_Change()
{
    // Runs on each edit, so deleting the @ disables the box again. Only the presence of the
    // character is tested, not the form of the address.
    chkMailList->setEnabled(EMAIL->text().contains(QLatin1Char('@')));
}

void UserInfo::cmdNext_Click(int Index)
{
    if (Index == 1) {
        // Shown before Frame2 is hidden, so that when Qt moves the focus off the hidden button,
        // txtInfo[0], next in tab order, can take it.
        Frame1->show();
        Frame2->hide();
    } else {
        Frame1->hide();
        Frame2->show();
    }
}

void UserInfo::Cancel_Click()
{
    // With WA_DeleteOnClose the deletion waits for the event loop, and nothing after this line
    // uses the form.
    close();
    if (!gCommandArg.isEmpty())
        EndProgram();
}

} // namespace hexlore
