#include "shell/event_keys.h"

#include "platform/keys.h"
#include "platform/platform.h"

void EnableKeys(std::initializer_list<int> keys) {
  for (int k : keys) plat::EnableKey(k);
}
void DisableKeys(std::initializer_list<int> keys) {
  for (int k : keys) plat::DisableKey(k);
}
void EnableAllKeys() {
  for (int k = key::kF1; k <= key::kEventKeys; ++k) plat::EnableKey(k);
}
void DisableAllKeys() {
  for (int k = key::kF1; k <= key::kEventKeys; ++k) plat::DisableKey(k);
}
