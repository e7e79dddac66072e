// The ids of the window's elements in the browser page, which the page writer gives them and the
// rules' bridge addresses them by: "imgFace-3" for imgFace(3), the plain element name otherwise.
#pragma once

#include <string>

#include "view/element_table.h"

namespace vesk {

inline std::string pageId(const ElementDef& def) {
    return def.index < 0 ? def.name : std::string(def.name) + "-" + std::to_string(def.index);
}

}  // namespace vesk
