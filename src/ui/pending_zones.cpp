#include "ui/pending_zones.h"

#include <map>

#include "ui/click_zones.h"

namespace orv {

namespace {

const std::map<std::string, ClickZones>& contextZones() {
  // Every dialog declares its zones beside its drawing by now.
  static const std::map<std::string, ClickZones> zones;
  return zones;
}

}  // namespace

const ClickZones* pendingZones(const std::string& context) {
  const auto it = contextZones().find(context);
  return it == contextZones().end() ? nullptr : &it->second;
}

}  // namespace orv
