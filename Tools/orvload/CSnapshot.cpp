#include "CSnapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orvload {

namespace {

const xcb_visualtype_t* rootVisual(const xcb_screen_t* screen) {
  for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0; xcb_depth_next(&d))
    for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v))
      if (v.data->visual_id == screen->root_visual)
        return v.data;
  return nullptr;
}

int shiftOf(uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

} // namespace

CSnapshot::~CSnapshot() {
  if (mConnection == nullptr)
    return;
  if (mChanged) {
    if (mHadResources)
      xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mScreen->root, XCB_ATOM_RESOURCE_MANAGER,
                          XCB_ATOM_STRING, 8, uint32_t(mOldResources.size()), mOldResources.data());
    else
      xcb_delete_property(mConnection, mScreen->root, XCB_ATOM_RESOURCE_MANAGER);
    std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
  }
  xcb_disconnect(mConnection);
}

bool CSnapshot::connect(std::string& error) {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  const char* display = std::getenv("DISPLAY");
  const std::string cannot =
      std::string("cannot open the X display ") + (display != nullptr ? display : "(DISPLAY is not set)");
  const int failure = xcb_connection_has_error(c);
  if (failure != 0) {
    xcb_disconnect(c);
    error = failure == XCB_CONN_CLOSED_INVALID_SCREEN ? cannot + " (no such screen)" : cannot;
    return false;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < screenNumber && it.rem > 0; ++i)
    xcb_screen_next(&it);
  // An older libxcb connects to a screen the server lacks.
  if (it.rem <= 0) {
    xcb_disconnect(c);
    error = cannot + " (no such screen)";
    return false;
  }
  mConnection = c;
  mScreen = it.data;
  return true;
}

bool CSnapshot::setScale(double scale, std::string& error) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      mConnection,
      xcb_get_property(mConnection, 0, mScreen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 0, 1u << 20),
      nullptr);
  if (reply == nullptr) {
    error = "cannot read the X resources";
    return false;
  }
  mHadResources = reply->type != XCB_NONE;
  mOldResources.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                       size_t(xcb_get_property_value_length(reply)));
  std::free(reply);
  // Every line but Xft.dpi, then Xft.dpi.
  std::string text;
  for (size_t at = 0; at < mOldResources.size();) {
    const size_t end = std::min(mOldResources.find('\n', at), mOldResources.size());
    const std::string line = mOldResources.substr(at, end - at);
    if (!line.empty() && line.rfind("Xft.dpi:", 0) != 0)
      text += line + "\n";
    at = end + 1;
  }
  char dpi[64];
  std::snprintf(dpi, sizeof dpi, "Xft.dpi:\t%g\n", 96.0 * scale);
  text += dpi;
  xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, mScreen->root, XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING,
                      8, uint32_t(text.size()), text.data());
  std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr));
  mChanged = true;
  return true;
}

xcb_window_t CSnapshot::pluginWindow(xcb_window_t host) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(mConnection, xcb_query_tree(mConnection, host), nullptr);
  xcb_window_t found = host;
  if (tree != nullptr && xcb_query_tree_children_length(tree) > 0)
    found = xcb_query_tree_children(tree)[0];
  std::free(tree);
  return found;
}

bool CSnapshot::read(xcb_window_t window, std::vector<uint8_t>& rgb, int32_t& width, int32_t& height,
                     std::string& error) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(mConnection, xcb_get_geometry(mConnection, window), nullptr);
  if (geometry == nullptr) {
    error = "the window is gone";
    return false;
  }
  width = geometry->width;
  height = geometry->height;
  std::free(geometry);
  const xcb_visualtype_t* visual = rootVisual(mScreen);
  xcb_generic_error_t* failure = nullptr;
  xcb_get_image_reply_t* image = xcb_get_image_reply(
      mConnection,
      xcb_get_image(mConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, uint16_t(width), uint16_t(height), ~0u),
      &failure);
  if (image == nullptr || visual == nullptr) {
    error = "the window's pixels cannot be read" +
            std::string(failure != nullptr ? " (is it wholly on the screen?)" : "");
    std::free(failure);
    std::free(image);
    return false;
  }
  const uint8_t* data = xcb_get_image_data(image);
  const size_t length = size_t(xcb_get_image_data_length(image));
  if (length < size_t(width) * size_t(height) * 4) {
    std::free(image);
    error = "the window's pixels are not 32-bit";
    return false;
  }
  const bool msbFirst = xcb_get_setup(mConnection)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  const int r = shiftOf(visual->red_mask), g = shiftOf(visual->green_mask), b = shiftOf(visual->blue_mask);
  rgb.resize(size_t(width) * size_t(height) * 3);
  for (size_t i = 0, n = size_t(width) * size_t(height); i < n; ++i) {
    const uint8_t* p = data + 4 * i;
    const uint32_t v = msbFirst ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                                : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    rgb[3 * i] = uint8_t((v & visual->red_mask) >> r);
    rgb[3 * i + 1] = uint8_t((v & visual->green_mask) >> g);
    rgb[3 * i + 2] = uint8_t((v & visual->blue_mask) >> b);
  }
  std::free(image);
  return true;
}

} // namespace orvload
