/*
 * Defines the libmpv client and render functions itself and passes each call through a table of
 * pointers found at run time. The first call to load(), from whichever thread, runs open(), which
 * fills g_api and sets g_loaded, or leaves the reason in g_error. The forwarders at the end go
 * through load() before they read the table, so callers need no setup call. Only mpv_create() and
 * mpv_error_string() have an answer of their own for a library that did not open.
 */
#include "mpv_library.h"

#include <QLibrary>
#include <QLoggingCategory>
#include <QStringList>
#include <QThreadPool>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcPlayerEngine)

namespace {

struct Api
{
    // The pointer types come from mpv's own headers, so a call through the table is checked
    // against the declared signature. decltype does not evaluate its operand, so naming the
    // function here does not call it.
    decltype(&::mpv_create) create = nullptr;
    decltype(&::mpv_initialize) initialize = nullptr;
    decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
    decltype(&::mpv_error_string) errorString = nullptr;
    decltype(&::mpv_set_option_string) setOptionString = nullptr;
    decltype(&::mpv_set_property_async) setPropertyAsync = nullptr;
    decltype(&::mpv_command) command = nullptr;
    decltype(&::mpv_command_async) commandAsync = nullptr;
    decltype(&::mpv_observe_property) observeProperty = nullptr;
    decltype(&::mpv_wait_event) waitEvent = nullptr;
    decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
    decltype(&::mpv_render_context_create) renderCreate = nullptr;
    decltype(&::mpv_render_context_free) renderFree = nullptr;
    decltype(&::mpv_render_context_get_info) renderGetInfo = nullptr;
    decltype(&::mpv_render_context_render) renderRender = nullptr;
    decltype(&::mpv_render_context_update) renderUpdate = nullptr;
    decltype(&::mpv_render_context_set_update_callback) renderSetUpdateCallback = nullptr;
};

// open() writes the three variables below inside call_once, and readers pass through the same flag
// first, so they need no lock of their own.
std::once_flag g_once;
Api g_api;
bool g_loaded = false;
QString g_error;

template <typename F>
bool resolve(QLibrary &library, const char *name, F &slot)
{
    // F is deduced from the slot, so the untyped address takes exactly the type of the field it
    // fills.
    slot = reinterpret_cast<F>(library.resolve(name));
    if (!slot)
        g_error = QStringLiteral("%1 is missing from %2").arg(QLatin1String(name), library.fileName());
    return slot != nullptr;
}

void open()
{
    // Kept for the rest of the process: handles and render contexts outlive any one owner.
    auto *library = new QLibrary;
#if defined(Q_OS_WIN)
    // Tried in order, the newer interface first; the loop stops at the first that loads. If none
    // does, the error kept is that of the last name.
    const QStringList names{QStringLiteral("libmpv-2"), QStringLiteral("mpv-2"), QStringLiteral("mpv-1")};
    for (const QString &name : names) {
        library->setFileName(name);
        if (library->load())
            break;
    }
#else
    // The version is part of the file name looked for, such as libmpv.so.2 on Linux; version 1 is
    // the fallback.
    library->setFileNameAndVersion(QStringLiteral("mpv"), 2);
    if (!library->load()) {
        library->setFileNameAndVersion(QStringLiteral("mpv"), 1);
        library->load();
    }
#endif
    if (!library->isLoaded()) {
        g_error = library->errorString();
        qCWarning(lcPlayerEngine) << "libmpv could not be opened:" << g_error;
        delete library;
        return;
    }
    // Filled locally and copied to g_api only when complete, so a partly filled table is never
    // published. The && chain stops at the first missing function, which is therefore the one
    // g_error names.
    Api api;
    const bool complete = resolve(*library, "mpv_create", api.create) && resolve(*library, "mpv_initialize", api.initialize)
        && resolve(*library, "mpv_terminate_destroy", api.terminateDestroy)
        && resolve(*library, "mpv_error_string", api.errorString)
        && resolve(*library, "mpv_set_option_string", api.setOptionString)
        && resolve(*library, "mpv_set_property_async", api.setPropertyAsync)
        && resolve(*library, "mpv_command", api.command)
        && resolve(*library, "mpv_command_async", api.commandAsync)
        && resolve(*library, "mpv_observe_property", api.observeProperty)
        && resolve(*library, "mpv_wait_event", api.waitEvent)
        && resolve(*library, "mpv_set_wakeup_callback", api.setWakeupCallback)
        && resolve(*library, "mpv_render_context_create", api.renderCreate)
        && resolve(*library, "mpv_render_context_free", api.renderFree)
        && resolve(*library, "mpv_render_context_get_info", api.renderGetInfo)
        && resolve(*library, "mpv_render_context_render", api.renderRender)
        && resolve(*library, "mpv_render_context_update", api.renderUpdate)
        && resolve(*library, "mpv_render_context_set_update_callback", api.renderSetUpdateCallback);
    if (!complete) {
        qCWarning(lcPlayerEngine) << "libmpv could not be used:" << g_error;
        return; // the library stays open, unused
    }
    g_api = api;
    g_loaded = true;
}

// The functions below that take a handle or a render context are only reached with one, which
// only an opened library makes.
const Api &api()
{
    // For a thread that did not open the library itself, passing through call_once is what makes
    // the filled table visible to it.
    mpv_library::load();
    return g_api;
}

} // namespace

namespace mpv_library {

bool load()
{
    // A failed opening also counts as done, because open() returns normally: the failure stays for
    // the rest of the process and is not tried again.
    std::call_once(g_once, open);
    return g_loaded;
}

void preload()
{
    // The result is dropped here. A load() that arrives meanwhile waits for this opening and does
    // not start a second one.
    QThreadPool::globalInstance()->start([] { load(); });
}

QString errorText()
{
    // Written once inside the first opening, read after it.
    return load() ? QString() : g_error;
}

} // namespace mpv_library

extern "C" {

mpv_handle *mpv_create(void)
{
    // The null answer keeps callers from ever holding a handle without a filled table, which the
    // forwarders below depend on.
    return mpv_library::load() ? g_api.create() : nullptr;
}

const char *mpv_error_string(int error)
{
    // Needs no handle, so it can be called after a failed opening and gives a fixed text then.
    return mpv_library::load() ? g_api.errorString(error) : "libmpv could not be opened";
}

int mpv_initialize(mpv_handle *ctx)
{
    return api().initialize(ctx);
}

void mpv_terminate_destroy(mpv_handle *ctx)
{
    api().terminateDestroy(ctx);
}

int mpv_set_option_string(mpv_handle *ctx, const char *name, const char *data)
{
    return api().setOptionString(ctx, name, data);
}

int mpv_set_property_async(mpv_handle *ctx, uint64_t reply_userdata, const char *name, mpv_format format, void *data)
{
    return api().setPropertyAsync(ctx, reply_userdata, name, format, data);
}

int mpv_command(mpv_handle *ctx, const char **args)
{
    return api().command(ctx, args);
}

int mpv_command_async(mpv_handle *ctx, uint64_t reply_userdata, const char **args)
{
    return api().commandAsync(ctx, reply_userdata, args);
}

int mpv_observe_property(mpv_handle *mpv, uint64_t reply_userdata, const char *name, mpv_format format)
{
    return api().observeProperty(mpv, reply_userdata, name, format);
}

mpv_event *mpv_wait_event(mpv_handle *ctx, double timeout)
{
    // The returned event belongs to mpv and is valid until the next call on the same handle.
    return api().waitEvent(ctx, timeout);
}

void mpv_set_wakeup_callback(mpv_handle *ctx, void (*cb)(void *d), void *d)
{
    api().setWakeupCallback(ctx, cb, d);
}

int mpv_render_context_create(mpv_render_context **res, mpv_handle *mpv, mpv_render_param *params)
{
    // Render contexts start here and need a handle from mpv_create(), so the table is filled by
    // then.
    return api().renderCreate(res, mpv, params);
}

void mpv_render_context_free(mpv_render_context *ctx)
{
    api().renderFree(ctx);
}

int mpv_render_context_get_info(mpv_render_context *ctx, mpv_render_param param)
{
    return api().renderGetInfo(ctx, param);
}

int mpv_render_context_render(mpv_render_context *ctx, mpv_render_param *params)
{
    return api().renderRender(ctx, params);
}

uint64_t mpv_render_context_update(mpv_render_context *ctx)
{
    return api().renderUpdate(ctx);
}

void mpv_render_context_set_update_callback(mpv_render_context *ctx, mpv_render_update_fn callback, void *callback_ctx)
{
    api().renderSetUpdateCallback(ctx, callback, callback_ctx);
}

} // extern "C"
