// XML property list text of a VariantMap, with sorted keys so that the output is reproducible.
#pragma once

#include <string>

#include "felt/base/Variant.h"

namespace assetgen {

std::string plistText(const felt::VariantMap& map);

}  // namespace assetgen
