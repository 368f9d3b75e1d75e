// Waits until a top-level window with the program's caption (brenfold's or
// brenfold-legacy's, as the window variants give them) is shown on the X server of DISPLAY,
// then asks it to close as the close box would (WM_DELETE_WINDOW), again every half second
// until it has gone: a request that arrives while the program is still setting its window
// up may be dropped.
//   x11-close-window PROGRAM_NAME TIMEOUT_SECONDS
// Exit status 0 once the window has gone, 1 when it never showed or never went.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "main_dialog/window_variant.h"

namespace {

// XCB hands out replies from malloc that the caller must free; this pointer does it on each way
// out.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Interns the name, making the atom if the server has none yet, so XCB_ATOM_NONE comes back only
// when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  Reply<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                            nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Reads at most 1024 four-byte units, 4096 bytes, of the property. A missing property or one of
// another type gives an empty string, as does a window that has gone since it was listed.
std::string TextProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                         xcb_atom_t type) {
  Reply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(
          connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr),
      &std::free);
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     xcb_get_property_value_length(reply.get()));
}

// Viewable means mapped with all its ancestors mapped too; a window destroyed meanwhile has no
// reply and counts as not viewable.
bool IsViewable(xcb_connection_t* connection, xcb_window_t window) {
  Reply<xcb_get_window_attributes_reply_t> reply(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr),
      &std::free);
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// An empty result stands for a name that neither variant has; main stops on it before any X call.
std::string CaptionOf(std::string_view program_name) {
  for (const brenfold::WindowVariant* variant :
       {&brenfold::kBrenfoldWindow, &brenfold::kBrenfoldLegacyWindow}) {
    if (variant->core.program_name == program_name) return std::string(variant->caption);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: x11-close-window PROGRAM_NAME TIMEOUT_SECONDS\n");
    return 64;
  }
  const std::string caption = CaptionOf(argv[1]);
  if (caption.empty()) {
    std::fprintf(stderr, "x11-close-window: no window is known for %s\n", argv[1]);
    return 64;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[2]));
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "x11-close-window: cannot connect to the X server\n");
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t net_wm_name = Atom(connection, "_NET_WM_NAME");
  const xcb_atom_t utf8_string = Atom(connection, "UTF8_STRING");
  const xcb_atom_t wm_protocols = Atom(connection, "WM_PROTOCOLS");
  const xcb_atom_t wm_delete_window = Atom(connection, "WM_DELETE_WINDOW");

  bool asked = false;
  auto next_request = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    bool shown = false;
    // The tree is read afresh on each pass. Only direct children of the root are looked at, so the
    // window must not sit inside a window manager's frame.
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr), &std::free);
    const int count = tree ? xcb_query_tree_children_length(tree.get()) : 0;
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree.get()) : nullptr;
    for (int i = 0; i < count; ++i) {
      const xcb_window_t window = children[i];
      if (TextProperty(connection, window, net_wm_name, utf8_string) != caption ||
          !IsViewable(connection, window)) {
        continue;
      }
      // Noted before the pause check: a window skipped for the pause is still there and must not
      // pass for gone.
      shown = true;
      if (std::chrono::steady_clock::now() < next_request) continue;
      xcb_client_message_event_t message{};
      message.response_type = XCB_CLIENT_MESSAGE;
      message.format = 32;
      message.window = window;
      message.type = wm_protocols;
      message.data.data32[0] = wm_delete_window;
      message.data.data32[1] = XCB_CURRENT_TIME;
      // With an empty event mask the server delivers the event to the client that created the
      // window.
      xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                     reinterpret_cast<const char*>(&message));
      xcb_flush(connection);
      asked = true;
      // Passes come about every 20 ms; after a request at 1000 ms those at 1020, 1040 and so on
      // only look, until 1500.
      next_request = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    }
    // Absence counts only after a request, since before one the window may just not be up yet. A
    // window that is merely unmapped counts as gone as well.
    if (asked && !shown) {
      xcb_disconnect(connection);
      return 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::fprintf(stderr, "x11-close-window: the window \"%s\" %s\n", caption.c_str(),
               asked ? "did not close" : "never showed");
  xcb_disconnect(connection);
  return 1;
}
