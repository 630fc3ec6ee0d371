/*
 * Touches the type of each story component once by calling ash::TypeOf on it and dropping the
 * result, so the calls matter for their effect alone. The calls pass nothing to one another. A
 * story component needs both its include above and its call here; the two lists run in the same
 * order, by script number, which makes a missing entry easy to spot.
 */
#include "game/story/StoryRegistration.h"

#include "engine/core/TypeInfo.h"
#include "game/story/CutSceneScript1.h"
#include "game/story/CutSceneScript2.h"
#include "game/story/CutSceneScript4.h"
#include "game/story/CutSceneScript7.h"
#include "game/story/CutSceneScript8.h"
#include "game/story/CutSceneScript9.h"
#include "game/story/CutSceneScript10.h"
#include "game/story/CutSceneScript13.h"
#include "game/story/CutSceneScript14.h"
#include "game/story/CutSceneScript15.h"
#include "game/story/CutSceneScript16.h"
#include "game/story/CutSceneScript18.h"
#include "game/story/CutSceneScript19.h"
#include "game/story/CutSceneScript20.h"
#include "game/story/CutSceneScript21.h"
#include "game/story/CutSceneScript22.h"
#include "game/story/CutSceneScript23.h"
#include "game/story/CutSceneScript25.h"
#include "game/story/CutSceneScript26.h"
#include "game/story/CutSceneScript27.h"
#include "game/story/CutSceneScript29.h"
#include "game/story/CutSceneScript39.h"
#include "game/story/CutSceneScript40.h"
#include "game/story/CutSceneScript41.h"
#include "game/story/CutSceneScript44.h"
#include "game/story/CutSceneScript45.h"
#include "game/story/CutSceneScript49.h"
#include "game/story/CutSceneScript50.h"
#include "game/story/CutSceneScript52.h"
#include "game/story/CutSceneScript53.h"
#include "game/story/CutSceneScript58.h"
#include "game/story/CutSceneScript60.h"
#include "game/story/CutSceneScript61.h"
#include "game/story/CutSceneScript62.h"
#include "game/story/CutSceneScript66.h"
#include "game/story/CutSceneScript69.h"
#include "game/story/CutSceneScript70.h"
#include "game/story/CutSceneScript71.h"
#include "game/story/CutSceneScript79.h"
#include "game/story/CutSceneScript80.h"
#include "game/story/CutSceneScript81.h"
#include "game/story/CutSceneScript84.h"
#include "game/story/CutSceneScript90.h"
#include "game/story/CutSceneScript91.h"
#include "game/story/CutSceneScript94.h"
#include "game/story/CutSceneScript103.h"
#include "game/story/CutSceneScript104.h"
#include "game/story/CutSceneScript108.h"
#include "game/story/CutSceneScript109.h"
#include "game/story/CutSceneScript110.h"

namespace game {

void RegisterStoryTypes() {
    ash::TypeOf<CutSceneScript1>();
    ash::TypeOf<CutSceneScript2>();
    // The numbers have gaps, as here between 2 and 4: a number without a script has no entry, so
    // the list cannot be replaced by a counted loop.
    ash::TypeOf<CutSceneScript4>();
    ash::TypeOf<CutSceneScript7>();
    ash::TypeOf<CutSceneScript8>();
    ash::TypeOf<CutSceneScript9>();
    ash::TypeOf<CutSceneScript10>();
    ash::TypeOf<CutSceneScript13>();
    ash::TypeOf<CutSceneScript14>();
    ash::TypeOf<CutSceneScript15>();
    ash::TypeOf<CutSceneScript16>();
    ash::TypeOf<CutSceneScript18>();
    ash::TypeOf<CutSceneScript19>();
    ash::TypeOf<CutSceneScript20>();
    ash::TypeOf<CutSceneScript21>();
    ash::TypeOf<CutSceneScript22>();
    ash::TypeOf<CutSceneScript23>();
    ash::TypeOf<CutSceneScript25>();
    ash::TypeOf<CutSceneScript26>();
    ash::TypeOf<CutSceneScript27>();
    ash::TypeOf<CutSceneScript29>();
    ash::TypeOf<CutSceneScript39>();
    ash::TypeOf<CutSceneScript40>();
    ash::TypeOf<CutSceneScript41>();
    ash::TypeOf<CutSceneScript44>();
    ash::TypeOf<CutSceneScript45>();
    ash::TypeOf<CutSceneScript49>();
    ash::TypeOf<CutSceneScript50>();
    ash::TypeOf<CutSceneScript52>();
    ash::TypeOf<CutSceneScript53>();
    ash::TypeOf<CutSceneScript58>();
    ash::TypeOf<CutSceneScript60>();
    ash::TypeOf<CutSceneScript61>();
    ash::TypeOf<CutSceneScript62>();
    ash::TypeOf<CutSceneScript66>();
    ash::TypeOf<CutSceneScript69>();
    ash::TypeOf<CutSceneScript70>();
    ash::TypeOf<CutSceneScript71>();
    ash::TypeOf<CutSceneScript79>();
    ash::TypeOf<CutSceneScript80>();
    ash::TypeOf<CutSceneScript81>();
    ash::TypeOf<CutSceneScript84>();
    ash::TypeOf<CutSceneScript90>();
    // The Reflect of this type binds eleven fields and the SkipButton event by name, so a renamed
    // member there must keep its string in step with the data that refers to it.
    ash::TypeOf<CutSceneScript91>();
    // This type binds no fields or events in its Reflect, yet it is listed like the others,
    // because a level still has to be able to place it.
    ash::TypeOf<CutSceneScript94>();
    ash::TypeOf<CutSceneScript103>();
    ash::TypeOf<CutSceneScript104>();
    ash::TypeOf<CutSceneScript108>();
    ash::TypeOf<CutSceneScript109>();
    ash::TypeOf<CutSceneScript110>();
}

}  // namespace game
