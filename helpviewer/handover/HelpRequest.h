#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The hand-over: what a request is, how the command line gives one, and how
// it reaches the one viewer a user runs (SingleInstance); QuickForward does
// the usual case in plain C++ before Qt is loaded. Depends on no other room.
//
// What the reader asked for: a topic of a help file by its context number, or
// the file as a whole. It travels from a second viewer process to the running
// one, so it converts to and from bytes.
struct HelpRequest {
    QString file;                   // absolute, so it means the same in the other process
    std::optional<qint32> context;  // empty: the file as a whole

    QByteArray toBytes() const;
    // Empty when the bytes are not a request (a stray client, another version).
    static std::optional<HelpRequest> fromBytes(const QByteArray &bytes);

    // For the request log, e.g. "context 1107 of /path/hxlr32.bch".
    QString describe() const;

    bool operator==(const HelpRequest &) const = default;
};
