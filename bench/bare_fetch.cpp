// hexlore-bench-fetch: the least a program can do to download an issue as
// issuegrab.exe must, written without Qt, a window, a feed or a signature:
// one HTTPS GET over OpenSSL with the certificate and the host checked, the
// body written to a part file, its SHA-256 taken on a second thread as the
// bytes arrive, handed to the disk every few megabytes as issuegrab.exe does,
// then fsync, the hash compared, and the rename. It is the
// yardstick that tells how much of the download row is the job itself and
// how much the program around it.
//
//   hexlore-bench-fetch https://127.0.0.1:PORT/PATH OUT SHA256HEX
//
// Trusts what OpenSSL trusts by default (SSL_CERT_FILE). Exits 0 once OUT
// holds the file whose hash was given, 1 otherwise.
#include <openssl/evp.h>
#include <openssl/ssl.h>

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t kPiece = 512 << 10;
constexpr int kPieces = 8;
[[maybe_unused]] constexpr std::size_t kWriteBackStep = 4 << 20;

int fail(const char *what)
{
    std::fprintf(stderr, "hexlore-bench-fetch: %s\n", what);
    return 1;
}

// Pieces go to the hashing thread and come back once hashed.
class Hasher
{
public:
    Hasher() : m_pieces(kPieces, std::vector<char>(kPiece))
    {
        m_md = EVP_MD_CTX_new();
        EVP_DigestInit_ex(m_md, EVP_sha256(), nullptr);
        for (int i = 0; i < kPieces; ++i)
            m_free.push_back(i);
        m_thread = std::thread([this] { run(); });
    }
    ~Hasher() { EVP_MD_CTX_free(m_md); }

    int take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_free.empty(); });
        const int piece = m_free.front();
        m_free.pop_front();
        return piece;
    }
    char *data(int piece) { return m_pieces[std::size_t(piece)].data(); }
    void give(int piece, std::size_t size)
    {
        std::lock_guard lock(m_mutex);
        m_full.emplace_back(piece, size);
        m_changed.notify_all();
    }
    std::string finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
            m_changed.notify_all();
        }
        m_thread.join();
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        EVP_DigestFinal_ex(m_md, digest, &length);
        std::string hex;
        char two[3];
        for (unsigned i = 0; i < length; ++i) {
            std::snprintf(two, sizeof two, "%02x", digest[i]);
            hex += two;
        }
        return hex;
    }

private:
    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return !m_full.empty() || m_done; });
            if (m_full.empty())
                return;
            const auto [piece, size] = m_full.front();
            m_full.pop_front();
            lock.unlock();
            EVP_DigestUpdate(m_md, data(piece), size);
            lock.lock();
            m_free.push_back(piece);
            m_changed.notify_all();
        }
    }

    EVP_MD_CTX *m_md;
    std::vector<std::vector<char>> m_pieces;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<int> m_free;
    std::deque<std::pair<int, std::size_t>> m_full;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 4 || std::strncmp(argv[1], "https://", 8) != 0)
        return fail("usage: hexlore-bench-fetch https://HOST:PORT/PATH OUT SHA256HEX");
    const std::string rest = argv[1] + 8;
    const std::size_t slash = rest.find('/');
    const std::string authority = rest.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    const std::size_t colon = authority.rfind(':');
    const std::string host = authority.substr(0, colon);
    const std::string port = colon == std::string::npos ? "443" : authority.substr(colon + 1);

    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *address = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &address) != 0)
        return fail("host not found");
    const int fd = socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, address->ai_addr, address->ai_addrlen) != 0)
        return fail("cannot connect");
    freeaddrinfo(address);

    SSL_CTX *context = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_default_verify_paths(context);
    SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
    SSL *ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    SSL_set_tlsext_host_name(ssl, host.c_str());
    SSL_set1_host(ssl, host.c_str());
    if (SSL_connect(ssl) != 1)
        return fail("TLS handshake failed");
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + authority +
                                "\r\nAccept-Encoding: identity\r\nConnection: close\r\n\r\n";
    if (SSL_write(ssl, request.data(), int(request.size())) != int(request.size()))
        return fail("cannot send the request");

    const std::string part = std::string(argv[2]) + ".part";
    const int out = open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        return fail("cannot write the part file");
    Hasher hasher;
    bool head = true;
    bool more = true;
    [[maybe_unused]] std::size_t written = 0;
    [[maybe_unused]] std::size_t writtenBack = 0;
    while (more) {
        const int piece = hasher.take();
        char *data = hasher.data(piece);
        std::size_t size = 0;
        while (size < kPiece) {
            const int got = SSL_read(ssl, data + size, int(kPiece - size));
            if (got <= 0) {
                more = false;
                break;
            }
            size += std::size_t(got);
            if (size >= kPiece / 2 && SSL_pending(ssl) == 0)
                break;
        }
        if (head) {
            // The whole answer head comes in the first record on a loopback.
            const char *end = static_cast<const char *>(memmem(data, size, "\r\n\r\n", 4));
            if (!end || std::strncmp(data, "HTTP/1.1 200", 12) != 0)
                return fail("no file in the answer");
            const std::size_t skip = std::size_t(end + 4 - data);
            std::memmove(data, data + skip, size - skip);
            size -= skip;
            head = false;
        }
        if (size > 0 && write(out, data, size) != ssize_t(size))
            return fail("cannot write the part file");
        written += size;
#ifdef SYNC_FILE_RANGE_WRITE
        if (written - writtenBack >= kWriteBackStep) {
            sync_file_range(out, off64_t(writtenBack), off64_t(written - writtenBack),
                            SYNC_FILE_RANGE_WRITE);
            writtenBack = written;
        }
#endif
        hasher.give(piece, size);
    }
    if (fsync(out) != 0 || close(out) != 0)
        return fail("cannot write the part file");
    if (hasher.finish() != argv[3]) {
        unlink(part.c_str());
        return fail("wrong SHA-256");
    }
    if (rename(part.c_str(), argv[2]) != 0)
        return fail("cannot rename the part file");
    SSL_free(ssl);
    SSL_CTX_free(context);
    close(fd);
    return 0;
}
