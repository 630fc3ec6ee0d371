/*
 * Gives the two test components the field tables through which content sets, reads back and copies
 * their values by name.
 */
#include "tests/engine/content/ContentTestTypes.h"

#include "engine/core/Reflect.h"

namespace contenttest {

ASH_DEFINE_COMPONENT(Crate)
void Crate::Reflect(ash::TypeInfo& t) {
    // The first argument is the name content uses, which may differ from the member, as "type"
    // does for kind. awoken is not listed, and the test of CopyFields relies on that: it adds the
    // field, then cuts the table back.
    ash::TypeBuilder<Crate>(t)
        .Field("mass", &Crate::mass)
        .Field("count", &Crate::count)
        .Field("type", &Crate::kind)
        .Field("label", &Crate::label)
        .Field("size", &Crate::size)
        .Field("tint", &Crate::tint)
        .Field("codes", &Crate::codes)
        .Field("lid", &Crate::lid)
        .Field("spawnTemplate", &Crate::spawnTemplate)
        .Field("route", &Crate::route)
        .Field("hits", &Crate::hits)
        .Field("mood", &Crate::mood);
}

ASH_DEFINE_COMPONENT(Patroller)
void Patroller::Reflect(ash::TypeInfo& t) {
    ash::TypeBuilder<Patroller>(t)
        .Field("waypoints", &Patroller::waypoints)
        .Field("locked", &Patroller::locked)
        .Field("strength", &Patroller::strength)
        .Field("lightMode", &Patroller::lightMode)
        .Field("head", &Patroller::head);
}

void RegisterTypes() {
    // Called for its effect, before content names either type.
    ash::TypeOf<Crate>();
    ash::TypeOf<Patroller>();
}

}  // namespace contenttest
