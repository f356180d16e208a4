#pragma once

#include <QList>
#include <QString>

// The tagged plain-text block the reader sends to the publisher, built from
// the User Information form's values without any widget, so it can be
// checked on its own.
namespace hexlore {

// One check box of a survey list: whether it is checked and the value it
// reports when it is.
struct CheckedTag {
    bool checked = false;
    QString tag;
};

// What the form holds at the moment it is sent. Texts are as the boxes give
// them: multi-line boxes with CR LF between their lines.
struct UserInfoValues {
    QString company;
    QString firstName;
    QString lastName;
    QString address;
    QString city;
    QString state;
    QString zip;
    QString country;
    QString dayPhone;
    QString faxPhone;
    QString email;
    bool mailList = false;
    QList<CheckedTag> vbVersions;       // in index order
    QList<CheckedTag> operatingSystems; // in index order
    QString vbPrograms;
    QString suggestions;
};

// The tags of the checked boxes in order, each followed by "/"; empty when
// none is checked.
QString CheckedTagList(const QList<CheckedTag> &boxes);

// The whole block, twenty lines each ended by CR LF: an empty line, the BEGIN
// ruler, one labelled line per value, the END ruler and an empty line.
// Values are copied verbatim: nothing is trimmed or escaped.
QString BuildUserInfoBlock(const UserInfoValues &values);

} // namespace hexlore
