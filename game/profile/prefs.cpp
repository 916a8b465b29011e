#include "game/profile/prefs.h"

#include "engine/services/services.h"

namespace game::Prefs {
namespace {

eng::PreferenceStore& store() {
    return eng::Services::current().prefs();
}

}  // namespace

int get(IntKey key) {
    return store().getInt(key.text, key.readDefault);
}
bool set(IntKey key, int value) {
    return store().setInt(key.text, value);
}
std::string get(StringKey key) {
    return store().getString(key.text);
}
bool set(StringKey key, std::string_view value) {
    return store().setString(key.text, value);
}
bool has(std::string_view keyText) {
    return store().hasKey(keyText);
}
bool remove(std::string_view keyText) {
    return store().deleteKey(keyText);
}
bool flush() {
    return store().flush();
}

}  // namespace game::Prefs
