// The issue's own connection against a scripted server on the loopback: it
// takes exactly the answers that are the bytes asked for, declines every
// other one before a byte of its body is taken (the program then asks again
// through Qt's HTTP), and reports a connection cut in the middle.
#include "DirectGet.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace hexlore::issuegrab;

namespace {

// Each row gives this to DirectGet as the expected size of the file, so the lengths that fit are
// 10 at offset 0 and 6 at offset 4.
constexpr qint64 kLength = 10; // the file: "0123456789"

// Answers the first request with answer, in the pieces given, then closes
// the connection when close is set.
class ScriptedServer : public QObject
{
public:
    // The server runs entirely on signals, so it answers only while the test's event loop turns.
    // No port is passed to listen, so the system picks a free one, and url() reads it back.
    ScriptedServer(const QList<QByteArray> &answer, bool close) : m_answer(answer), m_close(close)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // The socket stays a child of m_server and is destroyed with it, so nothing here
            // deletes it.
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                m_request += socket->readAll();
                // A request may arrive over several reads, so it is gathered until the blank line
                // that ends its head. m_answered belongs to the server, not to the socket, so the
                // script is played once even if more data or a second connection comes.
                if (!m_request.contains("\r\n\r\n") || m_answered)
                    return;
                m_answered = true;
                for (const QByteArray &piece : m_answer) {
                    socket->write(piece);
                    // Flushing and waiting after each write pushes a piece out before the next is
                    // queued. Without this the pieces would probably leave as one block, and the
                    // row with a divided head would test little.
                    socket->flush();
                    socket->waitForBytesWritten(1000);
                }
                // disconnectFromHost sends what is still queued before it closes, so the client
                // can read the whole script before the connection ends.
                if (m_close)
                    socket->disconnectFromHost();
            });
        });
    }

    QUrl url() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/hexlore-v7n4.bch").arg(m_server.serverPort()));
    }
    QByteArray request() const { return m_request; }

private:
    QTcpServer m_server;
    QList<QByteArray> m_answer;
    bool m_close;
    QByteArray m_request;
    bool m_answered = false;
};

} // namespace

class DirectGetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void takesOnlyTheBytesAskedFor_data();
    void takesOnlyTheBytesAskedFor();
};

// Each row holds the offset to ask from, the scripted answer, whether the server then closes, and
// the expected signal and body. A declined row expects an empty body, which proves that nothing
// reached the callback.
void DirectGetTest::takesOnlyTheBytesAskedFor_data()
{
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QList<QByteArray>>("answer");
    QTest::addColumn<bool>("close");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QByteArray>("body");

    const QByteArray whole = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n";
    // Bytes 4 to 9 inclusive are six bytes, so the range, its total of 10 and the Content-Length
    // all agree for a request at offset 4.
    const QByteArray rest = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4-9/10\r\n"
                            "Content-Length: 6\r\n\r\n";
    using Answer = QList<QByteArray>;
    // The server leaves the connection open here, so the end has to be found by counting ten
    // bytes, not by waiting for a close.
    QTest::newRow("the whole file") << qint64(0) << Answer{whole + "0123456789"} << false
                                    << "finished" << QByteArray("0123456789");
    // The cuts fall inside a header name and inside the blank line that ends the head. The third
    // piece completes that blank line and also carries the first five bytes of the body.
    QTest::newRow("head and body in pieces")
        << qint64(0) << Answer{"HTTP/1.1 200 OK\r\nContent-Le", "ngth: 10\r\n\r", "\n01234", "56789"}
        << false << "finished" << QByteArray("0123456789");
    QTest::newRow("names in any case, blanks around values")
        << qint64(0) << Answer{"HTTP/1.1 200 OK\r\ncontent-LENGTH:   10  \r\nServer: x\r\n\r\n0123456789"}
        << false << "finished" << QByteArray("0123456789");
    QTest::newRow("the rest of the part") << qint64(4) << Answer{rest + "456789"} << false
                                          << "finished" << QByteArray("456789");
    // The range starts at 4 as asked and fits its own length of seven. Only the total, 11 instead
    // of 10, shows that it belongs to a different file.
    QTest::newRow("a range of another file")
        << qint64(4)
        << Answer{"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4-10/11\r\n"
                  "Content-Length: 7\r\n\r\n4567890"}
        << false << "declined" << QByteArray();
    // The total is right but the range starts at 0, so appending it to the four bytes already held
    // would repeat them.
    QTest::newRow("another range") << qint64(4)
                                   << Answer{"HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-9/10\r\n"
                                             "Content-Length: 10\r\n\r\n0123456789"}
                                   << false << "declined" << QByteArray();
    QTest::newRow("the whole file when the rest was asked")
        << qint64(4) << Answer{whole + "0123456789"} << false << "declined" << QByteArray();
    QTest::newRow("a range when the whole file was asked")
        << qint64(0) << Answer{rest + "456789"} << false << "declined" << QByteArray();
    QTest::newRow("a redirect")
        << qint64(0)
        << Answer{"HTTP/1.1 301 Moved Permanently\r\nLocation: http://127.0.0.1:9/x.bch\r\n"
                  "Content-Length: 0\r\n\r\n"}
        << false << "declined" << QByteArray();
    QTest::newRow("an error status")
        << qint64(0) << Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nNot found"}
        << false << "declined" << QByteArray();
    // The body is framed in chunks ("a" is ten in hexadecimal) and has no Content-Length. If it
    // were taken as it stands, the size lines would end up in the file.
    QTest::newRow("chunked")
        << qint64(0)
        << Answer{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\n0123456789\r\n0\r\n\r\n"}
        << false << "declined" << QByteArray();
    // The length matches the file exactly, so Content-Encoding alone has to cause the refusal.
    QTest::newRow("compressed")
        << qint64(0)
        << Answer{"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\n0123456789"}
        << false << "declined" << QByteArray();
    QTest::newRow("longer than the file")
        << qint64(0) << Answer{"HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n0123456789A"} << false
        << "declined" << QByteArray();
    // The first length is the right one, so code that stopped at the first match would accept this
    // answer.
    QTest::newRow("two lengths")
        << qint64(0)
        << Answer{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\nContent-Length: 11\r\n\r\n0123456789"}
        << false << "declined" << QByteArray();
    QTest::newRow("no length") << qint64(0) << Answer{"HTTP/1.1 200 OK\r\n\r\n0123456789"} << true
                               << "declined" << QByteArray();
    // The connection closes before any head arrives. That counts as declined, not broken off,
    // because no answer had been accepted yet.
    QTest::newRow("no answer at all") << qint64(0) << Answer{} << true << "declined" << QByteArray();
    QTest::newRow("not HTTP") << qint64(0) << Answer{"SSH-2.0-OpenSSH_9.2\r\n\r\n"} << false
                              << "declined" << QByteArray();
    // Five of ten bytes arrive under an accepted head. They have already gone to the callback, so
    // they stay in the body, and the close is reported with its reason.
    QTest::newRow("cut in the middle") << qint64(0) << Answer{whole + "01234"} << true
                                       << "broke off: Connection closed" << QByteArray("01234");
}

void DirectGetTest::takesOnlyTheBytesAskedFor()
{
    QFETCH(qint64, offset);
    QFETCH(QList<QByteArray>, answer);
    QFETCH(bool, close);
    QFETCH(QString, outcome);
    QFETCH(QByteArray, body);

    // The server is declared before the client, so it outlives it and is already listening when
    // url() is read.
    ScriptedServer server(answer, close);
    QByteArray received;
    DirectGet get(server.url(), offset, kLength, [&received](const QByteArray &piece) {
        received += piece;
        return true;
    });
    // The handlers append instead of assigning, so two signals arriving before the check give a
    // joined text such as "finisheddeclined", which matches no row.
    QString ended;
    connect(&get, &DirectGet::finished, this, [&] { ended += QStringLiteral("finished"); });
    connect(&get, &DirectGet::declined, this, [&] { ended += QStringLiteral("declined"); });
    connect(&get, &DirectGet::brokeOff, this,
            [&](const QString &reason) { ended += QStringLiteral("broke off: ") + reason; });
    get.start();
    // The wait runs the event loop, which the scripted server needs in order to accept and answer.
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
    QCOMPARE(ended, outcome);
    QCOMPARE(received, body);

    const QByteArray request = server.request();
    QVERIFY2(request.startsWith("GET /hexlore-v7n4.bch HTTP/1.1\r\n"), request.constData());
    QVERIFY(request.contains("\r\nHost: 127.0.0.1:"));
    QVERIFY(request.contains("\r\nAccept-Encoding: identity\r\n"));
    QCOMPARE(request.contains("\r\nRange: bytes=4-\r\n"), offset == 4);
    // A request from the start must carry no Range header at all, not even "bytes=0-".
    QCOMPARE(request.contains("Range:"), offset > 0);
}

QTEST_GUILESS_MAIN(DirectGetTest)
#include "tst_directget.moc"
