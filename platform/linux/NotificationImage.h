#pragma once
// A notification's icon as the freedesktop.org notification hint "image-data" (iiibiiay:
// width, height, row stride, alpha, bits per sample, channels, pixels), decoded from any
// image format the system's image loaders read.

#include "platform/base/Values.h"
#include "platform/linux/GHandle.h"

namespace platform::lnx {

// The hint's value (not floating); null when the data is no image that can be read.
VariantHandle copyImageData(const Data& image);

}  // namespace platform::lnx
