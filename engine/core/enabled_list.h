// EnabledList<T>: the components of one type that are enabled on active objects, in the
// order they became so. Components keep it themselves (enter on enable, leave on disable
// and destruction), so it never holds one that is gone and nobody searches the scenes for
// them. A window build walks these lists every frame (renderers, lights, canvases).
#pragma once

#include <algorithm>
#include <vector>

namespace eng {

template <class T>
class EnabledList {
public:
    static const std::vector<T*>& items() { return list(); }
    static void enter(T* item) { list().push_back(item); }
    static void leave(T* item) { std::erase(list(), item); }

private:
    static std::vector<T*>& list() {
        static std::vector<T*> items;
        return items;
    }
};

}  // namespace eng
