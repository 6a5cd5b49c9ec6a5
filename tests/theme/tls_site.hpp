#pragma once
// A stand-in for the theme gallery site: an HTTPS server on 127.0.0.1 with a
// port the system picks, whose certificate for "themes.test" and
// "www.themes.test" is signed by a certificate authority made for the test
// (the openssl tool, in a temporary folder). The fetch is pointed at it with
// test_set_theme_site: it trusts that authority and connects the names to the
// loopback port; it verifies the certificate as it always does.

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace quillery::testing {

// A certificate authority and one server certificate it signed, as PEM files.
struct TestAuthority {
    std::filesystem::path ca_cert;
    std::filesystem::path server_cert, server_key;
};
// Makes a new authority in `dir` (named `name`) and a certificate for the
// given DNS names; throws when the openssl tool fails.
TestAuthority make_test_authority(const std::filesystem::path& dir, const std::string& name,
                                  const std::vector<std::string>& dns_names);

struct SiteRequest {
    std::string method, target, host, user_agent;
};

class TlsSite {
public:
    // The raw bytes of the answer to one request.
    using Handler = std::function<std::string(const SiteRequest&)>;

    // Serves with `authority`'s server certificate.
    TlsSite(const TestAuthority& authority, Handler handler);
    ~TlsSite();
    TlsSite(const TlsSite&) = delete;
    TlsSite& operator=(const TlsSite&) = delete;

    int port() const { return port_; }
    std::vector<SiteRequest> requests() const;

    // A complete response with Content-Length and "Connection: close".
    static std::string response(int status, const std::string& reason, const std::string& body,
                                const std::vector<std::pair<std::string, std::string>>& headers = {});

private:
    void serve();
    void handle(int connection);

    Handler handler_;
    void* ctx_ = nullptr;  // SSL_CTX
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    int port_ = 0;
    mutable std::mutex mutex_;
    std::vector<SiteRequest> requests_;
    std::thread thread_;
};

}  // namespace quillery::testing
