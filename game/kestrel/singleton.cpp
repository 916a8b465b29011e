/*
 * Applies ENGINE_COMPONENT to ROL once, outside the header that declares it.
 */
#include "game/kestrel/singleton.h"

#include "engine/core/reflection.h"

namespace Kestrel {

ENGINE_COMPONENT(ROL);

}  // namespace Kestrel
