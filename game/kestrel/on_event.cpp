#include "game/kestrel/on_event.h"

namespace Kestrel {

ENGINE_COMPONENT(OnEvent);

}  // namespace Kestrel
