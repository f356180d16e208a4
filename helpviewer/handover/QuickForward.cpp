#include "handover/QuickForward.h"

#include "handover/HandOver.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace quickforward {

namespace {

void putUint32(std::string &out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void putUtf16(std::string &out, std::uint32_t unit)
{
    out.push_back(static_cast<char>(unit >> 8));
    out.push_back(static_cast<char>(unit & 0xff));
}

// UTF-8 (what Qt reads arguments as on Unix) to big-endian UTF-16, as
// QDataStream writes a QString. Nothing for bytes that are not valid UTF-8:
// Qt would replace them, and the long way keeps that behaviour.
std::optional<std::string> utf16(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::uint32_t code;
        std::size_t length;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xe0) == 0xc0) {
            code = lead & 0x1f;
            length = 2;
        } else if ((lead & 0xf0) == 0xe0) {
            code = lead & 0x0f;
            length = 3;
        } else if ((lead & 0xf8) == 0xf0) {
            code = lead & 0x07;
            length = 4;
        } else {
            return std::nullopt;
        }
        if (i + length > text.size())
            return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3f);
        }
        static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kShortest[length] || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff))
            return std::nullopt;
        if (code >= 0x10000) {
            code -= 0x10000;
            putUtf16(out, 0xd800 + (code >> 10));
            putUtf16(out, 0xdc00 + (code & 0x3ff));
        } else {
            putUtf16(out, code);
        }
        i += length;
    }
    return out;
}

// Plain decimal digits with an optional minus, within 32 bits.
std::optional<std::int32_t> contextNumber(const std::string &text)
{
    const std::size_t digits = text.size() - (text.rfind('-', 0) == 0 ? 1 : 0);
    if (digits == 0 || digits > 10
        || text.find_first_not_of("0123456789", text.size() - digits) != std::string::npos)
        return std::nullopt;
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<std::int32_t>(value);
}

// A path without empty, "." or ".." parts and without a trailing slash,
// which Qt makes absolute by putting the working folder in front and keeps
// as given otherwise.
bool isClean(const std::string &path)
{
    if (path.empty() || path == "/" || path.back() == '/')
        return false;
    std::size_t start = path.front() == '/' ? 1 : 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

long long nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

class Socket
{
public:
    Socket() : m_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {}
    ~Socket()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<std::string> EncodeRequest(int argc, const char *const *argv)
{
    std::optional<std::string> file;
    std::optional<std::int32_t> context;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && (argument == "--owner" || argument == "--context")) {
            if (i + 1 >= argc)
                return std::nullopt;
            const std::string value = argv[++i];
            if (argument == "--context") {
                if (context)
                    return std::nullopt;
                context = contextNumber(value);
                if (!context)
                    return std::nullopt;
            }
        } else if (!optionsEnded && argument.rfind('-', 0) == 0) {
            return std::nullopt; // --help, --owner=ID, -x ...: the long way
        } else {
            // A name starting with ':' is one of Qt's resource paths to
            // QFileInfo, and Qt's UTF-8 decoding drops a leading byte order
            // mark; the long way keeps both as Qt has them.
            if (file || !isClean(argument) || argument.front() == ':'
                || argument.rfind("\xef\xbb\xbf", 0) == 0)
                return std::nullopt;
            file = argument;
        }
    }
    if (!file)
        return std::nullopt;
    if (file->front() != '/') {
        char folder[PATH_MAX];
        if (!getcwd(folder, sizeof folder) || folder[0] != '/')
            return std::nullopt;
        const std::string base = folder;
        file = (base == "/" ? base : base + '/') + *file;
    }
    const std::optional<std::string> name = utf16(*file);
    if (!name)
        return std::nullopt;

    // QDataStream, big-endian: magic, QString (byte count, UTF-16), bool,
    // qint32.
    std::string request;
    putUint32(request, handover::kRequestMagic);
    putUint32(request, static_cast<std::uint32_t>(name->size()));
    request += *name;
    request.push_back(context ? 1 : 0);
    putUint32(request, static_cast<std::uint32_t>(context.value_or(0)));
    return request;
}

std::optional<std::string> RuntimeFolder()
{
    const char *value = std::getenv("XDG_RUNTIME_DIR");
    if (!value || value[0] != '/')
        return std::nullopt;
    struct stat info{};
    if (stat(value, &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()
        || (info.st_mode & 07777) != 0700)
        return std::nullopt;
    std::string folder = value;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

Delivery DeliverRequest(const std::string &socketPath, const std::string &request, int connectMs,
                        int answerMs)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof(address.sun_path))
        return Delivery::NobodyListening;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);

    // Not blocking while connecting: a local socket whose backlog is full
    // says so at once, and is tried again until connectMs have passed.
    const Socket socket;
    if (socket.fd() < 0)
        return Delivery::NobodyListening;
    const long long connectDeadline = nowMs() + connectMs;
    while (connect(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN || nowMs() >= connectDeadline)
            return Delivery::NobodyListening;
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    const int flags = fcntl(socket.fd(), F_GETFL);
    if (flags < 0 || fcntl(socket.fd(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return Delivery::NobodyListening;

    // The request travels as one QByteArray: its length, then its bytes.
    std::string frame;
    putUint32(frame, static_cast<std::uint32_t>(request.size()));
    frame += request;
    for (std::size_t sent = 0; sent < frame.size();) {
        const ssize_t n = send(socket.fd(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Delivery::NobodyListening; // the viewer is gone
        sent += static_cast<std::size_t>(n);
    }

    // Ending before the answer could lose the request if the viewer died in
    // between; the launcher relies on it being shown.
    const long long deadline = nowMs() + answerMs;
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0)
            return Delivery::NoAnswer;
        pollfd wait{socket.fd(), POLLIN, 0};
        const int ready = poll(&wait, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return Delivery::NoAnswer;
        if (ready < 0)
            return Delivery::NobodyListening;
        char answer = 0;
        const ssize_t n = recv(socket.fd(), &answer, 1, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // A viewer that died after taking the connection leaves it closed:
        // there is nobody to wait for, and the next viewer can take over.
        if (n <= 0)
            return Delivery::NobodyListening;
        return answer == handover::kAccepted ? Delivery::Delivered : Delivery::NoAnswer;
    }
}

bool Deliver(const std::string &socketPath, const std::string &request, int answerMs)
{
    return DeliverRequest(socketPath, request, 0, answerMs) == Delivery::Delivered;
}

} // namespace quickforward
