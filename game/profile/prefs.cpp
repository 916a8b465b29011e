/*
 * Forwards each typed read or write to the preference store of the Services that is current at the
 * moment of the call; nothing is kept here, so when one Services is replaced by another, as
 * between two launches in a test, the next call reaches the new store.
 */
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
eng::WriteResult set(IntKey key, int value) {
    return store().setInt(key.text, value);
}
std::string get(StringKey key) {
    return store().getString(key.text);
}
eng::WriteResult set(StringKey key, std::string_view value) {
    return store().setString(key.text, value);
}
bool has(std::string_view keyText) {
    return store().hasKey(keyText);
}
eng::ValueType typeOf(std::string_view keyText) {
    return store().typeOf(keyText);
}
eng::WriteResult copy(std::string_view from, std::string_view to) {
    return store().copyValue(from, to);
}
eng::WriteResult remove(std::string_view keyText) {
    return store().deleteKey(keyText);
}
bool flush() {
    return store().flush();
}

}  // namespace game::Prefs
