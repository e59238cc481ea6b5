// The window icon and the desktop's colour-scheme preference.
#include <gio/gio.h>

#include <cstdlib>

#include <stb_image.h>

#include "shell/window.h"

namespace embedded {
// The PNG bytes that the window icon is decoded from.
std::string_view desktop_icon_png();
}

namespace shell {

std::optional<Icon> decode_icon(const std::uint8_t* png, std::size_t size) {
  int width = 0;
  int height = 0;
  int channels = 0;
  // Asking for 4 channels makes stb_image convert any PNG to RGBA, so the copy below is width ×
  // height × 4 bytes whatever channels reports: 64 × 64 gives 16384 bytes.
  stbi_uc* pixels = stbi_load_from_memory(png, static_cast<int>(size), &width, &height, &channels, 4);
  if (pixels == nullptr) return std::nullopt;
  Icon icon;
  icon.width = width;
  icon.height = height;
  icon.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
  // The decoded buffer belongs to stb_image and is freed once the icon holds its own copy.
  stbi_image_free(pixels);
  return icon;
}

std::optional<Icon> window_icon() {
  std::string_view png = embedded::desktop_icon_png();
  return decode_icon(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
}

// Reads the portal's colour-scheme setting over the session bus; a missing bus, a failed
// connection or call, or a value that is not a uint32 all give false.
bool system_prefers_dark() {
  // Without a session bus address GIO would try to launch a bus: do not.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address == nullptr || *address == '\0') return false;
  GError* error = nullptr;
  // A connection of its own that authenticates and registers with the bus, closed and released
  // before returning, so nothing is kept between calls.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return false;
  }
  // NO_AUTO_START keeps the bus from launching a portal that is not running, and the 250 ms
  // timeout bounds how long the call can block.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
      "Read", g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NO_AUTO_START, 250, nullptr, &error);
  bool dark = false;
  if (reply != nullptr) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    // Older portals wrap the value in one more variant.
    while (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_VARIANT)) {
      GVariant* inner = g_variant_get_variant(value);
      g_variant_unref(value);
      value = inner;
    }
    // Only the value 1 counts as dark; any other value gives false.
    if (value != nullptr && g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) dark = g_variant_get_uint32(value) == 1;
    if (value != nullptr) g_variant_unref(value);
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return dark;
}

}  // namespace shell
