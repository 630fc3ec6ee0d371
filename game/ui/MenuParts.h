#pragma once

// Small steps the menus share: showing objects, finding children, pressability.

#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Selectable.h"

namespace game::menu {

inline void Show(ash::GameObject* g, bool on) {
    if (g) g->SetActive(on);
}

inline bool Shown(const ash::GameObject* g) { return g && g->activeInHierarchy(); }

// The object at `path` below `g` (found whether shown or hidden), or null.
inline ash::GameObject* Child(ash::GameObject* g, std::string_view path) {
    if (!g) return nullptr;
    ash::Transform* t = g->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

template <class T>
T* Part(ash::GameObject* g) {
    return g ? g->GetComponent<T>() : nullptr;
}

inline void SetInteractable(ash::GameObject* g, bool on) {
    if (auto* s = Part<ash::Selectable>(g)) s->interactable = on;
}

}  // namespace game::menu
