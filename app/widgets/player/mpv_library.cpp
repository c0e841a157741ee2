// libmpv opened on first use instead of linked: it pulls in over two hundred libraries, and
// every process of the program (and every test) would pay for loading them at start even when
// no player is ever shown. These definitions of the client functions the player uses forward
// to the library; when it cannot be opened they answer as a failed call would, so the player
// reports "could not be started" instead of the program failing to load.

#include <dlfcn.h>

#include <mpv/client.h>
#include <mpv/render.h>

namespace {

void* library() {
  // The soname of the client API major version these headers describe.
  static void* handle = [] {
    void* h = dlopen("libmpv.so.2", RTLD_NOW | RTLD_LOCAL);
    return h ? h : dlopen("libmpv.so", RTLD_NOW | RTLD_LOCAL);
  }();
  return handle;
}

template <typename Function>
Function resolve(const char* name) {
  void* lib = library();
  return lib ? reinterpret_cast<Function>(dlsym(lib, name)) : nullptr;
}

}  // namespace

// Each forwarder looks its target up once; a missing one gives `fallback`.
#define TERVIK_MPV_FORWARD(ret, name, fallback, params, args)           \
  ret name params {                                                     \
    static const auto target = resolve<decltype(&::name)>(#name);       \
    if (!target) return fallback;                                       \
    return target args;                                                 \
  }
#define TERVIK_MPV_FORWARD_VOID(name, params, args)                     \
  void name params {                                                    \
    static const auto target = resolve<decltype(&::name)>(#name);       \
    if (target) target args;                                            \
  }

extern "C" {

TERVIK_MPV_FORWARD(mpv_handle*, mpv_create, nullptr, (void), ())
TERVIK_MPV_FORWARD(int, mpv_initialize, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx), (ctx))
TERVIK_MPV_FORWARD_VOID(mpv_terminate_destroy, (mpv_handle * ctx), (ctx))
TERVIK_MPV_FORWARD(int, mpv_set_option_string, MPV_ERROR_UNINITIALIZED,
                   (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data))
TERVIK_MPV_FORWARD(int, mpv_observe_property, MPV_ERROR_UNINITIALIZED,
                   (mpv_handle * ctx, uint64_t reply, const char* name, mpv_format format),
                   (ctx, reply, name, format))
TERVIK_MPV_FORWARD_VOID(mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void*), void* d), (ctx, cb, d))
TERVIK_MPV_FORWARD(mpv_event*, mpv_wait_event, nullptr, (mpv_handle * ctx, double timeout), (ctx, timeout))
TERVIK_MPV_FORWARD(int, mpv_set_property_string, MPV_ERROR_UNINITIALIZED,
                   (mpv_handle * ctx, const char* name, const char* data), (ctx, name, data))
TERVIK_MPV_FORWARD(int, mpv_get_property, MPV_ERROR_UNINITIALIZED,
                   (mpv_handle * ctx, const char* name, mpv_format format, void* data), (ctx, name, format, data))
TERVIK_MPV_FORWARD(char*, mpv_get_property_string, nullptr, (mpv_handle * ctx, const char* name), (ctx, name))
TERVIK_MPV_FORWARD_VOID(mpv_free_node_contents, (mpv_node * node), (node))
TERVIK_MPV_FORWARD_VOID(mpv_free, (void* data), (data))
TERVIK_MPV_FORWARD(int, mpv_command, MPV_ERROR_UNINITIALIZED, (mpv_handle * ctx, const char** args), (ctx, args))
TERVIK_MPV_FORWARD(int, mpv_command_async, MPV_ERROR_UNINITIALIZED,
                   (mpv_handle * ctx, uint64_t reply, const char** args), (ctx, reply, args))
TERVIK_MPV_FORWARD(int, mpv_render_context_create, MPV_ERROR_UNINITIALIZED,
                   (mpv_render_context * *res, mpv_handle* mpv, mpv_render_param* params), (res, mpv, params))
TERVIK_MPV_FORWARD_VOID(mpv_render_context_set_update_callback,
                        (mpv_render_context * ctx, mpv_render_update_fn callback, void* callback_ctx),
                        (ctx, callback, callback_ctx))
TERVIK_MPV_FORWARD_VOID(mpv_render_context_report_swap, (mpv_render_context * ctx), (ctx))
TERVIK_MPV_FORWARD(int, mpv_render_context_render, MPV_ERROR_UNINITIALIZED,
                   (mpv_render_context * ctx, mpv_render_param* params), (ctx, params))
TERVIK_MPV_FORWARD_VOID(mpv_render_context_free, (mpv_render_context * ctx), (ctx))

}  // extern "C"
