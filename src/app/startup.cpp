/*
 * Builds the application object step by step: the library is opened first, since the settings and
 * everything later depend on it, and only its failure ends the start. Settings then decide the
 * zoom, the trash purge, the hotkey and the backup, while the App takes over the store, the
 * settings and the host's services. Reopening the last draft comes after the catalogue is loaded.
 * Failures in the optional steps leave that feature out and let the start go on.
 */
#include "app/startup.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "app/action_start.hpp"
#include "app/app.hpp"
#include "app/catalogue.hpp"
#include "app/open_draft.hpp"
#include "app/themes_host.hpp"
#include "app/workers.hpp"
#include "base/time.hpp"
#include "builtins/builtins.hpp"
#include "ipc/server.hpp"
#include "store/draft_store.hpp"
#include "store/settings_store.hpp"
#include "store/store.hpp"

namespace quillery {

namespace {

inline constexpr float MIN_ZOOM = 0.6f, MAX_ZOOM = 2.0f;

void reopen_last_draft(App& app, std::int64_t now) {
    Store& store = *app.store;
    // value_or folds a failed read into the same empty result as a missing setting, so both end
    // the attempt quietly.
    const auto last_draft = get_setting(store, "last_draft").value_or(std::nullopt);
    if (!last_draft) return;
    const auto last_seen_text = get_setting(store, "last_seen").value_or(std::nullopt);
    if (!last_seen_text) return;
    const auto last_seen = parse_last_seen(*last_seen_text);
    if (!last_seen) return;
    // Minutes become milliseconds, widened to 64 bits before multiplying: 10 gives 600,000.
    const std::int64_t limit = std::int64_t{app.settings.new_draft_after} * 60'000;
    // A time away that overflows is longer than any limit.
    std::int64_t away = 0;
    const bool overflow = __builtin_sub_overflow(now, *last_seen, &away);
    // With a limit of 10 minutes, 599,999 ms away still reopens the draft and 600,000 does not.
    // Zero switches the limit off altogether. A last_seen later than now normally gives a negative
    // time, which is below the limit.
    if (app.settings.new_draft_after != 0 && (overflow || away >= limit)) return;
    if (!draft_exists(store, *last_draft).value_or(false)) return;
    open_draft_by_uuid(app, *last_draft);
}

}  // namespace

std::optional<std::int64_t> parse_last_seen(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Rejects empty text and also a sign with no digits after it.
    if (text.empty()) return std::nullopt;
    // Accumulated as a negative number, whose range is one larger.
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // For "-12" the value goes 0, -1, -12. The builtins report overflow instead of wrapping,
        // so a number that is too long is refused.
        if (__builtin_mul_overflow(value, 10, &value) || __builtin_sub_overflow(value, c - '0', &value))
            return std::nullopt;
    }
    if (negative) return value;
    // The smallest value has no positive counterpart, so 9223372036854775808 without a minus is
    // refused before the negation.
    if (value == std::numeric_limits<std::int64_t>::min()) return std::nullopt;
    return -value;
}

Result<std::unique_ptr<App>> new_app(const StartupHost& host) {
    auto opened = host.library.empty() ? open_store() : open_store_at(host.library);
    if (!opened) return fail(opened.error());
    auto store = std::make_shared<Store>(std::move(*opened));
    ignore_result(install_default_actions(*store));
    Settings settings = load_settings(*store);
    host.window.set_zoom(std::clamp(settings.zoom, MIN_ZOOM, MAX_ZOOM));

    IpcServerConfig ipc;
    if (!host.rendezvous.empty()) ipc.rendezvous = host.rendezvous;
    auto requests = start_ipc_server(host.waker, ipc);  // an error leaves the window unreachable
    // Uses the local settings because they are moved into the App just below; after that only
    // app->settings holds them. Zero days means no purge.
    if (settings.trash_days != 0) ignore_result(purge_trash(*store, settings.trash_days));

    auto app = std::make_unique<App>(std::move(store), std::move(settings), host.clock, host.window);
    load_themes(*app);
    app->waker = host.waker;
    // The lambda's `app` parameter hides the outer pointer, and nothing is captured, so the
    // callback works on the App it is given.
    app->start_action = [](App& app, const Action& action, bool ask) { run_action_on_current_draft(app, action, ask); };
    if (requests) app->ipc_requests = std::move(*requests);
    reload_catalog(*app);

    if (app->settings.hotkey && host.register_hotkey) {
        // The flag is shared by the registration and the App, and atomic because presses arrive on
        // another thread. Without a registration app->hotkey stays unset.
        auto pressed = std::make_shared<std::atomic<bool>>(false);
        if (auto manager = host.register_hotkey(app->settings.hotkey_combo, pressed))
            app->hotkey = HotkeyRegistration{std::move(manager), std::move(pressed)};
    }
    reopen_last_draft(*app, host.wall_clock ? host.wall_clock() : now_ms());
    if (app->settings.backups_keep != 0) (void)start_backup_thread(app->store->path(), app->settings.backups_keep);
    return app;
}

}  // namespace quillery
