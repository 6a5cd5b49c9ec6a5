/*
 * Provides a small HTTPS server on the loopback address for tests, together with throwaway
 * certificate authorities made by the openssl command-line tool. The constructor loads the
 * certificate, opens the listener and starts one thread, which takes connections one after another
 * until the destructor writes to a pipe. Each connection carries a single request: its head is
 * read and recorded, the handler supplies the complete response text, and the connection ends. The
 * recorded requests are the state shared with the test's thread and are guarded by a mutex.
 */
#include "theme/tls_site.hpp"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "base/text.hpp"

extern "C" char** environ;

namespace quillery::testing {

namespace {

// Runs the openssl tool with these arguments in `dir`, its output discarded.
void openssl(const std::filesystem::path& dir, std::vector<std::string> args) {
    // The tool expects its own name as the first argument. argv points into these strings, so args
    // must not change once it is filled.
    args.insert(args.begin(), "openssl");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only the child changes directory, so plain file names such as ca.key work while the test
    // process stays where it is.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // The result is an error number, not -1 with errno, and the tool is looked up on PATH.
    const int rc = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start openssl");
    int status = 0;
    // A signal may interrupt the wait, which then has to be taken up again.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // args[0] is now the tool's name, so args[1] is the subcommand, as in "openssl req failed".
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("openssl " + args[1] + " failed");
}

int loopback_listener(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Binding with port zero lets the system choose a free port, so parallel runs don't collide;
    // getsockname then puts the chosen one into addr.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("bind");
    }
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

// Makes a self-signed authority, then a server key and request, then signs that request with the
// authority's key. The order matters, as each step reads files of the one before. dns_names must
// not be empty, since the first also becomes the subject.
TestAuthority make_test_authority(const std::filesystem::path& dir, const std::string& name,
                                  const std::vector<std::string>& dns_names) {
    const std::filesystem::path folder = dir / name;
    std::filesystem::create_directories(folder);
    // With -nodes the keys are written unencrypted, so no later step stops for a passphrase.
    const std::vector<std::string> ec_key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
    std::vector<std::string> ca{"req", "-x509"};
    ca.insert(ca.end(), ec_key.begin(), ec_key.end());
    ca.insert(ca.end(), {"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Quillery test " + name,
                         "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                         "keyUsage=critical,keyCertSign,cRLSign"});
    openssl(folder, ca);

    std::vector<std::string> request{"req"};
    request.insert(request.end(), ec_key.begin(), ec_key.end());
    request.insert(request.end(), {"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=" + dns_names.at(0)});
    openssl(folder, request);

    std::string names;
    for (const std::string& n : dns_names) names += (names.empty() ? "DNS:" : ",DNS:") + n;
    // The temporary stream closes at the end of the statement, so the file is complete before
    // openssl reads it.
    std::ofstream(folder / "server.ext") << "subjectAltName=" << names
                                         << "\nbasicConstraints=CA:FALSE\nkeyUsage=digitalSignature\n"
                                            "extendedKeyUsage=serverAuth\n";
    openssl(folder, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                     "-out", "server.pem", "-days", "2", "-extfile", "server.ext"});
    return {folder / "ca.pem", folder / "server.pem", folder / "server.key"};
}

TlsSite::TlsSite(const TestAuthority& authority, Handler handler) : handler_(std::move(handler)) {
    // A client that stops reading (a body past its cap) must not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr || SSL_CTX_use_certificate_chain_file(ctx, authority.server_cert.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, authority.server_key.c_str(), SSL_FILETYPE_PEM) != 1) {
        // SSL_CTX_free accepts null, so one path serves a failed creation and a failed load.
        SSL_CTX_free(ctx);
        throw std::runtime_error("cannot load the server certificate");
    }
    ctx_ = ctx;
    listener_ = loopback_listener(port_);
    if (::pipe2(stop_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Started last: serve() uses the context, the listener and the pipe at once.
    thread_ = std::thread([this] { serve(); });
}

// The byte makes the pipe readable, which ends the poll in serve(). Joining comes before the
// closing, so no descriptor or context is released while the thread still uses it. A connection in
// progress is finished first.
TlsSite::~TlsSite() {
    (void)!::write(stop_[1], "x", 1);
    thread_.join();
    ::close(listener_);
    ::close(stop_[0]);
    ::close(stop_[1]);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

// Returns a copy made under the lock, so the caller can read it while the server goes on
// recording.
std::vector<SiteRequest> TlsSite::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::string TlsSite::response(int status, const std::string& reason, const std::string& body,
                              const std::vector<std::pair<std::string, std::string>>& headers) {
    std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    // The length counts the bytes of the body, and the connection is announced as closing because
    // handle() serves one request only.
    out += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
    return out + body;
}

void TlsSite::serve() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
        // Waits without a time limit; an interrupted poll simply starts again.
        if (::poll(fds, 2, -1) < 0) continue;
        // Looked at before the listener, so a stop wins over a client that is waiting.
        if (fds[1].revents != 0) return;
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // A client that stalls mid-handshake cannot hold the server for long.
        timeval timeout{5, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(connection, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        handle(connection);
        ::close(connection);
    }
}

void TlsSite::handle(int connection) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
    if (ssl == nullptr) return;
    // The SSL object doesn't own the descriptor, so freeing it leaves the socket open for serve()
    // to close.
    SSL_set_fd(ssl, connection);
    if (SSL_accept(ssl) != 1) {  // the client refused our certificate, say
        // OpenSSL keeps errors in a queue per thread, and this thread goes on to other
        // connections, where leftovers could be mistaken for new ones.
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    std::string data;
    char buffer[16384];
    std::size_t head_end;
    // A head may arrive in several pieces, so the search is repeated after each read until the
    // blank line is found.
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
        const int n = SSL_read(ssl, buffer, sizeof buffer);
        // Covers a closed connection, an error and the receive timeout alike; nothing is recorded
        // then.
        if (n <= 0) {
            ERR_clear_error();
            SSL_free(ssl);
            return;
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }

    SiteRequest request;
    // A view into data, which no longer changes from here on.
    const std::string_view head(data.data(), head_end);
    const std::string_view first = head.substr(0, head.find("\r\n"));
    request.method = first.substr(0, first.find(' '));
    const auto target_start = first.find(' ') + 1;
    // For "GET /e/pub.ext HTTP/1.1" the target starts at 4 and runs to the last blank.
    request.target = first.substr(target_start, first.rfind(' ') - target_start);
    // pos stands on the line break before a header. The head excludes its final break, so the last
    // header finds no end and finishes the loop.
    for (std::size_t pos = head.find("\r\n"); pos != std::string_view::npos;) {
        pos += 2;
        const auto end = head.find("\r\n", pos);
        const std::string_view line = head.substr(pos, end == std::string_view::npos ? head.npos : end - pos);
        const auto colon = line.find(':');
        if (colon != std::string_view::npos) {
            // Header names don't depend on case. The split is at the first colon, so a value such
            // as a host with a port stays whole.
            const std::string name = ascii_lower(line.substr(0, colon));
            const std::string value(trim(line.substr(colon + 1)));
            if (name == "host") request.host = value;
            if (name == "user-agent") request.user_agent = value;
        }
        pos = end;
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
    }
    // Called outside the lock, so a slow handler doesn't block requests().
    const std::string answer = handler_(request);
    for (std::size_t sent = 0; sent < answer.size();) {
        // SSL_write takes an int length, so large answers go out in pieces of at most 1 MiB.
        const int n = SSL_write(ssl, answer.data() + sent, static_cast<int>(std::min<std::size_t>(answer.size() - sent, 1 << 20)));
        // The client has gone or stopped reading, as it may for a body past its limit; the rest is
        // dropped.
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    ERR_clear_error();
    SSL_shutdown(ssl);
    SSL_free(ssl);
}

}  // namespace quillery::testing
