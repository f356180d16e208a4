// The plain-C++ hand-over of hexlore-help against the Qt code it must
// agree with: the same request bytes as CommandLine + HelpRequest, and a
// delivery a real SingleInstance server accepts.
#include "handover/CommandLine.h"
#include "handover/HandOver.h"
#include "handover/HelpRequest.h"
#include "handover/QuickForward.h"
#include "handover/SingleInstance.h"

#include "TestEnvironment.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Hands the arguments over as main() would get them, and returns nothing when EncodeRequest
// declines them. The argv pointers lead into the byte arrays, so those are completed first and
// stay alive until the call is over.
std::optional<std::string> encode(const QStringList &arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<const char *> argv;
    for (const QByteArray &argument : bytes)
        argv.push_back(argument.constData());
    // As in main(), argv ends with a null pointer that the count does not include.
    argv.push_back(nullptr);
    return quickforward::EncodeRequest(int(bytes.size()), argv.data());
}

QByteArray toByteArray(const std::string &text)
{
    // The size is given because a request is binary: without it the copy would end at the first
    // zero byte.
    return QByteArray(text.data(), qsizetype(text.size()));
}

// A sender of raw bytes, to put the viewer's side of the socket to things
// QuickForward never does.
class RawSender
{
public:
    // Connecting succeeds as soon as the kernel has queued the connection, before the viewer
    // accepts it. A test can therefore open several senders on the viewer's own thread. A failure
    // is not reported here but through connected().
    explicit RawSender(const QString &path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const QByteArray name = QFile::encodeName(path);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The extra byte is the zero that ends the name.
        std::memcpy(address.sun_path, name.constData(), size_t(name.size()) + 1);
        m_connected = m_fd >= 0 &&
                      ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawSender()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    RawSender(const RawSender &) = delete;
    RawSender &operator=(const RawSender &) = delete;

    bool connected() const { return m_connected; }
    bool send(const QByteArray &bytes) const
    {
        // MSG_NOSIGNAL turns writing to a viewer that hung up into an error, where SIGPIPE would
        // end the test program. A send that takes a part of the bytes counts as failed.
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Whether the viewer answered or hung up, without waiting.
    bool heardBack() const
    {
        // With a timeout of 0 poll returns at once. It gives 1 for a byte to read and for a closed
        // connection alike, so answer() is needed to tell them apart.
        pollfd wait{m_fd, POLLIN, 0};
        return ::poll(&wait, 1, 0) == 1;
    }
    // What the viewer sent before it hung up.
    QByteArray answer() const
    {
        // Reads until the viewer has hung up, and waits for that. The viewer lives on the same
        // thread, so call this only once it has finished with the connection, or neither side gets
        // any further.
        QByteArray all;
        char byte = 0;
        while (::recv(m_fd, &byte, 1, 0) == 1)
            all.append(byte);
        return all;
    }

private:
    int m_fd;
    bool m_connected = false;
};

} // namespace

// The first four slots compare encodings and look at the environment without a socket. The last
// three need one, and where a viewer or server takes part, it runs on the test's own thread and
// moves only while an event loop runs.
class TestQuickForward : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameBytesAsQt_data();
    void sameBytesAsQt();
    void declined_data();
    void declined();
    void runtimeFolder();
    void deliversToTheRunningViewer();
    void nobodyListening();
    void viewerSideOfTheSocket();
};

void TestQuickForward::sameBytesAsQt_data()
{
    QTest::addColumn<QStringList>("arguments");
    const QString file = QStringLiteral("/usr/lib/hexlore/hxlr32.bch");
    QTest::newRow("as the launcher asks for a topic")
            << QStringList{"--owner", "94371847", "--context", "1107", "--", file};
    QTest::newRow("as the launcher asks for the file") << QStringList{"--owner", "1", "--", file};
    QTest::newRow("file only") << QStringList{file};
    QTest::newRow("options after the file") << QStringList{file, "--context", "7"};
    // The smallest and largest signed 32-bit values. One more, 2147483648, is among the declined
    // rows.
    QTest::newRow("negative context") << QStringList{"--context", "-2147483648", file};
    QTest::newRow("largest context") << QStringList{"--context", "2147483647", file};
    QTest::newRow("leading zeros") << QStringList{"--context", "0001107", file};
    // --owner takes whatever comes next as its value, so --context is no option here and the file
    // is still the file.
    QTest::newRow("owner value like an option") << QStringList{"--owner", "--context", file};
    QTest::newRow("file named like an option after --") << QStringList{"--", "/tmp/--context"};
    QTest::newRow("blanks and quotes") << QStringList{"--context", "3", "/tmp/a b/it's \"here\"/x.bch"};
    // The last character takes two UTF-16 units in a QString but four bytes in argv, which catches
    // a conversion that stops at 16 bits.
    QTest::newRow("non-ASCII, beyond 16 bits too")
            << QStringList{"--context", "3", QStringLiteral("/tmp/Zeitschrift f\u00fcr \U0001F600/n.bch")};
    // Both encoders run in this process and so in the same working folder, and a relative name
    // must come out alike from both.
    QTest::newRow("relative file") << QStringList{"newsletter/hxlr32.bch"};
}

void TestQuickForward::sameBytesAsQt()
{
    QFETCH(QStringList, arguments);
    // Both parsers expect the program's name first, as in argv[0].
    arguments.prepend(QStringLiteral("hexlore-help"));
    const CommandLine parsed = CommandLine::parse(arguments);
    QCOMPARE(parsed.action, CommandLine::Action::Show);
    const std::optional<std::string> quick = encode(arguments);
    QVERIFY(quick);
    QCOMPARE(toByteArray(*quick), parsed.request.toBytes());
    // Equal bytes alone could be equally unreadable, so they are also decoded and must give the
    // request back.
    QCOMPARE(HelpRequest::fromBytes(toByteArray(*quick)), parsed.request);
}

void TestQuickForward::declined_data()
{
    // Left to the long way, which answers them as before.
    QTest::addColumn<QStringList>("arguments");
    const QString file = QStringLiteral("/usr/lib/hexlore/hxlr32.bch");
    // The program's name is still prepended, so this is a count of 1, not 0.
    QTest::newRow("no arguments") << QStringList{};
    QTest::newRow("help") << QStringList{"--help"};
    QTest::newRow("unknown option") << QStringList{"--fast", file};
    QTest::newRow("option with =") << QStringList{"--context=5", file};
    QTest::newRow("context without value") << QStringList{file, "--context"};
    QTest::newRow("context not a number") << QStringList{"--context", "twelve", file};
    QTest::newRow("context with a sign") << QStringList{"--context", "+5", file};
    QTest::newRow("context with blanks") << QStringList{"--context", " 5", file};
    QTest::newRow("context beyond 32 bits") << QStringList{"--context", "2147483648", file};
    QTest::newRow("two contexts") << QStringList{"--context", "1", "--context", "2", file};
    QTest::newRow("two files") << QStringList{file, file};
    QTest::newRow("empty file") << QStringList{"--", ""};
    // This and the next three are paths that QDir::cleanPath would shorten. They must be declined,
    // not passed on as written.
    QTest::newRow("dot part") << QStringList{"/usr/lib/./hexlore/hxlr32.bch"};
    QTest::newRow("dot-dot part") << QStringList{"/usr/lib/../lib/hexlore/hxlr32.bch"};
    QTest::newRow("double slash") << QStringList{"/usr//lib/hexlore/hxlr32.bch"};
    QTest::newRow("trailing slash") << QStringList{"/usr/lib/hexlore/"};
    QTest::newRow("root") << QStringList{"/"};
    QTest::newRow("name Qt takes for a resource") << QStringList{":"};
    QTest::newRow("resource path") << QStringList{":/images/hxlr32.bch"};
    QTest::newRow("leading byte order mark, which Qt drops")
            << QStringList{QStringLiteral("\uFEFFnewsletter.bch")};
}

void TestQuickForward::declined()
{
    QFETCH(QStringList, arguments);
    arguments.prepend(QStringLiteral("hexlore-help"));
    QVERIFY(!encode(arguments));

    // Not valid UTF-8.
    const char *argv[] = {"hexlore-help", "/tmp/\xff\xfe.bch", nullptr};
    // Built by hand because encode() starts from a QString, whose toUtf8() cannot produce these
    // bytes. The count of 2 leaves out the null pointer.
    QVERIFY(!quickforward::EncodeRequest(2, argv));
}

void TestQuickForward::runtimeFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray path = QFile::encodeName(dir.path());

    // Sets the mode explicitly, since the folder is accepted when it is open to its owner alone
    // and refused with 0755 below.
    QVERIFY(::chmod(path.constData(), 0700) == 0);
    // The slash at the end must be gone from the result, which is compared with the bare path.
    qputenv("XDG_RUNTIME_DIR", path + "/");
    QCOMPARE(quickforward::RuntimeFolder(), std::optional<std::string>(path.toStdString()));
    // Open to others, relative, missing, unset: Qt would not use it as is.
    QVERIFY(::chmod(path.constData(), 0755) == 0);
    QVERIFY(!quickforward::RuntimeFolder());
    qputenv("XDG_RUNTIME_DIR", "relative/folder");
    QVERIFY(!quickforward::RuntimeFolder());
    qputenv("XDG_RUNTIME_DIR", path + "/missing");
    QVERIFY(!quickforward::RuntimeFolder());
    qunsetenv("XDG_RUNTIME_DIR");
    QVERIFY(!quickforward::RuntimeFolder());
    qputenv("XDG_RUNTIME_DIR", saved);
}

void TestQuickForward::deliversToTheRunningViewer()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    SingleInstance viewer(dir.path());
    const HelpRequest first{QStringLiteral("/tmp/first.bch"), 1};
    QCOMPARE(viewer.start(first.toBytes()), SingleInstance::Role::Server);
    // The spy is made after start(), so it counts what arrives from other senders and not the
    // viewer's own first request.
    QSignalSpy received(&viewer, &SingleInstance::requestReceived);

    const QStringList arguments{"hexlore-help", "--context", "1107", "--", "/tmp/n\u00e4chste.bch"};
    const std::optional<std::string> request = encode(arguments);
    QVERIFY(request);
    // The task below refers to this string and to the request, so both are declared before it. The
    // future from std::async waits for its task when destroyed, which keeps them valid even if a
    // check returns early.
    const std::string socket = QFile::encodeName(viewer.socketPath()).toStdString();
    // The server answers from this thread's event loop.
    auto delivered = std::async(std::launch::async,
                                [&] { return quickforward::Deliver(socket, *request, 10000); });
    // Waiting this way runs the event loop, and with it the viewer. Calling get() first would
    // block this thread, and the viewer could never answer.
    QTRY_COMPARE(received.count(), 1);
    QVERIFY(delivered.get());
    const auto got = HelpRequest::fromBytes(received.first().first().toByteArray());
    QVERIFY(got);
    // Both the non-ASCII name and the context number have to survive the trip.
    QCOMPARE(*got, (HelpRequest{QStringLiteral("/tmp/n\u00e4chste.bch"), 1107}));
}

void TestQuickForward::nobodyListening()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::optional<std::string> request = encode({"hexlore-help", "/tmp/x.bch"});
    QVERIFY(request);
    const auto path = [&dir](const char *name) { return QFile::encodeName(dir.filePath(name)).toStdString(); };

    // No socket file.
    QVERIFY(!quickforward::Deliver(path("none.socket"), *request, 10000));

    // The socket file of a viewer that was killed: nobody listens there.
    const std::string stale = path("stale.socket");
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Binding creates the socket file and closing the descriptor does not delete it, which
        // leaves the same file behind as a killed viewer does.
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, stale.c_str(), stale.size() + 1);
        QVERIFY(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) == 0);
        QVERIFY(::listen(fd, 1) == 0);
        ::close(fd);
    }
    // Without the file this would merely repeat the case above. With it, the connection is refused
    // by a socket that exists.
    QVERIFY(QFile::exists(dir.filePath("stale.socket")));
    QVERIFY(!quickforward::Deliver(stale, *request, 10000));

    // Too long for a socket address.
    QVERIFY(!quickforward::Deliver("/tmp/" + std::string(200, 'x'), *request, 10000));

    // A viewer that takes the connection but never accepts the request.
    QLocalServer mute;
    // The server takes connections while the event loop runs, but nothing here reads from them or
    // answers.
    QVERIFY(mute.listen(dir.filePath("mute.socket")));
    auto delivered = std::async(std::launch::async, [&] {
        // This case has to sit out its whole time limit, so the limit is much shorter than the
        // 10000 used elsewhere.
        return quickforward::Deliver(path("mute.socket"), *request, 300);
    });
    QTRY_VERIFY(mute.hasPendingConnections());
    // A connection is not enough: without the viewer's answer the delivery counts as failed.
    QVERIFY(!delivered.get());
}

void TestQuickForward::viewerSideOfTheSocket()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Held by pointer so that the viewer can be ended in the middle of the test while the senders
    // are still connected.
    auto viewer = std::make_unique<SingleInstance>(dir.path());
    QCOMPARE(viewer->start(HelpRequest{QStringLiteral("/tmp/first.bch"), 1}.toBytes()),
             SingleInstance::Role::Server);
    QSignalSpy received(viewer.get(), &SingleInstance::requestReceived);
    const QString socketPath = viewer->socketPath();

    // Only this user can connect, and nothing is left of where the socket
    // was made before it was moved into place.
    struct stat info{};
    QCOMPARE(::stat(QFile::encodeName(socketPath).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    // The mask drops the file type bits, which st_mode holds next to the permissions.
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
    // QDir lists sockets only with the System flag and names that begin with a dot only with
    // Hidden. Without both, leftovers could go unseen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                        QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("hexlore-help.socket")});

    // A sender that says nothing, one that announces more than any request,
    // and one whose request comes in two pieces: the last is still served.
    RawSender silent(socketPath);
    RawSender greedy(socketPath);
    RawSender slow(socketPath);
    QVERIFY(silent.connected() && greedy.connected() && slow.connected());
    // Read as a big-endian length these four bytes announce 2147483647 bytes. The viewer has to
    // hang up on the number alone, as nothing follows it.
    QVERIFY(greedy.send(QByteArray("\x7f\xff\xff\xff", 4)));
    const HelpRequest request{QStringLiteral("/tmp/zweite Ausgabe.bch"), 1108};
    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    // QDataStream writes a byte array as four bytes of length, high byte first, and then its
    // contents, which is the frame the viewer reads.
    out << request.toBytes();
    // Three bytes end inside the length itself, so the viewer must wait for the fourth and not
    // work with a part of it.
    QVERIFY(slow.send(frame.left(3)));
    QTRY_VERIFY(greedy.heardBack());
    QCOMPARE(greedy.answer(), QByteArray()); // hung up, nothing accepted
    // Goes on with the last byte of the length. The viewer has dealt with the greedy sender in
    // between, so it kept the first piece meanwhile.
    QVERIFY(slow.send(frame.mid(3)));
    QTRY_COMPARE(received.count(), 1);
    // Exactly one byte, and then the viewer hangs up. If it left the connection open, this call
    // would not return.
    QCOMPARE(slow.answer(), QByteArray(1, handover::kAccepted));
    const auto got = HelpRequest::fromBytes(received.first().first().toByteArray());
    QVERIFY(got);
    QCOMPARE(*got, request);
    // The silent sender is still connected at this point, so it neither held up the others nor was
    // dropped on their account.
    QVERIFY(!silent.heardBack());

    // A viewer that ends takes its socket file along.
    viewer.reset();
    QVERIFY(!QFile::exists(socketPath));
    // The silent sender sent nothing that could be answered, so what it hears now is the
    // connection closing.
    QTRY_VERIFY(silent.heardBack());
}

HEXLORE_TEST_GUILESS_MAIN(TestQuickForward)
#include "tst_QuickForward.moc"
