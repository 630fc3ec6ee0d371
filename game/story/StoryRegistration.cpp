#include "game/story/StoryRegistration.h"

#include "engine/core/TypeInfo.h"
#include "game/story/CutSceneScript1.h"
#include "game/story/CutSceneScript103.h"
#include "game/story/CutSceneScript104.h"
#include "game/story/CutSceneScript108.h"
#include "game/story/CutSceneScript109.h"
#include "game/story/CutSceneScript110.h"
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
#include "game/story/CutSceneScript71.h"
#include "game/story/CutSceneScript79.h"
#include "game/story/CutSceneScript80.h"
#include "game/story/CutSceneScript81.h"
#include "game/story/CutSceneScript84.h"

namespace game {

void RegisterStoryTypes() {
    ash::TypeOf<CutSceneScript1>();
    ash::TypeOf<CutSceneScript103>();
    ash::TypeOf<CutSceneScript104>();
    ash::TypeOf<CutSceneScript108>();
    ash::TypeOf<CutSceneScript109>();
    ash::TypeOf<CutSceneScript110>();
    ash::TypeOf<CutSceneScript2>();
    ash::TypeOf<CutSceneScript4>();
    ash::TypeOf<CutSceneScript7>();
    ash::TypeOf<CutSceneScript8>();
    ash::TypeOf<CutSceneScript9>();
    ash::TypeOf<CutSceneScript10>();
    ash::TypeOf<CutSceneScript13>();
    ash::TypeOf<CutSceneScript14>();
    ash::TypeOf<CutSceneScript15>();
    ash::TypeOf<CutSceneScript16>();
    ash::TypeOf<CutSceneScript71>();
    ash::TypeOf<CutSceneScript79>();
    ash::TypeOf<CutSceneScript80>();
    ash::TypeOf<CutSceneScript81>();
    ash::TypeOf<CutSceneScript84>();
}

}  // namespace game
