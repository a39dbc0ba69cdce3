/*
 * Decodes a notification's image bytes with a pixbuf loader and packs size, layout and pixels into
 * one variant.
 */
#include "platform/linux/NotificationImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

namespace platform::lnx {

VariantHandle copyImageData(const Data& image) {
  ObjectHandle<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  const std::vector<std::uint8_t>& bytes = image.bytes();
  bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), nullptr);
  // Closed even after a failed write, as the loader requires before it goes.
  bool closed = gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  if (!pixbuf) return {};
  // The loader owns the pixbuf and frees it on return, so the pixels are copied into the variant
  // here. The last row may be shorter than the row stride, hence the byte length rather than
  // stride times height.
  GVariant* pixels = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, gdk_pixbuf_read_pixels(pixbuf),
                                               gdk_pixbuf_get_byte_length(pixbuf), 1);
  return VariantHandle(g_variant_ref_sink(
      g_variant_new("(iiibii@ay)", gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf),
                    gdk_pixbuf_get_rowstride(pixbuf), gdk_pixbuf_get_has_alpha(pixbuf),
                    gdk_pixbuf_get_bits_per_sample(pixbuf), gdk_pixbuf_get_n_channels(pixbuf), pixels)));
}

}  // namespace platform::lnx
