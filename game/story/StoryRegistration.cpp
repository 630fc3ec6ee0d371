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
#include "game/story/CutSceneScript25.h"
#include "game/story/CutSceneScript26.h"
#include "game/story/CutSceneScript27.h"
#include "game/story/CutSceneScript29.h"
#include "game/story/CutSceneScript39.h"
#include "game/story/CutSceneScript40.h"

namespace game {

void RegisterStoryTypes() {
    ash::TypeOf<CutSceneScript1>();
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
    ash::TypeOf<CutSceneScript25>();
    ash::TypeOf<CutSceneScript26>();
    ash::TypeOf<CutSceneScript27>();
    ash::TypeOf<CutSceneScript29>();
    ash::TypeOf<CutSceneScript39>();
    ash::TypeOf<CutSceneScript40>();
}

}  // namespace game
