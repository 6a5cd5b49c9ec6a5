// Request lines and rendezvous files as the IPC server and client read them.
// A line that is accepted must be written back by the client's writer into a
// line that reads as the same request.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ipc/protocol.hpp"

using namespace quillery;

namespace {

bool same(const Req& a, const Req& b) {
    if (a.index() != b.index()) return false;
    if (auto* u = std::get_if<req::Url>(&a)) return u->url == std::get<req::Url>(b).url;
    if (auto* o = std::get_if<req::Open>(&a)) return o->uuid == std::get<req::Open>(b).uuid;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto env = parse_envelope(text)) {
        auto again = parse_envelope(request_line(env->token, env->req));
        if (!again || again->token != env->token || !same(again->req, env->req)) std::abort();
    }
    if (auto info = deserialize_info(text)) {
        auto again = deserialize_info(serialize_info(*info));
        if (!again || again->port != info->port || again->token != info->token || again->pid != info->pid) {
            std::abort();
        }
    }
    return 0;
}
